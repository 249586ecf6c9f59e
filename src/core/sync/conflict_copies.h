// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies sync tools make of a file of the data folder that two computers changed at
// the same time. Each tool keeps one side under the file's name and puts the other beside
// it under a name of its own making:
//   Syncthing  <stem>.sync-conflict-YYYYMMDD-HHMMSS-<device><ext>
//   Nextcloud  <stem> (conflicted copy [<user> ]YYYY-MM-DD HHMMSS)<ext>
//              <stem>_conflict-YYYYMMDD-HHMMSS<ext>  (older clients)
//   Dropbox    <stem> (<name>'s conflicted copy YYYY-MM-DD)<ext>
// A copy of a copy names a copy as its original; followed back, it ends at the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/data_folder.h"

namespace mevro {

struct ConflictCopy {
  std::string name;      // the copy, relative to the data folder ("image/…" for a picture)
  std::string original;  // the file it is a copy of, in the same folder
  std::string tool;      // "Syncthing", "Nextcloud" or "Dropbox"
  std::string when;      // when the tool made it: "YYYY-MM-DD HH:MM:SS", or the date alone
  bool operator==(const ConflictCopy&) const = default;
};

// The copy a bare file name is, or nullopt for any other name (name and original are
// bare names then).
std::optional<ConflictCopy> conflictCopyOf(std::string_view fileName);

// Every conflict copy in the data folder and in its image, language and brw folders (real
// folders only), in name order; original names the file at the end of a chain of copies.
std::vector<ConflictCopy> findConflictCopies(const DataFolder& folder);

}  // namespace mevro
