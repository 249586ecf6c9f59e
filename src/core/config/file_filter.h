// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File dialog filters: "description|pattern|description|pattern" texts as the callers
// write them, turned into the name filters of the desktop's file dialog.
#include <string>
#include <string_view>
#include <vector>

namespace mevro {

// One name filter per description/pattern pair, each "description (p1 p2 ...)": the
// pattern's ';'-separated parts become blank-separated patterns, and a parenthesised
// part that ends the description is replaced by them. A description without a pattern
// gets "*". "*.*" is every file, names without a dot included, so it becomes "*". An
// empty filter gives no name filters (all files).
std::vector<std::string> nameFilters(std::string_view filter);

// The program chooser's filter: Linux programs have no extension, so it shows all files.
inline constexpr std::string_view kProgramFilter = "Programm (*)|*";

}  // namespace mevro
