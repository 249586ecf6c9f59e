// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real mevro-cli binary on a temporary data folder. The folder holds a small
// catalogue with Cyrillic text (written in Windows-1251, as the files are).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/secret/cipher.h"
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "support/temp_dir.h"

extern char** environ;

namespace mevro::clitest {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out;  // UTF-8
  std::string err;
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      const auto end = out.find('\n', start);
      lines.push_back(out.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = temp.path();
    fs::create_directories(dir / "image");
    // Section 1 "Работа": two Subsections; Section 2 "Дом": one; Section 3 "Music".
    writeCp1251("Label.son", {" 3", "Работа", "Дом", "Music"});
    writeCp1251("Vkl1.raz", {"#Новости", "http://wiki.org/Ёж*03-27-2004 18:05:09*pic1.jpg*Статья про ЁЖИКА",
                             "http://news.ru*03-28-2004 10:00:00**Новости дня", "#Почта",
                             "mailto:ivan@mail.ru*01-02-2005 08:09:10**Иван*письма"});
    writeCp1251("Vkl2.raz", {"#Кухня", "http://recipes.org*05-06-2007 11:12:13**Рецепты WIKI"});
    writeCp1251("Vkl3.raz", {"#Temp"});
    ASSERT_TRUE(writeFileAtomic(dir / "image" / "pic1.jpg", "jpeg"));
  }

  void writeCp1251(const std::string& name, const std::vector<std::string>& utf8Lines) {
    Lines lines;
    for (const auto& l : utf8Lines) lines.push_back(encodeOrDie(l));
    ASSERT_TRUE(writeLinesAtomic(dir / name, lines));
  }
  // The lines of a data file, decoded to UTF-8.
  std::vector<std::string> fileLines(const std::string& name) const {
    std::vector<std::string> out;
    if (auto lines = readLines(dir / name))
      for (const auto& l : *lines) out.push_back(decode(l));
    return out;
  }

  // Marks Sections secret (section.rin) and gives the secret table a password (Nast.rin).
  void protect(const std::vector<std::string>& flags, const std::string& passwordUtf8) {
    Catalogue catalogue{DataFolder(dir)};
    catalogue.tabs.setCaptions(std::vector<std::string>(flags.size(), "S"));
    catalogue.tabs.setProtectionFlags(flags);
    KeystreamGenerator generator;
    ASSERT_TRUE(writeProtectionFile(catalogue, generator));
    Cipher cipher(generator);
    const SecretWords words = SecretWords::from(Settings::defaults());
    SecretTableFile table;
    table.storedPassword = encryptTablePassword(cipher, words.key, encodeOrDie(passwordUtf8));
    ASSERT_TRUE(writeSecretTableFile(dir / "Nast.rin", table));
  }

  // Runs mevro-cli with --data-dir first, the given arguments, stdin from /dev/null.
  CliRun cli(std::initializer_list<std::string> args) const { return runWith(args, true); }
  CliRun cliNoDataDir(std::initializer_list<std::string> args) const { return runWith(args, false); }
  // The same with the arguments in a list made at run time.
  CliRun cliWith(const std::vector<std::string>& args) const { return runWith(args, true); }
  // The same with SIGXFSZ at its default action, which ends the process (a test runner
  // may ignore it, and an ignored signal stays ignored in the program it starts).
  CliRun cliWithDefaultSignals(std::initializer_list<std::string> args) const { return runWith(args, true, true); }

  test::TempDir temp{"mevro-cli"};
  fs::path dir;

 private:
  CliRun runWith(const std::vector<std::string>& args, bool withDataDir, bool defaultSignals = false) const {
    std::vector<std::string> argv = {MEVRO_CLI_BINARY};
    if (withDataDir) argv.insert(argv.end(), {"--data-dir", dir.string()});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const fs::path outFile = dir.string() + ".out";
    const fs::path errFile = dir.string() + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (defaultSignals) {
      sigset_t defaults;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGXFSZ);
      posix_spawnattr_setsigdefault(&attributes, &defaults);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t pid = 0;
    CliRun run;
    if (posix_spawn(&pid, cargv[0], &actions, &attributes, cargv.data(), environ) == 0) {
      int wstatus = 0;
      waitpid(pid, &wstatus, 0);
      run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outFile).value_or("");
    run.err = readFile(errFile).value_or("");
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
  }
};

}  // namespace mevro::clitest
