#pragma once
// A fresh data folder in the temporary directory for the launch tests, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mevro::test {

class LaunchTempFolder {
 public:
  LaunchTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mevro-launch-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~LaunchTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  LaunchTempFolder(const LaunchTempFolder&) = delete;
  LaunchTempFolder& operator=(const LaunchTempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mevro::test
