// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing the user has is written over: files that cannot be written in place or could not
// be read, symbolic links to data files, and the write errors of every whole-file write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>

#include "core/config/browser_page.h"
#include "core/editing/record_dialog_ops.h"
#include "core/editing/section_ops.h"
#include "core/exchange/catalogue_check.h"
#include "core/secret/protection.h"
#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"
#include "core/storage/text_buffer.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace mevro {
namespace {
namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::TempDir;
using test::Unprivileged;

int entryCount(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(SafeWrite, AFileTheUserMayNotWriteIsNotReplaced) {
  TempDir dir;
  const std::string old = "#Old\r\n";
  dir.write("Vkl1.raz", old);
  ::chmod((dir / "Vkl1.raz").c_str(), 0444);
  Catalogue cat{DataFolder(dir.path())};
  Outcome saved;
  {
    Unprivileged user(dir.path(), {dir / "Vkl1.raz"});
    ASSERT_TRUE(cat.loadSection(1).ok);
    cat.section.change([](LineList& l) { l.push_back("#New"); });
    // The folder is the user's, so a rename would replace the file: the file's own
    // permissions must stop the write all the same.
    errno = 0;
    EXPECT_FALSE(writeFileAtomic(dir / "Vkl1.raz", "x"));
    EXPECT_EQ(errno, EACCES);
    saved = cat.saveSection(1);
  }
  EXPECT_EQ(saved.message, "Error write " + (dir / "Vkl1.raz").string());
  EXPECT_TRUE(cat.section.modified());
  EXPECT_EQ(dir.read("Vkl1.raz"), old);
  EXPECT_EQ(entryCount(dir.path()), 1) << "no temporary file is left behind";
}

TEST(SafeWrite, ALinkedDataFileStaysALinkAndItsTargetTakesTheChange) {
  TempDir dir;
  dir.write("synced/Vkl1.raz", "#Old\r\n");
  dir.write("synced/Label.son", " 1\r\nOld\r\n");
  fs::create_directories(dir / "data");
  // One relative link, one absolute, one through a chain of two links.
  fs::create_symlink("../synced/Vkl1.raz", dir / "data" / "Vkl1.raz");
  fs::create_symlink(dir / "synced" / "Label.son", dir / "data" / "index-link");
  fs::create_symlink("index-link", dir / "data" / "Label.son");
  Catalogue cat{DataFolder(dir / "data")};
  ASSERT_TRUE(cat.loadSection(1).ok);
  cat.section.change([](LineList& l) { l.push_back("#New"); });
  ASSERT_TRUE(cat.saveSection(1).ok);
  cat.tabs.setCaptions({"New"});
  ASSERT_TRUE(cat.writeSectionIndex().ok);

  EXPECT_TRUE(fs::is_symlink(dir / "data" / "Vkl1.raz"));
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "Label.son"));
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "index-link"));
  EXPECT_EQ(dir.read("synced/Vkl1.raz"), "#Old\r\n#New\r\n");
  EXPECT_EQ(dir.read("synced/Label.son"), " 1\r\nNew\r\n");
  EXPECT_EQ(entryCount(dir / "data"), 3);
  EXPECT_EQ(entryCount(dir / "synced"), 2);

  // A dangling link names the file the first save creates.
  fs::create_symlink("../synced/Vkl2.raz", dir / "data" / "Vkl2.raz");
  cat.section.markModified();
  ASSERT_TRUE(cat.saveSection(2).ok);
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "Vkl2.raz"));
  EXPECT_EQ(dir.read("synced/Vkl2.raz"), "#Old\r\n#New\r\n");
}

TEST(SectionFile, AFileThatCouldNotBeReadIsReadOnlyAndNeverWrittenOver) {
  // Write-only for the user: a save could replace it, a load cannot read it.
  TempDir dir;
  const std::string secret = "#Mine\r\nkept*01-01-2001 00:00:00**\r\n";
  dir.write("Vkl1.raz", "#Here\r\n");
  dir.write("Vkl2.raz", secret);
  ::chmod((dir / "Vkl2.raz").c_str(), 0222);
  Catalogue cat{DataFolder(dir.path())};
  cat.tabs.setCaptions({"One", "Two"});
  {
    Unprivileged user(dir.path(), {dir / "Vkl2.raz"});
    ASSERT_TRUE(cat.loadSection(1).ok);
    // Another Section's file is read before it is written into.
    RecordRequest add;
    add.targetSection = 2;
    add.subsection = "Mine";
    add.address = "http://x.example/";
    EXPECT_EQ(applyRecordDialog(cat, add).outcome.message, "Error read " + (dir / "Vkl2.raz").string());
    EXPECT_FALSE(addSubsectionToSectionFile(cat, 2, "New"));

    cat.section.clearModified();
    const Outcome loaded = cat.loadSection(2);
    cat.currentSection = 2;
    EXPECT_EQ(loaded.message, "Error read " + (dir / "Vkl2.raz").string());
    EXPECT_TRUE(cat.section.readOnly());
    EXPECT_TRUE(cat.section.lines().empty()) << "Section 1's lines are not shown under Section 2";
    EXPECT_EQ(cat.readOnlyReason(), "Read only: Error read " + (dir / "Vkl2.raz").string());
    EXPECT_FALSE(cat.section.change([](LineList& l) { l.push_back("#Lost"); }));
    EXPECT_FALSE(cat.section.markModified());
    EXPECT_TRUE(cat.saveSection(2).ok);
  }
  ::chmod((dir / "Vkl2.raz").c_str(), 0644);
  EXPECT_EQ(dir.read("Vkl2.raz"), secret);

  // A readable Section is writable again; a missing file is no reason for read-only.
  ASSERT_TRUE(cat.loadSection(1).ok);
  EXPECT_FALSE(cat.section.readOnly());
  EXPECT_FALSE(cat.loadSection(3).ok);
  EXPECT_FALSE(cat.section.readOnly());
  EXPECT_EQ(cat.readOnlyReason(), "");
}

// A large Section is held as the file's own pages under a lease; another program that
// cuts the file short meanwhile waits until the pages are copied, and the Section loses
// nothing: every line still reads as loaded, and a save writes them all back. A file that
// is open for writing elsewhere, or that belongs to another user, is read instead.
TEST(SectionFile, ALargeSectionCutShortByAnotherProgramKeepsEveryRecord) {
  TempDir dir;
  std::string text = "#Big\r\n";
  for (int i = 0; text.size() < kLeaseFrom + 4096; ++i)
    text += "http://example.org/" + std::to_string(i) + "*01-01-2001 00:00:00**record " + std::to_string(i) + "\r\n";
  dir.write("Vkl1.raz", text);
  const auto path = dir / "Vkl1.raz";
  ::chmod(path.c_str(), 0644);  // readable by the other user below
  Catalogue cat{DataFolder(dir.path())};
  {
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(cat.loadSection(1).ok);
    ::close(writer);
    const TextBuffer* bytes = cat.section.lines().unchangedFileText();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->leased(), nullptr) << "a file open for writing elsewhere is read";
    EXPECT_EQ(bytes->view(), text);
  }
  if (::geteuid() == 0) {
    Unprivileged user(dir.path(), {path});
    ASSERT_TRUE(cat.loadSection(1).ok);
    const TextBuffer* bytes = cat.section.lines().unchangedFileText();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->leased(), nullptr) << "a file of another owner is read";
    EXPECT_EQ(bytes->view(), text);
  }

  ASSERT_TRUE(cat.loadSection(1).ok);
  const LineList& lines = cat.section.lines();
  const TextBuffer* bytes = lines.unchangedFileText();
  ASSERT_NE(bytes, nullptr);
  ASSERT_NE(bytes->leased(), nullptr);
  EXPECT_TRUE(bytes->leased()->stillMapped());
  std::vector<std::string_view> pieces;
  lines.forEachSavedPiece([&](std::string_view piece) { pieces.push_back(piece); });
  EXPECT_EQ(pieces, std::vector<std::string_view>{bytes->view()}) << "saved as one piece of the file's own pages";

  const pid_t cutter = ::fork();
  ASSERT_GE(cutter, 0);
  if (cutter == 0) _exit(::truncate(path.c_str(), 0) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(cutter, &status, 0), cutter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_FALSE(bytes->leased()->stillMapped());
  EXPECT_EQ(bytes->view(), text);

  ASSERT_TRUE(cat.section.change([](LineList& l) { l.push_back("http://added.example/*01-01-2001 00:00:00**added"); }));
  ASSERT_TRUE(cat.saveSection(1).ok);
  EXPECT_EQ(dir.read("Vkl1.raz"), text + "http://added.example/*01-01-2001 00:00:00**added\r\n");
}

TEST(Settings, CommandsAreReadWithoutSettingsAndAFileNotReadIsNotWritten) {
  const std::string commands = "Mevro commands\r\nxterm#Null#MAX#Null\r\n";
  const std::string settings = "2\r\nEnglish(Default)\r\n";
  struct Case {
    const char* name;
    bool settingsThere, settingsReadable, commandsReadable;
    const char* readError;   // file named by the read outcome, "" for success
    const char* writeError;  // file named by the write outcome, "" for success
  };
  const Case cases[] = {
      {"mevro.ini missing", false, false, true, "mevro.ini", ""},
      {"mevro.ini unreadable", true, false, true, "mevro.ini", "mevro.ini"},
      {"mevrocmd.ini unreadable", true, true, false, "mevrocmd.ini", "mevrocmd.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.settingsThere) dir.write("mevro.ini", settings);
    dir.write("mevrocmd.ini", commands);
    if (!c.settingsReadable && c.settingsThere) ::chmod((dir / "mevro.ini").c_str(), 0222);
    if (!c.commandsReadable) ::chmod((dir / "mevrocmd.ini").c_str(), 0222);
    Catalogue cat{DataFolder(dir.path())};
    Outcome read, written;
    {
      Unprivileged user(dir.path(), {c.settingsReadable ? fs::path() : dir / "mevro.ini",
                                     c.commandsReadable ? fs::path() : dir / "mevrocmd.ini"});
      read = cat.readSettings();
      if (c.commandsReadable) {
        EXPECT_EQ(cat.prefs.commands, (Lines{"Mevro commands", "xterm#Null#MAX#Null"}));
      }
      cat.prefs.commands.push_back("added#Null#MAX#Null");
      cat.prefs.options.set(kOptDoubleClickAction, "3");
      written = cat.writeSettings();
    }
    EXPECT_EQ(read.message, *c.readError ? "Error read " + (dir / c.readError).string() : "");
    EXPECT_EQ(written.message, *c.writeError ? "Error write " + (dir / c.writeError).string() : "");
    ::chmod((dir / "mevro.ini").c_str(), 0644);
    ::chmod((dir / "mevrocmd.ini").c_str(), 0644);
    const bool settingsKept = !c.settingsReadable && c.settingsThere;
    EXPECT_EQ(settingsKept ? dir.read("mevro.ini") : readLines(dir / "mevro.ini").value().front(),
              settingsKept ? settings : "3");
    EXPECT_EQ(dir.read("mevrocmd.ini"), c.commandsReadable ? commands + "added#Null#MAX#Null\r\n" : commands);
  }
}

TEST(Settings, WriteErrorsOfTheIndexSettingsAndCommandsNameTheirFileAndKeepTheOldOne) {
  TempDir dir;
  dir.write("Label.son", " 1\r\nOld\r\n");
  dir.write("mevro.ini", "1\r\n");
  dir.write("mevrocmd.ini", "Mevro commands\r\n");
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.readSectionIndex().ok);
  ASSERT_TRUE(cat.readSettings().ok);
  // mevro.ini holds a few hundred bytes: a limit above that fails only a long command file.
  const auto size = Settings::defaults().entries.size() * 16;
  cat.prefs.commands.push_back(std::string(size * 2, 'c'));
  cat.tabs.setCaptions({std::string(size * 2, 'n')});
  Outcome index, commandsOnly, both;
  {
    FileSizeLimit full(size);
    index = cat.writeSectionIndex();
    commandsOnly = cat.writeSettings();
  }
  cat.prefs.options.set(kOptFontName, std::string(size * 2, 'f'));
  {
    FileSizeLimit full(size);
    both = cat.writeSettings();
  }
  EXPECT_EQ(index.message, "Error write " + (dir / "Label.son").string());
  EXPECT_EQ(commandsOnly.message, "Error write " + (dir / "mevrocmd.ini").string());
  EXPECT_EQ(both.message, "Error write " + (dir / "mevro.ini").string());
  EXPECT_EQ(dir.read("Label.son"), " 1\r\nOld\r\n");
  EXPECT_EQ(dir.read("mevrocmd.ini"), "Mevro commands\r\n");
  EXPECT_EQ(entryCount(dir.path()), 3);
}

TEST(DataFolder, NamedFilesAreFoundWhateverTheirCaseAndNeverOutsideTheirFolder) {
  TempDir dir;
  dir.write("language/RUSSIAN.LNG", "Zero\r\n");
  dir.write("image/05-06-2004 1.JPG", "jpg");
  dir.write("brw/FireFox.BRW", "x");
  const DataFolder folder(dir.path());
  EXPECT_EQ(folder.languageFile("Russian.lng"), dir / "language" / "RUSSIAN.LNG");
  EXPECT_EQ(folder.picturePath("05-06-2004 1.jpg"), dir / "image" / "05-06-2004 1.JPG");
  EXPECT_EQ(folder.browserFile("firefox.brw"), dir / "brw" / "FireFox.BRW");
  for (const char* bad : {"", "..", "../mevro.ini", "a/b.brw", "/etc/passwd"}) {
    EXPECT_FALSE(folder.languageFile(bad)) << bad;
    EXPECT_FALSE(folder.browserFile(bad)) << bad;
  }

  Catalogue cat{folder};
  cat.prefs.options = Settings::defaults();
  cat.prefs.options.set(kOptLanguage, "Russian.lng");
  cat.loadLanguage();
  EXPECT_EQ(cat.prefs.language.text(Text::FileMenu), "Zero");
  // Setting 10 is a file of brw/, never a path leading out of it.
  dir.write("mevro-outside.brw", "Outside\r\n/bin/outside\r\nOutside\r\n");
  cat.prefs.options.set(kOptBrowser, "../mevro-outside.brw");
  EXPECT_FALSE(loadBrowserDefinition(cat));
  EXPECT_NE(cat.prefs.browser.name, "Outside");
}

TEST(DataFolder, ARelativeFolderIsMadeAbsolute) {
  const fs::path cwd = fs::current_path();
  EXPECT_EQ(resolveDataFolder(std::string("rel/dir"), nullptr, nullptr, "/h"), cwd / "rel" / "dir");
  EXPECT_EQ(resolveDataFolder(std::nullopt, "./e/../f", nullptr, "/h"), cwd / "f");
  EXPECT_EQ(resolveDataFolder(std::nullopt, nullptr, "x", "/h"), cwd / "x" / "mevro");
}

// Runs `read` on a thread of its own; true when it returned within a few seconds. A read
// that still waits for a writer of the FIFO `fifo` is then given one, so that it ends.
bool returnsWithoutWaiting(const fs::path& fifo, const std::function<void()>& read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

TEST(SafeRead, AFifoUnderADataFileNameIsRefusedAtOnceAsAnUnreadableFile) {
  TempDir dir;
  for (const char* name : {"Vkl1.raz", "Label.son", "mevro.ini", "fifo"})
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "Vkl2.raz");
  Catalogue cat{DataFolder(dir.path())};
  Outcome index, section, linked, settings;
  EXPECT_TRUE(returnsWithoutWaiting(dir / "Label.son", [&] { index = cat.readSectionIndex(); }));
  EXPECT_EQ(index.message, "Error read " + (dir / "Label.son").string());
  EXPECT_TRUE(returnsWithoutWaiting(dir / "Vkl1.raz", [&] { section = cat.loadSection(1); }));
  EXPECT_EQ(section.message, "Error read " + (dir / "Vkl1.raz").string());
  EXPECT_TRUE(cat.section.readOnly()) << "what could not be read is never written over";
  EXPECT_TRUE(returnsWithoutWaiting(dir / "fifo", [&] { linked = cat.loadSection(2); }));
  EXPECT_EQ(linked.message, "Error read " + (dir / "Vkl2.raz").string());
  EXPECT_TRUE(returnsWithoutWaiting(dir / "mevro.ini", [&] { settings = cat.readSettings(); }));
  EXPECT_FALSE(settings.ok);

  // Every shared reader, the leased one included.
  const fs::path fifo = dir / "fifo";
  std::vector<bool> read;
  EXPECT_TRUE(returnsWithoutWaiting(fifo, [&] {
    read = {readFile(fifo).has_value(),       readLines(fifo).has_value(),      readNonBlankLines(fifo).has_value(),
            readFileBuffer(fifo).has_value(), loadFileBuffer(fifo).has_value(), SectionText::open(fifo).has_value()};
  }));
  EXPECT_EQ(read, std::vector<bool>(6, false));

  // A file the user names for one command may be a pipe (a shell's <(...)): it is read.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "pw\n", 3), 3);
  ::close(ends[1]);
  EXPECT_EQ(readInputFile("/proc/self/fd/" + std::to_string(ends[0])), "pw\n");
  ::close(ends[0]);
  EXPECT_FALSE(readInputFile(dir.path()));
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Permissions, WhatTheProgramCreatesIsItsOwnersAloneAndARewriteKeepsTheFilesMode) {
  TempDir dir;
  const DataFolder folder(dir / "parent" / "data");
  const mode_t umask = ::umask(022);
  const bool created = createFirstRunCatalogue(folder).ok;
  ::umask(umask);
  ASSERT_TRUE(created);
  EXPECT_EQ(modeOf(folder.root()), 0700u);
  for (const auto& entry : fs::recursive_directory_iterator(folder.root()))
    EXPECT_EQ(modeOf(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();

  Catalogue cat{folder};
  ASSERT_TRUE(cat.readSectionIndex().ok);
  ASSERT_TRUE(cat.readSettings().ok);
  ASSERT_TRUE(cat.loadSection(1).ok);
  // The user's own modes stay, through a plain save and through a change of several files.
  ::chmod((dir / "parent/data/Vkl1.raz").c_str(), 0644);
  ::chmod((dir / "parent/data/Label.son").c_str(), 0640);
  cat.section.change([](LineList& l) { l.push_back("#More"); });
  ASSERT_TRUE(cat.saveSection(1).ok);
  ASSERT_TRUE(newSection(cat, "Two").changed);
  EXPECT_EQ(modeOf(dir / "parent/data/Vkl1.raz"), 0644u);
  EXPECT_EQ(modeOf(dir / "parent/data/Label.son"), 0640u);
  EXPECT_EQ(modeOf(dir / "parent/data/Vkl2.raz"), 0600u);

  // A Section marked secret, or saved while secret, is its owner's alone.
  cat.currentSection = 1;
  ASSERT_TRUE(setCurrentSectionSecret(cat, true).ok);
  EXPECT_EQ(modeOf(dir / "parent/data/Vkl1.raz"), 0600u);
  ::chmod((dir / "parent/data/Vkl2.raz").c_str(), 0644);
  cat.tabs.setSecret(2, true);
  cat.section.setLocked(false);
  ASSERT_TRUE(cat.loadSection(2).ok);
  cat.currentSection = 2;
  cat.section.change([](LineList& l) { l.push_back("#Private"); });
  ASSERT_TRUE(cat.saveSection(2).ok);
  EXPECT_EQ(modeOf(dir / "parent/data/Vkl2.raz"), 0600u);

  // The check says where others may still read.
  KeystreamGenerator generator;
  ASSERT_TRUE(writeProtectionFile(cat, generator).ok);
  EXPECT_TRUE(checkDataFolder(folder).ok()) << checkDataFolder(folder).problems.front();
  ::chmod(folder.root().c_str(), 0755);
  ::chmod((dir / "parent/data/Vkl2.raz").c_str(), 0640);
  const auto problems = checkDataFolder(folder).problems;
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "The data folder " + folder.root().string() +
                             " may be read by other users (permissions 0755; chmod 700 makes it yours alone)");
  EXPECT_EQ(problems[1],
            "Vkl2.raz holds a secret Section but other users may read it (permissions 0640; chmod 600 makes it yours "
            "alone)");
}

}  // namespace
}  // namespace mevro
