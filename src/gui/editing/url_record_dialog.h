// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmAddUrl: the one dialog that adds, edits, copies or moves ("Cut") a URL record, into
// the loaded Section or straight into another Section's file. It is modeless: the main
// window stays usable while it is open.
#include <QDialog>
#include <QPixmap>

#include <optional>
#include <string>
#include <vector>

#include "core/editing/record_dialog_ops.h"
#include "core/editing/record_ops.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace mevro::gui {

class CatalogueSession;
class Prompter;
class SectionTarget;

// What the main window's lists show when the record dialog opens: the Subsection (name
// and 1-based position, 0 for none), the focused record and its 1-based row (0 for none),
// and the collected selection.
struct ShownRecords {
  std::string subsection;
  int subsectionPosition = 0;
  std::optional<UrlRecord> focused;
  int focusedRow = 0;
  Selection selection;
};

class UrlRecordDialog : public QDialog {
  Q_OBJECT
 public:
  // Takes the current Section, what the lists show (`shown`) and the picture shown for the
  // row (null when none); OK runs through the session, which announces the change to the
  // window. The dialog deletes itself when it closes.
  UrlRecordDialog(CatalogueSession& session, Prompter& prompter, const ShownRecords& shown, RecordMode mode,
                  const QPixmap& shownPicture, QWidget* parent);

  RecordMode mode() const { return mode_; }

  // The controls, named as the program names them (tests drive them directly).
  QComboBox* ComboSection = nullptr;
  QComboBox* ComboSubSection = nullptr;
  QLineEdit* TxtUrl = nullptr;
  QPlainTextEdit* TxtOpisanie = nullptr;
  QRadioButton* OptUrl = nullptr;
  QRadioButton* OptMail = nullptr;
  QLabel* LblPictureUrl = nullptr;
  QPushButton* CmdAddPicture = nullptr;
  QLabel* LblViborPic = nullptr;
  QComboBox* ComboPic = nullptr;
  QLabel* Image1 = nullptr;
  QToolButton* CmdAdd = nullptr;
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCancel = nullptr;
  QLabel* LblSection = nullptr;
  QLabel* LblSubSection = nullptr;
  QLabel* LblUrl = nullptr;
  QLabel* LblDescription = nullptr;
  QLabel* LblPicTit = nullptr;

  // Fills the address (choosing http:// or mailto:) and the description, as a link
  // offered by a browser gives them.
  void fill(const QString& address, const QString& description);
  // Step A: lists the Subsections of the chosen Section.
  void listSubsections();
  // Step B: opens or closes the picture chooser.
  void togglePictureChooser();
  // Step C: a new Subsection in the chosen Section.
  void addSubsection();
  // Step D: applies the dialog; on success the dialog closes.
  void accept() override;

 signals:
  // A new Subsection in the loaded Section is asked for: the main window's own command
  // runs (prompt, uniqueness, save) before the signal returns.
  void newSubsectionRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text(Text id) const;
  // The description as typed, every character kept.
  QString descriptionText() const;
  void build();
  void applyTexts();
  void applyFields();
  void previewPicture(int index);
  void setPicture(std::string raw);

  CatalogueSession& session_;
  Catalogue& catalogue_;
  Prompter& prompter_;
  QPixmap shownPicture_;
  RecordMode mode_;
  // Captured when the dialog opens.
  int currentSection_;
  std::string currentSubsection_;
  int currentSubsectionPosition_ = 0;
  std::vector<std::string> loadedSubsections_;
  std::optional<UrlRecord> row_;
  int rowIndex_ = 0;  // 1-based row of the record being edited
  Selection selection_;
  SectionTarget* target_ = nullptr;
  // The picture name (raw bytes).
  std::string picture_;
};

}  // namespace mevro::gui
