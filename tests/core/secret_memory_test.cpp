// SPDX-License-Identifier: GPL-3.0-or-later
// Passwords in memory: wiped when no longer needed, and out of core dumps once held.
#include "core/secret/secure_memory.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "core/secret/secret_table.h"
#include "core/storage/settings.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

bool allZero(const char* p, std::size_t n) {
  return std::all_of(p, p + n, [](char c) { return c == 0; });
}

bool holds(const unsigned char* p, std::size_t n, std::string_view what) {
  return std::search(p, p + n, what.begin(), what.end(),
                     [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) != p + n;
}

TEST(SecureMemory, AWipeReachesTheWholeBufferNotOnlyTheText) {
  std::string text = "a long password that lives on the heap";
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  text.resize(4);  // the rest of the password still stands behind the end
  secureWipe(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.data(), buffer);
  EXPECT_TRUE(allZero(buffer, capacity));
}

TEST(SecureMemory, AWipedStringWipesWhatItTakesOverAndWhatItHolds) {
  // A short text lives inside the string object: moving it leaves a copy behind.
  std::string shortText = "pw";
  WipedString taken(std::move(shortText));
  EXPECT_EQ(taken.get(), "pw");
  EXPECT_TRUE(allZero(shortText.data(), shortText.capacity()));

  WipedString held(std::string("another long password on the heap"));
  const char* buffer = held.get().data();
  const std::size_t capacity = held.get().capacity();
  held.clear();
  EXPECT_TRUE(allZero(buffer, capacity));
}

TEST(SecureMemory, TheSecretTableLeavesNoPasswordBehind) {
  test::TempDir dir{"mevro-wipe"};
  KeystreamGenerator g;
  const SecretWords words = SecretWords::from(Settings::defaults());
  {
    SecretTable table(DataFolder(dir.path()), g, words);
    table.load();
    ASSERT_EQ(table.checkPassword(words.special), SecretTable::Check::AskReset);
    table.reset();
    ASSERT_TRUE(table.changePassword("pw-4711"));
    ASSERT_TRUE(table.save().ok);
  }
  alignas(SecretTable) unsigned char storage[sizeof(SecretTable)];
  auto* table = new (storage) SecretTable(DataFolder(dir.path()), g, words);
  table->load();
  ASSERT_EQ(table->expectedPassword(), "pw-4711");
  ASSERT_TRUE(holds(storage, sizeof storage, "pw-4711"));  // a short text lives in the object
  table->~SecretTable();
  EXPECT_FALSE(holds(storage, sizeof storage, "pw-4711"));
}

// Runs `hold` in a child process that starts dumpable; true when the child is no longer
// dumpable afterwards.
bool leavesProcessUndumpable(const std::function<void()>& hold) {
  const auto dumpable = [] { return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; };
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    const bool before = dumpable();
    hold();
    ::_exit(before && !dumpable() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SecureMemory, HoldingAPasswordKeepsTheProcessOutOfCoreDumps) {
  test::TempDir dir{"mevro-dump"};
  const DataFolder folder(dir.path());
  const SecretWords words = SecretWords::from(Settings::defaults());
  // The window's table state and the command line's check, each on its own.
  EXPECT_TRUE(leavesProcessUndumpable([&] {
    KeystreamGenerator g;
    SecretTable table(folder, g, words);
    table.load();
  }));
  EXPECT_TRUE(leavesProcessUndumpable([&] {
    KeystreamGenerator g;
    checkTablePassword(folder, g, words, "typed");
  }));
}

}  // namespace
}  // namespace mevro
