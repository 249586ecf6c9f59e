// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/prompter.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

#include "gui/common/qt_text.h"

namespace mevro::gui {

namespace {

void widenForTitle(QMessageBox& box) {
  // A message box is as wide as its text; a short one ("Stopped.") leaves the window
  // manager a title bar too narrow for the title, which it cuts ("M…ro"). The box takes
  // the width of the title as the title bar shows it (bold, the program's name when the
  // box has no title of its own) and of the title bar's buttons.
  const QString shown = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int buttons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int width = metrics.horizontalAdvance(shown) + buttons + metrics.averageCharWidth() * 4;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

void Prompter::message(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  widenForTitle(box);
  box.exec();
}

bool Prompter::question(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  widenForTitle(box);
  return box.exec() == QMessageBox::Yes;
}

void showEditResult(Prompter& prompter, QWidget* parent, const EditResult& result) {
  for (const auto& text : result.messages) prompter.message(parent, fromUtf8(text));
  for (const auto& text : result.warnings) prompter.message(parent, fromUtf8(text), {}, QMessageBox::Warning);
}

namespace {

// An input box wide enough for its title (with the title bar's buttons), its prompt and
// a usual name or address.
std::optional<QString> ask(QWidget* parent, const QString& prompt, const QString& title, const QString& proposed,
                           QLineEdit::EchoMode echo) {
  QInputDialog box(parent);
  box.setWindowTitle(title);
  box.setLabelText(prompt);
  box.setTextEchoMode(echo);
  box.setTextValue(proposed);
  const QFontMetrics metrics(box.font());
  int widest = 0;
  for (const QString& line : prompt.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
  box.setMinimumWidth(std::max({metrics.horizontalAdvance(title) + metrics.averageCharWidth() * 16, widest + 40,
                                metrics.averageCharWidth() * 48}));
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

}  // namespace

std::optional<QString> Prompter::input(QWidget* parent, const QString& prompt, const QString& title,
                                       const QString& proposed) {
  return ask(parent, prompt, title, proposed, QLineEdit::Normal);
}

std::optional<QString> Prompter::password(QWidget* parent, const QString& prompt, const QString& title) {
  return ask(parent, prompt, title, QString(), QLineEdit::Password);
}

}  // namespace mevro::gui
