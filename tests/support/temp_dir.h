// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder in the temporary directory, removed with everything in it afterwards.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"

namespace mevro::test {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "mevro-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Folders a test made read-only must be writable again before they can be emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

  // Writes raw bytes to a file of the folder.
  void write(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories((path_ / std::string(name)).parent_path());
    writeFileAtomic(path_ / std::string(name), bytes);
  }
  std::string read(std::string_view name) const { return readFile(path_ / std::string(name)).value_or("<missing>"); }

 private:
  std::filesystem::path path_;
};

}  // namespace mevro::test
