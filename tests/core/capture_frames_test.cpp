// SPDX-License-Identifier: GPL-3.0-or-later
// Desktops that let no program list or close others' windows: the frames of the
// accessibility bus stand for the windows, pictures show the whole screen, and the
// dialogs' notes say what the desktop does not allow.
#include <gtest/gtest.h>

#include "core/capture/auto_add.h"
#include "core/capture/frame_windows.h"
#include "core/storage/codepage.h"
#include "support/fake_accessibility_tree.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

using test::FakeAccessibilityTree;

// A screen service handing out one picture, or refusing.
struct FakeScreenPictures final : ScreenPictures {
  bool answers = true;
  int taken = 0;
  DibSection picture{64, 48};
  bool available() override { return answers; }
  std::optional<DibSection> screen() override {
    ++taken;
    if (!answers) return std::nullopt;
    return picture;
  }
};

// Two Firefox windows (the one behind showing, the one in front active), a terminal and
// a dialog of Chromium that is not a frame.
std::unique_ptr<FakeAccessibilityTree> desktopTree() {
  // Builds three applications. Process 10 holds one frame that is not showing. Process 20 holds a
  // showing frame, the active frame and a frame that is not showing. Process 30 holds only a
  // dialog, so a listing of frames must pass over other roles.
  auto tree = std::make_unique<FakeAccessibilityTree>();
  const AccessibleNode terminal = tree->application(10, "terminal");
  const AccessibleNode behind = tree->add(terminal, "frame", "~ — Terminal");
  tree->node(behind).showing = false;
  const AccessibleNode firefox = tree->application(20, "Firefox");
  tree->add(firefox, "frame", "Behind — Mozilla Firefox");
  const AccessibleNode front = tree->add(firefox, "frame", "Путь — Mozilla Firefox");
  tree->node(front).active = true;
  // The page's document lies two levels below the active frame, under an internal frame, so
  // reaching its address takes a walk below the frame's direct children.
  const AccessibleNode doc = tree->add(tree->add(front, "internal frame"), "document web", "Путь");
  tree->node(doc).address = "http://127.0.0.1:8000/path";
  tree->node(doc).rect = ScreenRect{5, 5, 20, 20};  // relative to the window: no use for a picture
  const AccessibleNode minimised = tree->add(firefox, "frame", "Hidden — Mozilla Firefox");
  tree->node(minimised).showing = false;
  tree->add(tree->application(30, "Chromium"), "dialog", "Save — Chromium");
  return tree;
}

// Only the title marker is set; every other field keeps its default.
BrowserDefinition firefox() {
  BrowserDefinition d;
  d.titleMarker = "Mozilla Firefox";
  return d;
}

TEST(FrameWindows, FramesAreListedActiveFirstAndKeepTheirHandles) {
  // The unique_ptr on the next line takes ownership of this object. The raw pointer is kept only
  // so the test can change the fake's answer later.
  auto* pictures = new FakeScreenPictures;
  AccessibleFrameWindows windows("GNOME", desktopTree(), std::unique_ptr<ScreenPictures>(pictures));
  const auto listed = windows.topLevelWindows();
  std::vector<std::string> titles;
  for (const TopLevelWindow& w : listed) titles.push_back(windows.windowTitleUtf8(w.handle));
  // The expected order puts the active frame first, then the other showing frame, then the two
  // frames that are not showing, in the order their applications were added. The dialog of process
  // 30 never appears.
  EXPECT_EQ(titles, (std::vector<std::string>{"Путь — Mozilla Firefox", "Behind — Mozilla Firefox", "~ — Terminal",
                                              "Hidden — Mozilla Firefox"}));
  // `title` holds the encoded bytes, while windowTitleUtf8 gives UTF-8 text, so the same title is
  // checked in both forms.
  EXPECT_EQ(listed[0].title, encodeOrDie("Путь — Mozilla Firefox"));
  EXPECT_EQ(windows.windowProcess(listed[0].handle), 20);
  EXPECT_TRUE(windows.windowOnScreen(listed[1].handle));
  EXPECT_FALSE(windows.windowOnScreen(listed[3].handle));
  // This desktop gives no window rectangle and refuses to close a window.
  EXPECT_FALSE(windows.windowRect(listed[0].handle));
  EXPECT_FALSE(windows.closeWindow(listed[0].handle));
  // The same frames keep their handles in the next listing.
  EXPECT_EQ(windows.topLevelWindows(), listed);

  // With an empty third argument the front browser must be the active frame, the first entry of
  // the listing.
  auto front = findFrontBrowser(windows, firefox(), {});
  ASSERT_TRUE(front);
  EXPECT_EQ(front->window.handle, listed[0].handle);

  // Only the last flag, picturesScreen, is true, because the fake service answers; the other three
  // are false on this desktop.
  EXPECT_EQ(windows.abilities(), (WindowSystemAbilities{"GNOME", false, false, false, true}));
  pictures->answers = false;  // asked once: the answer holds for the run
  // The yes given earlier stays in force even though the service now refuses. Compare the last
  // test, where a no is asked again.
  EXPECT_TRUE(windows.abilities().picturesScreen);
  // Without a picture service every flag is false, and capture gives nothing for any area.
  AccessibleFrameWindows blind("Weston", desktopTree(), nullptr);
  EXPECT_EQ(blind.abilities(), (WindowSystemAbilities{"Weston", false, false, false, false}));
  EXPECT_FALSE(blind.capture({0, 0, 10, 10}));
  // A service that refuses from the start leaves picturesScreen false.
  auto* refusing = new FakeScreenPictures;
  refusing->answers = false;
  EXPECT_FALSE(AccessibleFrameWindows("GNOME", desktopTree(), std::unique_ptr<ScreenPictures>(refusing))
                   .abilities()
                   .picturesScreen);
}

TEST(FrameWindows, AScanReadsTheActiveBrowserAndPicturesTheWholeScreenWhateverTheArea) {
  test::TempDir dir;
  auto* pictures = new FakeScreenPictures;
  // The single coloured pixel sits in the far corner, (63,47) of a 64x48 screen. Finding it in
  // every picture shows the whole screen came back without clipping.
  pictures->picture.setPixel(63, 47, PixelRgb{0, 200, 0});
  AccessibleFrameWindows windows("GNOME", desktopTree(), std::unique_ptr<ScreenPictures>(pictures));
  // This second tree, separate from the one the windows own, is the one scanBrowser reads the
  // page's address from.
  auto pageTree = desktopTree();
  // Every area, Frame, Window and Screen alike, must yield the full 64x48 screen. The document's
  // rectangle is relative to the window, and this desktop gives no window rectangle.
  for (PictureArea area : {PictureArea::Frame, PictureArea::Window, PictureArea::Screen}) {
    AutoAddSettings settings;
    settings.area = area;
    const BrowserScan scan = scanBrowser(windows, *pageTree, firefox(), settings, dir.path() / "tmp.bmp");
    ASSERT_TRUE(scan.window);
    EXPECT_EQ(scan.window->title, encodeOrDie("Путь — Mozilla Firefox"));
    EXPECT_EQ(scan.page.address, "http://127.0.0.1:8000/path");
    // On a failed capture the capture's message is printed with the assertion.
    ASSERT_TRUE(scan.picture) << scan.capture.message;
    EXPECT_EQ(scan.picture->width(), 64);
    EXPECT_EQ(scan.picture->height(), 48);
    EXPECT_EQ(scan.picture->pixel(63, 47), (PixelRgb{0, 200, 0}));
  }
  // When every ability is reported, the asked-for area is offered unchanged.
  EXPECT_EQ(offeredPictureArea({"X11", true, true, true, true}, PictureArea::Frame), PictureArea::Frame);

  // A refused picture is a failed capture, said as one.
  pictures->answers = false;
  // Default settings are used. The capture fails because the fake now refuses, which leaves both
  // the picture and the capture outcome false.
  const BrowserScan refused = scanBrowser(windows, *pageTree, firefox(), {}, dir.path() / "tmp.bmp");
  EXPECT_FALSE(refused.picture);
  EXPECT_FALSE(refused.capture);
  // The text is the same "Error in Caputre()" that a failed window capture reports in the picture
  // tests.
  EXPECT_NE(refused.capture.message.find("Error in Caputre()"), std::string::npos);
}

TEST(FrameWindows, WhatADesktopDoesNotAllowIsSaid) {
  const LanguageTable english;
  // When every flag is true, neither note has anything to say.
  const WindowSystemAbilities x11{"X11", true, true, true, true};
  const WindowSystemAbilities gnome{"GNOME", false, false, false, true};
  const WindowSystemAbilities weston{"Weston", false, false, false, false};
  // Default abilities carry no desktop name, and the note then says "(no window system)" in its
  // place.
  const WindowSystemAbilities none{};
  EXPECT_EQ(pictureLimitNote(english, x11), "");
  EXPECT_EQ(windowManagerNote(english, x11), "");
  EXPECT_EQ(pictureLimitNote(english, gnome),
            "Pictures of the page or of the browser window alone are not offered on this desktop (GNOME): the "
            "picture shows the whole screen.");
  EXPECT_EQ(pictureLimitNote(english, weston),
            "Pictures are not offered on this desktop (Weston): it lets no program read the screen.");
  EXPECT_NE(pictureLimitNote(english, none).find("(no window system)"), std::string::npos);
  EXPECT_EQ(windowManagerNote(english, gnome),
            "This desktop (GNOME) does not let programs list the windows of others: shown are the browser windows "
            "that report themselves on the accessibility bus.\n"
            "Closing browser windows is not offered on this desktop (GNOME).");
  // With only the second flag false, the window note speaks of closing alone.
  EXPECT_EQ(windowManagerNote(english, {"KDE", true, false, true, true}),
            "Closing browser windows is not offered on this desktop (KDE).");

  // A default scan has default abilities and gives the plain "no window title contains" text. Once
  // the scan carries the abilities of a desktop that allows nothing, the text also says other
  // programs' windows cannot be listed.
  BrowserScan scan;
  EXPECT_NE(scanProblemText(english, scan, "Chromium").find("no window title contains \"Chromium\""),
            std::string::npos);
  scan.abilities = weston;
  EXPECT_NE(scanProblemText(english, scan, "Chromium")
                .find("this desktop (Weston) does not let programs list the windows of others, and no window whose "
                      "title contains \"Chromium\""),
            std::string::npos);

  // The Russian table says the same.
  LanguageTable russian;
  test::TempDir dir;
  std::string lines;
  // The built-in Russian lines are joined with CR LF, written to a file and loaded the way any
  // language file is.
  for (const auto& line : russianLanguageFile()) lines += line + "\r\n";
  dir.write("Russian.lng", lines);
  russian.load(dir / "Russian.lng");
  EXPECT_EQ(windowManagerNote(russian, {"GNOME", true, false, true, true}),
            "Закрытие окон браузера не поддерживается на этом рабочем столе (GNOME).");
}

// A portal the bus is still starting says no at first; it is asked again, and its yes
// is kept.
TEST(FrameWindows, PicturesRefusedAtFirstAreAskedForAgain) {
  auto* pictures = new FakeScreenPictures;
  pictures->answers = false;
  // While the answer is no, picturesScreen is asked of the service again on each call.
  AccessibleFrameWindows windows("GNOME", desktopTree(), std::unique_ptr<ScreenPictures>(pictures));
  EXPECT_FALSE(windows.abilities().picturesScreen);
  pictures->answers = true;
  EXPECT_TRUE(windows.abilities().picturesScreen);
}

}  // namespace
}  // namespace mevro
