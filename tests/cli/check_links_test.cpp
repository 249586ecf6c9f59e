// SPDX-License-Identifier: GPL-3.0-or-later
// mevro-cli check-links against a web server on 127.0.0.1 that the test starts.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli/cli_fixture.h"
#include "core/linkcheck/link_result.h"
#include "core/storage/folder_lock.h"
#include "support/link_server.h"

namespace mevro::clitest {
namespace {

using test::LinkServer;

// Each test runs on a catalogue of two Sections whose addresses point at one LinkServer shared by
// the whole suite, so the address helpers can be static.
class CheckLinks : public CliTest {
 protected:
  static void SetUpTestSuite() { server = new LinkServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // The base SetUp has to run first, because it sets dir; the files written here then replace its
  // Label.son and first two Section files. Vkl1 gets two Subsections with ok() twice, and Vkl2
  // gets one record.
  void SetUp() override {
    CliTest::SetUp();
    writeCp1251("Label.son", {" 2", "Сеть", "Личное"});
    writeCp1251("Vkl1.raz", {"#Хорошие", record(ok()), record(moved()), record("mailto:ivan@mail.ru"), "#Плохие",
                             record(missing()), record(ok())});
    writeCp1251("Vkl2.raz", {"#Тайное", record(hidden())});
  }

  // A record line is address*date*picture*description, here with no picture, the layout the base
  // fixture's records use.
  static std::string record(const std::string& address) { return address + "*03-27-2004 18:05:09**Описание"; }
  static std::string ok() { return server->http("/ok"); }
  static std::string moved() { return server->http("/moved"); }
  static std::string missing() { return server->http("/missing"); }
  // The same path as ok() with a query added, so it is a distinct address with the same answer.
  static std::string hidden() { return server->http("/ok?hidden"); }

  // Reads back the results file that the last run of mevro-cli left in the data folder.
  LinkResults kept() const { return loadLinkResults(DataFolder(dir)); }

  static LinkServer* server;
};
LinkServer* CheckLinks::server = nullptr;

TEST_F(CheckLinks, EveryRecordGetsARowAndTheResultsAreKept) {
  const CliRun run = cli({"check-links"});
  // Exit status 3 means the run finished but at least one link is not fine.
  EXPECT_EQ(run.status, 3) << run.err;  // one link is dead, one moved
  // Columns are Section number, Subsection, address, state, HTTP code and final address. The final
  // address is filled only for a moved link, and the rows follow the file order, duplicates
  // included.
  const std::vector<std::string> expected = {
      "1\tХорошие\t" + ok() + "\tok\t200\t",
      "1\tХорошие\t" + moved() + "\tmoved\t200\t" + ok(),
      "1\tХорошие\tmailto:ivan@mail.ru\tnot-checked\t0\t",
      "1\tПлохие\t" + missing() + "\tdead\t404\t",
      "1\tПлохие\t" + ok() + "\tok\t200\t",
      "2\tТайное\t" + hidden() + "\tok\t200\t",
  };
  EXPECT_EQ(run.outLines(), expected);
  const LinkResults results = kept();
  // Results are keyed by address: six rows but five addresses, since ok() appears twice and mailto
  // is kept as well.
  EXPECT_EQ(results.size(), 5u);
  EXPECT_EQ(results.at(moved()).finalAddress, ok());
  EXPECT_EQ(results.at(missing()).state, LinkState::Dead);
}

TEST_F(CheckLinks, ASectionOrSubsectionAndOnlyTheBadOnes) {
  // The Section is named here by caption and the Subsection by name; --only-bad prints just the
  // moved row, and the status stays 3.
  const CliRun bad = cli({"check-links", "Сеть", "Хорошие", "--only-bad"});
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.out, "1\tХорошие\t" + moved() + "\tmoved\t200\t" + ok() + "\n");
  // Here the Section is given by number. With every link fine the status is 0.
  const CliRun good = cli({"check-links", "2", "--jobs", "1", "--timeout", "5"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, "2\tТайное\t" + hidden() + "\tok\t200\t\n");
  // The second run added its address to the three the first kept.
  EXPECT_EQ(kept().size(), 4u);
}

TEST_F(CheckLinks, ASecretSectionNeedsThePasswordAndStaysOutOfTheResultsFile) {
  // Flags "0","1" make Section 2 secret, and its password is "Пароль".
  protect({"0", "1"}, "Пароль");
  const CliRun without = cli({"check-links"});
  EXPECT_NE(without.err.find("Section 2 \"Личное\" is secret and was not checked"), std::string::npos) << without.err;
  EXPECT_EQ(without.out.find("Тайное"), std::string::npos);
  // Naming a secret Section without the password is a failure (1), while a check of everything
  // only skips that Section with a warning.
  EXPECT_EQ(cli({"check-links", "2"}).status, 1);  // named, it needs the password

  const fs::path password = temp / "password";
  ASSERT_TRUE(writeFileAtomic(password, "Пароль\n"));
  const CliRun with = cli({"--password-file", password.string(), "check-links"});
  EXPECT_NE(with.out.find("2\tТайное\t" + hidden() + "\tok"), std::string::npos) << with.err;
  // Even with the password given and the record checked, its address must not reach the results
  // file.
  EXPECT_FALSE(kept().count(hidden())) << "a secret record's address was written in the clear";
  EXPECT_TRUE(kept().count(ok()));
}

TEST_F(CheckLinks, TheNextCheckForgetsAddressesDeletedOrMadeSecretAndOnlyTheOwnerReadsTheFile) {
  // This first full check puts every address, hidden() and missing() included, into the results.
  ASSERT_EQ(cli({"check-links"}).status, 3);
  ASSERT_TRUE(kept().count(hidden()));
  ASSERT_TRUE(kept().count(missing()));
  // The dead record is deleted and Section 2 is made secret; then one Subsection is checked.
  writeCp1251("Vkl1.raz", {"#Хорошие", record(ok()), record(moved()), "#Плохие", record(ok())});
  protect({"0", "1"}, "Пароль");
  // Only one Subsection is checked here, yet the results still drop addresses that left the
  // catalogue or became secret.
  ASSERT_EQ(cli({"check-links", "1", "Хорошие"}).status, 3);  // one is moved
  const LinkResults now = kept();
  EXPECT_FALSE(now.count(missing()));
  EXPECT_FALSE(now.count(hidden())) << "a secret record's address is still in the clear";
  EXPECT_TRUE(now.count(ok()));
  // Masking with perms::all compares the whole mode: exactly 0600.
  EXPECT_EQ(fs::status(linkResultsFile(DataFolder(dir))).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CheckLinks, WhileTheWindowIsOpenTheResultsAreShownButNotKept) {
  // The window's lock is held, so the CLI may check and print but must not write the results file.
  // This fresh folder never had one.
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const CliRun run = cli({"check-links", "2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "2\tТайное\t" + hidden() + "\tok\t200\t\n");
  EXPECT_NE(run.err.find("the results were not kept"), std::string::npos);
  EXPECT_FALSE(fs::exists(linkResultsFile(DataFolder(dir))));
}

// 0 all fine, 3 some not (each kind that is not ok), 1 a failure of the command itself.
TEST_F(CheckLinks, TheExitStatusTellsWhetherEveryLinkIsFine) {
  // Each case rewrites Vkl2 and checks Section 2 alone. A not-checked mailto does not count as
  // bad, while refused, unresolvable, dead and moved addresses each give 3.
  const struct {
    std::vector<std::string> addresses;
    int status;
  } cases[] = {
      {{ok(), "mailto:ivan@mail.ru"}, 0}, {{ok(), missing()}, 3},           {{ok(), moved()}, 3},
      {{ok(), server->refused()}, 3},     {{"http://nowhere.invalid/"}, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"#Раздел"};
    for (const auto& a : c.addresses) lines.push_back(record(a));
    writeCp1251("Vkl2.raz", lines);
    const CliRun run = cli({"check-links", "2", "--timeout", "5"});
    EXPECT_EQ(run.status, c.status) << c.addresses.back() << "\n" << run.out << run.err;
  }
  // Both a Section number that does not exist and a missing Label.son are failures of the command
  // itself.
  EXPECT_EQ(cli({"check-links", "7"}).status, 1);  // no such Section
  fs::remove(dir / "Label.son");
  EXPECT_EQ(cli({"check-links"}).status, 1);
}

// A closed port, a name that does not resolve and a server that never answers are
// unreachable, kept as such; a dead link is only what the server says is gone.
TEST_F(CheckLinks, UnreachableIsNotDead) {
  // With a 0.5 s timeout this slow answer ends as unreachable, like the refused port and the
  // .invalid name.
  const std::string slow = server->http("/slow?once");
  writeCp1251("Vkl2.raz", {"#Раздел", record(server->refused()), record("http://nowhere.invalid/"), record(slow),
                           record(missing())});
  const CliRun run = cli({"check-links", "2", "--timeout", "0.5"});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<std::string> expected = {
      "2\tРаздел\t" + server->refused() + "\tunreachable\t0\t",
      "2\tРаздел\thttp://nowhere.invalid/\tunreachable\t0\t",
      "2\tРаздел\t" + slow + "\tunreachable\t0\t",
      "2\tРаздел\t" + missing() + "\tdead\t404\t",
  };
  EXPECT_EQ(run.outLines(), expected);
  const LinkResults results = kept();
  EXPECT_EQ(results.at(server->refused()).state, LinkState::Unreachable);
  EXPECT_EQ(results.at("http://nowhere.invalid/").state, LinkState::Unreachable);
  EXPECT_EQ(results.at(slow).state, LinkState::Unreachable);
  EXPECT_EQ(results.at(missing()).state, LinkState::Dead);
}

// With no host reachable at all the check stops, says so, fails, and the earlier
// results stay as they were.
TEST_F(CheckLinks, WithoutNetworkTheEarlierResultsAreKept) {
  const std::vector<std::string> addresses = {"http://a.invalid/", "https://b.invalid/x", "http://c.invalid/"};
  std::vector<std::string> lines = {"#Раздел"};
  LinkResults earlier;
  for (const auto& a : addresses) {
    lines.push_back(record(a));
    // The earlier results mark every address Ok with code 200, so any change by the failed run
    // would show in the comparison below.
    earlier[a] = LinkResult{LinkState::Ok, 200, "", 1'700'000'000};
  }
  writeCp1251("Vkl2.raz", lines);
  ASSERT_TRUE(saveLinkResults(DataFolder(dir), earlier).ok);

  const CliRun run = cli({"check-links", "2"});
  // When nothing is reachable the run reports a command failure (1) rather than bad links (3), and
  // it prints no rows.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no address could be reached"), std::string::npos) << run.err;
  EXPECT_EQ(kept(), earlier);
}

TEST_F(CheckLinks, WrongOptionsAreUsageErrors) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"check-links", "--jobs", "0"},
                                                                {"check-links", "--jobs", "many"},
                                                                {"check-links", "--timeout", "-1"},
                                                                {"check-links", "--only-bad=yes"},
                                                                {"check-links", "1", "Хорошие", "extra"}}) {
    // The command is built by hand and run through the shell, discarding its output. Each argument
    // is wrapped in single quotes, so none of them may contain one.
    std::vector<std::string> full = {MEVRO_CLI_BINARY, "--data-dir", dir.string()};
    full.insert(full.end(), args.begin(), args.end());
    std::string command;
    for (const auto& a : full) command += "'" + a + "' ";
    EXPECT_EQ(WEXITSTATUS(std::system((command + ">/dev/null 2>&1").c_str())), 2) << command;
  }
}

// The process is spawned directly rather than through cli(), which waits for it to exit, because
// the test must interrupt it while it is still running.
TEST_F(CheckLinks, CtrlCStopsTheCheckAndKeepsWhatWasFound) {
  std::vector<std::string> lines = {"#Медленные", record(ok())};
  // Distinct queries make ten separate addresses on the one host.
  for (int i = 0; i < 10; ++i) lines.push_back(record(server->http("/slow?" + std::to_string(i))));
  writeCp1251("Vkl2.raz", lines);

  const fs::path out = temp / "out.txt";
  // A 600 s timeout keeps the slow requests from ending on their own before the interrupt arrives.
  std::vector<std::string> argv = {MEVRO_CLI_BINARY, "--data-dir", dir.string(), "check-links", "2",
                                   "--timeout",      "600"};
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout goes to a file so the rows printed before the interrupt can be read afterwards; stderr
  // is discarded.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Waits until the slow requests have reached the server, then presses Ctrl-C.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto slowArrived = [&] {
    int n = 0;
    for (const auto& line : server->requests()) n += line.find(" /slow?") != std::string::npos;
    return n >= 2;  // two per host: the second slow one starts once the quick one is done
  };
  while (!slowArrived() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(slowArrived());
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // The CLI must exit normally with 130, which is 128 plus SIGINT's number 2, instead of being
  // killed by the signal.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // Only the quick record finished, so it is the one row printed and the one result kept.
  EXPECT_EQ(readFile(out).value_or(""), "2\tМедленные\t" + ok() + "\tok\t200\t\n");
  const LinkResults results = kept();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results.at(ok()).state, LinkState::Ok);
}

}  // namespace
}  // namespace mevro::clitest
