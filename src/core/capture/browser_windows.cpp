// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture/browser_windows.h"

#include <string>

#include "core/storage/codepage.h"

namespace mevro {

std::vector<TopLevelWindow> browserWindows(const std::vector<TopLevelWindow>& windows,
                                           const BrowserDefinition& browser) {
  std::vector<TopLevelWindow> out;
  for (const TopLevelWindow& w : windows)
    if (browser.matchesTitle(w.title)) out.push_back(w);
  return out;
}

std::string WindowSystem::windowTitleUtf8(WindowHandle window) { return decode(windowTitle(window)); }

std::string handleText(WindowHandle window) { return std::to_string(window); }

}  // namespace mevro
