// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/browser_bookmarks.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>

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
  // A count outside plus or minus kLimit, the clock's largest duration in microseconds, gives a
  // default time_point, which is the same value that zero microseconds gives.
  if (us > kLimit || us < -kLimit) return {};
  return Clock::time_point(std::chrono::microseconds(us));
}

std::string joinPath(const std::string& parent, const std::string& name) {
  // The parent is copied, so each sibling folder builds its own path from the same unchanged
  // parent string.
  std::string path = parent;
  appendFolderName(path, name);
  return path;
}

// JSON nested deeper than this is no bookmark file: its deeper parts are skipped while
// parsing, so that no input can make the parser's document grow without end. Each folder
// level takes two JSON levels (the folder and its list of children).
constexpr int kJsonDepthLimit = 8 * static_cast<int>(kFolderDepthLimit);

// A folder waiting to be read: where it is, its path and how deep it stands.
template <class Node>
struct Pending {
  Node node;
  std::string path;
  // The roots are pushed at depth 1, and each subfolder gets its parent's depth plus one unless
  // pushSubfolders caps it.
  std::size_t depth = 1;
};

// Pushes the subfolders of a folder (in reverse, so they come off in file order). Beyond
// the depth limit a subfolder keeps its parent's path and depth: its bookmarks are read
// into the deepest folder allowed.
template <class Node>
void pushSubfolders(std::vector<Pending<Node>>& stack, std::vector<Pending<Node>>& subfolders,
                    const Pending<Node>& parent, BookmarkTree& tree) {
  for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
    // For example, with the parent at depth kFolderDepthLimit, its child keeps that depth and
    // path, and so does the child's child. The deeper folders still become separate BookmarkFolder
    // entries with the same path, and each one adds one to flattenedFolders.
    if (parent.depth >= kFolderDepthLimit) {
      it->path = parent.path;
      it->depth = parent.depth;
      ++tree.flattenedFolders;
    }
    stack.push_back(std::move(*it));
  }
  // The caller reuses this buffer for the next folder, so the moved-from entries are dropped here.
  subfolders.clear();
}

// ---- Chromium ----

// Microseconds since 1601-01-01, written as a decimal string.
Clock::time_point chromiumTime(const nlohmann::json& node) {
  // This constant is the offset between the 1601 epoch and the Unix epoch, scaled to microseconds;
  // subtracting it gives Unix microseconds.
  constexpr long long kUnixFrom1601 = 11644473600LL * 1000000LL;
  if (!node.contains("date_added") || !node["date_added"].is_string()) return {};
  const std::string text = node["date_added"].get<std::string>();
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // If no digits are parsed, or the value falls at or before 1970, the result is a default
  // time_point.
  if (end == text.c_str() || value <= kUnixFrom1601) return {};
  return fromUnixMicroseconds(value - kUnixFrom1601);
}

std::string stringField(const nlohmann::json& node, const char* key) {
  // A non-object node, or a key that is missing or not a string, gives an empty string, so a child
  // without "type" matches neither branch and is ignored.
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
  // The four known root guids get fixed English names, and any other folder keeps its stored
  // title.
  if (guid == "menu________") return "Menu";
  if (guid == "toolbar_____") return "Toolbar";
  if (guid == "unfiled_____") return "Other Bookmarks";
  if (guid == "mobile______") return "Mobile Bookmarks";
  return title;
}

constexpr std::string_view kCopyPrefix = "mevro-places-";

// "mevro-places-<uid>-": the start of this user's private copies.
std::string copyPrefixOfUser() { return std::string(kCopyPrefix) + std::to_string(::getuid()) + "-"; }

// A private folder that goes with everything in it: "mevro-places-<uid>-<pid>-XXXXXX",
// readable by its owner only, so that one left by a killed import is known as such.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / (copyPrefixOfUser() + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the X's and creates the folder with mode 0700. If either step fails, path_
    // stays empty, and readFirefoxPlaces treats that as "no temporary folder".
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    // This removes the folder with everything in it, and errors are ignored because it is a
    // destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Copying is deleted so that only one object ever removes the folder.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes a throw-away copy: created anew in the private folder, owner-only, never flushed
// to the disk (it is read at once and removed after).
bool writeScratchCopy(const fs::path& file, std::string_view bytes) {
  // O_EXCL and O_NOFOLLOW make the open fail if the name already exists or is a symbolic link, so
  // only a fresh file of mode 0600 is written.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write error other than EINTR, or a zero-byte write, ends the loop with done short, and the
    // function then returns false.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

std::string text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  // A NULL column gives an empty string.
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

}  // namespace

BookmarkTree readChromiumBookmarks(std::string_view json) {
  BookmarkTree tree;
  // The parser calls this for every event. Returning false discards an object or array that opens
  // past kJsonDepthLimit. It counts only at the first level past the limit, so one deep branch
  // adds one to tooDeepParts.
  const auto guard = [&tree](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (!opens || depth <= kJsonDepthLimit) return true;
    if (depth == kJsonDepthLimit + 1) ++tree.tooDeepParts;
    return false;
  };
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  const auto doc = nlohmann::json::parse(json, guard, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("roots") || !doc["roots"].is_object()) {
    // The tree is reset so that a tooDeepParts count from a rejected document is not returned with
    // the error.
    tree = {};
    tree.error = "not a Chromium bookmarks file";
    return tree;
  }
  // Depth first with a stack of its own: a folder before its subfolders, in file order.
  using Entry = Pending<const nlohmann::json*>;
  std::vector<Entry> stack, subfolders;
  const auto& roots = doc["roots"];
  static const std::pair<const char*, const char*> kRoots[] = {
      {"bookmark_bar", "Bookmarks bar"}, {"other", "Other bookmarks"}, {"synced", "Mobile bookmarks"}};
  // The roots are pushed in reverse so bookmark_bar is read first. A root without a "name" of its
  // own takes the fixed English caption.
  for (auto it = std::rbegin(kRoots); it != std::rend(kRoots); ++it) {
    if (!roots.contains(it->first) || !roots[it->first].is_object()) continue;
    std::string name = stringField(roots[it->first], "name");
    stack.push_back({&roots[it->first], joinPath({}, name.empty() ? it->second : name), 1});
  }
  while (!stack.empty()) {
    // The entry is moved out before pop_back, because the subfolders pushed below reuse the stack.
    const Entry current = std::move(stack.back());
    stack.pop_back();
    BookmarkFolder folder{current.path, {}};
    const auto& node = *current.node;
    if (node.contains("children") && node["children"].is_array()) {
      for (const auto& child : node["children"]) {
        const std::string type = stringField(child, "type");
        if (type == "url") {
          folder.bookmarks.push_back({stringField(child, "name"), stringField(child, "url"), chromiumTime(child)});
        } else if (type == "folder") {
          subfolders.push_back({&child, joinPath(current.path, stringField(child, "name")), current.depth + 1});
        }
      }
    }
    // Folders without links are stored too; bookmarkSectionLines skips them later.
    tree.folders.push_back(std::move(folder));
    // The folder is recorded before its subfolders are pushed, which keeps a parent ahead of its
    // children in tree.folders.
    pushSubfolders(stack, subfolders, current, tree);
  }
  return tree;
}

BookmarkTree readFirefoxPlaces(const fs::path& placesFile) {
  BookmarkTree tree;
  const auto cannotRead = [&](const std::string& why) {
    tree.error = "Error read " + displayPath(placesFile) + (why.empty() ? std::string() : " (" + why + ")");
    return tree;
  };
  // Copies left by killed imports are cleared before a new one is made.
  removeStaleBrowserCopies();
  // Firefox may be running and writing: the database and its log are read as they are
  // now into a private copy, which is opened instead of the profile's own file.
  PrivateFolder copy;
  if (copy.path().empty()) return cannotRead("no temporary folder");
  const auto db = readFile(placesFile);
  if (!db) return cannotRead({});
  const fs::path copied = copy.path() / "places.sqlite";
  if (!writeScratchCopy(copied, *db)) return cannotRead("no room for a private copy");
  fs::path wal = placesFile;
  wal += "-wal";
  // The log is copied only when it exists and is not empty. It is written beside the copy under
  // the same "-wal" suffix, so SQLite opens it together with the copy.
  if (const auto log = readFile(wal); log && !log->empty()) {
    fs::path copiedWal = copied;
    copiedWal += "-wal";
    if (!writeScratchCopy(copiedWal, *log)) return cannotRead("no room for a private copy");
  }

  sqlite3* handle = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing copy is not created. On failure the handle may still be
  // set, so it is closed here; closing a null handle does nothing.
  if (sqlite3_open_v2(copied.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = handle ? sqlite3_errmsg(handle) : "cannot open";
    sqlite3_close(handle);
    return cannotRead(why);
  }
  // owner is declared after copy, so the database is closed before PrivateFolder deletes its
  // files.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(handle, sqlite3_close);
  return readPlacesDatabase(handle, displayPath(placesFile));
}

BookmarkTree readPlacesDatabase(sqlite3* handle, const std::string& where) {
  BookmarkTree tree;
  const auto cannotRead = [&](const std::string& why) {
    tree = {};
    tree.error = "Error read " + where + (why.empty() ? std::string() : " (" + why + ")");
    return tree;
  };
  // The LEFT JOIN keeps folders, which have no place, with an empty url. Sorting by parent and
  // then position gives each folder's children in their saved order.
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
    // The row with the root guid becomes the root. Failing that, the first row with parent 0 is
    // the root; these rows sort first. Every other row is filed under its parent id.
    if (row.guid == "root________" || (row.parent == 0 && !root))
      root = row;
    else
      children[row.parent].push_back(std::move(row));
  }
  if (step != SQLITE_DONE) return cannotRead(sqlite3_errmsg(handle));
  // A database without a root gives an empty tree with no error.
  if (!root) return tree;

  // A damaged database may list a folder under its own descendant: every folder is read
  // once, and the walk never goes round.
  using Entry = Pending<long long>;
  // The root is marked visited up front, so a folder that lists the root as its child cannot start
  // the walk again.
  std::unordered_set<long long> visited{root->id};
  std::vector<Entry> stack, subfolders;
  const auto& tops = children[root->id];
  // Only folders directly under the root are walked, and the tags root is skipped; links sitting
  // directly under the root are not read.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (it->type == 2 && it->guid != "tags________" && visited.insert(it->id).second)
      stack.push_back({it->id, joinPath({}, rootTitle(it->guid, it->title)), 1});
  while (!stack.empty()) {
    const Entry current = std::move(stack.back());
    stack.pop_back();
    BookmarkFolder folder{current.path, {}};
    // operator[] gives an empty list for a folder with no children.
    for (const PlacesRow& row : children[current.node]) {
      // Only type 1 rows with a real address are taken; "place:" entries are saved queries.
      if (row.type == 1 && !row.url.empty() && !row.url.starts_with("place:")) {
        folder.bookmarks.push_back({row.title, row.url, fromUnixMicroseconds(row.added)});
      } else if (row.type == 2) {
        // A folder reached a second time is not read again but counted in repeatedFolders, which
        // breaks any cycle.
        if (visited.insert(row.id).second)
          subfolders.push_back({row.id, joinPath(current.path, row.title), current.depth + 1});
        else
          ++tree.repeatedFolders;
      }
    }
    tree.folders.push_back(std::move(folder));
    pushSubfolders(stack, subfolders, current, tree);
  }
  return tree;
}

std::vector<fs::path> staleBrowserCopies() {
  std::vector<fs::path> stale;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return stale;
  const std::string prefix = copyPrefixOfUser();
  // A read error on the temporary folder ends the scan with what has been found so far.
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // <pid>-XXXXXX after the prefix.
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    long pid = 0;
    const auto [end2, parsed] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // The name must hold a positive pid followed by '-', otherwise it is not one of these folders.
    if (parsed != std::errc() || end2 == rest.data() || *end2 != '-' || pid <= 0) continue;
    // Any answer but ESRCH, including EPERM, means some process still has that pid, and the folder
    // is kept.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its import still runs
    struct stat st {};
    // lstat does not follow a symbolic link. Only a real directory owned by this uid is taken.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    stale.push_back(it->path());
  }
  return stale;
}

std::size_t removeStaleBrowserCopies() {
  std::size_t removed = 0;
  for (const fs::path& folder : staleBrowserCopies()) {
    std::error_code ec;
    // A folder counts only when remove_all removed something and reported no error.
    if (fs::remove_all(folder, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

BookmarkTree readProfileBookmarks(const BrowserProfile& profile) {
  // Firefox goes through the private SQLite copy; every other kind is read as Chromium JSON.
  if (profile.kind == BrowserKind::Firefox) return readFirefoxPlaces(profile.bookmarksFile());
  const auto json = readFile(profile.bookmarksFile());
  if (!json) return {{}, readErrorMessage(profile.bookmarksFile())};
  BookmarkTree tree = readChromiumBookmarks(*json);
  // A parse error is prefixed with the file's read-error message, keeping the parser's reason in
  // brackets.
  if (!tree.ok()) tree.error = readErrorMessage(profile.bookmarksFile()) + " (" + tree.error + ")";
  return tree;
}

BrowserBookmarkSection bookmarkSectionLines(const BookmarkTree& tree, const Work& work) {
  BrowserBookmarkSection section;
  RenameCounter names;
  for (const BookmarkFolder& folder : tree.folders) {
    // Stop is checked once per folder, and a cancelled import returns no lines.
    if (work.stopRequested()) {
      section.cancelled = true;
      section.lines.clear();
      return section;
    }
    if (folder.bookmarks.empty()) continue;
    work.note(folder.path, section.bookmarks);
    // Both the header and each description pass through the same RenameCounter, whose `changed`
    // count becomes `renamed`.
    section.lines.push_back("#" + names.name(folder.path));
    for (const Bookmark& b : folder.bookmarks) {
      std::string line = addressToCodePage(b.url);
      if (line.empty()) continue;
      if (addressReadsAsHeader(line)) {
        ++section.hashSkipped;
        continue;
      }
      // For example, address "addr" with title "T" gives "addr*" plus the stamp plus "**T"; the
      // field between the two '*' stays empty.
      line += '*';
      line += formatStamp(b.added);
      line += "**";
      // A bookmark without a title takes its url as description.
      line += names.name(b.title.empty() ? b.url : b.title);
      section.lines.push_back(std::move(line));
      ++section.bookmarks;
    }
  }
  section.renamed = names.changed;
  section.flattenedFolders = tree.flattenedFolders;
  section.repeatedFolders = tree.repeatedFolders;
  section.tooDeepParts = tree.tooDeepParts;
  return section;
}

BrowserImport readBrowserImport(const BrowserProfile& profile, const Work& work) {
  BrowserImport import;
  // The section name comes from the profile label; whether the code page changed it is not
  // reported.
  bool changed = false;
  import.sectionName = importedSectionName(nameToCodePage(profile.label(), changed));
  work.note(displayPath(profile.bookmarksFile()), 0);
  const BookmarkTree tree = readProfileBookmarks(profile);
  // On a read error, only the error is set and no lines are built.
  if (!tree.ok()) {
    import.error = tree.error;
    return import;
  }
  import.section = bookmarkSectionLines(tree, work);
  return import;
}

std::string browserImportNotes(const LanguageTable& language, const BrowserBookmarkSection& section) {
  std::string notes;
  // Each note starts with CR LF so it can follow a first message line.
  if (section.renamed)
    notes += "\r\n" + textWith(language, Text::NamesNotInCodePage, {std::to_string(section.renamed)});
  if (section.hashSkipped) notes += "\r\n" + hashSkippedLine(language, section.hashSkipped);
  if (section.flattenedFolders)
    notes += "\r\nFolders nested deeper than " + std::to_string(kFolderDepthLimit) +
             " levels, their bookmarks put in the folder above them: " + std::to_string(section.flattenedFolders);
  if (section.repeatedFolders)
    notes += "\r\nFolders listed inside themselves (a damaged database), read once: " +
             std::to_string(section.repeatedFolders);
  if (section.tooDeepParts)
    notes += "\r\nParts of the file nested too deep to be bookmarks, skipped: " + std::to_string(section.tooDeepParts);
  return notes;
}

EditResult addBrowserImport(Catalogue& c, const BrowserImport& import) {
  if (!import.error.empty()) return EditResult::refused(import.error);
  // A cancelled read changes nothing and shows no message.
  if (import.section.cancelled) return EditResult::unchanged();
  // With no bookmarks the refusal still carries the notes, so skipped links and folders are
  // explained.
  if (import.section.bookmarks == 0)
    return EditResult::refused(c.prefs.language.text(Text::NoBookmarksFound) +
                               browserImportNotes(c.prefs.language, import.section));
  EditResult r = addSection(c, import.sectionName, import.section.lines);
  // If addSection refused, its own result is passed on without the summary.
  if (!r.changed) return r;
  std::string message = textWith(c.prefs.language, Text::BookmarksRead, {std::to_string(import.section.bookmarks)});
  r.messages.push_back(message + browserImportNotes(c.prefs.language, import.section));
  return r;
}

EditResult importBrowserProfile(Catalogue& c, const BrowserProfile& profile, const Work& work) {
  // The whole profile is read first, and only then is the Section added.
  return addBrowserImport(c, readBrowserImport(profile, work));
}

}  // namespace mevro
