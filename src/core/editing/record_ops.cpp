// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editing/record_ops.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/storage/codepage.h"

namespace mevro {
namespace {

// How many times each selected line is still to be removed.
using Pending = std::unordered_map<std::string_view, int>;

// Edits the loaded Section's records by content, not by row position. Selected rows arrive as
// rebuilt record lines, pendingLines counts each distinct line, and rebuild copies the Section
// without that many equal lines under the source Subsection, optionally adding a block under a
// target header. groupDel and moveRecordsToSubsection swap the rebuilt list in through
// catalogue.section.change, while moveSubsection and moveRecordWithin rotate ranges in place.
// Pending's keys view the strings of selectedLines, which must outlive the map.
Pending pendingLines(const std::vector<std::string>& selectedLines) {
  Pending pending;
  pending.reserve(selectedLines.size());
  for (const auto& line : selectedLines) ++pending[line];
  return pending;
}

// Copies `lines` without the first equal record line (per pending count) that follows a
// header named `source`. When `target` is given, `block` is emitted after every header
// with that name.
LineList rebuild(const LineList& lines, std::string_view source, Pending pending, const std::string_view* target,
                 const Lines& block) {
  LineList out = lines.emptySibling();
  out.reserve(lines.size() + block.size());
  bool inside = false;
  for (const auto line : lines) {
    if (isHeader(line)) {
      // inside follows the latest header, so removal covers every Subsection with the source name,
      // counted down in line order: two equal selected lines remove the first two equal lines
      // found.
      inside = headerName(line) == source;
      out.pushViewed(line);
      // The block is emitted after every header named target, so a repeated target name receives
      // the records under each copy.
      if (target && headerName(line) == *target) out.insert(out.size(), block.begin(), block.end());
      continue;
    }
    if (inside) {
      auto it = pending.find(line);
      // Once the count reaches zero, further equal lines are kept.
      if (it != pending.end() && it->second > 0) {
        --it->second;
        continue;
      }
    }
    out.pushViewed(line);
  }
  return out;
}

}  // namespace

// Sorts and deduplicates the indices, drops any outside rows, and keeps for each its 1-based
// number, its composed line and its address followed by CRLF. For example, {2, 0, 2, 9} over 3
// rows gives rows {1, 3}.
Selection collectSelection(const std::vector<UrlRecord>& rows, std::vector<int> selectedRows) {
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
  Selection s;
  for (int r : selectedRows) {
    if (r < 0 || r >= static_cast<int>(rows.size())) continue;
    s.rows.push_back(r + 1);
    const UrlRecord& row = rows[static_cast<std::size_t>(r)];
    s.lines.push_back(composeRecord(row));
    s.urlText += row.address;
    s.urlText += "\r\n";
  }
  return s;
}

std::string lockedMessage(const LanguageTable& language) { return language.text(Text::SectionLocked); }

Outcome groupDel(Catalogue& catalogue, std::string_view subsection, const std::vector<std::string>& selectedLines,
                 bool deletePictures) {
  if (catalogue.section.locked()) return Outcome::failure(lockedMessage(catalogue.prefs.language));
  // An empty selection changes no lines but still marks the Section modified.
  if (!selectedLines.empty()) {
    LineList next = rebuild(catalogue.section.lines(), subsection, pendingLines(selectedLines), nullptr, {});
    catalogue.section.change([&](LineList& lines) { lines = std::move(next); });
  } else {
    catalogue.section.markModified();
  }
  if (deletePictures) {
    // Pictures are removed only for lines that split into a record, and only when picturePath
    // finds a regular file.
    for (const auto& line : selectedLines)
      if (auto record = splitRecord(line)) deletePictureFile(catalogue, record->picture);
  }
  return Outcome::success();
}

Question deleteRecordsQuestion(const Catalogue& catalogue, const Selection& selection,
                               std::string_view focusedAddress) {
  // One row is named by its decoded address; more than one is named by the count, such as "3
  // records".
  const std::string subject =
      selection.size() > 1 ? std::to_string(selection.size()) + " records" : decode(focusedAddress);
  return {catalogue.prefs.language.text(Text::Delete),
          catalogue.prefs.language.text(Text::ConfirmDelete) + "\n" + subject};
}

Question deletePictureQuestion(const Catalogue& catalogue, std::string_view picture) {
  const auto path = catalogue.folder().picturePath(picture);
  if (!path) return {};
  return {catalogue.prefs.language.text(Text::Delete),
          catalogue.prefs.language.text(Text::DeletePicture) + displayPath(*path)};
}

void deletePictureFile(const Catalogue& catalogue, std::string_view picture) {
  const auto path = catalogue.folder().picturePath(picture);
  if (!path) return;
  std::error_code ec;
  if (std::filesystem::is_regular_file(*path, ec)) std::filesystem::remove(*path, ec);
}

Outcome moveRecordsToSubsection(Catalogue& catalogue, std::string_view source, std::string_view target,
                                const std::vector<std::string>& selectedLines) {
  if (catalogue.section.locked()) return Outcome::failure(lockedMessage(catalogue.prefs.language));
  // rebuild inserts this reversed block in order, so the last selected line comes first under the
  // target. If source equals target, the records end up at the top of that Subsection.
  const Lines block(selectedLines.rbegin(), selectedLines.rend());
  LineList next = rebuild(catalogue.section.lines(), source, pendingLines(selectedLines), &target, block);
  catalogue.section.change([&](LineList& lines) { lines = std::move(next); });
  return Outcome::success();
}

int moveSubsection(Catalogue& catalogue, int from, int onto) {
  if (from == onto || catalogue.section.locked()) return -1;
  const LineList& lines = catalogue.section.lines();
  const std::size_t begin = headerIndexAt(lines, from);
  const std::size_t target = headerIndexAt(lines, onto);
  if (begin == std::string::npos || target == std::string::npos) return -1;
  std::size_t end = begin + 1;
  while (end < lines.size() && !isHeader(lines[end])) ++end;
  catalogue.section.change([&](LineList& l) {
    // For example, moving from 0 onto 2 puts the block just above header 2 and returns 1.
    if (target < begin)
      l.rotate(target, begin, end);
    else
      l.rotate(begin, end, target);
  });
  // Downwards the block now ends right before the target header, so it takes the place
  // just above the target; upwards it takes the target's former place.
  return from < onto ? onto - 1 : onto;
}

bool moveRecordWithin(Catalogue& catalogue, std::size_t line, std::string_view lineText, std::size_t onto,
                      std::string_view ontoText) {
  const LineList& lines = catalogue.section.lines();
  // The line texts are compared as well as the indices, so a list that changed since the rows were
  // shown refuses the move.
  if (line == onto || line >= lines.size() || onto >= lines.size()) return false;
  if (lines[line] != lineText || lines[onto] != ontoText || isHeader(lines[line]) || isHeader(lines[onto]))
    return false;
  return catalogue.section.change([&](LineList& l) {
    // Either way the record lands at index onto and the lines between shift by one; the result is
    // whatever change reports.
    if (line < onto)
      l.rotate(line, line + 1, onto + 1);
    else
      l.rotate(onto, line, line + 1);
  });
}

}  // namespace mevro
