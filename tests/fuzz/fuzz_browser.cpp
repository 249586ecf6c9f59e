// Browser definitions of brw/: read, written and read back the same.
#include "core/launch/browser_definition.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::put("brw/Fuzz.brw", data, size);
  BrowserDefinition definition;
  if (!readBrowserDefinition(path, definition)) return 0;
  (void)readBrowserHead(path);
  (void)definition.matchesTitle("Fuzz - Mozilla Firefox");
  const auto copy = fuzz::folder().browserDir() / "Copy.brw";
  fuzz::require(writeBrowserDefinition(copy, definition).ok, "browser write");
  BrowserDefinition again;
  fuzz::require(readBrowserDefinition(copy, again).ok && again == definition, "browser write and read");
  return 0;
}
