// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Operations on the records of the URL list: the collected selection, removal of the
// selected records, and the three drag-and-drop moves. Every change of the Section's
// lines goes through `catalogue.section.change`, which refuses while the Section is locked.
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/catalogue_view.h"
#include "core/storage/catalogue.h"
#include "core/storage/outcome.h"

namespace mevro {

// The selected rows of the URL list, in row order (LstMulty / LstCollectUrl).
struct Selection {
  std::vector<int> rows;           // 1-based row positions
  std::vector<std::string> lines;  // the record line rebuilt from each row
  std::string urlText;             // every address followed by CR LF (the text a drag carries)
  std::size_t size() const { return rows.size(); }
  bool empty() const { return rows.empty(); }
};

// CollectSelection: `selectedRows` are 0-based positions into `rows` (any order).
Selection collectSelection(const std::vector<UrlRecord>& rows, std::vector<int> selectedRows);

// The message shown when a change reaches a locked Section, in the loaded language.
std::string lockedMessage(const LanguageTable& language);

// GroupDel: for every selected line, removes the first equal record line that follows a
// header named `subsection` (each selected row removes at most one line; two selected
// identical rows remove two). One pass over the lines. When `deletePictures` is set, the
// picture files of the selected lines are deleted from image/ (bare names only). The
// modified mark is set even when nothing was found. Fails only while locked.
Outcome groupDel(Catalogue& catalogue, std::string_view subsection, const std::vector<std::string>& selectedLines,
                 bool deletePictures);

// Delete of one or several rows: the question (title and text) to ask first.
struct Question {
  std::string title;
  std::string text;
};
Question deleteRecordsQuestion(const Catalogue& catalogue, const Selection& selection, std::string_view focusedAddress);
// The picture question after deleting one row; empty text when the record has no picture
// or its picture name is not a bare file name (such a file is never deleted).
Question deletePictureQuestion(const Catalogue& catalogue, std::string_view picture);
// Deletes image/<picture> when it exists and the name is a bare file name.
void deletePictureFile(const Catalogue& catalogue, std::string_view picture);

// Records dropped on a Subsection: they leave `source` (first equal line after its
// header, each row once; pictures stay) and are inserted directly after every header
// named `target`, each before the previously inserted ones. Dropping on the own
// Subsection thus moves them to its top. One pass over the lines.
Outcome moveRecordsToSubsection(Catalogue& catalogue, std::string_view source, std::string_view target,
                                const std::vector<std::string>& selectedLines);

// A Subsection (0-based list position `from`) dropped on another (`onto`): its header and
// records move, in order, to directly before the target's header. Returns the new list
// position of the moved Subsection (the Subsection list follows the header order), or -1
// when nothing moved.
int moveSubsection(Catalogue& catalogue, int from, int onto);

// A record dropped on another record of the same list: the dragged line (index `line`,
// whose content must still be `lineText`) moves next to the target line (index `onto`,
// content `ontoText`): before it when dragged upwards, after it when dragged downwards.
// False when the lines changed meanwhile, the two are the same, or the Section is locked.
bool moveRecordWithin(Catalogue& catalogue, std::size_t line, std::string_view lineText, std::size_t onto,
                      std::string_view ontoText);

}  // namespace mevro
