// SPDX-License-Identifier: GPL-3.0-or-later
// Firefox's places database, built in memory from the input: one line per bookmark row,
// "id type parent position|title|url" (a url makes a moz_places row the bookmark points
// to). The table has no keys, as in a damaged file: ids may repeat and folders may lie in
// a loop. Any rows are read in bounded time and memory into folders whose Section lines
// are single lines, and no record line reads as a header.
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/import_text.h"
#include "fuzz_folder.h"

using namespace mevro;

namespace {

std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(by, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

void bindText(sqlite3_stmt* st, int column, std::string_view text) {
  sqlite3_bind_text(st, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db,
               "CREATE TABLE moz_places(id INTEGER, url TEXT);"
               "CREATE TABLE moz_bookmarks(id INTEGER, type INTEGER, fk INTEGER, parent INTEGER, position INTEGER,"
               " title TEXT, dateAdded INTEGER, guid TEXT);"
               "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 0, 'root________');",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* place = nullptr;
  sqlite3_stmt* mark = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO moz_places VALUES (?, ?)", -1, &place, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO moz_bookmarks VALUES (?, ?, ?, ?, ?, ?, 1600000000000000, ?)", -1, &mark,
                     nullptr);
  std::size_t folderRows = 0;
  long long fk = 1;
  for (std::string_view line : split(fuzz::bytes(data, size), '\n')) {
    const auto fields = split(line, '|');
    const std::string numbers(fields[0]);
    char* at = const_cast<char*>(numbers.c_str());
    long long n[4] = {0, 0, 0, 0};
    for (long long& v : n) v = std::strtoll(at, &at, 10);
    const std::string_view title = fields.size() > 1 ? fields[1] : std::string_view();
    const std::string_view url = fields.size() > 2 ? fields[2] : std::string_view();
    sqlite3_reset(mark);
    sqlite3_bind_int64(mark, 1, n[0]);
    sqlite3_bind_int64(mark, 2, n[1]);
    if (!url.empty()) {
      sqlite3_reset(place);
      sqlite3_bind_int64(place, 1, ++fk);
      bindText(place, 2, url);
      sqlite3_step(place);
      sqlite3_bind_int64(mark, 3, fk);
    } else {
      sqlite3_bind_null(mark, 3);
    }
    sqlite3_bind_int64(mark, 4, n[2]);
    sqlite3_bind_int64(mark, 5, n[3]);
    bindText(mark, 6, title);
    bindText(mark, 7, n[1] == 2 && n[2] == 1 && title == "menu" ? "menu________" : "fuzzguid");
    sqlite3_step(mark);
    folderRows += n[1] == 2 ? 1u : 0u;
  }
  sqlite3_finalize(place);
  sqlite3_finalize(mark);

  const BookmarkTree tree = readPlacesDatabase(db, "places.sqlite");
  sqlite3_close(db);
  if (!tree.ok()) return 0;
  fuzz::require(tree.folders.size() <= folderRows, "every folder row is read at most once");
  for (const auto& folder : tree.folders) fuzz::require(folder.path.size() <= kFolderPathLimit, "paths stay bounded");
  const BrowserBookmarkSection section = bookmarkSectionLines(tree);
  fuzz::requireSectionLines(section.lines, section.bookmarks);
  return 0;
}
