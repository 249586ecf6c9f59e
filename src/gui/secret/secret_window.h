// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmSecret: the secret table window. It shows a SecretTable (locked: rows in cipher
// form behind the password frame; open: plain rows with the edit boxes) and passes every
// command to it. Closing the window by Save, Exit or the close button ends its state:
// the owner drops the table, so unsaved changes are discarded.
#include <QMainWindow>

#include <functional>
#include <memory>

#include "core/secret/secret_table.h"
#include "core/storage/language.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace mevro::gui {

class Prompter;
class SecretRowList;

class SecretWindow : public QMainWindow {
  Q_OBJECT
 public:
  SecretWindow(std::shared_ptr<SecretTable> table, const LanguageTable& language, Prompter& prompter,
               QWidget* parent = nullptr);
  ~SecretWindow() override;

  // The import file chooser and the opener of the report; tests replace them.
  std::function<QString(QWidget*)> chooseImportFile;
  std::function<void(const QString&)> openFile;

  const SecretTable& table() const { return *table_; }
  void applyTexts();
  // A table without a password of its own is made ready for one: it opens empty (after
  // the question, when it holds rows) and asks for the new password at once. A table
  // already open only asks for the password.
  void startNewTable();

 public slots:
  void checkPassword();   // CmdPassOK
  void save();            // CmdSecret, nmuSecSave
  void changePassword();  // CmdSmenaPas
  void newRow();          // CmdNew
  void editRow();         // CmdEdit
  void deleteRow();       // CmdDel, the Delete key
  void writeReport();     // nmuSecReport
  void loadFromText();    // nmuSecLoad
  // A row clicked: its fields go to the edit boxes (only while the table is open).
  void selectRow(int row);
  // A row dropped onto another (0-based rows); it ends at the drop row's former place.
  void dropRow(int from, int onto);

 signals:
  // The window was closed; its state is to be discarded.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void showState();
  void fillList();
  // The passwords of the list and of the password box, shown or hidden as the box says.
  void showPasswords();
  bool rowFromBoxes(SecretRow& row);
  void refuse();
  // The confirmed reset: an empty open table that asks for its new password.
  void resetTable();
  QString text(Text id, const char* builtinEnglish = nullptr) const;

  std::shared_ptr<SecretTable> table_;
  const LanguageTable& language_;
  Prompter& prompter_;

  QLabel* LblTitul = nullptr;
  SecretRowList* LVSecret = nullptr;
  QFrame* FrameRabota = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLabel* LblName = nullptr;
  QLabel* LblPassword = nullptr;
  QLabel* LblDescription = nullptr;
  QCheckBox* ChkShowPasswords = nullptr;  // the passwords in the list and the box, shown
  QPushButton* CmdNew = nullptr;
  QPushButton* CmdEdit = nullptr;
  QPushButton* CmdDel = nullptr;
  QFrame* FrameSecret = nullptr;
  QLineEdit* TxtPassword = nullptr;
  QPushButton* CmdPassOK = nullptr;
  QFrame* FrameSmena = nullptr;
  QPushButton* CmdSecret = nullptr;
  QPushButton* CmdSmenaPas = nullptr;
  QMenu* nmuSec = nullptr;
  QAction* nmuSecSave = nullptr;
  QAction* nmuSecExit = nullptr;
  QMenu* nmuSecExchange = nullptr;
  QAction* nmuSecReport = nullptr;
  QAction* nmuSecLoad = nullptr;
};

}  // namespace mevro::gui
