// SPDX-License-Identifier: GPL-3.0-or-later
// The password rule of secret Sections.
#include <poll.h>
#include <pty.h>

#include "cli_fixture.h"

namespace mevro::clitest {
namespace {

// Section 2 is made secret with the password. good holds that password; bad differs only in the
// case of its first letter, so the tests also show the check is case-sensitive.
class Secret : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    good = dir.string() + ".good";
    bad = dir.string() + ".bad";
    protect({"0", "1", "0"}, "Пароль");  // Section 2 "Дом" is secret
    ASSERT_TRUE(writeFileAtomic(good, "Пароль\n"));
    ASSERT_TRUE(writeFileAtomic(bad, "пароль\n"));
  }
  // The password files lie outside the data folder, so they are removed here before the base
  // teardown.
  void TearDown() override {
    fs::remove(good);
    fs::remove(bad);
    CliTest::TearDown();
  }
  fs::path good;
  fs::path bad;
};

// sections marks a secret Section "yes". Each command below runs once with no password and once
// with the wrong one, and both runs must fail with status 1 and print nothing.
TEST_F(Secret, RecordsNeedTheSecretTablesPassword) {
  EXPECT_EQ(cli({"sections"}).out, "1\tРабота\tno\n2\tДом\tyes\n3\tMusic\tno\n");
  const auto before = readFile(dir / "Vkl2.raz");
  for (const auto& args : std::vector<std::vector<std::string>>{{"list", "Дом"},
                                                                {"subsections", "2"},
                                                                {"find", "wiki", "--section", "2"},
                                                                {"add", "2", "Кухня", "http://x.org"},
                                                                {"new-subsection", "2", "X"},
                                                                {"dedupe", "2", "Кухня"},
                                                                {"rename-section", "2", "X"},
                                                                {"delete-section", "2"}}) {
    CliRun none, wrong;
    // The branches build the same command with 2, 3 or 4 arguments, with and without
    // --password-file.
    if (args.size() == 2) {
      none = cli({args[0], args[1]});
      wrong = cli({args[0], args[1], "--password-file", bad.string()});
    } else if (args.size() == 3) {
      none = cli({args[0], args[1], args[2]});
      wrong = cli({args[0], args[1], args[2], "--password-file", bad.string()});
    } else {
      none = cli({args[0], args[1], args[2], args[3]});
      wrong = cli({args[0], args[1], args[2], args[3], "--password-file", bad.string()});
    }
    EXPECT_EQ(none.status, 1) << args[0];
    EXPECT_NE(none.err.find("Section 2 \"Дом\" is secret: give the secret table's password"), std::string::npos)
        << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(wrong.status, 1) << args[0];
    EXPECT_NE(wrong.err.find("In access refused !"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "");
  }
  // Vkl2 and the secret flags are unchanged after all the refused writes.
  EXPECT_EQ(readFile(dir / "Vkl2.raz"), before);
  EXPECT_EQ(cli({"sections"}).out, "1\tРабота\tno\n2\tДом\tyes\n3\tMusic\tno\n");

  // --password-file is also accepted before the command.
  const CliRun open = cli({"--password-file", good.string(), "list", "Дом"});
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(open.out, "Кухня\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n");
  EXPECT_EQ(cli({"add", "2", "Кухня", "http://x.org", "--password-file", good.string()}).status, 0);
}

TEST_F(Secret, FindOverAllSectionsSkipsLockedOnesAndSaysSo) {
  // A find across all Sections still succeeds without the password: it skips the secret Section
  // and notes this on standard error.
  const CliRun skipped = cli({"find", "wiki"});
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.out.find("recipes"), std::string::npos);
  EXPECT_NE(skipped.out.find("wiki.org"), std::string::npos);
  EXPECT_NE(skipped.err.find("Section 2 \"Дом\" is secret and was not searched"), std::string::npos) << skipped.err;

  const CliRun searched = cli({"find", "wiki", "--password-file", good.string()});
  EXPECT_EQ(searched.status, 0);
  EXPECT_NE(searched.out.find("recipes"), std::string::npos);
  EXPECT_EQ(searched.err, "");
  // A wrong password is an error (status 1) even though the search has other Sections to cover.
  EXPECT_EQ(cli({"find", "wiki", "--password-file", bad.string()}).status, 1);
}

TEST_F(Secret, FlagsFollowTheirSectionsWhenSectionsAreRenumbered) {
  // The secret flag moves with Дом to position 1, and Работа loses its place.
  ASSERT_EQ(cli({"move-section", "Дом", "left"}).status, 0);
  EXPECT_EQ(cli({"sections"}).out, "1\tДом\tyes\n2\tРабота\tno\n3\tMusic\tno\n");
  // After Работа is deleted and Новый is appended, Дом is still at 1 and still secret, so list 1
  // without a password fails.
  ASSERT_EQ(cli({"delete-section", "Работа"}).status, 0);
  ASSERT_EQ(cli({"new-section", "Новый"}).status, 0);
  EXPECT_EQ(cli({"sections"}).out, "1\tДом\tyes\n2\tMusic\tno\n3\tНовый\tno\n");
  EXPECT_EQ(cli({"list", "1"}).status, 1);
}

// Reads from the terminal's master side until `wanted` shows up or the child closes it.
// The poll timeout only guards against a hang; it never paces the test.
bool readUntil(int master, std::string& seen, const std::string& wanted) {
  // An empty wanted reads until the child's side closes or a read fails, and counts that as
  // success. A non-empty wanted returns false if the output ends before the text appears.
  while (wanted.empty() || seen.find(wanted) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    // Twenty seconds with no output counts as a hang and ends the read with false.
    if (poll(&p, 1, 20000) <= 0) return false;
    char buf[512];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return wanted.empty();
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Starts `mevro-cli --data-dir DIR list 2` on a new terminal; `master` is its other side.
pid_t listOnTerminal(const fs::path& dir, int& master) {
  // The strings stay in argv while cargv points into them, so they must outlive the execv call.
  std::vector<std::string> argv = {MEVRO_CLI_BINARY, "--data-dir", dir.string(), "list", "2"};
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // forkpty gives the child a fresh terminal as its standard input, output and error, so the
  // program sees a terminal and prompts for the password.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(cargv[0], cargv.data());
    // If execv fails, the child leaves with 127 before it can run the parent's test code.
    _exit(127);
  }
  return pid;
}

TEST_F(Secret, OnATerminalThePasswordIsAskedWithoutEcho) {
  int master = -1;
  const pid_t pid = listOnTerminal(dir, master);
  ASSERT_GE(pid, 0);
  std::string seen;
  // Waiting for the prompt ensures the program has set up the terminal before anything is typed.
  ASSERT_TRUE(readUntil(master, seen, "Password: ")) << seen;
  EXPECT_NE(seen.find("Section 2 \"Дом\" is secret"), std::string::npos) << seen;
  const std::string typed = "Пароль\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string rest;
  // The rest of the output is read until the child closes the terminal, so rest holds everything
  // after the prompt.
  readUntil(master, rest, "");
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  EXPECT_NE(rest.find("http://recipes.org"), std::string::npos) << rest;
  // With echo off, the typed password never appears in what the terminal sends back.
  EXPECT_EQ(rest.find("Пароль"), std::string::npos) << "the password was echoed: " << rest;
}

TEST_F(Secret, CtrlCAtThePasswordPromptGivesTheTerminalItsEchoBack) {
  int master = -1;
  const pid_t pid = listOnTerminal(dir, master);
  ASSERT_GE(pid, 0);
  std::string seen;
  ASSERT_TRUE(readUntil(master, seen, "Password: ")) << seen;
  // 0x03 is the terminal's default interrupt character, so the line discipline sends SIGINT to the
  // program, which must die by that signal.
  ASSERT_EQ(write(master, "\x03", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  // The terminal's settings, read from its other side, after the program ended.
  termios after{};
  // The master shares the terminal's settings, so after the child has died they show whether echo
  // was restored.
  ASSERT_EQ(tcgetattr(master, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  close(master);
}

}  // namespace
}  // namespace mevro::clitest
