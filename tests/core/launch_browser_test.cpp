// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "core/config/browser_page.h"
#include "core/launch/default_browser.h"
#include "core/storage/browser_definition.h"
#include "core/storage/data_folder.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "core/storage/shipped_browsers.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace mevro {
namespace {

// A definition file holds the name, the program and the title marker on its first three lines,
// then its path sections. In this file [Url] comes first, but writing it back puts [Frame] first,
// so the test sees the order change.
TEST(BrowserDefinitionFile, ReadsSectionsAndWritesFrameFirst) {
  test::TempDir dir;
  const fs::path file = dir.path() / "ie.brw";
  ASSERT_TRUE(writeLinesAtomic(file, {"Explorer", "C:\\ie.exe", "  Internet Explorer  ", "[Url]", "ReBarWindow32",
                                      "   ", "[Frame]", "Shell DocObject View"}));
  BrowserDefinition def;
  // This is filled beforehand to show that reading replaces the frame path rather than adding to
  // it.
  def.framePath = {"stale"};
  ASSERT_TRUE(readBrowserDefinition(file, def));
  EXPECT_EQ(def.name, "Explorer");
  EXPECT_EQ(def.program, "C:\\ie.exe");
  // The marker is trimmed, while the whitespace-only line inside the [Url] section is dropped, as
  // the expected paths show.
  EXPECT_EQ(def.titleMarker, "Internet Explorer");
  EXPECT_EQ(def.urlPath, (Lines{"[Url]", "ReBarWindow32"}));
  EXPECT_EQ(def.framePath, (Lines{"[Frame]", "Shell DocObject View"}));

  ASSERT_TRUE(writeBrowserDefinition(file, def));
  EXPECT_EQ(readLines(file), (Lines{"Explorer", "C:\\ie.exe", "Internet Explorer", "[Frame]", "Shell DocObject View",
                                    "[Url]", "ReBarWindow32"}));
}

TEST(BrowserDefinitionFile, LinesBeforeFirstMarkerAreAddressStepsWrittenAfterFrame) {
  Lines lines{"n", "p", "m", "  Edit  ", " [Frame] ", "Null"};
  BrowserDefinition def{"n", "p", "m", {}, {}};
  // Reading starts at index 3, past the name, program and marker lines. A line that comes before
  // any section marker goes into the URL path. " [Frame] " with its blanks still opens the frame
  // section, though the line is kept as written.
  readPathSections(lines, 3, def);
  EXPECT_EQ(def.urlPath, Lines{"  Edit  "});  // kept untrimmed
  EXPECT_EQ(def.framePath, (Lines{" [Frame] ", "Null"}));
  // When written back, the frame section comes first. The URL line follows without a [Url] line,
  // because the URL path read here never held one.
  EXPECT_EQ(browserDefinitionLines(def), (Lines{"n", "p", "m", " [Frame] ", "Null", "  Edit  "}));
}

TEST(BrowserDefinitionFile, MissingFileKeepsNameAndProgramButClearsPaths) {
  test::TempDir dir;
  BrowserDefinition def{"Old", "old-prog", "Old", {"[Frame]", "x"}, {"[Url]", "y"}};
  // A failed read returns false and leaves the name and program as they were. It empties both
  // paths, so no path from an earlier definition survives.
  EXPECT_FALSE(readBrowserDefinition(dir.path() / "none.brw", def));
  EXPECT_EQ(def.name, "Old");
  EXPECT_EQ(def.program, "old-prog");
  EXPECT_TRUE(def.framePath.empty());
  EXPECT_TRUE(def.urlPath.empty());
}

TEST(BrowserDefinition, EmptyMarkerMatchesNoWindow) {
  BrowserDefinition def;
  // An empty marker would be found in every title, so it is taken to match none. A marker that is
  // set matches anywhere in the title, ignoring case.
  EXPECT_FALSE(def.matchesTitle("Anything"));
  def.titleMarker = "Mozilla Firefox";
  EXPECT_TRUE(def.matchesTitle("News - Mozilla Firefox"));
  EXPECT_TRUE(def.matchesTitle("News - MOZILLA firefox"));
  EXPECT_FALSE(def.matchesTitle("Chromium"));
}

TEST(DefaultBrowser, DesktopEntryGivesNameProgramAndMarker) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "applications");
  ASSERT_TRUE(writeFileAtomic(dir.path() / "applications" / "firefox-esr.desktop",
                              "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
                              "[Desktop Action new-window]\nExec=/usr/bin/other --new-window %u\n"));
  // The search directories are tried in order, and the first one, which does not exist, is passed
  // over. The trailing newline after the desktop file name is tolerated.
  const BrowserDefinition def = builtinBrowserDefinition("firefox-esr.desktop\n", {dir.path() / "none", dir.path()});
  EXPECT_EQ(def.name, "Firefox ESR");
  // The program comes from Exec= of the [Desktop Entry] group, not from the later action group,
  // and its %u field code is dropped.
  EXPECT_EQ(def.program, "/usr/lib/firefox-esr/firefox-esr");
  EXPECT_EQ(def.titleMarker, "Mozilla Firefox");
  EXPECT_EQ(defaultBrowserListEntry(def), "Firefox ESR (Default)");
}

TEST(DefaultBrowser, NoDesktopEntryFallsBackToOpener) {
  const BrowserDefinition def = builtinBrowserDefinition("", {});
  EXPECT_EQ(def.program, "xdg-open");
  EXPECT_FALSE(def.matchesTitle("Mozilla Firefox"));
  // A name with parent-directory steps finds no desktop file, so the desktop's opener is used.
  EXPECT_EQ(builtinBrowserDefinition("../../etc/passwd", {"/usr/share"}).program, "xdg-open");
}

TEST(DefaultBrowser, FieldCodesAreDropped) {
  EXPECT_EQ(execWithoutFieldCodes("chromium %U"), "chromium");
  // Each field code goes together with the blank before it, and "%%" becomes one literal "%".
  EXPECT_EQ(execWithoutFieldCodes("app --x %f --y 100%%"), "app --x --y 100%");
  EXPECT_EQ(titleMarkerFor({"My Browser", "mybrowser", ""}), "My Browser");
}

// The browser page of the configuration dialog against a data folder with two definitions.
class BrowserPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "brw");
    // The program line has blanks around it and an option after the program. The page trims the
    // line and looks up only the program word.
    ASSERT_TRUE(writeLinesAtomic(dir.path() / "brw" / "ok.brw", {"Good", " /bin/good --new ", "Good", "[Frame]", "F"}));
    // gone.brw names a program that `exists` reports absent, and the file has no path sections.
    ASSERT_TRUE(writeLinesAtomic(dir.path() / "brw" / "gone.brw", {"Gone", "/missing/prog", "Gone"}));
    catalogue.prefs.options = Settings::defaults();
    catalogue.prefs.builtinBrowser = {"Desk", "xdg-open", "", {}, {}};
    // This loads the definition named by the browser setting; with default settings, that is the
    // built-in one.
    loadBrowserDefinition(catalogue);
  }
  test::TempDir dir;
  Catalogue catalogue{DataFolder(dir.path())};
  // Only /bin/good and xdg-open count as present, so selecting gone.brw reports its program as
  // missing.
  ProgramCheck exists = [](const std::string& p) { return p == "/bin/good" || p == "xdg-open"; };
};

TEST_F(BrowserPageTest, ListsDefaultThenFilesAndSelectsSetting) {
  BrowserPage page = fillBrowserPage(catalogue);
  // The built-in default comes first, then the folder's files in name order, then the shipped
  // Firefox and Chromium definitions the folder lacks.
  EXPECT_EQ(page.entries, (Lines{"Desk (Default)", "gone.brw", "ok.brw", "Firefox.brw", "Chromium.brw"}));
  EXPECT_EQ(page.selected, 0);
  catalogue.prefs.options.set(kOptBrowser, "ok.brw");
  // Setting the browser to "ok.brw" selects its entry at index 2.
  EXPECT_EQ(fillBrowserPage(catalogue).selected, 2);
}

TEST_F(BrowserPageTest, MissingProgramAsksToChangePath) {
  BrowserPage page = fillBrowserPage(catalogue);
  // Index 1 is gone.brw. Its missing program yields a message naming that program, and the page
  // shows no path and leaves it unconfirmed.
  auto message = selectBrowser(page, 1, catalogue, exists);
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Change Path! /missing/prog");
  EXPECT_TRUE(page.shownPath.empty());
  EXPECT_FALSE(page.pathConfirmed);
  // Apply without a confirmed path leaves the browser as it was.
  ASSERT_TRUE(applyBrowserPage(page, catalogue));
  // The setting keeps "1", which is the value the built-in default entry is stored as when index 0
  // is applied.
  EXPECT_EQ(catalogue.prefs.options.get(kOptBrowser), "1");

  EXPECT_FALSE(selectBrowser(page, 2, catalogue, exists));
  // The trimmed program line is shown. It passes the check because only its first word, /bin/good,
  // is looked up.
  EXPECT_EQ(page.shownPath, "/bin/good --new");
  EXPECT_TRUE(page.pathConfirmed);
  EXPECT_TRUE(page.browseEnabled);
}

TEST_F(BrowserPageTest, ApplyStoresChosenProgramInTheFile) {
  BrowserPage page = fillBrowserPage(catalogue);
  selectBrowser(page, 1, catalogue, exists);
  // A chosen program gives no message, and its blank is kept as part of the stored path.
  ASSERT_FALSE(chooseBrowserProgram(page, "/opt/new prog"));
  ASSERT_TRUE(applyBrowserPage(page, catalogue));
  EXPECT_EQ(catalogue.prefs.options.get(kOptBrowser), "gone.brw");
  EXPECT_EQ(catalogue.prefs.browser.program, "/opt/new prog");
  // Apply rewrites gone.brw with the chosen program line. The file had no path sections, so none
  // are written.
  EXPECT_EQ(readLines(dir.path() / "brw" / "gone.brw"), (Lines{"Gone", "/opt/new prog", "Gone"}));

  page.selected = 0;
  ASSERT_TRUE(applyBrowserPage(page, catalogue));
  EXPECT_EQ(catalogue.prefs.options.get(kOptBrowser), "1");
  // Applying index 0 stores "1" and makes the active browser equal to the built-in definition.
  EXPECT_EQ(catalogue.prefs.browser, catalogue.prefs.builtinBrowser);
}

TEST(ShippedBrowsers, NewDataFolderOffersThemAndTheyLoadAsWritten) {
  test::TempDir dir;
  const DataFolder folder(dir.path() / "new");
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  Catalogue catalogue{folder};
  catalogue.prefs.options = Settings::defaults();
  // The built-in browser has an empty name here, hence " (Default)". The two shipped definitions
  // follow in name order.
  EXPECT_EQ(fillBrowserPage(catalogue).entries, (Lines{" (Default)", "Chromium.brw", "Firefox.brw"}));
  catalogue.prefs.options.set(kOptBrowser, "Firefox.brw");
  ASSERT_TRUE(loadBrowserDefinition(catalogue).ok);
  EXPECT_EQ(catalogue.prefs.browser.program, "firefox");
  EXPECT_TRUE(catalogue.prefs.browser.matchesTitle("Start Page - Mozilla Firefox"));
  EXPECT_EQ(catalogue.prefs.browser.framePath, (Lines{"[Frame]", "panel", "scroll pane", "internal frame"}));
  EXPECT_EQ(catalogue.prefs.browser.urlPath,
            (Lines{"[Url]", "panel", "scroll pane", "internal frame", "document web"}));
  // Chromium shows its accessibility tree only when started so.
  catalogue.prefs.options.set(kOptBrowser, "Chromium.brw");
  ASSERT_TRUE(loadBrowserDefinition(catalogue).ok);
  // Chromium's program line carries the accessibility flag, and its frame path is the [Frame]
  // marker alone.
  EXPECT_EQ(catalogue.prefs.browser.program, "chromium --force-renderer-accessibility");
  EXPECT_EQ(catalogue.prefs.browser.framePath, Lines{"[Frame]"});
}

TEST(ShippedBrowsers, AFolderMadeElsewhereIsOfferedThoseItLacksAndKeepsItsOwn) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "brw");
  const Lines own = {"My Fox", "/opt/fox", "Fox", "[Frame]", "F"};
  // The folder's own Firefox definition, named in capitals, counts as the shipped Firefox, so only
  // Chromium is added to the list.
  ASSERT_TRUE(writeLinesAtomic(dir.path() / "brw" / "FIREFOX.brw", own));
  Catalogue catalogue{DataFolder(dir.path())};
  catalogue.prefs.options = Settings::defaults();
  BrowserPage page = fillBrowserPage(catalogue);
  EXPECT_EQ(page.entries, (Lines{" (Default)", "FIREFOX.brw", "Chromium.brw"}));

  // Chosen and saved, the shipped Chromium definition becomes a file of the folder.
  ProgramCheck exists = [](const std::string& p) { return p == "chromium"; };
  // Index 2 is the shipped Chromium. Selecting it shows its program line but writes no file yet.
  EXPECT_FALSE(selectBrowser(page, 2, catalogue, exists));
  EXPECT_EQ(page.shownPath, "chromium --force-renderer-accessibility");
  EXPECT_FALSE(fs::exists(dir.path() / "brw" / "Chromium.brw"));
  ASSERT_TRUE(applyBrowserPage(page, catalogue));
  EXPECT_TRUE(catalogue.prefs.browser.matchesTitle("New Tab - Chromium"));
  // Apply writes the shipped definition exactly as browserDefinitionLines gives it. The lookup by
  // "chromium.BRW" shows that case is ignored.
  EXPECT_EQ(readLines(dir.path() / "brw" / "Chromium.brw"),
            browserDefinitionLines(*shippedBrowserDefinition("chromium.BRW")));
  // The folder's own FIREFOX.brw is left as it was.
  EXPECT_EQ(readLines(dir.path() / "brw" / "FIREFOX.brw"), own);

  // Auto add knows the folder's own definitions first, then the shipped ones it lacks.
  fs::remove(dir.path() / "brw" / "Chromium.brw");
  std::vector<std::string> names;
  for (const auto& b : knownBrowserDefinitions(dir.path() / "brw")) names.push_back(b.name);
  // With Chromium.brw removed, the shipped Chromium comes back after the folder's own definition.
  // An unknown name such as Opera.brw has no shipped definition.
  EXPECT_EQ(names, (std::vector<std::string>{"My Fox", "Chromium"}));
  EXPECT_FALSE(shippedBrowserDefinition("Opera.brw"));
}

}  // namespace
}  // namespace mevro
