// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Subsection or Section operation hands back to the window (or the command line):
// whether the catalogue changed, and the messages to show, in order. Also the texts of the
// input boxes and questions the view asks before it calls the operation.
#include <string>
#include <vector>

namespace mevro {

struct EditResult {
  // True when the loaded Section, the tabs or the files changed: the views are refilled.
  bool changed = false;
  // Messages (UTF-8) for OK-only message boxes, shown one after the other. A result with
  // no change and no message is a silent stop (empty answer, cancelled question...).
  std::vector<std::string> messages;
  // Trouble met after the change was done (UTF-8): the change stands, and these are shown
  // as warnings, after the messages. Example: the Section that becomes current after a
  // delete cannot be read.
  std::vector<std::string> warnings;

  static EditResult unchanged() { return {}; }
  static EditResult refused(std::string message) { return {false, {std::move(message)}, {}}; }
  bool ok() const { return messages.empty(); }
};

// An input box: title, prompt and the proposed text (all UTF-8).
struct InputPrompt {
  std::string title;
  std::string prompt;
  std::string proposed;
};

// A Yes/No question (UTF-8).
struct YesNoQuestion {
  std::string title;
  std::string text;
};

}  // namespace mevro
