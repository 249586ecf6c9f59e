// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every whole-file write of the program goes through here: the new content goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old file.
// A failed or interrupted write leaves the previous file as it was.
//
// A symbolic link is followed: the temporary is made beside the link's target and renamed
// over the target, so the link stays a link (unless the options say otherwise). An existing file that the user could
// not write in place (its permissions, a read-only mount) is not replaced: the write fails with EACCES or EROFS, as an
// ordinary write would.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/storage/line_file.h"

namespace mevro {

struct WriteOptions {
  // Permission bits for a file that does not exist yet; an existing file keeps its own.
  // What the program creates is its owner's alone.
  std::filesystem::perms newFilePerms = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // When true the file is made owner-only whatever it was before (secret files).
  bool ownerOnly = false;
  // When false a symbolic link standing under the name is replaced by the new file, never
  // written through (the program's own bookkeeping files, which are never links).
  bool followLink = true;
};

// Writes `content` as the whole new content of `path`. Returns false on any failure,
// with errno describing it; the old file is then untouched and no temporary remains.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view content, const WriteOptions& options = {});

// Writes lines, each ending in CR LF.
bool writeLinesAtomic(const std::filesystem::path& path, const Lines& lines, const WriteOptions& options = {});

// Owner-only options, for the secret files.
WriteOptions ownerOnlyWrite();

// Options for a file the user asked for outside the program's own bookkeeping (an export,
// a report): a new file may be read by others, as files a user saves usually are, unless
// it holds a secret Section's records, which stay owner-only.
WriteOptions exportWrite(bool secret);

}  // namespace mevro
