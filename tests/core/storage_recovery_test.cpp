// What the next opener of a data folder puts right: a journal it cannot trust, the
// temporaries of killed writes, a first run cut short; and the numbers of mevro.ini and
// the lock's holder, which must tell the truth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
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

TEST(Recovery, AJournalNamingFilesOutsideTheFolderOrInAnUnknownFormIsNeverFollowed) {
  TempDir dir;
  dir.write("outside/victim", "keep");
  dir.write("data/Vkl1.raz", "#a\r\n");
  const DataFolder folder(dir / "data");
  for (const char* journal :
       {"Mevro journal 1\r\nabout\tx\r\nphase\tapply-2\r\nplace\t.mevro-journal.1\t../outside/victim\r\n",
        "Mevro journal 1\r\nabout\tx\r\nphase\tapply-2\r\nplace\t../outside/victim\tVkl1.raz\r\n",
        "Mevro journal 9\r\nphase\tapply-2\r\n", "garbage"}) {
    dir.write("data/.mevro-journal.1", "evil");
    dir.write("data/.mevro-journal", journal);
    const Recovery r = recoverDataFolder(folder);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(".mevro-journal"), std::string::npos) << r.message;
    EXPECT_EQ(dir.read("outside/victim"), "keep");
    EXPECT_EQ(dir.read("data/Vkl1.raz"), "#a\r\n");
    EXPECT_TRUE(mentions(checkDataFolder(folder).problems, "(unreadable)"));
  }
}

TEST(Recovery, MessagesBeforeTheCatalogueOpensSpeakTheChosenLanguage) {
  TempDir dir;
  std::string russian;
  for (const auto& line : russianLanguageFile()) russian += line + "\r\n";
  dir.write("data/language/Russian.lng", russian);
  const DataFolder folder(dir / "data");
  EXPECT_TRUE(settingsLanguage(folder).builtin());  // no settings yet
  {
    Catalogue cat{folder};
    cat.prefs.options = Settings::defaults();
    cat.prefs.options.set(kOptLanguage, "Russian.lng");
    ASSERT_TRUE(cat.writeSettings());
  }
  const LanguageTable language = settingsLanguage(folder);
  const std::string shown = displayPath(dir / "data");
  EXPECT_EQ(busyMessage(language, kLockHolderCli, dir / "data"),
            "Другая команда mevro-cli изменяет эту папку (" + shown + "); попробуйте снова");
  EXPECT_EQ(busyMessage(LanguageTable{}, "", dir / "data"),
            "Another program is working on this folder (" + shown + "); try again");
  dir.write("data/.mevro-journal", "garbage");
  const Recovery r = recoverDataFolder(folder, language);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, std::string(russianText(Text::UnreadableChange)) + " " + displayPath(dir / "data/.mevro-journal"));
}

TEST(Recovery, StaleTemporariesAreReportedByCheckAndRemovedByTheNextOpenerOnly) {
  TempDir dir;
  const DataFolder folder(dir.path());
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  const std::vector<std::string> ours = {".Vkl1.raz.a1B2c3", ".Label.son.XyZ123", ".section.rin.000000",
                                         "language/.English.lng.q1w2e3", ".mevro-journal.3"};
  const std::vector<std::string> theirs = {".bashrc.backup", ".notes.txt.abc123", "Vkl1.raz.a1B2c3",
                                           "language/.English.lng"};
  for (const auto& name : ours) dir.write(name, "left");
  for (const auto& name : theirs) dir.write(name, "mine");

  EXPECT_EQ(leftoverTemporaries(folder).size(), ours.size());
  const auto problems = checkDataFolder(folder).problems;
  for (const auto& name : ours) EXPECT_TRUE(mentions(problems, name)) << name;
  EXPECT_TRUE(fs::exists(dir / ours[0]));  // check changes nothing

  const Recovery r = recoverDataFolder(folder);
  EXPECT_TRUE(r.ok);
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
  EXPECT_TRUE(isNewDataFolder(folder.root()));
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  EXPECT_EQ(dir.read("mevro.ini"), "2\r\n");
  Catalogue cat{folder};
  EXPECT_TRUE(cat.readSectionIndex().ok);
  EXPECT_TRUE(cat.loadSection(1).ok);
  EXPECT_FALSE(isNewDataFolder(folder.root()));

  // A folder with Section files but no index is not new: it reports its read error.
  TempDir other;
  other.write("vkl3.raz", "#x\r\n");
  EXPECT_FALSE(isNewDataFolder(other.path()));
}

TEST(Numbers, ValuesBeyondTheRangeOfIntFallBackToTheDefault) {
  Settings s = Settings::defaults();
  for (const char* huge : {"99999999999", "-99999999999", "1e400", "999999999999999999999999999999999999999"}) {
    SCOPED_TRACE(huge);
    s.set(kOptDoubleClickAction, huge);
    s.set(kOptPictureFormat, huge);
    EXPECT_EQ(s.integer(kOptDoubleClickAction), 1);
    EXPECT_EQ(s.integer(kOptPictureFormat), 1);
    s.set(kOptFontStyle, huge);
    EXPECT_FALSE(fontStyleOf(s.get(kOptFontStyle)).bold);
  }
  s.set(kOptDefaultCommand, " 2147483647");
  EXPECT_EQ(s.integer(kOptDefaultCommand), 2147483647);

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
  auto cli = FolderLock::tryAcquire(dir.path(), kLockHolderCli);
  ASSERT_TRUE(cli.held());
  // The file names a window that is gone, or nobody yet (a taker writes its name right
  // after taking the lock): a refused writer is not told that the window is open.
  for (const char* text : {"window 2147483646\n", ""}) {
    std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << text;
    const auto probe = FolderLock::tryAcquire(dir.path(), kLockHolderCli);
    EXPECT_EQ(probe.state(), FolderLock::State::Busy);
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
    std::thread waiter([&] { got = FolderLock::acquire(dir.path(), kLockHolderCli, std::chrono::seconds(60)).state(); });
    first.release();
    waiter.join();
    EXPECT_EQ(got, FolderLock::State::Held);
  }
  auto window = FolderLock::tryAcquire(dir.path(), kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const auto started = std::chrono::steady_clock::now();
  const auto refused = FolderLock::acquire(dir.path(), kLockHolderCli, std::chrono::seconds(60));
  EXPECT_EQ(refused.state(), FolderLock::State::Busy);
  EXPECT_NE(refused.message().find("Mevro is open"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}
