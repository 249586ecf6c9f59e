#pragma once
// Section operations: new, rename, delete, and move one place left or right. Tab i, line
// i + 1 of Label.son, file Vkl<i>.raz and protection entry i - 1 always describe the same
// Section. Delete and move do all their file work first, each file written whole through
// the safe-write helper; at the first failure what was already moved is put back and the
// tabs, flags and index are left as they were, so every Section stays readable under the
// number its tab shows. Only after the files succeeded do captions, flags, the current
// Section and Label.son change. Names come in as UTF-8 and are kept to 30 characters.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/editing/edit_result.h"
#include "core/storage/catalogue.h"

namespace mevro {

// The file access of delete and move, replaceable so that a failure can be made to
// happen at any step.
class SectionFileIo {
 public:
  virtual ~SectionFileIo() = default;
  // The whole content of a file; nullopt when it cannot be read.
  virtual std::optional<std::string> read(const std::filesystem::path& path);
  // Replaces the whole content safely (temporary file and rename).
  virtual bool write(const std::filesystem::path& path, std::string_view content);
  // Removes a file; true when it is gone.
  virtual bool remove(const std::filesystem::path& path);
};
SectionFileIo& defaultSectionFileIo();

// The longest Section name; longer answers are cut.
inline constexpr std::size_t kSectionNameLimit = 30;

// Input box of New Section: "New section", "Enter name", "Section - " + (tabs + 1).
InputPrompt newSectionPrompt(const Catalogue& catalogue);

// New Section: an empty answer does nothing. Otherwise Vkl<N>.raz is created with the
// single line "#Temp" (on failure "Error write" + path and nothing else changes), the tab
// is appended, Label.son written, "0" appended to the protection flags, the loaded Section
// saved if modified, and the new Section loaded as the current one.
EditResult newSection(Catalogue& catalogue, std::string_view nameUtf8);

// The new-Section path of every command that creates a Section (new Section, imports):
// Vkl<N>.raz is written whole with the non-blank `lines` (on failure "Error write" + path
// and nothing else changes), then the tab (name in the code page, cut to 30 characters)
// is appended and the rest goes as for a new Section.
EditResult addSection(Catalogue& catalogue, std::string_view rawName, const Lines& lines);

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
// Label.son is written, and "Section removed!" is the message. Unsaved changes of the
// deleted Section are dropped (another loaded Section is saved first). A file error puts
// every file back and reports "Error file *.raz Input/Output".
EditResult deleteSection(Catalogue& catalogue, int tab, SectionFileIo& io = defaultSectionFileIo());

// The file work of Section delete alone: files tab + 1 .. count move one number down and
// the last file goes. False, with every file put back as far as the disk allows, on the
// first error. Tabs, flags and Label.son are the caller's.
bool shiftSectionFilesDown(Catalogue& catalogue, int tab, SectionFileIo& io = defaultSectionFileIo());

enum class MoveDirection { Left, Right };

// Whether tab `tab` can move: not the first to the left, not the last to the right.
bool canMoveSection(const Catalogue& catalogue, int tab, MoveDirection direction);

// Move tab `tab` one place: the loaded Section is saved first (when `tab` is loaded and
// unlocked), the two files are swapped through Vklx.raz (removed afterwards), captions and
// protection entries swap, the moved Section becomes the current one under its new number,
// and Label.son is written. A file error restores both files and reports a message naming
// the file; nothing else changes. While a Vklx.raz is there (left by a move cut short, it
// may hold the only copy of a Section) the move is refused with a message naming it.
EditResult moveSection(Catalogue& catalogue, int tab, MoveDirection direction,
                       SectionFileIo& io = defaultSectionFileIo());

}  // namespace mevro
