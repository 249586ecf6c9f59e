// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/capture/auto_add_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

#include "core/capture/picture_files.h"
#include "core/editing/catalogue_view.h"
#include "core/storage/shipped_browsers.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/editing/section_target.h"

namespace mevro::gui {

// The order matters: build() makes the widgets that applyTexts() and applySettings() set up.
// rescan() runs last, so the dialog starts by hiding itself for the first scan.
AutoAddDialog::AutoAddDialog(CatalogueSession& session, Prompter& prompter, int shownSubsection, WindowSystem& windows,
                             AccessibilityTree& tree, QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      session_(session),
      catalogue_(session.catalogue()),
      prompter_(prompter),
      windows_(windows),
      tree_(tree),
      abilities_(windows.abilities()) {
  setObjectName(QStringLiteral("FrmAutoAddUrl"));
  // The dialog deletes itself on close; the destructor then undoes what a scan left behind.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  build();
  applyTexts();
  applySettings();
  target_->fillSections(catalogue_.currentSection);
  // shownSubsection counts from 1; a value of 0 or less shows the first Subsection.
  target_->showSubsections(subsectionNames(catalogue_.section.lines()), shownSubsection > 0 ? shownSubsection - 1 : 0);
  adjustSize();
  // Centres the dialog on the whole geometry of the parent's screen, or of its own screen when it
  // has no parent.
  if (const QScreen* screen = parent ? parent->screen() : this->screen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  rescan();
}

AutoAddDialog::~AutoAddDialog() {
  // A dialog destroyed during a scan still holds the wait cursor that rescan() pushed.
  if (scanning_) QApplication::restoreOverrideCursor();
  if (watching_) windows_.stopRedrawWatch();
  removeCapture();
}

// Deletes the capture file only when this dialog wrote it; clearing the flag keeps done() and the
// destructor from deleting it twice.
void AutoAddDialog::removeCapture() {
  if (!captureWritten_) return;
  removeCaptureFile(catalogue_.folder().captureFile());
  captureWritten_ = false;
}

// Every way of closing (OK, Cancel) removes the capture file first.
void AutoAddDialog::done(int result) {
  removeCapture();
  QDialog::done(result);
}

void AutoAddDialog::build() {
  // About 72 average characters wide.
  setMinimumWidth(fontMetrics().averageCharWidth() * 72);
  auto* outer = new QVBoxLayout(this);

  // SectionTarget owns the Section and Subsection widgets; the dialog keeps pointers to them under
  // its own member names.
  target_ = new SectionTarget(catalogue_, prompter_, this);
  LblSection = target_->LblSection;
  ComboSection = target_->ComboSection;
  LblSubSection = target_->LblSubSection;
  ComboSubSection = target_->ComboSubSection;
  CmdAdd = target_->CmdAdd;
  outer->addWidget(target_->frame);

  auto* record = new QGroupBox(this);
  auto* form = new QVBoxLayout(record);
  LblUrl = new QLabel(record);
  TxtUrl = new QLineEdit(record);
  TxtUrl->setObjectName(QStringLiteral("TxtUrl"));
  LblDescription = new QLabel(record);
  TxtOpisanie = new QLineEdit(record);
  TxtOpisanie->setObjectName(QStringLiteral("TxtOpisanie"));
  LblScanProblem = new QLabel(record);
  LblScanProblem->setObjectName(QStringLiteral("LblScanProblem"));
  LblScanProblem->setWordWrap(true);
  LblScanProblem->setForegroundRole(QPalette::BrightText);
  LblScanProblem->setAutoFillBackground(true);
  LblScanProblem->setBackgroundRole(QPalette::Dark);
  LblScanProblem->setMargin(4);
  LblScanProblem->hide();
  // The mark's bytes are read as Latin-1.
  LblPrivate = new QLabel(QString::fromLatin1(kPrivateWindowMark.data(), kPrivateWindowMark.size()), record);
  LblPrivate->setObjectName(QStringLiteral("LblPrivate"));
  LblPrivate->hide();
  LblStoredAs = new QLabel(record);
  LblStoredAs->setObjectName(QStringLiteral("LblStoredAs"));
  LblStoredAs->setWordWrap(true);
  LblStoredAs->hide();
  for (QWidget* w : {static_cast<QWidget*>(LblUrl), static_cast<QWidget*>(TxtUrl), static_cast<QWidget*>(LblPrivate),
                     static_cast<QWidget*>(LblDescription), static_cast<QWidget*>(TxtOpisanie),
                     static_cast<QWidget*>(LblStoredAs), static_cast<QWidget*>(LblScanProblem)})
    form->addWidget(w);
  outer->addWidget(record);

  auto* picture = new QGroupBox(this);
  auto* pictureRow = new QHBoxLayout(picture);
  auto* options = new QVBoxLayout();
  CheckPic = new QCheckBox(picture);
  CheckPic->setObjectName(QStringLiteral("CheckPic"));
  OptFrame = new QRadioButton(picture);
  OptFrame->setObjectName(QStringLiteral("OptFrame"));
  OptWindow = new QRadioButton(picture);
  OptWindow->setObjectName(QStringLiteral("OptWindow"));
  OptScreen = new QRadioButton(picture);
  OptScreen->setObjectName(QStringLiteral("OptScreen"));
  // The group makes the three areas exclusive; Frame stays checked unless applySettings() chooses
  // another.
  auto* areas = new QButtonGroup(this);
  for (QRadioButton* b : {OptFrame, OptWindow, OptScreen}) areas->addButton(b);
  OptFrame->setChecked(true);
  CmdReScan = new QPushButton(picture);
  CmdReScan->setObjectName(QStringLiteral("CmdReScan"));
  for (QWidget* w : {static_cast<QWidget*>(CheckPic), static_cast<QWidget*>(OptFrame), static_cast<QWidget*>(OptWindow),
                     static_cast<QWidget*>(OptScreen), static_cast<QWidget*>(CmdReScan)})
    options->addWidget(w);
  options->addStretch(1);
  LblPictureLimit = new QLabel(this);
  LblPictureLimit->setObjectName(QStringLiteral("LblPictureLimit"));
  LblPictureLimit->setWordWrap(true);
  LblPictureLimit->hide();
  Image1 = new QLabel(picture);
  Image1->setObjectName(QStringLiteral("Image1"));
  // A fixed 240×160 preview; the capture is scaled into it keeping its aspect.
  Image1->setFixedSize(240, 160);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setFrameShape(QFrame::StyledPanel);
  pictureRow->addLayout(options);
  pictureRow->addWidget(Image1, 1);
  outer->addWidget(picture);
  outer->addWidget(LblPictureLimit);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdOK->setDefault(true);  // Enter adds the record
  CmdCancel = new QPushButton(this);
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  // Keeps Enter on OK rather than on Rescan.
  CmdReScan->setAutoDefault(false);
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);
  outer->addLayout(buttons);

  // activated is emitted only on the user's choice, so filling the combo box from code does not
  // relist the Subsections.
  connect(ComboSection, &QComboBox::activated, this, [this] { target_->listSubsections(); });
  connect(CmdAdd, &QToolButton::clicked, this,
          [this] { target_->addSubsection([this] { emit newSubsectionRequested(); }); });
  // toggled follows every change, including setChecked from code, to enable the options; clicked
  // records only the user's own clicks.
  connect(CheckPic, &QCheckBox::toggled, this, &AutoAddDialog::pictureChecked);
  connect(CheckPic, &QCheckBox::clicked, this, &AutoAddDialog::pictureClicked);
  // textEdited fires only when the user types, not when a scan sets the text.
  connect(TxtOpisanie, &QLineEdit::textEdited, this, [this](const QString& text) { showStoredAs(text.toStdString()); });
  connect(CmdReScan, &QPushButton::clicked, this, &AutoAddDialog::rescan);
  connect(CmdOK, &QPushButton::clicked, this, &AutoAddDialog::accept);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AutoAddDialog::applyTexts() {
  auto text = [this](Text id) { return fromUtf8(catalogue_.prefs.language.text(id)); };
  setWindowTitle(text(Text::AutoAddUrl));
  LblSection->setText(text(Text::Section));
  LblSubSection->setText(text(Text::Subsection));
  LblUrl->setText(text(Text::EnterAddress));
  LblDescription->setText(text(Text::EnterDescription));
  CmdReScan->setText(text(Text::Rescan));
  OptFrame->setText(text(Text::CaptureFrame));
  OptWindow->setText(text(Text::CaptureWindow));
  OptScreen->setText(text(Text::CaptureFullScreen));
  CheckPic->setText(text(Text::CreatePicture));
  CmdCancel->setText(text(Text::Cancel));
  CmdAdd->setToolTip(text(Text::NewSubsection));
}

void AutoAddDialog::applySettings() {
  const AutoAddSettings s = autoAddSettings(catalogue_.prefs.options);
  // The stored area 1, 2 or 3 picks Frame, Window or Screen; any other value keeps Frame.
  const int area = catalogue_.prefs.options.integer(kOptPictureArea);
  if (area == 1)
    OptFrame->setChecked(true);
  else if (area == 2)
    OptWindow->setChecked(true);
  else if (area == 3)
    OptScreen->setChecked(true);
  // What the desktop does not allow is not offered (the settings stay as they are).
  if (!abilities_.knowsWindowRects) OptScreen->setChecked(true);
  // Without picturesScreen the box is disabled and unchecked.
  CheckPic->setEnabled(abilities_.picturesScreen);
  CheckPic->setChecked(s.makePicture && abilities_.picturesScreen);
  // Called directly because setChecked to the same state emits no toggled.
  pictureChecked(CheckPic->isChecked());
  const std::string limit = pictureLimitNote(catalogue_.prefs.language, abilities_);
  LblPictureLimit->setText(fromUtf8(limit));
  LblPictureLimit->setVisible(!limit.empty());
}

void AutoAddDialog::pictureChecked(bool on) {
  // Frame and Window need window rectangles; Screen only needs the box checked.
  OptFrame->setEnabled(on && abilities_.knowsWindowRects);
  OptWindow->setEnabled(on && abilities_.knowsWindowRects);
  OptScreen->setEnabled(on);
  Image1->setVisible(on);
}

void AutoAddDialog::pictureClicked(bool on) {
  // Only turning the box on counts as asking for a picture.
  if (!on) return;
  pictureAsked_ = true;
  // The private window's picture was left out; now it is wanted.
  if (privateWindow_ && !picture_) rescan();
}

void AutoAddDialog::showStoredAs(const std::string& textUtf8) {
  // An empty note hides the label.
  const std::string note = storedAsNote(textUtf8);
  LblStoredAs->setText(fromUtf8(note));
  LblStoredAs->setVisible(!note.empty());
}

PictureArea AutoAddDialog::chosenArea() const {
  // Frame unless another area is checked; offeredPictureArea may still replace the choice.
  PictureArea area = PictureArea::Frame;
  if (OptScreen->isChecked())
    area = PictureArea::Screen;
  else if (OptWindow->isChecked())
    area = PictureArea::Window;
  return offeredPictureArea(abilities_, area);
}

void AutoAddDialog::rescan() {
  // Clicks during a scan are ignored; finishScan() clears the flag.
  if (scanning_) return;
  scanning_ = true;
  // Drawing is followed from before any of the program's windows leaves the screen (the
  // main window may have been hidden just now), so that none of it is missed.
  std::vector<WindowHandle> ours;
  // Only windows that already have a native handle (a nonzero internalWinId) can be watched.
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->internalWinId() != 0) ours.push_back(static_cast<WindowHandle>(w->internalWinId()));
  // When watching fails, no covered parts are recorded and no redraw is waited for.
  watching_ = windows_.startRedrawWatch(ours);
  covered_.clear();
  if (watching_) {
    const auto listed = windows_.topLevelWindows();
    for (const QWidget* w : QApplication::topLevelWidgets()) {
      const auto id = static_cast<WindowHandle>(w->internalWinId());
      // A window without a handle is skipped, and so is a hidden one the window system no longer
      // lists, as it covers nothing.
      if (id == 0 || (!w->isVisible() && std::none_of(listed.begin(), listed.end(),
                                                      [id](const TopLevelWindow& t) { return t.handle == id; })))
        continue;
      const QRect g = w->frameGeometry();
      const qreal ratio = w->devicePixelRatio();
      // Stored as left, top, right, bottom in device pixels; with ratio 2, left 100 and width 300,
      // that gives 200 to 800.
      covered_.push_back({static_cast<int>(g.left() * ratio), static_cast<int>(g.top() * ratio),
                          static_cast<int>((g.left() + g.width()) * ratio),
                          static_cast<int>((g.top() + g.height()) * ratio)});
    }
  }
  // Neither this dialog nor the main window may stand in the picture: the scan goes on
  // once the window system has taken them off the screen.
  hide();
  // The cursor is restored in finishScan(), or in the destructor if the dialog goes first.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A zero delay returns to the event loop first, so the hide request is sent before the polling
  // starts.
  QTimer::singleShot(0, this, [this] { scanOnceHidden(QDeadlineTimer(kHidingWait)); });
}

bool AutoAddDialog::hiddenWindowStillShown() {
  // The window system lists a window until it has really taken it off the screen, which
  // may be well after Qt was told to hide it (the request is sent on the way back to the
  // event loop, and the window manager acts on it in its own time).
  std::unordered_set<WindowHandle> hidden;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (!w->isVisible() && w->internalWinId() != 0) hidden.insert(static_cast<WindowHandle>(w->internalWinId()));
  // When none of the program's windows is hidden, there is nothing to wait for.
  if (hidden.empty()) return false;
  const auto shown = windows_.topLevelWindows();
  return std::any_of(shown.begin(), shown.end(), [&](const TopLevelWindow& t) { return hidden.contains(t.handle); });
}

void AutoAddDialog::scanOnceHidden(QDeadlineTimer deadline) {
  // Polls every kHidingPoll until the hidden windows leave the list or the kHidingWait deadline
  // passes.
  if (!deadline.hasExpired() && hiddenWindowStillShown()) {
    QTimer::singleShot(kHidingPoll, this, [this, deadline] { scanOnceHidden(deadline); });
    return;
  }
  // A window still listed when the deadline has run out blocks the picture later.
  ownWindowShown_ = deadline.hasExpired() && hiddenWindowStillShown();
  window_.reset();
  // Each scan starts from the preferred browser; findFrontBrowser may replace it with the browser
  // it found in front.
  browser_ = catalogue_.prefs.browser;
  if (auto front = findFrontBrowser(windows_, catalogue_.prefs.browser,
                                    knownBrowserDefinitions(catalogue_.folder().browserDir()))) {
    window_ = std::move(front->window);
    browser_ = std::move(front->browser);
  }
  PageReading page;
  if (window_) {
    // Every call to the tree is bounded; a browser that hangs ends the reading.
    page = readBrowserWindow(windows_, tree_, *window_, browser_);
    tree_.reset();
  }
  finishScan(page);
}

void AutoAddDialog::finishScan(const PageReading& page) {
  BrowserScan scan;
  scan.abilities = abilities_;
  scan.window = window_;
  scan.page = page;
  // Private when the title looks private or the page reading says so.
  privateWindow_ = window_ && (isPrivateWindowTitle(window_->title) || page.privateWindow);
  LblPrivate->setVisible(privateWindow_);
  // The description takes the title's raw bytes, while the stored-as note is worked out from the
  // UTF-8 title that the window system gives.
  if (autoAddSettings(catalogue_.prefs.options).titleAsDescription && window_) {
    TxtOpisanie->setText(fromBytes(window_->title));
    showStoredAs(windows_.windowTitleUtf8(window_->handle));
  }
  TxtUrl->setText(fromUtf8(page.address));
  TxtUrl->setCursorPosition(0);  // the scheme and the host in view
  TxtOpisanie->setCursorPosition(0);
  // The last scan's picture and capture file are cleared before a new one is taken.
  picture_.reset();
  Image1->clear();
  removeCapture();
  const PictureArea area = chosenArea();
  std::string noPicture;
  // A picture held back only because the last window was private is asked for again once a window
  // is not private.
  if (pictureHeldBack_ && !privateWindow_) {
    CheckPic->setChecked(true);
    pictureHeldBack_ = false;
  }
  // A private window unchecks the box and leaves a note, unless the user has clicked the box on.
  if (privateWindow_ && !pictureAsked_ && CheckPic->isChecked()) {
    // A private page is pictured only when the user asks for it.
    CheckPic->setChecked(false);
    pictureHeldBack_ = true;
    noPicture = std::string(kNoPictureLead) + std::string(kPrivateNoPicture);
  }
  // 0 when no browser window was found; only the Screen area can be pictured then.
  const WindowHandle pictured = window_ ? window_->handle : 0;
  // Tried in order: one of the program's windows still shown, then redrawing that does not finish
  // within kRedrawWait, each refuse the picture; only otherwise is it taken.
  if (CheckPic->isChecked() && ownWindowShown_) {
    noPicture = std::string(kNoPictureLead) + std::string(kOwnWindowShown);
  } else if (CheckPic->isChecked() && watching_ && (window_ || area == PictureArea::Screen) &&
             !windows_.waitRedrawn(coveredPartsOfPicture(windows_, area, pictured, page.pageRect, covered_),
                                   kRedrawWait)) {
    // What the program's windows covered still shows them (or stale pixels).
    noPicture = std::string(kNoPictureLead) + std::string(kNotRedrawn);
  } else if (CheckPic->isChecked() && (window_ || area == PictureArea::Screen)) {
    DibSection shot;
    const auto file = catalogue_.folder().captureFile();
    const Outcome taken = capturePagePicture(windows_, area, pictured, page.pageRect, file, shot);
    // Set whatever the outcome, so removeCapture() deletes any file the attempt left.
    captureWritten_ = true;
    if (taken) {
      picture_ = std::move(shot);
      QPixmap preview(QString::fromStdString(file.string()));
      // The preview is read back from the written file; if that fails, the picture is still kept
      // and the preview stays empty.
      if (!preview.isNull())
        Image1->setPixmap(preview.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
      noPicture = std::string(kNoPictureLead) + taken.message;
      prompter_.message(this, fromUtf8(taken.message), QStringLiteral("Warning"), QMessageBox::Critical);
    }
  }
  // Stopped here so the destructor does not stop the watch again.
  if (watching_) windows_.stopRedrawWatch();
  watching_ = false;
  std::string problem = scanProblemText(catalogue_.prefs.language, scan, catalogue_.prefs.browser.titleMarker);
  // The picture's reason goes on a line of its own below the scan's problems.
  if (!noPicture.empty()) problem += (problem.empty() ? "" : "\n") + noPicture;
  LblScanProblem->setText(fromUtf8(problem));
  LblScanProblem->setVisible(!problem.empty());
  // Room for the problem's lines, or none.
  adjustSize();
  // Brings back the dialog that rescan() hid, in front and focused.
  show();
  raise();
  activateWindow();
  QApplication::restoreOverrideCursor();
  // Cleared only after the dialog is back, and before scanFinished is emitted.
  scanning_ = false;
  emit scanFinished();
}

void AutoAddDialog::accept() {
  // OK or Enter during a scan does nothing.
  if (scanning_) return;
  AutoAddRequest request;
  request.targetSection = target_->chosenSection();
  request.subsection = target_->chosenSubsection();
  request.address = TxtUrl->text().toStdString();
  request.description = TxtOpisanie->text().toStdString();
  // A picture is passed only when the box is checked and a capture succeeded; the pointer refers
  // to picture_ for the length of the call.
  request.picture = CheckPic->isChecked() && picture_ ? &*picture_ : nullptr;
  request.bmp = autoAddSettings(catalogue_.prefs.options).bmp;
  const RecordResult result = session_.applyAutoAdd(request);
  // On failure the message is shown and the dialog stays open with its entries.
  if (!result.outcome) {
    prompter_.message(this, fromUtf8(result.outcome.message));
    return;
  }
  // Before closing, the fields show the address and description as the record holds them.
  if (result.record) {
    TxtUrl->setText(fromBytes(result.record->address));
    TxtOpisanie->setText(fromBytes(result.record->description));
  }
  // QDialog::accept() goes through done(), which removes the capture file.
  QDialog::accept();
}

}  // namespace mevro::gui
