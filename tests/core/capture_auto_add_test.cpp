// SPDX-License-Identifier: GPL-3.0-or-later
// Auto add: the paths of a browser definition walked over the accessibility tree, the
// scan of the window in front, the picture's name and the record OK adds.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "core/capture/auto_add.h"
#include "core/capture/picture_files.h"
#include "core/section_fixture.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "platform/fake/fake_window_system.h"
#include "support/fake_accessibility_tree.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

using test::FakeAccessibilityTree;
constexpr int kPid = 4242;
// kTitle is held in the storage code page (encodeOrDie), while tree node names are decoded text,
// so the tree is built with decode(kTitle) and the lookups are handed kTitle itself.
const std::string kTitle = encodeOrDie("Путь — Mozilla Firefox");

// A browser frame as the tree shows it: a tool bar with a button and the address entry,
// then two tabs, each an internal frame holding the tab's document; the second tab is
// the one on the screen.
struct BrowserTree {
  FakeAccessibilityTree tree;
  AccessibleNode frame, toolBar, button, entry, tab1, tab2, doc1, doc2;
  // The decoy frames come first: a frame of the same title in another process, then another frame
  // of this process. findBrowserFrame must therefore match both pid and title rather than take the
  // first frame it meets.
  BrowserTree() {
    // Another process with a frame of the same title.
    tree.add(tree.application(1, "other"), "frame", decode(kTitle));
    const AccessibleNode app = tree.application(kPid, "Firefox");
    tree.add(app, "frame", "Another window — Mozilla Firefox");
    frame = tree.add(app, "frame", decode(kTitle));
    toolBar = tree.add(frame, "tool bar");
    button = tree.add(toolBar, "push button", "Back");
    entry = tree.add(toolBar, "entry", "Search or enter address");
    // The entry's text is written without a scheme and without percent-encoding, unlike doc2's
    // address, so each test can tell which node an address was read from.
    tree.node(entry).text = "127.0.0.1:8000/путь?q=1";
    tab1 = tree.add(frame, "internal frame");
    // tab1 and doc1 are marked as not showing, so tab2 is the only tab on the screen.
    tree.node(tab1).showing = false;
    doc1 = tree.add(tab1, "document web", "Hidden tab");
    tree.node(doc1).showing = false;
    tree.node(doc1).address = "http://hidden.example/";
    tab2 = tree.add(frame, "internal frame");
    doc2 = tree.add(tab2, "document web", "Путь");
    tree.node(doc2).address = "http://127.0.0.1:8000/%D0%BF%D1%83%D1%82%D1%8C?q=1";
    // doc2 lies 10 pixels below tab2. The tests use this difference to tell a page area taken from
    // the document from one taken through the frame path.
    tree.node(doc2).rect = ScreenRect{10, 80, 410, 380};
    tree.node(tab2).rect = ScreenRect{10, 70, 410, 380};
  }
};

TEST(AutoAddPaths, RoleStepsAndNullStepsWalkTheTreeAsTheDefinitionSays) {
  BrowserTree b;
  auto& t = b.tree;
  struct Case {
    Lines framePath, urlPath;
    AccessibleNode page, reached;
  };
  // Each case gives a frame path, an address path, the page-area node the frame walk should give
  // (0 for none) and the node the address walk should reach (0 for none).
  const std::vector<Case> cases = {
      // Role names, whatever their case; among tabs the one on the screen.
      {{"[Frame]"}, {"[Url]", "tool bar", "Entry"}, 0, b.entry},
      {{"[Frame]"}, {"[Url]", "internal frame", "document web"}, 0, b.doc2},
      // "Null" takes the children of the last role step's node one after another.
      {{"[Frame]"}, {"[Url]", "tool bar", "Null", "Null"}, 0, b.entry},
      // A "Null" before any role step counts from the window; it marks the page area.
      {{"[Frame]", "Null", "Null"}, {"[Url]"}, b.tab1, b.frame},
      // The address path goes on after the frame path's last "Null" ...
      {{"[Frame]", "tool bar", "Null"}, {"[Url]", "tool bar", "Null"}, b.button, b.entry},
      // ... and finds nothing when that node is no child of its parent.
      {{"[Frame]", "Null"}, {"[Url]", "tool bar", "Null"}, b.toolBar, 0},
      // A step that finds nothing leaves nothing for the steps after it.
      {{"[Frame]", "menu bar", "Null"}, {"[Url]", "menu bar", "entry"}, 0, 0},
      {{"[Frame]"}, {"[Url]", "tool bar", "Null", "Null", "Null"}, 0, 0},
  };
  for (const Case& c : cases) {
    // Several cases share their first steps, so each failure is labelled with the last step of
    // both paths.
    SCOPED_TRACE(c.urlPath.back() + " / " + c.framePath.back());
    // The frame walk returns the page node and also `previous`, the node after which a later
    // "Null" continues. For frame path tool bar, Null: `previous` is button, so the address path
    // tool bar, Null moves on to entry.
    const FramePathWalk frame = walkFramePath(t, b.frame, c.framePath);
    EXPECT_EQ(frame.page, c.page);
    EXPECT_EQ(walkAddressPath(t, b.frame, c.urlPath, frame.previous), c.reached);
  }
}

TEST(AutoAddPaths, TheBrowserFrameIsFoundByProcessAndTitleAndTheShownDocumentGivesTheAddress) {
  BrowserTree b;
  EXPECT_EQ(findBrowserFrame(b.tree, kPid, kTitle), b.frame);
  EXPECT_EQ(findBrowserFrame(b.tree, kPid, "Path - Mozilla Firefox"), 0u);
  EXPECT_EQ(findBrowserFrame(b.tree, 0, kTitle), 0u);
  // doc1 is passed over because neither it nor its tab is showing.
  EXPECT_EQ(showingDocument(b.tree, b.frame), b.doc2);

  // A default-constructed definition is the built-in one. It reads the address and rect of the
  // shown document, which gives the doc2 values below.
  BrowserDefinition builtIn;
  PageReading page = readBrowserPage(b.tree, kPid, kTitle, builtIn);
  EXPECT_EQ(page.status, PageReading::Status::Read);
  EXPECT_EQ(page.address, "http://127.0.0.1:8000/%D0%BF%D1%83%D1%82%D1%8C?q=1");
  EXPECT_EQ(page.pageRect, (ScreenRect{10, 80, 410, 380}));

  // A path to the entry reads its text; the frame path's page area wins over the document.
  BrowserDefinition entry;
  entry.urlPath = {"[Url]", "tool bar", "entry"};
  // Three "Null" steps from the window take toolBar, then tab1, then tab2. The page area is
  // therefore tab2's rect with top 70, not doc2's top of 80.
  entry.framePath = {"[Frame]", "Null", "Null", "Null"};
  page = readBrowserPage(b.tree, kPid, kTitle, entry);
  EXPECT_EQ(page.address, "127.0.0.1:8000/путь?q=1");
  EXPECT_EQ(page.pageRect, (ScreenRect{10, 70, 410, 380}));

  // A path that reaches nothing still reads the page shown.
  BrowserDefinition stale;
  // A menu bar does not exist in this tree, so the address path reaches nothing and the reading
  // falls back to the shown document.
  stale.urlPath = {"[Url]", "menu bar", "entry"};
  EXPECT_EQ(readBrowserPage(b.tree, kPid, kTitle, stale).address, "http://127.0.0.1:8000/%D0%BF%D1%83%D1%82%D1%8C?q=1");
}

TEST(AutoAddPaths, PrivateWindowsAreReadAndKnownAsPrivate) {
  // Chromium names an incognito window so in the tree only; its window title lacks it.
  BrowserTree b;
  // Only the tree's frame name gets the suffix; kTitle is still passed in. The frame lookup must
  // accept a name that extends the window title.
  b.tree.node(b.frame).name = decode(kTitle) + " (Incognito)";
  PageReading page = readBrowserPage(b.tree, kPid, kTitle, BrowserDefinition{});
  EXPECT_EQ(page.status, PageReading::Status::Read);
  EXPECT_EQ(page.address, "http://127.0.0.1:8000/%D0%BF%D1%83%D1%82%D1%8C?q=1");
  EXPECT_TRUE(page.privateWindow);
  // An exact name goes first.
  const AccessibleNode exact = b.tree.add(b.tree.applications().back(), "frame", decode(kTitle));
  EXPECT_EQ(findBrowserFrame(b.tree, kPid, kTitle), exact);

  BrowserTree plain;
  EXPECT_FALSE(readBrowserPage(plain.tree, kPid, kTitle, BrowserDefinition{}).privateWindow);
  for (const char* title : {"New Tab - Chromium (Incognito)", "Page — Mozilla Firefox Private Browsing"})
    EXPECT_TRUE(isPrivateWindowTitle(title)) << title;
  // The marker word at the start of a title is not enough; the true cases carry it at the end.
  EXPECT_FALSE(isPrivateWindowTitle("Incognito mode explained - Chromium"));
}

TEST(AutoAddPaths, MissingPiecesAreToldApartAndNeverReadAsAnAddress) {
  BrowserTree b;
  // With doc2 hidden, the frame is found but no document is shown, so the status is NoAddress
  // rather than NoFrame.
  b.tree.node(b.doc2).showing = false;  // no document on the screen
  EXPECT_EQ(readBrowserPage(b.tree, kPid, kTitle, {}).status, PageReading::Status::NoAddress);
  EXPECT_EQ(readBrowserPage(b.tree, kPid + 1, kTitle, {}).status, PageReading::Status::NoFrame);
  // answers = false makes the fake tree give no reply. That case is NoTree, and no address is
  // filled in.
  b.tree.answers = false;
  const PageReading none = readBrowserPage(b.tree, kPid, kTitle, {});
  EXPECT_EQ(none.status, PageReading::Status::NoTree);
  EXPECT_TRUE(none.address.empty());
}

// A 640x480 blue screen with a red page at doc2's rect, under three windows opened in turn. The
// last one opened, `front`, is on top and belongs to kPid.
struct Desktop {
  FakeWindowSystem windows{640, 480};
  BrowserTree b;
  test::TempDir dir{"mevro-autoadd"};
  WindowHandle older, front;
  Desktop() {
    windows.screen().fill(0, 0, 640, 480, {0, 0, 255});
    // fill takes x, y, width and height: 10, 80, 400, 300 covers the rect {10, 80, 410, 380}.
    windows.screen().fill(10, 80, 400, 300, {255, 0, 0});  // the page
    // older carries the browser's marker but a different pid. It is the fallback once `front` is
    // off the screen.
    older = windows.open("Older - Mozilla Firefox", {0, 0, 100, 100});
    windows.window(older)->pid = 99;
    windows.open("xterm");
    front = windows.open(kTitle, {0, 50, 420, 400});
    windows.window(front)->pid = kPid;
  }
  BrowserDefinition firefox() const {
    BrowserDefinition d;
    // The marker is in a different case from the titles, so marker matching ignores case.
    d.titleMarker = "mozilla FIREFOX";
    return d;
  }
};

TEST(AutoAddScan, TheWindowInFrontWinsAndItsPictureIsTakenOfTheChosenArea) {
  Desktop d;
  const auto tmp = d.dir.path() / "tmp.bmp";
  AutoAddSettings settings;
  struct Case {
    PictureArea area;
    ScreenRect shot;
  };
  // Frame shoots doc2's page rect, Window shoots the front window's rect, and Screen shoots the
  // whole screen.
  for (const Case& c : {Case{PictureArea::Frame, {10, 80, 410, 380}}, Case{PictureArea::Window, {0, 50, 420, 400}},
                        Case{PictureArea::Screen, {0, 0, 640, 480}}}) {
    settings.area = c.area;
    const BrowserScan scan = scanBrowser(d.windows, d.b.tree, d.firefox(), settings, tmp);
    ASSERT_TRUE(scan.window);
    EXPECT_EQ(scan.window->handle, d.front);
    EXPECT_EQ(scan.window->title, kTitle);
    EXPECT_EQ(scan.page.status, PageReading::Status::Read);
    ASSERT_TRUE(scan.capture) << scan.capture.message;
    ASSERT_TRUE(scan.picture);
    EXPECT_EQ(scan.picture->width(), c.shot.width());
    EXPECT_EQ(scan.picture->height(), c.shot.height());
    EXPECT_EQ(scan.picture->pixel(c.shot.width() / 2, c.shot.height() / 2), (PixelRgb{255, 0, 0}));
    // The top-right pixel is red only for Frame. The Window shot's corner at (419, 50) lies above
    // the page, on the blue screen.
    const PixelRgb corner = c.area == PictureArea::Frame ? PixelRgb{255, 0, 0} : PixelRgb{0, 0, 255};
    EXPECT_EQ(scan.picture->pixel(c.shot.width() - 1, 0), corner);
    std::ifstream in(tmp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The temporary file holds exactly the BMP encoding of the picture taken.
    EXPECT_EQ(bytes, bmpFileBytes(*scan.picture));
  }

  settings.makePicture = false;
  std::filesystem::remove(tmp);
  // With makePicture off, no picture is taken and no file is written, and the scan gives no
  // problem text.
  const BrowserScan plain = scanBrowser(d.windows, d.b.tree, d.firefox(), settings, tmp);
  EXPECT_FALSE(plain.picture);
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_TRUE(scanProblemText(LanguageTable{}, plain, "x").empty());
}

// On Wayland the tree places the page inside its window; the picture is still the page.
TEST(AutoAddScan, APageAreaGivenRelativeToItsWindowIsPicturedWhereTheWindowStands) {
  Desktop d;
  // relativeExtents makes the fake report tree rects relative to their window.
  d.windows.relativeExtents = true;
  // The window stands at (0, 50); the tree places its frame at (4, 6) and the page 10
  // and 30 pixels inside the frame.
  d.b.tree.node(d.b.frame).rect = ScreenRect{4, 6, 424, 356};
  d.b.tree.node(d.b.doc2).rect = ScreenRect{14, 36, 414, 336};
  const BrowserScan scan = scanBrowser(d.windows, d.b.tree, d.firefox(), {}, d.dir.path() / "tmp.bmp");
  // The page keeps its offset inside the frame and is placed from the window's corner: x = 0 + (14
  // − 4) = 10 and y = 50 + (36 − 6) = 80. The frame's own offset of (4, 6) is dropped.
  EXPECT_EQ(scan.page.pageRect, (ScreenRect{10, 80, 410, 380}));
  ASSERT_TRUE(scan.picture);
  ASSERT_EQ(scan.picture->width(), 400);
  ASSERT_EQ(scan.picture->height(), 300);
  // All four corners are red, so the shot covers the page and nothing around it.
  for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 299}, {399, 299}})
    EXPECT_EQ(scan.picture->pixel(x, y), (PixelRgb{255, 0, 0})) << x << "," << y;
}

TEST(AutoAddScan, AMinimisedWindowOrOneOnAnotherDesktopIsPassedOver) {
  Desktop d;
  // A window that is not on the screen is skipped, and the next window carrying the marker, older,
  // is chosen. Once both are off the screen, nothing is found.
  d.windows.window(d.front)->onScreen = false;
  auto found = frontBrowserWindow(d.windows, d.firefox());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->handle, d.older);
  d.windows.window(d.older)->onScreen = false;
  EXPECT_FALSE(frontBrowserWindow(d.windows, d.firefox()));
}

TEST(AutoAddScan, WithoutAWindowOfTheBrowserInForceAnyKnownBrowserInFrontIsRead) {
  Desktop d;
  BrowserDefinition chromium;
  chromium.name = "Chromium";
  chromium.titleMarker = "Chromium";
  const std::vector<BrowserDefinition> known = {chromium, d.firefox()};
  // The last argument lists the known browsers. With no window of the browser in force, the front
  // window of any known browser is read, and scan.browser names the definition that matched.
  const BrowserScan scan = scanBrowser(d.windows, d.b.tree, chromium, {}, d.dir.path() / "tmp.bmp", known);
  ASSERT_TRUE(scan.window);
  EXPECT_EQ(scan.window->handle, d.front);
  EXPECT_EQ(scan.browser, d.firefox());
  EXPECT_EQ(scan.page.address, "http://127.0.0.1:8000/%D0%BF%D1%83%D1%82%D1%8C?q=1");

  // A window of the browser in force wins even behind another browser's.
  const WindowHandle behind = d.windows.open("Start - Chromium");
  // `behind` was opened last and was on top; raising `front` puts `behind` below it.
  d.windows.raise(d.front);
  auto found = findFrontBrowser(d.windows, chromium, known);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->window.handle, behind);
  // Off the screen it does not count, and the front window of any browser is read.
  d.windows.window(behind)->onScreen = false;
  found = findFrontBrowser(d.windows, chromium, known);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->window.handle, d.front);
  // When the only known browser is the one in force and its window is off the screen, nothing is
  // found.
  EXPECT_FALSE(findFrontBrowser(d.windows, chromium, {chromium}));
}

TEST(AutoAddScan, OnlyWhatTheProgramsWindowsCoveredOfThePictureIsWaitedFor) {
  Desktop d;
  const std::vector<ScreenRect> covered = {{300, 300, 500, 500}, {600, 0, 640, 40}};
  const ScreenRect page{10, 80, 410, 380};
  // Each covered rect is clipped to the picture area, and rects outside it are dropped. Against
  // the page {10, 80, 410, 380}, {300, 300, 500, 500} becomes {300, 300, 410, 380}, and the rect
  // at the top-right corner falls away.
  EXPECT_EQ(coveredPartsOfPicture(d.windows, PictureArea::Frame, d.front, page, covered),
            (std::vector<ScreenRect>{{300, 300, 410, 380}}));
  EXPECT_EQ(coveredPartsOfPicture(d.windows, PictureArea::Window, d.front, page, covered),
            (std::vector<ScreenRect>{{300, 300, 420, 400}}));
  // Against the 640x480 screen, both covered rects are kept; the first is cut at the bottom edge,
  // 480.
  EXPECT_EQ(coveredPartsOfPicture(d.windows, PictureArea::Screen, d.front, page, covered),
            (std::vector<ScreenRect>{{300, 300, 500, 480}, {600, 0, 640, 40}}));
  EXPECT_TRUE(coveredPartsOfPicture(d.windows, PictureArea::Frame, d.front, page, {{500, 0, 600, 50}}).empty());
}

TEST(AutoAddScan, NoMatchingWindowOrNoTreeIsSaidPlainly) {
  Desktop d;
  BrowserDefinition chromium;
  chromium.titleMarker = "Chromium";
  // No window title carries this marker, so no window is found, and the problem text quotes the
  // name it was given.
  const BrowserScan none = scanBrowser(d.windows, d.b.tree, chromium, {}, d.dir.path() / "tmp.bmp");
  EXPECT_FALSE(none.window);
  EXPECT_NE(scanProblemText(LanguageTable{}, none, "Chromium").find("\"Chromium\""), std::string::npos);
  // `opened` stays 0: without a matching window, the tree is never opened.
  EXPECT_EQ(d.b.tree.opened, 0);

  d.b.tree.answers = false;
  AutoAddSettings settings;
  settings.area = PictureArea::Frame;
  const BrowserScan blind = scanBrowser(d.windows, d.b.tree, d.firefox(), settings, d.dir.path() / "tmp.bmp");
  EXPECT_EQ(blind.page.status, PageReading::Status::NoTree);
  EXPECT_NE(scanProblemText(LanguageTable{}, blind, "x").find("accessibility"), std::string::npos);
  // Without the page area the window is taken.
  ASSERT_TRUE(blind.picture);
  // Without a page area from the tree, the Frame setting falls back to the window, which is 420
  // pixels wide.
  EXPECT_EQ(blind.picture->width(), 420);
}

TEST(AutoAddRecord, ThePictureIsNamedAfterTheMomentInBothFormats) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 3;
  tm.tm_mday = 3;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  // tm_isdst = −1 lets mktime choose daylight saving. tm_mon counts from 0, so 3 prints as 04;
  // that month field comes first, before tm_mday.
  tm.tm_isdst = -1;
  const std::string stamp = formatStamp(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  EXPECT_EQ(stamp, "04-03-2026 09:05:07");
  // In the file name, the space becomes an underscore and each colon a dash. The flag chooses .bmp
  // over .jpg.
  EXPECT_EQ(pictureFileName(stamp, false), "04-03-2026_09-05-07.jpg");
  EXPECT_EQ(pictureFileName(stamp, true), "04-03-2026_09-05-07.bmp");
}

class AutoAddOk : public testing::SectionFolder {
 protected:
  void SetUp() override {
    SectionFolder::SetUp();
    // Section 2 has Subsection A, which holds only an empty line, and Subsection B with one
    // record. The picture is a 40x30 green image.
    open({{"Links", {"#News", "http://old*01-01-2020 00:00:00**old"}}, {"Work", {"#A", "", "#B", "http://b*d**b"}}});
    picture.create(40, 30);
    picture.fill(0, 0, 40, 30, {0, 128, 0});
  }
  AutoAddRequest request(int section, std::string subsection) {
    AutoAddRequest r;
    r.targetSection = section;
    r.subsection = std::move(subsection);
    r.address = "http://127.0.0.1/%D0%BF\r\n";
    r.description = "Путь\n— Chromium";
    // The request keeps a pointer to the fixture's picture, so the fixture must outlive it.
    r.picture = &picture;
    r.stamp = "04-03-2026 09:05:07";
    return r;
  }
  DibSection picture;
};

TEST_F(AutoAddOk, TheRecordGoesFirstIntoAnotherSectionsSubsectionWithItsJpeg) {
  const RecordResult result = applyAutoAdd(*cat, request(2, "B"));
  ASSERT_TRUE(result.outcome) << result.outcome.message;
  const std::string line =
      "http://127.0.0.1/%D0%BF  *04-03-2026 09:05:07*04-03-2026_09-05-07.jpg*" + encodeOrDie("Путь — Chromium");
  // The new record goes straight after #B, above the older record.
  EXPECT_EQ(lines(2), (Lines{"#A", "", "#B", line, "http://b*d**b"}));
  std::ifstream jpeg(root / "image" / "04-03-2026_09-05-07.jpg", std::ios::binary);
  char head[3] = {};
  jpeg.read(head, 3);
  // These bytes are the JPEG start-of-image marker.
  EXPECT_EQ(std::string(head, 3), "\xFF\xD8\xFF");
  // Section 2 is not the loaded Section, so sectionChanged stays false.
  EXPECT_FALSE(result.sectionChanged);

  // Into the loaded Section as a BMP, without a picture: an empty field.
  AutoAddRequest bmp = request(1, "News");
  bmp.bmp = true;
  ASSERT_TRUE(applyAutoAdd(*cat, bmp).outcome);
  EXPECT_EQ(std::string(loaded()[1]),
            "http://127.0.0.1/%D0%BF  *04-03-2026 09:05:07*04-03-2026_09-05-07.bmp*" + encodeOrDie("Путь — Chromium"));
  std::ifstream stored(root / "image" / "04-03-2026_09-05-07.bmp", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stored)), {}), bmpFileBytes(picture));
  AutoAddRequest none = request(1, "News");
  // A null picture leaves the record's picture field empty.
  none.picture = nullptr;
  ASSERT_TRUE(applyAutoAdd(*cat, none).outcome);
  EXPECT_EQ(splitRecord(loaded()[1])->picture, "");
}

TEST_F(AutoAddOk, APictureOfTheSameSecondNeverReplacesAnOlderOne) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(applyAutoAdd(*cat, request(2, "B")).outcome);
  AutoAddRequest bmp = request(2, "B");
  bmp.bmp = true;
  std::filesystem::create_directories(root / "image");
  // A dangling link holds the plain .bmp name. It is not replaced, and the BMP is saved under _2.
  std::filesystem::create_symlink("/nonexistent", root / "image" / "04-03-2026_09-05-07.bmp");
  ASSERT_TRUE(applyAutoAdd(*cat, bmp).outcome);
  Lines pictures;
  for (std::size_t i = 3; i < 7; ++i) pictures.push_back(splitRecord(lines(2)[i])->picture);
  // Records go first, so the lines read newest first: the BMP, then the JPEGs _3, _2 and the plain
  // name. Suffixes are counted separately for each extension.
  EXPECT_EQ(pictures, (Lines{"04-03-2026_09-05-07_2.bmp", "04-03-2026_09-05-07_3.jpg", "04-03-2026_09-05-07_2.jpg",
                             "04-03-2026_09-05-07.jpg"}));
  for (const std::string& name : pictures) EXPECT_TRUE(std::filesystem::is_regular_file(root / "image" / name)) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(root / "image" / "04-03-2026_09-05-07.bmp"));
}

TEST_F(AutoAddOk, RefusedTextsAndUnwritablePicturesAddNothing) {
  AutoAddRequest star = request(2, "B");
  star.address = "http://a*b";
  // The star is refused before any picture is written, so no JPEG is left behind.
  EXPECT_FALSE(applyAutoAdd(*cat, star).outcome);
  EXPECT_FALSE(std::filesystem::exists(root / "image" / "04-03-2026_09-05-07.jpg"));

  // image/ is a file: the JPEG cannot be written, and OK says so.
  std::ofstream(root / "image") << "x";
  const RecordResult failed = applyAutoAdd(*cat, request(2, "B"));
  EXPECT_FALSE(failed.outcome);
  EXPECT_NE(failed.outcome.message.find("Failed to save to JPG"), std::string::npos) << failed.outcome.message;
  // Because the picture failed to save, Section 2 is unchanged.
  EXPECT_EQ(lines(2), (Lines{"#A", "", "#B", "http://b*d**b"}));
}

TEST(AutoAddSettingsTest, SettingsThreeFourElevenAndSeventeenChooseTheDialogsStart) {
  Settings options = Settings::defaults();
  AutoAddSettings s = autoAddSettings(options);
  EXPECT_TRUE(s.titleAsDescription);
  EXPECT_EQ(s.area, PictureArea::Frame);
  EXPECT_TRUE(s.makePicture);
  EXPECT_FALSE(s.bmp);
  options.entries[kOptAutoDescription] = "2";
  options.entries[kOptPictureArea] = "3";
  options.entries[kOptAutoPicture] = "2";
  options.entries[kOptPictureFormat] = "2";
  s = autoAddSettings(options);
  EXPECT_FALSE(s.titleAsDescription);
  EXPECT_EQ(s.area, PictureArea::Screen);
  EXPECT_FALSE(s.makePicture);
  EXPECT_TRUE(s.bmp);
  // 7 is not one of the area values, and the area falls back to Frame, the default.
  options.entries[kOptPictureArea] = "7";
  EXPECT_EQ(autoAddSettings(options).area, PictureArea::Frame);
}

}  // namespace
}  // namespace mevro
