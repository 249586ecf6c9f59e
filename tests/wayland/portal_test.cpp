// SPDX-License-Identifier: GPL-3.0-or-later
// The GNOME window system (the accessibility bus's frames and the Screenshot portal)
// on a real Wayland compositor: a headless sway run as an unprivileged user (sway
// refuses root), PipeWire, a session bus of the test's own with xdg-desktop-portal and
// its wlroots back-end; the screen shows a background of a known colour.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/capture/auto_add.h"
#include "platform/atspi/atspi_tree.h"
#include "platform/portal/portal_window_system.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace mevro {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::ChildProcess;

constexpr uid_t kNobody = 65534;
constexpr PixelRgb kPage{0x3A, 0x7B, 0xD5};

std::optional<fs::path> waylandSocket(const fs::path& runtime) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(runtime, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("wayland-", 0) == 0 && !name.ends_with(".lock") && entry.is_socket(ec)) return entry.path();
  }
  return std::nullopt;
}

class PortalOnSway : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = std::make_unique<Session>(); }
  static void TearDownTestSuite() { session_.reset(); }

  struct Session {
    test::TempDir dir{"mevro-portal"};
    fs::path swayRuntime = dir / "sway-runtime";
    fs::path runtime = dir / "runtime";
    std::unique_ptr<ChildProcess> sway, pipewire;
    std::unique_ptr<test::SessionBus> bus;
    fs::path socket;

    Session() {
      ::chmod(dir.path().c_str(), 0755);
      fs::create_directories(swayRuntime);
      fs::create_directories(runtime);
      ::chmod(runtime.c_str(), 0700);
      ::chmod(swayRuntime.c_str(), 0700);
      if (::geteuid() == 0 && ::chown(swayRuntime.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot hand the compositor its runtime folder");
      // A background of one known colour over the whole output.
      std::ofstream(dir / "sway.conf") << "output * bg #3A7BD5 solid_color\n";
      ::chmod((dir / "sway.conf").c_str(), 0644);
      std::vector<std::string> swayArgs = {"sway", "-c", (dir / "sway.conf").string()};
      if (::geteuid() == 0)
        swayArgs.insert(swayArgs.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
      sway = std::make_unique<ChildProcess>(ChildProcess::Options{swayArgs,
                                                                  {{"XDG_RUNTIME_DIR", swayRuntime.string()},
                                                                   {"WLR_BACKENDS", "headless"},
                                                                   {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                                   {"WLR_RENDERER", "pixman"},
                                                                   {"HOME", dir.path().string()}}});
      if (!test::waitUntil([&] { return waylandSocket(swayRuntime).has_value() || !sway->running(); },
                           milliseconds(20000)) ||
          !waylandSocket(swayRuntime))
        throw std::runtime_error("sway did not open its Wayland socket");
      socket = *waylandSocket(swayRuntime);
      // What the bus's services (the portals) start with.
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
      ::setenv("XDG_CURRENT_DESKTOP", "sway", 1);
      ::setenv("XDG_SESSION_TYPE", "wayland", 1);
      pipewire = std::make_unique<ChildProcess>(ChildProcess::Options{{"pipewire"}, {}});
      if (!test::waitUntil([&] { return fs::exists(runtime / "pipewire-0"); }, milliseconds(10000)))
        throw std::runtime_error("PipeWire did not start");
      bus = std::make_unique<test::SessionBus>();
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    }
  };
  static std::unique_ptr<Session> session_;
};
std::unique_ptr<PortalOnSway::Session> PortalOnSway::session_;

TEST_F(PortalOnSway, TheGnomeWindowSystemPicturesTheWholeScreenThroughThePortal) {
  ASSERT_TRUE(atspi::enableSessionAccessibility());
  auto windows = portal::accessibilityPortalWindowSystem("GNOME");
  // The bus starts the portal and its back-ends at the first question, which may take
  // longer than one call waits on a loaded machine.
  ASSERT_TRUE(test::waitUntil([&] { return windows->abilities().picturesScreen; }, milliseconds(60000)))
      << "the Screenshot portal never answered";
  EXPECT_EQ(windows->abilities(), (WindowSystemAbilities{"GNOME", false, false, false, true}));

  // No window to list or close: the frames stand for them, and none is a browser here.
  BrowserDefinition firefox;
  firefox.titleMarker = "Mozilla Firefox";
  EXPECT_FALSE(findFrontBrowser(*windows, firefox, {}));
  EXPECT_FALSE(windows->closeWindow(0x100));

  // The whole screen, whatever area is chosen: sway shows its background of one colour.
  std::optional<DibSection> shot;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        DibSection picture;
        const Outcome taken = capturePagePicture(*windows, offeredPictureArea(windows->abilities(), PictureArea::Frame),
                                                 0, ScreenRect{0, 0, 10, 10}, session_->dir / "tmp.bmp", picture);
        if (!taken || picture.empty() || picture.pixel(picture.width() / 2, picture.height() / 2) != kPage)
          return false;
        shot = std::move(picture);
        return true;
      },
      milliseconds(60000)))
      << "no picture of the background's colour came from the portal";
  EXPECT_GE(shot->width(), 640);
  EXPECT_GE(shot->height(), 480);
}

}  // namespace
}  // namespace mevro
