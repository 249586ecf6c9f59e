// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "support/temp_dir.h"

namespace mevro {
namespace {
namespace fs = std::filesystem;

// Each test gets a fresh temporary folder, so a lock left behind by one test cannot make another
// test's folder busy.
class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = temp.path(); }
  test::TempDir temp{"mevro-lock"};
  fs::path dir;
};

TEST_F(FolderLockTest, ASecondTakerIsRefusedWithTheHolderNamedUntilRelease) {
  auto window = FolderLock::tryAcquire(dir, kLockHolderWindow);
  ASSERT_TRUE(window.held()) << window.message();

  // A refused taker still reports who holds the folder, and its message depends on that holder:
  // the window here, another CLI command further down.
  auto cli = FolderLock::tryAcquire(dir, kLockHolderCli);
  EXPECT_EQ(cli.state(), FolderLock::State::Busy);
  EXPECT_EQ(cli.holder(), kLockHolderWindow);
  EXPECT_NE(cli.message().find("Mevro is open on this folder"), std::string::npos) << cli.message();

  window.release();
  auto again = FolderLock::tryAcquire(dir, kLockHolderCli);
  ASSERT_TRUE(again.held());
  auto other = FolderLock::tryAcquire(dir, kLockHolderCli);
  EXPECT_EQ(other.state(), FolderLock::State::Busy);
  EXPECT_NE(other.message().find("Another mevro-cli command"), std::string::npos) << other.message();

  // Moving the lock keeps it held; destroying the owner frees it.
  {
    FolderLock moved = std::move(again);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(FolderLock::tryAcquire(dir, kLockHolderCli).state(), FolderLock::State::Busy);
  }
  // `again` still exists here, in its moved-from state, yet the folder can be taken. So only the
  // moved-to object held the lock, and destroying it freed the folder.
  EXPECT_TRUE(FolderLock::tryAcquire(dir, kLockHolderCli).held());
}

TEST_F(FolderLockTest, AMissingFolderFailsWithAMessage) {
  // A folder that does not exist gives Failed, not Busy, so callers can tell a missing folder from
  // one that is in use.
  auto lock = FolderLock::tryAcquire(dir / "absent", kLockHolderCli);
  EXPECT_EQ(lock.state(), FolderLock::State::Failed);
  EXPECT_NE(lock.message().find("Cannot lock the data folder"), std::string::npos);
}

}  // namespace
}  // namespace mevro
