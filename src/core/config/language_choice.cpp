// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/language_choice.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/storage/language.h"

namespace fs = std::filesystem;

namespace mevro {

// Builds the language choice list: it reads languageDir and keeps regular files whose extension is
// ".lng" in any letter case. Their file names are sorted bytewise and placed after
// kBuiltinLanguage, which always comes first. If the folder cannot be read, or an error stops the
// walk, the result is the built-in entry followed by the files gathered before the error.
Lines languageEntries(const fs::path& languageDir) {
  Lines files;
  std::error_code ec;
  for (fs::directory_iterator it(languageDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".lng" && it->is_regular_file(ec)) files.push_back(it->path().filename().string());
  }
  std::sort(files.begin(), files.end());
  Lines entries{std::string(kBuiltinLanguage)};
  entries.insert(entries.end(), files.begin(), files.end());
  return entries;
}

}  // namespace mevro
