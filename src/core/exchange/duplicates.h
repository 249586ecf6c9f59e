// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Duplicate removal in the URL list of one Subsection: the upper row of an address
// survives, and every later row with exactly the same address (letter case counts) is
// removed, whatever its date, picture and description. One pass with a hash set.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/catalogue.h"
#include "core/storage/line_list.h"

namespace mevro {

struct DuplicateScan {
  // Indexes into the Section's lines of the records to remove, in line order.
  std::vector<std::size_t> removed;
  // Picture files (bare names) of removed records that no record left in the Section
  // names: the only pictures duplicate removal may delete.
  std::vector<std::string> pictures;
};

// The rows of every header named `subsection` (the URL list shows them as one list), in
// line order. Lines that cannot be split into fields are never removed.
DuplicateScan scanDuplicates(const LineList& lines, std::string_view subsection);

// Removes the duplicates of `subsection` from the loaded Section and sets the modified
// mark (also when nothing was removed). The pictures of scan.pictures are deleted when the
// Section is next saved, in the same change as its file. Returns how many records were
// removed, or -1 when the Section is locked or read-only.
int removeDuplicates(Catalogue& catalogue, std::string_view subsection);

}  // namespace mevro
