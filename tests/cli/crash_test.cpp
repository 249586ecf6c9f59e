// SPDX-License-Identifier: GPL-3.0-or-later
// mevro-cli writing commands as real processes cut short: killed at random moments, and
// with every write past a size limit failing. The next command that opens the folder
// finds it exactly as before the command or as after it, and a secret Section's records
// never lie under a number whose flag reads as open.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "cli_fixture.h"
#include "core/storage/folder_lock.h"
#include "core/storage/journal.h"
#include "support/file_size_limit.h"

namespace mevro::clitest {
namespace {

using Snapshot = std::map<std::string, std::string>;

// Temporaries of killed writes and changes are not the catalogue: the next command removes
// them once no writer holds the folder.
bool isTemporary(const std::string& name) {
  return name.rfind(".mevro-journal.", 0) == 0 ||
         (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.' && name.rfind(".mevro", 0) != 0);
}

Snapshot snapshot(const fs::path& root) {
  Snapshot s;
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name == kLockFileName || isTemporary(name) || !e.is_regular_file()) continue;
    s[name] = readFile(e.path()).value_or("<unreadable>");
  }
  return s;
}

// The data folder with its pictures.
Snapshot snapshotWithPictures(const fs::path& root) {
  Snapshot s = snapshot(root);
  for (const auto& [name, content] : snapshot(root / "image")) s["image/" + name] = content;
  return s;
}

// The files in which `now` differs from both.
std::string differences(const Snapshot& now, const Snapshot& before, const Snapshot& after) {
  std::string text;
  std::set<std::string> names;
  for (const auto* s : {&now, &before, &after})
    for (const auto& [name, content] : *s) names.insert(name);
  for (const auto& name : names) {
    auto at = [&](const Snapshot& s) { return s.count(name) ? s.at(name) : std::string("<none>"); };
    if (at(now) != at(before) || at(now) != at(after))
      text += name +
              (at(now) == at(before)  ? " (as before)"
               : at(now) == at(after) ? " (as after)"
                                      : " (neither)") +
              "; ";
  }
  return text;
}

class CrashTest : public CliTest {
 protected:
  // Four Sections of a few thousand records; Section 2 is secret.
  void makeCatalogue() {
    writeCp1251("Label.son", {" 4", "One", "Two", "Three", "Four"});
    for (int n = 1; n <= 4; ++n) {
      std::vector<std::string> lines = {"#S" + std::to_string(n)};
      for (int i = 0; i < 3000; ++i)
        lines.push_back("http://example.org/" + std::to_string(n) + "/" + std::to_string(i) +
                        "*01-02-2003 04:05:06**Запись номер " + std::to_string(i));
      writeCp1251("Vkl" + std::to_string(n) + ".raz", lines);
    }
    protect({"0", "1", "0", "0"}, "pw");
    writeCp1251("pw.txt", {"pw"});
    secret = *readFile(dir / "Vkl2.raz");
  }

  // No Section file holding the secret records is under an open flag.
  void expectSecretProtected(const std::string& when) {
    KeystreamGenerator generator;
    const Lines flags = readProtectionFlags(DataFolder(dir), generator, "Vorkelmas").value_or(Lines{});
    for (int n = 1; n <= 8; ++n) {
      if (readFile(dir / ("Vkl" + std::to_string(n) + ".raz")) != secret) continue;
      const bool flagged = static_cast<std::size_t>(n) <= flags.size() && flags[static_cast<std::size_t>(n - 1)] == "1";
      EXPECT_TRUE(flagged) << when << ": the secret Section is Vkl" << n << ".raz under an open flag";
    }
  }

  // Another data folder: two Sections whose records name some of its `pictures` pictures
  // of `size` bytes each; one has the name of a picture of ours, with other content.
  fs::path makeOtherFolder(int pictures, std::size_t size) {
    const fs::path other = dir.string() + "-other";
    fs::remove_all(other);
    fs::create_directories(other / "image");
    writeFileAtomic(other / "Label.son", " 2\r\nFirst\r\nSecond\r\n");
    std::string first = "#F\r\n", second = "#S\r\n";
    for (int i = 0; i < pictures; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      writeFileAtomic(other / "image" / name, std::string(size, static_cast<char>('a' + i % 26)));
      (i % 2 ? first : second) += "http://o/" + std::to_string(i) + "*01-01-2020 10:00:00*" + name + "*o\r\n";
    }
    writeFileAtomic(other / "Vkl1.raz", first);
    writeFileAtomic(other / "Vkl2.raz", second);
    fs::create_directories(dir / "image");
    writeFileAtomic(dir / "image" / "p0.jpg", "ours");
    return other;
  }

  // Starts mevro-cli on `folder`; the caller waits for it.
  pid_t start(const fs::path& folder, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {MEVRO_CLI_BINARY, "--data-dir", folder.string(), "--password-file",
                                     (dir / "pw.txt").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Kills `pid` unless it ends within `checks` checks of whether it still runs; true when
  // it was killed.
  bool killAfter(pid_t pid, long checks) {
    int wstatus = 0;
    for (long i = 0; i < checks; ++i)
      if (waitpid(pid, &wstatus, WNOHANG) == pid) return false;
    ::kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    return true;
  }
  // Runs to the end; the exit status, -1 for a signal. `polls` counts the checks made
  // while it ran.
  int finish(pid_t pid, long* polls = nullptr) {
    int wstatus = 0;
    long n = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) ++n;
    if (polls) *polls = n;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }

  std::string secret;
};

TEST_F(CrashTest, CommandsKilledAtRandomMomentsLeaveTheFolderBeforeOrAfter) {
  makeCatalogue();
  const std::vector<std::vector<std::string>> commands = {
      {"move-section", "2", "right"}, {"new-subsection", "1", "Sub"}, {"delete-section", "1"},
      {"move-section", "3", "left"},  {"new-section", "Новый"},       {"rename-section", "2", "Renamed"},
      {"move-section", "1", "right"}, {"new-section", "Another"}};
  std::mt19937 random(20260101);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  const fs::path copy = dir.string() + "-after";
  int kills = 0;
  int midChange = 0;  // kills that left a change for the next start to finish
  for (int round = 0; round < 48 && std::chrono::steady_clock::now() < deadline; ++round) {
    auto args = commands[static_cast<std::size_t>(round) % commands.size()];
    if (args[0] == "new-subsection") args[2] += std::to_string(round);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + args[0] + " " + args[1]);

    // The folder after: the same command, run to its end on a copy.
    fs::remove_all(copy);
    fs::copy(dir, copy, fs::copy_options::recursive);
    const Snapshot before = snapshot(dir);
    long polls = 0;
    if (finish(start(copy, args), &polls) != 0) continue;
    const Snapshot after = snapshot(copy);

    // The same command killed after a random number of checks of whether it still runs.
    const pid_t pid = start(dir, args);
    if (killAfter(pid, std::uniform_int_distribution<long>(0, polls + polls / 4)(random))) ++kills;
    expectSecretProtected("after the kill");
    if (!unfinishedChange(DataFolder(dir)).empty()) ++midChange;

    // The next command that opens the folder finishes or undoes what was cut short.
    EXPECT_EQ(finish(start(dir, {"sections"})), 0);
    const Snapshot now = snapshot(dir);
    EXPECT_TRUE(now == before || now == after) << "neither before nor after: " << differences(now, before, after);
    EXPECT_TRUE(unfinishedChange(DataFolder(dir)).empty());
    expectSecretProtected("after the next start");
  }
  EXPECT_GE(kills, 12);
  std::printf("%d kills, %d of them in the middle of a change\n", kills, midChange);
  fs::remove_all(copy);

  // A writing command removes what killed writes left behind.
  ASSERT_EQ(finish(start(dir, {"rename-section", "1", "Last"})), 0);
  EXPECT_TRUE(leftoverTemporaries(DataFolder(dir)).empty());
}

TEST_F(CrashTest, LoadFromKilledAtRandomMomentsBringsAllItsSectionsAndPicturesOrNone) {
  makeCatalogue();
  const fs::path other = makeOtherFolder(200, 2000);
  // Every round starts from the same folder; the folder after comes from one full run.
  const fs::path pristine = dir.string() + "-before";
  fs::remove_all(pristine);
  fs::copy(dir, pristine, fs::copy_options::recursive);
  const Snapshot before = snapshotWithPictures(dir);
  long polls = 0;
  ASSERT_EQ(finish(start(dir, {"load-from", other.string()}), &polls), 0);
  const Snapshot after = snapshotWithPictures(dir);
  ASSERT_EQ(after.size(), before.size() + 200 + 2);  // p0.jpg comes as p0-1.jpg

  std::mt19937 random(20260202);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  int kills = 0;
  int cutShort = 0;  // kills that left stages or a change for the next start
  for (int round = 0; round < 24 && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir);
    fs::copy(pristine, dir, fs::copy_options::recursive);
    const pid_t pid = start(dir, {"load-from", other.string()});
    if (killAfter(pid, std::uniform_int_distribution<long>(0, polls)(random))) ++kills;
    if (!unfinishedChange(DataFolder(dir)).empty() || !leftoverTemporaries(DataFolder(dir)).empty()) ++cutShort;
    EXPECT_EQ(finish(start(dir, {"sections"})), 0);
    const Snapshot now = snapshotWithPictures(dir);
    EXPECT_TRUE(now == before || now == after)
        << "neither before nor after: " << differences(now, before, after).substr(0, 400);
  }
  EXPECT_GE(kills, 6);
  std::printf("%d kills, %d of them in the middle of the load\n", kills, cutShort);
  fs::remove_all(pristine);
  fs::remove_all(other);
}

TEST_F(CrashTest, AWriteFailingHalfwayChangesNothingAndKeepsTheSecretSectionLocked) {
  // Every write past a few bytes fails, as on a full disk: section.rin and the Section
  // files still fit, the index write or the journal does not.
  makeCatalogue();
  const Snapshot before = snapshot(dir);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"move-section", "2", "left"}, {"delete-section", "1"}, {"new-section", "X"}}) {
    SCOPED_TRACE(args[0]);
    int status = 0;
    {
      test::FileSizeLimit full(24);
      status = finish(start(dir, args));
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(snapshot(dir), before);
    expectSecretProtected("after the failure");
    EXPECT_NE(cli({"list", "Two"}).status, 0);  // no password given: still secret
  }

  // Pictures larger than what a write may hold: nothing of another folder arrives.
  const fs::path other = makeOtherFolder(3, 8000);
  const Snapshot withPictures = snapshotWithPictures(dir);
  int status = 0;
  {
    test::FileSizeLimit full(4096);
    status = finish(start(dir, {"load-from", other.string()}));
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(snapshotWithPictures(dir), withPictures);
  fs::remove_all(other);
}

}  // namespace
}  // namespace mevro::clitest
