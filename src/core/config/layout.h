// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's layout rules, in twips as the settings keep them: the limits of the
// splitter between the Subsection list and the URL list, the smallest window, and the
// default layout that "Default size" restores.
#include <array>
#include <string>

namespace mevro {

inline constexpr int kMinWindowWidth = 8340;
inline constexpr int kMinWindowHeight = 6250;
inline constexpr int kDefaultWindowWidth = 8340;
inline constexpr int kDefaultWindowHeight = 6255;
inline constexpr int kDefaultSplitter = 2000;
inline constexpr std::array<int, 4> kDefaultColumnWidths = {2440, 3440, 1740, 2240};

// The splitter as the layout uses it: 1500 from either edge at the least (a window too
// narrow for both keeps the left limit).
int layoutSplitter(int splitter, int windowWidth);
// The splitter while the user drags it: 2000 from either edge at the least.
int draggedSplitter(int splitter, int windowWidth);

// The tab styles of the Section tabs (setting 18).
enum class TabStyle { Tabs = 1, Buttons = 2, FlatButtons = 3 };
// Setting 18 as start-up reads it: "1", "2", "3"; anything else leaves the tabs.
TabStyle tabStyleFromSetting(const std::string& value);
std::string tabStyleSetting(TabStyle style);

}  // namespace mevro
