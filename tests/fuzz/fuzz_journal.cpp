// SPDX-License-Identifier: GPL-3.0-or-later
// .mevro-journal: whatever a journal says, recovery renames, writes and removes only inside
// the real data folder, never through a link (here the picture folder "image" links out
// of it, and one stage is a link to a file outside), never a folder; and a journal it
// accepts is finished, so the next opener finds none.
#include <filesystem>

#include "core/storage/journal.h"
#include "fuzz_folder.h"

using namespace mevro;
namespace fs = std::filesystem;

namespace {

const fs::path& sandbox() {
  static const fs::path path = fuzz::folder().root() / "journal";
  return path;
}
fs::path data() { return sandbox() / "data"; }
fs::path outside() { return sandbox() / "outside"; }

void write(const fs::path& path, std::string_view content) {
  fuzz::require(writeFileAtomic(path, content), "sandbox write");
}

// A data folder with every kind of name a journal may meet.
void reset() {
  std::error_code ec;
  fs::remove_all(sandbox(), ec);
  fs::create_directories(data() / "IMAGE");
  fs::create_directories(data() / "language");
  fs::create_directories(outside());
  write(outside() / "precious.txt", "keep");
  fs::create_symlink(outside(), data() / "image");
  fs::create_symlink(outside() / "precious.txt", data() / ".mevro-journal.4");
  write(data() / "Vkl1.raz", "#One\r\n");
  write(data() / "Vkl2.raz", "#Two\r\n");
  write(data() / "Label.son", " 2\r\nOne\r\nTwo\r\n");
  write(data() / "IMAGE" / "a.jpg", "jpg");
  for (const char* stage : {".mevro-journal.1", ".mevro-journal.2", ".mevro-journal.3"}) write(data() / stage, stage);
}

// Every step of recovery, checked before it is done: the file lies directly in the data
// folder or in one of its real folders, and no link stands on the way.
class Watched : public FileAccess {
 public:
  explicit Watched(fs::path root) : root_(std::move(root)) {}
  std::optional<std::string> read(const fs::path& path) override {
    check(path);
    return FileAccess::read(path);
  }
  bool write(const fs::path& path, std::string_view content, const WriteOptions& options) override {
    check(path);
    return FileAccess::write(path, content, options);
  }
  bool rename(const fs::path& from, const fs::path& to) override {
    check(from);
    check(to);
    return FileAccess::rename(from, to);
  }
  bool remove(const fs::path& path) override {
    check(path);
    return FileAccess::remove(path);
  }

 private:
  void check(const fs::path& path) const {
    const fs::path parent = path.parent_path();
    std::error_code ec;
    const bool inside = parent == root_ || (parent.parent_path() == root_ && !fs::is_symlink(parent, ec));
    // A folder that is not there holds nothing to rename: the step fails on its own.
    fuzz::require(inside && fs::weakly_canonical(parent, ec) == parent, "a step of recovery left the data folder");
  }
  fs::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size) {
  reset();
  write(data() / std::string(kJournalFileName), fuzz::bytes(data_, size));
  const DataFolder folder(fs::canonical(data()));
  (void)unfinishedChange(folder);
  Watched io(fs::canonical(data()));
  const Recovery r = recoverDataFolder(folder, io);
  fuzz::require(FileAccess().read(outside() / "precious.txt") == std::optional<std::string>("keep"),
                "the file outside was changed");
  std::size_t outsideFiles = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside())) ++outsideFiles;
  fuzz::require(outsideFiles == 1, "a file was planted outside");
  fuzz::require(fs::is_directory(data() / "language") && fs::is_directory(data() / "IMAGE"), "a folder was moved");
  if (r.ok) fuzz::require(unfinishedChange(folder).empty(), "an accepted journal was left unfinished");
  return 0;
}
