// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editing/catalogue_view.h"

namespace mevro {

// Derives what the Subsection and URL lists show, either from a Section's LineList or from the raw
// text of a Section file. The results are header names, the line of the header at a list position,
// the records under a named Subsection, and header spans for walking file text without building
// lines. subsectionNames uses the header index the LineList recorded when it was read, if there is
// one, and otherwise scans every line.
std::vector<std::string> subsectionNames(const LineList& lines) {
  std::vector<std::string> names;
  if (const auto* headers = lines.headersAsRead()) {
    for (const std::size_t i : *headers) names.emplace_back(headerName(lines[i]));
    return names;
  }
  for (const auto& line : lines)
    if (isHeader(line)) names.emplace_back(headerName(line));
  return names;
}

std::size_t headerIndexAt(const LineList& lines, int position) {
  if (position < 0) return std::string::npos;
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isHeader(lines[i])) continue;
    // Only header lines are counted, so position 2 is the third header, however many record lines
    // lie between.
    if (seen == position) return i;
    ++seen;
  }
  return std::string::npos;
}

SubsectionRows subsectionRows(const LineList& lines, std::string_view name) {
  SubsectionRows out;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (isHeader(line)) {
      // Each header resets inside, so every Subsection that repeats the name adds its rows in line
      // order.
      inside = headerName(line) == name;
      continue;
    }
    if (!inside) continue;
    auto record = splitRecord(line);
    if (!record) {
      out.complete = false;
      break;
    }
    out.rows.push_back({std::move(*record), i});
  }
  return out;
}

std::vector<HeaderSpan> headerSpans(std::string_view text) {
  std::vector<HeaderSpan> spans;
  const char* const end = text.data() + text.size();
  forEachHeaderLine(text, [&](std::string_view line) {
    const char* bodyStart = nextLineStart(line.data() + line.size(), end);
    if (!spans.empty()) {
      auto& previous = spans.back().body;
      // Each new header ends the previous span's body just before this header line; the last body
      // runs to the end of the text.
      previous = std::string_view(previous.data(), static_cast<std::size_t>(line.data() - previous.data()));
    }
    spans.push_back({headerName(line), std::string_view(bodyStart, static_cast<std::size_t>(end - bodyStart))});
  });
  return spans;
}

std::string subsectionPanelText(int position, int count) {
  return std::to_string(position) + " / " + std::to_string(count);
}

std::string recordPanelText(int position, int count) {
  return std::to_string(position) + " : " + std::to_string(count);
}

}  // namespace mevro
