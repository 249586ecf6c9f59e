#pragma once
// The folder walk behind "Load from Favorites" and "Create Links on Files": every folder
// of a tree, depth first, a folder's own files before its subfolders, each folder's
// entries in name order (the file system returns them in no useful order). Names match
// the mask ignoring case, as on the system such folders come from. Symbolic links to
// folders are not followed, so a link can neither loop nor lead out of the chosen tree;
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
  std::string name;  // as on disk (UTF-8 on this system)
  Kind kind = Kind::Other;
};

// The file access of the walk, replaceable so that a failure can be made to happen.
class WalkFileAccess {
 public:
  virtual ~WalkFileAccess() = default;
  // The entries of a folder without "." and "..": a symbolic link counts as a file when
  // it leads to a file and as Other otherwise. nullopt when the folder cannot be read.
  virtual std::optional<std::vector<FolderEntry>> list(const std::string& folder);
  // The whole content of a file; nullopt when it cannot be read.
  virtual std::optional<std::string> read(const std::string& file);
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
  Lines lines;               // the new Section: headers and records
  std::size_t found = 0;     // files that matched the mask and were read
  std::size_t skipped = 0;   // folders and files that could not be read
  std::size_t renamed = 0;   // names that needed '?' for characters outside the code page
  bool cancelled = false;    // the stop token ended the walk; `lines` is then empty
};

// Walks `root` with `mask`. Headers are "#" + the folder's full path ending in '/';
// `stamp` is the date and time of every record.
WalkResult walkFolder(const std::filesystem::path& root, std::string_view mask, WalkKind kind, std::string_view stamp,
                      const Work& work = {}, WalkFileAccess& access = defaultWalkFileAccess());

// A file's full path as a record's address: the path itself when the code page holds
// it, otherwise a file:// URL with the characters it cannot hold percent-encoded.
std::string fileAddress(std::string_view pathUtf8);

}  // namespace mevro
