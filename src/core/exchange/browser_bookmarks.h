// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bookmarks of the browsers on this machine. On Linux they live in the browsers'
// profiles: Firefox keeps them in places.sqlite, Chromium in a JSON file "Bookmarks".
// "Load from browser..." lists the profiles found for the user and turns one into a new
// Section: a Subsection per bookmark folder ("Menu / News" for nested folders), a record
// per bookmark with its title as description and the date it was added.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/exchange/work.h"
#include "core/storage/catalogue.h"
#include "core/storage/line_file.h"

struct sqlite3;

namespace mevro {

enum class BrowserKind { Firefox, Chromium };

struct BrowserProfile {
  BrowserKind kind = BrowserKind::Firefox;
  std::string name;                 // UTF-8, as the browser names the profile
  std::filesystem::path directory;  // the profile folder
  bool isDefault = false;

  // The file that holds the bookmarks: places.sqlite or Bookmarks.
  std::filesystem::path bookmarksFile() const;
  // "Firefox - default-esr", "Chromium - Default".
  std::string label() const;
};

// Firefox profiles of profiles.ini in ~/.mozilla/firefox or ~/.config/mozilla/firefox, in
// the file's order; the profile
// an [Install...] section or Default=1 names is the default.
std::vector<BrowserProfile> firefoxProfiles(const std::filesystem::path& home);
// The profiles.ini text read into profiles (relative paths resolved against `base`).
std::vector<BrowserProfile> parseFirefoxProfiles(std::string_view iniBytes, const std::filesystem::path& base);
// Chromium profiles: every folder of ~/.config/chromium that holds a Bookmarks file,
// "Default" first and the default.
std::vector<BrowserProfile> chromiumProfiles(const std::filesystem::path& home);
// Both, Firefox first.
std::vector<BrowserProfile> browserProfiles(const std::filesystem::path& home);

struct Bookmark {
  std::string title;  // UTF-8
  std::string url;    // UTF-8
  std::chrono::system_clock::time_point added;
};

// A bookmark folder with its path of names from the root ("Menu / News") and the
// bookmarks directly in it, in the browser's order.
struct BookmarkFolder {
  std::string path;  // UTF-8
  std::vector<Bookmark> bookmarks;
};

// Every folder, depth first (a folder before its subfolders), or the error that stopped
// the reading (UTF-8). Folders deeper than kFolderDepthLimit are read into their ancestor
// at that depth (same path); a folder met a second time (a loop in a damaged database)
// is read once.
struct BookmarkTree {
  std::vector<BookmarkFolder> folders;
  std::string error;
  std::size_t flattenedFolders = 0;  // read into their ancestor at the depth limit
  std::size_t repeatedFolders = 0;   // met again through a loop, not read again
  std::size_t tooDeepParts = 0;      // parts of a JSON file nested beyond all reason, skipped
  bool ok() const { return error.empty(); }
};

// Chromium's Bookmarks JSON.
BookmarkTree readChromiumBookmarks(std::string_view json);
// Firefox's places.sqlite. The database is copied with its write-ahead log to a private
// folder and read there, so a running Firefox is neither disturbed nor read half-written.
// Copies left behind by an import that was killed are removed first.
BookmarkTree readFirefoxPlaces(const std::filesystem::path& placesFile);
// The bookmarks of an open places database (moz_bookmarks and moz_places); `where` names
// it in an error.
BookmarkTree readPlacesDatabase(sqlite3* database, const std::string& where);

// The private copies of places.sqlite live in the temporary folder, in folders named
// "mevro-places-<uid>-<pid>-XXXXXX" and readable by their owner only. Those of this user
// whose process has ended were left by a killed import.
std::vector<std::filesystem::path> staleBrowserCopies();
// Removes them; the number removed.
std::size_t removeStaleBrowserCopies();
// The profile's bookmarks, whichever browser it belongs to.
BookmarkTree readProfileBookmarks(const BrowserProfile& profile);

// The lines of the new Section: a header per folder with bookmarks, its records after it.
struct BrowserBookmarkSection {
  Lines lines;
  std::size_t bookmarks = 0;
  std::size_t renamed = 0;                                                  // titles and folder names that needed '?'
  std::size_t hashSkipped = 0;                                              // bookmarks whose address begins with '#'
  std::size_t flattenedFolders = 0, repeatedFolders = 0, tooDeepParts = 0;  // from the tree
  bool cancelled = false;
};
BrowserBookmarkSection bookmarkSectionLines(const BookmarkTree& tree, const Work& work = {});

// The lines of the closing message after the count: names changed, bookmarks skipped,
// folders flattened or met twice. Empty when there is nothing to say.
std::string browserImportNotes(const LanguageTable& language, const BrowserBookmarkSection& section);

// Reads the profile and adds its Section (named after the profile's label) as the new
// last Section; the messages end with the count of bookmarks. A read error is refused.
EditResult importBrowserProfile(Catalogue& catalogue, const BrowserProfile& profile, const Work& work = {});

// The two steps of importBrowserProfile for the window, whose reading runs off its thread.
struct BrowserImport {
  std::string sectionName;  // raw
  BrowserBookmarkSection section;
  std::string error;  // UTF-8; the read failed
};
BrowserImport readBrowserImport(const BrowserProfile& profile, const Work& work = {});
EditResult addBrowserImport(Catalogue& catalogue, const BrowserImport& import);

}  // namespace mevro
