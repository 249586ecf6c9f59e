// SPDX-License-Identifier: GPL-3.0-or-later
// The bookmarks of the browsers' own profiles: a Chromium Bookmarks file, and a Firefox
// profile made by the real firefox-esr with bookmarks added in its own schema.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/exchange/browser_bookmarks.h"
#include "core/storage/record.h"
#include "section_fixture.h"

namespace mevro {
namespace {

using namespace std::chrono;

// 2021-01-01 00:00:00 UTC in Unix microseconds (13253932800000000 since 1601 in Chromium's).
constexpr long long kUnix2021 = 1609459200LL * 1000000LL;

// Only the bookmark bar holds links. It has a folder nested two deep, an empty folder, a bookmark
// with an empty name, and escaped non-ASCII characters in a name and in an address. Every date is
// the kUnix2021 moment counted in Chromium's way.
const char* kChromiumBookmarks = R"({
  "checksum": "0",
  "roots": {
    "bookmark_bar": {"children": [
        {"date_added": "13253932800000000", "name": "Top", "type": "url", "url": "https://top.example/"},
        {"children": [
            {"date_added": "13253932800000000", "name": "News \u4e2d", "type": "url", "url": "https://news.example/\u043f"},
            {"children": [{"date_added": "13253932800000000", "name": "", "type": "url", "url": "http://deep.example/"}],
             "name": "Deep", "type": "folder"}],
         "name": "News", "type": "folder"},
        {"children": [], "name": "Empty", "type": "folder"}],
      "name": "Bookmarks bar", "type": "folder"},
    "other": {"children": [], "name": "Other bookmarks", "type": "folder"},
    "synced": {"children": [], "name": "Mobile bookmarks", "type": "folder"}
  },
  "version": 1
})";

TEST(ChromiumBookmarks, NestedFoldersBecomeSubsectionsWithTheirDates) {
  const BookmarkTree tree = readChromiumBookmarks(kChromiumBookmarks);
  ASSERT_TRUE(tree.ok()) << tree.error;
  // The expected lines show that the empty "Empty" folder and the empty other and synced roots
  // give no header line. A nested folder's header joins the folder names with " / ".
  const BrowserBookmarkSection s = bookmarkSectionLines(tree);
  const std::string date = formatStamp(system_clock::time_point(microseconds(kUnix2021)));
  // Escaped characters in the name come out as "?". The one in the address becomes the single byte
  // shown. A bookmark with an empty name takes its address as its description.
  EXPECT_EQ(s.lines, (Lines{"#Bookmarks bar", "https://top.example/*" + date + "**Top", "#Bookmarks bar / News",
                            "https://news.example/\xEF*" + date + "**News ?", "#Bookmarks bar / News / Deep",
                            "http://deep.example/*" + date + "**http://deep.example/"}));
  EXPECT_EQ(s.bookmarks, 3u);
  EXPECT_EQ(s.renamed, 1u);
  // Text that is not JSON and a document whose top is an array rather than an object are both
  // refused.
  EXPECT_FALSE(readChromiumBookmarks("{not json").ok());
  EXPECT_FALSE(readChromiumBookmarks("[1, 2]").ok());
}

class ChromiumProfile : public testing::SectionFolder {};

TEST_F(ChromiumProfile, NamesKeepTheirWordsAndLoseTheirNulBytes) {
  const auto dir = root / "chromium" / "Default";
  std::filesystem::create_directories(dir);
  std::string bookmarks = kChromiumBookmarks;
  // Each replacement puts an escaped NUL inside a name in the JSON text. The import turns it into
  // a blank, so the words on both sides stay.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\"Top\"", "\"To\\u0000p\""}, {"\"News\"", "\"Ne\\u0000ws\""}}) {
    const auto at = bookmarks.find(from);
    // find gives npos when the name is missing, and the ASSERT stops the test before replace could
    // be called with it.
    ASSERT_NE(at, std::string::npos);
    bookmarks.replace(at, from.size(), to);
  }
  temp.write("chromium/Default/Bookmarks", bookmarks);
  BrowserProfile profile;
  profile.kind = BrowserKind::Chromium;
  profile.name = "Your Chromium (Default)";
  profile.directory = dir;
  const BrowserImport import = readBrowserImport(profile);
  ASSERT_TRUE(import.error.empty()) << import.error;
  // The caption is cut back to its last whole word within 30 characters, so " (Default)" is
  // dropped.
  EXPECT_EQ(import.sectionName, "Chromium - Your Chromium");
  const std::string date = formatStamp(system_clock::time_point(microseconds(kUnix2021)));
  // lines[0] is the "#Bookmarks bar" header, so lines[1] is the top bookmark and lines[2] the News
  // header.
  EXPECT_EQ(import.section.lines[1], "https://top.example/*" + date + "**To p");
  EXPECT_EQ(import.section.lines[2], "#Bookmarks bar / Ne ws");
}

TEST(FirefoxProfiles, ProfilesIniNamesTheProfilesAndTheDefault) {
  // The install section's Default= line names abcd.default-esr, and it outweighs Profile1's
  // Default=1. Profiles keep the order of the file, not of their numbers. Relative paths are
  // joined to the given folder, and an IsRelative=0 path is taken as it is.
  const auto profiles = parseFirefoxProfiles(
      "[Install4F96D1932A9F858E]\nDefault=abcd.default-esr\n\n[Profile1]\nName=default\nIsRelative=1\n"
      "Path=xyz.default\nDefault=1\n\n[Profile0]\nName=default-esr\nIsRelative=1\nPath=abcd.default-esr\n\n"
      "[Profile2]\nName=elsewhere\nIsRelative=0\nPath=/srv/ff\n",
      "/home/u/.mozilla/firefox");
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0].directory, "/home/u/.mozilla/firefox/xyz.default");
  EXPECT_FALSE(profiles[0].isDefault);  // the install section names the default
  EXPECT_TRUE(profiles[1].isDefault);
  EXPECT_EQ(profiles[1].label(), "Firefox - default-esr");
  EXPECT_EQ(profiles[2].directory, "/srv/ff");
}

// In a child: the browser's chatter goes nowhere.
void quietChild(const std::string& home) {
  // Standard output and error go to /dev/null. HOME and XDG_CONFIG_HOME point into the test's own
  // folder, so files the browser keeps under its home land there.
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
}

// Runs a program and waits for it to end; its exit status.
int run(const std::vector<std::string>& argv, const std::string& home) {
  // The child runs the program in place of itself. It reaches _exit(127) only when exec fails, and
  // _exit keeps the copied test state from running its exit handlers.
  const pid_t pid = ::fork();
  if (pid == 0) {
    quietChild(home);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, so the value is an exit code only when the program ended
  // on its own.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the database holds the bookmark roots, the log of its latest writes included.
bool hasBookmarkRoots(const std::filesystem::path& places) {
  sqlite3* db = nullptr;
  // Each step runs only if the one before succeeded. The answer is true only when exactly one row
  // carries the mobile root's guid. finalize and close accept the null handles a failed step
  // leaves.
  bool ok = sqlite3_open_v2(places.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok &&
       sqlite3_prepare_v2(db, "SELECT count(*) FROM moz_bookmarks WHERE guid = 'mobile______'", -1, &st, nullptr) ==
           SQLITE_OK &&
       sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

// While Firefox runs it holds its database locked: the database and its log are looked at
// through a copy, as the import reads them.
bool copyHasBookmarkRoots(const std::filesystem::path& places, const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The scratch folder is emptied first, because copy_file fails on a file left there by the
  // previous probe.
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch, ec);
  const fs::path copy = scratch / "places.sqlite";
  // The main file must copy. The -wal copy may fail, since there may be no log yet.
  if (!fs::copy_file(places, copy, ec)) return false;
  fs::copy_file(fs::path(places.string() + "-wal"), fs::path(copy.string() + "-wal"), ec);
  return hasBookmarkRoots(copy);
}

class FirefoxProfile : public testing::SectionFolder {};

TEST_F(FirefoxProfile, BookmarksOfARealProfileBecomeASection) {
  const std::string home = (root / "home").string();
  std::filesystem::create_directories(home);
  const std::string profileDir = home + "/profile";
  // Profile name and folder go as one argument, and the run must exit with 0.
  ASSERT_EQ(run({"firefox-esr", "--headless", "-CreateProfile", "mevro-test " + profileDir}, home), 0);

  // Firefox makes places.sqlite on its first start; it is stopped once the bookmark
  // roots are in it.
  const pid_t firefox = ::fork();
  if (firefox == 0) {
    quietChild(home);
    ::execlp("firefox-esr", "firefox-esr", "--headless", "--no-remote", "-profile", profileDir.c_str(), "about:blank",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto places = std::filesystem::path(profileDir) / "places.sqlite";
  // The database is probed every 100 ms for up to 120 s, always through a copy.
  const auto deadline = steady_clock::now() + seconds(120);
  bool ready = false;
  while (!ready && steady_clock::now() < deadline) {
    ready = std::filesystem::exists(places) && copyHasBookmarkRoots(places, root / "probe");
    if (!ready) std::this_thread::sleep_for(milliseconds(100));
  }
  ::kill(firefox, SIGTERM);
  int status = 0;
  ::waitpid(firefox, &status, 0);
  ASSERT_TRUE(ready) << "firefox-esr made no places.sqlite";
  ASSERT_TRUE(hasBookmarkRoots(places)) << "firefox-esr left places.sqlite without its bookmark roots";

  // Bookmarks as Firefox stores them: a folder under the menu, one in it, one below.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(places.c_str(), &db), SQLITE_OK);
  // dateAdded is in microseconds since the Unix epoch.
  const std::string added = std::to_string(kUnix2021);
  // Firefox may have added its default bookmarks before it was stopped: they go first.
  const std::string sql =
      "DELETE FROM moz_bookmarks WHERE parent <> 0 AND guid NOT IN "
      "('menu________', 'toolbar_____', 'tags________', 'unfiled_____', 'mobile______');"
      "INSERT INTO moz_places(id, url, title, guid, url_hash) VALUES "
      "(9001, 'https://news.example/', 'News site', 'placeguid001', 0),"
      "(9002, 'http://menu.example/', 'Menu page', 'placeguid002', 0),"
      "(9003, 'place:sort=8', 'Recent', 'placeguid003', 0);"
      "INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, dateAdded, lastModified, guid) VALUES "
      "(9101, 2, NULL, 2, 0, 'News', " +
      added + ", " + added +
      ", 'bmguid000001'),"
      "(9102, 1, 9001, 9101, 0, 'News site', " +
      added + ", " + added +
      ", 'bmguid000002'),"
      "(9103, 1, 9002, 2, 1, 'Menu page', " +
      added + ", " + added +
      ", 'bmguid000003'),"
      "(9104, 1, 9003, 2, 2, 'Recent', " +
      added + ", " + added + ", 'bmguid000004');";
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_close(db);

  // firefoxProfiles finds the profile that -CreateProfile wrote under this home.
  const auto profiles = firefoxProfiles(home);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, "mevro-test");

  open({{"One", {"#A"}}});
  const EditResult r = importBrowserProfile(*cat, profiles[0]);
  ASSERT_TRUE(r.changed) << (r.messages.empty() ? "" : r.messages[0]);
  // The third link is a place: query, which is not counted as a bookmark.
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Bookmarks read: 2"}));
  // The imported Section is added as the last tab.
  EXPECT_EQ(cat->tabs.caption(cat->tabs.count()), "Firefox - mevro-test");
  const std::string date = formatStamp(system_clock::time_point(microseconds(kUnix2021)));
  // The Menu's own bookmark comes first, then the header of its News folder and that folder's
  // bookmark.
  EXPECT_EQ(lines(2), (Lines{"#Menu", "http://menu.example/*" + date + "**Menu page", "#Menu / News",
                             "https://news.example/*" + date + "**News site"}));
  // The profile's own database was read through a copy and is left as it was.
  EXPECT_TRUE(hasBookmarkRoots(places));
}

TEST_F(FirefoxProfile, AMissingDatabaseIsAReadError) {
  open({{"One", {"#A"}}});
  BrowserProfile p;
  p.name = "gone";
  p.directory = root / "nowhere";
  // The directory does not exist, so no database can be opened and no Section is added.
  const EditResult r = importBrowserProfile(*cat, p);
  EXPECT_FALSE(r.changed);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_TRUE(r.messages[0].starts_with("Error read ")) << r.messages[0];
  EXPECT_EQ(cat->sectionCount(), 1);
}

}  // namespace
}  // namespace mevro
