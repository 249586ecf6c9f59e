// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language list of the configuration dialog: the built-in English first, then the
// files of language/.
#include <filesystem>

#include "core/storage/line_file.h"

namespace mevro {

// "English(Default)" and the names of language/*.lng, sorted by name.
Lines languageEntries(const std::filesystem::path& languageDir);

// The message of "Edit" for the built-in entry, which has no file.
inline constexpr const char* kNotEditable = "Не редактируется!";

}  // namespace mevro
