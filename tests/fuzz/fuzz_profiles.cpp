// SPDX-License-Identifier: GPL-3.0-or-later
// Firefox's profiles.ini: any text gives profiles, each with a name and a folder.
#include "core/exchange/browser_bookmarks.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto profiles = parseFirefoxProfiles(fuzz::bytes(data, size), "/home/user/.mozilla/firefox");
  for (const auto& profile : profiles) {
    fuzz::require(!profile.directory.empty() && !profile.name.empty(), "a profile has a name and a folder");
    (void)profile.label();
    (void)profile.bookmarksFile();
  }
  return 0;
}
