// SPDX-License-Identifier: GPL-3.0-or-later
// sections, subsections, list, find, check, help and the usage errors.
#include "../support/file_size_limit.h"
#include "cli_fixture.h"

namespace mevro::clitest {
namespace {

using Reading = CliTest;

// Each case runs one reading command on the fixture's catalogue and compares its whole standard
// output, which comes out in UTF-8. The two list cases show the column rule: with a Subsection
// given (list 1 Почта) each row starts at the address, but with only a Section given (list Дом)
// each row starts with its Subsection's name.
TEST_F(Reading, TablesShowTheCatalogueInUtf8) {
  // args is an initializer_list so that it can be handed straight to cli, and out is the exact
  // standard output expected.
  struct Case {
    std::initializer_list<std::string> args;
    std::string out;
  } cases[] = {
      {{"sections"}, "1\tРабота\tno\n2\tДом\tno\n3\tMusic\tno\n"},
      {{"subsections", "Работа"}, "Новости\nПочта\n"},
      {{"list", "1", "Почта"}, "mailto:ivan@mail.ru\tИван*письма\t01-02-2005 08:09:10\t\n"},
      {{"list", "Дом"}, "Кухня\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n"},
      {{"list", "Работа"},
       "Новости\thttp://wiki.org/Ёж\tСтатья про ЁЖИКА\t03-27-2004 18:05:09\tpic1.jpg\n"
       "Новости\thttp://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n"
       "Почта\tmailto:ivan@mail.ru\tИван*письма\t01-02-2005 08:09:10\t\n"},
  };
  // A command that succeeds must exit 0 and leave standard error empty, so any warning printed on
  // success fails the test.
  for (const auto& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, 0) << *c.args.begin() << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << *c.args.begin();
    EXPECT_EQ(r.err, "");
  }
}

// The other side of a Section two computers changed at once, as a sync tool left it.
TEST_F(Reading, ConflictCopiesAreListedAndCheckReportsThem) {
  // The copy's name keeps the original file name before ".sync-conflict-", followed by the tool's
  // stamp. In the expected line, conflicts prints the copy, the original, the tool that made it,
  // and the stamp's digits regrouped as date and time.
  writeCp1251("Vkl2.sync-conflict-20261213-151700-ABCDEFG.raz", {"#Кухня"});
  const CliRun list = cli({"conflicts"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "Vkl2.sync-conflict-20261213-151700-ABCDEFG.raz\tVkl2.raz\tSyncthing\t2026-12-13 15:17:00\n");
  // conflicts itself exits 0 because it only lists the copies, but check counts each copy as a
  // problem and so exits 1.
  const CliRun check = cli({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("is a copy of Vkl2.raz that Syncthing made"), std::string::npos) << check.out;
}

// Records split on their first three stars as address*date*picture*description. So "a1*d**x\ty"
// has address a1, date d, an empty picture and the description "x\ty", and list prints it as
// address, description, date, picture: "a1\tx y\td\t". Both "#A" headers feed Subsection A while
// "#B" is skipped. "broken line" has no stars, so listing stops there and a3 never appears.
TEST_F(Reading, ListTakesEveryHeaderOfTheNameAndStopsAtALineThatCannotBeSplit) {
  // A tab inside a field is shown as a blank, so that it cannot split the column.
  writeCp1251("Vkl3.raz", {"#A", "a1*d**x\ty", "#B", "b1*d**x", "#A", "a2*d**x", "broken line", "a3*d**x"});
  // Music is Section 3, whose file this test has just rewritten.
  const CliRun r = cli({"list", "Music", "A"});
  EXPECT_EQ(r.out, "a1\tx y\td\t\na2\tx\td\t\n");
  // The rows read before the broken line are still printed, yet the run as a whole fails.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot be split"), std::string::npos) << r.err;
}

// r is declared outside the block so that the size limit is gone again before the assertions run.
TEST_F(Reading, OutputThatCannotBeWrittenIsAFailure) {
  CliRun r;
  {
    // Writes beyond 16 bytes fail as on a full disk, standard output included.
    test::FileSizeLimit full(16);
    // list 1 prints three rows, far more than 16 bytes, so its write to standard output fails
    // partway.
    r = cli({"list", "1"});
  }
  // A failed write to standard output must turn into exit status 1 rather than a silent success.
  EXPECT_EQ(r.status, 1);
}

// Each find row is prefixed by Section number, Subsection and position within that Subsection. The
// "03-28" case returns nothing because that text occurs only in a date and date is not among the
// fields searched. "ёжика" finds "ЁЖИКА", so Ё folds like the other Cyrillic letters.
TEST_F(Reading, FindReportsEveryMatchWithSectionSubsectionAndRow) {
  const std::string wikiRow = "1\tНовости\t1\thttp://wiki.org/Ёж\tСтатья про ЁЖИКА\t03-27-2004 18:05:09\tpic1.jpg\n";
  struct Case {
    std::initializer_list<std::string> args;
    std::string out;
  } cases[] = {
      {{"find", "wiki"}, wikiRow + "2\tКухня\t1\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n"},
      {{"find", "WIKI", "--fields", "url"}, wikiRow},
      {{"find", "ёжика", "--fields=descr,date"}, wikiRow},
      {{"find", "PIC1", "--fields", "picture"}, wikiRow},
      {{"find", "03-28", "--fields", "url,descr,picture"}, ""},
      {{"find", "НОВОСТИ", "--section", "Работа"},
       "1\tНовости\t2\thttp://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n"},
      {{"find", "ПИСЬМА", "--section", "1", "--subsection", "Почта"},
       "1\tПочта\t1\tmailto:ivan@mail.ru\tИван*письма\t01-02-2005 08:09:10\t\n"},
      {{"find", "ПИСЬМА", "--section", "1", "--subsection", "Новости"}, ""},
      // After "--" a text that starts with a dash is text: every date holds one.
      {{"find", "--fields", "date", "--", "-2"},
       wikiRow + "1\tНовости\t2\thttp://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n"
                 "1\tПочта\t1\tmailto:ivan@mail.ru\tИван*письма\t01-02-2005 08:09:10\t\n"
                 "2\tКухня\t1\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // args[1] is the search text or the first option, which is enough to tell the cases apart in a
    // failure message.
    EXPECT_EQ(r.out, c.out) << *(c.args.begin() + 1);
  }
}

// Several words must all match unless --any is given, and --exclude drops rows that match its
// word. --url, --description and --date each tie their word to that field alone, and --regex turns
// every text into a regular expression.
TEST_F(Reading, FindTakesSeveralWordsFieldsAnExclusionAndExpressions) {
  const std::string wiki = "1\tНовости\t1\thttp://wiki.org/Ёж\tСтатья про ЁЖИКА\t03-27-2004 18:05:09\tpic1.jpg\n";
  const std::string news = "1\tНовости\t2\thttp://news.ru\tНовости дня\t03-28-2004 10:00:00\t\n";
  const std::string mail = "1\tПочта\t1\tmailto:ivan@mail.ru\tИван*письма\t01-02-2005 08:09:10\t\n";
  const std::string recipes = "2\tКухня\t1\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      // The date is searched only when asked for.
      {{"find", "2004"}, ""},
      {{"find", "2004", "--fields", "date"}, wiki + news},
      {{"find", "--date", "2004"}, wiki + news},
      {{"find", "wiki", "ёжика"}, wiki},
      {{"find", "wiki", "ПИСЬМА", "--any"}, wiki + mail + recipes},
      {{"find", "wiki", "--exclude", "рецепты"}, wiki},
      {{"find", "--url", "WIKI"}, wiki},
      {{"find", "--description", "wiki"}, recipes},
      {{"find", "http", "--description", "новости", "--date", "03-28"}, news},
      {{"find", "--regex", "^(mailto|http://n)"}, news + mail},
      {{"find", "--regex", "--url", "\\.(ru|org)$", "--description", "^[а-я]+ [а-я]+$"}, news},
      {{"find", "ивАН", "--section", "1", "--subsection", "Почта", "--any", "nothing"}, mail},
  };
  for (const auto& c : cases) {
    const CliRun r = cliWith(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args.back();
  }
  // An unbalanced parenthesis is a usage error (status 2), not a failed search.
  const CliRun bad = cli({"find", "--regex", "(wiki"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not a valid regular expression"), std::string::npos) << bad.err;
  // A find with no text, or with a field text that is only blank, is also a usage error.
  EXPECT_EQ(cli({"find"}).status, 2);
  EXPECT_EQ(cli({"find", "--url", " "}).status, 2);
}

// The untouched fixture passes check with 3 Sections, 4 records and 1 picture.
TEST_F(Reading, CheckReportsProblemsWithoutChangingTheFolder) {
  CliRun r = cli({"check"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "No problems: 3 Sections, 4 records, 1 pictures\n");

  // Vkl2 gets one line with no stars and one record ("x*d*gone.jpg*") whose picture file does not
  // exist.
  writeCp1251("Vkl2.raz", {"#Кухня", "no stars", "x*d*gone.jpg*"});
  // Vkl5 lies beyond the 3 Sections that Label.son names. Vklx has no Section number and is
  // reported as a leftover of an interrupted move or delete.
  writeCp1251("Vkl5.raz", {"#A"});
  writeCp1251("Vklx.raz", {"#A"});
  // Picture names are Windows-1251 bytes in the records and so in image/.
  ASSERT_TRUE(writeFileAtomic(dir / "image" / encodeOrDie("лишний.bmp"), "x"));
  // The bytes are kept to prove afterwards that check wrote nothing, even to the file with the
  // broken line.
  const auto before = readFile(dir / "Vkl2.raz");
  r = cli({"check"});
  EXPECT_EQ(r.status, 1);
  // Record problems come per file in line order, then the stray files, then the picture no record
  // names, and the total comes last.
  EXPECT_EQ(r.out,
            "Vkl2.raz line 2: the record cannot be split (fewer than three *)\n"
            "Vkl2.raz line 3: the picture gone.jpg is missing from image/\n"
            "Vkl5.raz belongs to no Section (Label.son names 3)\n"
            "Vklx.raz is left over from an interrupted Section move or delete\n"
            "image/лишний.bmp is named by no record\n"
            "5 problems found\n");
  EXPECT_EQ(readFile(dir / "Vkl2.raz"), before);
}

// Status 2 marks usage errors (unknown command, wrong argument count, bad option). Status 1 marks
// errors found in the data (no such Section or Subsection, a character Windows-1251 cannot hold
// such as ☃, a Section already first).
TEST_F(Reading, ErrorsExitWithOneLineAndTheirStatus) {
  struct Case {
    std::initializer_list<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"frobnicate"}, 2, "no command frobnicate"},
      {{"subsections"}, 2, "too few arguments"},
      {{"sections", "extra"}, 2, "too many arguments"},
      {{"list", "1", "--fields", "url"}, 2, "list takes no --fields"},
      {{"find", "x", "--fields", "url,title"}, 2, "--fields takes url, date, descr and picture"},
      {{"find", "x", "--subsection", "A"}, 2, "--subsection needs --section"},
      {{"find", "   "}, 2, "the search text is empty"},
      {{"list", "1", "--bogus"}, 2, "unknown option --bogus"},
      {{"move-section", "1", "up"}, 2, "left or right"},
      {{"list", "7"}, 1, "no Section 7 (there are 3)"},
      {{"list", "Работа", "Нет такой"}, 1, "no Subsection \"Нет такой\""},
      {{"find", "☃"}, 1, "☃"},
      {{"move-section", "1", "left"}, 1, "is already the first"},
  };
  for (const auto& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << *c.args.begin() << " " << r.err;
    // rfind starting at position 0 only matches at the start, so this checks that every message
    // carries the program's prefix.
    EXPECT_EQ(r.err.rfind("mevro-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The only newline must be the last character, so each error is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // cliNoDataDir leaves out the fixture's own --data-dir, so the folder given here is the only one
  // used.
  const CliRun missing = cliNoDataDir({"--data-dir", (dir / "absent").string(), "sections"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
}

TEST_F(Reading, VersionIsTheProgramsVersion) {
  const CliRun r = cliNoDataDir({"--version"});
  EXPECT_EQ(r.status, 0);
  // MEVRO_VERSION is a compile-time string, and the output must be exactly the program name, one
  // space, that string and a newline.
  EXPECT_EQ(r.out, std::string("mevro-cli ") + MEVRO_VERSION + "\n");
}

TEST_F(Reading, EveryCommandHasHelp) {
  // Each command's --help must exit 0 and print a usage line that names that command.
  for (const std::string command : {"sections", "subsections", "list", "find", "check", "add", "new-section",
                                    "new-subsection", "rename-section", "delete-section", "move-section"}) {
    const CliRun r = cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.out.find("Usage: mevro-cli " + command), std::string::npos) << command;
  }
  const CliRun all = cliNoDataDir({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("move-section SECTION left|right"), std::string::npos);
  // With no arguments at all the program reports a usage error.
  EXPECT_EQ(cliNoDataDir({}).status, 2);
}

}  // namespace
}  // namespace mevro::clitest
