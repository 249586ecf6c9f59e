// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reports of the loaded Section: Report.htm (Subsections as a numbered list, records as
// links) and Report.txt (a plain list), written whole into the data folder in
// Windows-1251 and opened with the desktop's handler by the caller.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/catalogue.h"
#include "core/storage/line_list.h"

namespace mevro {

enum class ReportKind { Html, Text };

// The address of the program's home page, named in the last lines of Report.htm.
inline constexpr std::string_view kHomePageAddress = "https://mevro.example.org/";

// &, <, >, " as entities; every other byte as it stands.
std::string escapeHtml(std::string_view text);
// Whether an address may become a link in a page: http, https, ftp, mailto and file
// only (scheme compared ignoring case). Anything else (javascript:, data:...) is text.
bool isLinkableAddress(std::string_view address);

struct ReportText {
  std::string content;
  // False when a record line could not be split: the content ends before it.
  bool complete = true;
};

// The report of a Section's lines under its caption; `date` is MM-DD-YYYY.
ReportText htmlReport(std::string_view caption, const LineList& lines, std::string_view date);
ReportText textReport(std::string_view caption, const LineList& lines);

// data folder + Report.htm / Report.txt
std::filesystem::path reportFile(const DataFolder& folder, ReportKind kind);

// Writes the report of the loaded Section to `file`. A record line that cannot be split
// ends the report there: what came before is written and the outcome is a failure with
// no message (the report is then not opened). Refused while the Section is locked.
Outcome writeReport(const Catalogue& catalogue, ReportKind kind, const std::filesystem::path& file);

}  // namespace mevro
