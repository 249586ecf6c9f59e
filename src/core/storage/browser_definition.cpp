// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/browser_definition.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/storage/codepage.h"
#include "core/storage/data_folder.h"
#include "core/storage/safe_write.h"

namespace fs = std::filesystem;

namespace mevro {

// Both strings are folded on each call, so the marker is stored in its original case.
bool BrowserDefinition::matchesTitle(std::string_view title) const {
  return !titleMarker.empty() && foldCase(title).find(foldCase(titleMarker)) != std::string::npos;
}

// Lines before any marker go to the address path. Each marker line is stored in the list it
// selects. For example, "[Frame]", "A", "[Url]", "B" gives the frame path {"[Frame]","A"} and the
// address path {"[Url]","B"}.
void readPathSections(const Lines& lines, std::size_t from, BrowserDefinition& into) {
  Lines* target = &into.urlPath;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string_view trimmed = trimSpaces(line);
    if (trimmed.empty()) continue;
    if (trimmed == kFrameMarker)
      target = &into.framePath;
    else if (trimmed == kUrlMarker)
      target = &into.urlPath;
    target->push_back(line);
  }
}

// No markers are added here. When read back, the address lines stay in the address path only if
// that list starts with "[Url]" or the frame path is empty.
Lines browserDefinitionLines(const BrowserDefinition& definition) {
  Lines lines{definition.name, definition.program, definition.titleMarker};
  lines.insert(lines.end(), definition.framePath.begin(), definition.framePath.end());
  lines.insert(lines.end(), definition.urlPath.begin(), definition.urlPath.end());
  return lines;
}

// Reading starts the paths at index 3 even for a shorter file, in which case the loop adds
// nothing. The name and program are kept untrimmed.
Outcome readBrowserDefinition(const fs::path& file, BrowserDefinition& definition) {
  definition.framePath.clear();
  definition.urlPath.clear();
  auto lines = readLines(file);
  if (!lines) return Outcome::failure(readErrorMessage(file));
  if (lines->size() > 0) definition.name = (*lines)[0];
  if (lines->size() > 1) definition.program = (*lines)[1];
  if (lines->size() > 2) definition.titleMarker = std::string(trimSpaces((*lines)[2]));
  readPathSections(*lines, 3, definition);
  return Outcome::success();
}

// The result of creating the folder is not checked; a folder that is still missing shows up as the
// write error.
Outcome writeBrowserDefinition(const fs::path& file, const BrowserDefinition& definition) {
  createPrivateFolder(file.parent_path());
  if (!writeLinesAtomic(file, browserDefinitionLines(definition))) return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

// The extension match ignores case, so "X.BRW" is listed. An error while iterating ends the
// listing with the names gathered so far.
Lines browserDefinitionFiles(const fs::path& browserDir) {
  Lines names;
  std::error_code ec;
  for (fs::directory_iterator it(browserDir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".brw" || !it->is_regular_file(ec)) continue;
    names.push_back(p.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<BrowserHead> readBrowserHead(const fs::path& file) {
  auto lines = readLines(file);
  if (!lines) return std::nullopt;
  BrowserHead head;
  if (lines->size() > 0) head.name = (*lines)[0];
  // Here the program line is trimmed, unlike in readBrowserDefinition.
  if (lines->size() > 1) head.program = std::string(trimSpaces((*lines)[1]));
  return head;
}

}  // namespace mevro
