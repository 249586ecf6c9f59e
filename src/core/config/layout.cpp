// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/layout.h"

#include <algorithm>

namespace mevro {

namespace {
// Clamps the splitter between the Subsection and URL lists to a margin from each window edge, and
// maps setting 18 to a tab style and back. within applies min before max, so a window narrower
// than twice the margin gives the margin itself: width 2000 with margin 1500 yields 1500.
int within(int value, int margin, int windowWidth) { return std::max(margin, std::min(value, windowWidth - margin)); }
}  // namespace

int layoutSplitter(int splitter, int windowWidth) { return within(splitter, 1500, windowWidth); }

int draggedSplitter(int splitter, int windowWidth) { return within(splitter, 2000, windowWidth); }

TabStyle tabStyleFromSetting(const std::string& value) {
  if (value == "2") return TabStyle::Buttons;
  if (value == "3") return TabStyle::FlatButtons;
  return TabStyle::Tabs;
}

// Writes the enum's value, so Tabs becomes "1", which reads back as Tabs.
std::string tabStyleSetting(TabStyle style) { return std::to_string(static_cast<int>(style)); }

}  // namespace mevro
