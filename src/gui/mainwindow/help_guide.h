// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Help opens: the data folder's Mevro2.chm when it has one, else the program's own
// user guide (HTML) — the copy in the data folder, else the installed one, else the one
// built into the program, written out first.
#include <filesystem>
#include <optional>

namespace mevro {
class DataFolder;
}

namespace mevro::gui {

// The guide's place in a data folder.
std::filesystem::path guideInFolder(const std::filesystem::path& root);
// Writes the built-in guide to a path (safely, its folder made); false when it cannot.
bool writeGuide(const std::filesystem::path& path);
// The file Help opens, written out when only the built-in guide is there (into the data
// folder, else the user's cache); nothing when no copy can be had.
std::optional<std::filesystem::path> helpDocument(const DataFolder& folder);

}  // namespace mevro::gui
