// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only check of a whole data folder, for a folder copied from another machine or
// left behind by an interrupted operation. Nothing is changed; every problem found is one
// line of text (UTF-8). The report names files, line numbers and picture file names but
// never the text of a record; of a secret Section it names the file and line only.
#include <cstddef>
#include <string>
#include <vector>

#include "core/storage/data_folder.h"

namespace mevro {

struct CheckReport {
  int sections = 0;          // the count of Label.son
  std::size_t records = 0;   // record lines read in the Section files
  std::size_t pictures = 0;  // files in image/
  std::vector<std::string> problems;

  bool ok() const { return problems.empty(); }
};

// Looks for: an index that cannot be read or holds fewer captions than its count; Section
// files the index names but the folder lacks; Section files no tab owns; record lines that
// cannot be split into four fields; pictures a record names that image/ lacks (or names
// that are not bare file names); files of image/ that no record names; a Vklx.raz left by
// an interrupted Section move; an unfinished change of several files (journal.h) and the
// temporaries of interrupted safe writes; private copies of browser bookmarks left in the
// temporary folder by a killed import; a data folder, or a secret Section's file, that
// other users may read.
CheckReport checkDataFolder(const DataFolder& folder);

}  // namespace mevro
