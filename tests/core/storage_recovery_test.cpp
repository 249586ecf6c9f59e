// SPDX-License-Identifier: GPL-3.0-or-later
// What the next opener of a data folder puts right: a journal it cannot trust, the
// temporaries of killed writes, a first run cut short; and the numbers of mevro.ini and
// the lock's holder, which must tell the truth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "core/config/colour.h"
#include "core/exchange/catalogue_check.h"
#include "core/storage/catalogue.h"
#include "core/storage/data_folder.h"
#include "core/storage/folder_lock.h"
#include "core/storage/journal.h"
#include "core/storage/line_file.h"
#include "core/storage/numbers.h"
#include "core/storage/settings.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace mevro;
using mevro::test::TempDir;

namespace {

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// Every name in the folder, with the content of each file and the target of each link.
std::map<std::string, std::string> listing(const fs::path& root) {
  // Keys are paths relative to root, so two listings are equal only when the same names exist with
  // the same contents and link targets.
  std::map<std::string, std::string> files;
  // By default the iterator does not go into linked folders, so a link is listed once, by its
  // target, and nothing behind it is listed under the link's name.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    // Links are tested first because is_regular_file follows the link, and a link to a file would
    // otherwise be listed by its target's content.
    if (it->is_symlink())
      files[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      files[name] = readFile(it->path()).value_or("?");
    else
      files[name] = "<folder>";
  }
  return files;
}

TEST(Recovery, AJournalNamingFilesOutsideTheFolderOrInAnUnknownFormIsNeverFollowed) {
  // Each case appends a phase value and an action line to this start; fields are split by tabs and
  // lines end in CRLF.
  const std::string head = "Mevro journal 1\r\nabout\tx\r\nphase\t";
  // Each case is one journal and, if it has one, a link made in the data folder before recovery
  // runs.
  struct Case {
    const char* what;
    std::string journal;
    const char* link = nullptr;  // a name in the data folder that links to the outside folder
    const char* linkTo = "outside";
    bool unreadable = false;  // refused as unreadable rather than as leading out
  };
  // Cases that lead out by name, or are not a known form, are refused as unreadable; those that
  // lead out through a link, or set aside a folder, are refused with a message that nothing was
  // changed.
  const std::vector<Case> cases = {
      {"a parent folder", head + "apply-2\r\nplace\t.mevro-journal.1\t../outside/precious.txt\r\n", nullptr, "outside",
       true},
      {"a parent folder as the stage", head + "apply-2\r\nplace\t../outside/precious.txt\tVkl1.raz\r\n", nullptr,
       "outside", true},
      {"an absolute name", head + "apply-1\r\naside\t.mevro-journal.1\t" + "/tmp/outside/precious.txt\r\n", nullptr,
       "outside", true},
      {"a parent inside image", head + "apply-1\r\naside\t.mevro-journal.1\timage/../../outside/precious.txt\r\n",
       nullptr, "outside", true},
      {"a linked image folder", head + "apply-1\r\naside\t.mevro-journal.2\timage/precious.txt\r\n", "image"},
      {"a linked IMAGE folder", head + "apply-1\r\naside\t.mevro-journal.2\tIMAGE/precious.txt\r\n", "IMAGE"},
      {"a file written into a linked Image folder",
       head + "apply-2\r\nwrite\t.mevro-journal.1\tImage/planted.txt\t\r\n", "Image"},
      {"undoing through a linked image folder", head + "undo-1\r\naside\t.mevro-journal.1\timage/planted.txt\r\n",
       "image"},
      {"a new content that is a link", head + "apply-2\r\nwrite\t.mevro-journal.3\tVkl2.raz\t\r\n", ".mevro-journal.3",
       "outside/precious.txt"},
      {"a folder set aside", head + "apply-1\r\naside\t.mevro-journal.2\tlanguage\r\n"},
      {"an unknown form", "Mevro journal 9\r\nphase\tapply-2\r\n", nullptr, "outside", true},
      {"garbage", "garbage", nullptr, "outside", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("outside/precious.txt", "keep");
    dir.write("data/Vkl1.raz", "#a\r\n");
    dir.write("data/.mevro-journal.1", "new content");
    dir.write("data/language/English.lng", "x\r\n");
    // Only when the case links the lowercase image folder is that name left free for the link; the
    // IMAGE and Image links sit beside a real image folder.
    if (std::string(c.link ? c.link : "") != "image") dir.write("data/image/a.jpg", "jpg");
    // The link points to the absolute outside folder, or, for the new-content case, to
    // outside/precious.txt.
    if (c.link) fs::create_symlink(dir / c.linkTo, dir / "data" / c.link);
    dir.write("data/.mevro-journal", c.journal);
    const DataFolder folder(dir / "data");
    // The snapshot covers the whole temporary folder, outside included, and is taken after the
    // journal is in place, so only recovery's own effects could differ.
    const auto before = listing(dir.path());

    const Recovery r = recoverDataFolder(folder);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(".mevro-journal"), std::string::npos) << r.message;
    if (!c.unreadable) {
      EXPECT_NE(r.message.find("nothing was changed"), std::string::npos) << r.message;
    }
    EXPECT_EQ(listing(dir.path()), before) << "nothing is renamed, inside the folder or out";
    // The check reports the refused journal as a problem as well, so it is not silently left.
    EXPECT_FALSE(checkDataFolder(folder).problems.empty());
  }

  // The journal itself behind a link is not followed either.
  TempDir dir;
  // This journal's actions stay inside the folder; only the journal itself being a link makes
  // recovery refuse.
  dir.write("outside/journal", head + "apply-2\r\nwrite\t.mevro-journal.1\tVkl2.raz\t\r\n");
  dir.write("data/.mevro-journal.1", "x");
  fs::create_symlink(dir / "outside/journal", dir / "data/.mevro-journal");
  const auto before = listing(dir.path());
  EXPECT_FALSE(recoverDataFolder(DataFolder(dir / "data")).ok);
  EXPECT_EQ(listing(dir.path()), before);
}

TEST(Recovery, ALinkedDataFileIsMovedAsALinkAndWhatItPointsToStaysWhereItIs) {
  TempDir dir;
  dir.write("synced/Vkl2.raz", "#Linked\r\n");
  dir.write("data/Vkl1.raz", "#One\r\n");
  fs::create_symlink(dir / "synced/Vkl2.raz", dir / "data/Vkl2.raz");
  // Swapping Sections 1 and 2, cut short after both were set aside.
  dir.write("data/.mevro-journal",
            "Mevro journal 1\r\nabout\tmove\r\nphase\tapply-2\r\naside\t.mevro-journal.1\tVkl1.raz\r\n"
            "aside\t.mevro-journal.2\tVkl2.raz\r\nplace\t.mevro-journal.1\tVkl2.raz\r\n"
            "place\t.mevro-journal.2\tVkl1.raz\r\n");
  // These renames set up what the journal records after both aside steps: the real file and the
  // link now sit under stage names.
  fs::rename(dir / "data/Vkl1.raz", dir / "data/.mevro-journal.1");
  // fs::rename moves the link itself, so the stage .mevro-journal.2 is still a link to
  // synced/Vkl2.raz.
  fs::rename(dir / "data/Vkl2.raz", dir / "data/.mevro-journal.2");
  const Recovery r = recoverDataFolder(DataFolder(dir / "data"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.finishedChange, "move");
  // Placing a stage under Vkl1.raz moves the link, so the name still points into synced while its
  // target is untouched.
  EXPECT_TRUE(fs::is_symlink(dir / "data/Vkl1.raz"));
  EXPECT_EQ(dir.read("data/Vkl1.raz"), "#Linked\r\n");
  EXPECT_EQ(dir.read("data/Vkl2.raz"), "#One\r\n");
  EXPECT_EQ(dir.read("synced/Vkl2.raz"), "#Linked\r\n");
}

// A sync tool brings the journal and stages of a change cut short on another computer:
// that computer finishes it, never this one, and nothing of it is removed here (a removal
// would travel back). A journal of this computer, or one too old to say, is finished.
TEST(Recovery, OnlyTheComputerThatWroteAJournalFinishesIt) {
  // thisComputer gives the machine and boot values that a journal's origin lines are compared
  // against.
  const ComputerId here = thisComputer();
  ASSERT_FALSE(here.machine.empty()) << "no /etc/machine-id on this system";
  struct Case {
    const char* what;
    std::string originLines;
    bool finishedHere;
  } cases[] = {
      {"another computer", "machine\t0123456789abcdef0123456789abcdef\r\nboot\tfeed-beef\r\n", false},
      {"this computer after a reboot", "machine\t" + here.machine + "\r\nboot\tfeed-beef\r\n", true},
      {"a journal that does not say", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("data/Label.son", " 1\r\nLinks\r\n");
    dir.write("data/Vkl1.raz", "#Old\r\n");
    dir.write("data/.mevro-journal.1", "#New\r\n");
    // The origin lines sit between the phase and the write action; the empty case leaves a journal
    // with no machine or boot line.
    dir.write("data/.mevro-journal", "Mevro journal 1\r\nabout\tedit\r\nphase\tapply-2\r\n" + c.originLines +
                                         "write\t.mevro-journal.1\tVkl1.raz\t\r\n");
    const DataFolder folder(dir / "data");
    const auto before = listing(dir / "data");
    const CheckReport check = checkDataFolder(folder);
    // The check mentions another computer only for the journal from a different machine.
    EXPECT_EQ(mentions(check.problems, "another computer"), !c.finishedHere);
    const Recovery r = recoverDataFolder(folder);
    ASSERT_TRUE(r.ok) << r.message;
    if (c.finishedHere) {
      EXPECT_EQ(r.finishedChange, "edit");
      EXPECT_EQ(dir.read("data/Vkl1.raz"), "#New\r\n");
      EXPECT_FALSE(fs::exists(dir / "data/.mevro-journal"));
      continue;
    }
    // The foreign journal is not an error: recovery stays ok, names the change in changeElsewhere
    // and leaves every file as it was.
    EXPECT_EQ(r.changeElsewhere, "edit");
    EXPECT_EQ(listing(dir / "data"), before);
    // Changes of several files wait until that computer has finished.
    FolderChange change(folder, "new Section");
    change.write("Vkl2.raz", "#Two\r\n");
    const auto refused = change.run();
    EXPECT_FALSE(refused.done());
    EXPECT_NE(refused.message.find("another computer"), std::string::npos) << refused.message;
    EXPECT_EQ(listing(dir / "data"), before);
  }
}

// The journal a change writes names this computer and its boot.
TEST(Recovery, AJournalNamesTheComputerThatWroteIt) {
  // Records what is written under the journal's name, then passes the write on so the change still
  // completes.
  struct Recording : FileAccess {
    std::string journal;
    bool write(const fs::path& path, std::string_view content, const WriteOptions& options) override {
      if (path.filename() == ".mevro-journal") journal = content;
      return FileAccess::write(path, content, options);
    }
  } io;
  TempDir dir;
  dir.write("data/Vkl1.raz", "#One\r\n");
  FolderChange change(DataFolder(dir / "data"), "new Section");
  change.write("Vkl2.raz", "#Two\r\n");
  ASSERT_TRUE(change.run(io).done());
  const ComputerId here = thisComputer();
  ASSERT_FALSE(here.machine.empty() || here.boot.empty());
  // The machine and boot lines follow each other, each bounded by CRLF.
  EXPECT_NE(io.journal.find("\r\nmachine\t" + here.machine + "\r\nboot\t" + here.boot + "\r\n"), std::string::npos)
      << io.journal;
}

TEST(Recovery, AChangeNeverRenamesThroughALinkedPictureFolder) {
  TempDir dir;
  dir.write("outside/05-06-2004 1.jpg", "theirs");
  dir.write("data/Vkl1.raz", "#a\r\n");
  fs::create_symlink(dir / "outside", dir / "data/image");
  const auto before = listing(dir / "outside");
  FolderChange change(DataFolder(dir / "data"), "remove a picture");
  change.write("Vkl1.raz", "#b\r\n");
  // The picture's name leads through the linked image folder, so this step fails and the whole
  // change with it.
  change.setAside("image/05-06-2004 1.jpg");
  const auto result = change.run();
  EXPECT_FALSE(result.done());
  // The message names the picture's path inside the data folder, not the outside file it reaches.
  EXPECT_EQ(result.message, "Error write " + (dir / "data/image/05-06-2004 1.jpg").string());
  EXPECT_EQ(dir.read("data/Vkl1.raz"), "#a\r\n");
  EXPECT_EQ(listing(dir / "outside"), before);
  // No stage or temporary is left behind by the refused change.
  EXPECT_TRUE(leftoverTemporaries(DataFolder(dir / "data")).empty());
}

TEST(Recovery, MessagesBeforeTheCatalogueOpensSpeakTheChosenLanguage) {
  TempDir dir;
  std::string russian;
  // The test's Russian table is joined with CRLF line ends before it is written as a language
  // file.
  for (const auto& line : russianLanguageFile()) russian += line + "\r\n";
  dir.write("data/language/Russian.lng", russian);
  const DataFolder folder(dir / "data");
  EXPECT_TRUE(settingsLanguage(folder).builtin());  // no settings yet
  {
    // The catalogue is used only to write mevro.ini; settingsLanguage then reads the chosen
    // language from the folder alone.
    Catalogue cat{folder};
    cat.prefs.options = Settings::defaults();
    cat.prefs.options.set(kOptLanguage, "Russian.lng");
    ASSERT_TRUE(cat.writeSettings());
  }
  const LanguageTable language = settingsLanguage(folder);
  const std::string shown = displayPath(dir / "data");
  EXPECT_EQ(busyMessage(language, kLockHolderCli, dir / "data"),
            "Другая команда mevro-cli изменяет эту папку (" + shown + "); попробуйте снова");
  // An empty table and no holder name give the built-in English message for an unknown holder.
  EXPECT_EQ(busyMessage(LanguageTable{}, "", dir / "data"),
            "Another program is working on this folder (" + shown + "); try again");
  dir.write("data/.mevro-journal", "garbage");
  // Recovery given the chosen language puts the translated unreadable-change text before the
  // journal's shown path.
  const Recovery r = recoverDataFolder(folder, language);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            std::string(russianText(Text::UnreadableChange)) + " " + displayPath(dir / "data/.mevro-journal"));
}

TEST(Recovery, StaleTemporariesAreReportedByCheckAndRemovedByTheNextOpenerOnly) {
  TempDir dir;
  const DataFolder folder(dir.path());
  // A first-run catalogue makes this a complete data folder, so only the added names count as
  // leftovers.
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  // Each name is a leading dot, a file name of the folder, a dot and a six-character suffix, in
  // the root, language or image; a journal stage; or a temporary of the journal or of a stage.
  const std::vector<std::string> ours = {
      ".Vkl1.raz.a1B2c3",     ".Label.son.XyZ123",         ".section.rin.000000",    "language/.English.lng.q1w2e3",
      ".mevro-journal.3",     "..mevro-journal.12.Ab3dE9", "..mevro-journal.aB1cD2", "image/.05-06-2004 1.jpg.q1W2e3",
      "image/.cat.bmp.000aaa"};
  // Lookalikes that must stay: no leading dot, no suffix, files the program does not keep, and a
  // stage number that is not digits.
  const std::vector<std::string> theirs = {
      ".bashrc.backup",           ".notes.txt.abc123",      "Vkl1.raz.a1B2c3",     "language/.English.lng",
      "..mevro-journal.x.Ab3dE9", "image/05-06-2004 1.jpg", "image/cat.bmp.000aaa"};
  for (const auto& name : ours) dir.write(name, "left");
  for (const auto& name : theirs) dir.write(name, "mine");

  EXPECT_EQ(leftoverTemporaries(folder).size(), ours.size());
  const auto problems = checkDataFolder(folder).problems;
  for (const auto& name : ours) EXPECT_TRUE(mentions(problems, name)) << name;
  // A check only reports; removing is left to the next opener.
  EXPECT_TRUE(fs::exists(dir / ours[0]));  // check changes nothing

  const Recovery r = recoverDataFolder(folder);
  EXPECT_TRUE(r.ok);
  // Each of the temporaries is removed and reported, and no lookalike is touched.
  EXPECT_EQ(r.removedLeftovers.size(), ours.size());
  for (const auto& name : ours) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : theirs) EXPECT_EQ(dir.read(name), "mine") << name;
}

TEST(Recovery, AFirstRunCutShortStartsAgainAndKeepsWhatIsThere) {
  TempDir dir;
  const DataFolder folder(dir.path());
  // Killed after the settings were written, before Label.son: the lock file is there too.
  dir.write("mevro.ini", "2\r\n");
  dir.write(".mevro.lock", "");
  dir.write("language/English.lng", "partial\r\n");
  // Without Label.son or any Section file the folder still counts as new, so the first run starts
  // again.
  EXPECT_TRUE(isNewDataFolder(folder.root()));
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  // The existing mevro.ini is kept rather than replaced by defaults.
  EXPECT_EQ(dir.read("mevro.ini"), "2\r\n");
  Catalogue cat{folder};
  EXPECT_TRUE(cat.readSectionIndex().ok);
  EXPECT_TRUE(cat.loadSection(1).ok);
  // Once Label.son exists the folder is no longer new.
  EXPECT_FALSE(isNewDataFolder(folder.root()));

  // A folder with Section files but no index is not new: it reports its read error.
  TempDir other;
  // A Section file alone, even one named in lowercase, makes the folder not new.
  other.write("vkl3.raz", "#x\r\n");
  EXPECT_FALSE(isNewDataFolder(other.path()));
}

TEST(Numbers, ValuesBeyondTheRangeOfIntFallBackToTheDefault) {
  Settings s = Settings::defaults();
  // Each value is outside the range of int: too large, too small, an exponent beyond double, and a
  // long run of digits.
  for (const char* huge : {"99999999999", "-99999999999", "1e400", "999999999999999999999999999999999999999"}) {
    SCOPED_TRACE(huge);
    s.set(kOptDoubleClickAction, huge);
    s.set(kOptPictureFormat, huge);
    // Both options fall back to their default of 1 rather than to a clipped or wrapped value.
    EXPECT_EQ(s.integer(kOptDoubleClickAction), 1);
    EXPECT_EQ(s.integer(kOptPictureFormat), 1);
    s.set(kOptFontStyle, huge);
    EXPECT_FALSE(fontStyleOf(s.get(kOptFontStyle)).bold);
  }
  // The largest int itself, after a leading space, is still accepted: the bound is inclusive.
  s.set(kOptDefaultCommand, " 2147483647");
  EXPECT_EQ(s.integer(kOptDefaultCommand), 2147483647);

  // Spaces around the number are trimmed and a sign is allowed; empty, non-digit, trailing junk,
  // 101 above the bound, an overflowing value, a lone sign or two numbers give no value.
  EXPECT_EQ(parseBoundedInt(" 42 ", 0, 100), 42);
  EXPECT_EQ(parseBoundedInt("-7", -10, 10), -7);
  for (const char* bad : {"", "x", "4x", "101", "99999999999999999999", "-", "1 2"})
    EXPECT_FALSE(parseBoundedInt(bad, 0, 100)) << bad;
}

TEST(FolderLockTruth, AHolderThatHasNotNamedItselfOrIsGoneIsNeverCalledTheWindow) {
  TempDir dir;
  const fs::path lockFile = dir / std::string(kLockFileName);
  // A name left by a killed window: nobody holds the lock, so the next taker gets it.
  dir.write(std::string(kLockFileName), "window 2147483646\n");
  // cli keeps the lock for the rest of the test, so each probe below finds the folder busy.
  auto cli = FolderLock::tryAcquire(dir.path(), kLockHolderCli);
  ASSERT_TRUE(cli.held());
  // The file names a window that is gone, or nobody yet (a taker writes its name right
  // after taking the lock): a refused writer is not told that the window is open.
  for (const char* text : {"window 2147483646\n", ""}) {
    // Only the file's text changes; the lock stays with cli.
    std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << text;
    const auto probe = FolderLock::tryAcquire(dir.path(), kLockHolderCli);
    EXPECT_EQ(probe.state(), FolderLock::State::Busy);
    // The probe gives no holder name for either text, so its message cannot claim that the window
    // is open.
    EXPECT_EQ(probe.holder(), "");
    EXPECT_EQ(probe.message().find("Mevro is open"), std::string::npos) << probe.message();
  }
}

TEST(FolderLockTruth, AWriterWaitsForAnotherCommandButNeverForTheWindow) {
  TempDir dir;
  {
    auto first = FolderLock::tryAcquire(dir.path(), kLockHolderCli);
    ASSERT_TRUE(first.held());
    FolderLock::State got = FolderLock::State::Failed;
    // The waiter blocks in acquire with a 60-second limit; the release lets it take the lock, and
    // join makes got safe to read.
    std::thread waiter(
        [&] { got = FolderLock::acquire(dir.path(), kLockHolderCli, std::chrono::seconds(60)).state(); });
    first.release();
    waiter.join();
    EXPECT_EQ(got, FolderLock::State::Held);
  }
  auto window = FolderLock::tryAcquire(dir.path(), kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const auto started = std::chrono::steady_clock::now();
  // A command that meets the window is refused at once instead of waiting out the limit: well
  // under 30 seconds pass, against a 60-second limit.
  const auto refused = FolderLock::acquire(dir.path(), kLockHolderCli, std::chrono::seconds(60));
  EXPECT_EQ(refused.state(), FolderLock::State::Busy);
  EXPECT_NE(refused.message().find("Mevro is open"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}
