// SPDX-License-Identifier: GPL-3.0-or-later
// The writing commands: each takes the data folder's lock first, so none of them runs
// while the window is open on the folder, and each uses the window's own operation.
#include "cli/commands.h"
#include "core/editing/record_dialog_ops.h"
#include "core/editing/section_ops.h"
#include "core/editing/subsection_ops.h"
#include "core/exchange/duplicates.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"

namespace mevro::cli {

namespace {

std::string joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const auto& m : messages) {
    if (!text.empty()) text += "; ";
    text += m;
  }
  return text;
}

// The outcome of a window operation. A refusal ends the command; so does a change that
// came with a message (a file of the change could not be written), which must not pass
// for success. A change that stands succeeds, its warnings (a Section that cannot be read
// afterwards) on standard error. Only `information` (the window's own notice of success)
// is printed.
void finish(const EditResult& result, const std::string& whenNothingChanged, const std::string& information = {}) {
  if (!result.changed) failure(result.messages.empty() ? whenNothingChanged : joined(result.messages));
  std::vector<std::string> errors;
  for (const auto& m : result.messages)
    if (m != information) errors.push_back(m);
  if (!errors.empty()) failure(joined(errors));
  warnings(result.warnings);
  if (!information.empty()) Output().line(information);
}

void requireName(const std::string& name, const char* what) {
  if (isBlank(name)) usageError(std::string("the ") + what + " is empty");
}

}  // namespace

int runAdd(const Arguments& args) {
  expectArguments(args, 3, 4);
  const std::string& address = args.positional[2];
  const std::string description = args.positional.size() > 3 ? args.positional[3] : std::string();
  if (const std::string refusal = refuseRecordTexts(address, description); !refusal.empty()) failure(refusal);

  Session session(args);
  const auto [n, subsection] = openSubsectionForWriting(session, args.positional[0], args.positional[1]);

  RecordRequest request;
  request.mode = RecordMode::Add;
  request.targetSection = n;
  request.subsection = subsection;
  request.address = address;
  request.description = description;
  const RecordResult result = applyRecordDialog(session.catalogue(), request);
  if (!result.outcome) failure(result.outcome.message);
  if (const Outcome saved = session.catalogue().saveSection(n); !saved) failure(saved.message);
  if (result.record) {
    Output out;
    out.row({result.record->address, result.record->description, result.record->date, result.record->picture});
  }
  return kExitOk;
}

int runNewSection(const Arguments& args) {
  expectArguments(args, 1, 1);
  // As in the window, only an empty name is refused.
  if (args.positional[0].empty()) usageError("the Section name is empty");
  Session session(args);
  openForWriting(session);
  // The operation writes the Section file, section.rin and Label.son as one change.
  const EditResult result = newSection(session.catalogue(), args.positional[0]);
  finish(result, "the Section was not created");
  Output out;
  const int n = session.catalogue().sectionCount();
  out.row({std::to_string(n), session.catalogue().tabs.caption(n)});
  return kExitOk;
}

int runNewSubsection(const Arguments& args) {
  expectArguments(args, 2, 2);
  requireName(args.positional[1], "Subsection name");
  Session session(args);
  openForWriting(session);
  const int n = session.resolveSection(args.positional[0]);
  session.requireAccess(n);
  session.loadSection(n);
  finish(newSubsection(session.catalogue(), args.positional[1]), "the Subsection was not created");
  return kExitOk;
}

int runRenameSection(const Arguments& args) {
  expectArguments(args, 2, 2);
  if (args.positional[1].empty()) usageError("the Section name is empty");
  Session session(args);
  openForWriting(session);
  const int n = session.resolveSection(args.positional[0]);
  session.requireAccess(n);
  finish(renameSection(session.catalogue(), n, args.positional[1]), "the Section was not renamed");
  return kExitOk;
}

int runDeleteSection(const Arguments& args) {
  expectArguments(args, 1, 1);
  Session session(args);
  openForWriting(session);
  const int n = session.resolveSection(args.positional[0]);
  if (const std::string refusal = deleteSectionRefusal(session.catalogue()); !refusal.empty()) failure(refusal);
  session.requireAccess(n);
  const EditResult result = deleteSection(session.catalogue(), n);
  finish(result, "the Section was not deleted", session.catalogue().prefs.language.text(Text::SectionRemoved));
  return kExitOk;
}

int runMoveSection(const Arguments& args) {
  expectArguments(args, 2, 2);
  const std::string& way = args.positional[1];
  if (way != "left" && way != "right") usageError("move-section takes left or right, not \"" + way + "\"");
  const MoveDirection direction = way == "left" ? MoveDirection::Left : MoveDirection::Right;
  Session session(args);
  openForWriting(session);
  const int n = session.resolveSection(args.positional[0]);
  if (!canMoveSection(session.catalogue(), n, direction))
    failure("Section " + sectionLabel(session.catalogue(), n) + " is already the " +
            (direction == MoveDirection::Left ? "first" : "last"));
  const EditResult result = moveSection(session.catalogue(), n, direction);
  finish(result, "the Section was not moved");
  return kExitOk;
}

int runDedupe(const Arguments& args) {
  expectArguments(args, 2, 2);
  Session session(args);
  const auto [n, subsection] = openSubsectionForWriting(session, args.positional[0], args.positional[1]);
  const int removed = removeDuplicates(session.catalogue(), subsection);
  if (removed < 0) failure("Section " + sectionLabel(session.catalogue(), n) + " cannot be changed");
  // Nothing removed leaves the file as it is.
  if (removed > 0) {
    if (const Outcome saved = session.catalogue().saveSection(n); !saved) failure(saved.message);
  }
  Output().line(std::to_string(removed));
  return kExitOk;
}

}  // namespace mevro::cli
