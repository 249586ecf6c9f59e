// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Load from Mevro...": every Section and picture of another data folder of this program
// is added to ours. The Sections come at the end in their own order; the Section shown
// does not change.
#include <filesystem>
#include <string>

#include "core/editing/edit_result.h"
#include "core/exchange/work.h"
#include "core/secret/keystream.h"
#include "core/storage/catalogue.h"
#include "core/storage/file_access.h"

namespace mevro {

// A folder counts as a data folder when it holds label.son (any case) and an image
// folder (any case) with at least one entry.
bool isOtherDataFolder(const std::filesystem::path& folder);

struct LoadFromResult {
  EditResult result;
  int sectionsAdded = 0;
  int picturesCopied = 0;
  // Pictures kept under a new name because ours of that name differs.
  int picturesRenamed = 0;
  bool stopped = false;
};

// "Load from Mevro...", the title of the folder choice and of the progress window.
std::string loadFromCaption(const Catalogue& catalogue);

// Loads `other` into the catalogue. Our own data folder (under any path, a link
// included) is refused with a message; not a data folder: "Не верный каталог!" and nothing
// done; an unreadable label.son: "Error read " + folder + " !". The other Section files
// are read first; then the Sections, their flags in section.rin, Label.son and every
// picture arrive as one change of the data folder, so a failure, a stop or a kill at any
// moment leaves the folder as it was or with everything loaded (a stop reports
// `stopped` and nothing loaded).
//
// Pictures: only regular files with bare names are taken; a symbolic link is never
// followed. A picture of the same name and content as ours is not copied again; one whose
// content differs is copied under a new free name and the copied records that named it
// name the new file, so no picture of ours is ever overwritten.
//
// Sections secret in the other folder (its section.rin, read with its own settings'
// key word, needs `generator`) arrive secret here, their flags written in the same
// change; without a generator every Section arrives open, as the other folder's flags are
// then not read.
LoadFromResult loadFromFolder(Catalogue& catalogue, const std::filesystem::path& other, const Work& work = {},
                              KeystreamGenerator* generator = nullptr, FileAccess& io = defaultFileAccess());

}  // namespace mevro
