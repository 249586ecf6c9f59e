// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture/dib_section.h"

#include <algorithm>

namespace mevro {

namespace {
// A bitmap larger than this is refused: it cannot come from any screen and its size
// would overflow the 32-bit fields of a bitmap file.
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 30;
}  // namespace

std::size_t DibSection::bytesPerScanLine(int width) {
  if (width <= 0) return 0;
  return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

bool DibSection::create(int width, int height) {
  clear();
  if (width <= 0 || height <= 0) return false;
  const std::size_t row = bytesPerScanLine(width);
  if (row > kMaxImageBytes / static_cast<std::size_t>(height)) return false;
  bits_.assign(row * static_cast<std::size_t>(height), 0);
  width_ = width;
  height_ = height;
  return true;
}

void DibSection::clear() {
  bits_.clear();
  bits_.shrink_to_fit();
  width_ = 0;
  height_ = 0;
}

PixelRgb DibSection::pixel(int x, int y) const {
  const std::uint8_t* p = rowFromTop(y) + static_cast<std::size_t>(x) * 3;
  return {p[2], p[1], p[0]};
}

void DibSection::setPixel(int x, int y, PixelRgb colour) {
  std::uint8_t* p = rowFromTop(y) + static_cast<std::size_t>(x) * 3;
  p[0] = colour.blue;
  p[1] = colour.green;
  p[2] = colour.red;
}

void DibSection::fill(int left, int top, int width, int height, PixelRgb colour) {
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(left + width, width_), y1 = std::min(top + height, height_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) setPixel(x, y, colour);
}

}  // namespace mevro
