// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on one record: delete, edit, move and open. A record is named by its
// Section, Subsection and position in the Subsection (as list shows it), or by its exact
// address alone. The changing ones take the folder lock and use the window's own
// operations on the loaded Section.
#include <iostream>

#include "cli/cli_launcher.h"
#include "cli/commands.h"
#include "core/config/browser_page.h"
#include "core/editing/catalogue_view.h"
#include "core/editing/record_dialog_ops.h"
#include "core/editing/record_ops.h"
#include "core/launch/default_browser.h"
#include "core/launch/open_url.h"
#include "core/storage/codepage.h"
#include "core/storage/numbers.h"

namespace mevro::cli {

namespace {

// A record found in the loaded Section: its Subsection's raw name and its row there.
struct RecordTarget {
  int section = 0;
  std::string subsection;
  int position = 0;  // 1-based, as list counts it
  RecordRow row;
};

// Row `position` of the loaded Section's Subsection `subsection`.
RecordTarget rowAt(Session& session, int n, const std::string& subsection, int position) {
  const SubsectionRows rows = subsectionRows(session.catalogue().section.lines(), subsection);
  if (position < 1 || static_cast<std::size_t>(position) > rows.rows.size()) {
    if (!rows.complete)
      failure("Subsection \"" + decode(subsection) + "\" stops at a record line of " + session.sectionFileName(n) +
              " that cannot be split; mevro-cli check shows where");
    failure("Subsection \"" + decode(subsection) + "\" of Section " + sectionLabel(session.catalogue(), n) + " has " +
            std::to_string(rows.rows.size()) + " records, no record " + std::to_string(position));
  }
  return {n, subsection, position, rows.rows[static_cast<std::size_t>(position) - 1]};
}

// Every record whose address is exactly `address` (raw), in the Sections that may be read:
// a secret Section only with the password file, otherwise it is skipped with a note.
std::vector<RecordTarget> recordsWithAddress(Session& session, const std::string& address) {
  std::vector<RecordTarget> found;
  for (int n = 1; n <= session.catalogue().sectionCount(); ++n) {
    if (!session.mayReadWithoutAsking(n)) {
      std::cerr << "mevro-cli: Section " << sectionLabel(session.catalogue(), n)
                << " is secret and was not searched (give --password-file FILE)\n";
      continue;
    }
    const SectionText text = session.readSectionText(n);
    forEachRecordInPlace(text.view(), std::nullopt, [&](std::string_view name, int position, const RecordFields& r) {
      if (r.address == address) found.push_back({n, std::string(name), position, {}});
    });
  }
  return found;
}

// Finds the record that `words` name (SECTION SUBSECTION POSITION, or ADDRESS) and leaves
// its Section loaded. Ends the command when none, or several, answer to an address.
RecordTarget findRecord(Session& session, const std::vector<std::string>& words) {
  if (words.size() == 3) {
    const int n = session.resolveSection(words[0]);
    session.requireAccess(n);
    session.loadSection(n);
    const std::string subsection = session.resolveSubsection(n, words[1]);
    const auto position = parseBoundedInt(words[2], 1, 1 << 30);
    if (!position) usageError("the position is a number from 1, as list counts the records (not \"" + words[2] + "\")");
    return rowAt(session, n, subsection, *position);
  }
  const auto raw = toFileText(words[0]);
  if (!raw) failure("no record has the address " + words[0]);
  const std::vector<RecordTarget> found = recordsWithAddress(session, *raw);
  if (found.empty()) failure("no record has the address " + words[0]);
  if (found.size() > 1) {
    std::string places;
    for (const auto& f : found) {
      if (!places.empty()) places += ", ";
      places += std::to_string(f.section) + " \"" + decode(f.subsection) + "\" " + std::to_string(f.position);
    }
    failure(std::to_string(found.size()) + " records have the address " + words[0] +
            "; name one by SECTION SUBSECTION POSITION: " + places);
  }
  session.loadSection(found.front().section);
  return rowAt(session, found.front().section, found.front().subsection, found.front().position);
}

// The words that name the record: the first `count` positional arguments, count 1 or 3.
std::vector<std::string> recordWords(const Arguments& args, std::size_t count) {
  return {args.positional.begin(), args.positional.begin() + static_cast<long>(count)};
}

void printRecord(const UrlRecord& record) {
  Output().row({record.address, record.description, record.date, record.picture});
}

void save(Session& session, int n) {
  if (const Outcome saved = session.catalogue().saveSection(n); !saved) failure(saved.message);
}

// The window's record dialog applied to the loaded Section `n`, which is then written; the
// record as written is printed.
void applyAndSave(Session& session, const RecordRequest& request, int n) {
  const RecordResult result = applyRecordDialog(session.catalogue(), request);
  if (!result.outcome) failure(result.outcome.message);
  save(session, n);
  if (result.record) printRecord(*result.record);
}

}  // namespace

int runDelete(const Arguments& args) {
  expectArguments(args, 1, 3, {"delete-picture"});
  if (args.positional.size() == 2) usageError("delete: give SECTION SUBSECTION POSITION, or ADDRESS");
  Session session(args);
  openForWriting(session);
  const RecordTarget target = findRecord(session, args.positional);
  const std::string line = composeRecord(target.row.record);
  if (const Outcome removed = groupDel(session.catalogue(), target.subsection, {line}, false); !removed)
    failure(removed.message);
  save(session, target.section);
  // The picture goes only once the record is gone for good.
  if (args.option("delete-picture")) deletePictureFile(session.catalogue(), target.row.record.picture);
  printRecord(target.row.record);
  return kExitOk;
}

int runEdit(const Arguments& args) {
  expectArguments(args, 1, 3, {"url", "description"});
  if (args.positional.size() == 2) usageError("edit: give SECTION SUBSECTION POSITION, or ADDRESS");
  const auto url = args.option("url");
  const auto description = args.option("description");
  if (!url && !description) usageError("edit: give --url ADDRESS, --description TEXT or both");
  Session session(args);
  openForWriting(session);
  const RecordTarget target = findRecord(session, args.positional);
  const UrlRecord& old = target.row.record;

  RecordRequest request;
  request.mode = RecordMode::Edit;
  request.targetSection = target.section;
  request.sourceSection = target.section;
  request.subsection = target.subsection;
  request.editedLine = composeRecord(old);
  request.address = url ? *url : decode(old.address);
  request.description = description ? *description : decode(old.description);
  request.picture = old.picture;
  applyAndSave(session, request, target.section);
  return kExitOk;
}

int runMove(const Arguments& args) {
  expectArguments(args, 3, 5);
  if (args.positional.size() == 4)
    usageError("move: give SECTION SUBSECTION POSITION, or ADDRESS, then TO-SECTION TO-SUBSECTION");
  Session session(args);
  openForWriting(session);
  const std::size_t count = args.positional.size() - 2;
  const RecordTarget source = findRecord(session, recordWords(args, count));
  const int to = session.resolveSection(args.positional[count]);
  std::string toSubsection;
  if (to == source.section) {
    toSubsection = session.resolveSubsection(to, args.positional[count + 1]);
  } else {
    session.requireAccess(to);
    const SectionText text = session.readSectionText(to);
    toSubsection = session.resolveSubsectionIn(text.view(), to, args.positional[count + 1]);
  }
  const UrlRecord& record = source.row.record;

  // The window's Cut of one record; the record keeps its date, as a record dragged onto
  // another Subsection does.
  RecordRequest request;
  request.mode = RecordMode::Cut;
  request.sourceSection = source.section;
  request.sourceSubsection = source.subsection;
  request.selection = {composeRecord(record)};
  request.targetSection = to;
  request.subsection = toSubsection;
  request.address = decode(record.address);
  request.description = decode(record.description);
  request.picture = record.picture;
  request.stamp = record.date;
  applyAndSave(session, request, source.section);
  return kExitOk;
}

int runOpen(const Arguments& args) {
  expectArguments(args, 1, 3);
  if (args.positional.size() == 2) usageError("open: give SECTION SUBSECTION POSITION, or ADDRESS");
  Session session(args);
  session.open();
  const RecordTarget target = findRecord(session, args.positional);
  Catalogue& catalogue = session.catalogue();
  // The desktop's default browser is reached through its opener.
  catalogue.prefs.builtinBrowser = fallbackBrowserDefinition();
  if (const Outcome loaded = loadBrowserDefinition(catalogue); !loaded) failure(loaded.message);
  SpawnLauncher launcher;
  const LaunchOutcome outcome =
      openInNewWindow(catalogue.folder(), catalogue.prefs.browser, target.row.record.address, launcher);
  if (outcome.result == LaunchOutcome::Result::Failed) failure(outcome.message);
  if (!outcome.started()) failure("the record has no address to open");
  return kExitOk;
}

}  // namespace mevro::cli
