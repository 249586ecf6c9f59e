// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file access of operations that change several files of the data folder. Every
// step of such an operation goes through one of these calls, so tests can replace the
// object and make any step fail, or stop the program there as a crash would.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/safe_write.h"

namespace mevro {

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // The whole content of a file; nullopt when it cannot be read.
  virtual std::optional<std::string> read(const std::filesystem::path& path);
  // Replaces the whole content through the safe write (temporary file, flush, rename).
  virtual bool write(const std::filesystem::path& path, std::string_view content, const WriteOptions& options = {});
  // Gives a file another name in the same folder in one step, replacing a file there.
  virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Removes a file (never a folder); true when it is gone, also when it was not there.
  virtual bool remove(const std::filesystem::path& path);
  // True when anything (a file, a folder, a dangling link) stands under the name.
  virtual bool exists(const std::filesystem::path& path);
  // Makes the renames and removals in a folder durable before the next step.
  virtual bool syncFolder(const std::filesystem::path& folder);
};

// The real file system.
FileAccess& defaultFileAccess();

}  // namespace mevro
