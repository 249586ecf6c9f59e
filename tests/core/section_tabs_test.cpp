// SPDX-License-Identifier: GPL-3.0-or-later
// The Sections' captions and protection flags move together.
#include "core/storage/section_tabs.h"

#include <gtest/gtest.h>

namespace mevro {
namespace {

using Strings = std::vector<std::string>;

// A new SectionTabs starts with one caption, "111". Numbers are 1-based: swap(2, 4) exchanges B
// and D together with their flags, and remove(1) drops the first tab. isSecret is true only for
// flag "1" and false out of range, while remove and setCaption throw out_of_range there.
TEST(SectionTabsTest, AddRemoveAndSwapKeepEachCaptionWithItsFlag) {
  SectionTabs tabs;
  EXPECT_EQ(tabs.captions(), Strings{"111"});
  tabs.setCaptions({"A", "B", "C"});
  tabs.setProtectionFlags({"0", "1", "0"});
  tabs.append("D", true);
  tabs.swap(2, 4);
  EXPECT_EQ(tabs.captions(), (Strings{"A", "D", "C", "B"}));
  EXPECT_EQ(tabs.protectionFlags(), (Strings{"0", "1", "0", "1"}));
  tabs.remove(1);
  EXPECT_EQ(tabs.captions(), (Strings{"D", "C", "B"}));
  EXPECT_EQ(tabs.protectionFlags(), (Strings{"1", "0", "1"}));
  EXPECT_TRUE(tabs.isSecret(1));
  EXPECT_FALSE(tabs.isSecret(2));
  EXPECT_FALSE(tabs.isSecret(0));
  EXPECT_FALSE(tabs.isSecret(4));
  EXPECT_THROW(tabs.remove(4), std::out_of_range);
  EXPECT_THROW(tabs.setCaption(0, "x"), std::out_of_range);
}

// Flags are fitted to the caption count. The third "1" given for two captions is dropped, so the
// appended C gets "0", and a short flag list is padded with "0".
TEST(SectionTabsTest, FlagsFromTheFileFitTheTabsSoASurplusFlagNeverProtectsANewSection) {
  SectionTabs tabs;
  tabs.setCaptions({"A", "B"});
  tabs.setProtectionFlags({"0", "0", "1"});
  tabs.append("C");
  EXPECT_EQ(tabs.protectionFlags(), (Strings{"0", "0", "0"}));
  tabs.setProtectionFlags({"1"});
  EXPECT_EQ(tabs.protectionFlags(), (Strings{"1", "0", "0"}));
  // A Section keeps its flag by position when the index is read again.
  tabs.setCaptions({"A", "B", "C", "D"});
  // Growing the captions to four keeps the existing flags by position and pads the new one with
  // "0".
  EXPECT_EQ(tabs.protectionFlags(), (Strings{"1", "0", "0", "0"}));
}

}  // namespace
}  // namespace mevro
