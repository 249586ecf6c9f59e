// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/shipped_browsers.h"

#include "core/storage/codepage.h"
#include "core/storage/data_folder.h"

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

namespace mevro {

std::vector<ShippedBrowser> shippedBrowsersMissingFrom(const std::filesystem::path& browserDir) {
  std::vector<ShippedBrowser> out;
  for (ShippedBrowser& browser : shippedBrowserDefinitions()) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(findIgnoringCase(browserDir, browser.fileName), ec)))
      out.push_back(std::move(browser));
  }
  return out;
}

std::optional<BrowserDefinition> shippedBrowserDefinition(std::string_view fileName) {
  for (ShippedBrowser& browser : shippedBrowserDefinitions())
    if (foldCase(browser.fileName) == foldCase(fileName)) return std::move(browser.definition);
  return std::nullopt;
}

std::vector<BrowserDefinition> knownBrowserDefinitions(const std::filesystem::path& browserDir) {
  std::vector<BrowserDefinition> out;
  for (const std::string& name : browserDefinitionFiles(browserDir)) {
    BrowserDefinition definition;
    if (readBrowserDefinition(browserDir / name, definition)) out.push_back(std::move(definition));
  }
  for (ShippedBrowser& browser : shippedBrowsersMissingFrom(browserDir)) out.push_back(std::move(browser.definition));
  return out;
}

}  // namespace mevro
