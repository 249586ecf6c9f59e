// The password rule of secret Sections.
#include "cli_fixture.h"

namespace mevro::clitest {
namespace {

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
  void TearDown() override {
    fs::remove(good);
    fs::remove(bad);
    CliTest::TearDown();
  }
  fs::path good;
  fs::path bad;
};

TEST_F(Secret, RecordsNeedTheSecretTablesPassword) {
  EXPECT_EQ(cli({"sections"}).out, "1\tРабота\tno\n2\tДом\tyes\n3\tMusic\tno\n");
  const auto before = readFile(dir / "Vkl2.raz");
  for (const auto& args : std::vector<std::vector<std::string>>{{"list", "Дом"},
                                                                {"subsections", "2"},
                                                                {"find", "wiki", "--section", "2"},
                                                                {"add", "2", "Кухня", "http://x.org"},
                                                                {"new-subsection", "2", "X"},
                                                                {"rename-section", "2", "X"},
                                                                {"delete-section", "2"}}) {
    CliRun none, wrong;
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
  EXPECT_EQ(readFile(dir / "Vkl2.raz"), before);
  EXPECT_EQ(cli({"sections"}).out, "1\tРабота\tno\n2\tДом\tyes\n3\tMusic\tno\n");

  const CliRun open = cli({"--password-file", good.string(), "list", "Дом"});
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(open.out, "Кухня\thttp://recipes.org\tРецепты WIKI\t05-06-2007 11:12:13\t\n");
  EXPECT_EQ(cli({"add", "2", "Кухня", "http://x.org", "--password-file", good.string()}).status, 0);
}

TEST_F(Secret, FindOverAllSectionsSkipsLockedOnesAndSaysSo) {
  const CliRun skipped = cli({"find", "wiki"});
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.out.find("recipes"), std::string::npos);
  EXPECT_NE(skipped.out.find("wiki.org"), std::string::npos);
  EXPECT_NE(skipped.err.find("Section 2 \"Дом\" is secret and was not searched"), std::string::npos) << skipped.err;

  const CliRun searched = cli({"find", "wiki", "--password-file", good.string()});
  EXPECT_EQ(searched.status, 0);
  EXPECT_NE(searched.out.find("recipes"), std::string::npos);
  EXPECT_EQ(searched.err, "");
  EXPECT_EQ(cli({"find", "wiki", "--password-file", bad.string()}).status, 1);
}

TEST_F(Secret, FlagsFollowTheirSectionsWhenSectionsAreRenumbered) {
  ASSERT_EQ(cli({"move-section", "Дом", "left"}).status, 0);
  EXPECT_EQ(cli({"sections"}).out, "1\tДом\tyes\n2\tРабота\tno\n3\tMusic\tno\n");
  ASSERT_EQ(cli({"delete-section", "Работа"}).status, 0);
  ASSERT_EQ(cli({"new-section", "Новый"}).status, 0);
  EXPECT_EQ(cli({"sections"}).out, "1\tДом\tyes\n2\tMusic\tno\n3\tНовый\tno\n");
  EXPECT_EQ(cli({"list", "1"}).status, 1);
}

}  // namespace
}  // namespace mevro::clitest
