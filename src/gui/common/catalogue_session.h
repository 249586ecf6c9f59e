// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue as the window sees it: every change the window makes to the catalogue
// runs through here, and the session announces, from what the core's result says, what
// changed. The views, the status panels, the "*" mark, the tray menu and the command
// states listen to these signals; no caller of an operation refills a view itself. Work
// that ran elsewhere (a dialog's own operation, long work on a working copy) hands its
// result to the session on the window's thread, which announces it the same way.
#include <QObject>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/editing/record_dialog_ops.h"
#include "core/storage/catalogue.h"

namespace mevro {
struct AutoAddRequest;
}  // namespace mevro

namespace mevro::gui {

// Which Subsection the Subsection list shows once it is filled again: the one of this
// name when it still exists, else the one at this 1-based position; none when neither
// is given.
struct SubsectionShown {
  std::optional<std::string> name;
  int position = 0;
};

class CatalogueSession : public QObject {
  Q_OBJECT
 public:
  explicit CatalogueSession(Catalogue& catalogue, QObject* parent = nullptr);

  Catalogue& catalogue() { return catalogue_; }
  const Catalogue& catalogue() const { return catalogue_; }

  // The Section lines ------------------------------------------------------------------
  // Reads Section `tab` (which the caller has made current): an unreadable Section shows
  // empty rather than keeping the previous Section's lines under this number. `shown`
  // sees the read's outcome before the new lines are announced.
  Outcome loadSection(int tab, const std::function<void(const Outcome&)>& shown = {});
  // Writes the current Section (nothing when unmodified).
  Outcome saveSection();
  // Announces that the current Section's lines were replaced by other means (read with its
  // password, or start-up).
  void sectionLinesReplaced();

  // The Sections ------------------------------------------------------------------------
  // Runs an operation on the list of Sections (new, delete, move, import): when its result
  // says it changed, the tabs follow and the current Section is shown again. An operation
  // whose warnings name a Section it could not read (`readErrorInWarnings`) has that
  // error shown among them, not a second time.
  EditResult changeSections(const std::function<EditResult(Catalogue&)>& operation, bool readErrorInWarnings = true);
  // Rename: the tabs follow, the lines shown stay.
  EditResult renameSection(int tab, const std::string& nameUtf8);
  // Long work made its changes on a working copy and wrote the files: the catalogue takes
  // the copy's Sections (the caller announces the result, except at shutdown).
  void takeOverWorkingCopy(Catalogue& copy);
  // The Sections changed as `result` says, through work run elsewhere.
  void sectionsChangedBy(const EditResult& result);

  // The Subsections ---------------------------------------------------------------------
  // Runs an operation on the Subsections of the loaded Section: when its result says it
  // changed, the Subsection list is filled again showing `shown`.
  EditResult changeSubsections(const std::function<EditResult(Catalogue&)>& operation, SubsectionShown shown);
  // Drag and drop: Subsection `from` (0-based) moves onto `onto`.
  int moveSubsection(int from, int onto);
  // The Subsections changed through an operation run elsewhere (a dialog's own).
  void subsectionsChangedBy(SubsectionShown shown);
  // Inserts harvested records at `position` of the loaded Section; the modified mark is set
  // even when nothing was found, and the Subsection is shown again.
  void insertHarvested(std::size_t position, const std::vector<std::string>& addresses,
                       const std::string& descriptionRaw, const std::string& stamp, const std::string& subsection);

  // The records -------------------------------------------------------------------------
  // Deletes the selected lines of a Subsection (groupDel).
  Outcome deleteRecords(const std::string& subsection, const std::vector<std::string>& lines, bool group);
  // Drag and drop: records onto another Subsection, one record onto another.
  Outcome moveRecordsToSubsection(const std::string& from, const std::string& to,
                                  const std::vector<std::string>& lines);
  bool moveRecordWithin(std::size_t line, const std::string& lineText, std::size_t onto, const std::string& ontoText);
  // The record dialog's OK (and any edit of one record): `row` is the 1-based row of the
  // URL list the edited record stood at (0 when unknown).
  RecordResult applyRecord(const RecordRequest& request, int row = 0);
  // Auto add's OK.
  RecordResult applyAutoAdd(const AutoAddRequest& request);
  // Removes the doubled records of a Subsection; without one the check still marks the
  // Section modified.
  void removeDuplicates(const std::string& subsection);

  // The lock ----------------------------------------------------------------------------
  void lockSection();
  void unlockSection();
  // Opens the locked current Section with its password (see unlockCurrentSection).
  bool unlockSection(std::string_view typed, std::string_view expected, Outcome* loaded);
  // Marks the current Section secret or not (its changes are written first).
  Outcome setSectionSecret(bool secret);

  // Reads the modified mark and the lock again and announces what differs from what was
  // last announced (a change the core made outside the session shows with the next one).
  void noteState();

 signals:
  // The current Section's lines were replaced: everything shown of it is filled again.
  void sectionReplaced();
  // The list of Sections changed (tabs); `reload`: the current Section is shown again,
  // its read error reported when `reportReadError`.
  void sectionsChanged(bool reload, bool reportReadError);
  // The Subsections of the loaded Section changed.
  void subsectionsChanged(const mevro::gui::SubsectionShown& shown);
  // Records of Subsection `subsection` of Section `section` changed (an empty name: any
  // Subsection of it).
  void recordsChanged(int section, const std::string& subsection);
  // One record changed in place: the line `oldLine` of the Subsection now reads `record`;
  // `row` is the 1-based row it was edited at (0 when unknown).
  void recordChanged(int section, const std::string& subsection, const std::string& oldLine,
                     const mevro::UrlRecord& record, int row);
  void modifiedChanged(bool modified);
  void lockedChanged(bool locked);

 private:
  Catalogue& catalogue_;
  std::optional<bool> modified_;
  std::optional<bool> locked_;
};

}  // namespace mevro::gui
