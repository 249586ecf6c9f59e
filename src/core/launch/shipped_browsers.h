// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser definitions a new data folder starts with in brw/: the common desktop
// browsers, started by their program name (looked up in PATH) and recognised by the
// text their windows carry in their titles, with the role paths of their accessibility
// trees to the page area and the page's document (as Debian's firefox-esr and chromium
// show them).
#include <string>
#include <vector>

#include "core/storage/browser_definition.h"

namespace mevro {

struct ShippedBrowser {
  std::string fileName;  // in brw/, with extension
  BrowserDefinition definition;
};

std::vector<ShippedBrowser> shippedBrowserDefinitions();

}  // namespace mevro
