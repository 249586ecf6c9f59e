// SPDX-License-Identifier: GPL-3.0-or-later
// The reading commands: they take no lock, so they work while the window runs.
#include <charconv>
#include <iostream>
#include <set>

#include "cli/commands.h"
#include "core/editing/catalogue_view.h"
#include "core/exchange/catalogue_check.h"
#include "core/exchange/duplicates.h"
#include "core/exchange/find.h"
#include "core/exchange/record_filter.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "core/sync/conflict_copies.h"
#include "core/sync/conflict_merge.h"

namespace mevro::cli {

namespace {

// The rows already printed are flushed first, so the partial list reaches the output before the
// error message ends the command.
[[noreturn]] void listStopped(Session& session, int n, Output& out) {
  out.flush();
  failure("the list stops at a record line of " + session.sectionFileName(n) +
          " that cannot be split; mevro-cli check shows where");
}

// Splits the comma list by hand. The loop runs while start is at most the size, so an empty list
// or a trailing comma yields an empty name, which is a usage error. For "url,date", "url" ends at
// 3, "date" runs from 4 to the end at 8, and start 9 stops the loop. A field named twice is only
// set again.
FindFields parseFields(const std::string& list) {
  FindFields fields;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto end = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, end - start);
    if (name == "url")
      fields.address = true;
    else if (name == "date")
      fields.date = true;
    else if (name == "descr")
      fields.description = true;
    else if (name == "picture")
      fields.picture = true;
    else
      usageError("--fields takes url, date, descr and picture, separated by commas (not \"" + name + "\")");
    start = end + 1;
  }
  return fields;
}

// Prints the matches of one Section as they are found: table rows, or objects of `json`.
void printMatches(Output& out, JsonArray* json, int n, std::string_view text, const FindQuery& query,
                  const std::optional<std::string>& subsection = std::nullopt) {
  // Sixteen bytes hold any int's decimal digits and sign. The Section number is formatted once per
  // Section and reused as a view for every matching row.
  char number[16];
  const auto numberEnd = std::to_chars(number, number + sizeof number, n).ptr;
  const std::string_view section(number, static_cast<std::size_t>(numberEnd - number));
  // The lambda runs once per match as the text is scanned, so nothing is gathered before printing.
  forEachMatchInText(text, query, subsection, {}, [&](const FindMatch& m) {
    const auto record = splitRecordFields(m.text);
    if (!record) return;  // a match always splits; kept for safety
    if (json) {
      json->add(recordObject(n, m.subsectionName, m.row, record->address, record->description, record->date,
                             record->picture));
      return;
    }
    // The row number is formatted per match into a stack buffer, and the view of it lives only
    // until out.row returns.
    char row[16];
    const auto rowEnd = std::to_chars(row, row + sizeof row, m.row).ptr;
    out.row({section, m.subsectionName, std::string_view(row, static_cast<std::size_t>(rowEnd - row)), record->address,
             record->description, record->date, record->picture});
  });
}

// Prints the records of one Section that `filter` takes, in file order, with their
// positions as list shows them; a line that cannot be split never matches.
void printFiltered(Output& out, JsonArray* json, int n, std::string_view text, const RecordFilter& filter,
                   const std::optional<std::string>& subsection) {
  const std::string section = std::to_string(n);
  // The callback gets each record's Subsection name and its position as list counts it. The filter
  // sees only lines that split into fields.
  forEachRecordInPlace(text, subsection, [&](std::string_view name, int position, const RecordFields& r) {
    if (!filter.matches(r)) return;
    if (json)
      json->add(recordObject(n, name, position, r.address, r.description, r.date, r.picture));
    else
      out.row({section, name, std::to_string(position), r.address, r.description, r.date, r.picture});
  });
}

}  // namespace

// Only reads the catalogue: no lock is taken, and Sections are numbered 1 to count inclusive.
int runSections(const Arguments& args) {
  expectArguments(args, 0, 0, {"json"});
  Session session(args);
  session.open();
  Output out;
  const SectionTabs& tabs = session.catalogue().tabs;
  if (args.option("json")) {
    JsonArray json(out);
    for (int n = 1; n <= tabs.count(); ++n)
      json.add(
          JsonObject().number("section", n).raw("caption", tabs.caption(n)).boolean("secret", session.isSecret(n)));
    json.close();
    return kExitOk;
  }
  for (int n = 1; n <= tabs.count(); ++n)
    out.row({std::to_string(n), tabs.caption(n), session.isSecret(n) ? "yes" : "no"});
  return kExitOk;
}

int runSubsections(const Arguments& args) {
  expectArguments(args, 1, 1, {"json"});
  Session session(args);
  session.open();
  // Access is checked before the text is read, so a secret Section without its password ends the
  // command here.
  const int n = session.resolveSection(args.positional[0]);
  session.requireAccess(n);
  const SectionText text = session.readSectionText(n);
  Output out;
  if (args.option("json")) {
    JsonArray json(out);
    // One entry per header line in file order: a name that two headers share appears twice here,
    // unlike in list.
    forEachHeaderLine(text.view(), [&](std::string_view line) {
      json.add(JsonObject().number("section", n).raw("subsection", headerName(line)));
    });
    json.close();
    return kExitOk;
  }
  forEachHeaderLine(text.view(), [&](std::string_view line) { out.row({headerName(line)}); });
  return kExitOk;
}

int runList(const Arguments& args) {
  expectArguments(args, 1, 2, {"json"});
  Session session(args);
  session.open();
  const int n = session.resolveSection(args.positional[0]);
  session.requireAccess(n);
  const SectionText text = session.readSectionText(n);
  // Each span is one header's name and body. The spans stay alive to the end, so the string_views
  // kept in done stay valid.
  const std::vector<HeaderSpan> spans = headerSpans(text.view());
  const bool oneSubsection = args.positional.size() == 2;
  Output out;
  std::optional<JsonArray> json;
  if (args.option("json")) json.emplace(out);
  // Each Subsection as the window shows it, in list order; a name that two headers share
  // is shown once, with the records of both.
  std::optional<std::string> only;
  if (oneSubsection) only = session.resolveSubsectionIn(text.view(), n, args.positional[1]);
  std::set<std::string_view> done;
  // The outer loop keeps the order of first appearance. The inner loop gathers every span of that
  // name and carries position across them. With headers A, B, A holding 2, 3 and 1 records, A
  // prints rows 1 to 3, then B prints 1 to 3.
  for (const auto& first : spans) {
    if (only && first.name != *only) continue;
    if (!done.insert(first.name).second) continue;
    int position = 0;
    for (const auto& span : spans) {
      if (span.name != first.name) continue;
      // forEachRecord returns false at a line that cannot be split. The rows before it are already
      // out when listStopped ends the command.
      const bool complete = forEachRecord(span.body, [&](const RecordFields& r) {
        ++position;
        if (json)
          json->add(recordObject(n, first.name, position, r.address, r.description, r.date, r.picture));
        else if (oneSubsection)
          out.row({r.address, r.description, r.date, r.picture});
        else
          out.row({first.name, r.address, r.description, r.date, r.picture});
      });
      if (!complete) listStopped(session, n, out);
    }
  }
  if (json) json->close();
  return kExitOk;
}

// The maximum of size_t -1 lets any number of search words through.
int runFind(const Arguments& args) {
  expectArguments(args, 0, static_cast<std::size_t>(-1),
                  {"fields", "section", "subsection", "json", "url", "description", "date", "any", "exclude", "regex"});
  if (args.option("subsection") && !args.option("section")) usageError("--subsection needs --section");
  // Each search text must not be blank and must fit the files' code page. A failure names the
  // characters that cannot be written.
  const auto inFileText = [](const std::string& utf8, const char* what) {
    if (isBlank(utf8)) usageError(std::string("the ") + what + " is empty");
    std::string text;
    std::vector<std::string> missing;
    if (!encode(utf8, text, &missing)) failure(unrepresentableMessage(missing));
    return text;
  };
  RecordFilterQuery wanted;
  wanted.fields = args.option("fields") ? parseFields(*args.option("fields")) : defaultWordFields();
  wanted.anyWord = args.option("any").has_value();
  wanted.regex = args.option("regex").has_value();
  for (const auto& word : args.positional) wanted.words.push_back(inFileText(word, "search text"));
  if (const auto v = args.option("url")) wanted.address = inFileText(*v, "--url text");
  if (const auto v = args.option("description")) wanted.description = inFileText(*v, "--description text");
  if (const auto v = args.option("date")) wanted.date = inFileText(*v, "--date text");
  if (const auto v = args.option("exclude")) wanted.exclude = inFileText(*v, "--exclude text");
  // --exclude alone is no search: at least one word or one field text is needed.
  if (wanted.words.empty() && !wanted.address && !wanted.description && !wanted.date)
    usageError("find: give a word to search for, or --url, --description or --date (see mevro-cli find --help)");
  // One plain word is the Find panel's search, run over each file's bytes at once.
  const bool oneWord = wanted.words.size() == 1 && !wanted.regex && !wanted.address && !wanted.description &&
                       !wanted.date && !wanted.exclude;
  // Exactly one of query and filter is used, chosen by oneWord. A filter that cannot be built,
  // such as a bad regex, is a usage error with make's message.
  const FindQuery query(oneWord ? wanted.words.front() : std::string(), wanted.fields);
  std::string error;
  const std::optional<RecordFilter> filter = oneWord ? std::nullopt : RecordFilter::make(wanted, &error);
  if (!oneWord && !filter) usageError(error);

  Session session(args);
  session.open();
  Output out;
  std::optional<JsonArray> json;
  if (args.option("json")) json.emplace(out);
  // A null pointer selects table rows in printMatches and printFiltered.
  JsonArray* const jsonOut = json ? &*json : nullptr;
  const auto search = [&](int n, std::string_view text, const std::optional<std::string>& subsection) {
    if (oneWord)
      printMatches(out, jsonOut, n, text, query, subsection);
    else
      printFiltered(out, jsonOut, n, text, *filter, subsection);
  };
  // A named Section goes through requireAccess, so a secret one fails. Without --section,
  // unreadable secret Sections are skipped with a note on stderr.
  if (const auto section = args.option("section")) {
    const int n = session.resolveSection(*section);
    session.requireAccess(n);
    const SectionText content = session.readSectionText(n);
    std::optional<std::string> subsection;
    if (const auto name = args.option("subsection")) subsection = session.resolveSubsectionIn(content.view(), n, *name);
    search(n, content.view(), subsection);
    if (json) json->close();
    return kExitOk;
  }
  for (int n = 1; n <= session.catalogue().sectionCount(); ++n) {
    if (!session.mayReadWithoutAsking(n)) {
      // Pending rows are flushed before the note, so stdout and stderr keep their order on a
      // shared terminal.
      out.flush();
      std::cerr << "mevro-cli: Section " << sectionLabel(session.catalogue(), n)
                << " is secret and was not searched (give --password-file FILE)\n";
      continue;
    }
    const SectionText content = session.readSectionText(n);
    search(n, content.view(), std::nullopt);
  }
  if (json) json->close();
  return kExitOk;
}

int runDuplicates(const Arguments& args) {
  expectArguments(args, 1, 2, {"json"});
  Session session(args);
  session.open();
  const int n = session.resolveSection(args.positional[0]);
  session.requireAccess(n);
  session.loadSection(n);
  const LineList& lines = session.catalogue().section.lines();
  std::vector<std::string> names;
  if (args.positional.size() == 2) {
    // With a Subsection given, only that name is scanned. Otherwise each distinct name is scanned
    // once, in order of first appearance.
    names.push_back(session.resolveSubsection(n, args.positional[1]));
  } else {
    std::set<std::string> seen;
    for (auto& name : subsectionNames(lines))
      if (seen.insert(name).second) names.push_back(std::move(name));
  }
  Output out;
  std::optional<JsonArray> json;
  if (args.option("json")) json.emplace(out);
  for (const auto& name : names) {
    // What dedupe would remove: each later record of an address, with its position.
    const DuplicateScan scan = scanDuplicates(lines, name);
    const SubsectionRows rows = subsectionRows(lines, name);
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.rows.size() && next < scan.removed.size(); ++i) {
      if (rows.rows[i].line != scan.removed[next]) continue;
      ++next;
      const UrlRecord& r = rows.rows[i].record;
      const int position = static_cast<int>(i) + 1;
      if (json)
        json->add(recordObject(n, name, position, r.address, r.description, r.date, r.picture));
      else
        out.row({name, std::to_string(position), r.address, r.description, r.date, r.picture});
    }
  }
  if (json) json->close();
  return kExitOk;
}

namespace {

// conflicts merge: joins every Section copy into its Section in one change of the folder.
int mergeConflictCopies(const Arguments& args) {
  Session session(args);
  const bool dryRun = args.option("dry-run").has_value();
  // In a real run the lock is taken before the folder is opened, so no other writer changes it
  // between planning and applying. A dry run takes no lock.
  if (!dryRun) session.lockForWriting();
  session.open();
  Catalogue& catalogue = session.catalogue();
  const auto plan =
      planCopyMerges(session.folder(), catalogue.sectionCount(), [&](int n) { return session.isSecret(n); });
  Output out;
  bool joined = false;
  for (const auto& item : plan) {
    // A plan item with section 0 is a copy that is not joined. Its note says why, and nothing is
    // written for it.
    if (!item.section) {
      out.line(decode(item.copy.name) + ": left as it is: " + item.note);
      continue;
    }
    joined = true;
    std::string line = decode(item.copy.name) + ": joined into Section " + std::to_string(item.section) + " (" +
                       decode(catalogue.tabs.caption(item.section)) + "), " + std::to_string(item.merge.added) +
                       (item.merge.added == 1 ? " record" : " records") + " added";
    if (!item.merge.differingAddresses.empty())
      line += "; " + std::to_string(item.merge.differingAddresses.size()) +
              " addresses stand in differing records, both kept";
    out.line(line);
  }
  // The plan is printed in full before applying, so it shows even if applying fails.
  out.flush();
  // Nothing is written on a dry run or when no copy was joined.
  if (dryRun || !joined) return kExitOk;
  // The joined copy files go to this folder, whose path is printed on stderr once the merge is
  // done.
  const std::filesystem::path keep = mergedCopiesFolder();
  const auto result = applyCopyMerges(session.folder(), plan, keep);
  if (!result.done()) failure(result.message);
  std::cerr << "mevro-cli: the joined copies are kept in " << displayPath(keep) << '\n';
  return kExitOk;
}

}  // namespace

int runConflicts(const Arguments& args) {
  // "merge" as the first word picks the merge form, which takes only --dry-run and no other words.
  if (!args.positional.empty() && args.positional[0] == "merge") {
    expectArguments(args, 1, 1, {"dry-run"});
    return mergeConflictCopies(args);
  }
  expectArguments(args, 0, 0, {"json"});
  Session session(args);
  std::error_code ec;
  // A missing folder is a failure. An existing folder with no copies prints nothing and succeeds.
  if (!std::filesystem::is_directory(session.folder().root(), ec))
    failure(missingFolderMessage(session.folder().root()));
  Output out;
  std::optional<JsonArray> json;
  if (args.option("json")) json.emplace(out);
  for (const auto& copy : findConflictCopies(session.folder())) {
    if (json)
      json->add(JsonObject()
                    .raw("copy", copy.name)
                    .raw("original", copy.original)
                    .text("tool", copy.tool)
                    .text("made", copy.when));
    else
      out.row({copy.name, copy.original, copy.tool, copy.when});
  }
  if (json) json->close();
  return kExitOk;
}

int runCheck(const Arguments& args) {
  expectArguments(args, 0, 0, {"json"});
  Session session(args);
  std::error_code ec;
  if (!std::filesystem::is_directory(session.folder().root(), ec))
    failure(missingFolderMessage(session.folder().root()));
  // The check reads the folder without opening a Session catalogue. The exit status is failure
  // whenever a problem is found, in both output forms.
  const CheckReport report = checkDataFolder(session.folder());
  Output out;
  if (args.option("json")) {
    // One object a problem; none when the folder is sound (the exit status says it too).
    JsonArray json(out);
    for (const auto& problem : report.problems) json.add(JsonObject().text("problem", problem));
    json.close();
    return report.ok() ? kExitOk : kExitFailure;
  }
  for (const auto& problem : report.problems) out.line(problem);
  if (report.ok()) {
    out.line("No problems: " + std::to_string(report.sections) + " Sections, " + std::to_string(report.records) +
             " records, " + std::to_string(report.pictures) + " pictures");
    return kExitOk;
  }
  // One problem prints "1 problem found". Any other count uses "problems".
  out.line(std::to_string(report.problems.size()) + (report.problems.size() == 1 ? " problem" : " problems") +
           " found");
  return kExitFailure;
}

}  // namespace mevro::cli
