// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/section_files.h"

#include <utility>

#include "core/editing/section_ops.h"
#include "core/exchange/import_text.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

// A NUL byte of a name or description from another file is a blank in the catalogue.
std::string nulAsBlank(std::string text) {
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  return text;
}

}  // namespace

// The size is counted first so the string grows once: '#' and CR LF add 3 bytes to the caption,
// and each line adds 2. Caption "Web" with lines "a" and "bc" gives 6 + 3 + 4 = 13, the length of
// "#Web\r\na\r\nbc\r\n".
std::string sectionFileContent(std::string_view caption, const LineList& lines) {
  std::string out;
  std::size_t size = caption.size() + 3;
  for (const auto& l : lines) size += l.size() + 2;
  out.reserve(size);
  out += '#';
  out += caption;
  out += "\r\n";
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

Outcome exportSection(const Catalogue& c, const fs::path& file) {
  // The lock is checked first, so a locked Section gets the secret-Section message whatever its
  // number or the target file.
  if (c.section.locked()) return Outcome::failure(c.prefs.language.text(Text::SectionSecret));
  const int n = c.currentSection;
  // A Section number outside 1..sectionCount, such as 0, is reported as a write error for the
  // file, and nothing is written.
  if (n < 1 || n > c.sectionCount()) return Outcome::failure(writeErrorMessage(file));
  const auto content = sectionFileContent(c.tabs.caption(n), c.section.lines());
  // The write options depend on whether Section n is secret. A failed write gives the same
  // write-error message.
  if (!writeFileAtomic(file, content, exportWrite(c.isSecret(n)))) return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

EditResult importSection(Catalogue& c, const fs::path& file) {
  const auto lines = readLines(file);
  // The first line names the Section and must be a header line: anything else is not a
  // Section file.
  if (!lines || lines->empty() || !isHeader(lines->front())) return EditResult::refused(importReadErrorMessage(file));
  Lines kept;
  kept.reserve(lines->size());
  // Index 0 is the header already checked, so copying starts at 1. Blank lines are dropped; the
  // others keep their order and bytes.
  for (std::size_t i = 1; i < lines->size(); ++i)
    if (!isBlank((*lines)[i])) kept.push_back((*lines)[i]);
  // The new caption is the header's name with NULs turned into blanks, passed through
  // importedSectionName. addSection then builds the Section from the kept lines.
  return addSection(c, importedSectionName(nulAsBlank(std::string(headerName(lines->front())))), kept);
}

std::string subsectionFileContent(const std::vector<UrlRecord>& records) {
  std::string out;
  for (const auto& rec : records) {
    out += rec.address;
    out += '*';
    out += rec.description;
    out += "\r\n";
  }
  return out;
}

Outcome exportSubsection(const std::vector<UrlRecord>& records, const fs::path& file, bool secret) {
  // With no records the file is neither created nor replaced, and the outcome is still success.
  if (records.empty()) return Outcome::success();
  if (!writeFileAtomic(file, subsectionFileContent(records), exportWrite(secret)))
    return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

YesNoQuestion importSubsectionQuestion(const Catalogue& c, std::string_view subsection) {
  const int n = c.currentSection;
  const std::string caption = n >= 1 && n <= c.sectionCount() ? decode(c.tabs.caption(n)) : std::string();
  return {c.prefs.language.text(Text::SubsectionEntry, "Load section..."),
          c.prefs.language.text(Text::DataWillLoadIn) + "\r\n" + caption + "\\" + decode(subsection) + "\\"};
}

EditResult importSubsection(Catalogue& c, std::string_view subsection, const fs::path& file) {
  if (c.section.locked()) return EditResult::refused(c.prefs.language.text(Text::SectionSecret));
  const auto& current = c.section.lines();
  std::size_t insertAt = 0;
  bool found = false;
  // The loop stops at the first matching header and leaves insertAt just past it. A header at
  // index 2 gives insertAt 3, which is the top of that Subsection.
  for (std::size_t i = 0; i < current.size() && !found; ++i) {
    found = isHeader(current[i]) && headerName(current[i]) == subsection;
    insertAt = i + 1;
  }
  if (!found) return EditResult::refused("No Subsection " + decode(subsection));
  const auto lines = readLines(file);
  if (!lines) return EditResult::refused(importReadErrorMessage(file));

  Lines records;
  bool complete = true;
  std::size_t hashSkipped = 0;
  // One stamp serves the whole file, so every record of one import carries the same date and time.
  const std::string stamp = currentStamp();
  for (const auto& line : *lines) {
    if (isBlank(line)) continue;
    // The line is split at its first '*': "a*b*c" gives address "a" and description "b*c".
    const auto star = line.find('*');
    // Reading ends here, and the records gathered so far are still inserted below.
    if (star == std::string::npos) {
      complete = false;
      break;
    }
    UrlRecord rec;
    rec.address = line.substr(0, star);
    // Its record would read as a Subsection header and take the records after it.
    if (addressReadsAsHeader(rec.address)) {
      ++hashSkipped;
      continue;
    }
    rec.date = stamp;
    rec.description = nulAsBlank(line.substr(star + 1));
    records.push_back(composeRecord(rec));
  }
  EditResult r;
  if (!records.empty()) {
    // All records go in with a single change call, and only when there are some. A file holding
    // only blank or skipped lines leaves both the Section and r.changed untouched.
    c.section.change([&](LineList& l) { l.insert(insertAt, records.begin(), records.end()); });
    r.changed = true;
  }
  if (!complete) r.messages.push_back(importReadErrorMessage(file));
  if (hashSkipped) r.messages.push_back(hashSkippedLine(c.prefs.language, hashSkipped));
  return r;
}

}  // namespace mevro
