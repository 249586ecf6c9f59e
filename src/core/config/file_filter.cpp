// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/file_filter.h"

#include "core/storage/codepage.h"

namespace mevro {
namespace {

// Always at least one part: separators at either end give empty parts, so "a|" splits into "a" and
// "".
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> nameFilters(std::string_view filter) {
  std::vector<std::string> result;
  if (trimSpaces(filter).empty()) return result;
  const auto parts = splitOn(filter, '|');
  // Parts alternate: even ones are descriptions, the odd one after each is its pattern list.
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string_view description = trimSpaces(parts[i]);
    std::vector<std::string_view> patterns;
    if (i + 1 < parts.size())
      for (std::string_view p : splitOn(parts[i + 1], ';'))
        if (!trimSpaces(p).empty()) patterns.push_back(trimSpaces(p) == "*.*" ? "*" : trimSpaces(p));
    // A trailing "|" leaves an empty description without a pattern: no filter.
    if (description.empty() && i + 1 >= parts.size()) continue;
    if (patterns.empty()) patterns.push_back("*");
    // "Text (*.txt)|*.txt;*.log" loses its trailing "(*.txt)" and becomes "Text (*.txt *.log)".
    if (!description.empty() && description.back() == ')') {
      const auto open = description.rfind('(');
      if (open != std::string_view::npos) description = trimSpaces(description.substr(0, open));
    }
    std::string name(description);
    // An empty description, as in "|*.ini", gives just "(*.ini)".
    if (!name.empty()) name += ' ';
    name += '(';
    for (std::size_t k = 0; k < patterns.size(); ++k) {
      if (k) name += ' ';
      name += patterns[k];
    }
    name += ')';
    result.push_back(std::move(name));
  }
  return result;
}

}  // namespace mevro
