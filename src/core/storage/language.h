#pragma once
// The interface texts: built-in English, or a language file of language/ whose
// non-blank lines are the texts of positions 0, 1, 2, ...
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/line_file.h"

namespace mevro {

inline constexpr int kLanguageTextCount = 147;

// The built-in English text of a position (0..146); empty beyond.
std::string_view builtinText(int position);
// The shipped Russian text of a position (UTF-8); empty beyond.
std::string_view russianText(int position);

// The shipped language files, as Windows-1251 lines in position order.
Lines englishLanguageFile();
Lines russianLanguageFile();

// The language choice that names no file.
inline constexpr std::string_view kBuiltinLanguage = "English(Default)";

class LanguageTable {
 public:
  // Loads a language file: every non-blank line, unchanged, is the next position.
  // A file that cannot be read selects the built-in texts; nothing is reported.
  void load(const std::filesystem::path& file);
  void useBuiltin();

  bool builtin() const { return builtin_; }
  const Lines& entries() const { return entries_; }

  // The text (UTF-8) of a position: the place's own built-in English text while the
  // built-in texts are in use, else the loaded line. A position beyond the end of the
  // loaded file falls back to the built-in text.
  std::string text(int position, std::string_view builtinEnglish) const;
  std::string text(int position) const { return text(position, builtinText(position)); }

 private:
  Lines entries_;
  bool builtin_ = true;
};

}  // namespace mevro
