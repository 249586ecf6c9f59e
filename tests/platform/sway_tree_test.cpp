// SPDX-License-Identifier: GPL-3.0-or-later
// sway's layout tree as its IPC gives it: the windows in it, where they stand and in which
// order the user last had them in front.
#include <gtest/gtest.h>

#include "platform/wayland/sway_ipc.h"

namespace mevro::wayland {
namespace {

// Two outputs' worth of a tree: workspace 1 shown, with a floating window focused last, a
// Chromium window and a Firefox window inside a split; workspace 2 not shown, with an
// XWayland window; workspace 3 empty.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "focus": [3],
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "focus": [],
     "nodes": [{"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "nodes": [], "focus": []}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "focus": [4, 20, 30],
     "nodes": [
       {"id": 20, "type": "workspace", "name": "2", "focus": [21],
        "nodes": [{"id": 21, "type": "con", "name": "xterm", "app_id": null, "pid": 300, "visible": false,
                   "window_properties": {"class": "XTerm"},
                   "rect": {"x": 0, "y": 0, "width": 640, "height": 480},
                   "window_rect": {"x": 0, "y": 0, "width": 640, "height": 480}, "nodes": []}]},
       {"id": 4, "type": "workspace", "name": "1", "focus": [14, 5],
        "nodes": [{"id": 5, "type": "con", "name": null, "focus": [12, 11],
                   "nodes": [
                     {"id": 11, "type": "con", "name": "Путь — Mozilla Firefox", "app_id": "firefox-esr",
                      "pid": 100, "visible": true, "focused": false,
                      "rect": {"x": 48, "y": 48, "width": 592, "height": 928},
                      "window_rect": {"x": 0, "y": 0, "width": 592, "height": 928}, "nodes": []},
                     {"id": 12, "type": "con", "name": "second - Chromium", "app_id": "chromium",
                      "pid": 200, "visible": true, "focused": false,
                      "rect": {"x": 640, "y": 48, "width": 592, "height": 928},
                      "window_rect": {"x": 2, "y": 24, "width": 588, "height": 902}, "nodes": []}]}],
        "floating_nodes": [{"id": 14, "type": "floating_con", "name": "dialog", "app_id": "mevro",
                            "pid": 400, "visible": true, "focused": true,
                            "rect": {"x": 100, "y": 100, "width": 300, "height": 200},
                            "window_rect": {"x": 0, "y": 0, "width": 300, "height": 200}, "nodes": []}]},
       {"id": 30, "type": "workspace", "name": "3", "focus": [], "nodes": []}]}]
})";

TEST(SwayTree, WindowsComeShownFirstInFocusOrderWithTheirPlacesAndPrograms) {
  const auto windows = parseSwayTree(kTree);
  ASSERT_TRUE(windows);
  std::vector<std::int64_t> ids;
  for (const SwayWindow& w : *windows) ids.push_back(w.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{14, 12, 11, 21}));

  const SwayWindow& chromium = (*windows)[1];
  EXPECT_EQ(chromium.title, "second - Chromium");
  EXPECT_EQ(chromium.appId, "chromium");
  EXPECT_EQ(chromium.pid, 200);
  EXPECT_EQ(chromium.rect, (ScreenRect{640, 48, 1232, 976}));
  EXPECT_EQ(chromium.content, (ScreenRect{642, 72, 1230, 974}));
  EXPECT_TRUE(chromium.visible);
  EXPECT_TRUE((*windows)[0].focused);
  EXPECT_EQ((*windows)[2].title, "Путь — Mozilla Firefox");

  const SwayWindow& xterm = (*windows)[3];
  EXPECT_EQ(xterm.appId, "XTerm");  // an XWayland window goes by its class
  EXPECT_FALSE(xterm.visible);
}

TEST(SwayTree, AnAnswerThatIsNoTreeGivesNothing) {
  for (const char* answer : {"", "not json", "[1, 2]", "{\"nodes\": 5}"}) {
    const auto windows = parseSwayTree(answer);
    EXPECT_TRUE(!windows || windows->empty()) << answer;
  }
  EXPECT_FALSE(parseSwayTree("[]"));
}

}  // namespace
}  // namespace mevro::wayland
