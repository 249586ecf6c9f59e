// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// cDIBSection: a 24-bit device-independent bitmap as a plain value. Pixels are stored
// the way a Windows bitmap file keeps them: rows bottom-up, each pixel blue, green,
// red, every row padded with zero bytes to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mevro {

struct PixelRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const PixelRgb&) const = default;
};

class DibSection {
 public:
  DibSection() = default;
  // A black bitmap of that size; empty when either side is not positive or too large.
  DibSection(int width, int height) { create(width, height); }

  // Replaces the content by a black bitmap of that size. False (and the object empty)
  // when a side is not positive or the pixels would not fit in memory.
  bool create(int width, int height);
  // Releases the pixels (ClearUp).
  void clear();

  bool empty() const { return bits_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }

  // Bytes of one stored row: (width × 3 + 3) with the two lowest bits cleared.
  static std::size_t bytesPerScanLine(int width);
  std::size_t bytesPerScanLine() const { return bytesPerScanLine(width_); }
  // Size of the pixel data: bytes per scan line × height (the header's image size).
  std::size_t imageSize() const { return bits_.size(); }

  // The pixel data, starting with the bottom row.
  std::uint8_t* bits() { return bits_.data(); }
  const std::uint8_t* bits() const { return bits_.data(); }

  // The stored bytes of a row counted from the top of the picture (0 = top row).
  std::uint8_t* rowFromTop(int y) { return bits_.data() + rowOffset(y); }
  const std::uint8_t* rowFromTop(int y) const { return bits_.data() + rowOffset(y); }

  // One pixel, x from the left and y from the top. The caller keeps inside the bitmap.
  PixelRgb pixel(int x, int y) const;
  void setPixel(int x, int y, PixelRgb colour);
  // Paints a rectangle (clipped to the bitmap) in one colour.
  void fill(int left, int top, int width, int height, PixelRgb colour);

  bool operator==(const DibSection&) const = default;

 private:
  std::size_t rowOffset(int yFromTop) const {
    return static_cast<std::size_t>(height_ - 1 - yFromTop) * bytesPerScanLine();
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bits_;
};

}  // namespace mevro
