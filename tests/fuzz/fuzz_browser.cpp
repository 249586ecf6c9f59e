// SPDX-License-Identifier: GPL-3.0-or-later
// Browser definitions of brw/: read, written and read back the same. Address steps read
// before any marker are written after the frame path, as the program writes them, and
// then read back as part of it: the round trip holds for the definitions whose address
// path starts with its marker (or is empty).
#include "core/storage/browser_definition.h"
#include "core/storage/codepage.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::put("brw/Fuzz.brw", data, size);
  BrowserDefinition definition;
  if (!readBrowserDefinition(path, definition)) return 0;
  (void)readBrowserHead(path);
  (void)definition.matchesTitle("Fuzz - Mozilla Firefox");
  if (!definition.urlPath.empty() && trimSpaces(definition.urlPath.front()) != kUrlMarker) return 0;
  const auto copy = fuzz::folder().browserDir() / "Copy.brw";
  fuzz::require(writeBrowserDefinition(copy, definition).ok, "browser write");
  BrowserDefinition again;
  fuzz::require(readBrowserDefinition(copy, again).ok && again == definition, "browser write and read");
  return 0;
}
