// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/catalogue_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {
namespace fs = std::filesystem;

// Each test gets a fresh folder with an image subfolder for pictures.
class CatalogueCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = temp.path();
    fs::create_directories(dir / "image");
  }
  test::TempDir temp{"mevro-check"};
  // Writes go through the atomic writers. The assertion ends the test if setting up the folder
  // fails.
  void write(const std::string& name, const Lines& lines) { ASSERT_TRUE(writeLinesAtomic(dir / name, lines)); }
  void touchPicture(const std::string& name) { ASSERT_TRUE(writeFileAtomic(dir / "image" / name, "x")); }
  // Matches a part of a problem's text, so a check need not spell out the whole message.
  static bool has(const CheckReport& r, const std::string& part) {
    return std::any_of(r.problems.begin(), r.problems.end(),
                       [&](const std::string& p) { return p.find(part) != std::string::npos; });
  }
  fs::path dir;
};

TEST_F(CatalogueCheckTest, ASoundFolderHasNoProblems) {
  // Label.son starts with the Section count, then one caption per Section. Each Vkl file opens
  // with a '#' header, and record fields are split by stars.
  write("Label.son", {" 2", encodeOrDie("Работа"), "Home"});
  write("Vkl1.raz", {encodeOrDie("#Новости"), "http://a*03-27-2004 18:05:09*a.jpg*x*y"});
  write("Vkl2.raz", {"#Temp"});
  touchPicture("a.jpg");
  // Headers are not records: the two files yield 2 Sections, 1 record and the 1 picture that
  // record names.
  const auto report = checkDataFolder(DataFolder(dir));
  EXPECT_TRUE(report.ok()) << report.problems.front();
  EXPECT_EQ(report.sections, 2);
  EXPECT_EQ(report.records, 1u);
  EXPECT_EQ(report.pictures, 1u);
}

TEST_F(CatalogueCheckTest, EveryKindOfProblemIsReportedWithoutChangingAFile) {
  write("Label.son", {" 3", "One", "Two", encodeOrDie("Третий")});
  write("Vkl1.raz",
        {"#S", "", "good*d*here.jpg*", "no stars here", "one*star", "gone*d*lost.jpg*", "evil*d*../x.jpg*"});
  write("Vkl2.raz", {"#S"});
  write("Vkl4.raz", {"#S"});
  write("vkl7.RAZ", {"#S"});
  write("Vkl01.raz", {"#S"});
  write("Vklx.raz", {"#S"});
  touchPicture("here.jpg");
  touchPicture("orphan.bmp");
  // This snapshot shows the check writes nothing back.
  const auto before = readFile(dir / "Vkl1.raz");

  const auto report = checkDataFolder(DataFolder(dir));
  EXPECT_FALSE(report.ok());
  EXPECT_TRUE(has(report, "Vkl3.raz is missing (Section 3 \"Третий\")"));
  EXPECT_TRUE(has(report, "Vkl4.raz belongs to no Section"));
  EXPECT_TRUE(has(report, "vkl7.RAZ belongs to no Section"));
  EXPECT_TRUE(has(report, "Vkl01.raz belongs to no Section"));
  EXPECT_TRUE(has(report, "Vkl1.raz line 4: the record cannot be split"));
  EXPECT_TRUE(has(report, "Vkl1.raz line 5: the record cannot be split"));
  EXPECT_TRUE(has(report, "Vkl1.raz line 6: the picture lost.jpg is missing"));
  EXPECT_TRUE(has(report, "Vkl1.raz line 7: the picture name \"../x.jpg\" is not a file name"));
  EXPECT_TRUE(has(report, "image/orphan.bmp is named by no record"));
  EXPECT_FALSE(has(report, "here.jpg"));
  EXPECT_TRUE(has(report, "Vklx.raz is left over"));
  EXPECT_EQ(report.problems.size(), 10u);
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
}

TEST_F(CatalogueCheckTest, AnIndexShortOfCaptionsOrMissingIsAProblem) {
  write("Label.son", {" 3", "One"});
  write("Vkl1.raz", {"#S"});
  auto report = checkDataFolder(DataFolder(dir));
  // The count says 3, but only one caption follows it.
  EXPECT_TRUE(has(report, "Label.son names 3 Sections but holds 1 captions"));
  // A count below 1 still shows tab 1, whose file then belongs to a Section.
  write("Label.son", {" 0", "One"});
  report = checkDataFolder(DataFolder(dir));
  // The count problem is the only one, so Vkl1.raz is not reported as belonging to no Section.
  EXPECT_EQ(report.problems,
            std::vector<std::string>{"Label.son gives \"0\" as the number of Sections; Mevro shows one Section"});
  fs::remove(dir / "Label.son");
  report = checkDataFolder(DataFolder(dir));
  // A missing index file is reported.
  EXPECT_TRUE(has(report, "Label.son cannot be read"));
}

// Section 2 is marked secret and the protection file is written, so its problems keep the file and
// line but drop the picture names.
TEST_F(CatalogueCheckTest, ASecretSectionsProblemsNameItsFileAndLineButNothingOfItsRecords) {
  write("Label.son", {" 2", "Open", "Hidden"});
  write("Vkl1.raz", {"#S", "http://open*d*open-gone.jpg*"});
  write("Vkl2.raz", {"#S", "http://private*d*private-gone.jpg*", "http://private*d*../private.jpg*",
                     "http://private*d*private-shown.jpg*"});
  touchPicture("private-shown.jpg");
  Catalogue catalogue{DataFolder(dir)};
  catalogue.prefs.options = Settings::defaults();
  catalogue.tabs.setCaptions({"Open", "Hidden"});
  catalogue.tabs.setSecret(2, true);
  KeystreamGenerator generator;
  ASSERT_TRUE(writeProtectionFile(catalogue, generator).ok);

  const auto report = checkDataFolder(DataFolder(dir));
  EXPECT_EQ(report.problems, (std::vector<std::string>{
                                 "Vkl1.raz line 2: the picture open-gone.jpg is missing from image/",
                                 "Vkl2.raz line 2: the picture is missing from image/",
                                 "Vkl2.raz line 3: the picture name is not a file name of image/",
                             }));
  // A section.rin that cannot be read hides which Sections are secret: none is named.
  fs::remove(dir / "section.rin");
  // A directory put in place of section.rin cannot be read as a file. No problem text may then
  // carry a picture name, whichever Section it comes from.
  fs::create_directories(dir / "section.rin");
  for (const auto& problem : checkDataFolder(DataFolder(dir)).problems)
    EXPECT_EQ(problem.find(".jpg"), std::string::npos) << problem;
}

}  // namespace
}  // namespace mevro
