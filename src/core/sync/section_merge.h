// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joining two versions of one Section file that two computers changed at the same time.
//
// Records are compared as whole lines within their Subsection (Subsections by name).
// With the common ancestor (the file as both sides last had it), a three-way merge: a
// record added on one side is added, one removed on one side and kept on the other is
// removed, a record changed on one side takes that change, and one changed on both sides
// keeps both versions. Without an ancestor, the union: every record of both, exact
// duplicates once; nothing is removed. Either way "ours" gives the order, and what only
// "theirs" holds follows at the end of its Subsection (a Subsection only theirs holds, at
// the end of the file).
#include <optional>
#include <string>
#include <vector>

#include "core/storage/line_file.h"

namespace mevro {

struct SectionMerge {
  Lines lines;              // the merged file
  std::size_t added = 0;    // records of theirs that ours lacked
  std::size_t removed = 0;  // records of ours that the merge removes
  // Addresses that stand in several records of one Subsection, differing in the rest
  // (raw bytes): both were kept; the user may want to look.
  std::vector<std::string> differingAddresses;
};

SectionMerge mergeSectionLines(const std::optional<Lines>& ancestor, const Lines& ours, const Lines& theirs);

// How alike two Section files are by their Subsection names, from 0 (no name in common)
// to 1 (the same names): a conflict copy is matched to its Section by this, never by its
// number, since deleting or moving a Section renumbers the files.
double subsectionLikeness(const Lines& a, const Lines& b);

}  // namespace mevro
