#include "core/editing/catalogue_view.h"

namespace mevro {

std::vector<std::string> subsectionNames(const Lines& lines) {
  std::vector<std::string> names;
  for (const auto& line : lines)
    if (isHeader(line)) names.emplace_back(headerName(line));
  return names;
}

std::size_t headerIndexAt(const Lines& lines, int position) {
  if (position < 0) return std::string::npos;
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isHeader(lines[i])) continue;
    if (seen == position) return i;
    ++seen;
  }
  return std::string::npos;
}

SubsectionRows subsectionRows(const Lines& lines, std::string_view name) {
  SubsectionRows out;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (isHeader(line)) {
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

std::string subsectionPanelText(int position, int count) {
  return std::to_string(position) + " / " + std::to_string(count);
}

std::string recordPanelText(int position, int count) {
  return std::to_string(position) + " : " + std::to_string(count);
}

}  // namespace mevro
