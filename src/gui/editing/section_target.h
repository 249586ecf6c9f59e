// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a new record goes: the frame with the Section box (one item per tab, "2. Work",
// a locked Section greyed), the Subsection box and the new-Subsection button, shared by
// the record dialog and the Auto add dialog. It builds the frame inside the dialog, fills
// the boxes and runs the button.
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "core/storage/catalogue.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

namespace mevro::gui {

class Prompter;

class SectionTarget : public QObject {
  Q_OBJECT
 public:
  SectionTarget(Catalogue& catalogue, Prompter& prompter, QWidget* dialog);

  // The frame (Frame1) and its controls, children of the dialog.
  QGroupBox* frame = nullptr;
  QLabel* LblSection = nullptr;
  QComboBox* ComboSection = nullptr;
  QLabel* LblSubSection = nullptr;
  QComboBox* ComboSubSection = nullptr;
  QToolButton* CmdAdd = nullptr;

  // One item per tab, `current` (1-based) chosen.
  void fillSections(int current);
  // Shows these Subsection names, `chosen` (0-based) selected.
  void showSubsections(std::vector<std::string> names, int chosen);
  // Lists the Subsections of the chosen Section: the loaded one as it stands, another
  // from its file ("Error" when it cannot be read).
  void listSubsections();
  // A new Subsection in the chosen Section: the main window's own command for the loaded
  // Section (`newInLoaded`), else the input box and an append to the Section's file.
  void addSubsection(const std::function<void()>& newInLoaded);

  // The chosen Section (1-based) and Subsection name (raw bytes; empty for none).
  int chosenSection() const;
  std::string chosenSubsection() const;
  std::size_t subsectionCount() const { return names_.size(); }

 private:
  Catalogue& catalogue_;
  Prompter& prompter_;
  QWidget* dialog_;
  std::vector<std::string> names_;
};

}  // namespace mevro::gui
