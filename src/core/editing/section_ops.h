// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section operations: new, rename, delete, and move one place left or right. Tab i, line
// i + 1 of Label.son, file Vkl<i>.raz and protection entry i - 1 always describe the same
// Section. New, delete and move change several files at once: each runs as one
// FolderChange (journal.h) that renames the Section files and writes section.rin and
// Label.son together, so a failure or a crash leaves the folder exactly as before or as
// after, and no number ever holds a secret Section's records under an open flag. Only
// once the files are done do captions, flags and the current Section change in memory.
// Names come in as UTF-8 and are kept to 30 characters.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/storage/catalogue.h"
#include "core/storage/file_access.h"

namespace mevro {

// The file access of the operations, replaceable so that a failure (or a crash) can be
// made to happen at any step.
using SectionFileIo = FileAccess;
inline SectionFileIo& defaultSectionFileIo() { return defaultFileAccess(); }

// The longest Section name; longer answers are cut.
inline constexpr std::size_t kSectionNameLimit = 30;

// A Section name taken from an imported file or folder (raw, one byte a character), cut
// to kSectionNameLimit at the end of its last whole word; a first word longer than the
// limit is cut at the limit.
std::string importedSectionName(std::string_view raw);

// Input box of New Section: "New section", "Enter name", "Section - " + (tabs + 1).
InputPrompt newSectionPrompt(const Catalogue& catalogue);

// New Section: an empty answer does nothing. A Vkl<N>.raz already on disk is never
// overwritten: the command is refused, naming it. Otherwise Vkl<N>.raz with the single line
// "#Temp", Label.son with the new tab and section.rin with "0" appended are written as one
// change (on failure "Error write" + path and nothing changes), the loaded Section is saved
// if modified, and the new Section is loaded as the current one.
EditResult newSection(Catalogue& catalogue, std::string_view nameUtf8, FileAccess& io = defaultFileAccess());

// The new-Section path of every command that creates a Section (new Section, imports):
// Vkl<N>.raz with the non-blank `lines`, the tab (name in the code page, cut to 30
// characters) and its "0" flag are written as one change, refused when Vkl<N>.raz is
// already there (on failure "Error write" + path and nothing changes); the rest goes as
// for a new Section.
EditResult addSection(Catalogue& catalogue, std::string_view rawName, const Lines& lines,
                      FileAccess& io = defaultFileAccess());

// Several new Sections at the end as one change (imports that bring whole Sections):
// each Vkl<N>.raz with its content as given, section.rin with each Section's flag and
// Label.son with the new tabs (names in the code page, cut to 30 characters). Refused,
// naming it, when one of the files is already there; on failure "Error write" + the first
// new file's path and nothing changes. Captions and flags follow; the Section shown does
// not change.
struct NewSection {
  std::string rawName;
  std::string content;
  bool secret = false;
};
// Files that come into the data folder in the same change (the pictures of another data
// folder): `target` is a free name of the folder ("image/<name>"), `source` a file outside
// it, copied while the change is prepared. `onCopy` (when given) is called before each
// copy and stops the whole change by returning false.
struct FileCopy {
  std::string target;
  std::filesystem::path source;
};
struct FileCopies {
  std::vector<FileCopy> files;
  std::function<bool(const std::string& target)> onCopy;
};
EditResult addSectionFiles(Catalogue& catalogue, std::vector<NewSection> sections, FileAccess& io = defaultFileAccess(),
                           const FileCopies& copies = {});

// Input box of Rename Section: "Edit", "Enter new name", the caption of tab `tab`.
InputPrompt renameSectionPrompt(const Catalogue& catalogue, int tab);
// Rename Section: an empty answer does nothing; otherwise the caption of tab `tab` becomes
// the answer (cut to 30 characters) and Label.son is written. No Section file changes.
EditResult renameSection(Catalogue& catalogue, int tab, std::string_view nameUtf8);

// Delete, step one: "Non remove first section!" when only one tab is left; empty when the
// question may be asked.
std::string deleteSectionRefusal(const Catalogue& catalogue);
// "Delete", "Are you sure you want to Delete?" CR LF caption of tab `tab`.
YesNoQuestion deleteSectionQuestion(const Catalogue& catalogue, int tab);
// Delete, after Yes: files tab + 1 .. count move one number down, the last file goes, the
// tab and its protection entry are removed, Section 1 is loaded as the current one,
// Label.son and section.rin are written, and "Section removed!" is the message. Unsaved
// changes of the deleted Section are dropped (another loaded Section is saved first). A
// file error puts every file back and reports "Error file *.raz Input/Output".
EditResult deleteSection(Catalogue& catalogue, int tab, SectionFileIo& io = defaultSectionFileIo());

// The file work of the merger, as one change: Section `into` takes the whole new content
// `content` and Section `removed` goes as Section delete removes it (later files move down
// one number), with section.rin and Label.son. Afterwards captions and flags follow; the
// loaded Section and the current number are the caller's. A file error leaves the folder
// and the catalogue as they were and reports "Error file *.raz Input/Output". The caller
// never merges a secret Section into an open one: `into` keeps its flag.
EditResult mergeSectionFiles(Catalogue& catalogue, int into, int removed, std::string content,
                             SectionFileIo& io = defaultSectionFileIo());

enum class MoveDirection { Left, Right };

// Whether tab `tab` can move: not the first to the left, not the last to the right.
bool canMoveSection(const Catalogue& catalogue, int tab, MoveDirection direction);

// Move tab `tab` one place: the loaded Section is saved first (when `tab` is loaded and
// unlocked), the two files swap numbers, captions and protection entries swap (section.rin
// and Label.son are written with the files), and the moved Section becomes the current one
// under its new number. A file error puts both files back and reports a message naming
// the file; nothing else changes.
EditResult moveSection(Catalogue& catalogue, int tab, MoveDirection direction,
                       SectionFileIo& io = defaultSectionFileIo());

}  // namespace mevro
