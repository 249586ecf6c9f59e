// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/record.h"

#include <cstdio>
#include <ctime>

namespace mevro {

std::optional<RecordFields> splitRecordFields(std::string_view line) {
  // Only the first three '*' split the line, so "a*d*p*x*y" gives address "a", date "d", picture
  // "p" and description "x*y".
  const auto p1 = line.find('*');
  if (p1 == std::string_view::npos) return std::nullopt;
  const auto p2 = line.find('*', p1 + 1);
  if (p2 == std::string_view::npos) return std::nullopt;
  const auto p3 = line.find('*', p2 + 1);
  if (p3 == std::string_view::npos) return std::nullopt;
  // Empty fields are allowed: "***" yields four empty views.
  return RecordFields{line.substr(0, p1), line.substr(p1 + 1, p2 - p1 - 1), line.substr(p2 + 1, p3 - p2 - 1),
                      line.substr(p3 + 1)};
}

std::optional<UrlRecord> splitRecord(std::string_view line) {
  const auto f = splitRecordFields(line);
  if (!f) return std::nullopt;
  // The views are copied into owned strings, so the record outlives the line.
  return UrlRecord{std::string(f->address), std::string(f->date), std::string(f->picture), std::string(f->description)};
}

std::string composeRecord(const UrlRecord& r) {
  std::string line;
  // The three separators are counted in the size.
  line.reserve(r.address.size() + r.date.size() + r.picture.size() + r.description.size() + 3);
  line += r.address;
  line += '*';
  line += r.date;
  line += '*';
  line += r.picture;
  line += '*';
  line += r.description;
  return line;
}

std::string flattenLineBreaks(std::string_view text) {
  std::string out(text);
  // Each CR and each LF becomes its own space, so CR LF turns into two spaces and the length never
  // changes.
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string formatStamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900 below; a month index of 2
  // prints as "03".
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string currentStamp() { return formatStamp(std::chrono::system_clock::now()); }

bool isBareFileName(std::string_view name) {
  // "." and ".." name folders, not files. Both kinds of separator and NUL are refused, so the name
  // cannot reach outside its folder.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace mevro
