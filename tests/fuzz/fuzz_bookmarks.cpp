// SPDX-License-Identifier: GPL-3.0-or-later
// Netscape bookmark files (bookmarks.html): any text, nested however deep, is read in
// bounded memory into single-line Section lines with a header before the records, and no
// record line reads as a header.
#include "core/exchange/bookmarks.h"
#include "core/storage/record.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ParsedBookmarks parsed = parseBookmarks(fuzz::bytes(data, size), "fuzz");
  fuzz::requireSectionLines(parsed.lines, parsed.records);
  for (const auto& line : parsed.lines)
    fuzz::require(isHeader(line) || splitRecord(line).has_value(), "a record splits into its fields");
  fuzz::require(parsed.lines.empty() || isHeader(parsed.lines.front()), "the first line is a header");
  return 0;
}
