// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange commands: Section and Subsection files, merger, another data folder,
// reports and bookmark files. Commands that change the catalogue take the folder's lock
// first; the exporting ones only read it. A secret Section needs the password as for
// every other command.
#include <filesystem>

#include "cli/commands.h"
#include "core/editing/catalogue_view.h"
#include "core/exchange/bookmarks.h"
#include "core/exchange/load_from.h"
#include "core/exchange/merger.h"
#include "core/exchange/report.h"
#include "core/exchange/section_files.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"

namespace mevro::cli {

namespace {

namespace fs = std::filesystem;

// Opens Section `text` for reading its lines: the password when it is secret, then its file.
int loadReadable(Session& session, const std::string& text) {
  // The access check comes before the load, so the password step for a secret Section always
  // precedes reading its file. The number is returned because callers still need it, for example
  // to find a Subsection or to ask whether the Section is secret.
  const int n = session.resolveSection(text);
  session.requireAccess(n);
  session.loadSection(n);
  return n;
}

// Every message of a result that is not `information` ends the command; the warnings of a
// change that stands go to standard error.
void failOnMessages(const EditResult& result, const std::string& whenNothingChanged,
                    const std::vector<std::string>& information = {}) {
  // Messages equal to an entry of `information` are skipped and the rest are joined with "; ".
  // Example: messages {"bad line", "3 added"} with information {"3 added"} give the single error
  // "bad line".
  std::string errors;
  for (const auto& m : result.messages) {
    bool info = false;
    for (const auto& i : information) info = info || m == i;
    if (info) continue;
    if (!errors.empty()) errors += "; ";
    errors += m;
  }
  // Errors are tested before `changed`, so a refused change reports its own messages rather than
  // `whenNothingChanged`. Since failure ends the command, warnings are printed only for a change
  // that stands.
  if (!errors.empty()) failure(errors);
  if (!result.changed) failure(whenNothingChanged);
  warnings(result.warnings);
}

void printNewSection(Session& session) {
  Output out;
  const auto& c = session.catalogue();
  // The new Section is taken to be the last tab, so this suits only commands that append a
  // Section. With 4 Sections it prints 4 and the caption of tab 4.
  out.row({std::to_string(c.sectionCount()), c.tabs.caption(c.sectionCount())});
}

}  // namespace

int runExportSection(const Arguments& args) {
  expectArguments(args, 2, 2);
  Session session(args);
  // Opened without the lock because exporting only reads the catalogue. The output FILE lies
  // outside the data folder's own files.
  session.open();
  loadReadable(session, args.positional[0]);
  if (const Outcome written = exportSection(session.catalogue(), args.positional[1]); !written)
    failure(written.message);
  return kExitOk;
}

int runImportSection(const Arguments& args) {
  expectArguments(args, 1, 1);
  Session session(args);
  openForWriting(session);
  const EditResult result = importSection(session.catalogue(), args.positional[0]);
  failOnMessages(result, "the Section was not imported");
  // Reached only after failOnMessages let the import stand, so the row names the Section just
  // appended.
  printNewSection(session);
  return kExitOk;
}

int runExportSubsection(const Arguments& args) {
  expectArguments(args, 3, 3);
  Session session(args);
  session.open();
  const int n = loadReadable(session, args.positional[0]);
  const std::string name = session.resolveSubsection(n, args.positional[1]);
  const SubsectionRows rows = subsectionRows(session.catalogue().section.lines(), name);
  // Both an unsplittable line and an empty Subsection stop the command before exportSubsection
  // runs, so FILE is not written with partial or no records.
  if (!rows.complete) failure("a record line of the Subsection cannot be split; nothing was written");
  std::vector<UrlRecord> records;
  for (const auto& row : rows.rows) records.push_back(row.record);
  if (records.empty()) failure("the Subsection has no records; nothing was written");
  // The Section's secret flag travels with the records to exportSubsection.
  if (const Outcome written = exportSubsection(records, args.positional[2], session.catalogue().isSecret(n)); !written)
    failure(written.message);
  return kExitOk;
}

int runImportSubsection(const Arguments& args) {
  expectArguments(args, 3, 3);
  Session session(args);
  // FILE is the first argument on the command line, but it is used only after SECTION and
  // SUBSECTION have been resolved and the folder opened for writing.
  const SubsectionTarget target = openSubsectionForWriting(session, args.positional[1], args.positional[2]);
  const int n = target.section;
  const EditResult result = importSubsection(session.catalogue(), target.subsection, args.positional[0]);
  // Records read before a bad line stay, as in the window: they are saved before failing.
  if (result.changed) {
    // The save happens before failOnMessages, which ends the command on any message. Only an
    // unchanged result skips the save.
    if (const Outcome saved = session.catalogue().saveSection(n); !saved) failure(saved.message);
  }
  failOnMessages(result, "the file holds no records");
  return kExitOk;
}

int runMerge(const Arguments& args) {
  expectArguments(args, 2, 2);
  Session session(args);
  openForWriting(session);
  const int left = session.resolveSection(args.positional[0]);
  const int right = session.resolveSection(args.positional[1]);
  // Both arguments are resolved first, so a number and a caption naming the same tab are refused
  // too. For example, "merge 2 News" is refused when tab 2 is captioned News.
  if (left == right) failure("a Section cannot be merged into itself");
  const std::string label =
      mergerLabel(session.catalogue().tabs.caption(left), session.catalogue().tabs.caption(right));
  // Every secret Section among the two must pass the password check before mergeSections is
  // called.
  for (const int secret : mergerSecretSections(session.catalogue(), left, right)) session.requireAccess(secret);
  EditResult result;
  {
    // The progress display lives only for this block, which holds the merge alone.
    const TerminalProgress progress("steps done");
    result = mergeSections(session.catalogue(), left, right, progress.work());
  }
  failOnMessages(result, "the Sections were not merged");
  Output().line(label);
  return kExitOk;
}

int runLoadFrom(const Arguments& args) {
  expectArguments(args, 1, 1);
  Session session(args);
  openForWriting(session);
  LoadFromResult result;
  {
    const TerminalProgress progress("files copied");
    result = loadFromFolder(session.catalogue(), args.positional[0], progress.work(), &session.generator());
  }
  failOnMessages(result.result, "nothing was loaded");
  // Prints three counts, for example "2 Sections, 15 pictures (1 under a new name)".
  Output().line(std::to_string(result.sectionsAdded) + " Sections, " + std::to_string(result.picturesCopied) +
                " pictures (" + std::to_string(result.picturesRenamed) + " under a new name)");
  return kExitOk;
}

int runReport(const Arguments& args) {
  expectArguments(args, 2, 3);
  const std::string& kind = args.positional[0];
  // The kind is checked before the Session is built, so a wrong word is a usage error and the data
  // folder is never opened.
  if (kind != "html" && kind != "txt") usageError("report takes html or txt, not \"" + kind + "\"");
  const ReportKind reportKind = kind == "html" ? ReportKind::Html : ReportKind::Text;
  Session session(args);
  const bool intoDataFolder = args.positional.size() < 3;
  // Report.htm and Report.txt of the data folder are the window's files too.
  if (intoDataFolder) session.lockForWriting();
  session.open();
  loadReadable(session, args.positional[1]);
  const fs::path file = intoDataFolder ? reportFile(session.folder(), reportKind) : fs::path(args.positional[2]);
  if (const Outcome written = writeReport(session.catalogue(), reportKind, file); !written)
    failure(written.message.empty() ? "a record line cannot be split; the report stops before it" : written.message);
  Output().line(displayPath(file));
  return kExitOk;
}

int runExportBookmarks(const Arguments& args) {
  expectArguments(args, 1, 2);
  Session session(args);
  session.open();
  auto& c = session.catalogue();
  std::vector<int> numbers;
  // With two arguments SECTION is the first one. With one, every Section from 1 to sectionCount is
  // exported. In both cases FILE is the last argument.
  if (args.positional.size() == 2) {
    numbers.push_back(session.resolveSection(args.positional[0]));
  } else {
    for (int n = 1; n <= c.sectionCount(); ++n) numbers.push_back(n);
  }
  std::vector<LineList> contents;
  contents.reserve(numbers.size());
  for (const int n : numbers) {
    session.requireAccess(n);
    session.loadSection(n);
    // The catalogue holds one loaded Section at a time, so each Section's lines are copied out
    // before the next load replaces them.
    contents.push_back(c.section.lines());
  }
  std::vector<BookmarkSection> sections;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    sections.push_back({c.tabs.caption(numbers[i]), &contents[i], c.isSecret(numbers[i])});
  if (const Outcome written = exportBookmarks(sections, args.positional.back()); !written) failure(written.message);
  return kExitOk;
}

int runImportBookmarks(const Arguments& args) {
  expectArguments(args, 1, 1);
  Session session(args);
  openForWriting(session);
  BookmarkImport result;
  {
    const TerminalProgress progress("steps done");
    result = importBookmarks(session.catalogue(), args.positional[0], progress.work());
  }
  // The closing count of an import that stands; a refusal's message is its error.
  const std::string summary =
      !result.result.changed || result.result.messages.empty() ? std::string() : result.result.messages.back();
  failOnMessages(result.result, "nothing was imported", {summary});
  printNewSection(session);
  // The summary follows the number-and-caption row of the new Section.
  Output().line(summary);
  return kExitOk;
}

}  // namespace mevro::cli
