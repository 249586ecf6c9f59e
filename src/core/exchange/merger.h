// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Merger of Sections: the Section on the right is merged into the Section on the left and
// then removed. Headers of the right are matched with the left's ignoring case (a new one
// goes at the end); each record of the right goes right after the header it belongs to
// unless a record with the same address (ignoring case) stands at or after that header,
// so the records taken from one Subsection end up in reverse order at its top.
#include <cstddef>
#include <string>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/editing/section_ops.h"
#include "core/exchange/work.h"
#include "core/storage/catalogue.h"
#include "core/storage/line_file.h"

namespace mevro {

struct MergeCounts {
  std::size_t headersAdded = 0;
  std::size_t recordsAdded = 0;
  std::size_t recordsDropped = 0;
};

// The merged lines, computed in one pass over both lists with hash indexes of the left
// list's headers and addresses. Both lists hold non-blank lines.
Lines mergeLines(const Lines& left, const Lines& right, MergeCounts* counts = nullptr);

// The texts of the dialog: its caption and the label left + " = " + left + " + " + right
// (names as raw bytes, label in UTF-8).
std::string mergerCaption(const Catalogue& catalogue);
std::string mergerLabel(std::string_view leftCaption, std::string_view rightCaption);
// OK is offered only for two different existing tabs.
bool canMergeSections(const Catalogue& catalogue, int left, int right);
// The Sections of a merger that are secret, left first: the merger reads and rewrites
// them, so it may run only after the secret table's password was given.
std::vector<int> mergerSecretSections(const Catalogue& catalogue, int left, int right);

// Merges tab `right` into tab `left` (1-based). The loaded Section is saved first; then the
// merged lines in the left file, the removal of the right Section (its later files moving
// down one number as Section delete moves them), section.rin and Label.son are written as
// one change of the data folder, so a failure leaves everything as it was and a kill
// leaves the folder as before or as after. Then the left Section is loaded as the current
// one (under its new number when it came after the right one). A stop request before the
// write leaves everything as it was. A secret Section is never merged into an open one
// (its records would become readable without the password).
EditResult mergeSections(Catalogue& catalogue, int left, int right, const Work& work = {},
                         SectionFileIo& io = defaultSectionFileIo());

}  // namespace mevro
