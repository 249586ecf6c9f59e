// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message, question and input boxes. Windows ask through a Prompter so that tests can
// answer them without a modal box on screen.
#include <QMessageBox>
#include <QString>

#include <optional>

#include "core/editing/edit_result.h"

class QWidget;

namespace mevro::gui {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message with an OK button; an empty title shows no title.
  virtual void message(QWidget* parent, const QString& text, const QString& title = {},
                       QMessageBox::Icon icon = QMessageBox::NoIcon);
  // A Yes/No question; true for Yes.
  virtual bool question(QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::Icon icon = QMessageBox::Question);
  // An input box; nullopt when cancelled.
  virtual std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                       const QString& proposed);
  // A masked input box for passwords; nullopt when cancelled.
  virtual std::optional<QString> password(QWidget* parent, const QString& prompt, const QString& title);
};

// The messages of an operation's result, one OK box each, then its warnings (the change
// stands) with the warning icon.
void showEditResult(Prompter& prompter, QWidget* parent, const EditResult& result);

}  // namespace mevro::gui
