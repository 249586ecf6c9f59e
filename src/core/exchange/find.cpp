#include "core/exchange/find.h"

#include <map>

#include "core/storage/codepage.h"
#include "core/storage/record.h"

namespace mevro {

FindQuery::FindQuery(std::string_view text, FindFields fields)
    : folded_(foldCase(text)), fields_(fields), blank_(isBlank(text)) {
  if (!folded_.empty()) {
    for (int b = 0; b < 256; ++b)
      firstByte_[static_cast<std::size_t>(b)] = foldCaseByte(static_cast<char>(b)) == folded_.front();
  }
}

bool FindQuery::contains(std::string_view field) const {
  const std::size_t m = folded_.size();
  if (m == 0) return true;
  if (field.size() < m) return false;
  const std::size_t last = field.size() - m;
  for (std::size_t i = 0; i <= last; ++i) {
    if (!firstByte_[static_cast<unsigned char>(field[i])]) continue;
    std::size_t k = 1;
    while (k < m && foldCaseByte(field[i + k]) == folded_[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

bool FindQuery::matchesLine(std::string_view line) const {
  if (!fields_.any()) return false;
  const auto p1 = line.find('*');
  if (p1 == std::string_view::npos) return false;
  const auto p2 = line.find('*', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  const auto p3 = line.find('*', p2 + 1);
  if (p3 == std::string_view::npos) return false;
  // The panel's order: address, date, description, picture.
  if (fields_.address && contains(line.substr(0, p1))) return true;
  if (fields_.date && contains(line.substr(p1 + 1, p2 - p1 - 1))) return true;
  if (fields_.description && contains(line.substr(p3 + 1))) return true;
  if (fields_.picture && contains(line.substr(p2 + 1, p3 - p2 - 1))) return true;
  return false;
}

std::vector<FindMatch> findAll(const Lines& lines, const FindQuery& query,
                               const std::optional<std::string>& subsection) {
  std::vector<FindMatch> found;
  if (query.empty() || !query.fields().any()) return found;
  // The URL list shows a Subsection with the records of every header of its name, so a
  // row counts on across headers that share a name.
  std::map<std::string_view, int> rowsOf;
  int headers = 0;
  int* row = nullptr;
  std::string_view name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (isHeader(line)) {
      ++headers;
      name = headerName(line);
      row = !subsection || name == *subsection ? &rowsOf[name] : nullptr;
      continue;
    }
    if (!row) continue;
    ++*row;
    if (query.matchesLine(line)) found.push_back({i, headers, std::string(name), *row});
  }
  return found;
}

}  // namespace mevro
