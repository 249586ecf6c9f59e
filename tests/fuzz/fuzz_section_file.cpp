// SPDX-License-Identifier: GPL-3.0-or-later
// Section files (Vkl<N>.raz) as another installation or an editor may leave them: loaded,
// every record line split, then saved and loaded again unchanged.
#include "core/storage/catalogue.h"
#include "core/storage/record.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put("Vkl1.raz", data, size);
  Catalogue catalogue{fuzz::folder()};
  if (!catalogue.loadSection(1)) return 0;
  const Lines loaded = catalogue.section.lines().toLines();
  for (const auto& line : loaded) {
    if (isHeader(line)) continue;
    if (const auto record = splitRecord(line)) fuzz::require(composeRecord(*record) == line, "record split");
  }
  catalogue.section.markModified();
  fuzz::require(catalogue.saveSection(1).ok, "Section save");
  fuzz::require(catalogue.loadSection(1).ok && catalogue.section.lines().toLines() == loaded, "Section save and load");
  return 0;
}
