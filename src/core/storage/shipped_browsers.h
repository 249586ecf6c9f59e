// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser definitions a new data folder starts with in brw/: the common desktop
// browsers, started by their program name (looked up in PATH) and recognised by the
// text their windows carry in their titles, with the role paths of their accessibility
// trees to the page area and the page's document (as Debian's firefox-esr and chromium
// show them).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/browser_definition.h"

namespace mevro {

struct ShippedBrowser {
  std::string fileName;  // in brw/, with extension
  BrowserDefinition definition;
};

std::vector<ShippedBrowser> shippedBrowserDefinitions();

// The shipped definitions are offered to every data folder, also to one made elsewhere
// whose brw/ holds none of them: a file of brw/ always goes first, and a shipped one
// counts only where brw/ holds no file of its name (case ignored). Nothing is written
// until the user saves a choice.

// The shipped definitions whose file names brw/ does not hold.
std::vector<ShippedBrowser> shippedBrowsersMissingFrom(const std::filesystem::path& browserDir);
// The shipped definition of that file name (case ignored); nullopt for any other name.
std::optional<BrowserDefinition> shippedBrowserDefinition(std::string_view fileName);
// Every browser the folder knows: the readable files of brw/ in name order, then the
// shipped definitions it does not hold.
std::vector<BrowserDefinition> knownBrowserDefinitions(const std::filesystem::path& browserDir);

}  // namespace mevro
