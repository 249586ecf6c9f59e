// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/data_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/storage/codepage.h"
#include "core/storage/language.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"
#include "core/storage/settings.h"
#include "core/storage/shipped_browsers.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Vkl*.raz, whatever the case.
bool isSectionFileName(std::string_view name) {
  const std::string lower = asciiLower(name);
  return lower.size() > 7 && lower.compare(0, 3, "vkl") == 0 && lower.compare(lower.size() - 4, 4, ".raz") == 0;
}
}  // namespace

fs::path findIgnoringCase(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / std::string(name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = asciiLower(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (asciiLower(it->path().filename().string()) == wanted) return it->path();
  }
  return exact;
}

DataFolder::DataFolder(fs::path root) : root_(std::move(root)) {}

fs::path DataFolder::file(std::string_view name) const { return findIgnoringCase(root_, name); }

fs::path DataFolder::sectionFile(int n) const { return file("Vkl" + std::to_string(n) + ".raz"); }
fs::path DataFolder::scratchSectionFile() const { return file("Vklx.raz"); }
fs::path DataFolder::indexFile() const { return file("Label.son"); }
fs::path DataFolder::settingsFile() const { return file("mevro.ini"); }
fs::path DataFolder::commandsFile() const { return file("mevrocmd.ini"); }
fs::path DataFolder::helpFile() const { return file("Mevro2.chm"); }
fs::path DataFolder::secretTableFile() const { return file("Nast.rin"); }
fs::path DataFolder::secretReportFile() const { return file("secret.txt"); }
fs::path DataFolder::protectionFile() const { return file("section.rin"); }
fs::path DataFolder::urlShortcutFile() const { return file("temp.url"); }
fs::path DataFolder::captureFile() const { return file("tmp.bmp"); }
fs::path DataFolder::languageDir() const { return file("language"); }
fs::path DataFolder::imageDir() const { return file("image"); }
fs::path DataFolder::browserDir() const { return file("brw"); }

std::optional<fs::path> DataFolder::picturePath(std::string_view name) const {
  if (!isSafePictureName(name)) return std::nullopt;
  return findIgnoringCase(imageDir(), name);
}

std::optional<fs::path> DataFolder::languageFile(std::string_view name) const {
  if (!isBareFileName(name)) return std::nullopt;
  return findIgnoringCase(languageDir(), name);
}

std::optional<fs::path> DataFolder::browserFile(std::string_view name) const {
  if (!isBareFileName(name)) return std::nullopt;
  return findIgnoringCase(browserDir(), name);
}

fs::path resolveDataFolder(const std::optional<std::string>& commandLine, const char* mevroDataDir,
                           const char* xdgDataHome, const char* home) {
  fs::path root;
  if (commandLine && !commandLine->empty())
    root = fs::path(*commandLine);
  else if (mevroDataDir && *mevroDataDir)
    root = fs::path(mevroDataDir);
  else if (xdgDataHome && *xdgDataHome)
    root = fs::path(xdgDataHome) / "mevro";
  else
    root = fs::path(home && *home ? home : ".") / ".local" / "share" / "mevro";
  // Messages name full paths, and the desktop opens files of the folder by their address,
  // which a relative path would not give.
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  return ec ? root : absolute.lexically_normal();
}

bool isNewDataFolder(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return true;
  if (!fs::is_directory(root, ec)) return false;
  const DataFolder folder(root);
  if (fs::exists(fs::symlink_status(folder.indexFile(), ec))) return false;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (isSectionFileName(it->path().filename().string())) return false;
  }
  return !ec;
}

std::optional<long> sectionFileNumber(const std::string& name) {
  if (name.size() < 8) return std::nullopt;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (lower.compare(0, 3, "vkl") != 0 || lower.compare(lower.size() - 4, 4, ".raz") != 0) return std::nullopt;
  const std::string digits = lower.substr(3, lower.size() - 7);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (digits.front() == '0' || digits.size() > 9) return 0;
  return std::stol(digits);
}

bool createPrivateFolder(const fs::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path() && dir.parent_path() != dir) fs::create_directories(dir.parent_path(), ec);
  // mkdir takes the mode through the umask, which may only take bits away from 0700.
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

std::optional<fs::path> unwritablePart(const DataFolder& folder) {
  const fs::path& root = folder.root();
  std::error_code ec;
  if (!fs::exists(root, ec)) return std::nullopt;
  if (::faccessat(AT_FDCWD, root.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return root;
  // The system's answer can be wrong where the server decides (network folders, root
  // mapped to nobody): a file is really made there, under the name a safe write gives its
  // temporaries, so that the start-up clean-up takes it should it ever stay behind.
  std::string probe = (root / ".Label.son.XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return root;
  ::close(fd);
  ::unlink(probe.c_str());
  // The files that a run writes (the Sections, the index, what the end of a run writes).
  std::vector<fs::path> files = {folder.indexFile(), folder.settingsFile(), folder.commandsFile(),
                                 folder.protectionFile()};
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (isSectionFileName(it->path().filename().string())) files.push_back(it->path());
  }
  for (const auto& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return file;
  }
  return std::nullopt;
}

Outcome createFirstRunCatalogue(const DataFolder& folder) {
  std::error_code ec;
  if (!createPrivateFolder(folder.root())) return Outcome::failure(writeErrorMessage(folder.root()));
  for (const char* sub : {"image", "language", "brw"}) {
    if (!createPrivateFolder(folder.root() / sub)) return Outcome::failure(writeErrorMessage(folder.root() / sub));
  }
  struct FileContent {
    fs::path path;
    Lines lines;
  };
  Settings defaults = Settings::defaults();
  // Label.son comes last: until it is there the folder is still new, so a first run cut
  // short starts again from the beginning. Files a run cut short (or the user) left are
  // kept as they are; only the Section file is rewritten, as nothing can have used it yet.
  std::vector<FileContent> files = {
      {folder.root() / "mevro.ini", defaults.entries},
      {folder.root() / "mevrocmd.ini", {"Mevro commands"}},
      {folder.root() / "language" / "English.lng", englishLanguageFile()},
      {folder.root() / "language" / "Russian.lng", russianLanguageFile()},
  };
  for (const auto& browser : shippedBrowserDefinitions())
    files.push_back({folder.browserDir() / browser.fileName, browserDefinitionLines(browser.definition)});
  for (const auto& f : files) {
    if (fs::exists(fs::symlink_status(f.path, ec))) continue;
    if (!writeLinesAtomic(f.path, f.lines)) return Outcome::failure(writeErrorMessage(f.path));
  }
  for (const auto& f : {FileContent{folder.root() / "Vkl1.raz", {"#Subsection - 1"}},
                        FileContent{folder.root() / "Label.son", {" 1", "Links"}}}) {
    if (!writeLinesAtomic(f.path, f.lines)) return Outcome::failure(writeErrorMessage(f.path));
  }
  return Outcome::success();
}

}  // namespace mevro
