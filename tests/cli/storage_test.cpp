// SPDX-License-Identifier: GPL-3.0-or-later
// mevro-cli on a data folder that is not as the program left it: a journal that points out
// of the folder, temporaries of killed writes, and a file-size limit on the process.
#include "cli_fixture.h"
#include "core/storage/folder_lock.h"
#include "core/storage/journal.h"
#include "support/file_size_limit.h"

namespace mevro::clitest {
namespace {

using Storage = CliTest;

TEST_F(Storage, AJournalLeadingOutOfTheFolderIsRefusedAndNothingIsMoved) {
  test::TempDir outside{"mevro-outside"};
  outside.write("precious.txt", "keep");
  fs::remove_all(dir / "image");
  fs::create_symlink(outside.path(), dir / "image");
  const std::string journal =
      "Mevro journal 1\r\nabout\tdelete Section 2\r\nphase\tapply-1\r\naside\t.mevro-journal.1\timage/precious.txt\r\n";
  ASSERT_TRUE(writeFileAtomic(dir / ".mevro-journal", journal));

  const CliRun run = cli({"sections"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("delete Section 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((dir / "image/precious.txt").string()), std::string::npos) << run.err;
  EXPECT_EQ(outside.read("precious.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir / ".mevro-journal.1"));
  EXPECT_EQ(readFile(dir / ".mevro-journal"), journal);
}

TEST_F(Storage, TemporariesOfKilledWritesGoWithTheNextCommandUnlessAWriterIsAtWork) {
  const std::vector<std::string> left = {".Vkl1.raz.a1B2c3", "..mevro-journal.2.Zz9y8X", "image/.pic1.jpg.Qq1Ww2"};
  for (const auto& name : left) ASSERT_TRUE(writeFileAtomic(dir / name, "half"));

  const CliRun check = cli({"check"});
  EXPECT_EQ(check.status, 1);
  for (const auto& name : left) EXPECT_NE(check.out.find(name + " is a temporary file"), std::string::npos) << name;

  {
    // A writer holds the folder: its temporaries may be in use.
    auto writer = FolderLock::tryAcquire(dir, kLockHolderCli);
    ASSERT_TRUE(writer.held());
    EXPECT_EQ(cli({"sections"}).status, 0);
    for (const auto& name : left) EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
  EXPECT_EQ(cli({"sections"}).status, 0);
  for (const auto& name : left) EXPECT_FALSE(fs::exists(dir / name)) << name;
  EXPECT_EQ(cli({"check"}).status, 0);
  // The lock was held only while the folder was put right.
  EXPECT_TRUE(FolderLock::tryAcquire(dir, kLockHolderCli).held());
}

TEST_F(Storage, AWritePastTheFileSizeLimitIsAnErrorWriteAndKeepsTheOldFile) {
  const auto before = readFile(dir / "Vkl1.raz");
  ASSERT_TRUE(before);
  CliRun run;
  {
    // Section 1 is larger than this; the message is not.
    test::FileSizeLimit limit(before->size() - 16);
    run = cliWithDefaultSignals({"add", "1", "Почта", "http://new.example/"});
  }
  EXPECT_EQ(run.status, 1) << "not ended by SIGXFSZ";
  EXPECT_NE(run.err.find("Error write " + (dir / "Vkl1.raz").string()), std::string::npos) << run.err;
  EXPECT_EQ(readFile(dir / "Vkl1.raz"), before);
  EXPECT_TRUE(leftoverTemporaries(DataFolder(dir)).empty());
}

}  // namespace
}  // namespace mevro::clitest
