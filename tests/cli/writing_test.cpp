// SPDX-License-Identifier: GPL-3.0-or-later
// add, new-section, new-subsection, rename-section, delete-section, move-section, and the
// refusal of every writing command while the window holds the folder's lock.
#include <algorithm>
#include <regex>

#include "../support/file_size_limit.h"
#include "cli_fixture.h"
#include "core/storage/folder_lock.h"

namespace mevro::clitest {
namespace {

using Writing = CliTest;

TEST_F(Writing, AddPutsAFreshRecordFirstInItsSubsection) {
  const CliRun r = cli({"add", "Работа", "Почта", "mailto:petr@mail.ru", "Пётр"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::regex row("mailto:petr@mail\\.ru\tПётр\t\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\t\n");
  EXPECT_TRUE(std::regex_match(r.out, row)) << r.out;
  const auto lines = fileLines("Vkl1.raz");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "#Почта");
  EXPECT_EQ(lines[4], "mailto:petr@mail.ru*" + r.out.substr(r.out.find('\t', 20) + 1, 19) + "**Пётр");
  EXPECT_EQ(lines[5], "mailto:ivan@mail.ru*01-02-2005 08:09:10**Иван*письма");
  // Without a description the record ends with its empty description field.
  ASSERT_EQ(cli({"add", "3", "Temp", "http://a.org"}).status, 0);
  EXPECT_TRUE(std::regex_match(fileLines("Vkl3.raz")[1], std::regex("http://a\\.org\\*[-0-9: ]{19}\\*\\*")));
}

// A conflict copy joins the Section it shares Subsections with, whatever its number says;
// the copy leaves the folder and is kept outside it.
TEST_F(Writing, ConflictCopiesJoinTheirSectionByContent) {
  writeCp1251(
      "Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz",
      {"#Кухня", "http://recipes.org*05-06-2007 11:12:13**Рецепты WIKI", "http://garden.org*05-06-2007 11:12:13**Сад"});
  const fs::path state = dir.string() + ".state";
  const std::string oldState = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  const CliRun dry = cli({"conflicts", "merge", "--dry-run"});
  EXPECT_EQ(dry.out, "Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz: joined into Section 2 (Дом), 1 record added\n");
  EXPECT_TRUE(fs::exists(dir / "Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz"));
  const CliRun merged = cli({"conflicts", "merge"});
  if (oldState.empty())
    ::unsetenv("XDG_STATE_HOME");
  else
    ::setenv("XDG_STATE_HOME", oldState.c_str(), 1);
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(cli({"list", "Дом"}).out,
            "Кухня\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n"
            "Кухня\thttp://garden.org\tСад\t05-06-2007 11:12:13\t\n");
  EXPECT_FALSE(fs::exists(dir / "Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz"));
  EXPECT_TRUE(fs::exists(state / "mevro/merged/Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz"));
  EXPECT_EQ(cli({"conflicts"}).out, "");
}

TEST_F(Writing, RefusalsChangeNothing) {
  const auto before = readFile(dir / "Vkl1.raz");
  const auto index = readFile(dir / "Label.son");
  struct Case {
    std::initializer_list<std::string> args;
    std::string message;
  } cases[] = {
      {{"add", "1", "Почта", "http://a*b"}, "cannot contain \"*\""},
      {{"add", "1", "Почта", "http://a.org", "snow ☃"}, "☃"},
      {{"add", "1", "Нет", "http://a.org"}, "no Subsection \"Нет\""},
      {{"new-subsection", "1", "Новости"}, "No unique name!"},
      {{"new-subsection", "1", "Snow ☃"}, "☃"},
      {{"move-section", "Music", "right"}, "is already the last"},
  };
  for (const auto& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, 1) << *c.args.begin();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
  EXPECT_EQ(readFile(dir / "Label.son"), index);
  EXPECT_EQ(cli({"new-section", ""}).status, 2);

  writeCp1251("Label.son", {" 1", "Один"});
  const CliRun last = cli({"delete-section", "1"});
  EXPECT_EQ(last.status, 1);
  EXPECT_NE(last.err.find("Non remove first section!"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "Vkl1.raz"));
}

TEST_F(Writing, AChangeThatCannotBeSavedIsAFailure) {
  std::vector<std::string> section = {"#Новости"};
  for (int i = 0; i < 200; ++i) section.push_back("http://example.org/" + std::to_string(i) + "*d**Описание");
  writeCp1251("Vkl1.raz", section);
  const auto before = readFile(dir / "Vkl1.raz");
  ASSERT_GT(before->size(), 4096u);
  CliRun r;
  {
    // Writes beyond 4096 bytes fail as on a full disk: the Section file cannot be saved.
    test::FileSizeLimit full(4096);
    r = cli({"new-subsection", "1", "Новая"});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error write"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
}

// A changing command on a folder that is no catalogue yet makes the catalogue of the
// window's first run, then does its work; reading commands name the way to make one.
TEST_F(Writing, AChangingCommandStartsANewCatalogue) {
  const fs::path firstRun = dir / "first-run";
  ASSERT_TRUE(createFirstRunCatalogue(DataFolder(firstRun)));
  const auto tree = [](const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      files.emplace_back(fs::relative(e.path(), root).string(), e.is_regular_file() ? *readFile(e.path()) : "");
    std::sort(files.begin(), files.end());
    return files;
  };

  const fs::path missing = dir / "new" / "folder";
  const CliRun read = cliNoDataDir({"--data-dir", missing.string(), "sections"});
  EXPECT_EQ(read.status, 1);
  EXPECT_NE(read.err.find("makes a new catalogue"), std::string::npos) << read.err;
  EXPECT_FALSE(fs::exists(missing));

  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  for (const auto& root : {missing, empty}) {
    const CliRun made = cliNoDataDir({"--data-dir", root.string(), "new-section", "A"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "2\tA\n");
    EXPECT_NE(made.err.find("made a new catalogue in " + root.string()), std::string::npos) << made.err;
    if (root == missing) {
      EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // The Section added, the rest exactly as the first run left it.
    fs::remove(root / "Vkl2.raz");
    fs::remove(root / kLockFileName);
    fs::remove(root / "section.rin");  // the Section flags that new-section writes
    writeFileAtomic(root / "Label.son", " 1\r\nLinks\r\n");
    EXPECT_TRUE(tree(root) == tree(firstRun)) << root;
  }

  const CliRun added =
      cliNoDataDir({"--data-dir", (dir / "third").string(), "add", "Links", "Subsection - 1", "http://a.org", "A"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(cliNoDataDir({"--data-dir", (dir / "third").string(), "list", "1"}).outLines().size(), 1u);

  // A catalogue with a broken index is no new folder: it is reported, not made again.
  fs::remove(dir / "Label.son");
  const CliRun broken = cli({"new-section", "B"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("Error read " + (dir / "Label.son").string()), std::string::npos) << broken.err;
  EXPECT_FALSE(fs::exists(dir / "Label.son"));
}

TEST_F(Writing, SubsectionAndSectionOperationsKeepFilesAndIndexInStep) {
  // A new Subsection that differs only in case is accepted in its Section; it comes last.
  ASSERT_EQ(cli({"new-subsection", "1", "новости"}).status, 0);
  EXPECT_EQ(cli({"subsections", "1"}).out, "Новости\nПочта\nновости\n");

  const std::string longName = "Очень длинное название раздела номер 35";
  const CliRun created = cli({"new-section", longName});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, "4\tОчень длинное название раздела\n");
  EXPECT_EQ(fileLines("Vkl4.raz"), std::vector<std::string>{"#Temp"});

  ASSERT_EQ(cli({"rename-section", "Дом", "Дача"}).status, 0);
  ASSERT_EQ(cli({"move-section", "Дача", "right"}).status, 0);
  EXPECT_EQ(cli({"sections"}).out, "1\tРабота\tno\n2\tMusic\tno\n3\tДача\tno\n4\tОчень длинное название раздела\tno\n");
  EXPECT_EQ(fileLines("Vkl3.raz")[0], "#Кухня");
  EXPECT_EQ(fileLines("Vkl2.raz")[0], "#Temp");
  EXPECT_FALSE(fs::exists(dir / "Vklx.raz"));

  const CliRun removed = cli({"delete-section", "1"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "Section removed!\n");
  EXPECT_EQ(fileLines("Label.son"),
            (std::vector<std::string>{" 3", "Music", "Дача", "Очень длинное название раздела"}));
  EXPECT_EQ(fileLines("Vkl2.raz")[0], "#Кухня");
  EXPECT_FALSE(fs::exists(dir / "Vkl4.raz"));
  EXPECT_EQ(cli({"check"}).status, 1);  // pic1.jpg is now named by no record
}

TEST_F(Writing, ASectionChangeThatIsDoneSucceedsWhenTheSectionShownAfterwardsCannotBeRead) {
  // Section 1 is a folder where its file should be: unreadable, and left as it is.
  fs::remove(dir / "Vkl1.raz");
  fs::create_directory(dir / "Vkl1.raz");
  const CliRun removed = cli({"delete-section", "2"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "Section removed!\n");
  EXPECT_NE(removed.err.find("warning: Error read"), std::string::npos) << removed.err;
  EXPECT_EQ(fileLines("Label.son"), (std::vector<std::string>{" 2", "Работа", "Music"}));

  // The moved Section, shown afterwards, is the one that cannot be read (a link to nothing:
  // a folder under a Section's name is never renamed): it moves all the same.
  fs::remove(dir / "Vkl1.raz");
  fs::create_symlink(dir / "nowhere", dir / "Vkl3.raz");
  writeCp1251("Vkl1.raz", {"#A"});
  writeCp1251("Vkl2.raz", {"#B"});
  writeCp1251("Label.son", {" 3", "A", "B", "C"});
  const CliRun moved = cli({"move-section", "3", "left"});
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(moved.err.find("warning: Error read"), std::string::npos) << moved.err;
  EXPECT_EQ(fileLines("Label.son"), (std::vector<std::string>{" 3", "A", "C", "B"}));
  EXPECT_TRUE(fs::is_symlink(dir / "Vkl2.raz"));
  EXPECT_EQ(fileLines("Vkl3.raz"), std::vector<std::string>{"#B"});
}

TEST_F(Writing, EveryWritingCommandIsRefusedWhileTheWindowHoldsTheLock) {
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const auto vkl1 = readFile(dir / "Vkl1.raz");
  const auto index = readFile(dir / "Label.son");
  const std::vector<std::vector<std::string>> writers = {
      {"add", "1", "Почта", "http://a.org"}, {"new-section", "X"},    {"new-subsection", "1", "X"},
      {"rename-section", "1", "X"},          {"delete-section", "2"}, {"move-section", "1", "right"}};
  for (const auto& w : writers) {
    CliRun r;
    switch (w.size()) {
      case 2: r = cli({w[0], w[1]}); break;
      case 3: r = cli({w[0], w[1], w[2]}); break;
      default: r = cli({w[0], w[1], w[2], w[3]}); break;
    }
    EXPECT_EQ(r.status, 1) << w[0];
    EXPECT_NE(r.err.find("Mevro is open on this folder"), std::string::npos) << w[0] << ": " << r.err;
  }
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), vkl1);
  EXPECT_EQ(readFile(dir / "Label.son"), index);
  EXPECT_TRUE(fs::exists(dir / "Vkl2.raz"));
  // Reading goes on while the window runs.
  EXPECT_EQ(cli({"subsections", "1"}).status, 0);
  EXPECT_EQ(cli({"check"}).status, 0);

  window.release();
  EXPECT_EQ(cli({"new-section", "X"}).status, 0);
}

TEST_F(Writing, DedupeKeepsTheUpperRecordOfEachAddressAndPicturesStillShown) {
  writeCp1251("Vkl3.raz",
              {"#Temp", "http://a.org*1**верхняя", "http://A.org*2**регистр другой", "http://a.org*3*pic1.jpg*нижняя",
               "http://b.org*4*own.jpg*b", "http://b.org*5*own.jpg*b2", "http://c.org*6**c",
               "http://c.org*7*gone.jpg*c2", "http://c.org*8**c3", "#Other", "http://a.org*9**другая"});
  ASSERT_TRUE(writeFileAtomic(dir / "image" / "own.jpg", "b"));
  ASSERT_TRUE(writeFileAtomic(dir / "image" / "gone.jpg", "c"));
  const CliRun r = cli({"dedupe", "Music", "Temp"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4\n");
  EXPECT_EQ(
      fileLines("Vkl3.raz"),
      (std::vector<std::string>{"#Temp", "http://a.org*1**верхняя", "http://A.org*2**регистр другой",
                                "http://b.org*4*own.jpg*b", "http://c.org*6**c", "#Other", "http://a.org*9**другая"}));
  // own.jpg is still shown by the surviving record; pic1.jpg by a record of Section 1;
  // gone.jpg by none.
  EXPECT_TRUE(fs::exists(dir / "image" / "own.jpg"));
  EXPECT_TRUE(fs::exists(dir / "image" / "pic1.jpg"));
  EXPECT_FALSE(fs::exists(dir / "image" / "gone.jpg"));

  // Run again: nothing left to remove, and the file is not touched.
  const auto before = fs::last_write_time(dir / "Vkl3.raz");
  EXPECT_EQ(cli({"dedupe", "3", "Temp"}).out, "0\n");
  EXPECT_EQ(fs::last_write_time(dir / "Vkl3.raz"), before);
  EXPECT_EQ(cli({"dedupe", "3", "Нет"}).status, 1);
}

}  // namespace
}  // namespace mevro::clitest
