// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The streamed form of the safe write, for a file too large to build in memory first:
// the content is appended piece by piece and the file is replaced only when every piece
// was written (temporary file, flushed to disk, renamed over the old one).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/storage/safe_write.h"

namespace mevro {

// Where a streamed write puts its content: small pieces are gathered into a block of
// about a megabyte and written when it is full; a large piece is written as it is, after
// what was gathered before it.
class WriteSink {
 public:
  explicit WriteSink(int fd) : fd_(fd) {}
  void append(std::string_view piece) {
    if (piece.size() >= kDirect || buffer_.size() + piece.size() > kBlock) flush();
    if (piece.size() >= kDirect)
      write(piece);
    else
      buffer_ += piece;
  }
  // Writes what is gathered; false (and every later call false) once a write failed.
  bool flush();

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  static constexpr std::size_t kDirect = std::size_t{64} << 10;
  void write(std::string_view piece);
  int fd_;
  bool ok_ = true;
  std::string buffer_;
};

// Writes the content that `produce` appends to the sink, with the promise of
// writeFileAtomic: false on any failure, the old file then untouched.
bool writeFileAtomicStreamed(const std::filesystem::path& path, const std::function<void(WriteSink&)>& produce,
                             const WriteOptions& options = {});

}  // namespace mevro
