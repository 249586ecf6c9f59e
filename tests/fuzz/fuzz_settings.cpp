// SPDX-License-Identifier: GPL-3.0-or-later
// mevro.ini and mevrocmd.ini: every setting read as a number, a colour or a font style
// (out-of-range numbers included), every command entry split; what was read is written
// and reads back the same.
#include "core/config/colour.h"
#include "core/launch/command_entry.h"
#include "core/storage/catalogue.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first half is mevro.ini, the rest mevrocmd.ini.
  fuzz::put("mevro.ini", data, size / 2);
  fuzz::put("mevrocmd.ini", data + size / 2, size - size / 2);
  Catalogue catalogue{fuzz::folder()};
  const bool read = catalogue.readSettings().ok;
  for (int i = 0; i < kOptionCount; ++i) {
    (void)catalogue.prefs.options.integer(i);
    (void)colourSetting(catalogue.prefs.options.get(i));
  }
  (void)fontStyleOf(catalogue.prefs.options.get(kOptFontStyle));
  for (const auto& entry : catalogue.prefs.commands)
    if (const auto command = splitCommandEntry(entry)) (void)serverName(command->parameter2);
  if (!read) return 0;
  const auto options = catalogue.prefs.options.entries;
  const auto commands = catalogue.prefs.commands;
  fuzz::require(catalogue.writeSettings().ok, "settings write");
  Catalogue again{fuzz::folder()};
  fuzz::require(again.readSettings().ok, "settings read back");
  Settings filled;
  filled.entries = options;
  filled.fillMissing();
  fuzz::require(again.prefs.options.entries == filled.entries && again.prefs.commands == commands,
                "settings write and read");
  return 0;
}
