#include "core/launch/shipped_browsers.h"

namespace mevro {
namespace {

ShippedBrowser shipped(std::string fileName, std::string name, std::string program, std::string marker) {
  BrowserDefinition def;
  def.name = std::move(name);
  def.program = std::move(program);
  def.titleMarker = std::move(marker);
  def.framePath = {std::string(kFrameMarker)};
  def.urlPath = {std::string(kUrlMarker)};
  return {std::move(fileName), std::move(def)};
}

}  // namespace

std::vector<ShippedBrowser> shippedBrowserDefinitions() {
  return {
      shipped("Firefox.brw", "Mozilla Firefox", "firefox", "Mozilla Firefox"),
      shipped("Chromium.brw", "Chromium", "chromium", "Chromium"),
  };
}

}  // namespace mevro
