// SPDX-License-Identifier: GPL-3.0-or-later
// Label.son: the count line and the captions, read as the window reads them; an index
// that reads is written back and reads the same again.
#include "core/storage/catalogue.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put("Label.son", data, size);
  Catalogue catalogue{fuzz::folder()};
  if (!catalogue.readSectionIndex()) return 0;
  const auto captions = catalogue.tabs.captions();
  fuzz::require(catalogue.writeSectionIndex().ok, "index write");
  Catalogue again{fuzz::folder()};
  fuzz::require(again.readSectionIndex().ok && again.tabs.captions() == captions, "index write and read");
  return 0;
}
