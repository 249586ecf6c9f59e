// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/shipped_browsers.h"

namespace mevro {
namespace {

ShippedBrowser shipped(std::string fileName, std::string name, std::string program, std::string marker,
                       Lines frameSteps, Lines urlSteps) {
  BrowserDefinition def;
  def.name = std::move(name);
  def.program = std::move(program);
  def.titleMarker = std::move(marker);
  def.framePath = {std::string(kFrameMarker)};
  def.framePath.insert(def.framePath.end(), frameSteps.begin(), frameSteps.end());
  def.urlPath = {std::string(kUrlMarker)};
  def.urlPath.insert(def.urlPath.end(), urlSteps.begin(), urlSteps.end());
  return {std::move(fileName), std::move(def)};
}

}  // namespace

std::vector<ShippedBrowser> shippedBrowserDefinitions() {
  return {
      // The page's tab: a scroll pane per tab, the one on the screen taken; the address
      // is its document's.
      shipped("Firefox.brw", "Mozilla Firefox", "firefox", "Mozilla Firefox",
              {"panel", "scroll pane", "internal frame"}, {"panel", "scroll pane", "internal frame", "document web"}),
      // Chromium shows its tree only when asked on its command line. The page area is the
      // shown document's; the address path reaches the third part of the window's body
      // (the web contents) and the document in it.
      shipped("Chromium.brw", "Chromium", "chromium --force-renderer-accessibility", "Chromium", {},
              {"panel", "panel", "panel", "Null", "Null", "Null", "panel", "document web"}),
  };
}

}  // namespace mevro
