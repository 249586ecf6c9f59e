// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of a whole file held in one block, and the line walk over them. Nothing is
// allocated per line: a line is a view into the block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/storage/leased_file.h"

namespace mevro {

// A file's content, read once into memory that is never zero-filled first.
class TextBuffer {
 public:
  TextBuffer() = default;
  // A block of `size` bytes, uninitialised.
  explicit TextBuffer(std::size_t size);

  // The bytes of a file mapped under a lease.
  explicit TextBuffer(std::unique_ptr<LeasedFile> leased);

  const char* data() const { return leased_ ? leased_->data() : data_.get(); }
  // The block of a buffer made with a size, to be filled (a leased file has none).
  char* block() { return data_.get(); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data(), size_}; }
  // Gives back the bytes past `size` (a read that came up short).
  void shrink(std::size_t size) { size_ = size < size_ ? size : size_; }
  // The leased file behind the bytes, if they are one.
  const LeasedFile* leased() const { return leased_.get(); }

 private:
  std::unique_ptr<char[]> data_;
  std::unique_ptr<LeasedFile> leased_;
  std::size_t size_ = 0;
};

// Opens a regular file for reading (a symbolic link to one included) without ever waiting:
// a FIFO, a device, a socket or a folder under the name is refused, -1 with errno set, as
// an unreadable file is (opening a FIFO would wait for a writer for ever). The descriptor
// is close-on-exec and blocking.
int openRegularFile(const std::filesystem::path& path);

// Reads a whole file; nullopt when it cannot be opened or read (a folder, a FIFO or any
// other file that is not a regular one included).
std::optional<TextBuffer> readFileBuffer(const std::filesystem::path& path);

// The same for bytes that are kept a long time (a loaded Section): a file of at least
// `kLeaseFrom` bytes is mapped under a lease (LeasedFile) instead of being copied, which
// spares clearing and filling fresh memory for all of it; any other file is read.
inline constexpr std::size_t kLeaseFrom = std::size_t{1} << 20;
std::optional<TextBuffer> loadFileBuffer(const std::filesystem::path& path);

// A Section file's bytes for a search that only reads them: a file of some size is
// mapped under a lease (LeasedFile), so its pages come straight from the page cache and
// another program may still write the file meanwhile; a small one, or one that cannot be
// leased, is read.
class SectionText {
 public:
  static constexpr std::size_t kScanLeaseFrom = std::size_t{64} << 10;
  // nullopt when the file cannot be opened or read.
  static std::optional<SectionText> open(const std::filesystem::path& path);
  std::string_view view() const { return bytes_.view(); }

 private:
  explicit SectionText(TextBuffer bytes) : bytes_(std::move(bytes)) {}
  TextBuffer bytes_;
};

// The first byte equal to `a` or `b` in [p, end), else `end`.
const char* findEitherByte(const char* p, const char* end, char a, char b);

// The end of the line that starts at `p`: the first CR or LF before `end`, else `end`.
inline const char* lineEnd(const char* p, const char* end) { return findEitherByte(p, end, '\r', '\n'); }
// The start of the next line after a line that ends at `e` (CR LF, lone CR or lone LF).
inline const char* nextLineStart(const char* e, const char* end) {
  if (e == end) return end;
  if (*e == '\r' && e + 1 != end && e[1] == '\n') return e + 2;
  return e + 1;
}

// True for a line that is empty or holds only spaces.
inline bool isBlankLine(std::string_view line) {
  for (const char c : line)
    if (c != ' ') return false;
  return true;
}

// Calls f(line) for every line of `text` (blank lines included), in order, while f
// returns true; false when f stopped the walk.
template <class F>
bool forEachLineWhile(std::string_view text, F&& f) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* e = lineEnd(p, end);
    if (!f(std::string_view(p, static_cast<std::size_t>(e - p)))) return false;
    p = nextLineStart(e, end);
  }
  return true;
}

// The CR and LF bytes of `blocks` blocks of 64 bytes from `p`: bit i of masks[b] is set
// when p[64 * b + i] is one.
inline constexpr std::size_t kLineBreakBatch = 64;
void lineBreakMasks(const char* p, std::size_t blocks, std::uint64_t* masks);

// Calls f(line) for every line of `text` (blank lines included), in order. The line
// breaks are found 64 bytes at a time, not line by line.
template <class F>
void forEachLine(std::string_view text, F&& f) {
  const char* start = text.data();
  const char* const end = start + text.size();
  std::uint64_t masks[kLineBreakBatch];
  for (const char* block = start; end - block >= 64;) {
    const std::size_t blocks = std::min(kLineBreakBatch, static_cast<std::size_t>(end - block) / 64);
    lineBreakMasks(block, blocks, masks);
    for (std::size_t b = 0; b < blocks; ++b, block += 64) {
      for (std::uint64_t breaks = masks[b]; breaks != 0; breaks &= breaks - 1) {
        const char* const e = block + __builtin_ctzll(breaks);
        if (e < start) continue;  // the LF of a CR LF that ended the line before
        f(std::string_view(start, static_cast<std::size_t>(e - start)));
        start = nextLineStart(e, end);
      }
    }
  }
  forEachLineWhile(std::string_view(start, static_cast<std::size_t>(end - start)), [&](std::string_view line) {
    f(line);
    return true;
  });
}

// The first '#' at or after `p` that begins a line of the text [begin, end); `end` when
// there is none.
const char* findHeaderStart(const char* p, const char* begin, const char* end);

// Calls f(line) for every line of `text` that begins with '#' (the Subsection headers),
// finding them by the '#' bytes alone: record lines are not walked.
template <class F>
void forEachHeaderLine(std::string_view text, F&& f) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while ((p = findHeaderStart(p, begin, end)) != end) {
    const char* e = lineEnd(p, end);
    f(std::string_view(p, static_cast<std::size_t>(e - p)));
    p = e;
  }
}

}  // namespace mevro
