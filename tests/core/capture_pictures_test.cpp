// SPDX-License-Identifier: GPL-3.0-or-later
// Page pictures: the bitmap's layout, BMP files, JPEG files and capture into tmp.bmp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <fcntl.h>
#include <cstring>

#include "core/capture/dib_section.h"
#include "core/capture/picture_files.h"
#include "platform/fake/fake_window_system.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

using test::FileSizeLimit;
using test::TempDir;

// Test colours as red, green, blue components.
constexpr PixelRgb kRed{255, 0, 0};
constexpr PixelRgb kBlue{0, 0, 255};

// Reads four bytes at `at` as an unsigned little-endian number. The loop starts at the highest
// byte and shifts each lower one in, so bytes 36 00 00 00 give 54.
std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
// Reads two bytes at `at` as a little-endian number, low byte first.
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// A decoded JPEG: top-down RGB rows.
struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels are three bytes each with rows top-down, so (x,y) starts at (y*width+x)*3. For example,
  // (60,20) in a 64-wide picture starts at byte 4020.
  PixelRgb at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
// If the header cannot be read, the result stays 0x0 with no pixels, so the callers' size checks
// fail instead of reading pixels. The handle is freed on both paths.
Decoded decodeJpeg(const std::string& bytes) {
  Decoded d;
  tjhandle h = tjInitDecompress();
  int sub = 0, space = 0;
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(h, data, bytes.size(), &d.width, &d.height, &sub, &space) == 0) {
    d.rgb.resize(static_cast<std::size_t>(d.width * d.height * 3));
    // A pitch of 0 lets the library work out the row length from the width; rows come out as RGB.
    tjDecompress2(h, data, bytes.size(), d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0);
  }
  tjDestroy(h);
  return d;
}
// JPEG loses detail, so colours count as equal when every channel is within 23.
bool near(PixelRgb a, PixelRgb b) {
  auto close = [](int x, int y) { return std::abs(x - y) < 24; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

TEST(DibSection, RowsArePaddedToFourBytesAndStoredBottomUp) {
  struct Case {
    int width;
    std::size_t rowBytes;
  };
  // Each row holds width*3 bytes rounded up to a multiple of four. Width 1 gives 3, rounded to 4;
  // width 4 gives 12 exactly; width 101 gives 303, rounded to 304.
  for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{101, 304}}) {
    DibSection dib(c.width, 3);
    EXPECT_EQ(dib.bytesPerScanLine(), c.rowBytes) << c.width;
    EXPECT_EQ(dib.imageSize(), c.rowBytes * 3) << c.width;
  }
  DibSection dib(2, 2);
  dib.setPixel(0, 0, kRed);  // top left
  // The top row is stored last, each pixel blue, green, red.
  EXPECT_EQ(dib.bits()[8 + 0], 0);
  EXPECT_EQ(dib.bits()[8 + 2], 255);
  EXPECT_EQ(dib.bits()[2], 0);
  EXPECT_EQ(dib.pixel(0, 0), kRed);

  // Zero width is refused, and a negative width or a 100000x100000 size leaves the bitmap empty
  // instead of allocating.
  EXPECT_FALSE(DibSection(0, 5).create(0, 5));
  EXPECT_TRUE(DibSection(-1, 5).empty());
  EXPECT_TRUE(DibSection(100000, 100000).empty());
}

TEST(ScreenArea, DrawnRectanglesAreTakenAwayPieceByPiece) {
  const std::vector<ScreenRect> area = {{0, 0, 100, 50}};
  // A hole in the middle leaves four pieces around it, which together keep the rest.
  auto left = withoutRect(area, {40, 10, 60, 20});
  ASSERT_EQ(left.size(), 4u);
  int pixels = 0;
  for (const ScreenRect& r : left) pixels += r.width() * r.height();
  EXPECT_EQ(pixels, 100 * 50 - 20 * 10);
  // A rectangle entirely outside the area leaves the list exactly as it was.
  EXPECT_EQ(withoutRect(area, {200, 0, 300, 50}), area);  // elsewhere
  // Drawn in strips, in any order, the whole area is gone.
  for (const ScreenRect& strip : {ScreenRect{0, 25, 100, 50}, ScreenRect{-5, -5, 30, 30}, ScreenRect{30, 0, 100, 25}})
    left = withoutRect(left, strip);
  // The three strips, the second reaching past the area's edge, cover everything. Nothing is left,
  // and removing more from nothing stays empty.
  EXPECT_EQ(withoutRect(left, {40, 10, 60, 20}), std::vector<ScreenRect>{});
  EXPECT_TRUE(withoutRect({{0, 0, 100, 50}}, {0, 0, 100, 50}).empty());
}

TEST(BmpFile, HeaderFieldsAndPaddedRowsForOddWidths) {
  // These widths pad their rows by 1, 2, 3 and 1 bytes: 3→4, 6→8, 9→12 and 303→304.
  for (int width : {1, 2, 3, 101}) {
    DibSection dib(width, 2);
    dib.setPixel(width - 1, 0, kBlue);
    const std::string b = bmpFileBytes(dib);
    const std::size_t row = DibSection::bytesPerScanLine(width);
    // A 14-byte file header and a 40-byte info header come before the pixel rows.
    ASSERT_EQ(b.size(), 54 + row * 2) << width;
    EXPECT_EQ(b.substr(0, 2), "BM");
    // Offsets checked: 2 is the file size, 6 is reserved, 10 is the offset of the pixels and 14
    // the info header size. Next come 18 width, 22 height (positive, so rows are bottom-up), 26
    // planes, 28 bits per pixel, 30 compression and 34 image size. Bytes 38 to 53 must be zero.
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 6), 0u);
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(le32(b, 22), 2u);
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), 24);
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), row * 2);
    for (std::size_t at = 38; at < 54; ++at) EXPECT_EQ(b[at], 0) << at;
    // The top row is the second stored one; its last pixel is blue, then zero padding.
    const std::size_t top = 54 + row;
    // A stored pixel starts with its blue byte, so the top row's last pixel begins with 255.
    EXPECT_EQ(static_cast<unsigned char>(b[top + static_cast<std::size_t>(width - 1) * 3]), 255) << width;
    for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < row; ++pad) EXPECT_EQ(b[top + pad], 0);
  }
  // An empty bitmap gives no bytes at all.
  EXPECT_EQ(bmpFileBytes(DibSection()), "");
}

TEST(JpegFile, KeepsColourOrderAndOrientation) {
  TempDir dir;
  DibSection dib(64, 32);
  dib.fill(0, 0, 32, 32, kRed);
  dib.fill(32, 0, 32, 32, kBlue);
  // The green band is drawn last, over the top 8 rows of both halves.
  dib.fill(0, 0, 64, 8, PixelRgb{0, 255, 0});  // a green band across the top
  // A successful save returns no error, so the result tests false.
  ASSERT_FALSE(saveJpeg(dib, dir / "a.jpg", kJpegQuality));
  const Decoded d = decodeJpeg(dir.read("a.jpg"));
  ASSERT_EQ(d.width, 64);
  ASSERT_EQ(d.height, 32);
  // (4,20) lies in the red half below the band, (60,20) in the blue half and (30,2) inside the
  // band. Swapped channels or a flipped picture would fail one of them.
  EXPECT_TRUE(near(d.at(4, 20), kRed));
  EXPECT_TRUE(near(d.at(60, 20), kBlue));
  EXPECT_TRUE(near(d.at(30, 2), (PixelRgb{0, 255, 0})));
}

TEST(JpegFile, ReplacingKeepsTheOldFilesTimesAndPermissions) {
  TempDir dir;
  const auto file = dir / "old.jpg";
  dir.write("old.jpg", "not a picture");
  ::chmod(file.c_str(), 0604);
  // In utimensat order, access time comes first, then modification time.
  const timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  ASSERT_FALSE(saveJpeg(DibSection(5, 5), file, kJpegQuality));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  // The content really is replaced: the old text is now a 5-pixel-wide JPEG.
  EXPECT_EQ(decodeJpeg(dir.read("old.jpg")).width, 5);
}

TEST(JpegFile, FailuresComeBackAsTheWritersError) {
  TempDir dir;
  {
    // The file size is capped at 100 bytes while `full` lives, so writing a 200x200 picture fails.
    // The description ends in the negated errno, here -EFBIG.
    FileSizeLimit full(100);  // a full disk
    const auto error = saveJpeg(DibSection(200, 200), dir / "full.jpg", kJpegQuality);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 26001);
    EXPECT_EQ(error->source, "mevro.mIntelJPEGLibrary");
    EXPECT_EQ(error->description, "Failed to save to JPG " + std::to_string(-EFBIG));
  }
  // A failed save leaves no partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "full.jpg"));
  const auto missing = saveJpeg(DibSection(2, 2), dir / "no-such-folder" / "a.jpg", kJpegQuality);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->description, "Failed to save to JPG " + std::to_string(-ENOENT));
  // An empty bitmap is not saved and comes back as an error.
  EXPECT_TRUE(saveJpeg(DibSection(), dir / "empty.jpg", kJpegQuality));
}

TEST(Capture, WritesTheWindowsRectangleAsTmpBmp) {
  TempDir dir;
  FakeWindowSystem windows(100, 80);
  // The red block covers x 10..39 and y 10..29. The window rectangle {10,10,40,30} runs left, top,
  // right, bottom and spans exactly that block.
  windows.screen().fill(10, 10, 30, 20, kRed);
  const WindowHandle w = windows.open("page", {10, 10, 40, 30});
  DibSection picture;
  ASSERT_TRUE(captureWindowToFile(windows, w, dir / kCaptureFileName, &picture).ok);
  // The picture is 30x20. Its bottom-right pixel (29,19) is screen pixel (39,29), still inside the
  // red block.
  EXPECT_EQ(picture.width(), 30);
  EXPECT_EQ(picture.height(), 20);
  EXPECT_EQ(picture.pixel(29, 19), kRed);
  // The file holds exactly the bytes bmpFileBytes gives for the returned picture.
  EXPECT_EQ(dir.read(kCaptureFileName), bmpFileBytes(picture));

  windows.destroy(w);
  // Once the window is destroyed, capture fails. rfind from position 0 checks that the message
  // starts with this prefix.
  const Outcome gone = captureWindowToFile(windows, w, dir / kCaptureFileName);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.message.rfind("-1:Error in Caputre(). Error Message:", 0), 0u) << gone.message;

  // The desktop window captures, but the file cannot be created inside a folder that does not
  // exist.
  const Outcome unwritable = captureWindowToFile(windows, windows.desktopWindow(), dir / "nope" / "tmp.bmp");
  EXPECT_NE(unwritable.message.find("Error write "), std::string::npos) << unwritable.message;
}

// The picture may show a private page: the file is the owner's alone, whatever stood at
// its name before (an older picture readable by others, a link to another file).
TEST(Capture, TmpBmpIsOwnerOnlyAndNeverWrittenThroughALink) {
  TempDir dir;
  FakeWindowSystem windows(100, 80);
  const auto file = dir / kCaptureFileName;
  // lstat looks at a link itself, not its target, so the mode seen is that of the name.
  const auto mode = [&] {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0);
    return st.st_mode & 0777;
  };
  // A zero umask leaves only the mode the capture code sets; the old umask is restored after the
  // second capture.
  const mode_t old = ::umask(0);
  dir.write(kCaptureFileName, "old picture");
  ::chmod(file.c_str(), 0644);
  // A file already standing at the name with mode 0644 ends with 0600.
  EXPECT_TRUE(captureWindowToFile(windows, windows.desktopWindow(), file).ok);
  EXPECT_EQ(mode(), 0600u);

  dir.write("elsewhere", "not a picture");
  std::filesystem::remove(file);
  // The name now links to another file. The capture must put a regular file in the link's place
  // and leave the target's text as it was.
  std::filesystem::create_symlink(dir / "elsewhere", file);
  EXPECT_TRUE(captureWindowToFile(windows, windows.desktopWindow(), file).ok);
  ::umask(old);
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(mode(), 0600u);
  EXPECT_EQ(dir.read("elsewhere"), "not a picture");

  // removeCaptureFile deletes the picture file.
  removeCaptureFile(file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace mevro
