// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Prompter for widget tests: records every message and question, and answers
// questions and input boxes from queues the test fills (Yes / cancelled when empty).
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

#include "gui/common/prompter.h"

namespace mevro::test {

class ScriptedPrompter : public gui::Prompter {
 public:
  void message(QWidget*, const QString& text, const QString& title, QMessageBox::Icon icon) override {
    messages << text;
    titles << title;
    icons << icon;
    if (onMessage) onMessage();
  }
  bool question(QWidget*, const QString& title, const QString& text, QMessageBox::Icon) override {
    questions << text;
    titles << title;
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  std::optional<QString> input(QWidget*, const QString& prompt, const QString& title,
                               const QString& proposed) override {
    prompts << prompt;
    titles << title;
    proposals << proposed;
    return next(inputs);
  }
  std::optional<QString> password(QWidget*, const QString& prompt, const QString& title) override {
    prompts << prompt;
    titles << title;
    return next(passwords);
  }

  QStringList messages, questions, prompts, titles, proposals;
  QList<QMessageBox::Icon> icons;  // of the messages
  // Runs while a message is "on screen" (as a signal arriving in its event loop would).
  std::function<void()> onMessage;
  std::deque<bool> answers;       // Yes/No answers in order
  std::deque<QString> inputs;     // input box answers; a null QString cancels
  std::deque<QString> passwords;  // password box answers; a null QString cancels

 private:
  static std::optional<QString> next(std::deque<QString>& queue) {
    if (queue.empty()) return std::nullopt;
    const QString answer = queue.front();
    queue.pop_front();
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
};

}  // namespace mevro::test
