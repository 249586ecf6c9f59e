// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/secret/secret_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/secret/secure_memory.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/common/twips.h"
#include "gui/secret/secret_row_list_widget.h"

namespace mevro::gui {
namespace {

QPushButton* makeButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLineEdit* makeBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

std::filesystem::path toPath(const QString& file) {
  return std::filesystem::path(QFile::encodeName(file).toStdString());
}

}  // namespace

SecretWindow::SecretWindow(std::shared_ptr<SecretTable> table, const LanguageTable& language, Prompter& prompter,
                           QWidget* parent)
    : QMainWindow(parent), table_(std::move(table)), language_(language), prompter_(prompter) {
  setObjectName(QStringLiteral("FrmSecret"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  buildControls();
  buildMenus();
  chooseImportFile = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Load Secret section from .txt"), QString(),
                                        QStringLiteral("Текстовые файлы, разделитель Tab (*.txt)"));
  };
  openFile = [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

  // Never smaller than 8340 x 6250 twips.
  setMinimumSize(twipsToPixels(8340, this), twipsToPixels(6250, this));
  resize(minimumSize());
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  applyTexts();
  fillList();
  showState();
}

SecretWindow::~SecretWindow() = default;

void SecretWindow::buildControls() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  LblTitul = new QLabel(central);
  LblTitul->setObjectName(QStringLiteral("LblTitul"));
  outer->addWidget(LblTitul);
  LVSecret = new SecretRowList(central);
  outer->addWidget(LVSecret, 1);

  auto* bottom = new QHBoxLayout();
  auto* frames = new QGridLayout();

  FrameRabota = new QFrame(central);
  FrameRabota->setObjectName(QStringLiteral("FrameRabota"));
  FrameRabota->setFrameShape(QFrame::StyledPanel);
  auto* work = new QGridLayout(FrameRabota);
  Text1 = makeBox(FrameRabota, "Text1");
  Text2 = makeBox(FrameRabota, "Text2");
  Text3 = makeBox(FrameRabota, "Text3");
  CmdNew = makeButton(FrameRabota, "CmdNew");
  CmdEdit = makeButton(FrameRabota, "CmdEdit");
  CmdDel = makeButton(FrameRabota, "CmdDel");
  // Each box beside the label that names it; the password hidden until asked for.
  LblName = new QLabel(FrameRabota);
  LblPassword = new QLabel(FrameRabota);
  LblDescription = new QLabel(FrameRabota);
  LblName->setBuddy(Text1);
  LblPassword->setBuddy(Text2);
  LblDescription->setBuddy(Text3);
  Text2->setEchoMode(QLineEdit::Password);
  ChkShowPasswords = new QCheckBox(FrameRabota);
  ChkShowPasswords->setObjectName(QStringLiteral("ChkShowPasswords"));
  work->addWidget(LblName, 0, 0);
  work->addWidget(Text1, 0, 1);
  work->addWidget(LblPassword, 1, 0);
  work->addWidget(Text2, 1, 1);
  work->addWidget(LblDescription, 2, 0);
  work->addWidget(Text3, 2, 1);
  work->addWidget(ChkShowPasswords, 3, 1);
  work->addWidget(CmdNew, 0, 2);
  work->addWidget(CmdEdit, 1, 2);
  work->addWidget(CmdDel, 2, 2);
  work->setColumnStretch(1, 1);
  connect(ChkShowPasswords, &QCheckBox::toggled, this, &SecretWindow::showPasswords);

  FrameSecret = new QFrame(central);
  FrameSecret->setObjectName(QStringLiteral("FrameSecret"));
  FrameSecret->setFrameShape(QFrame::StyledPanel);
  auto* pass = new QHBoxLayout(FrameSecret);
  TxtPassword = makeBox(FrameSecret, "TxtPassword");
  TxtPassword->setEchoMode(QLineEdit::Password);
  CmdPassOK = makeButton(FrameSecret, "CmdPassOK");
  CmdPassOK->setText(QStringLiteral("OK"));
  pass->addWidget(TxtPassword, 1);
  pass->addWidget(CmdPassOK);

  // The password frame lies over the work frame, at the same place.
  frames->addWidget(FrameRabota, 0, 0);
  frames->addWidget(FrameSecret, 0, 0);
  bottom->addLayout(frames, 1);

  FrameSmena = new QFrame(central);
  FrameSmena->setObjectName(QStringLiteral("FrameSmena"));
  auto* change = new QVBoxLayout(FrameSmena);
  CmdSecret = makeButton(FrameSmena, "CmdSecret");
  CmdSmenaPas = makeButton(FrameSmena, "CmdSmenaPas");
  change->addWidget(CmdSecret);
  change->addWidget(CmdSmenaPas);
  change->addStretch(1);
  bottom->addWidget(FrameSmena);
  outer->addLayout(bottom);
  setCentralWidget(central);

  connect(CmdPassOK, &QPushButton::clicked, this, &SecretWindow::checkPassword);
  connect(TxtPassword, &QLineEdit::returnPressed, this, &SecretWindow::checkPassword);
  connect(CmdSecret, &QPushButton::clicked, this, &SecretWindow::save);
  connect(CmdSmenaPas, &QPushButton::clicked, this, &SecretWindow::changePassword);
  connect(CmdNew, &QPushButton::clicked, this, &SecretWindow::newRow);
  connect(CmdEdit, &QPushButton::clicked, this, &SecretWindow::editRow);
  connect(CmdDel, &QPushButton::clicked, this, &SecretWindow::deleteRow);
  connect(LVSecret, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { selectRow(LVSecret->indexOfTopLevelItem(item)); });
  // The edit boxes always hold the current row, however it became current (the arrow
  // keys, the press that starts a drag), so Edit never writes one row's fields over another.
  connect(LVSecret, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) selectRow(LVSecret->indexOfTopLevelItem(item));
  });
  connect(LVSecret, &SecretRowList::rowDropped, this, &SecretWindow::dropRow);
  connect(LVSecret, &SecretRowList::deletePressed, this, [this] {
    if (table_->isOpen() && !table_->rows().empty()) deleteRow();
  });
}

void SecretWindow::buildMenus() {
  nmuSec = menuBar()->addMenu(QString());
  nmuSec->setObjectName(QStringLiteral("nmuSec"));
  nmuSecSave = nmuSec->addAction(QString());
  nmuSecSave->setObjectName(QStringLiteral("nmuSecSave"));
  nmuSecExit = nmuSec->addAction(QString());
  nmuSecExit->setObjectName(QStringLiteral("nmuSecExit"));
  nmuSecExchange = menuBar()->addMenu(QString());
  nmuSecExchange->setObjectName(QStringLiteral("nmuSecExchange"));
  nmuSecReport = nmuSecExchange->addAction(QString());
  nmuSecReport->setObjectName(QStringLiteral("nmuSecReport"));
  nmuSecLoad = nmuSecExchange->addAction(QString());
  nmuSecLoad->setObjectName(QStringLiteral("nmuSecLoad"));
  connect(nmuSecSave, &QAction::triggered, this, &SecretWindow::save);
  connect(nmuSecExit, &QAction::triggered, this, &QWidget::close);
  connect(nmuSecReport, &QAction::triggered, this, &SecretWindow::writeReport);
  connect(nmuSecLoad, &QAction::triggered, this, &SecretWindow::loadFromText);
}

QString SecretWindow::text(Text id, const char* builtinEnglish) const {
  return fromUtf8(builtinEnglish ? language_.text(id, builtinEnglish) : language_.text(id));
}

void SecretWindow::applyTexts() {
  setWindowTitle(text(Text::SecretSection, "Secret Section"));
  LVSecret->setHeaderLabels(
      {text(Text::NameColumn), text(Text::PasswordColumn), text(Text::DescriptionColumn, "Description")});
  LblTitul->setText(text(Text::SecretTableIntro));
  CmdNew->setText(text(Text::NewRow));
  CmdEdit->setText(text(Text::EditRow));
  CmdDel->setText(text(Text::Delete));
  CmdSecret->setText(text(Text::Save));
  CmdSmenaPas->setText(text(Text::ChangePassword));
  LblName->setText(text(Text::NameColumn));
  LblPassword->setText(text(Text::PasswordColumn));
  LblDescription->setText(text(Text::DescriptionColumn, "Description"));
  ChkShowPasswords->setText(text(Text::ShowPasswords));
  nmuSec->setTitle(text(Text::FileMenu));
  nmuSecSave->setText(text(Text::Save));
  nmuSecExit->setText(text(Text::Exit));
  nmuSecExchange->setTitle(text(Text::ExchangeMenu));
  nmuSecReport->setText(QStringLiteral("Report in secret.txt"));
  nmuSecLoad->setText(text(Text::LoadFromTxt));
}

void SecretWindow::fillList() {
  LVSecret->clear();
  // A locked table shows nothing, not even its rows in cipher form.
  if (!table_->isOpen()) return;
  QList<QTreeWidgetItem*> items;
  for (const auto& row : table_->rows())
    items.append(
        new QTreeWidgetItem(QStringList{fromBytes(row.name), fromBytes(row.password), fromBytes(row.description)}));
  LVSecret->addTopLevelItems(items);
  showPasswords();
}

void SecretWindow::showPasswords() {
  const bool shown = ChkShowPasswords->isChecked();
  Text2->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  const auto& rows = table_->rows();
  for (int i = 0; i < LVSecret->topLevelItemCount() && static_cast<std::size_t>(i) < rows.size(); ++i) {
    const QString password = fromBytes(rows[static_cast<std::size_t>(i)].password);
    // A hidden password shows as a fixed row of dots, which tells nothing of its length.
    LVSecret->topLevelItem(i)->setText(1, shown || password.isEmpty() ? password : QString(8, QChar(0x2022)));
  }
}

void SecretWindow::showState() {
  const bool open = table_->isOpen();
  FrameSecret->setVisible(!open);
  FrameRabota->setVisible(open);
  CmdSecret->setEnabled(open);
  CmdSmenaPas->setEnabled(open);
  nmuSecExchange->menuAction()->setEnabled(open);
  nmuSecSave->setEnabled(open);
  CmdEdit->setEnabled(false);
  CmdDel->setEnabled(false);
  LVSecret->setDragArmed(open);
  if (open)
    CmdSecret->setFocus();
  else
    TxtPassword->setFocus();
}

void SecretWindow::refuse() {
  prompter_.message(this, text(Text::AccessRefused));
  TxtPassword->clear();
  TxtPassword->setFocus();
}

void SecretWindow::checkPassword() {
  if (table_->isOpen()) return;
  QString entered = takeFieldText(*TxtPassword);
  WipedString typed;
  if (!takePasswordBytes(entered, typed.get())) {
    refuse();  // a character the files cannot hold matches no password
    return;
  }
  switch (table_->checkPassword(typed.get())) {
    case SecretTable::Check::Opened:
      fillList();
      showState();
      TxtPassword->clear();
      return;
    case SecretTable::Check::AskReset:
      if (prompter_.question(this, text(Text::DeletePassword), text(Text::SecretDataDestroyed)))
        resetTable();
      else
        refuse();
      return;
    case SecretTable::Check::Refused: refuse(); return;
  }
}

void SecretWindow::resetTable() {
  table_->reset();
  fillList();
  showState();
  TxtPassword->clear();
  changePassword();
}

void SecretWindow::startNewTable() {
  if (table_->hasPassword()) return;
  if (table_->isOpen()) {
    changePassword();
    return;
  }
  if (!table_->rows().empty() && !prompter_.question(this, text(Text::DeletePassword), text(Text::SecretDataDestroyed)))
    return;
  resetTable();
}

void SecretWindow::changePassword() {
  if (!table_->isOpen()) return;
  auto answer = prompter_.password(
      this, text(Text::EnterNewPassword) + QStringLiteral("\r\n") + text(Text::NoEmptyPassword), text(Text::Edit));
  if (!answer || answer->isEmpty()) return;
  std::vector<std::string> bad;
  WipedString bytes;
  if (!takePasswordBytes(*answer, bytes.get(), &bad)) {
    prompter_.message(this, unrepresentableText(bad, language_));
    return;
  }
  table_->changePassword(bytes.get());
}

bool SecretWindow::rowFromBoxes(SecretRow& row) {
  std::vector<std::string> bad;
  const bool ok = toBytes(Text1->text(), row.name, &bad) & toBytes(Text2->text(), row.password, &bad) &
                  toBytes(Text3->text(), row.description, &bad);
  if (!ok) prompter_.message(this, unrepresentableText(bad, language_));
  return ok;
}

void SecretWindow::newRow() {
  SecretRow row;
  if (!rowFromBoxes(row)) return;
  if (table_->addRow(std::move(row))) fillList();
}

void SecretWindow::editRow() {
  const int current = LVSecret->currentIndex().row();
  if (current < 0) return;
  SecretRow row;
  if (!rowFromBoxes(row)) return;
  if (!table_->editRow(static_cast<std::size_t>(current), std::move(row))) return;
  fillList();
  LVSecret->setCurrentItem(LVSecret->topLevelItem(current));
  CmdEdit->setEnabled(false);
}

void SecretWindow::deleteRow() {
  const int current = LVSecret->currentIndex().row();
  if (!table_->isOpen() || current < 0 || current >= static_cast<int>(table_->rows().size())) return;
  const QString name = fromBytes(table_->rows()[static_cast<std::size_t>(current)].name);
  if (!prompter_.question(this, text(Text::Delete), text(Text::ConfirmDelete) + QStringLiteral("\r\n") + name)) return;
  table_->deleteRow(static_cast<std::size_t>(current));
  fillList();
  CmdDel->setEnabled(false);
  CmdEdit->setEnabled(false);
}

void SecretWindow::selectRow(int row) {
  if (!CmdSecret->isEnabled() || row < 0 || row >= static_cast<int>(table_->rows().size())) return;
  const SecretRow& r = table_->rows()[static_cast<std::size_t>(row)];
  LVSecret->setCurrentItem(LVSecret->topLevelItem(row));
  Text1->setText(fromBytes(r.name));
  Text2->setText(fromBytes(r.password));
  Text3->setText(fromBytes(r.description));
  CmdDel->setEnabled(true);
  CmdEdit->setEnabled(true);
}

void SecretWindow::dropRow(int from, int onto) {
  if (from < 0 || onto < 0) return;
  if (!table_->moveRow(static_cast<std::size_t>(from), static_cast<std::size_t>(onto))) return;
  fillList();
  LVSecret->setCurrentItem(LVSecret->topLevelItem(onto));
}

void SecretWindow::save() {
  if (!table_->isOpen()) return;
  const Outcome saved = table_->save();
  if (!saved) {
    // Nothing is lost: the table stays open with what the user typed.
    prompter_.message(this, fromUtf8(saved.message));
    return;
  }
  Text1->clear();
  Text2->clear();
  Text3->clear();
  fillList();
  showState();
  close();
}

void SecretWindow::writeReport() {
  if (!table_->isOpen()) return;
  const Outcome written = table_->writeReport();
  if (!written) {
    prompter_.message(this, fromUtf8(written.message));
    return;
  }
  if (openFile) openFile(QFile::decodeName(QByteArray::fromStdString(table_->reportPath().string())));
}

void SecretWindow::loadFromText() {
  if (!table_->isOpen() || !chooseImportFile) return;
  const QString file = chooseImportFile(this);
  if (file.isEmpty()) return;
  const Outcome loaded = table_->loadFromText(toPath(file));
  fillList();
  if (!loaded) prompter_.message(this, fromUtf8(loaded.message));
}

void SecretWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A size below the minimum imposed from outside (a window manager that ignores the
  // minimum) is raised back, unless the window is minimised.
  if (isMinimized() || size().expandedTo(minimumSize()) == size()) return;
  QTimer::singleShot(0, this, [this] {
    if (!isMinimized()) resize(size().expandedTo(minimumSize()));
  });
}

void SecretWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

}  // namespace mevro::gui
