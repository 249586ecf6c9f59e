// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Secret data in the main window: the protection flags of the Sections (ChkSecretno),
// the lock of a protected Section with its password frame (FrameEnterPass, CmdPaswOK),
// and the secret table window (mnuToolsSecret, mnuPopMenuInfo).
//
// The controller owns the program's one keystream generator and the secret table's
// state. That state is loaded when first needed (opening the window, or checking a
// password in the main window) and dropped when the table window closes.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

#include <memory>

#include "core/secret/keystream.h"
#include "core/secret/secret_table.h"
#include "core/storage/catalogue.h"

namespace mevro::gui {

class CatalogueViews;
class FindPanelWidget;
class ListPane;
class MainWindow;
class SecretWindow;

class ProtectionActions : public QObject {
  Q_OBJECT
 public:
  ProtectionActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, ListPane& pane,
                    FindPanelWidget& findPanel);
  ~ProtectionActions() override;

  KeystreamGenerator& generator() { return generator_; }
  // The secret table's state, read from Nast.rin (its read error shown) when not loaded.
  SecretTable& secretTable();
  bool secretTableLoaded() const { return static_cast<bool>(table_); }
  SecretWindow* secretWindow() const;

  // Start-up: reads section.rin and locks Section 1 when it is protected.
  void readProtection();
  // Shutdown: writes section.rin; a failure is not reported.
  void writeProtection();

  // Selecting a Section (tab click): sets ChkSecretno and locks a protected Section.
  // True when the Section stays locked and must not be loaded.
  bool selectSection(int section);

  // Asks for the secret table's password in a password box before work that reads or
  // changes secret Sections other than through the password frame (the merger). A wrong
  // password is refused with "In access refused !"; false then, and when cancelled.
  bool askPassword(QWidget* parent, const QString& title);

  void lock();
  void unlock();
  // After every load: a Section whose file could not be read is shown read-only, with the
  // reason in the status bar.
  void showReadOnly();

 public slots:
  void openSecretWindow();
  // CmdPaswOK: the secret table's password opens the current Section.
  void checkPassword();
  // ChkSecretno clicked.
  void setSecret(bool secret);
  void applyTexts();

 private:
  // `passwordFrame`: a locked Section asks for the password; a read-only one cannot be
  // opened by any.
  void setLockedControls(bool locked, bool passwordFrame);
  // The secret table window was closed: a Section waiting for the table's first password
  // is marked now if one was saved.
  void markWaitingSection();
  void showSecretCaption(bool secret);
  void closeRecordDialogs();

  MainWindow& window_;
  ListPane& pane_;
  FindPanelWidget& findPanel_;
  Catalogue& catalogue_;
  CatalogueViews& views_;
  KeystreamGenerator generator_;
  std::shared_ptr<SecretTable> table_;
  QPointer<SecretWindow> secretWindow_;
  // The Section whose mark waits for the secret table's first password (0: none).
  int waitingForPassword_ = 0;
};

}  // namespace mevro::gui
