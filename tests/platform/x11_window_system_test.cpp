// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 window system on a real X server, with and without a window manager.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "core/storage/codepage.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_window_system.h"
#include "support/virtual_display.h"

namespace mevro {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::VirtualDisplay;
using x11::X11WindowSystem;

constexpr std::uint32_t kRedPixel = 0xFF0000;
constexpr std::uint32_t kBluePixel = 0x0000FF;

class X11WindowSystemTest : public ::testing::TestWithParam<bool> {
 protected:
  X11WindowSystemTest()
      : display_(VirtualDisplay::Options{.width = 800, .height = 600, .windowManager = GetParam()}),
        windows_(X11WindowSystem::connect(display_.name().c_str())) {}

  bool withWindowManager() const { return GetParam(); }

  // The client window of a started program, once it is on the screen.
  xcb_window_t windowOf(const ChildProcess& process) {
    std::vector<xcb_window_t> found;
    EXPECT_TRUE(display_.waitFor([&] {
      found = display_.windowsOfProcess(process.pid());
      return !found.empty();
    })) << process.program();
    return found.empty() ? 0 : found.front();
  }
  xcb_window_t windowOfClass(const std::string& instance) {
    std::vector<xcb_window_t> found;
    EXPECT_TRUE(display_.waitFor([&] {
      found = display_.windowsOfClass(instance);
      return !found.empty();
    })) << instance;
    return found.empty() ? 0 : found.front();
  }
  // Position of a window in the list, or -1.
  int indexOf(WindowHandle w) {
    const auto list = windows_->topLevelWindows();
    const auto it = std::find_if(list.begin(), list.end(), [w](const TopLevelWindow& t) { return t.handle == w; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  bool listed(WindowHandle w) { return indexOf(w) >= 0; }
  // A window of the helper, once it is listed.
  xcb_window_t shownWindow(int x, int y, int width, int height, std::uint32_t rgb,
                           std::optional<std::string> title = std::nullopt) {
    const xcb_window_t w = display_.createWindow(x, y, width, height, rgb, std::move(title));
    EXPECT_TRUE(display_.waitFor([&] { return listed(w) && display_.viewable(w); }));
    return w;
  }

  VirtualDisplay display_;
  std::unique_ptr<X11WindowSystem> windows_;
};

TEST_P(X11WindowSystemTest, ListsWindowsFrontToBackAndFollowsARaise) {
  EXPECT_EQ(windows_->liveWindowManager() != 0, withWindowManager());
  display_.start({"xmessage", "-geometry", "+20+20", "hello"});
  ChildProcess& terminal = display_.start({"xterm", "-geometry", "40x10+60+60", "-T", "terminal"});
  const xcb_window_t m = windowOfClass("xmessage");
  const xcb_window_t t = windowOf(terminal);
  ASSERT_TRUE(display_.waitFor([&] { return listed(m) && listed(t); }));

  display_.raise(m);
  EXPECT_TRUE(display_.waitFor([&] { return indexOf(m) < indexOf(t); })) << indexOf(m) << " " << indexOf(t);
  display_.raise(t);
  EXPECT_TRUE(display_.waitFor([&] { return indexOf(t) < indexOf(m); })) << indexOf(m) << " " << indexOf(t);
  EXPECT_EQ(windows_->windowTitle(m), "xmessage");
}

TEST_P(X11WindowSystemTest, ReadsLatin1Utf8CompoundTextAndMissingTitles) {
  // xterm in the C locale stores its title as Latin-1 STRING bytes: "café «©»".
  ChildProcess& terminal = display_.start({"xterm", "-T", "caf\xE9 \xAB\xA9\xBB"}, {{"LC_ALL", "C"}, {"LANG", "C"}});
  // Qt stores _NET_WM_NAME in UTF-8 and WM_NAME as COMPOUND_TEXT.
  ChildProcess& qt = display_.start({MEVRO_TEST_WINDOW, "Привет, мир"});
  const xcb_window_t untitled = shownWindow(10, 10, 50, 50, kRedPixel);
  const xcb_window_t t = windowOf(terminal);
  const xcb_window_t q = windowOf(qt);
  ASSERT_TRUE(display_.waitFor([&] { return listed(t) && listed(q); }));

  const std::string cyrillic = encodeOrDie("Привет, мир");
  const auto list = windows_->topLevelWindows();
  auto titleIn = [&](WindowHandle w) {
    for (const auto& entry : list)
      if (entry.handle == w) return entry.title;
    return std::string("<not listed>");
  };
  EXPECT_EQ(titleIn(t), "caf? \xAB\xA9\xBB");  // é has no place in Windows-1251
  EXPECT_EQ(titleIn(q), cyrillic);
  EXPECT_EQ(titleIn(untitled), "");

  display_.deleteProperty(q, "_NET_WM_NAME");
  EXPECT_TRUE(display_.waitFor([&] { return windows_->windowTitle(q) == cyrillic; })) << windows_->windowTitle(q);
}

TEST_P(X11WindowSystemTest, WindowRectangleIncludesTheFrame) {
  const xcb_window_t w = shownWindow(100, 120, 200, 150, kRedPixel, "framed");
  const auto rect = windows_->windowRect(w);
  ASSERT_TRUE(rect);
  xcb_connection_t* c = display_.connection();
  auto* origin = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, display_.root(), 0, 0), nullptr);
  ASSERT_TRUE(origin);
  const ScreenRect client{origin->dst_x, origin->dst_y, origin->dst_x + 200, origin->dst_y + 150};
  std::free(origin);
  if (withWindowManager()) {
    EXPECT_LT(rect->top, client.top - 5) << "a title bar above the window";
    EXPECT_LE(rect->left, client.left);
    EXPECT_GE(rect->right, client.right);
    EXPECT_GE(rect->bottom, client.bottom);
  } else {
    EXPECT_EQ(*rect, (ScreenRect{100, 120, 300, 270}));
  }
  EXPECT_EQ(windows_->windowRect(windows_->desktopWindow()), (ScreenRect{0, 0, 800, 600}));
}

TEST_P(X11WindowSystemTest, CapturesWhatTheScreenShowsClippedToTheScreen) {
  const xcb_window_t red = shownWindow(100, 100, 120, 80, kRedPixel, "red");
  const auto rect = windows_->windowRect(red);
  ASSERT_TRUE(rect);
  const auto shot = windows_->capture(*rect);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), rect->width());
  EXPECT_EQ(shot->height(), rect->height());
  EXPECT_EQ(shot->pixel(shot->width() / 2, shot->height() - 10), (PixelRgb{255, 0, 0}));

  // A window on top is captured with the window it covers.
  const xcb_window_t blue = shownWindow(rect->left + 60, rect->top, 300, 300, kBluePixel, "blue");
  display_.raise(blue);
  ASSERT_TRUE(display_.waitFor([&] { return indexOf(blue) < indexOf(red); }));
  EXPECT_TRUE(display_.waitFor([&] {
    const auto again = windows_->capture(*windows_->windowRect(red));
    return again && again->pixel(again->width() - 2, again->height() - 2) == PixelRgb{0, 0, 255};
  }));

  // Off-screen parts are cut away; nothing on the screen gives nothing.
  const auto corner = windows_->capture({-30, -20, 50, 40});
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->width(), 50);
  EXPECT_EQ(corner->height(), 40);
  const auto edge = windows_->capture({780, 590, 900, 700});
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->width(), 20);
  EXPECT_EQ(edge->height(), 10);
  EXPECT_FALSE(windows_->capture({900, 0, 1000, 100}));
}

TEST_P(X11WindowSystemTest, ClosesPolitelyAndLetsTheProgramEnd) {
  ChildProcess& terminal = display_.start({"xterm", "-T", "to close"});
  const xcb_window_t t = windowOf(terminal);
  ASSERT_TRUE(display_.waitFor([&] { return listed(t); }));
  // A program still busy starting up may miss a request; it is asked again, never forced.
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    EXPECT_TRUE(windows_->closeWindow(t) || !terminal.running());
    ended = terminal.waitForExit(10s);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(display_.waitFor([&] { return !listed(t); }));

  // Gone windows and no windows answer nothing.
  EXPECT_FALSE(windows_->closeWindow(t));
  EXPECT_FALSE(windows_->windowRect(t));
  EXPECT_EQ(windows_->windowTitle(t), "");
  EXPECT_FALSE(windows_->closeWindow(0));
  if (!withWindowManager()) {
    // A window that takes no close request is left alone, never killed.
    const xcb_window_t plain = shownWindow(10, 10, 40, 40, kRedPixel, "plain");
    EXPECT_FALSE(windows_->closeWindow(plain));
    EXPECT_TRUE(listed(plain));
  }
}

// What a pager or a taskbar asks of the window manager: a client message to the root.
void askWindowManager(VirtualDisplay& display, xcb_window_t window, const std::string& type,
                      std::initializer_list<std::uint32_t> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = display.atom(type);
  std::copy(data.begin(), data.end(), event.data.data32);
  xcb_send_event(display.connection(), 0, display.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(display.connection());
}

TEST_P(X11WindowSystemTest, MinimisedWindowsAndThoseOfOtherDesktopsAreNotOnTheScreen) {
  const xcb_window_t shown = shownWindow(10, 10, 60, 60, kRedPixel, "shown");
  EXPECT_TRUE(windows_->windowOnScreen(shown));
  if (!withWindowManager()) {
    // Without a manager an unmapped window is off the screen all the same.
    xcb_unmap_window(display_.connection(), shown);
    xcb_flush(display_.connection());
    EXPECT_TRUE(display_.waitFor([&] { return !windows_->windowOnScreen(shown); }));
    return;
  }
  const xcb_window_t other = shownWindow(100, 10, 60, 60, kBluePixel, "other desktop");
  askWindowManager(display_, shown, "WM_CHANGE_STATE", {3});  // IconicState
  askWindowManager(display_, other, "_NET_WM_DESKTOP", {1, 2});
  EXPECT_TRUE(display_.waitFor([&] { return !windows_->windowOnScreen(shown) && !windows_->windowOnScreen(other); }));
  // Still listed: the list alone cannot tell them from the windows the user sees.
  EXPECT_TRUE(listed(shown));
  EXPECT_TRUE(listed(other));
  askWindowManager(display_, shown, "_NET_ACTIVE_WINDOW", {2, 0, 0});  // the taskbar brings it back
  EXPECT_TRUE(display_.waitFor([&] { return windows_->windowOnScreen(shown); }));
  EXPECT_FALSE(windows_->windowOnScreen(other));
}

TEST_P(X11WindowSystemTest, WaitsUntilWhatALeavingWindowCoveredIsDrawnAgain) {
  shownWindow(0, 0, 300, 300, kRedPixel, "below");
  const xcb_window_t leaving = shownWindow(50, 50, 100, 100, kBluePixel, "leaving");
  const std::optional<ScreenRect> covered = windows_->windowRect(leaving);
  ASSERT_TRUE(covered);
  ASSERT_TRUE(windows_->startRedrawWatch({leaving}));
  // While it stands there, nothing below it is drawn.
  EXPECT_FALSE(windows_->waitRedrawn({*covered}, 200ms));
  xcb_unmap_window(display_.connection(), leaving);
  xcb_flush(display_.connection());
  EXPECT_TRUE(windows_->waitRedrawn({*covered}, 10s));
  const auto shot = windows_->capture(*covered);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->pixel(covered->width() / 2, covered->height() / 2), (PixelRgb{255, 0, 0}));
  // Drawing that came before is not counted again.
  EXPECT_FALSE(windows_->waitRedrawn({{400, 400, 450, 450}}, 200ms));
  windows_->stopRedrawWatch();
  EXPECT_TRUE(windows_->waitRedrawn({}, 0ms));
  EXPECT_FALSE(windows_->waitRedrawn({*covered}, 0ms));
}

INSTANTIATE_TEST_SUITE_P(X11, X11WindowSystemTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "WithWindowManager" : "WithoutWindowManager"; });

TEST(X11WindowSystem, PropertiesOfADeadWindowManagerAreNotTrusted) {
  VirtualDisplay display;
  auto windows = X11WindowSystem::connect(display.name().c_str());
  const xcb_window_t real = display.createWindow(0, 0, 30, 30, kRedPixel, "real");
  ASSERT_TRUE(display.waitFor([&] { return display.viewable(real); }));
  // What a manager that died leaves behind: a check window that is gone and a list.
  xcb_connection_t* c = display.connection();
  const xcb_window_t gone = 0x7FFFFF;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, display.root(), display.atom("_NET_SUPPORTING_WM_CHECK"),
                      XCB_ATOM_WINDOW, 32, 1, &gone);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, display.root(), display.atom("_NET_CLIENT_LIST_STACKING"),
                      XCB_ATOM_WINDOW, 32, 1, &gone);
  xcb_flush(c);
  ASSERT_TRUE(display.waitFor([&] { return !windows->topLevelWindows().empty(); }));
  const auto list = windows->topLevelWindows();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().handle, real);
  EXPECT_EQ(windows->liveWindowManager(), 0u);
}

TEST(X11Text, CompoundTextAndLatin1DecodeToUtf8) {
  struct Case {
    std::string bytes, utf8;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xE9", "café"},                                       // right half starts as Latin-1
      {"\x1B-L\xBF\xE0\xD8\xD2\xD5\xE2 \xA1\xF0", "Привет Ё№"},  // ISO 8859-5
      {"\x1B-L\xBF\x1B-A\xE9", "Пé"},                            // switching back
      {"a\x1B%G\xE2\x82\xAC\x1B%@b", "a€b"},                     // a UTF-8 segment
      {"\x1B-B\xE9x", "?x"},                                     // a set not understood
      {"\x1B$)A\xB0\xA1", "??"},                                 // a multi-byte set
      {"tab\there\x01", "tab\there"},
  };
  for (const Case& c : cases) EXPECT_EQ(x11::compoundTextToUtf8(c.bytes), c.utf8) << c.utf8;
  EXPECT_EQ(x11::latin1ToUtf8("\xAB\xA9\xBB"), "«©»");
}

TEST(X11WindowSystem, AnswersNothingWithoutADisplay) {
  auto windows = X11WindowSystem::connect(":9876");
  EXPECT_TRUE(windows->topLevelWindows().empty());
  EXPECT_EQ(windows->desktopWindow(), 0u);
  EXPECT_FALSE(windows->windowRect(1));
  EXPECT_FALSE(windows->capture({0, 0, 10, 10}));
  EXPECT_FALSE(windows->closeWindow(1));
  EXPECT_EQ(windows->windowTitle(1), "");
}

}  // namespace
}  // namespace mevro
