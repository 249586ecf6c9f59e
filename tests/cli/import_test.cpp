// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that bring links in, run as a user runs them.
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "cli_fixture.h"
#include "core/storage/folder_lock.h"

namespace mevro::clitest {
namespace {

class Importing : public CliTest {
 protected:
  // The path may name subfolders, such as "Fav/Sub/a.URL", under the source folder.
  void put(const std::string& name, const std::string& bytes) { source.write(name, bytes); }
  // This returns the absolute path of an input in the source folder, for use as a command
  // argument.
  std::string at(const std::string& name) const { return (source / name).string(); }
  test::TempDir source{"mevro-cli-source"};
};

TEST_F(Importing, FavoritesAndLinksOnFilesBecomeNewSections) {
  put("Fav/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
  // The .URL extension counts regardless of case, and keys outside [InternetShortcut] are ignored.
  // notes.txt is not a shortcut, which is why two files are read.
  put("Fav/Sub/a.URL", "[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nIDList=\r\nURL=http://a.example/\r\n");
  put("Fav/Sub/notes.txt", "x");
  CliRun r = cli({"import-favorites", at("Fav")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{"4\tFav", "Read files: 2"}));
  auto lines = fileLines("Vkl4.raz");
  ASSERT_EQ(lines.size(), 4u);
  // Each folder becomes a Subsection header, its full path with a trailing '/'. Each record's
  // description is the shortcut's file name.
  EXPECT_EQ(lines[0], "#" + at("Fav") + "/");
  EXPECT_TRUE(lines[1].starts_with("http://b.example/*")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("**b.url")) << lines[1];
  EXPECT_EQ(lines[2], "#" + at("Fav/Sub") + "/");
  EXPECT_EQ(fileLines("Label.son"), (std::vector<std::string>{" 4", "Работа", "Дом", "Music", "Fav"}));

  // The extension is matched regardless of case, so TXT finds notes.txt. The record's address is
  // the file's own path.
  r = cli({"links", at("Fav"), "TXT"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{"5\tLinks on *.TXT", "Read files: 1"}));
  lines = fileLines("Vkl5.raz");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].starts_with(at("Fav/Sub/notes.txt") + "*")) << lines[1];

  // An extension with a leading dot is a usage error (status 2), while one that matches nothing is
  // a run error (status 1).
  EXPECT_EQ(cli({"links", at("Fav"), ".txt"}).status, 2);
  r = cli({"links", at("Fav"), "xls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no *.xls file was found"), std::string::npos) << r.err;
  r = cli({"import-favorites", at("missing")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error read "), std::string::npos) << r.err;
}

// On a terminal long work shows its count, rate and place on standard error; into a
// file or a pipe nothing but the result is written.
TEST_F(Importing, ProgressShowsOnATerminalOnly) {
  put("Docs/a.txt", "x");
  put("Docs/Sub/b.txt", "x");
  put("page.htm", "<a href=\"http://one.example/\">x</a>");
  // With stdout and stderr captured rather than on a terminal, both commands must write nothing to
  // stderr.
  const CliRun quiet = cli({"links", at("Docs"), "txt"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const CliRun harvested = cli({"harvest", at("page.htm"), "3", "Temp"});
  ASSERT_EQ(harvested.status, 0) << harvested.err;
  EXPECT_EQ(harvested.err, "");

  const auto onTerminal = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {MEVRO_CLI_BINARY, "--data-dir", dir.string()});
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int master = -1;
    // The child's stdin, stdout and stderr are the terminal whose master end is read here. Status
    // 127 marks an execv that failed.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      execv(cargv[0], cargv.data());
      _exit(127);
    }
    std::string seen;
    // Read until the program closes the terminal; the timeout only guards against a hang.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 20000) == 1;) {
      char buffer[512];
      const ssize_t n = read(master, buffer, sizeof buffer);
      // Once the child has closed the terminal, read returns 0 or fails, so n <= 0 ends the loop.
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    return seen;
  };
  const std::string links = onTerminal({"links", at("Docs"), "txt"});
  // The walk reports each folder as it enters it, with what it found before.
  EXPECT_NE(links.find("\rmevro-cli: 1 files found, "), std::string::npos) << links;
  // The folder is shown as at most its last 50 characters. For a 70-character path, substr(20)
  // gives the expected tail, which follows the "/s" of the rate.
  EXPECT_NE(links.find("/s " + at("Docs/Sub").substr(at("Docs/Sub").size() > 50 ? at("Docs/Sub").size() - 50 : 0)),
            std::string::npos)
      << links;
  const std::string harvest = onTerminal({"harvest", at("page.htm"), "3", "Temp"});
  const std::string size = std::to_string(fs::file_size(at("page.htm")));
  // The file here is read in full, so the count and the total are both the file's size.
  EXPECT_NE(harvest.find("mevro-cli: " + size + " of " + size + " bytes read, "), std::string::npos) << harvest;
}

TEST_F(Importing, HarvestPutsTheAddressesAtTheTopOfTheSubsection) {
  put("page.htm",
      "<a href=\"http://one.example/\">1</a> <a href=\"https://two.example/\">2</a>\n"
      "<a href=\"mailto:me@example.com\">me</a>\n");
  CliRun r = cli({"harvest", at("page.htm"), "1", "Почта"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Mail and web addresses are counted apart.
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{"It Is Found Url:", "Mail - 1", "Url - 2"}));
  auto lines = fileLines("Vkl1.raz");
  // Five lines before plus three harvested gives 8. Почта's header is at index 3, and the new
  // records come first in it: the mail address, then the web addresses in page order. Each
  // description is the source file's path.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "#Почта");
  EXPECT_TRUE(lines[4].starts_with("mailto:me@example.com*")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("http://one.example/*")) << lines[5];
  EXPECT_TRUE(lines[6].starts_with("https://two.example/*")) << lines[6];
  EXPECT_TRUE(lines[6].ends_with("**" + at("page.htm"))) << lines[6];

  put("list.txt", "see http://x.example/doc.htm here\nhttp://y.example/ no end\n");
  // The separators mark where an address starts and ends, and --keep-end keeps ".htm" in it. The
  // second line has no end marker, so only one address is found.
  r = cli({"harvest", at("list.txt"), "Дом", "Кухня", "--separators", "http://", ".htm", "--keep-end"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{"It Is Found Url: - 1"}));
  EXPECT_TRUE(fileLines("Vkl2.raz")[1].starts_with("http://x.example/doc.htm*"));

  const auto before = readFile(dir / "Vkl1.raz");
  // A missing input fails with the reason and leaves the Section file as it was.
  r = cli({"harvest", at("absent.htm"), "1", "Почта"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error find Url in " + at("absent.htm") + " ! (the file does not exist)"), std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
}

TEST_F(Importing, ChromiumProfileOfTheUserBecomesASection) {
  put("home/.config/chromium/Default/Bookmarks",
      R"({"roots": {"bookmark_bar": {"name": "Bookmarks bar", "type": "folder", "children": [
          {"name": "News", "type": "folder", "children": [
            {"name": "Paper", "type": "url", "url": "https://paper.example/", "date_added": "13268232000000000"}]}]},
          "other": {"name": "Other bookmarks", "type": "folder", "children": []}}, "version": 1})");
  // HOME is switched for both runs and restored before any ASSERT, so a failing assertion cannot
  // leave the test process with the fake home.
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", at("home").c_str(), 1);
  const CliRun r = cli({"import-browser", "chromium"});
  const CliRun none = cli({"import-browser", "firefox"});
  ::setenv("HOME", oldHome.c_str(), 1);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{"4\tChromium - Default", "Bookmarks read: 1"}));
  const auto lines = fileLines("Vkl4.raz");
  ASSERT_EQ(lines.size(), 2u);
  // The header joins the folder names with " / ". The empty "Other bookmarks" folder adds no line,
  // so there are two lines in all.
  EXPECT_EQ(lines[0], "#Bookmarks bar / News");
  EXPECT_TRUE(lines[1].starts_with("https://paper.example/*06-15-2021 ")) << lines[1];
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no firefox profile was found"), std::string::npos) << none.err;
}

TEST_F(Importing, AnAddressBeginningWithHashNeverBecomesAHeader) {
  const auto before = readFile(dir / "Vkl1.raz");
  // A leading '#' would turn the record into a Subsection header, so the command refuses it and
  // writes nothing. With a blank in front, it is accepted.
  CliRun r = cli({"add", "1", "Новости", "#x", "anchor"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot begin with \"#\""), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
  EXPECT_EQ(cli({"add", "1", "Новости", " #x", "blank first"}).status, 0);

  put("Fav/a.url", "[InternetShortcut]\r\nURL=#anchor\r\n");
  put("Fav/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
  r = cli({"import-favorites", at("Fav")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The shortcut to "#anchor" is skipped and counted, so only b.example is stored after the
  // header.
  EXPECT_EQ(r.outLines(), (std::vector<std::string>{
                              "4\tFav", "Read files: 2",
                              "Addresses beginning with \"#\" skipped (they would be read as Subsection headers): 1"}));
  EXPECT_EQ(fileLines("Vkl4.raz").size(), 2u);
}

// A harvest whose input is a pipe that is still being written holds no other writer out:
// the input is read before the folder is locked.
TEST_F(Importing, HarvestReadsASlowInputBeforeItLocksTheFolder) {
  const fs::path fifo = source / "page.htm";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening the pipe read-write does not block for a missing reader, and it keeps a writer
  // present, so the harvest's read waits instead of seeing end of file.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // held open: no end of file yet
  ASSERT_GE(writer, 0);
  // The harvest's own open of the pipe is the sign that it has begun reading.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // An inotify watch for IN_OPEN on the pipe is the test's signal that the harvest has begun.
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

  std::vector<std::string> argv = {MEVRO_CLI_BINARY, "--data-dir", dir.string(), "harvest",
                                   fifo.string(),    "1",          "Почта"};
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t harvest = 0;
  ASSERT_EQ(posix_spawn(&harvest, cargv[0], &actions, nullptr, cargv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The buffer is aligned and has room for one event plus a name.
  alignas(inotify_event) char event[sizeof(inotify_event) + 256];
  // This blocks until the harvest opens the pipe.
  ASSERT_GT(::read(watch, event, sizeof event), 0);
  ::close(watch);

  // It runs while the harvest is still waiting for input. It must succeed, which it could not do
  // if the harvest already held the folder lock.
  const CliRun add = cli({"add", "1", "Почта", "http://meanwhile.example/"});
  const std::string page = "<a href=\"http://piped.example/\">p</a>\n";
  ASSERT_EQ(::write(writer, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  ::close(writer);
  int status = 0;
  ASSERT_EQ(::waitpid(harvest, &status, 0), harvest);
  EXPECT_EQ(add.status, 0) << add.err;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto lines = fileLines("Vkl1.raz");
  // Five lines before plus two added gives 7. The harvested record ends up above the one added
  // meanwhile, because the harvest writes after the add and puts its addresses at the top of the
  // Subsection.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(lines[4].starts_with("http://piped.example/*")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("http://meanwhile.example/*")) << lines[5];
}

TEST_F(Importing, EveryImportIsRefusedWhileTheWindowHoldsTheFolder) {
  put("Fav/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
  put("page.htm", "<a href=\"http://one.example/\">1</a>\n");
  // While the window holds the folder, all three imports are refused, and neither the index nor
  // Section 1 changes. No Section 4 file is created.
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const auto index = readFile(dir / "Label.son");
  const auto vkl1 = readFile(dir / "Vkl1.raz");
  for (const CliRun& r : {cli({"import-favorites", at("Fav")}), cli({"links", at("Fav"), "url"}),
                          cli({"harvest", at("page.htm"), "1", "Почта"})}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Mevro is open on this folder"), std::string::npos) << r.err;
  }
  EXPECT_EQ(readFile(dir / "Label.son"), index);
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), vkl1);
  EXPECT_FALSE(fs::exists(dir / "Vkl4.raz"));
}

}  // namespace
}  // namespace mevro::clitest
