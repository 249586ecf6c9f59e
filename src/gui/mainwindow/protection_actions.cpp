// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/protection_actions.h"

#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <utility>

#include "core/editing/catalogue_view.h"
#include "core/secret/protection.h"
#include "core/secret/secure_memory.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/secret/secret_window.h"

namespace mevro::gui {

// The window is the QObject parent, so this controller is deleted with it. The window, catalogue,
// views, pane and Find panel must therefore all live at least as long.
ProtectionActions::ProtectionActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, ListPane& pane,
                                     FindPanelWidget& findPanel)
    : QObject(&window), window_(window), pane_(pane), findPanel_(findPanel), catalogue_(catalogue), views_(views) {
  setObjectName(QStringLiteral("ProtectionActions"));
  connect(pane_.passwordFrame(), &PasswordFrame::passwordEntered, this, &ProtectionActions::checkPassword);
  connect(pane_.protectionBox(), &QCheckBox::clicked, this, &ProtectionActions::setSecret);
  window_.commands().setHandler(Command::SecretTable, [this] { openSecretWindow(); });
  connect(&window_, &MainWindow::textsApplied, this, &ProtectionActions::applyTexts);
  connect(&window_, &MainWindow::sectionLoaded, this, &ProtectionActions::showReadOnly);
  // The handler's result tells the views whether the Section stays locked, and so must not be
  // loaded.
  views_.setProtectionHandler([this](int section) { return selectSection(section); });
}

// If the secret window was already deleted, the QPointer yields null and the delete does nothing.
ProtectionActions::~ProtectionActions() { delete secretWindow_.data(); }

SecretWindow* ProtectionActions::secretWindow() const { return secretWindow_.data(); }

// The table is built lazily on first use. A load error is reported, but the table is kept, so
// later calls do not read the file again until table_ is reset.
SecretTable& ProtectionActions::secretTable() {
  if (!table_) {
    table_ =
        std::make_shared<SecretTable>(catalogue_.folder(), generator_, SecretWords::from(catalogue_.prefs.options));
    window_.report(table_->load());
  }
  return *table_;
}

void ProtectionActions::openSecretWindow() {
  if (!secretWindow_) {
    secretTable();
    // The window gets its own share of table_, so it keeps the table alive even after the
    // controller drops its copy.
    auto* w = new SecretWindow(table_, catalogue_.prefs.language, window_.prompter(), &window_);
    secretWindow_ = w;
    // Capturing w means a late closed signal from an older window cannot clear a newer one.
    // deleteLater is used because the signal comes from inside w.
    connect(w, &SecretWindow::closed, this, [this, w] {
      // Save, Exit and the close button all end the table's state; the next use reads
      // Nast.rin again.
      if (secretWindow_ == w) {
        secretWindow_ = nullptr;
        table_.reset();
        // table_ was just reset, so markWaitingSection reloads the table from its file and sees a
        // password saved in the window.
        markWaitingSection();
      }
      w->deleteLater();
    });
  }
  secretWindow_->show();
  secretWindow_->raise();
  secretWindow_->activateWindow();
}

void ProtectionActions::markWaitingSection() {
  // std::exchange reads and clears the wait in one step, so it is handled once whatever follows.
  // For example, if Section 3 was waiting but Section 2 is now shown, nothing is marked and the
  // wait is gone.
  const int waiting = std::exchange(waitingForPassword_, 0);
  if (waiting == 0 || waiting != catalogue_.currentSection || catalogue_.section.locked()) return;
  // With a password now present, setSecret(true) takes its normal path and marks and locks the
  // Section.
  if (secretTable().hasPassword()) setSecret(true);
}

void ProtectionActions::readProtection() {
  views_.setProtectionHandler([this](int section) { return selectSection(section); });
  readProtectionFile(catalogue_, generator_);
  const bool secret = catalogue_.isSecret(catalogue_.currentSection);
  pane_.protectionBox()->setChecked(secret);
  showSecretCaption(secret);
  if (secret) lock();
}

void ProtectionActions::writeProtection() { writeProtectionFile(catalogue_, generator_); }

// Returns true only for a secret Section, which lock() has just locked. Any other Section is
// unlocked in the session and its controls are enabled again.
bool ProtectionActions::selectSection(int section) {
  const bool secret = catalogue_.isSecret(section);
  pane_.protectionBox()->setChecked(secret);
  showSecretCaption(secret);
  if (secret) {
    lock();
    return true;
  }
  window_.session().unlockSection();
  setLockedControls(false, false);
  return false;
}

void ProtectionActions::setSecret(bool secret) {
  // Calling secretTable() here can load the table from its file.
  if (secret && !secretTable().hasPassword()) {
    // A lock without a password would shut the user out: the secret table is made first,
    // and the Section is marked once its password is saved.
    pane_.protectionBox()->setChecked(false);
    showSecretCaption(false);
    // The mark is finished by markWaitingSection once the secret window closes.
    waitingForPassword_ = catalogue_.currentSection;
    openSecretWindow();
    if (secretWindow_) secretWindow_->startNewTable();
    return;
  }
  // A failed Outcome tests false. The box is then set back to unchecked, because the click had
  // already toggled it.
  const Outcome marked = window_.session().setSectionSecret(secret);
  if (!marked) {
    // The Section's changes could not be written: it stays unmarked and open.
    window_.report(marked);
    secret = false;
  }
  pane_.protectionBox()->setChecked(secret);
  showSecretCaption(secret);
  if (secret) lock();
}

void ProtectionActions::showSecretCaption(bool secret) {
  pane_.protectionBox()->setText(secret ? window_.text(Text::Secret) : window_.text(Text::NonSecret));
}

void ProtectionActions::setLockedControls(bool locked, bool passwordFrame) {
  const bool enabled = !locked;
  // The commands of the Section follow its lock.
  window_.updateCommandStates();
  pane_.protectionBox()->setEnabled(enabled);
  pane_.recordDetails()->setCommandsEnabled(enabled);
  // Nothing of a locked Section is reachable through the lists (their keys, drops and
  // pop-up menus) or the Find panel either.
  for (QWidget* w : std::initializer_list<QWidget*>{pane_.subsectionList(), pane_.urlList(), (&findPanel_)})
    if (w) w->setEnabled(enabled);
  pane_.passwordFrame()->setVisible(passwordFrame);
  // The tag comes from passwordButtonTag on the catalogue and is read as Latin-1. Any typed text
  // is cleared on every call, whether locking or unlocking.
  pane_.passwordFrame()->setButtonTag(QString::fromLatin1(passwordButtonTag(catalogue_).data()));
  pane_.passwordFrame()->clearPassword();
}

void ProtectionActions::lock() {
  // The password frame is shown: what is typed there is kept out of core dumps.
  keepPasswordsOutOfDumps();
  // The session is locked before the controls are disabled and the views emptied. As a result, no
  // records of the Section stay listed or chosen.
  window_.session().lockSection();
  setLockedControls(true, true);
  views_.clearViews();
  views_.setRecordChosen(false);
  // The status bar counts nothing of a locked Section either.
  window_.setPanel(1, fromUtf8(subsectionPanelText(0, 0)));
  window_.setPanel(2, fromUtf8(recordPanelText(0, 0)));
  pane_.passwordFrame()->focusPassword();
  // Visible Add URL dialogs are closed, so they cannot keep adding records to the locked Section.
  closeRecordDialogs();
}

void ProtectionActions::unlock() {
  window_.session().unlockSection();
  setLockedControls(false, false);
}

void ProtectionActions::showReadOnly() {
  // A locked Section keeps its locked controls. Only an open Section is checked for read-only
  // state.
  if (catalogue_.section.locked()) return;
  const bool readOnly = catalogue_.section.readOnly();
  // A Section of a folder that cannot be written is still browsed, opened and searched.
  setLockedControls(readOnly && !catalogue_.folderReadOnly(), false);
  // Marking stays possible: it writes nothing but section.rin (which such a folder keeps).
  pane_.protectionBox()->setEnabled(!catalogue_.folderReadOnly());
  if (readOnly) window_.setPanel(5, fromUtf8(catalogue_.readOnlyReason()));
}

void ProtectionActions::closeRecordDialogs() {
  // Dialogs are found by object name among all top-level widgets, and only visible ones are
  // closed.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QString name = w->objectName();
    if ((name == QLatin1String("FrmAddUrl") || name == QLatin1String("FrmAutoAddUrl")) && w->isVisible()) w->close();
  }
}

void ProtectionActions::checkPassword() {
  // This guards against a press that arrives when the Section is no longer locked.
  if (!catalogue_.section.locked()) return;
  QString entered = pane_.passwordFrame()->takePassword();
  WipedString typed;
  // The password is taken out of the box at once. A password that cannot be converted to bytes is
  // refused without being compared.
  const bool representable = takePasswordBytes(entered, typed.get());
  const std::string& expected = secretTable().expectedPassword();
  Outcome loaded;
  // unlockSection compares the typed password with the table's password and loads the Section. Its
  // load result goes into loaded, which is reported only after the controls are enabled again.
  if (representable && window_.session().unlockSection(typed.get(), expected, &loaded)) {
    setLockedControls(false, false);
    window_.report(loaded);
    window_.session().sectionLinesReplaced();
    return;
  }
  // On refusal the box is emptied and focused so the user can type again at once.
  window_.prompter().message(&window_, window_.text(Text::AccessRefused));
  pane_.passwordFrame()->clearPassword();
  pane_.passwordFrame()->focusPassword();
}

bool ProtectionActions::askPassword(QWidget* parent, const QString& title) {
  keepPasswordsOutOfDumps();
  auto answer = window_.prompter().password(parent, window_.text(Text::EnterPassword), title);
  // Cancelling returns false and shows no message.
  if (!answer) return false;
  WipedString typed;
  // The && stops early, so the table is matched only against a representable password.
  // secretTable() may load the table first.
  const bool opens = takePasswordBytes(*answer, typed.get()) && secretTable().matches(typed.get());
  if (!opens) window_.prompter().message(parent, window_.text(Text::AccessRefused));
  return opens;
}

void ProtectionActions::applyTexts() {
  // The caption follows the box's current state, shown in the newly applied language.
  showSecretCaption(pane_.protectionBox()->isChecked());
  pane_.passwordFrame()->setPrompt(window_.text(Text::EnterPassword));
  if (secretWindow_) secretWindow_->applyTexts();
}

}  // namespace mevro::gui
