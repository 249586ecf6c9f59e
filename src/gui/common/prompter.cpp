#include "gui/common/prompter.h"

#include <QInputDialog>
#include <QLineEdit>

namespace mevro::gui {

void Prompter::message(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

bool Prompter::question(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> Prompter::input(QWidget* parent, const QString& prompt, const QString& title,
                                       const QString& proposed) {
  bool ok = false;
  QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, proposed, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

std::optional<QString> Prompter::password(QWidget* parent, const QString& prompt, const QString& title) {
  bool ok = false;
  QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return answer;
}

}  // namespace mevro::gui
