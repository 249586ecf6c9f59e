// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What OK of the record dialog does in its four modes, and the dialog's new Subsection in
// a Section that is not loaded. Texts come in as typed (UTF-8) and are stored as
// Windows-1251 record lines.
#include <optional>
#include <string>
#include <vector>

#include "core/storage/catalogue.h"
#include "core/storage/outcome.h"
#include "core/storage/record.h"

namespace mevro {

enum class RecordMode { Add, Edit, Copy, Cut };

struct RecordRequest {
  RecordMode mode = RecordMode::Add;
  // The chosen Section (1-based tab position) and Subsection name (raw bytes).
  int targetSection = 1;
  std::string subsection;
  // Typed texts (UTF-8) and the picture name (raw bytes, as shown in the dialog).
  std::string address;
  std::string description;
  std::string picture;
  // Copy and Cut: the rebuilt lines of the selected rows (LstCollectUrl); with two or
  // more they are inserted unchanged instead of the typed record.
  std::vector<std::string> selection;
  // Cut: the Subsection the records leave. Edit: the line of the edited row.
  std::string sourceSubsection;
  std::string editedLine;
  // The Section that was loaded when the dialog opened (0: not checked). "Edit" and
  // "Cut" change that Section's lines and are refused once another Section is loaded.
  int sourceSection = 0;
  // Date and time for the new record line; the current moment when empty.
  std::string stamp;
};

struct RecordResult {
  Outcome outcome;
  // The record as written by "Add", "Copy", "Cut" with one row, and "Edit".
  std::optional<UrlRecord> record;
  // True when the loaded Section's lines changed (the URL list is to be refilled).
  bool sectionChanged = false;
};

// Typed texts that cannot be stored: an address with '*' (it would split into the wrong
// fields), one beginning with '#' (the record would read as a Subsection header) or characters the code page cannot
// hold, in the language given (English without one). Empty when acceptable.
std::string refuseRecordTexts(const std::string& addressUtf8, const std::string& descriptionUtf8,
                              const LanguageTable* language = nullptr);

// Applies OK. A locked target (see isLockedTarget) is refused. The loaded Section is the target when targetSection
// equals catalogue.currentSection (Edit always targets it). Another Section's file is read, changed and written back
// whole (blank lines kept). Cut checks that the target can take the records before removing anything; a failure changes
// nothing and names the file.
RecordResult applyRecordDialog(Catalogue& catalogue, const RecordRequest& request);

// The dialog's new Subsection in a Section that is not loaded: refuses a name that an
// existing header carries ignoring case ("No unique name!"), else appends "#" + name to
// Vkl<n>.raz. An empty (blank) name does nothing and succeeds.
Outcome addSubsectionToSectionFile(const Catalogue& catalogue, int n, const std::string& nameUtf8);

// The Subsection names of Vkl<n>.raz as on disk; nullopt when it cannot be read. A locked
// Section's names are never read: the list is empty.
std::optional<std::vector<std::string>> subsectionNamesOnDisk(const Catalogue& catalogue, int n);

// How the dialog's controls start in a mode, with `selected` rows collected in the list
// ("several" means two or more; "Add" and "Edit" ignore the count).
struct RecordDialogFields {
  bool targetEnabled = true;      // ComboSection and ComboSubSection
  bool singleSubsection = false;  // ComboSubSection holds only the current Subsection
  enum class Address { Scheme, Row, SelectedCount } address = Address::Scheme;
  bool addressEnabled = true;
  bool descriptionFromRow = false;  // else empty
  bool descriptionEnabled = true;
  bool pictureFromRow = false;       // else empty
  bool pictureEnabled = true;        // LblPictureUrl
  bool choosePictureEnabled = true;  // CmdAddPicture
  bool schemeOptionsVisible = false;
  bool newSubsectionEnabled = true;
};
RecordDialogFields recordDialogFields(RecordMode mode, std::size_t selected);

// The dialog's caption for a mode (UTF-8, from the language table).
std::string recordDialogCaption(const Catalogue& catalogue, RecordMode mode);
// The address box with several rows selected: "Выбранных ссылок: " and the count (UTF-8).
std::string selectedLinksText(std::size_t count);
// ComboSection's item for a tab: "2. Work" (raw bytes).
std::string sectionItemText(int tab, const std::string& caption);
// The proposed name of a new Subsection: "Subsection - " and one more than `existing`.
std::string proposedSubsectionName(std::size_t existing);

// The picture files of image/ that the dialog offers: *.bmp, then *.jpg, then *.gif
// (extension in any case), each group by name; nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> pictureChoices(const DataFolder& folder);

}  // namespace mevro
