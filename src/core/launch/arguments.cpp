// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/arguments.h"

#include "core/storage/codepage.h"

namespace mevro {

std::optional<Arguments> splitArguments(std::string_view line) {
  Arguments words;
  std::string word;
  bool inWord = false;
  enum class Quote { None, Single, Double } quote = Quote::None;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    switch (quote) {
      case Quote::Single:
        if (c == '\'')
          quote = Quote::None;
        else
          word += c;
        // The continue skips the blank and word-start handling below, so blanks inside quotes stay
        // in the word.
        continue;
      case Quote::Double:
        if (c == '"') {
          quote = Quote::None;
        } else if (c == '\\' && i + 1 < line.size() &&
                   (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' || line[i + 1] == '`')) {
          // Only these four characters can be escaped. Any other backslash is kept, so "a\b" stays
          // a\b.
          word += line[++i];
        } else {
          word += c;
        }
        continue;
      case Quote::None: break;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    // A quote also starts a word, so `a '' b` gives three words, the middle one empty.
    inWord = true;
    if (c == '\'') {
      quote = Quote::Single;
    } else if (c == '"') {
      quote = Quote::Double;
    } else if (c == '\\') {
      // A lone backslash at the very end of the line is dropped.
      if (i + 1 < line.size()) word += line[++i];
    } else {
      word += c;
    }
  }
  if (quote != Quote::None) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::optional<Arguments> programArguments(std::string_view line,
                                          const std::function<bool(const std::string&)>& isFile) {
  const std::string whole(trimSpaces(line));
  if (whole.empty()) return std::nullopt;
  // The whole trimmed line is tried as a file before splitting, so a path holding blanks stays one
  // word.
  if (isFile && isFile(whole)) return Arguments{whole};
  auto words = splitArguments(whole);
  if (!words || words->empty()) return std::nullopt;
  return words;
}

std::string programOf(std::string_view line, const std::function<bool(const std::string&)>& isFile) {
  auto words = programArguments(line, isFile);
  // When the line gives no words, the trimmed line itself is taken as the program.
  if (!words) return std::string(trimSpaces(line));
  return words->front();
}

}  // namespace mevro
