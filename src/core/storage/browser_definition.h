// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Browser definitions: which program opens a new browser window, the text that the
// browser's windows carry in their titles, and the two window-class paths to its page
// area and address box. Stored as brw/*.brw files of the data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/line_file.h"
#include "core/storage/outcome.h"

namespace mevro {

inline constexpr std::string_view kFrameMarker = "[Frame]";
inline constexpr std::string_view kUrlMarker = "[Url]";

struct BrowserDefinition {
  std::string name;         // shown to the user (raw Windows-1251 text)
  std::string program;      // program line: a path, or a program with its arguments
  std::string titleMarker;  // a browser window's title contains this text
  Lines framePath;          // "[Frame]" and the class steps to the page area
  Lines urlPath;            // normally "[Url]" and the class steps to the address box

  // True for a window title that carries the marker, whatever the case of either
  // (Latin and Cyrillic letters). An empty marker matches nothing.
  bool matchesTitle(std::string_view title) const;

  bool operator==(const BrowserDefinition&) const = default;
};

// Reads the path section lines (line 4 onwards) into the two paths: blank lines are
// skipped, "[Frame]" and "[Url]" (trimmed, exact case) switch sections, reading starts in
// the address section, and every kept line (markers included) is stored untrimmed.
void readPathSections(const Lines& lines, std::size_t from, BrowserDefinition& into);

// The lines of a .brw file: name, program, marker, the frame path, the address path.
Lines browserDefinitionLines(const BrowserDefinition& definition);

// Reads a .brw file into `definition`: both paths are cleared first; the name, program
// and marker keep their previous values when the file cannot be read. Line 3 is trimmed.
Outcome readBrowserDefinition(const std::filesystem::path& file, BrowserDefinition& definition);

// Writes the definition as a .brw file (replacing it).
Outcome writeBrowserDefinition(const std::filesystem::path& file, const BrowserDefinition& definition);

// The file names (with extension) of brw/*.brw, sorted by name. Empty for a missing folder.
Lines browserDefinitionFiles(const std::filesystem::path& browserDir);

// The first two lines of a .brw file: its name and its program line (trimmed). nullopt
// when the file cannot be read.
struct BrowserHead {
  std::string name;
  std::string program;
};
std::optional<BrowserHead> readBrowserHead(const std::filesystem::path& file);

}  // namespace mevro
