// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large file held for a long time without copying it into memory: the file is mapped
// read-only under a read lease. The lease makes the kernel tell this program before any
// other program may open the file for writing or truncate it; that other program waits
// while the mapping is swapped for a private copy of the same bytes at the same address
// (so every view into it stays valid and reads what it read), and the lease is then given
// back. A file cut short under a plain mapping would make the next read of a cut page end
// the program; under the lease that cannot happen.
//
// Where no lease can be had (a file some program has open for writing, a file of another
// owner, a file system without leases) nothing is mapped and the caller reads the file.
#include <cstddef>
#include <memory>

namespace mevro {

class LeasedFile {
 public:
  // Takes a read lease on `fd` (open read-only; the lease keeps its own descriptor) and
  // maps its `size` bytes; nullptr when either is refused.
  static std::unique_ptr<LeasedFile> map(int fd, std::size_t size);
  ~LeasedFile();
  LeasedFile(const LeasedFile&) = delete;
  LeasedFile& operator=(const LeasedFile&) = delete;

  const char* data() const { return static_cast<const char*>(address_); }
  std::size_t size() const { return size_; }
  // Whether the bytes are still the file's pages (false once another program wanted the
  // file and they were copied).
  bool stillMapped() const;

  // Replaces the mapping by a private copy and gives the lease back, if another program
  // is waiting for the file. Called by the lease watcher; public for it alone.
  void copyIfWanted();

 private:
  LeasedFile(int fd, void* address, std::size_t size, std::size_t mapped)
      : fd_(fd), address_(address), size_(size), mapped_(mapped) {}

  int fd_;  // holds the lease; -1 once the bytes are a copy
  void* address_;
  std::size_t size_;
  std::size_t mapped_;  // whole pages
};

}  // namespace mevro
