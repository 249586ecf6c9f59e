// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Subsection operations on the loaded Section: new, rename, delete, and copy or move into
// another Section. Subsections are addressed by their 1-based position in the Subsection
// list (the n-th header of the loaded Section). Names typed by the user come in as UTF-8
// and are stored as Windows-1251; a name the code page cannot hold is refused with a
// message naming the characters. Every change of the loaded lines goes through
// `catalogue.section.change` (refused while the Section is locked), and new, rename and
// delete write the Section file at once.
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/storage/catalogue.h"
#include "core/storage/line_file.h"

namespace mevro {

// Input box of New Subsection: "Add new subsection", "Enter name", and the proposed name
// "Subsection - N" with N = number of Subsections + 1.
InputPrompt newSubsectionPrompt(const Catalogue& catalogue);

// New Subsection: a blank answer does nothing; a name that a header of the loaded Section
// carries exactly is refused with "No unique name!". Otherwise "#" + name becomes the last
// line and the Section is saved. The new Subsection is the last one of the list.
EditResult newSubsection(Catalogue& catalogue, std::string_view nameUtf8);

// Input box of Rename, proposing the current name of the Subsection at `position`.
InputPrompt renameSubsectionPrompt(const Catalogue& catalogue, int position);

// Rename: an empty answer or the old name does nothing (the modified mark stays as it
// was); a name already carried exactly by a header is refused with "No unique name!".
// Otherwise every header of the old name is renamed and the Section saved.
EditResult renameSubsection(Catalogue& catalogue, int position, std::string_view newNameUtf8);

// Delete, step one: the refusal to show instead of the question ("No delete single
// subsection!" when the Section has one Subsection, or when every Subsection carries this
// name). Empty when the question may be asked.
std::string deleteSubsectionRefusal(const Catalogue& catalogue, int position);
// The delete question: "Delete", "Are you sure you want to Delete?" CR LF name.
YesNoQuestion deleteSubsectionQuestion(const Catalogue& catalogue, int position);
// Delete, after Yes: every Subsection of that name goes with its records; the Section is
// saved. Pictures of the removed records stay in image/. Re-checks the refusal.
EditResult deleteSubsection(Catalogue& catalogue, int position);

enum class TransferMode { Copy, Move };

// The lines taken to another Section, collected when the dialog opens and kept unchanged
// however the selection changes afterwards.
struct SubsectionTransfer {
  TransferMode mode = TransferMode::Copy;
  int sourceSection = 0;  // the Section that was loaded when the dialog opened
  std::string name;       // raw Subsection name
  Lines lines;            // every header of that name with its records, in line order
};

// One entry of the target list: tab number and "N. caption" (UTF-8); a locked Section is
// listed as "N. caption (locked)" and cannot be chosen.
struct SectionChoice {
  int number = 0;
  std::string label;
  bool locked = false;
};

// Opening the copy/move dialog. Move of the only Subsection is refused with "No cut single
// subsection!", and both are refused while the Section is locked (the result carries the
// message and `transfer` stays empty). An unknown position gives an empty transfer.
struct TransferStart {
  EditResult refusal;
  SubsectionTransfer transfer;
  std::vector<SectionChoice> targets;  // every tab but the loaded Section's, in tab order
  std::string caption;                 // "Copy Subsection" / "Cut Subsection"
};
TransferStart beginSubsectionTransfer(const Catalogue& catalogue, int position, TransferMode mode);

// OK of the dialog with target tab `target`. Refused, writing nothing, when the target
// file holds a header equal to the Subsection's ignoring case and surrounding blanks
// ("Не уникальное имя: " + name, once per such line; the dialog stays open), when it
// cannot be read or written ("Error read "/"Error write " + path), when the target is
// locked, when the target is not another existing Section, or when the loaded Section is no longer the source.
// Otherwise the lines are appended (the whole file rewritten safely) and, for a move, the Subsection is removed from
// the loaded Section, which is saved. `closeDialog` says whether the dialog has finished (false after a duplicate name,
// so another target can be chosen).
struct TransferOutcome {
  EditResult result;
  bool closeDialog = true;
};
TransferOutcome completeSubsectionTransfer(Catalogue& catalogue, const SubsectionTransfer& transfer, int target);

}  // namespace mevro
