// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section files (.obs) and Subsection files (.obm): the current Section or the rows of a
// Subsection written out for another catalogue, and read back as a new Section or as
// records at the top of a Subsection.
//
// A .obs file is "#" + the Section's caption, then every line of the Section. A .obm file
// is one "address*description" line per record, without dates or pictures.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/storage/catalogue.h"
#include "core/storage/line_list.h"
#include "core/storage/record.h"

namespace mevro {

// The .obs content of a Section: "#" + caption, then its lines as they stand.
std::string sectionFileContent(std::string_view caption, const LineList& lines);

// Writes the loaded Section to `file` (the whole file, replacing it). Refused while the
// Section is locked: a secret Section's records never leave without its password.
Outcome exportSection(const Catalogue& catalogue, const std::filesystem::path& file);

// Reads a .obs file as a new Section at the end: its caption is the first line without
// the "#", its lines the further non-blank lines. A file that cannot be read, or whose
// first line does not start with "#", gives "Error read " + path + " !" and changes nothing.
// Otherwise it is added as every new Section is (addSection): file, tab (not secret),
// Label.son, and the new Section loaded as the current one.
EditResult importSection(Catalogue& catalogue, const std::filesystem::path& file);

// The .obm content: one "address*description" line per record.
std::string subsectionFileContent(const std::vector<UrlRecord>& records);
// Writes it to `file`. Nothing is written for no records (the command ends quietly).
Outcome exportSubsection(const std::vector<UrlRecord>& records, const std::filesystem::path& file, bool secret = false);

// "Load section...", "Data will be load in:" CR LF Section \ Subsection \.
YesNoQuestion importSubsectionQuestion(const Catalogue& catalogue, std::string_view subsectionName);

// Inserts the records of a .obm file right after the first header named `subsection`
// (raw bytes) in the loaded Section, in file order, each stamped with the current date
// and time and without a picture. A line without "*" is a read error: the records before
// it stay inserted and the result carries "Error read " + path + " !". Refused while locked.
EditResult importSubsection(Catalogue& catalogue, std::string_view subsection, const std::filesystem::path& file);

}  // namespace mevro
