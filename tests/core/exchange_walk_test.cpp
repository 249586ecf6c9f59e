// SPDX-License-Identifier: GPL-3.0-or-later
// The folder walk of "Load from Favorites" and "Create Links on Files", and the Section
// it adds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stop_token>

#include "core/exchange/folder_import.h"
#include "core/exchange/folder_walk.h"
#include "section_fixture.h"

namespace mevro {
namespace {

// Stamp written as the date field of every record the walk makes.
constexpr const char* kStamp = "01-02-2003 04:05:06";

// Smallest shortcut file with an address, with CRLF line ends.
std::string shortcut(const std::string& address) { return "[InternetShortcut]\r\nURL=" + address + "\r\n"; }

// Fails to read what the test names, as an unreadable folder or file would.
class FailingAccess : public WalkFileAccess {
 public:
  std::optional<OpenFolder> list(const std::string& folder) override {
    if (folder.ends_with("/locked/")) return std::nullopt;
    return WalkFileAccess::list(folder);
  }
  std::optional<std::string_view> read(const OpenFolder& folder, const FolderEntry& file,
                                       std::string& buffer) override {
    // bad.url fails to read and counts as skipped, while its neighbours are read normally.
    if (file.name == "bad.url") return std::nullopt;
    return WalkFileAccess::read(folder, file, buffer);
  }
};

class FolderWalk : public testing::SectionFolder {
 protected:
  void SetUp() override {
    SectionFolder::SetUp();
    // The tree lives under the fixture's temporary root, so the "out" link below leads outside it.
    tree = root / "Favorites";
    put("Favorites/b.url", shortcut("http://b.example/"));
    put("Favorites/A.URL", shortcut("http://a.example/"));
    put("Favorites/readme.txt", "not a shortcut");
    // c.url has a DEFAULT section and an IDList before its URL; empty.url has no URL and is read
    // but gives no record.
    put("Favorites/News/c.url", "[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nIDList=\r\nURL=http://c.example/\r\n");
    put("Favorites/News/empty.url", "[InternetShortcut]\r\nIconIndex=1\r\n");
    put("Favorites/News/Deep/d.url", shortcut("http://d.example/"));
    put("Favorites/nothing/here.txt", "x");
    put("Favorites/locked/e.url", shortcut("http://e.example/"));
    put("Favorites/bad.url", shortcut("http://never.example/"));
    // A link back to the tree's root and one out of it are never followed.
    std::filesystem::create_directory_symlink(tree, tree / "loop");
    std::filesystem::create_directory_symlink(root, tree / "out");
  }
  void put(const std::string& name, const std::string& bytes) { temp.write(name, bytes); }
  // Appending an empty path to a filesystem path adds a trailing separator, so both dir() and
  // dir("News") end in '/', as the walk writes folder headers.
  std::string dir(const std::string& sub = {}) const { return (tree / sub).string() + (sub.empty() ? "" : "/"); }

  std::filesystem::path tree;
  FailingAccess access;
};

TEST_F(FolderWalk, GivesFoldersDepthFirstInNameOrderAndSkipsWhatCannotBeRead) {
  const WalkResult r = walkFolder(tree, kFavoritesMask, WalkKind::Shortcuts, kStamp, {}, access);
  // The root comes first, its files in name order with case ignored (A.URL before b.url), then
  // each subfolder depth first; readme.txt fails the mask, and folders that give no record
  // (nothing, locked) get no header.
  const Lines expected{
      "#" + dir(),
      std::string("http://a.example/*") + kStamp + "**A.URL",
      std::string("http://b.example/*") + kStamp + "**b.url",
      "#" + dir("News"),
      std::string("http://c.example/*") + kStamp + "**c.url",
      "#" + dir("News/Deep"),
      std::string("http://d.example/*") + kStamp + "**d.url",
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.found, 5u);    // the shortcut without an address was read too
  EXPECT_EQ(r.skipped, 2u);  // the locked folder and bad.url
  EXPECT_FALSE(r.cancelled);
}

TEST_F(FolderWalk, MasksIgnoreCaseAndLinksCarryFullPaths) {
  // Matching ignores case and takes the whole name: '*' is any run, '?' one character, so "*.htm"
  // does not match "page.html".
  EXPECT_TRUE(matchesMask("PAGE.HTM", "*.htm"));
  EXPECT_FALSE(matchesMask("page.html", "*.htm"));
  EXPECT_TRUE(matchesMask("a.b.txt", "*.txt"));
  EXPECT_TRUE(matchesMask("x1.doc", "x?.doc"));
  put("Favorites/Docs/\xE4\xB8\xAD.TXT", "x");  // a name the code page cannot hold
  const WalkResult r = walkFolder(tree, "*.txt", WalkKind::Links, kStamp, {}, access);
  // The three are readme.txt, Docs' file and nothing/here.txt; lines[2] is the header of Docs.
  ASSERT_EQ(r.found, 3u);
  EXPECT_EQ(r.lines[0], "#" + dir());
  // A plain name gives the bare path as the address and the file name as the description.
  EXPECT_EQ(r.lines[1], dir() + "readme.txt*" + kStamp + "**readme.txt");
  EXPECT_EQ(r.lines[3], "file://" + dir("Docs") + "%E4%B8%AD.TXT*" + kStamp + "**?.TXT");
  // Only the one name with a replaced character is counted as renamed.
  EXPECT_EQ(r.renamed, 1u);
}

TEST_F(FolderWalk, ReadsLinksToShortcutsAndLongShortcutsButNeverAPipe) {
  const auto extra = tree / "Extra";
  // A shortcut whose address stands beyond the first read of a file.
  put("Favorites/Extra/long.url",
      "[InternetShortcut]\r\n" + std::string(200000, ';') + "\r\nURL=http://long.example/\r\n");
  // A link to a shortcut is followed and read, and the record is named after the link.
  std::filesystem::create_symlink(tree / "A.URL", extra / "alias.url");
  ASSERT_EQ(::mkfifo((extra / "pipe.url").c_str(), 0600), 0);
  // Neither the pipe nor the link to it gives a record or counts as skipped, so the walk does not
  // read from a pipe.
  std::filesystem::create_symlink(extra / "pipe.url", extra / "to-pipe.url");
  put("Favorites/Extra/line\nbreak.txt", "x");
  const WalkResult shortcuts = walkFolder(extra, kFavoritesMask, WalkKind::Shortcuts, kStamp, {}, access);
  EXPECT_EQ(shortcuts.lines, (Lines{"#" + dir("Extra"), std::string("http://a.example/*") + kStamp + "**alias.url",
                                    std::string("http://long.example/*") + kStamp + "**long.url"}));
  EXPECT_EQ(shortcuts.skipped, 0u);
  // A name with a line break still gives a record of one line.
  const WalkResult links = walkFolder(extra, "*.txt", WalkKind::Links, kStamp, {}, access);
  ASSERT_EQ(links.lines.size(), 2u);
  // The line break becomes %0A in the address and a blank in the description.
  EXPECT_EQ(links.lines[1], "file://" + dir("Extra") + "line%0Abreak.txt*" + kStamp + "**line break.txt");
}

TEST_F(FolderWalk, StaysOnTheChosenFolderSFileSystem) {
  // A file system mounted inside the tree (as /proc and /sys are inside "/"), in a mount
  // namespace of a child process so that nothing outside the test sees it.
  put("Favorites/Mounted/keep", "");
  put("Favorites/Beside/b.txt", "x");
  const auto mounted = tree / "Mounted";
  // The result comes back through a pipe because the child's mount is invisible outside its
  // namespace.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    // Mounts are made private first so the tmpfs mount does not reach the parent's namespace; exit
    // codes 3, 4 and 5 tell which step failed.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(3);
    const int fd = ::open((mounted / "m.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) ::_exit(4);
    ::close(fd);
    std::string joined;
    // The child uses the walk's own file access, so nothing of FailingAccess affects this result.
    for (const auto& line : walkFolder(tree, "*.txt", WalkKind::Links, kStamp).lines) joined += line + "\n";
    // _exit leaves the forked child without running the test framework's exit code twice.
    const bool written = ::write(out[1], joined.data(), joined.size()) == static_cast<ssize_t>(joined.size());
    ::_exit(written ? 0 : 5);
  }
  ::close(out[1]);
  std::string joined;
  char buffer[4096];
  // Reads until end of file, which comes only after the child exits, because the parent closed its
  // own write end.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) joined.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not mount a file system in its own mount namespace";
  // Beside and nothing are listed in name order, while the file on the mounted file system is not,
  // nor anything reached through the loop or out links.
  EXPECT_EQ(joined, "#" + dir() + "\n" + dir() + "readme.txt*" + kStamp + "**readme.txt\n#" + dir("Beside") + "\n" +
                        dir("Beside") + "b.txt*" + kStamp + "**b.txt\n#" + dir("nothing") + "\n" + dir("nothing") +
                        "here.txt*" + kStamp + "**here.txt\n");
}

TEST_F(FolderWalk, StopTokenEndsTheWalkAtOnceAndAddsNoSection) {
  open({{"One", {"#A"}}});
  std::stop_source stop;
  std::size_t reports = 0;
  // The progress callback asks to stop on its first report.
  const Work work(stop.get_token(), {}, [&](std::string_view, std::size_t) {
    ++reports;
    stop.request_stop();
  });
  const FolderImport import = walkFavorites(tree, work, access);
  EXPECT_TRUE(import.walk.cancelled);
  EXPECT_TRUE(import.walk.lines.empty());
  // One report shows the walk stops right after the token is set.
  EXPECT_EQ(reports, 1u);
  EXPECT_FALSE(addFolderImport(*cat, import).changed);
  EXPECT_EQ(cat->sectionCount(), 1);
  // A cancelled walk adds no Section and writes no file.
  EXPECT_FALSE(std::filesystem::exists(file(2)));
}

TEST_F(FolderWalk, AddsTheSectionNamedAfterTheFolderAndReportsTheCounts) {
  open({{"One", {"#A", "http://x*01-01-2001 00:00:00**x"}}});
  const FolderImport import = walkFavorites(tree, {}, access);
  const EditResult r = addFolderImport(*cat, import);
  ASSERT_TRUE(r.changed);
  ASSERT_EQ(r.messages.size(), 1u);
  // The counts are joined with CRLF into one message.
  EXPECT_EQ(r.messages[0], "Read files: 5\r\nNot readable, skipped: 2");
  // The new Section takes the folder's name, goes after the existing ones and becomes the one
  // shown.
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"One", "Favorites"}));
  EXPECT_EQ(index(), (Lines{" 2", "One", "Favorites"}));
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(cat->currentSection, 2);
  EXPECT_EQ(lines(2), import.walk.lines);
  EXPECT_EQ(loaded(), import.walk.lines);

  // Links on files: the same command twice gives two Sections of the same caption.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(addFolderImport(*cat, walkLinks(tree, "*.txt", {}, access)).changed);
  // caption() counts from 1 and captions() from 0, so both read the third and last Section.
  EXPECT_EQ(cat->tabs.caption(cat->tabs.count()), "Links on *.txt");
  EXPECT_EQ(cat->tabs.captions()[2], "Links on *.txt");

  // A folder without a matching file adds nothing and says nothing.
  const EditResult none = addFolderImport(*cat, walkLinks(tree, "*.xls", {}, access));
  EXPECT_FALSE(none.changed);
  EXPECT_TRUE(none.messages.empty());
}

TEST(OtherExtension, TakesABareExtensionOnly) {
  // A bare extension becomes a mask; an empty one, a leading dot, a wildcard or a blank are
  // refused.
  EXPECT_EQ(otherExtensionMask("txt"), "*.txt");
  for (const char* refused : {"", ".txt", "t*", "t xt"})
    EXPECT_EQ(otherExtensionMask(refused), std::nullopt) << refused;
}

}  // namespace
}  // namespace mevro
