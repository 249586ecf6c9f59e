// SPDX-License-Identifier: GPL-3.0-or-later
// Language files of language/: every position asked for, as the windows ask.
#include "core/storage/language.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::put("language/Fuzz.lng", data, size);
  LanguageTable table;
  table.load(path);
  for (int i = 0; i < kLanguageTextCount; ++i) (void)table.text(static_cast<Text>(i));
  return 0;
}
