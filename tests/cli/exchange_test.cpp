// SPDX-License-Identifier: GPL-3.0-or-later
// Section and Subsection files, merge, load-from, reports and bookmark files from the
// command line, and the round trip through the real buku bookmark manager.
#include <spawn.h>

#include "cli_fixture.h"
#include "core/storage/folder_lock.h"

namespace mevro::clitest {
namespace {

using Exchange = CliTest;

TEST_F(Exchange, SectionAndSubsectionFilesRoundTrip) {
  const auto obs = temp / "work.obs";
  // The export is imported straight back; it becomes Section 4 because the fixture's folder
  // already holds three Sections, so its file must match Vkl1.raz line for line and its name must
  // be appended last in Label.son.
  ASSERT_EQ(cli({"export-section", "Работа", obs.string()}).status, 0);
  const CliRun in = cli({"import-section", obs.string()});
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "4\tРабота\n");
  EXPECT_EQ(fileLines("Vkl4.raz"), fileLines("Vkl1.raz"));
  EXPECT_EQ(fileLines("Label.son").back(), "Работа");

  const auto obm = temp / "news.obm";
  ASSERT_EQ(cli({"export-subsection", "1", "Новости", obm.string()}).status, 0);
  // The Subsection goes into Section Дом as Кухня. The copied record keeps its address and
  // description, but its date is not the original 03-27-2004 one and its picture field comes back
  // empty, as the "**" before the description shows.
  const CliRun sub = cli({"import-subsection", obm.string(), "Дом", "Кухня"});
  ASSERT_EQ(sub.status, 0) << sub.err;
  const auto kitchen = fileLines("Vkl2.raz");
  ASSERT_EQ(kitchen.size(), 4u);
  EXPECT_TRUE(kitchen[1].starts_with("http://wiki.org/Ёж*")) << kitchen[1];
  EXPECT_TRUE(kitchen[1].ends_with("**Статья про ЁЖИКА")) << kitchen[1];
  EXPECT_FALSE(kitchen[1].starts_with("http://wiki.org/Ёж*03-27-2004")) << kitchen[1];
  EXPECT_EQ(kitchen[3], "http://recipes.org*05-06-2007 11:12:13**Рецепты WIKI");

  // A file without the Section header is refused with status 1, and the message names the path it
  // failed to read.
  temp.write("bad.obs", "no header\r\n");
  const CliRun bad = cli({"import-section", (temp / "bad.obs").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("Error read " + (temp / "bad.obs").string() + " !"), std::string::npos) << bad.err;

  // A file that is not there is named, and said to be missing.
  const std::string missing = (temp / "nonexist").string();
  // Both commands report a missing file with the same message, which adds the reason after the
  // path.
  for (const char* command : {"import-section", "import-bookmarks"}) {
    const CliRun absent = cli({command, missing});
    EXPECT_EQ(absent.status, 1) << command;
    EXPECT_NE(absent.err.find("Error read " + missing + " ! (the file does not exist)"), std::string::npos)
        << command << ": " << absent.err;
  }
  // There is a count line plus four names, so neither failed import added a Section to the one
  // imported above.
  EXPECT_EQ(fileLines("Label.son").size(), 5u);
}

TEST_F(Exchange, MergeAndLoadFromAndReports) {
  // Music's file is replaced. Its first address repeats one of Работа's in capitals, and its
  // second is new. The checks below pin the merged line count and place the new record right after
  // the header.
  writeCp1251("Vkl3.raz", {"#новости", "HTTP://NEWS.RU*01-01-2020 10:00:00**dup", "http://new*01-01-2020 10:00:00**n"});
  const CliRun merged = cli({"merge", "1", "Music"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, "Работа = Работа + Music\n");
  // The merge removes Music from the index and deletes its file, so Дом keeps number 2.
  EXPECT_EQ(fileLines("Label.son"), (std::vector<std::string>{" 2", "Работа", "Дом"}));
  EXPECT_FALSE(fs::exists(dir / "Vkl3.raz"));
  EXPECT_EQ(fileLines("Vkl1.raz")[1], "http://new*01-01-2020 10:00:00**n");
  EXPECT_EQ(fileLines("Vkl1.raz").size(), 6u);

  // Another data folder: its pictures folder is empty at first.
  test::TempDir other{"mevro-other"};
  // The index here is named label.son in lower case, and the load still accepts it.
  other.write("label.son", " 1\r\nOther\r\n");
  other.write("Vkl1.raz", "#O\r\nhttp://o*01-01-2020 10:00:00*pic1.jpg*o\r\n");
  fs::create_directories(other / "image");
  // The record names pic1.jpg, but the other folder's image folder is still empty, so the load is
  // refused. Once the picture is written, the same load succeeds.
  const CliRun refused = cli({"load-from", other.path().string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Не верный каталог!"), std::string::npos) << refused.err;
  other.write("image/pic1.jpg", "other jpeg");
  // Our folder already has image/pic1.jpg with the content "jpeg". The incoming picture is stored
  // as pic1-1.jpg, its record is rewritten to that name, and ours is left as it was. The loaded
  // Section is number 3 because the merge left two.
  const CliRun loaded = cli({"load-from", other.path().string()});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "1 Sections, 1 pictures (1 under a new name)\n");
  EXPECT_EQ(fileLines("Vkl3.raz")[1], "http://o*01-01-2020 10:00:00*pic1-1.jpg*o");
  EXPECT_EQ(readFile(dir / "image" / "pic1.jpg"), "jpeg");
  // Our own folder, here through a link, would double every Section.
  const fs::path same = temp / "same";
  // A symlink to our own data folder must be recognised as the same folder, and the index must
  // stay byte-for-byte unchanged.
  fs::create_directory_symlink(dir, same);
  const auto index = readFile(dir / "Label.son");
  const CliRun own = cli({"load-from", same.string()});
  EXPECT_EQ(own.status, 1);
  EXPECT_NE(own.err.find("is the data folder open now"), std::string::npos) << own.err;
  EXPECT_EQ(readFile(dir / "Label.son"), index);

  // The HTML report must escape the angle brackets of a description but leave its quotes as they
  // are. The command prints the report's path.
  writeCp1251("Vkl2.raz", {"#Кухня", "http://x.org*05-06-2007 11:12:13**<script>alert('x')</script>"});
  const CliRun html = cli({"report", "html", "Дом"});
  ASSERT_EQ(html.status, 0) << html.err;
  EXPECT_EQ(html.out, displayPath(dir / "Report.htm") + "\n");
  const auto page = readFile(dir / "Report.htm").value_or("");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert('x')&lt;/script&gt;"), std::string::npos);
  ASSERT_EQ(cli({"report", "txt", "2", (temp / "r.txt").string()}).status, 0);
  // In the single-byte encoding that encodeOrDie produces, "===Дом===\r\n" takes 11 bytes
  // (3+3+3+2), hence substr(0, 11).
  EXPECT_EQ(readFile(temp / "r.txt").value_or("").substr(0, 11), encodeOrDie("===Дом===\r\n"));
}

TEST_F(Exchange, WritingCommandsAreRefusedWhileTheWindowHoldsTheLockAndSecretSectionsNeedThePassword) {
  const auto obs = temp / "w.obs";
  ASSERT_EQ(cli({"export-section", "1", obs.string()}).status, 0);
  // While the window's lock is held, every command that writes into the folder is refused, report
  // html among them because it writes Report.htm there. export-bookmarks only writes outside the
  // folder, so it still runs.
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  for (const CliRun& r :
       {cli({"import-section", obs.string()}), cli({"merge", "1", "2"}), cli({"load-from", temp.path().string()}),
        cli({"report", "html", "1"}), cli({"import-bookmarks", obs.string()}),
        cli({"import-subsection", obs.string(), "1", "Почта"})}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Mevro is open on this folder"), std::string::npos) << r.err;
  }
  EXPECT_EQ(cli({"export-bookmarks", (temp / "b.html").string()}).status, 0);
  window.release();

  // Section 2 becomes secret. Exporting it, merging into it and exporting every bookmark all need
  // the password. Once the password file is given, the export works, and the index still lists
  // three Sections.
  protect({"0", "1", "0"}, "pw");
  for (const CliRun& r : {cli({"export-section", "2", obs.string()}), cli({"merge", "1", "2"}),
                          cli({"export-bookmarks", (temp / "b.html").string()})}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is secret"), std::string::npos) << r.err;
  }
  temp.write("pw", "pw\n");
  EXPECT_EQ(cli({"--password-file", (temp / "pw").string(), "export-section", "2", obs.string()}).status, 0);
  EXPECT_EQ(fileLines("Label.son").size(), 4u);
}

// Runs buku with HOME in a temporary folder; true when it exited with 0.
bool buku(const fs::path& home, std::vector<std::string> args) {
  // --nostdin is passed together with stdin at /dev/null.
  std::vector<std::string> argv = {"/usr/bin/buku", "--nostdin"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // The environment is built from scratch with only these four variables, so buku's database lives
  // under the temporary home.
  const std::string homeVar = "HOME=" + home.string();
  const std::string dataVar = "XDG_DATA_HOME=" + (home / ".local/share").string();
  std::vector<char*> env = {const_cast<char*>(homeVar.c_str()), const_cast<char*>(dataVar.c_str()),
                            const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("LANG=C.UTF-8"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = (home / "buku.log").string();
  // buku's output is appended to buku.log, which the tests print when buku fails.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  // Status starts at -1, which WIFEXITED rejects, so a spawn that fails returns false.
  int status = -1;
  if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), env.data()) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Exchange, BookmarksRoundTripThroughBuku) {
  test::TempDir home{"mevro-buku"};
  const auto exported = temp / "mevro.html";
  // Our own export of Работа is imported back as Section 4 with its three links.
  ASSERT_EQ(cli({"export-bookmarks", "Работа", exported.string()}).status, 0);
  // Our own round trip keeps addresses, descriptions and dates; pictures stay behind.
  const CliRun back = cli({"import-bookmarks", exported.string()});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "4\tРабота\n3 links imported\n");
  auto original = fileLines("Vkl1.raz");
  // The bookmark file carries no pictures, so the first record comes back with an empty picture
  // field. The other records must be identical.
  original[1] = "http://wiki.org/Ёж*03-27-2004 18:05:09**Статья про ЁЖИКА";
  EXPECT_EQ(fileLines("Vkl4.raz"), original);

  // The export is imported into buku's database and then exported again as buku's own HTML.
  ASSERT_TRUE(buku(home.path(), {"--tacit", "-i", exported.string()})) << home.read("buku.log");
  const auto bukuOut = home / "buku.html";
  ASSERT_TRUE(buku(home.path(), {"-e", bukuOut.string()})) << home.read("buku.log");
  const std::string html = readFile(bukuOut).value_or("");
  for (const char* expected : {"http://wiki.org/Ёж", ">Статья про ЁЖИКА</A>", "http://news.ru", ">Новости дня</A>",
                               "mailto:ivan@mail.ru", ">Иван*письма</A>"})
    EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;

  // buku's file is imported as Section 5, since Section 4 came from the first import.
  const CliRun fromBuku = cli({"import-bookmarks", bukuOut.string()});
  ASSERT_EQ(fromBuku.status, 0) << fromBuku.err;
  const auto lines = fileLines("Vkl5.raz");
  ASSERT_EQ(lines.size(), 4u) << fromBuku.out;
  std::vector<std::string> got;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto a = lines[i].find('*');
    // The part before the first '*' is kept, plus everything after the third '*', so the date and
    // picture are dropped. For "a*d*p*Иван*письма" this gives "a Иван*письма", because a '*'
    // inside the description lies past the third one.
    got.push_back(lines[i].substr(0, a) + " " + lines[i].substr(lines[i].find('*', lines[i].find('*', a + 1) + 1) + 1));
  }
  // The lines are sorted so the check does not depend on the order of buku's export.
  std::sort(got.begin(), got.end());
  // buku keeps our Subsections as tags, and they come back at the end of the descriptions.
  EXPECT_EQ(got, (std::vector<std::string>{"http://news.ru Новости дня [новости]",
                                           "http://wiki.org/Ёж Статья про ЁЖИКА [новости]",
                                           "mailto:ivan@mail.ru Иван*письма [почта]"}));
}

}  // namespace
}  // namespace mevro::clitest
