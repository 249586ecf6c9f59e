// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/storage/codepage.h"
#include "core/storage/text_buffer.h"

namespace mevro {

// Each line that forEachLine hands out is copied into an owned string, in order, blank ones
// included.
Lines splitLines(std::string_view content) {
  Lines lines;
  forEachLine(content, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string joinLines(const Lines& lines) {
  std::size_t total = 0;
  // Every line is counted with its two-byte CR LF, so the string never grows while it is built;
  // for example, lines "ab" and "" need 4 + 2 = 6 bytes, and an empty list gives an empty string.
  for (const auto& l : lines) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

namespace {

// The whole content of an open file, which it closes: a regular file of `sizeHint` bytes
// is read in one go (one byte more shows its end), a stream to its end.
std::optional<std::string> readToEnd(int fd, std::size_t sizeHint) {
  // One byte more than the size lets the read that reaches the end come back with 0 without the
  // buffer growing; for example, a hint of 10000 gives 10001 bytes, the first read gets 10000 and
  // the next gets 0. There are at least 4096 bytes for streams and a hint of 0.
  std::string content(std::max<std::size_t>(sizeHint + 1, 4096), '\0');
  std::size_t got = 0;
  for (;;) {
    // A full buffer doubles, so a file that grew since fstat, or a pipe, is still read to its end.
    if (got == content.size()) content.resize(content.size() * 2);
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    // A read interrupted by a signal before any byte arrived is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // The buffer is cut down to the bytes actually read.
  content.resize(got);
  return content;
}

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path) {
  const int fd = openRegularFile(path);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // A size of zero or less gives a hint of 0, so such a file is read in 4096-byte steps.
  return readToEnd(fd, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
}

std::optional<std::string> readInputFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Only a folder is refused here; any other kind is read to its end.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // The size is trusted only for a regular file; a pipe's st_size says nothing about its content.
  return readToEnd(fd, S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
}

std::optional<Lines> readLines(const std::filesystem::path& path) {
  auto content = readFile(path);
  if (!content) return std::nullopt;
  return splitLines(*content);
}

std::optional<Lines> readNonBlankLines(const std::filesystem::path& path) {
  const auto content = readFileBuffer(path);
  if (!content) return std::nullopt;
  Lines kept;
  forEachLine(content->view(), [&](std::string_view line) {
    if (!isBlankLine(line)) kept.emplace_back(line);
  });
  return kept;
}

bool isMissingFile(const std::filesystem::path& path) {
  struct stat st {};
  // Only ENOENT counts as missing, because a refused stat (for example EACCES) means something may
  // be there. stat follows links, so a dangling link gives ENOENT.
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string displayPath(const std::filesystem::path& path) { return path.string(); }

std::string readErrorMessage(const std::filesystem::path& path) { return "Error read " + displayPath(path); }

std::string writeErrorMessage(const std::filesystem::path& path) { return "Error write " + displayPath(path); }

std::string importReadErrorMessage(const std::filesystem::path& path) {
  // For example, "Error read /x/a.txt ! (the file does not exist)", or the same without the note
  // when something is at the path.
  return readErrorMessage(path) + " !" + missingFileNote(path);
}

std::string missingFileNote(const std::filesystem::path& path) {
  return isMissingFile(path) ? " (the file does not exist)" : std::string();
}

}  // namespace mevro
