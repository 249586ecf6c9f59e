// SPDX-License-Identifier: GPL-3.0-or-later
// Imports fed what a careless or hostile source gives: addresses that would read as
// Subsection headers, bookmark comments and tags, folders nested without end or in a
// loop, and the private copies a killed Firefox import leaves behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "core/editing/record_dialog_ops.h"
#include "core/exchange/bookmarks.h"
#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/catalogue_check.h"
#include "core/exchange/folder_import.h"
#include "core/exchange/folder_walk.h"
#include "core/exchange/harvest.h"
#include "core/exchange/import_text.h"
#include "core/exchange/section_files.h"
#include "core/storage/codepage.h"
#include "core/storage/language.h"
#include "section_fixture.h"

namespace mevro {
namespace {

namespace fs = std::filesystem;
using testing::SectionFolder;

constexpr const char* kStamp = "01-02-2003 04:05:06";

// A places database in memory with Firefox's two tables (no keys: a damaged or hostile
// file may repeat an id) and the given rows.
class PlacesDatabase {
 public:
  // The tables have no keys, so a test can insert a repeated id or a folder loop. Root is id 1 and
  // the menu is id 2 under it. In the tests, type 2 rows are folders and type 1 rows are bookmarks
  // whose fk names a moz_places id. The rows are appended after the menu's insert, so they must be
  // whole statements ending in ';'.
  explicit PlacesDatabase(const std::string& rows) {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    exec(
        "CREATE TABLE moz_places(id INTEGER, url TEXT);"
        "CREATE TABLE moz_bookmarks(id INTEGER, type INTEGER, fk INTEGER, parent INTEGER, position INTEGER,"
        " title TEXT, dateAdded INTEGER, guid TEXT);"
        "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 0, 'root________'),"
        " (2, 2, NULL, 1, 0, 'menu', 0, 'menu________');" +
        rows);
  }
  ~PlacesDatabase() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* error = nullptr;
    // A failed statement fails the test through EXPECT, not ASSERT, so the test goes on. SQLite's
    // error text goes into the failure message, and sqlite3_free accepts the null pointer left
    // when there was no error.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // Reads from the in-memory handle, so no file is opened; the name is only passed along with it.
  BookmarkTree read() { return readPlacesDatabase(db_, "places.sqlite"); }

 private:
  sqlite3* db_ = nullptr;
};

class HeaderLikeAddresses : public SectionFolder {};

// Only a '#' at the very start of the address is refused. A leading blank or a '#' later in the
// address passes. The dialog gives the same refusal, and the file keeps its two lines.
TEST_F(HeaderLikeAddresses, AreRefusedWhereTypedButLeadingBlanksKeepARecord) {
  EXPECT_EQ(refuseRecordTexts("#x", ""), builtinText(Text::AddressBeginsWithHash));
  EXPECT_EQ(refuseRecordTexts(" #x", ""), "");
  EXPECT_EQ(refuseRecordTexts("http://a/#x", ""), "");

  open({{"Main", {"#A", "http://a*01-01-2020 10:00:00**a"}}});
  RecordRequest add;
  add.subsection = "A";
  add.address = "#anchor";
  const RecordResult r = applyRecordDialog(*cat, add);
  EXPECT_FALSE(r.outcome.ok);
  EXPECT_EQ(r.outcome.message, builtinText(Text::AddressBeginsWithHash));
  EXPECT_EQ(loaded().size(), 2u);
}

TEST_F(HeaderLikeAddresses, AreSkippedAndCountedByEveryImport) {
  open({{"Main", {"#A", "#B", "http://b*01-01-2020 10:00:00**b"}}});
  // Each import reports a count after this text; " 1" is the form these tests expect for one
  // skipped address.
  const std::string skippedOne = std::string(builtinText(Text::HashAddressesSkipped)) + " 1";

  // Favorites: the shortcut gives no record and the records after it stay in their folder.
  temp.write("Fav/a.url", "[InternetShortcut]\r\nURL=#anchor\r\n");
  temp.write("Fav/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
  // a.url's address is "#anchor", so only b.url becomes a record under the folder's header. Both
  // files still count as read, giving "Read files: 2".
  const FolderImport fav = walkFavorites(root / "Fav");
  EXPECT_EQ(fav.walk.hashSkipped, 1u);
  ASSERT_EQ(fav.walk.lines.size(), 2u);
  EXPECT_TRUE(isHeader(fav.walk.lines[0]));
  EXPECT_TRUE(fav.walk.lines[1].starts_with("http://b.example/*"));
  EXPECT_EQ(readFilesMessage(*cat, fav.walk), "Read files: 2\r\n" + skippedOne);

  // Harvest between separators that begin with '#'.
  std::size_t skipped = 0;
  // The start separator is '#', so every address found begins with '#'. Both lines are skipped and
  // counted, and the result is empty.
  EXPECT_TRUE(harvestBetween("#top here\n#x y\n", {"#", " ", false}, kSeparatorRecordLimit, {}, &skipped).empty());
  EXPECT_EQ(skipped, 2u);

  // A Subsection file line.
  temp.write("s.obm", "#x*hash\r\nhttp://c*c\r\n");
  const EditResult obm = importSubsection(*cat, "A", temp / "s.obm");
  EXPECT_TRUE(obm.changed);
  EXPECT_EQ(obm.messages, (std::vector<std::string>{skippedOne}));
  EXPECT_EQ(loaded()[1].substr(0, 9), "http://c*");
  EXPECT_EQ(loaded()[2], "#B");

  // A bookmark file, and our own export of a record whose address starts with blanks:
  // read back, the blanks go and the address would begin with '#'.
  LineList exported;
  exported.push_back("#S");
  exported.push_back("  #not a header*01-01-2020 10:00:00**n");
  exported.push_back("http://kept*01-01-2020 10:00:00**k");
  const ParsedBookmarks own = parseBookmarks(bookmarkFileContent({{"Own", &exported}}), "f");
  EXPECT_EQ(own.hashSkipped, 1u);
  EXPECT_EQ(own.records, 1u);
  for (const auto& line : own.lines) EXPECT_FALSE(line.starts_with("#not")) << line;
  EXPECT_NE(bookmarkImportSummary(cat->prefs.language, own).find(skippedOne), std::string::npos);

  // Browser profiles: Chromium and Firefox.
  const BookmarkTree chromium = readChromiumBookmarks(
      R"({"roots": {"bookmark_bar": {"type": "folder", "children": [
          {"type": "url", "name": "top", "url": "#top"}, {"type": "url", "name": "x", "url": "http://x/"}]}}})");
  const BrowserBookmarkSection cs = bookmarkSectionLines(chromium);
  EXPECT_EQ(cs.hashSkipped, 1u);
  EXPECT_EQ(cs.lines.size(), 2u);
  EXPECT_NE(browserImportNotes(cat->prefs.language, cs).find(skippedOne), std::string::npos);
  // Bookmarks 20 and 21 sit under the menu (parent 2) and point at places 10 and 11. Only place 11
  // gives a record, after the "#Menu" header.
  PlacesDatabase places(
      "INSERT INTO moz_places VALUES (10, '#frag'), (11, 'http://y/');"
      "INSERT INTO moz_bookmarks VALUES (20, 1, 10, 2, 0, 'f', 0, 'a'), (21, 1, 11, 2, 1, 'y', 0, 'b');");
  const BrowserBookmarkSection ff = bookmarkSectionLines(places.read());
  EXPECT_EQ(ff.hashSkipped, 1u);
  ASSERT_EQ(ff.lines.size(), 2u);
  EXPECT_EQ(ff.lines[0], "#Menu");
  EXPECT_TRUE(ff.lines[1].starts_with("http://y/*"));
}

TEST(BookmarkFiles, DescriptionsTakeInCommentsAndTags) {
  // The page has three <DD> lines but joinedComments is 2, so the one after the folder's <H3> adds
  // to no count. The empty tag between ",," is dropped. A link with no title and a tag gets only
  // "[solo]".
  const std::string html =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>F</H3>\n<DD>about the folder\n<DL><p>\n"
      "<DT><A HREF=\"http://a/\" TAGS=\"news, daily,,x\">Title A</A>\n<DD>Comment &amp; more\n"
      "<DT><A HREF=\"http://b/\">Title B</A>\n"
      "<DT><A HREF=\"http://c/\">Title C</A>\n<DD>\xD0\x9F\xD1\x80\xD0\xBE \xE2\x98\x83\n"
      "<DT><A HREF=\"http://d/\" TAGS=\"solo\"></A>\n"
      "</DL><p>\n</DL><p>\n";
  const ParsedBookmarks p = parseBookmarks(html, "f");
  ASSERT_EQ(p.lines.size(), 5u);
  // Windows-1251 holds the em dash (0x97) and Cyrillic; the snowman becomes '?'.
  EXPECT_EQ(splitRecord(p.lines[1])->description, "Title A \x97 Comment & more [news, daily, x]");
  EXPECT_EQ(splitRecord(p.lines[2])->description, "Title B");
  EXPECT_EQ(splitRecord(p.lines[3])->description, "Title C \x97 \xCF\xF0\xEE ?");
  EXPECT_EQ(splitRecord(p.lines[4])->description, "[solo]");
  EXPECT_EQ(p.joinedComments, 2u);
  EXPECT_EQ(p.joinedTags, 2u);
  const LanguageTable english;
  // "1 characters" comes from the snowman, the only character turned into '?'.
  EXPECT_EQ(
      bookmarkImportSummary(english, p),
      "4 links imported; 1 characters of descriptions the code page cannot hold became \"?\"; "
      "2 descriptions took in their comment after \" \xE2\x80\x94 \"; 2 descriptions took in their tags in [brackets]");
}

TEST(DeepStructures, BookmarkFilesFlattenBelowTheDepthLimit) {
  // Each level opens a folder and puts one link in it, and the closing loop shuts kLevels + 1
  // lists, the outer one included. With a depth limit of 256, 100000 − 255 = 99745 folders are
  // flattened. Their links are still all kept, and no header grows past the '#' plus the path
  // limit.
  constexpr int kLevels = 100000;
  std::string html = "<DL><p>\n";
  for (int i = 0; i < kLevels; ++i) html += "<DT><H3>f</H3>\n<DL><p>\n<DT><A HREF=\"http://x/\">x</A>\n";
  for (int i = 0; i <= kLevels; ++i) html += "</DL><p>\n";
  const ParsedBookmarks p = parseBookmarks(html, "deep");
  EXPECT_EQ(p.records, static_cast<std::size_t>(kLevels));
  EXPECT_EQ(p.flattenedFolders, static_cast<std::size_t>(kLevels) - (kFolderDepthLimit - 1));
  std::size_t headers = 0, longest = 0;
  for (const auto& line : p.lines)
    if (isHeader(line)) ++headers, longest = std::max(longest, line.size());
  EXPECT_LE(headers, kFolderDepthLimit);
  EXPECT_LE(longest, kFolderPathLimit + 1);
}

// Chromium's nesting: a folder of folders, each with one bookmark.
std::string nestedChromium(int levels) {
  std::string json = R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar", "children": [)";
  for (int i = 0; i < levels; ++i)
    json += R"({"type": "folder", "name": "f", "children": [{"type": "url", "url": "http://x/"},)";
  json += R"({"type": "url", "url": "http://last/"})";
  for (int i = 0; i < levels; ++i) json += "]}";
  return json + "]}}}";
}

TEST(DeepStructures, ChromiumNestingIsReadToTheLimitAndNoDeeper) {
  const BookmarkTree tree = readChromiumBookmarks(nestedChromium(100000));
  ASSERT_TRUE(tree.ok()) << tree.error;
  // The reader still succeeds. One part nested beyond what it reads is skipped and counted, and
  // the folders above it are flattened. Their bookmarks outnumber the depth limit, so flattened
  // links are kept.
  EXPECT_EQ(tree.tooDeepParts, 1u);
  EXPECT_GT(tree.flattenedFolders, 0u);
  std::size_t longest = 0;
  for (const auto& f : tree.folders) longest = std::max(longest, f.path.size());
  EXPECT_LE(longest, kFolderPathLimit);
  const BrowserBookmarkSection s = bookmarkSectionLines(tree);
  EXPECT_GT(s.bookmarks, kFolderDepthLimit);
  const LanguageTable english;
  const std::string notes = browserImportNotes(english, s);
  EXPECT_NE(notes.find("Folders nested deeper than 256 levels"), std::string::npos) << notes;
  EXPECT_NE(notes.find("nested too deep to be bookmarks, skipped: 1"), std::string::npos) << notes;

  // Within the limit nothing is flattened or skipped.
  const BookmarkTree shallow = readChromiumBookmarks(nestedChromium(10));
  EXPECT_EQ(shallow.flattenedFolders + shallow.tooDeepParts, 0u);
  EXPECT_EQ(bookmarkSectionLines(shallow).bookmarks, 11u);
}

TEST(DeepStructures, AFirefoxFolderLoopIsReadOnceAndDeepChainsFlatten) {
  // Folder 3 under the menu, and a second row with the menu's id under folder 3.
  PlacesDatabase loop(
      "INSERT INTO moz_places VALUES (10, 'http://a/');"
      "INSERT INTO moz_bookmarks VALUES (3, 2, NULL, 2, 0, 'A', 0, 'f3'),"
      " (2, 2, NULL, 3, 0, 'again', 0, 'f2'), (4, 1, 10, 3, 1, 'a', 0, 'b4');");
  const BookmarkTree tree = loop.read();
  ASSERT_TRUE(tree.ok()) << tree.error;
  EXPECT_EQ(tree.repeatedFolders, 1u);
  ASSERT_EQ(tree.folders.size(), 2u);
  EXPECT_EQ(tree.folders[1].path, "Menu / A");

  std::string chain = "INSERT INTO moz_places VALUES (10, 'http://deep/');INSERT INTO moz_bookmarks VALUES ";
  constexpr int kLevels = 300;
  for (int i = 0; i < kLevels; ++i)
    chain += "(" + std::to_string(100 + i) + ", 2, NULL, " + std::to_string(i == 0 ? 2 : 99 + i) + ", 0, 'f', 0, 'g'),";
  chain += "(1000, 1, 10, " + std::to_string(99 + kLevels) + ", 0, 'deep', 0, 'h');";
  PlacesDatabase deep(chain);
  const BookmarkTree d = deep.read();
  EXPECT_EQ(d.flattenedFolders, static_cast<std::size_t>(kLevels + 1 - kFolderDepthLimit));
  ASSERT_FALSE(d.folders.empty());
  EXPECT_EQ(d.folders.back().bookmarks.size(), 1u);
  EXPECT_EQ(d.folders.back().path, d.folders[kFolderDepthLimit - 1].path);
}

// The temporary folder of these tests, in place of the system's.
class PrivateCopies : public SectionFolder {
 protected:
  // TMPDIR is pointed at root/tmp, so the import's private copies are made there and the test can
  // count them.
  void SetUp() override {
    SectionFolder::SetUp();
    const char* old = std::getenv("TMPDIR");
    oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
    fs::create_directories(root / "tmp");
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  }
  // oldTmp is empty when TMPDIR was unset, and then the variable is unset again rather than set to
  // an empty value.
  void TearDown() override {
    if (oldTmp)
      ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // A process id that has ended.
  static pid_t endedProcess() {
    // The child exits at once and the parent reaps it, so the returned id belongs to no running
    // process.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }
  std::optional<std::string> oldTmp;
};

TEST_F(PrivateCopies, ThoseOfEndedImportsAreNamedByTheCheckAndRemovedByTheNextImport) {
  const std::string uid = std::to_string(::getuid());
  // Copies are named mevro-places-<uid>-<pid>-<suffix>. The stale copy belongs to this user and an
  // ended process, the live copy to this process, and the other copy to another user. Only the
  // stale one is reported and removed.
  const fs::path stale = root / "tmp" / ("mevro-places-" + uid + "-" + std::to_string(endedProcess()) + "-abc123");
  const fs::path live = root / "tmp" / ("mevro-places-" + uid + "-" + std::to_string(::getpid()) + "-def456");
  const fs::path other = root / "tmp" / ("mevro-places-" + std::to_string(::getuid() + 1) + "-1-x");
  for (const auto& d : {stale, live, other}) {
    fs::create_directories(d);
    // temp.write takes a path relative to root, so each folder gets a places.sqlite file.
    temp.write(fs::relative(d / "places.sqlite", root).string(), "copy");
  }
  EXPECT_EQ(staleBrowserCopies(), (std::vector<fs::path>{stale}));
  open({{"Main", {"#A"}}});
  bool named = false;
  for (const auto& p : checkDataFolder(cat->folder()).problems)
    named = named || p.starts_with(stale.string() + " is a private copy");
  EXPECT_TRUE(named);

  // An import, successful or not, clears the ended one and leaves the others.
  (void)readFirefoxPlaces(root / "nowhere" / "places.sqlite");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));

  // The import's own copy is gone once it has read the profile.
  BrowserProfile profile;
  profile.directory = root / "profile";
  fs::create_directories(profile.directory);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((profile.directory / "places.sqlite").c_str(), &db), SQLITE_OK);
    // The statements' result is not checked. The menu has an empty title and holds the one
    // bookmark.
    sqlite3_exec(db,
                 "CREATE TABLE moz_places(id INTEGER, url TEXT);"
                 "CREATE TABLE moz_bookmarks(id INTEGER, type INTEGER, fk INTEGER, parent INTEGER, position INTEGER,"
                 " title TEXT, dateAdded INTEGER, guid TEXT);"
                 "INSERT INTO moz_places VALUES (10, 'http://a/');"
                 "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 0, 'root________'),"
                 " (2, 2, NULL, 1, 0, '', 0, 'menu________'), (3, 1, 10, 2, 0, 'a', 0, 'b');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const BookmarkTree tree = readFirefoxPlaces(profile.bookmarksFile());
  ASSERT_TRUE(tree.ok()) << tree.error;
  EXPECT_EQ(tree.folders.size(), 1u);
  std::size_t left = 0;
  // Counts entries other than live and other. Zero means both the stale copy and this import's own
  // copy are gone.
  for (const auto& e : fs::directory_iterator(root / "tmp")) left += e.path() != live && e.path() != other;
  EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace mevro
