// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A URL record: address*date*picture*description on one line of a Section file.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace mevro {

struct UrlRecord {
  std::string address;
  std::string date;         // MM-DD-YYYY hh:mm:ss
  std::string picture;      // bare file name in image/, or empty
  std::string description;  // the rest of the line; may contain '*'

  bool operator==(const UrlRecord&) const = default;
};

// True for a Subsection header: the line as it stands begins with '#'.
inline bool isHeader(std::string_view line) { return !line.empty() && line.front() == '#'; }
// The Subsection name of a header line (everything after the '#').
inline std::string_view headerName(std::string_view line) { return line.substr(1); }
inline std::string makeHeader(std::string_view name) { return "#" + std::string(name); }
// True when a record with this address would be read back as a Subsection header (its
// line would begin with '#'): such an address is refused where it is typed and skipped
// where it is imported, so a record never turns into a header and never moves the records
// after it under a new Subsection. Leading blanks keep a line a record.
inline bool addressReadsAsHeader(std::string_view address) { return isHeader(address); }

// The four fields of a record line as views into it.
struct RecordFields {
  std::string_view address;
  std::string_view date;
  std::string_view picture;
  std::string_view description;
};

// Splits a record line at its first three '*'; nullopt when it has fewer than three.
std::optional<RecordFields> splitRecordFields(std::string_view line);
std::optional<UrlRecord> splitRecord(std::string_view line);

// The record line: address, '*', date, '*', picture, '*', description.
std::string composeRecord(const UrlRecord& record);

// Replaces every CR and LF by one space (addresses and descriptions are single lines).
std::string flattenLineBreaks(std::string_view text);

// The date field for a moment in local time: MM-DD-YYYY hh:mm:ss.
std::string formatStamp(std::chrono::system_clock::time_point when);
std::string currentStamp();

// A bare file name, never a path: what a name from a file or setting must be before it is
// opened inside one of the data folder's folders.
bool isBareFileName(std::string_view name);
// A picture name that may be opened or deleted: a bare file name.
inline bool isSafePictureName(std::string_view name) { return isBareFileName(name); }

}  // namespace mevro
