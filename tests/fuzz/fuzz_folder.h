// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: one data folder per fuzzing process, into which each input
// is written as the file under test, and a check that stops the run on a broken promise.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/storage/data_folder.h"
#include "core/storage/record.h"

namespace mevro::fuzz {

inline const DataFolder& folder() {
  static const DataFolder data = [] {
    // A memory file system where there is one: the readers are run through the safe
    // write, whose flushes to disk would otherwise set the pace.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "mevro-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    static const std::filesystem::path removeAtExit = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    std::filesystem::create_directories(std::filesystem::path(made) / "language");
    std::filesystem::create_directories(std::filesystem::path(made) / "brw");
    return DataFolder(made);
  }();
  return data;
}

// The input as the whole content of `name` (relative to the data folder).
inline std::filesystem::path put(std::string_view name, const std::uint8_t* data, std::size_t size) {
  const auto path = folder().root() / std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A round trip that does not hold is a fault: stop here so the fuzzer keeps the input.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

// The lines of a new Section: each a single line, and as many records (lines that do not
// read as headers) as the import counted, so that no record turned into a header.
template <class SectionLines>
inline void requireSectionLines(const SectionLines& lines, std::size_t records) {
  std::size_t seen = 0;
  for (const auto& line : lines) {
    require(line.find_first_of("\r\n") == std::string::npos, "a Section line is one line");
    seen += isHeader(line) ? 0u : 1u;
  }
  require(seen == records, "no record reads as a header");
}

}  // namespace mevro::fuzz
