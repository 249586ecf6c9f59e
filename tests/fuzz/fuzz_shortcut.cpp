// SPDX-License-Identifier: GPL-3.0-or-later
// Internet shortcut files (*.url) in any encoding: the address read is UTF-8 and becomes
// an address field that keeps the record one line.
#include "core/exchange/import_text.h"
#include "core/exchange/internet_shortcut.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto address = readShortcutAddress(fuzz::bytes(data, size));
  if (!address) return 0;
  fuzz::require(isValidUtf8(*address), "shortcut address is UTF-8");
  const std::string field = addressToCodePage(*address);
  for (const char ch : field)
    fuzz::require(ch != '*' && static_cast<unsigned char>(ch) >= 0x20, "address field stays one field of one line");
  return 0;
}
