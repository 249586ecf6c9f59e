// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editing/url_record_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/storage/codepage.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/editing/section_target.h"

namespace mevro::gui {
namespace {
// CmdAddPicture's caption doubles as the chooser's state: togglePictureChooser compares it with
// kChooserClosed to decide whether to open or close the chooser.
const QString kChooserClosed = QStringLiteral("Edit");
const QString kChooserOpen = QStringLiteral("OK");
}  // namespace

// Section, Subsection, loaded Subsection names, row and selection are all copied when the dialog
// opens. Later changes in the main window do not move the dialog's target.
UrlRecordDialog::UrlRecordDialog(CatalogueSession& session, Prompter& prompter, const ShownRecords& shown,
                                 RecordMode mode, const QPixmap& shownPicture, QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      session_(session),
      catalogue_(session.catalogue()),
      prompter_(prompter),
      shownPicture_(shownPicture),
      mode_(mode),
      currentSection_(catalogue_.currentSection),
      currentSubsection_(shown.subsection),
      currentSubsectionPosition_(shown.subsectionPosition),
      loadedSubsections_(subsectionNames(catalogue_.section.lines())),
      row_(shown.focused),
      rowIndex_(shown.focusedRow),
      selection_(shown.selection) {
  setObjectName(QStringLiteral("FrmAddUrl"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  if (selection_.size() == 1) {
    // One selected row is the record the dialog works on, even when the focus rests on
    // another (deselected) row: Cut must insert the record it removes.
    row_ = splitRecord(selection_.lines.front());
    rowIndex_ = selection_.rows.front();
  } else if (selection_.empty() && row_) {
    selection_.rows = {rowIndex_};
    selection_.lines = {composeRecord(*row_)};
  }
  // The controls must exist before their texts and values are set. adjustSize runs last so that
  // width() and height() are final for the centring below.
  build();
  applyTexts();
  applyFields();
  adjustSize();
  // The dialog is centred on the parent's screen, or on its own when there is no parent. If no
  // screen is found, it keeps its default position.
  if (const QScreen* screen = parent ? parent->screen() : this->screen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void UrlRecordDialog::build() {
  // Wide enough for a usual address, and the same width in every mode.
  setMinimumWidth(fontMetrics().averageCharWidth() * 64);
  auto* outer = new QVBoxLayout(this);

  // target_ is parented to this dialog, and the aliases below copy its control pointers so the
  // controls are reachable under the dialog's own names.
  target_ = new SectionTarget(catalogue_, prompter_, this);
  LblSection = target_->LblSection;
  ComboSection = target_->ComboSection;
  LblSubSection = target_->LblSubSection;
  ComboSubSection = target_->ComboSubSection;
  CmdAdd = target_->CmdAdd;
  outer->addWidget(target_->frame);

  auto* record = new QGroupBox(this);
  record->setObjectName(QStringLiteral("Frame2"));
  auto* form = new QVBoxLayout(record);
  LblUrl = new QLabel(record);
  auto* scheme = new QHBoxLayout();
  OptUrl = new QRadioButton(QStringLiteral("http://"), record);
  OptUrl->setObjectName(QStringLiteral("OptUrl"));
  OptMail = new QRadioButton(QStringLiteral("mailto:"), record);
  OptMail->setObjectName(QStringLiteral("OptMail"));
  scheme->addWidget(LblUrl, 1);
  scheme->addWidget(OptUrl);
  scheme->addWidget(OptMail);
  form->addLayout(scheme);
  TxtUrl = new QLineEdit(record);
  TxtUrl->setObjectName(QStringLiteral("TxtUrl"));
  form->addWidget(TxtUrl);
  LblDescription = new QLabel(record);
  form->addWidget(LblDescription);
  TxtOpisanie = new QPlainTextEdit(record);
  TxtOpisanie->setObjectName(QStringLiteral("TxtOpisanie"));
  // Four text lines high, so a long description wraps visibly without the box resizing the dialog.
  TxtOpisanie->setFixedHeight(TxtOpisanie->fontMetrics().lineSpacing() * 4);
  // One line of text that wraps: Tab moves on and Enter confirms, as in the address box.
  TxtOpisanie->setTabChangesFocus(true);
  // The filter on this box turns Enter into OK; see eventFilter.
  TxtOpisanie->installEventFilter(this);
  form->addWidget(TxtOpisanie);

  auto* picture = new QGridLayout();
  LblPicTit = new QLabel(record);
  LblPictureUrl = new QLabel(record);
  LblPictureUrl->setObjectName(QStringLiteral("LblPictureUrl"));
  LblPictureUrl->setFrameShape(QFrame::StyledPanel);
  // Room for a picture name even while it is empty.
  LblPictureUrl->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("12-31-2000 23-59-59.jpg")));
  CmdAddPicture = new QPushButton(kChooserClosed, record);
  CmdAddPicture->setObjectName(QStringLiteral("CmdAddPicture"));
  LblViborPic = new QLabel(record);
  ComboPic = new QComboBox(record);
  ComboPic->setObjectName(QStringLiteral("ComboPic"));
  Image1 = new QLabel(record);
  Image1->setObjectName(QStringLiteral("Image1"));
  // A fixed 96×72 thumbnail; scaled contents fit any picture into it.
  Image1->setFixedSize(96, 72);
  Image1->setScaledContents(true);
  Image1->setFrameShape(QFrame::StyledPanel);
  picture->addWidget(LblPicTit, 0, 0);
  picture->addWidget(LblPictureUrl, 0, 1);
  picture->addWidget(CmdAddPicture, 0, 2);
  picture->addWidget(LblViborPic, 1, 0);
  picture->addWidget(ComboPic, 1, 1, 1, 2);
  // The thumbnail spans both picture rows in column 3.
  picture->addWidget(Image1, 0, 3, 2, 1);
  picture->setColumnStretch(1, 1);
  form->addLayout(picture);
  // The chooser stays hidden until togglePictureChooser opens it.
  LblViborPic->hide();
  ComboPic->hide();
  outer->addWidget(record);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdOK->setDefault(true);
  CmdCancel = new QPushButton(this);
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);
  outer->addLayout(buttons);

  // The labels name their fields, for their mnemonics.
  LblSection->setBuddy(ComboSection);
  LblSubSection->setBuddy(ComboSubSection);
  LblUrl->setBuddy(TxtUrl);
  LblDescription->setBuddy(TxtOpisanie);

  // activated fires only on a user choice, not on setCurrentIndex, so filling the boxes does not
  // trigger a relist.
  connect(ComboSection, &QComboBox::activated, this, [this] { listSubsections(); });
  // Checking a scheme replaces the whole address with its prefix. applyFields and fill block these
  // signals when they set the option themselves.
  connect(OptUrl, &QRadioButton::toggled, this, [this](bool on) {
    if (on) TxtUrl->setText(QStringLiteral("http://"));
  });
  connect(OptMail, &QRadioButton::toggled, this, [this](bool on) {
    if (on) TxtUrl->setText(QStringLiteral("mailto:"));
  });
  connect(CmdAddPicture, &QPushButton::clicked, this, &UrlRecordDialog::togglePictureChooser);
  connect(ComboPic, &QComboBox::activated, this, &UrlRecordDialog::previewPicture);
  connect(CmdAdd, &QToolButton::clicked, this, &UrlRecordDialog::addSubsection);
  connect(CmdOK, &QPushButton::clicked, this, &UrlRecordDialog::accept);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString UrlRecordDialog::text(Text id) const { return fromUtf8(catalogue_.prefs.language.text(id)); }

void UrlRecordDialog::applyTexts() {
  const Catalogue& c = catalogue_;
  setWindowTitle(fromUtf8(recordDialogCaption(c, mode_)));
  LblSection->setText(text(Text::Section));
  LblSubSection->setText(text(Text::Subsection));
  LblUrl->setText(text(Text::EnterAddress));
  LblDescription->setText(text(Text::EnterDescription));
  LblPicTit->setText(text(Text::PictureFile));
  CmdCancel->setText(text(Text::Cancel));
  LblViborPic->setText(text(Text::ChoosePicture));
  CmdAdd->setToolTip(text(Text::NewSubsection));
}

void UrlRecordDialog::applyFields() {
  // Per mode and selection count, recordDialogFields decides which fields are filled, editable and
  // visible.
  const auto f = recordDialogFields(mode_, selection_.size());

  target_->fillSections(currentSection_);
  ComboSection->setEnabled(f.targetEnabled);
  ComboSubSection->setEnabled(f.targetEnabled);
  // The position is 1-based with 0 for none, so position 3 selects index 2 and position 0 selects
  // index 0.
  const int views = currentSubsectionPosition_;
  target_->showSubsections(f.singleSubsection ? std::vector<std::string>{currentSubsection_} : loadedSubsections_,
                           f.singleSubsection ? 0
                           : views > 0        ? views - 1
                                              : 0);

  using A = RecordDialogFields::Address;
  switch (f.address) {
    case A::Scheme: {
      // Blocked, so the toggled handler does not run; the prefix is then set explicitly.
      const QSignalBlocker block(OptUrl);
      OptUrl->setChecked(true);
      TxtUrl->setText(QStringLiteral("http://"));
      break;
    }
    case A::Row: TxtUrl->setText(row_ ? fromBytes(row_->address) : QString()); break;
    // With several records selected, the address box shows a count text instead of an address.
    case A::SelectedCount: TxtUrl->setText(fromUtf8(selectedLinksText(selection_.size()))); break;
  }
  TxtUrl->setEnabled(f.addressEnabled);
  TxtOpisanie->setPlainText(f.descriptionFromRow && row_ ? fromBytes(row_->description) : QString());
  // The description just loaded counts as unchanged.
  TxtOpisanie->document()->setModified(false);
  TxtOpisanie->setEnabled(f.descriptionEnabled);
  setPicture(f.pictureFromRow && row_ ? row_->picture : std::string());
  LblPictureUrl->setEnabled(f.pictureEnabled);
  CmdAddPicture->setEnabled(f.choosePictureEnabled);
  if (mode_ == RecordMode::Add) TxtUrl->setFocus();
  OptUrl->setVisible(f.schemeOptionsVisible);
  OptMail->setVisible(f.schemeOptionsVisible);
  CmdAdd->setEnabled(f.newSubsectionEnabled);

  // The picture of the selected record, as the main window shows it.
  if (mode_ != RecordMode::Add && !shownPicture_.isNull()) Image1->setPixmap(shownPicture_);
}

void UrlRecordDialog::fill(const QString& address, const QString& description) {
  {
    const QSignalBlocker blockUrl(OptUrl);
    const QSignalBlocker blockMail(OptMail);
    (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ? OptMail : OptUrl)->setChecked(true);
  }
  TxtUrl->setText(address);
  TxtOpisanie->setPlainText(description);
}

QString UrlRecordDialog::descriptionText() const {
  // Every character as typed: toPlainText would turn no-break spaces into plain ones. The
  // paragraph breaks of pasted text become line breaks, which the record turns into blanks.
  QString text = TxtOpisanie->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Return or Enter in the description clicks OK when OK is enabled. The key is consumed either way,
// so no line break is inserted even while the picture chooser has OK disabled.
bool UrlRecordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TxtOpisanie && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (CmdOK->isEnabled()) CmdOK->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void UrlRecordDialog::setPicture(std::string raw) {
  // picture_ holds the raw bytes that go into the record; the label shows only their display form.
  picture_ = std::move(raw);
  LblPictureUrl->setText(fromBytes(picture_));
}

void UrlRecordDialog::listSubsections() { target_->listSubsections(); }

void UrlRecordDialog::togglePictureChooser() {
  // While the chooser is open, OK is disabled so a half-made choice cannot be applied. The first
  // item has empty data and stands for no picture.
  if (CmdAddPicture->text() == kChooserClosed) {
    CmdOK->setEnabled(false);
    LblViborPic->show();
    ComboPic->show();
    CmdAddPicture->setText(kChooserOpen);
    ComboPic->clear();
    ComboPic->addItem(QString(), QByteArray());
    const auto choices = pictureChoices(catalogue_.folder());
    // If listing the pictures fails, a message is shown and only the blank item is offered.
    if (!choices) prompter_.message(this, QStringLiteral("Error"));
    for (const auto& name : choices.value_or(std::vector<std::string>{}))
      ComboPic->addItem(fromBytes(name), QByteArray::fromStdString(name));
    ComboPic->setCurrentIndex(0);
  } else {
    CmdOK->setEnabled(true);
    LblViborPic->hide();
    ComboPic->hide();
    CmdAddPicture->setText(kChooserClosed);
    // Closing takes the current item's data, so leaving the blank item chosen clears the picture.
    setPicture(ComboPic->currentData().toByteArray().toStdString());
  }
}

void UrlRecordDialog::previewPicture(int index) {
  const std::string name = ComboPic->itemData(index).toByteArray().toStdString();
  const auto path = catalogue_.folder().picturePath(name);
  // For the blank item, or a name with no path, the preview is left as it is; a picture that fails
  // to load also leaves it unchanged.
  if (!path) return;
  QPixmap picture;
  if (picture.load(QString::fromStdString(path->string()))) Image1->setPixmap(picture);
}

void UrlRecordDialog::addSubsection() {
  // target_ runs the main window's command through this signal and relists the Subsections once
  // the callback returns.
  target_->addSubsection([this] { emit newSubsectionRequested(); });
}

void UrlRecordDialog::accept() {
  RecordRequest request;
  request.mode = mode_;
  // Edit always writes to the place captured at opening, whatever the boxes show; other modes take
  // the boxes' choice.
  request.targetSection = mode_ == RecordMode::Edit ? currentSection_ : target_->chosenSection();
  request.subsection = mode_ == RecordMode::Edit ? currentSubsection_ : target_->chosenSubsection();
  request.address = TxtUrl->text().toStdString();
  request.description = descriptionText().toStdString();
  request.picture = picture_;
  request.selection = selection_.lines;
  request.sourceSubsection = currentSubsection_;
  request.sourceSection = currentSection_;
  // The row as it stood when the dialog opened, composed back into a record line.
  if (row_) request.editedLine = composeRecord(*row_);

  const RecordResult result = session_.applyRecord(request, rowIndex_);
  // On failure the message is shown and the dialog stays open with its entries intact.
  if (!result.outcome) {
    prompter_.message(this, fromUtf8(result.outcome.message));
    return;
  }
  // When the session returns the stored record, the fields show it before the dialog closes.
  if (result.record) {
    TxtUrl->setText(fromBytes(result.record->address));
    TxtOpisanie->setPlainText(fromBytes(result.record->description));
  }
  QDialog::accept();
}

}  // namespace mevro::gui
