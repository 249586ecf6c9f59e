// SPDX-License-Identifier: GPL-3.0-or-later
// The record split every reader uses: a line with three '*' splits into four fields that
// compose back into the same line.
#include "core/storage/record.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = fuzz::bytes(data, size);
  const auto record = splitRecord(line);
  if (!record) return 0;
  fuzz::require(composeRecord(*record) == line, "split and compose");
  fuzz::require(splitRecord(composeRecord(*record)) == record, "compose and split");
  (void)isSafePictureName(record->picture);
  (void)flattenLineBreaks(record->description);
  return 0;
}
