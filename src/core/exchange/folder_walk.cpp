// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/exchange/import_text.h"
#include "core/exchange/internet_shortcut.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"

namespace mevro {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool lessByName(const FolderEntry& a, const FolderEntry& b) {
  const std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = asciiLower(a.name[i]), y = asciiLower(b.name[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

class Walker {
 public:
  Walker(std::string_view mask, WalkKind kind, std::string_view stamp, const Work& work, WalkFileAccess& access)
      : mask_(mask), kind_(kind), stamp_(stamp), work_(work), access_(access) {}

  void walk(const std::string& folder) {
    if (work_.stopRequested()) return;
    work_.note(folder, result.found);
    auto opened = access_.list(folder);
    if (!opened) {
      ++result.skipped;
      return;
    }
    std::vector<FolderEntry>& entries = opened->entries;
    std::sort(entries.begin(), entries.end(), lessByName);
    bool headed = false;
    for (const FolderEntry& entry : entries) {
      if (entry.kind != FolderEntry::Kind::File || !matchesMask(entry.name, mask_)) continue;
      if (work_.stopRequested()) return;
      addFile(*opened, folder, entry, headed);
    }
    opened->close();
    std::string sub;
    for (const FolderEntry& entry : entries) {
      if (entry.kind != FolderEntry::Kind::Folder) continue;
      sub.reserve(folder.size() + entry.name.size() + 1);
      sub.assign(folder).append(entry.name) += '/';
      walk(sub);
      if (work_.stopRequested()) return;
    }
  }

  WalkResult result;
  RenameCounter names;

 private:
  void addFile(const OpenFolder& opened, const std::string& folder, const FolderEntry& entry, bool& headed) {
    // The record is built in place: its address, then the date and the name.
    std::string line;
    if (kind_ == WalkKind::Shortcuts) {
      const auto bytes = access_.read(opened, entry, buffer_);
      if (!bytes) {
        ++result.skipped;
        return;
      }
      if (const auto address = shortcutAddress(*bytes, scratch_)) {
        line.reserve(address->size() + stamp_.size() + entry.name.size() + 3);
        appendAddressToCodePage(line, *address);
      }
    } else {
      path_.assign(folder).append(entry.name);
      line.reserve(path_.size() + stamp_.size() + entry.name.size() + 3);
      appendFileAddress(line, path_);
    }
    ++result.found;
    if (!headed) {
      result.lines.push_back("#" + names.name(folder));
      headed = true;
    }
    // A shortcut that names no address still counts as read; it gives no record. Nor does
    // one whose address begins with '#': its line would be a Subsection header.
    if (line.empty()) return;
    if (addressReadsAsHeader(line)) {
      ++result.hashSkipped;
      return;
    }
    line += '*';
    line += stamp_;
    line += "**";
    names.append(line, entry.name);
    result.lines.push_back(std::move(line));
  }

  std::string_view mask_;
  WalkKind kind_;
  std::string_view stamp_;
  const Work& work_;
  WalkFileAccess& access_;
  std::string buffer_;   // the file being read, reused
  std::string scratch_;  // a shortcut's text when it had to be converted
  std::string path_;     // the file's path, for links
};

unsigned char typeOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return DT_DIR;
  if (S_ISREG(st.st_mode)) return DT_REG;
  if (S_ISLNK(st.st_mode)) return DT_LNK;
  return DT_UNKNOWN;
}

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : entries(std::move(other.entries)), fd_(std::exchange(other.fd_, -1)), names_(std::move(other.names_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    close();
    entries = std::move(other.entries);
    fd_ = std::exchange(other.fd_, -1);
    names_ = std::move(other.names_);
  }
  return *this;
}

OpenFolder::~OpenFolder() { close(); }

void OpenFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<OpenFolder> WalkFileAccess::list(const std::string& folder) {
  OpenFolder opened;
  opened.fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened.fd_ < 0) return std::nullopt;
  // The walk stays on the folder's file system: a folder on another one (/proc, /sys, a
  // network or removable disk mounted below) is not walked.
  struct stat self {};
  if (::fstat(opened.fd_, &self) != 0) return std::nullopt;
  // The entries straight from the system, without the allocation and the fstat of a
  // directory stream; each name goes into the folder's one block with its NUL.
  alignas(alignof(dirent64)) char block[32768];
  for (;;) {
    const ssize_t n = ::getdents64(opened.fd_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      const auto* e = reinterpret_cast<const dirent64*>(block + at);
      at += e->d_reclen;
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = e->d_type;
      struct stat st {};
      if (type == DT_UNKNOWN && ::fstatat(opened.fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = typeOf(st);
      FolderEntry::Kind kind = FolderEntry::Kind::Other;
      if (type == DT_DIR) {
        if (::fstatat(opened.fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == self.st_dev)
          kind = FolderEntry::Kind::Folder;
      } else if (type == DT_REG) {
        kind = FolderEntry::Kind::File;
      } else if (type == DT_LNK) {
        // A link to a file is that file; a link to a folder is never followed.
        if (::fstatat(opened.fd_, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) kind = FolderEntry::Kind::File;
      }
      opened.names_.insert(opened.names_.end(), name.data(), name.data() + name.size() + 1);
      opened.entries.push_back({{}, kind});
    }
  }
  // The block is complete: the names can point into it now.
  const char* p = opened.names_.data();
  for (FolderEntry& entry : opened.entries) {
    entry.name = std::string_view(p);
    p += entry.name.size() + 1;
  }
  return opened;
}

std::optional<std::string_view> WalkFileAccess::read(const OpenFolder& folder, const FolderEntry& file,
                                                     std::string& buffer) {
  // Shortcut files are a few hundred bytes and a walk reads tens of thousands of them: one
  // open by name in the open folder, one read into the reused buffer, one close. A file
  // beyond 1 MB is no shortcut; its start is enough. O_NONBLOCK: a file that was swapped
  // for a pipe since the listing must not hold the walk up.
  constexpr std::size_t kFirstRead = 64u << 10;
  constexpr std::size_t kLimit = 1u << 20;
  const int fd = ::openat(folder.fd_, file.name.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  if (buffer.size() < kFirstRead) buffer.resize(kFirstRead);
  std::size_t got = 0;
  bool failed = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    got += static_cast<std::size_t>(n);
    // A read that does not fill the buffer reached the end of the file.
    if (got < buffer.size() || buffer.size() >= kLimit) break;
    buffer.resize(std::min(kLimit, buffer.size() * 2));
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return std::string_view(buffer.data(), got);
}

WalkFileAccess& defaultWalkFileAccess() {
  static WalkFileAccess access;
  return access;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || asciiLower(mask[m]) == asciiLower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string fileAddress(std::string_view pathUtf8) {
  std::string out;
  appendFileAddress(out, pathUtf8);
  return out;
}

void appendFileAddress(std::string& out, std::string_view pathUtf8) {
  const auto plainAscii = [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b >= 0x20 && b < 0x7F && b != '*';
  };
  if (std::all_of(pathUtf8.begin(), pathUtf8.end(), plainAscii)) {
    out += pathUtf8;
    return;
  }
  std::string raw;
  if (isValidUtf8(pathUtf8) && encode(pathUtf8, raw) && std::none_of(raw.begin(), raw.end(), [](char ch) {
        return ch == '*' || static_cast<unsigned char>(ch) < 0x20;
      })) {
    out += raw;
    return;
  }
  // A path the code page cannot hold is written as a file URL, which the desktop's
  // opener takes as well; every byte that is not plain ASCII is percent-encoded.
  out += "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : pathUtf8) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80 && b > 0x20 && b != '*' && b != '%' && b != 0x7F) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
}

WalkResult walkFolder(const std::filesystem::path& root, std::string_view mask, WalkKind kind, std::string_view stamp,
                      const Work& work, WalkFileAccess& access) {
  std::error_code ec;
  std::string start = std::filesystem::absolute(root, ec).lexically_normal().string();
  if (start.empty()) start = root.string();
  if (start.back() != '/') start += '/';
  Walker walker(mask, kind, stamp, work, access);
  walker.walk(start);
  WalkResult result = std::move(walker.result);
  result.renamed = walker.names.changed;
  if (work.stopRequested()) {
    result.cancelled = true;
    result.lines.clear();
  }
  return result;
}

}  // namespace mevro
