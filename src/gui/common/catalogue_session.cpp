// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/catalogue_session.h"

#include "core/capture/auto_add.h"
#include "core/editing/record_ops.h"
#include "core/editing/section_ops.h"
#include "core/exchange/duplicates.h"
#include "core/exchange/harvest.h"
#include "core/secret/protection.h"

namespace mevro::gui {

CatalogueSession::CatalogueSession(Catalogue& catalogue, QObject* parent) : QObject(parent), catalogue_(catalogue) {
  setObjectName(QStringLiteral("CatalogueSession"));
}

// Compares the Section's modified and locked flags with the values last seen and emits a signal
// only for a flag that changed. So each method below that calls it after its change gives at most
// one signal per flag, and none when the flags stayed the same.
void CatalogueSession::noteState() {
  const bool modified = catalogue_.section.modified();
  if (modified_ != modified) {
    modified_ = modified;
    emit modifiedChanged(modified);
  }
  const bool locked = catalogue_.section.locked();
  if (locked_ != locked) {
    locked_ = locked;
    emit lockedChanged(locked);
  }
}

Outcome CatalogueSession::loadSection(int tab, const std::function<void(const Outcome&)>& shown) {
  const Outcome loaded = catalogue_.loadSection(tab);
  // A Section that failed to load is left with no lines. `shown` sees the outcome before
  // sectionReplaced is emitted.
  if (!loaded) catalogue_.section.replaceFromDisk({});
  if (shown) shown(loaded);
  sectionLinesReplaced();
  return loaded;
}

Outcome CatalogueSession::saveSection() {
  const Outcome saved = catalogue_.saveSection(catalogue_.currentSection);
  noteState();
  return saved;
}

void CatalogueSession::sectionLinesReplaced() {
  emit sectionReplaced();
  noteState();
}

EditResult CatalogueSession::changeSections(const std::function<EditResult(Catalogue&)>& operation,
                                            bool readErrorInWarnings) {
  EditResult result = operation(catalogue_);
  // The second argument is false only when the caller says read errors land in the warnings and
  // there is at least one warning. For example, readErrorInWarnings true with one warning gives
  // (true, false).
  if (result.changed) emit sectionsChanged(true, !readErrorInWarnings || result.warnings.empty());
  noteState();
  return result;
}

EditResult CatalogueSession::renameSection(int tab, const std::string& nameUtf8) {
  EditResult result = mevro::renameSection(catalogue_, tab, nameUtf8);
  // Emits (false, false), and only when the name really changed.
  if (result.changed) emit sectionsChanged(false, false);
  noteState();
  return result;
}

// Moves the tabs, the index line, the current Section number and the Section's lines out of
// `copy`, which is left moved-from. It emits nothing and does not call noteState.
void CatalogueSession::takeOverWorkingCopy(Catalogue& copy) {
  catalogue_.tabs = std::move(copy.tabs);
  catalogue_.indexCountLine = std::move(copy.indexCountLine);
  catalogue_.currentSection = copy.currentSection;
  catalogue_.section = std::move(copy.section);
}

void CatalogueSession::sectionsChangedBy(const EditResult& result) {
  // A Section that could not be read after the change is among the warnings already.
  if (result.changed) emit sectionsChanged(true, result.warnings.empty());
  noteState();
}

EditResult CatalogueSession::changeSubsections(const std::function<EditResult(Catalogue&)>& operation,
                                               SubsectionShown shown) {
  EditResult result = operation(catalogue_);
  if (result.changed) emit subsectionsChanged(shown);
  noteState();
  return result;
}

int CatalogueSession::moveSubsection(int from, int onto) {
  const int position = mevro::moveSubsection(catalogue_, from, onto);
  // The position is 0-based and negative when nothing moved. The signal carries it 1-based: a move
  // onto index 2 is announced as 3.
  if (position >= 0) emit subsectionsChanged({std::nullopt, position + 1});
  noteState();
  return position;
}

void CatalogueSession::subsectionsChangedBy(SubsectionShown shown) {
  emit subsectionsChanged(shown);
  noteState();
}

void CatalogueSession::insertHarvested(std::size_t position, const std::vector<std::string>& addresses,
                                       const std::string& descriptionRaw, const std::string& stamp,
                                       const std::string& subsection) {
  mevro::insertHarvested(catalogue_, position, addresses, descriptionRaw, stamp);
  // The mark is set even when nothing was found.
  catalogue_.section.markModified();
  noteState();
  emit subsectionsChanged({subsection, 0});
}

Outcome CatalogueSession::deleteRecords(const std::string& subsection, const std::vector<std::string>& lines,
                                        bool group) {
  const Outcome deleted = groupDel(catalogue_, subsection, lines, group);
  // A group is shown again whatever became of it; one record only once it is gone.
  if (deleted || group) emit recordsChanged(catalogue_.currentSection, subsection);
  noteState();
  return deleted;
}

Outcome CatalogueSession::moveRecordsToSubsection(const std::string& from, const std::string& to,
                                                  const std::vector<std::string>& lines) {
  const Outcome moved = mevro::moveRecordsToSubsection(catalogue_, from, to, lines);
  // The empty Subsection in the signal covers both the source and the target Subsection.
  if (moved) emit recordsChanged(catalogue_.currentSection, {});
  noteState();
  return moved;
}

bool CatalogueSession::moveRecordWithin(std::size_t line, const std::string& lineText, std::size_t onto,
                                        const std::string& ontoText) {
  const bool moved = mevro::moveRecordWithin(catalogue_, line, lineText, onto, ontoText);
  if (moved) emit recordsChanged(catalogue_.currentSection, {});
  noteState();
  return moved;
}

RecordResult CatalogueSession::applyRecord(const RecordRequest& request, int row) {
  const RecordResult result = applyRecordDialog(catalogue_, request);
  if (result.outcome) {
    // An edit that returned the record is announced row by row. Any other success is announced
    // only when the Section changed. A failure emits nothing, but noteState still runs.
    if (request.mode == RecordMode::Edit && result.record)
      emit recordChanged(catalogue_.currentSection, request.subsection, request.editedLine, *result.record, row);
    else if (result.sectionChanged)
      emit recordsChanged(catalogue_.currentSection, request.subsection);
  }
  noteState();
  return result;
}

RecordResult CatalogueSession::applyAutoAdd(const AutoAddRequest& request) {
  const RecordResult result = mevro::applyAutoAdd(catalogue_, request);
  // A record added to the loaded Section is shown in its Subsection, not left in one that
  // the list does not show.
  if (result.outcome && result.sectionChanged) {
    // A record with no Subsection is shown by reloading the records. Otherwise the list switches
    // to the record's Subsection, with 0 as the position.
    if (request.subsection.empty())
      emit recordsChanged(catalogue_.currentSection, request.subsection);
    else
      emit subsectionsChanged({request.subsection, 0});
  }
  noteState();
  return result;
}

void CatalogueSession::removeDuplicates(const std::string& subsection) {
  // With no Subsection named, nothing is removed and the Section is only marked modified.
  // recordsChanged is emitted in either case.
  if (!subsection.empty())
    mevro::removeDuplicates(catalogue_, subsection);
  else
    catalogue_.section.markModified();
  emit recordsChanged(catalogue_.currentSection, subsection);
  noteState();
}

void CatalogueSession::lockSection() {
  lockCurrentSection(catalogue_);
  noteState();
}

void CatalogueSession::unlockSection() {
  // Lifts the lock with no check of any secret; the overload below opens only when `typed` matches
  // `expected`.
  catalogue_.section.setLocked(false);
  noteState();
}

bool CatalogueSession::unlockSection(std::string_view typed, std::string_view expected, Outcome* loaded) {
  // The lines read are announced by the caller once the controls are open again.
  const bool opened = unlockCurrentSection(catalogue_, typed, expected, loaded);
  noteState();
  return opened;
}

// Marks or unmarks the loaded Section as secret through the protection code; the returned Outcome
// tells whether the mark was set.
Outcome CatalogueSession::setSectionSecret(bool secret) {
  const Outcome marked = setCurrentSectionSecret(catalogue_, secret);
  noteState();
  return marked;
}

}  // namespace mevro::gui
