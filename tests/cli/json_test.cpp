// SPDX-License-Identifier: GPL-3.0-or-later
// --json on every listing command, read back with jq as a script would.
#include <cstdio>
#include <cstdlib>

#include "cli_fixture.h"

namespace mevro::clitest {
namespace {

class Json : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // Dates carry the offset of their zone; the program inherits this one.
    setenv("TZ", "Europe/Moscow", 1);
    ASSERT_EQ(std::system("jq --version >/dev/null 2>&1"), 0) << "jq is needed (scripts/install-deps.sh --tests)";
  }

  // The output of `args` through `jq -r FILTER`; the command must succeed with `status`.
  std::string jq(const std::vector<std::string>& args, const std::string& filter, int status = 0) {
    const CliRun run = cliWith(args);
    EXPECT_EQ(run.status, status) << args[0] << ": " << run.err;
    const fs::path file = temp.path().string() + ".json";
    EXPECT_TRUE(writeFileAtomic(file, run.out));
    std::string result;
    if (FILE* pipe = ::popen(("jq -r '" + filter + "' '" + file.string() + "' 2>&1").c_str(), "r")) {
      char buffer[4096];
      std::size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
      EXPECT_EQ(::pclose(pipe), 0) << args[0] << ": jq could not read\n" << run.out << result;
    }
    fs::remove(file);
    return result;
  }
};

const std::string kRecordFields =
    ".[] | [.section, .subsection, .position, .address, .description, .date, .picture] | @tsv";

TEST_F(Json, EveryListingParsesWithTheRecordsWholeFields) {
  EXPECT_EQ(jq({"sections", "--json"}, ".[] | [.section, .caption, .secret] | @tsv"),
            "1\tРабота\tfalse\n2\tДом\tfalse\n3\tMusic\tfalse\n");
  EXPECT_EQ(jq({"subsections", "1", "--json"}, ".[] | [.section, .subsection] | @tsv"), "1\tНовости\n1\tПочта\n");
  EXPECT_EQ(jq({"list", "1", "--json"}, kRecordFields),
            "1\tНовости\t1\thttp://wiki.org/Ёж\tСтатья про ЁЖИКА\t2004-03-27T18:05:09+03:00\tpic1.jpg\n"
            "1\tНовости\t2\thttp://news.ru\tНовости дня\t2004-03-28T10:00:00+04:00\t\n"
            "1\tПочта\t1\tmailto:ivan@mail.ru\tИван*письма\t2005-01-02T08:09:10+03:00\t\n");
  EXPECT_EQ(jq({"list", "1", "Почта", "--json"}, ".[0].picture == null and (.[0] | length) == 7"), "true\n");
  // Cyrillic case folding finds both; positions are those of list.
  EXPECT_EQ(jq({"find", "wiki", "--json"}, ".[] | [.section, .subsection, .position, .address] | @tsv"),
            "1\tНовости\t1\thttp://wiki.org/Ёж\n2\tКухня\t1\thttp://recipes.org\n");
  EXPECT_EQ(jq({"find", "nothing", "--json"}, "length"), "0\n");

  // Text that JSON must escape, and a date that is no date.
  writeCp1251("Vkl3.raz", {"#Temp", "http://a.org/\"q\"\\*someday**tab\there",
                           "http://a.org/\"q\"\\*01-01-2020 00:00:00**", "http://b.org*01-01-2020 00:00:00**"});
  EXPECT_EQ(jq({"list", "3", "--json"}, ".[0] | [.address, .description, (.date == null)] | @json"),
            "[\"http://a.org/\\\"q\\\"\\\\\",\"tab\\there\",true]\n");
  EXPECT_EQ(jq({"duplicates", "3", "--json"}, kRecordFields),
            "3\tTemp\t2\thttp://a.org/\"q\"\\\\\t\t2020-01-01T00:00:00+03:00\t\n");
  EXPECT_EQ(cli({"duplicates", "3"}).out, "Temp\t2\thttp://a.org/\"q\"\\\t\t01-01-2020 00:00:00\t\n");

  // check: one object a problem, an empty array for a sound folder.
  EXPECT_EQ(jq({"check", "--json"}, "length"), "0\n");
  fs::remove(dir / "image" / "pic1.jpg");
  EXPECT_EQ(jq({"check", "--json"}, ".[] | .problem | test(\"pic1.jpg\")", 1), "true\n");

  // check-links: the record and its result; files are checked without the network.
  const fs::path present = temp.path().string() + ".present";
  ASSERT_TRUE(writeFileAtomic(present, "x"));
  writeCp1251("Vkl3.raz", {"#Temp", "file://" + present.string() + "*01-01-2020 00:00:00**есть",
                           "file:///nonexistent/mevro*01-01-2020 00:00:00**нет"});
  EXPECT_EQ(jq({"check-links", "3", "--json"}, ".[] | [.position, .description, .result, .final] | @tsv", 3),
            "1\tесть\tok\t\n2\tнет\tdead\t\n");
  fs::remove(present);
}

}  // namespace
}  // namespace mevro::clitest
