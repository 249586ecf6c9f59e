// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joining the conflict copies a sync tool left in the data folder into the catalogue.
// A copy of a Section file is matched to the Section whose Subsection names it shares
// most (never by its number: deleting or moving a Section renumbers the files) and
// joined into it as the union of both (see section_merge.h). Other files are not joined
// line by line: the index, the protection flags and the settings are kept whole (the
// user chooses one), and a picture's copy simply stays, as both pictures are kept.
// A secret Section is never joined without its password, so its copies stay too.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/storage/data_folder.h"
#include "core/storage/journal.h"
#include "core/sync/conflict_copies.h"
#include "core/sync/section_merge.h"

namespace mevro {

struct CopyMerge {
  ConflictCopy copy;
  int section = 0;     // the Section it joins; 0 when it is left as it is
  SectionMerge merge;  // that Section's lines after this copy (and earlier ones) joined
  std::string note;    // why it is left (section == 0)
};

// The plan for every conflict copy of the folder, in name order. `sections` is the
// number of Sections; `secret(n)` tells a secret Section.
std::vector<CopyMerge> planCopyMerges(const DataFolder& folder, int sections, const std::function<bool(int)>& secret);

// Runs the plan as one change of the folder: each Section takes its joined lines, and
// each joined copy leaves the folder after it was copied into `keepDir` (outside the
// data folder, so the sync tool never brings it back), where the user can get it back.
FolderChange::Result applyCopyMerges(const DataFolder& folder, const std::vector<CopyMerge>& plan,
                                     const std::filesystem::path& keepDir);

// Where joined copies are kept: $XDG_STATE_HOME/mevro/merged, else
// ~/.local/state/mevro/merged.
std::filesystem::path mergedCopiesFolder();

}  // namespace mevro
