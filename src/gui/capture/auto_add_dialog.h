// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmAutoAddUrl ("Auto add URL"): a URL record from the browser window in front. Every
// scan hides the dialog, finds the window by the browser's title marker, reads its page
// address from the accessibility tree (a few dozen calls, each bounded, under a busy
// cursor), takes the picture and shows the dialog again. OK stores the picture and adds
// the record as the record dialog's Add does.
#include <QDeadlineTimer>
#include <QDialog>

#include <chrono>
#include <optional>
#include <vector>

#include "core/capture/auto_add.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace mevro::gui {

class CatalogueSession;
class Prompter;
class SectionTarget;

class AutoAddDialog : public QDialog {
  Q_OBJECT
 public:
  // The window system and the tree outlive the dialog, which deletes itself when it
  // closes. The Subsection list proposes the one at `shownSubsection` (1-based, as the
  // main window shows it; 0 for none). OK runs through the session, which announces the
  // new record to the window. The first scan starts at once.
  AutoAddDialog(CatalogueSession& session, Prompter& prompter, int shownSubsection, WindowSystem& windows,
                AccessibilityTree& tree, QWidget* parent);
  ~AutoAddDialog() override;

  QComboBox* ComboSection = nullptr;
  QComboBox* ComboSubSection = nullptr;
  QLineEdit* TxtUrl = nullptr;
  QLineEdit* TxtOpisanie = nullptr;
  QCheckBox* CheckPic = nullptr;
  QRadioButton* OptFrame = nullptr;
  QRadioButton* OptWindow = nullptr;
  QRadioButton* OptScreen = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* CmdReScan = nullptr;
  QToolButton* CmdAdd = nullptr;
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCancel = nullptr;
  QLabel* LblSection = nullptr;
  QLabel* LblSubSection = nullptr;
  QLabel* LblUrl = nullptr;
  QLabel* LblDescription = nullptr;
  // What the last scan could not find, and how to make the browser readable.
  QLabel* LblScanProblem = nullptr;
  // "private window" when the page was read from a private (incognito) window.
  QLabel* LblPrivate = nullptr;
  // What the description will hold when the code page cannot hold all of it.
  QLabel* LblStoredAs = nullptr;
  // Which pictures this desktop does not allow; hidden when it allows every choice.
  QLabel* LblPictureLimit = nullptr;

  // Scans again (CmdReScan); nothing while a scan runs.
  void rescan();
  bool scanning() const { return scanning_; }
  // The picture the last scan took (what OK stores).
  const std::optional<DibSection>& picture() const { return picture_; }
  // The last scan read a private window.
  bool privateWindow() const { return privateWindow_; }

  // Stores the picture and adds the record; on success the dialog closes.
  void accept() override;
  // However the dialog ends (OK, Cancel, its close button, the program's end), the
  // capture file tmp.bmp it wrote goes with it.
  void done(int result) override;

 signals:
  // A scan ended and the dialog shows its result.
  void scanFinished();
  // A new Subsection in the loaded Section is asked for (the main window's command).
  void newSubsectionRequested();

 private:
  void build();
  void applyTexts();
  void applySettings();
  // Reads the front browser window once the program's hidden windows have left the
  // screen (or the deadline has passed), so that neither stands in the picture.
  void scanOnceHidden(QDeadlineTimer deadline);
  bool hiddenWindowStillShown();
  void finishScan(const PageReading& page);
  void pictureChecked(bool on);
  void pictureClicked(bool on);
  void showStoredAs(const std::string& textUtf8);
  PictureArea chosenArea() const;
  void removeCapture();

  CatalogueSession& session_;
  Catalogue& catalogue_;
  Prompter& prompter_;
  WindowSystem& windows_;
  AccessibilityTree& tree_;
  // What the window system can do, asked once when the dialog opens.
  WindowSystemAbilities abilities_;
  SectionTarget* target_ = nullptr;
  static constexpr std::chrono::milliseconds kHidingWait{2000};
  static constexpr std::chrono::milliseconds kHidingPoll{10};
  bool scanning_ = false;
  std::optional<TopLevelWindow> window_;
  BrowserDefinition browser_;
  bool privateWindow_ = false;
  // The user ticked "Create Picture" in this dialog (a private window's picture is taken
  // only then).
  bool pictureAsked_ = false;
  // "Create Picture" was unticked for a private window, not by the user.
  bool pictureHeldBack_ = false;
  // One of the program's windows was still on the screen when the scan went on.
  bool ownWindowShown_ = false;
  // The window system follows drawing since the scan began, and where the program's
  // windows stood then: the picture waits until what they covered of it is drawn anew.
  bool watching_ = false;
  std::vector<ScreenRect> covered_;
  static constexpr std::chrono::milliseconds kRedrawWait{3000};
  std::optional<DibSection> picture_;
  // This dialog wrote tmp.bmp and has not removed it yet.
  bool captureWritten_ = false;
};

}  // namespace mevro::gui
