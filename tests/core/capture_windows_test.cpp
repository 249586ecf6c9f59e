// SPDX-License-Identifier: GPL-3.0-or-later
// Which windows belong to the browser in force.
#include <gtest/gtest.h>

#include "core/capture/browser_windows.h"
#include "core/storage/codepage.h"

namespace mevro {
namespace {

TEST(BrowserWindows, KeepsEveryTitleWithTheMarkerInOrderWhateverItsCase) {
  // Unsorted handles, an empty title, a marker in capitals and a Cyrillic title in the codepage.
  const std::vector<TopLevelWindow> all = {
      {7, "News - Mozilla Firefox"},       {3, "xterm"},   {9, ""}, {2, "mail - MOZILLA FIREFOX"},
      {5, encodeOrDie("Почта - Браузер")}, {4, "Chromium"}};
  BrowserDefinition firefox;
  firefox.titleMarker = "Mozilla Firefox";
  // Matching ignores case and keeps handles 7 and 2 in their input order.
  EXPECT_EQ(browserWindows(all, firefox), (std::vector<TopLevelWindow>{all[0], all[3]}));

  BrowserDefinition cyrillic;
  // Case is ignored for codepage Cyrillic letters too: the capital marker matches the title
  // written in lower case.
  cyrillic.titleMarker = encodeOrDie("БРАУЗЕР");
  EXPECT_EQ(browserWindows(all, cyrillic), (std::vector<TopLevelWindow>{all[4]}));

  // An empty marker matches no window.
  EXPECT_TRUE(browserWindows(all, BrowserDefinition{}).empty());

  std::vector<TopLevelWindow> many;
  // All 400 matching windows are kept.
  for (WindowHandle h = 1; h <= 400; ++h) many.push_back({h, "page - Chromium"});
  BrowserDefinition chromium;
  chromium.titleMarker = "Chromium";
  EXPECT_EQ(browserWindows(many, chromium).size(), 400u);
  // Handles are written as plain decimal numbers.
  EXPECT_EQ(handleText(4194305), "4194305");
}

}  // namespace
}  // namespace mevro
