// SPDX-License-Identifier: GPL-3.0-or-later
// The picture file a Screenshot portal names: read only when it is a plain file of this
// user's, removed when it lies in a temporary place, and decoded into a bitmap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>

#include "core/storage/safe_write.h"
#include "platform/portal/portal_window_system.h"
#include "platform/portal/screenshot_portal.h"
#include "support/temp_dir.h"

namespace mevro::portal {
namespace {

// Encodes a solid-colour image as PNG bytes in memory, giving a real picture to decode without a
// file on disk.
std::string pngOf(QColor colour, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string uriOf(const std::filesystem::path& file) { return "file://" + file.string(); }

TEST(ScreenshotPortalFile, APictureInATemporaryPlaceIsReadAndRemoved) {
  test::TempDir dir;  // under the temporary folder, as the portal's own files are
  const std::string png = pngOf(QColor(10, 20, 30), 8, 4);
  dir.write("shot.png", png);
  // The bytes come back unchanged, and the file is then deleted because it lies in a temporary
  // place.
  EXPECT_EQ(takePictureFile(uriOf(dir / "shot.png")), png);
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));

  const auto picture = decodePicture(png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 8);
  EXPECT_EQ(picture->height(), 4);
  // (7, 3) is the bottom-right pixel of the 8×4 image.
  EXPECT_EQ(picture->pixel(7, 3), (PixelRgb{10, 20, 30}));
  EXPECT_FALSE(decodePicture("not a picture"));
}

TEST(ScreenshotPortalFile, APictureElsewhereIsReadAndKept) {
  // A folder outside the temporary places (the user's pictures, say).
  const std::filesystem::path home = std::filesystem::current_path() / "screenshot-portal-test";
  std::filesystem::create_directories(home);
  const std::string png = pngOf(Qt::red, 2, 2);
  ASSERT_TRUE(writeFileAtomic(home / "Screenshot.png", png));
  EXPECT_EQ(takePictureFile(uriOf(home / "Screenshot.png")), png);
  EXPECT_TRUE(std::filesystem::exists(home / "Screenshot.png"));
  // Removed so a rerun starts with no leftover file.
  std::filesystem::remove_all(home);
}

TEST(ScreenshotPortalFile, LinksOtherUsersFilesAndOtherAddressesAreRefused) {
  test::TempDir dir;
  dir.write("secret.txt", "not yours");
  std::filesystem::create_symlink(dir / "secret.txt", dir / "link.png");
  dir.write("theirs.png", pngOf(Qt::blue, 2, 2));
  // A link to a readable file, a missing file, a folder, an http address, a relative file URI and
  // a bare path without a scheme.
  std::vector<std::string> refused = {uriOf(dir / "link.png"),     uriOf(dir / "missing.png"), uriOf(dir.path()),
                                      "http://127.0.0.1/shot.png", "file:relative.png",        "/plain/path.png"};
  // Only root may give a file to another owner, so the other-owner case runs only as root.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "theirs.png").c_str(), 65534, 65534), 0);
    refused.push_back(uriOf(dir / "theirs.png"));
  }
  for (const std::string& uri : refused) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(takePictureFile(uri));
  }
  // Nothing refused was removed.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "theirs.png"));
}

TEST(PortalWindowSystem, TheDesktopIsNamedAfterXdgCurrentDesktop) {
  // The name before the first colon is kept; an empty or null value gives "Wayland".
  EXPECT_EQ(waylandDesktopName("GNOME"), "GNOME");
  EXPECT_EQ(waylandDesktopName("ubuntu:GNOME"), "GNOME");
  EXPECT_EQ(waylandDesktopName("sway"), "sway");
  EXPECT_EQ(waylandDesktopName("Hyprland:wlroots"), "Hyprland");
  EXPECT_EQ(waylandDesktopName(""), "Wayland");
  EXPECT_EQ(waylandDesktopName(nullptr), "Wayland");
}

}  // namespace
}  // namespace mevro::portal
