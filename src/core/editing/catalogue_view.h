// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Subsection list and the URL list show of the loaded Section's lines.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/line_list.h"
#include "core/storage/record.h"
#include "core/storage/text_buffer.h"

namespace mevro {

// The Subsection names (header text after '#', raw bytes) in line order.
std::vector<std::string> subsectionNames(const LineList& lines);

// Index in `lines` of the header of the Subsection at a 0-based list position; npos
// when there is no such Subsection.
std::size_t headerIndexAt(const LineList& lines, int position);

// One row of the URL list and the line of the Section it was made from.
struct RecordRow {
  UrlRecord record;
  std::size_t line = 0;
};

struct SubsectionRows {
  std::vector<RecordRow> rows;
  // False when the walk stopped at a record line that cannot be split: the rows before
  // it are shown and the status texts are left as they were.
  bool complete = true;
};

// The records of every Subsection whose name equals `name` exactly, in line order.
SubsectionRows subsectionRows(const LineList& lines, std::string_view name);

// A Subsection header in the text of a Section file, and the lines under it up to the
// next header (blank lines included).
struct HeaderSpan {
  std::string_view name;
  std::string_view body;
};

// Every header of a Section file's text in order, found from the '#' bytes alone.
std::vector<HeaderSpan> headerSpans(std::string_view text);

// Calls f(fields) for every record line of a header's body, in order, as the URL list
// shows them; false when the walk stopped at a record line that cannot be split.
template <class F>
bool forEachRecord(std::string_view body, F&& f) {
  return forEachLineWhile(body, [&](std::string_view line) {
    if (isBlankLine(line)) return true;
    const auto fields = splitRecordFields(line);
    if (!fields) return false;
    f(*fields);
    return true;
  });
}

// Calls f(name, position, fields) for every record of a Section file's text in file order,
// or of the headers named `only` when given: `position` counts from 1 over every
// header of the record's name, as the URL list shows them together. A record line that
// cannot be split is passed over (and not counted); false when there was one.
template <class F>
bool forEachRecordInPlace(std::string_view text, const std::optional<std::string>& only, F&& f) {
  bool complete = true;
  std::map<std::string_view, int> positions;
  for (const auto& span : headerSpans(text)) {
    if (only && span.name != *only) continue;
    int& position = positions[span.name];
    forEachLineWhile(span.body, [&](std::string_view line) {
      if (isBlankLine(line)) return true;
      if (const auto fields = splitRecordFields(line))
        f(span.name, ++position, *fields);
      else
        complete = false;
      return true;
    });
  }
  return complete;
}

// Status bar texts: "3 / 7" (Subsection position and count) and "5 : 12" (row position
// and row count); position 0 means nothing is selected.
std::string subsectionPanelText(int position, int count);
std::string recordPanelText(int position, int count);

}  // namespace mevro
