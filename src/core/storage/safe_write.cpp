// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/safe_write.h"

#include "core/storage/streamed_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace mevro {
namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view content) {
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file a write really replaces: a symbolic link is followed to its target, so that a
// linked data file (into a synced folder, a dotfile manager) stays a link and its target
// receives the change. A dangling link names the file it will create.
fs::path writeTarget(const fs::path& path) {
  fs::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

}  // namespace

WriteOptions exportWrite(bool secret) {
  if (secret) return ownerOnlyWrite();
  WriteOptions o;
  o.newFilePerms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  return o;
}

WriteOptions ownerOnlyWrite() {
  WriteOptions o;
  o.newFilePerms = fs::perms::owner_read | fs::perms::owner_write;
  o.ownerOnly = true;
  return o;
}

void WriteSink::write(std::string_view piece) {
  if (ok_ && !writeAll(fd_, piece)) ok_ = false;
}

bool WriteSink::flush() {
  write(buffer_);
  buffer_.clear();
  return ok_;
}

bool writeFileAtomic(const fs::path& path, std::string_view content, const WriteOptions& options) {
  return writeFileAtomicStreamed(
      path, [content](WriteSink& out) { out.append(content); }, options);
}

bool writeFileAtomicStreamed(const fs::path& linkOrFile, const std::function<void(WriteSink&)>& produce,
                             const WriteOptions& options) {
  const fs::path path = options.followLink ? writeTarget(linkOrFile) : linkOrFile;
  // A folder standing where the file should be is a failure, not something to replace.
  struct stat existing {};
  bool exists = ::stat(path.c_str(), &existing) == 0;
  // A link that is not to be followed is no file of ours: the new file takes its place.
  struct stat self {};
  if (!options.followLink && ::lstat(path.c_str(), &self) == 0 && S_ISLNK(self.st_mode)) exists = false;
  if (exists && !S_ISREG(existing.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // The rename below would bypass the file's own permissions: a file the user may not
  // write in place is not replaced either.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  mode_t mode = static_cast<mode_t>(options.newFilePerms);
  if (exists && !options.ownerOnly) mode = existing.st_mode & 07777;
  if (options.ownerOnly) mode = S_IRUSR | S_IWUSR;

  std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  if (path.parent_path().empty()) tmpl = "." + path.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  auto fail = [&] {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    errno = saved;
    return false;
  };
  if (::fchmod(fd, mode) != 0) return fail();
  WriteSink sink(fd);
  produce(sink);
  if (!sink.flush()) return fail();
  if (::fsync(fd) != 0) return fail();
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmpl.c_str());
    errno = saved;
    return false;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmpl.c_str());
    errno = saved;
    return false;
  }
  return true;
}

bool writeLinesAtomic(const fs::path& path, const Lines& lines, const WriteOptions& options) {
  return writeFileAtomic(path, joinLines(lines), options);
}

}  // namespace mevro
