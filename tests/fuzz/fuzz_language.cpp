// Language files of language/: every position asked for, as the windows ask.
#include "core/storage/language.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::put("language/Fuzz.lng", data, size);
  LanguageTable table;
  table.load(path);
  for (int i = -1; i < 200; ++i) (void)table.text(i);
  return 0;
}
