// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers for the configuration windows' questions and dialogs, so that tests run them
// without a modal window on screen.
#include <QStringList>

#include <deque>
#include <optional>

#include "gui/common/prompter.h"
#include "gui/config/common_dialog.h"

namespace mevro::gui::test {

class RecordingPrompter : public Prompter {
 public:
  void message(QWidget*, const QString& text, const QString& = {}, QMessageBox::Icon = QMessageBox::NoIcon) override {
    messages << text;
  }
  bool question(QWidget*, const QString& title, const QString& text, QMessageBox::Icon) override {
    questions << title + QLatin1Char('|') + text;
    return answer;
  }
  QStringList messages;
  QStringList questions;
  bool answer = true;
};

// Every dialog answers with the next prepared answer, or is cancelled when none is left.
class ScriptedDialogs : public CommonDialogBackend {
 public:
  std::optional<QString> file(QWidget*, const FileRequest& request) override {
    fileRequests.push_back(request);
    return next(files);
  }
  std::optional<QColor> colour(QWidget*, const QColor& initial) override {
    colourStarts.push_back(initial);
    return next(colours);
  }
  std::optional<FontChoice> font(QWidget*, const FontRequest& request) override {
    fontRequests.push_back(request);
    return next(fonts);
  }

  std::deque<QString> files;
  std::deque<QColor> colours;
  std::deque<FontChoice> fonts;
  std::vector<FileRequest> fileRequests;
  std::vector<QColor> colourStarts;
  std::vector<FontRequest> fontRequests;

 private:
  template <class T>
  static std::optional<T> next(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> a(std::in_place, answers.front());
    answers.pop_front();
    return a;
  }
};

}  // namespace mevro::gui::test
