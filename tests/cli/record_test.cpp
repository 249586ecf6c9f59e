// SPDX-License-Identifier: GPL-3.0-or-later
// delete, edit, move and open: one record, named by Section, Subsection and position or
// by its exact address.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "cli_fixture.h"
#include "core/storage/browser_definition.h"
#include "core/storage/folder_lock.h"

namespace mevro::clitest {
namespace {

using Records = CliTest;

// These are the fixture's record lines as fileLines returns them, in
// address*date*picture*description form. kMail's description "Иван*письма" contains a star, so
// only the first three stars split a record.
const std::string kWiki = "http://wiki.org/Ёж*03-27-2004 18:05:09*pic1.jpg*Статья про ЁЖИКА";
const std::string kNews = "http://news.ru*03-28-2004 10:00:00**Новости дня";
const std::string kMail = "mailto:ivan@mail.ru*01-02-2005 08:09:10**Иван*письма";
const std::string kRecipes = "http://recipes.org*05-06-2007 11:12:13**Рецепты WIKI";

TEST_F(Records, DeleteByPositionOrAddressRemovesOnlyThatRecord) {
  const CliRun byPosition = cli({"delete", "Работа", "Новости", "2"});
  ASSERT_EQ(byPosition.status, 0) << byPosition.err;
  EXPECT_EQ(byPosition.out, "http://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n");
  // Section 1 "Работа" is stored in Vkl1.raz, and the emptied Subsection keeps its header.
  EXPECT_EQ(fileLines("Vkl1.raz"), (std::vector<std::string>{"#Новости", kWiki, "#Почта", kMail}));

  // The picture stays unless asked for, and goes only with the record.
  ASSERT_EQ(cli({"delete", "http://wiki.org/Ёж"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "image" / "pic1.jpg"));
  // The first delete removed the wiki record from Vkl1, so its address is unique again, now in
  // Vkl3.
  writeCp1251("Vkl3.raz", {"#Temp", kWiki});
  ASSERT_EQ(cli({"delete", "http://wiki.org/Ёж", "--delete-picture"}).status, 0);
  EXPECT_FALSE(fs::exists(dir / "image" / "pic1.jpg"));
  EXPECT_EQ(fileLines("Vkl3.raz"), std::vector<std::string>{"#Temp"});
  // Vkl1 is checked again to show the second delete touched only Vkl3.
  EXPECT_EQ(fileLines("Vkl1.raz"), (std::vector<std::string>{"#Новости", "#Почта", kMail}));
}

TEST_F(Records, ARecordThatCannotBeNamedChangesNothing) {
  // Two Subsections of one name count as one, as list shows them; the same address twice.
  writeCp1251("Vkl3.raz", {"#Temp", kNews, "#Other", "#Temp", kRecipes, kNews});
  const auto vkl1 = readFile(dir / "Vkl1.raz");
  const auto vkl3 = readFile(dir / "Vkl3.raz");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // As in reading, a bad position or a missing argument gives status 2, while a missing record or
  // Subsection, a forbidden address, or text with no Windows-1251 form ("日本") gives status 1.
  const std::vector<Case> cases = {
      {{"delete", "1", "Новости", "3"}, 1, "has 2 records, no record 3"},
      {{"delete", "1", "Новости", "0"}, 2, "the position is a number from 1"},
      {{"delete", "1", "Новости", "x"}, 2, "the position is a number from 1"},
      {{"delete", "1", "Нет", "1"}, 1, "no Subsection \"Нет\""},
      {{"delete", "1", "Новости"}, 2, "give SECTION SUBSECTION POSITION, or ADDRESS"},
      {{"delete", "http://nowhere.org"}, 1, "no record has the address http://nowhere.org"},
      {{"delete", "http://news.ru"},
       1,
       "3 records have the address http://news.ru; name one by SECTION SUBSECTION POSITION: 1 \"Новости\" 2, 3 "
       "\"Temp\" 1, 3 \"Temp\" 3"},
      {{"edit", "1", "Новости", "1"}, 2, "give --url ADDRESS, --description TEXT or both"},
      {{"edit", "1", "Новости", "1", "--url", "http://a*b"}, 1, "An address cannot contain \"*\""},
      {{"edit", "1", "Новости", "1", "--url", "#a"}, 1, "An address cannot begin with \"#\""},
      {{"edit", "1", "Новости", "1", "--description", "日本"}, 1, "cannot be stored"},
      {{"move", "1", "Новости", "1", "Дом", "Нет"}, 1, "no Subsection \"Нет\" in Section 2 \"Дом\""},
      {{"move", "1", "Новости", "1", "9", "Кухня"}, 1, "no Section 9"},
      {{"open", "1", "Почта", "2"}, 1, "has 1 records, no record 2"},
  };
  // Every refusal must leave standard output empty as well as fail.
  for (const auto& c : cases) {
    const CliRun r = cliWith(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Both files must be byte for byte as before, so no refused command rewrote anything.
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), vkl1);
  EXPECT_EQ(readFile(dir / "Vkl3.raz"), vkl3);
  // The second record of the doubled Subsection is the first under its second header.
  ASSERT_EQ(cli({"delete", "3", "Temp", "2"}).status, 0);
  EXPECT_EQ(fileLines("Vkl3.raz"), (std::vector<std::string>{"#Temp", kNews, "#Other", "#Temp", kNews}));
}

// An edit stamps a new date, so the regex captures the printed date and the file line is then
// checked against that same date.
TEST_F(Records, EditChangesTheRecordInPlace) {
  const CliRun r = cli({"edit", "Работа", "Новости", "1", "--description", "Ёжики"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::regex row("http://wiki\\.org/Ёж\tЁжики\t(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d)\tpic1\\.jpg\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.out, m, row)) << r.out;
  // As Edit in the window: same place, a fresh date, the picture kept.
  EXPECT_EQ(fileLines("Vkl1.raz"),
            (std::vector<std::string>{"#Новости", "http://wiki.org/Ёж*" + m[1].str() + "*pic1.jpg*Ёжики", kNews,
                                      "#Почта", kMail}));
  // Only the address changes: the empty picture ("**") and the description stay as they were.
  ASSERT_EQ(cli({"edit", "http://news.ru", "--url", "https://news.ru"}).status, 0);
  const auto lines = fileLines("Vkl1.raz");
  // lines[2] is kNews, after the "#Новости" header and the wiki record.
  EXPECT_TRUE(lines[2].starts_with("https://news.ru*")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("**Новости дня")) << lines[2];
}

TEST_F(Records, MoveKeepsTheRecordWholeWithinAndAcrossSections) {
  // The moved record becomes the first of Почта, ahead of kMail, and is printed in list's format.
  const CliRun within = cli({"move", "1", "Новости", "2", "1", "Почта"});
  ASSERT_EQ(within.status, 0) << within.err;
  EXPECT_EQ(within.out, "http://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n");
  EXPECT_EQ(fileLines("Vkl1.raz"), (std::vector<std::string>{"#Новости", kWiki, "#Почта", kNews, kMail}));

  // Across Sections the record leaves Vkl1 and becomes the first of Кухня in Vkl2 with its date
  // and picture unchanged.
  ASSERT_EQ(cli({"move", "http://wiki.org/Ёж", "Дом", "Кухня"}).status, 0);
  EXPECT_EQ(fileLines("Vkl1.raz"), (std::vector<std::string>{"#Новости", "#Почта", kNews, kMail}));
  EXPECT_EQ(fileLines("Vkl2.raz"), (std::vector<std::string>{"#Кухня", kWiki, kRecipes}));
  // The picture file stays because the moved record still names it.
  EXPECT_TRUE(fs::exists(dir / "image" / "pic1.jpg"));
}

TEST_F(Records, ASecretSectionNeedsItsPassword) {
  // The trailing comment marks the flag list's middle entry as Section 2 "Дом", the one made
  // secret.
  protect({"0", "1", "0"}, "Пароль");  // Section 2 "Дом"
  // The file lies beside the data folder and holds the password followed by a newline.
  const fs::path good = temp.path().string() + ".good";
  ASSERT_TRUE(writeFileAtomic(good, "Пароль\n"));
  const auto vkl1 = readFile(dir / "Vkl1.raz");
  const auto vkl2 = readFile(dir / "Vkl2.raz");
  // Each command reaches Section 2 by number or name, as source or as target of a move, and each
  // must fail with status 1 for lack of the password.
  for (const auto& args : std::vector<std::vector<std::string>>{{"delete", "2", "Кухня", "1"},
                                                                {"edit", "Дом", "Кухня", "1", "--url", "http://x.org"},
                                                                {"move", "2", "Кухня", "1", "1", "Почта"},
                                                                {"move", "1", "Почта", "1", "2", "Кухня"},
                                                                {"open", "2", "Кухня", "1"}}) {
    const CliRun r = cliWith(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Section 2 \"Дом\" is secret: give the secret table's password"), std::string::npos) << r.err;
  }
  // By address the secret Section is not searched without the password.
  const CliRun hidden = cli({"delete", "http://recipes.org"});
  EXPECT_EQ(hidden.status, 1);
  EXPECT_NE(hidden.err.find("Section 2 \"Дом\" is secret and was not searched"), std::string::npos) << hidden.err;
  EXPECT_NE(hidden.err.find("no record has the address"), std::string::npos) << hidden.err;
  // A record never moves into a secret Section from another one, password or not.
  const CliRun into = cli({"move", "1", "Почта", "1", "2", "Кухня", "--password-file", good.string()});
  EXPECT_EQ(into.status, 1);
  EXPECT_NE(into.err.find("locked"), std::string::npos) << into.err;
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), vkl1);
  EXPECT_EQ(readFile(dir / "Vkl2.raz"), vkl2);

  // With the password an edit by address reaches the secret Section.
  const CliRun edited = cli({"edit", "http://recipes.org", "--description", "Суп", "--password-file", good.string()});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(fileLines("Vkl2.raz")[1].substr(0, 19), "http://recipes.org*");
  // A secret Section's file stays the owner's alone.
  EXPECT_EQ(fs::status(dir / "Vkl2.raz").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // With the password a record may leave the secret Section, which keeps only its header.
  ASSERT_EQ(cli({"move", "2", "Кухня", "1", "1", "Почта", "--password-file", good.string()}).status, 0);
  EXPECT_EQ(fileLines("Vkl2.raz"), std::vector<std::string>{"#Кухня"});
  fs::remove(good);
}

TEST_F(Records, ChangesAreRefusedWhileTheWindowHoldsTheFolder) {
  // While this lock is held under kLockHolderWindow, every command that would write must refuse
  // with status 1.
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  const auto vkl1 = readFile(dir / "Vkl1.raz");
  for (const auto& args : std::vector<std::vector<std::string>>{{"delete", "1", "Новости", "1"},
                                                                {"edit", "http://news.ru", "--description", "X"},
                                                                {"move", "1", "Новости", "1", "1", "Почта"}}) {
    const CliRun r = cliWith(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Mevro is open on this folder"), std::string::npos) << r.err;
  }
  // None of the three refused commands may have changed Vkl1.
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), vkl1);
}

// open starts the browser chosen in the settings with the address, and returns. The
// stand-in browser writes its arguments into a pipe that the test reads.
TEST_F(Records, OpenStartsTheChosenBrowserWithTheAddress) {
  const fs::path seen = temp.path().string() + ".seen";
  const fs::path browser = temp.path().string() + ".browser";
  ASSERT_EQ(::mkfifo(seen.c_str(), 0600), 0);
  // Held open for writing too, so that reading waits for the browser's line.
  const int pipe = ::open(seen.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipe, 0);
  // The lambda collects text until two lines (option and address) have arrived, or poll returns
  // anything but 1 within timeoutMs, or a read returns 0 or fails.
  const auto received = [pipe](int timeoutMs) {
    std::string text;
    pollfd p{pipe, POLLIN, 0};
    while (std::count(text.begin(), text.end(), '\n') < 2 && ::poll(&p, 1, timeoutMs) == 1) {
      char buffer[256];
      const auto n = ::read(pipe, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  };
  // The script prints each of its arguments on its own line into the FIFO.
  ASSERT_TRUE(writeFileAtomic(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + seen.string() + "\"\n"));
  ::chmod(browser.c_str(), 0700);
  fs::create_directories(dir / "brw");
  BrowserDefinition definition;
  definition.name = "Test";
  // The program string carries an option, which open passes before the address, as the expected
  // "--new-window\n..." shows.
  definition.program = browser.string() + " --new-window";
  definition.titleMarker = "Test";
  ASSERT_TRUE(writeLinesAtomic(dir / "brw" / "Test.brw", browserDefinitionLines(definition)));
  Catalogue catalogue{DataFolder(dir)};
  (void)catalogue.readSettings();
  // The browser setting names the definition file written into brw/ just above.
  catalogue.prefs.options.set(kOptBrowser, "Test.brw");
  ASSERT_TRUE(catalogue.writeSettings());

  // Reading only: it works while the window holds the folder.
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held());
  // open does not write to the folder, so the window's lock does not stop it.
  const CliRun r = cli({"open", "Работа", "Новости", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(received(20000), "--new-window\nhttp://wiki.org/Ёж\n");

  // An address a program would take for an option is never handed over.
  writeCp1251("Vkl3.raz", {"#Temp", "-rf*01-01-2020 00:00:00**x"});
  // An address starting with "-" could be read by the browser as an option, so open refuses it
  // with status 1.
  const CliRun option = cli({"open", "3", "Temp", "1"});
  EXPECT_EQ(option.status, 1);
  EXPECT_NE(option.err.find("begins with \"-\""), std::string::npos) << option.err;
  // A zero timeout makes this an immediate check that nothing reached the FIFO, meaning the
  // browser was never started.
  EXPECT_EQ(received(0), "");
  ::close(pipe);
  fs::remove(seen);
  fs::remove(browser);
}

}  // namespace
}  // namespace mevro::clitest
