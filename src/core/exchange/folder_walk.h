// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder walk behind "Load from Favorites" and "Create Links on Files": every folder
// of a tree, depth first, a folder's own files before its subfolders, each folder's
// entries in name order (the file system returns them in no useful order). Names match
// the mask ignoring case, as on the system such folders come from. Symbolic links to
// folders are not followed, so a link can neither loop nor lead out of the chosen tree,
// and the walk stays on the chosen folder's file system (a walk from "/" leaves out /proc,
// /sys and mounted disks);
// a folder or file that cannot be read is counted as skipped and the walk goes on.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/work.h"
#include "core/storage/line_file.h"

namespace mevro {

struct FolderEntry {
  enum class Kind { File, Folder, Other };
  std::string_view name;  // as on disk (UTF-8 on this system); ends in a NUL byte
  Kind kind = Kind::Other;
};

// A folder the walk has opened: its entries, and the open folder its files are read
// through (by name, so the system does not look up the whole path again for each file).
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();
  // Done with its files: the walk closes a folder before it goes into the subfolders, so
  // a deep tree holds one folder open at a time. The entries stay.
  void close();

  std::vector<FolderEntry> entries;  // names point into this object

 private:
  friend class WalkFileAccess;
  int fd_ = -1;
  std::vector<char> names_;
};

// The file access of the walk, replaceable so that a failure can be made to happen.
class WalkFileAccess {
 public:
  virtual ~WalkFileAccess() = default;
  // Opens a folder and lists its entries without "." and "..": a symbolic link counts as
  // a file when it leads to a file and as Other otherwise, and so does a folder on
  // another file system than this one (a mount point). nullopt when the folder cannot be
  // read.
  virtual std::optional<OpenFolder> list(const std::string& folder);
  // The content of a file of an open folder (its first megabyte: a larger file is no
  // shortcut), in `buffer`, which is reused from file to file; nullopt when the file
  // cannot be read.
  virtual std::optional<std::string_view> read(const OpenFolder& folder, const FolderEntry& file, std::string& buffer);
};
WalkFileAccess& defaultWalkFileAccess();

// True when `name` matches a mask of '*' and '?' wildcards, ignoring the case of letters.
bool matchesMask(std::string_view name, std::string_view mask);

// What the walk turns files into.
enum class WalkKind {
  Shortcuts,  // *.url files: a record with the shortcut's address, named after the file
  Links,      // any other mask: a record whose address is the file's full path
};

struct WalkResult {
  Lines lines;                  // the new Section: headers and records
  std::size_t found = 0;        // files that matched the mask and were read
  std::size_t skipped = 0;      // folders and files that could not be read
  std::size_t renamed = 0;      // names that needed '?' for characters outside the code page
  std::size_t hashSkipped = 0;  // addresses beginning with '#', which would read as headers
  bool cancelled = false;       // the stop token ended the walk; `lines` is then empty
};

// Walks `root` with `mask`. Headers are "#" + the folder's full path ending in '/';
// `stamp` is the date and time of every record.
WalkResult walkFolder(const std::filesystem::path& root, std::string_view mask, WalkKind kind, std::string_view stamp,
                      const Work& work = {}, WalkFileAccess& access = defaultWalkFileAccess());

// A file's full path as a record's address: the path itself when the code page holds
// it, otherwise a file:// URL with the characters it cannot hold percent-encoded (and
// control characters, so that the record stays one line).
std::string fileAddress(std::string_view pathUtf8);
// The same, appended to `out`.
void appendFileAddress(std::string& out, std::string_view pathUtf8);

}  // namespace mevro
