#include "core/exchange/browser_bookmarks.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/editing/section_ops.h"
#include "core/exchange/import_text.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::system_clock;

Clock::time_point fromUnixMicroseconds(long long us) {
  // Beyond what the clock holds (about the year 2262) a file's date is no date.
  constexpr long long kLimit = std::chrono::duration_cast<std::chrono::microseconds>(Clock::duration::max()).count();
  if (us > kLimit || us < -kLimit) return {};
  return Clock::time_point(std::chrono::microseconds(us));
}

std::string joinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + " / " + name;
}

// ---- Chromium ----

// Microseconds since 1601-01-01, written as a decimal string.
Clock::time_point chromiumTime(const nlohmann::json& node) {
  constexpr long long kUnixFrom1601 = 11644473600LL * 1000000LL;
  if (!node.contains("date_added") || !node["date_added"].is_string()) return {};
  const std::string text = node["date_added"].get<std::string>();
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || value <= kUnixFrom1601) return {};
  return fromUnixMicroseconds(value - kUnixFrom1601);
}

std::string stringField(const nlohmann::json& node, const char* key) {
  if (!node.is_object() || !node.contains(key) || !node[key].is_string()) return {};
  return node[key].get<std::string>();
}

// ---- Firefox ----

struct PlacesRow {
  long long id = 0;
  int type = 0;  // 1 bookmark, 2 folder, 3 separator
  long long parent = 0;
  std::string title, guid, url;
  long long added = 0;  // microseconds since 1970
};

std::string rootTitle(const std::string& guid, const std::string& title) {
  if (guid == "menu________") return "Menu";
  if (guid == "toolbar_____") return "Toolbar";
  if (guid == "unfiled_____") return "Other Bookmarks";
  if (guid == "mobile______") return "Mobile Bookmarks";
  return title;
}

// A private folder that goes with everything in it.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (fs::temp_directory_path() / "mevro-places-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

}  // namespace

BookmarkTree readChromiumBookmarks(std::string_view json) {
  BookmarkTree tree;
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("roots") || !doc["roots"].is_object()) {
    tree.error = "not a Chromium bookmarks file";
    return tree;
  }
  // Depth first with a stack of its own: a folder before its subfolders, in file order.
  struct Pending {
    const nlohmann::json* node;
    std::string path;
  };
  std::vector<Pending> stack;
  const auto& roots = doc["roots"];
  static const std::pair<const char*, const char*> kRoots[] = {
      {"bookmark_bar", "Bookmarks bar"}, {"other", "Other bookmarks"}, {"synced", "Mobile bookmarks"}};
  for (auto it = std::rbegin(kRoots); it != std::rend(kRoots); ++it) {
    if (!roots.contains(it->first) || !roots[it->first].is_object()) continue;
    std::string name = stringField(roots[it->first], "name");
    stack.push_back({&roots[it->first], name.empty() ? it->second : name});
  }
  while (!stack.empty()) {
    const Pending current = stack.back();
    stack.pop_back();
    BookmarkFolder folder{current.path, {}};
    std::vector<Pending> subfolders;
    const auto& node = *current.node;
    if (node.contains("children") && node["children"].is_array()) {
      for (const auto& child : node["children"]) {
        const std::string type = stringField(child, "type");
        if (type == "url") {
          folder.bookmarks.push_back({stringField(child, "name"), stringField(child, "url"), chromiumTime(child)});
        } else if (type == "folder") {
          subfolders.push_back({&child, joinPath(current.path, stringField(child, "name"))});
        }
      }
    }
    tree.folders.push_back(std::move(folder));
    stack.insert(stack.end(), subfolders.rbegin(), subfolders.rend());
  }
  return tree;
}

BookmarkTree readFirefoxPlaces(const fs::path& placesFile) {
  BookmarkTree tree;
  const auto cannotRead = [&](const std::string& why) {
    tree.error = "Error read " + displayPath(placesFile) + (why.empty() ? std::string() : " (" + why + ")");
    return tree;
  };
  // Firefox may be running and writing: the database and its log are read as they are
  // now into a private copy, which is opened instead of the profile's own file.
  PrivateFolder copy;
  if (copy.path().empty()) return cannotRead("no temporary folder");
  const auto db = readFile(placesFile);
  if (!db) return cannotRead({});
  const fs::path copied = copy.path() / "places.sqlite";
  if (!writeFileAtomic(copied, *db)) return cannotRead("no room for a private copy");
  fs::path wal = placesFile;
  wal += "-wal";
  if (const auto log = readFile(wal); log && !log->empty()) {
    fs::path copiedWal = copied;
    copiedWal += "-wal";
    if (!writeFileAtomic(copiedWal, *log)) return cannotRead("no room for a private copy");
  }

  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(copied.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = handle ? sqlite3_errmsg(handle) : "cannot open";
    sqlite3_close(handle);
    return cannotRead(why);
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(handle, sqlite3_close);
  static constexpr const char* kQuery =
      "SELECT b.id, b.type, b.parent, COALESCE(b.title, ''), COALESCE(b.guid, ''), COALESCE(p.url, ''), "
      "COALESCE(b.dateAdded, 0) FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
      "ORDER BY b.parent, b.position, b.id";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(handle, kQuery, -1, &st, nullptr) != SQLITE_OK) return cannotRead(sqlite3_errmsg(handle));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(st, sqlite3_finalize);
  std::map<long long, std::vector<PlacesRow>> children;
  std::optional<PlacesRow> root;
  int step = 0;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    PlacesRow row;
    row.id = sqlite3_column_int64(st, 0);
    row.type = sqlite3_column_int(st, 1);
    row.parent = sqlite3_column_int64(st, 2);
    row.title = text(st, 3);
    row.guid = text(st, 4);
    row.url = text(st, 5);
    row.added = sqlite3_column_int64(st, 6);
    if (row.guid == "root________" || (row.parent == 0 && !root)) root = row;
    else children[row.parent].push_back(std::move(row));
  }
  if (step != SQLITE_DONE) return cannotRead(sqlite3_errmsg(handle));
  if (!root) return tree;

  struct Pending {
    long long id;
    std::string path;
  };
  std::vector<Pending> stack;
  const auto& tops = children[root->id];
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (it->type == 2 && it->guid != "tags________") stack.push_back({it->id, rootTitle(it->guid, it->title)});
  while (!stack.empty()) {
    const Pending current = stack.back();
    stack.pop_back();
    BookmarkFolder folder{current.path, {}};
    std::vector<Pending> subfolders;
    for (const PlacesRow& row : children[current.id]) {
      if (row.type == 1 && !row.url.empty() && !row.url.starts_with("place:"))
        folder.bookmarks.push_back({row.title, row.url, fromUnixMicroseconds(row.added)});
      else if (row.type == 2)
        subfolders.push_back({row.id, joinPath(current.path, row.title)});
    }
    tree.folders.push_back(std::move(folder));
    stack.insert(stack.end(), subfolders.rbegin(), subfolders.rend());
  }
  return tree;
}

BookmarkTree readProfileBookmarks(const BrowserProfile& profile) {
  if (profile.kind == BrowserKind::Firefox) return readFirefoxPlaces(profile.bookmarksFile());
  const auto json = readFile(profile.bookmarksFile());
  if (!json) return {{}, readErrorMessage(profile.bookmarksFile())};
  BookmarkTree tree = readChromiumBookmarks(*json);
  if (!tree.ok()) tree.error = readErrorMessage(profile.bookmarksFile()) + " (" + tree.error + ")";
  return tree;
}

BrowserBookmarkSection bookmarkSectionLines(const BookmarkTree& tree, const Work& work) {
  BrowserBookmarkSection section;
  RenameCounter names;
  for (const BookmarkFolder& folder : tree.folders) {
    if (work.stopRequested()) {
      section.cancelled = true;
      section.lines.clear();
      return section;
    }
    if (folder.bookmarks.empty()) continue;
    work.note(folder.path, section.bookmarks);
    section.lines.push_back("#" + names.name(folder.path));
    for (const Bookmark& b : folder.bookmarks) {
      std::string line = addressToCodePage(b.url);
      if (line.empty()) continue;
      line += '*';
      line += formatStamp(b.added);
      line += "**";
      line += names.name(b.title.empty() ? b.url : b.title);
      section.lines.push_back(std::move(line));
      ++section.bookmarks;
    }
  }
  section.renamed = names.changed;
  return section;
}

BrowserImport readBrowserImport(const BrowserProfile& profile, const Work& work) {
  BrowserImport import;
  bool changed = false;
  import.sectionName = nameToCodePage(profile.label(), changed);
  work.note(displayPath(profile.bookmarksFile()), 0);
  const BookmarkTree tree = readProfileBookmarks(profile);
  if (!tree.ok()) {
    import.error = tree.error;
    return import;
  }
  import.section = bookmarkSectionLines(tree, work);
  return import;
}

EditResult addBrowserImport(Catalogue& c, const BrowserImport& import) {
  if (!import.error.empty()) return EditResult::refused(import.error);
  if (import.section.cancelled) return EditResult::unchanged();
  if (import.section.bookmarks == 0) return EditResult::refused(c.prefs.language.text(Text::NoBookmarksFound));
  EditResult r = addSection(c, import.sectionName, import.section.lines);
  if (!r.changed) return r;
  std::string message = textWith(c.prefs.language, Text::BookmarksRead, {std::to_string(import.section.bookmarks)});
  if (import.section.renamed)
    message += "\r\n" + textWith(c.prefs.language, Text::NamesNotInCodePage, {std::to_string(import.section.renamed)});
  r.messages.push_back(message);
  return r;
}

EditResult importBrowserProfile(Catalogue& c, const BrowserProfile& profile, const Work& work) {
  return addBrowserImport(c, readBrowserImport(profile, work));
}

}  // namespace mevro
