// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/storage/line_file.h"

namespace mevro {

std::optional<std::string> FileAccess::read(const std::filesystem::path& path) { return readFile(path); }

bool FileAccess::write(const std::filesystem::path& path, std::string_view content, const WriteOptions& options) {
  return writeFileAtomic(path, content, options);
}

bool FileAccess::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileAccess::remove(const std::filesystem::path& path) {
  // unlink, not fs::remove: a folder standing under the name is never removed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileAccess::exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool FileAccess::syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder; the renames have still happened.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return ok;
}

FileAccess& defaultFileAccess() {
  static FileAccess access;
  return access;
}

}  // namespace mevro
