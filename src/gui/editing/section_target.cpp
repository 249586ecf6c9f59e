// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editing/section_target.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

#include "core/editing/catalogue_view.h"
#include "core/editing/record_dialog_ops.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"

namespace mevro::gui {

// The object is parented to the dialog and the frame is built inside it, so both go when the
// dialog goes. The catalogue and prompter are held by reference and must outlive the dialog. The
// boxes start empty until fillSections and showSubsections fill them.
SectionTarget::SectionTarget(Catalogue& catalogue, Prompter& prompter, QWidget* dialog)
    : QObject(dialog), catalogue_(catalogue), prompter_(prompter), dialog_(dialog) {
  frame = new QGroupBox(dialog);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* grid = new QGridLayout(frame);
  LblSection = new QLabel(frame);
  ComboSection = new QComboBox(frame);
  ComboSection->setObjectName(QStringLiteral("ComboSection"));
  LblSubSection = new QLabel(frame);
  ComboSubSection = new QComboBox(frame);
  ComboSubSection->setObjectName(QStringLiteral("ComboSubSection"));
  CmdAdd = new QToolButton(frame);
  CmdAdd->setObjectName(QStringLiteral("CmdAdd"));
  CmdAdd->setIcon(dialog->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  grid->addWidget(LblSection, 0, 0);
  // The Section box spans columns 1 and 2, so it is as wide as the Subsection box and the add
  // button together on the row below.
  grid->addWidget(ComboSection, 0, 1, 1, 2);
  grid->addWidget(LblSubSection, 1, 0);
  grid->addWidget(ComboSubSection, 1, 1);
  grid->addWidget(CmdAdd, 1, 2);
  // Only column 1 stretches, so the boxes take the extra width while the labels and the button
  // keep their sizes.
  grid->setColumnStretch(1, 1);
}

void SectionTarget::fillSections(int current) {
  const Catalogue& c = catalogue_;
  ComboSection->clear();
  // Every tab gets exactly one item, locked or not, so combo index = tab - 1 holds for
  // chosenSection and for the model lookup below. For example, tab 3 is index 2.
  for (int tab = 1; tab <= c.sectionCount(); ++tab) {
    const std::string item = sectionItemText(tab, c.tabs.caption(tab));
    if (!isLockedTarget(c, tab)) {
      ComboSection->addItem(fromBytes(item));
      continue;
    }
    // A locked Section is shown, greyed, and cannot be chosen.
    ComboSection->addItem(fromBytes(lockedTargetLabel(item)));
    // Greying works through the item flags of the standard model a QComboBox uses by default. With
    // a model of another kind, the locked item is still listed and can be chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(ComboSection->model()))
      if (QStandardItem* entry = model->item(tab - 1)) entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
  }
  // `current` is 1-based, so 0 gives index -1 and leaves no Section chosen.
  ComboSection->setCurrentIndex(current - 1);
}

void SectionTarget::showSubsections(std::vector<std::string> names, int chosen) {
  // names_ keeps the raw bytes, so chosenSubsection returns exactly these bytes rather than a
  // conversion of the display text.
  names_ = std::move(names);
  ComboSubSection->clear();
  for (const auto& name : names_) ComboSubSection->addItem(fromBytes(name));
  // With an empty list the box is set to index -1, and chosenSubsection then returns an empty
  // string.
  ComboSubSection->setCurrentIndex(names_.empty() ? -1 : chosen);
}

int SectionTarget::chosenSection() const { return ComboSection->currentIndex() + 1; }

std::string SectionTarget::chosenSubsection() const {
  const int chosen = ComboSubSection->currentIndex();
  // An index of -1 (nothing chosen) or one past the end of names_ gives an empty name.
  return chosen >= 0 && chosen < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(chosen)]
                                                                 : std::string();
}

void SectionTarget::listSubsections() {
  const int n = chosenSection();
  std::vector<std::string> names;
  // The loaded Section is read from memory, so a Subsection added there but not yet saved is
  // already listed.
  if (n == catalogue_.currentSection) {
    // The loaded Section as it stands, with changes not yet saved.
    names = subsectionNames(catalogue_.section.lines());
  } else if (auto onDisk = subsectionNamesOnDisk(catalogue_, n)) {
    names = std::move(*onDisk);
  } else {
    // When the file cannot be read, the box is emptied and "Error" is shown.
    prompter_.message(dialog_, QStringLiteral("Error"));
  }
  // The first Subsection is selected, or none if the list is empty.
  showSubsections(std::move(names), 0);
}

void SectionTarget::addSubsection(const std::function<void()>& newInLoaded) {
  Catalogue& c = catalogue_;
  const int n = chosenSection();
  if (n == c.currentSection) {
    // The main window's own command (prompt, uniqueness, save). When it added nothing
    // (cancelled or refused), the chosen Subsection stays chosen.
    const int before = static_cast<int>(names_.size());
    const int chosen = ComboSubSection->currentIndex();
    newInLoaded();
    listSubsections();
    const int count = ComboSubSection->count();
    // If the count grew, the last item is chosen; otherwise the earlier choice is kept, falling
    // back to the last item if it is now out of range. Example: before = 3, chosen = 1, count
    // after = 4 gives index 3; a cancel leaves count = 3 and keeps 1; an empty list gives -1.
    ComboSubSection->setCurrentIndex(count > before || chosen >= count ? count - 1 : chosen);
    return;
  }
  // The proposed name is built from the number of Subsections now listed.
  const auto answer = prompter_.input(dialog_, fromUtf8(c.prefs.language.text(Text::EnterName)),
                                      fromUtf8(c.prefs.language.text(Text::AddNewSubsection)),
                                      fromUtf8(proposedSubsectionName(names_.size())));
  // A cancelled prompt or a blank name changes nothing.
  if (!answer || answer->trimmed().isEmpty()) return;
  const Outcome added = addSubsectionToSectionFile(c, n, answer->toStdString());
  if (!added) {
    prompter_.message(dialog_, fromUtf8(added.message));
    return;
  }
  // The box is relisted from the file and the new name is matched by raw bytes. If nothing
  // matches, the first item chosen by listSubsections stays.
  listSubsections();
  std::string raw;
  toBytes(*answer, raw);
  // If the name appears twice, the last match wins.
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == raw) ComboSubSection->setCurrentIndex(static_cast<int>(i));
}

}  // namespace mevro::gui
