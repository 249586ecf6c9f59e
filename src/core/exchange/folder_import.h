// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Load from Favorites..." and "Create Links on Files": a folder tree becomes one new
// Section, a Subsection per folder that holds matching files. The walk runs without the
// catalogue (off the window's thread); the Section is added afterwards.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/editing/edit_result.h"
#include "core/exchange/folder_walk.h"
#include "core/storage/catalogue.h"

namespace mevro {

inline constexpr std::string_view kFavoritesMask = "*.url";
// The fixed masks of the "Create Links on Files" submenu, in menu order.
inline constexpr std::array<std::string_view, 5> kLinkMasks = {"*.doc", "*.htm", "*.html", "*.mht", "*.xls"};

// The mask of "Other...": "*." + the typed extension; nullopt (do nothing) for an empty
// answer or one holding a blank, a '*' or a '.'.
std::optional<std::string> otherExtensionMask(std::string_view answer);
// Input box of "Other...": "New extension", "Enter extension" CR LF "Examlpe: txt", "txt".
InputPrompt otherExtensionPrompt(const Catalogue& catalogue);

// A finished walk and the name its Section will carry (raw code-page bytes).
struct FolderImport {
  std::string sectionName;
  WalkResult walk;
};

// The walks of the two commands. Favorites name the Section after the last part of the
// chosen path; links on files call it "Links on " + mask.
FolderImport walkFavorites(const std::filesystem::path& folder, const Work& work = {},
                           WalkFileAccess& access = defaultWalkFileAccess());
FolderImport walkLinks(const std::filesystem::path& folder, std::string_view mask, const Work& work = {},
                       WalkFileAccess& access = defaultWalkFileAccess());

// Adds the Section of a finished walk: nothing when the walk was cancelled or matched no
// file; otherwise the new Section is written, its tab, index line and protection flag
// added and it becomes the loaded Section, and the messages end with "Read files: N"
// (with what was skipped and how many names changed, when any).
EditResult addFolderImport(Catalogue& catalogue, const FolderImport& import);

// The closing message of an import: "Read files:" N, then skipped entries, changed names
// and addresses skipped for beginning with '#', when there were any.
std::string readFilesMessage(const Catalogue& catalogue, const WalkResult& walk);

}  // namespace mevro
