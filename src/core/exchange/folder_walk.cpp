#include "core/exchange/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
    auto entries = access_.list(folder);
    if (!entries) {
      ++result.skipped;
      return;
    }
    std::sort(entries->begin(), entries->end(), lessByName);
    bool headed = false;
    for (const FolderEntry& entry : *entries) {
      if (entry.kind != FolderEntry::Kind::File || !matchesMask(entry.name, mask_)) continue;
      if (work_.stopRequested()) return;
      addFile(folder, entry.name, headed);
    }
    for (const FolderEntry& entry : *entries) {
      if (entry.kind != FolderEntry::Kind::Folder) continue;
      walk(folder + entry.name + '/');
      if (work_.stopRequested()) return;
    }
  }

  WalkResult result;
  RenameCounter names;

 private:
  void addFile(const std::string& folder, const std::string& name, bool& headed) {
    const std::string path = folder + name;
    std::string address;
    if (kind_ == WalkKind::Shortcuts) {
      const auto bytes = access_.read(path);
      if (!bytes) {
        ++result.skipped;
        return;
      }
      address = addressToCodePage(readShortcutAddress(*bytes).value_or(std::string()));
    } else {
      address = fileAddress(path);
    }
    ++result.found;
    if (!headed) {
      result.lines.push_back("#" + names.name(folder));
      headed = true;
    }
    // A shortcut that names no address still counts as read; it gives no record.
    if (address.empty()) return;
    std::string line = std::move(address);
    line += '*';
    line += stamp_;
    line += "**";
    line += names.name(name);
    result.lines.push_back(std::move(line));
  }

 private:
  std::string_view mask_;
  WalkKind kind_;
  std::string_view stamp_;
  const Work& work_;
  WalkFileAccess& access_;
};

}  // namespace

std::optional<std::vector<FolderEntry>> WalkFileAccess::list(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  const int dirFd = ::dirfd(dir);
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{std::string(name), FolderEntry::Kind::Other};
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      entry.kind = FolderEntry::Kind::Folder;
    } else if (type == DT_REG) {
      entry.kind = FolderEntry::Kind::File;
    } else if (type == DT_LNK) {
      // A link to a file is that file; a link to a folder is never followed.
      struct stat st {};
      if (::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) entry.kind = FolderEntry::Kind::File;
    }
    entries.push_back(std::move(entry));
    errno = 0;
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
  return entries;
}

std::optional<std::string> WalkFileAccess::read(const std::string& file) {
  // Shortcut files are a few hundred bytes and a walk opens tens of thousands of them: one
  // open, fstat and read each. A file beyond 1 MB is no shortcut; its start is enough.
  constexpr std::size_t kLimit = 1u << 20;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> content;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string bytes(std::min(static_cast<std::size_t>(st.st_size), kLimit), '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;  // an error, or the file got shorter meanwhile
      got += static_cast<std::size_t>(n);
    }
    if (!failed) {
      bytes.resize(got);
      content = std::move(bytes);
    }
  }
  ::close(fd);
  return content;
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
  std::string raw;
  if (isValidUtf8(pathUtf8) && encode(pathUtf8, raw) && raw.find('*') == std::string::npos) return raw;
  // A path the code page cannot hold is written as a file URL, which the desktop's
  // opener takes as well; every byte that is not plain ASCII is percent-encoded.
  std::string url = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : pathUtf8) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80 && b > 0x20 && b != '*' && b != '%' && b != 0x7F) {
      url += ch;
    } else {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 0x0F];
    }
  }
  return url;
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
