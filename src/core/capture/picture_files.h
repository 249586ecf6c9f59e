// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page pictures on disk: the capture file tmp.bmp as a 24-bit Windows bitmap, JPEG
// files of the image folder, and taking a window's picture into tmp.bmp (Capture).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/dib_section.h"
#include "core/capture/window_system.h"
#include "core/storage/outcome.h"

namespace mevro {

inline constexpr const char* kCaptureFileName = "tmp.bmp";
inline constexpr int kJpegQuality = 90;

// The bytes of a Windows bitmap file holding the bitmap: a 14-byte file header, a
// 40-byte info header (width, positive height, 1 plane, 24 bits, no compression, image
// size) and the rows exactly as the bitmap stores them. Empty for an empty bitmap.
std::string bmpFileBytes(const DibSection& bitmap);

// Writes the bitmap as a BMP file through the safe write. The failure's message is
// "Error write " and the path.
Outcome writeBmpFile(const DibSection& bitmap, const std::filesystem::path& file);

// Writes the capture file: it may show a private page, so it is made owner-only (0600)
// as a new file in place of whatever stood at the name, never through a symbolic link.
// False on failure, with errno set and no partial file left.
bool writeCaptureFile(const std::filesystem::path& file, std::string_view bytes);
// Removes the capture file once its picture is no longer needed.
void removeCaptureFile(const std::filesystem::path& file);

// A failure of the JPEG writer, with the number, source and description it raises.
struct JpegError {
  static constexpr int kNumber = 26001;
  int number = kNumber;
  std::string source;       // the program's name and ".mIntelJPEGLibrary"
  std::string description;  // "Failed to save to JPG " and the result code, ...
};

// SaveJPG: writes the bitmap as a JPEG file of the given quality (1..100) through the
// safe write. A file already there is replaced, and the new one keeps its times and
// permissions. nullopt on success. The result codes in a failure's description are -1
// for the encoder, or the negated system error number (errno) when the file could not
// be written; a failed write leaves the old file as it was.
std::optional<JpegError> saveJpeg(const DibSection& bitmap, const std::filesystem::path& file, int quality);

// Capture: the window's rectangle (frame included) as the screen shows it, written to
// `file` as a BMP (through writeCaptureFile). On success the picture is also handed back in `picture` when given.
// The failure's message reads like "<number>:Error in Caputre(). Error Message:<text>".
Outcome captureWindowToFile(WindowSystem& windows, WindowHandle window, const std::filesystem::path& file,
                            DibSection* picture = nullptr);
// The same for a rectangle of the screen (clipped to it).
Outcome captureRectToFile(WindowSystem& windows, const ScreenRect& rect, const std::filesystem::path& file,
                          DibSection* picture = nullptr);

}  // namespace mevro
