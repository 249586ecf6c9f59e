// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture/picture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

void putLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

JpegError jpegError(std::string description) {
  return {JpegError::kNumber, "mevro.mIntelJPEGLibrary", std::move(description)};
}

struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct TjBufferDeleter {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

ScreenRect ScreenRect::intersected(const ScreenRect& other) const {
  ScreenRect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
               std::min(bottom, other.bottom)};
  if (r.empty()) return {};
  return r;
}

std::vector<ScreenRect> withoutRect(const std::vector<ScreenRect>& area, const ScreenRect& drawn) {
  std::vector<ScreenRect> out;
  for (const ScreenRect& r : area) {
    const ScreenRect cut = r.intersected(drawn);
    if (cut.empty()) {
      if (!r.empty()) out.push_back(r);
      continue;
    }
    // The bands above and below the cut, then the parts left and right of it.
    const ScreenRect pieces[] = {{r.left, r.top, r.right, cut.top},
                                 {r.left, cut.bottom, r.right, r.bottom},
                                 {r.left, cut.top, cut.left, cut.bottom},
                                 {cut.right, cut.top, r.right, cut.bottom}};
    for (const ScreenRect& p : pieces)
      if (!p.empty()) out.push_back(p);
  }
  return out;
}

std::string bmpFileBytes(const DibSection& bitmap) {
  if (bitmap.empty()) return {};
  constexpr std::uint32_t kHeaders = 14 + 40;
  const auto imageSize = static_cast<std::uint32_t>(bitmap.imageSize());
  std::string out;
  out.reserve(kHeaders + imageSize);
  out += "BM";
  putLe(out, kHeaders + imageSize, 4);
  putLe(out, 0, 4);  // two reserved words
  putLe(out, kHeaders, 4);
  putLe(out, 40, 4);
  putLe(out, static_cast<std::uint32_t>(bitmap.width()), 4);
  putLe(out, static_cast<std::uint32_t>(bitmap.height()), 4);  // positive: rows bottom-up
  putLe(out, 1, 2);                                            // planes
  putLe(out, 24, 2);                                           // bits per pixel
  putLe(out, 0, 4);                                            // no compression
  putLe(out, imageSize, 4);
  out.append(4 * 4, '\0');  // resolution and colour table fields
  out.append(reinterpret_cast<const char*>(bitmap.bits()), bitmap.imageSize());
  return out;
}

Outcome writeBmpFile(const DibSection& bitmap, const fs::path& file) {
  if (bitmap.empty() || !writeFileAtomic(file, bmpFileBytes(bitmap))) return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

std::optional<JpegError> saveJpeg(const DibSection& bitmap, const fs::path& file, int quality) {
  std::unique_ptr<void, TjDeleter> encoder(tjInitCompress());
  if (!encoder) return jpegError("Failed to initialise the IJL library: -1");
  if (bitmap.empty()) return jpegError("Failed to save to JPG -1");

  unsigned char* raw = nullptr;
  unsigned long size = 0;
  const int result =
      tjCompress2(encoder.get(), bitmap.bits(), bitmap.width(), static_cast<int>(bitmap.bytesPerScanLine()),
                  bitmap.height(), TJPF_BGR, &raw, &size, TJSAMP_420, quality, TJFLAG_BOTTOMUP);
  std::unique_ptr<unsigned char, TjBufferDeleter> jpeg(raw);
  if (result != 0) return jpegError("Failed to save to JPG " + std::to_string(result));

  // The file being replaced lends the new one its times (its permissions stay anyway).
  struct stat previous {};
  const bool replacing = ::stat(file.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
  if (!writeFileAtomic(file, std::string_view(reinterpret_cast<const char*>(jpeg.get()), size)))
    return jpegError("Failed to save to JPG " + std::to_string(-errno));
  if (replacing) {
    const timespec times[2] = {previous.st_atim, previous.st_mtim};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
      return jpegError("Failed to save to JPG " + std::to_string(-errno));
  }
  return std::nullopt;
}
bool writeCaptureFile(const fs::path& file, std::string_view bytes) {
  // Whatever stands at the name (an earlier picture, or a link planted there) goes first;
  // the new file is then made by this call alone, never through a link.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  while (ok && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  const int error = errno;
  if (::close(fd) != 0 && ok) return false;
  if (!ok) {
    ::unlink(file.c_str());
    errno = error;
  }
  return ok;
}

void removeCaptureFile(const fs::path& file) { ::unlink(file.c_str()); }

namespace {
Outcome captureFailure(int number, const std::string& text) {
  return Outcome::failure(std::to_string(number) + ":Error in Caputre(). Error Message:" + text);
}
}  // namespace

Outcome captureRectToFile(WindowSystem& windows, const ScreenRect& rect, const fs::path& file, DibSection* picture) {
  std::optional<DibSection> shot = windows.capture(rect);
  if (!shot) return captureFailure(-1, "The screen could not be read.");
  if (!writeCaptureFile(file, bmpFileBytes(*shot))) {
    const int error = errno;
    return captureFailure(error, writeErrorMessage(file) + " (" + std::strerror(error) + ")");
  }
  if (picture) *picture = std::move(*shot);
  return Outcome::success();
}

Outcome captureWindowToFile(WindowSystem& windows, WindowHandle window, const fs::path& file, DibSection* picture) {
  const std::optional<ScreenRect> rect = windows.windowRect(window);
  if (!rect) return captureFailure(-1, "The window is no longer on the screen.");
  return captureRectToFile(windows, *rect, file, picture);
}

}  // namespace mevro
