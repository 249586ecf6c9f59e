// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_image.h"

#include <bit>
#include <cstring>

namespace mevro::x11 {

namespace {

// The packing of one pixel in the server's image: bytes per pixel and row padding from the pixmap
// format of the image's depth, the server's byte order, and the channel masks of the image's
// visual.
struct PixelLayout {
  int bitsPerPixel = 0;
  int scanlinePad = 32;
  bool lsbFirst = true;
  std::uint32_t red = 0, green = 0, blue = 0;
};

// When a depth is listed more than once, or a visual turns up on several screens, the last match
// wins. A visual found nowhere leaves the red mask at 0, and that rejects the layout below.
std::optional<PixelLayout> layoutFor(xcb_connection_t* c, const xcb_get_image_reply_t* image) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  PixelLayout layout;
  layout.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == image->depth) {
      layout.bitsPerPixel = f.data->bits_per_pixel;
      layout.scanlinePad = f.data->scanline_pad;
    }
  }
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == image->visual) {
          layout.red = v.data->red_mask;
          layout.green = v.data->green_mask;
          layout.blue = v.data->blue_mask;
        }
  // Only whole-byte pixels of one to four bytes are decoded. A zero red mask also means the
  // image's visual was not found.
  if (layout.bitsPerPixel < 8 || layout.bitsPerPixel > 32 || layout.bitsPerPixel % 8 != 0 || !layout.red)
    return std::nullopt;
  return layout;
}

// A channel of a pixel value scaled to 0..255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  // Example: the red mask 0xF800 of a 16-bit pixel gives shift 11 and max 31. A field of 31 scales
  // to 255, and a field of 16 to 16*255/31 = 131.
  const int shift = std::countr_zero(mask);
  const std::uint32_t max = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

}  // namespace

std::optional<DibSection> imageToDib(xcb_connection_t* c, const xcb_get_image_reply_t* image, int width, int height) {
  const std::optional<PixelLayout> layout = layoutFor(c, image);
  if (!layout) return std::nullopt;
  const std::size_t pixelBytes = static_cast<std::size_t>(layout->bitsPerPixel / 8);
  const std::size_t pad = static_cast<std::size_t>(layout->scanlinePad / 8);
  // Rows are rounded up to the scanline pad. Width 3 at 3 bytes per pixel with a 32-bit pad gives
  // 9 bytes, rounded up to 12.
  const std::size_t stride = (static_cast<std::size_t>(width) * pixelBytes + pad - 1) / pad * pad;
  const std::uint8_t* data = xcb_get_image_data(image);
  // A reply that holds fewer than height full rows is rejected before any row is read.
  if (static_cast<std::size_t>(xcb_get_image_data_length(image)) < stride * static_cast<std::size_t>(height))
    return std::nullopt;

  DibSection dib;
  if (!dib.create(width, height)) return std::nullopt;
  // The common layout (32 bits, blue in the lowest byte, little-endian): blue, green
  // and red are already in the bitmap's order, the fourth byte is dropped.
  const bool bgrx =
      pixelBytes == 4 && layout->lsbFirst && layout->red == 0xFF0000 && layout->green == 0xFF00 && layout->blue == 0xFF;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = data + stride * static_cast<std::size_t>(y);
    std::uint8_t* dst = dib.rowFromTop(y);
    if (bgrx) {
      // Copies blue, green and red, then skips the fourth byte of the source pixel.
      for (int x = 0; x < width; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
      continue;
    }
    for (int x = 0; x < width; ++x, src += pixelBytes, dst += 3) {
      std::uint32_t pixel = 0;
      for (std::size_t b = 0; b < pixelBytes; ++b) {
        // With the least significant byte first, the bytes are gathered from the last to the
        // first. The bytes 0x34 0x12 become 0x1234.
        const std::size_t at = layout->lsbFirst ? pixelBytes - 1 - b : b;
        pixel = (pixel << 8) | src[at];
      }
      // The bitmap stores each pixel as blue, green, red.
      dst[0] = channel(pixel, layout->blue);
      dst[1] = channel(pixel, layout->green);
      dst[2] = channel(pixel, layout->red);
    }
  }
  return dib;
}

}  // namespace mevro::x11
