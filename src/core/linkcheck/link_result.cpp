// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linkcheck/link_result.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <vector>

#include "core/storage/safe_write.h"

namespace mevro {

namespace {

// Both lookups scan this table, so a state's name and its parsing stay paired; linkStateName falls
// back to "not-checked" for a value not in it.
constexpr std::array<std::pair<LinkState, std::string_view>, 8> kStateNames = {{
    {LinkState::Ok, "ok"},
    {LinkState::Moved, "moved"},
    {LinkState::Dead, "dead"},
    {LinkState::Error, "error"},
    {LinkState::Timeout, "timeout"},
    {LinkState::TlsError, "tls-error"},
    {LinkState::NotChecked, "not-checked"},
    {LinkState::Unreachable, "unreachable"},
}};

// Every line beginning with '#' is skipped on reading, so the heading never parses as a result.
constexpr std::string_view kHeading = "#Mevro link check results 1";

// A tab would split a field and CR or LF would end the line early, so entries holding one are left
// out of the file.
bool fitsOnALine(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

// The whole text must be the number: "12x", "" or " 12" give nullopt, and a leading '-' is
// accepted for signed types.
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view linkStateName(LinkState state) {
  for (const auto& [s, name] : kStateNames)
    if (s == state) return name;
  return "not-checked";
}

std::optional<LinkState> linkStateFromName(std::string_view name) {
  for (const auto& [s, n] : kStateNames)
    if (n == name) return s;
  return std::nullopt;
}

std::filesystem::path linkResultsFile(const DataFolder& folder) { return folder.file("linkcheck.txt"); }

// For example, 0 gives "1970-01-01T00:00:00Z"; strftime returns 0 when the text does not fit the
// buffer, and the result is then empty.
std::string formatUtcTime(std::int64_t unixTime) {
  const auto t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return std::string(buffer, n);
}

// The fixed positions of the separators are checked first, then each numeric part is parsed;
// timegm reads the fields as UTC, so the text that formatUtcTime writes parses back to the same
// seconds.
std::optional<std::int64_t> parseUtcTime(std::string_view text) {
  // YYYY-MM-DDThh:mm:ssZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z')
    return std::nullopt;
  const auto part = [&](std::size_t at, std::size_t n) { return parseNumber<int>(text.substr(at, n)); };
  const auto year = part(0, 4), month = part(5, 2), day = part(8, 2), hour = part(11, 2), minute = part(14, 2),
             second = part(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::tm tm{};
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  tm.tm_hour = *hour;
  tm.tm_min = *minute;
  tm.tm_sec = *second;
  return static_cast<std::int64_t>(timegm(&tm));
}

Lines formatLinkResults(const LinkResults& results) {
  // Pointers are sorted so the entries are not copied; sorting by address makes the file's order
  // independent of the hash order, and two writes of the same table give the same lines.
  std::vector<const LinkResults::value_type*> sorted;
  sorted.reserve(results.size());
  for (const auto& entry : results)
    if (fitsOnALine(entry.first) && fitsOnALine(entry.second.finalAddress)) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  Lines lines;
  lines.reserve(sorted.size() + 1);
  lines.emplace_back(kHeading);
  for (const auto* entry : sorted) {
    const LinkResult& r = entry->second;
    std::string line = entry->first;
    line += '\t';
    line += linkStateName(r.state);
    line += '\t';
    // The code is written in decimal, 0 when there was no answer.
    line += std::to_string(r.code);
    line += '\t';
    line += r.finalAddress;
    line += '\t';
    line += formatUtcTime(r.checkedAt);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The loop takes one field per tab and the last one when no tab is left. With three tabs, n stops
// at 4 and the line is skipped; with four or more, n reaches 5, and anything after a fifth tab is
// ignored.
LinkResults parseLinkResults(const Lines& lines) {
  LinkResults results;
  for (const auto& line : lines) {
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    std::array<std::string_view, 5> fields;
    std::size_t n = 0;
    for (; n < fields.size(); ++n) {
      const auto tab = rest.find('\t');
      fields[n] = rest.substr(0, tab);
      if (tab == std::string_view::npos) {
        ++n;
        break;
      }
      rest.remove_prefix(tab + 1);
    }
    if (n != fields.size() || fields[0].empty()) continue;
    const auto state = linkStateFromName(fields[1]);
    const auto code = parseNumber<long>(fields[2]);
    const auto when = parseUtcTime(fields[4]);
    // A line whose state name, code or time does not parse is skipped alone, so one damaged line
    // costs only its own entry.
    if (!state || !code || !when) continue;
    // A later line for the same address replaces an earlier one.
    results[std::string(fields[0])] = LinkResult{*state, *code, std::string(fields[3]), *when};
  }
  return results;
}

LinkResults loadLinkResults(const DataFolder& folder) {
  const auto lines = readLines(linkResultsFile(folder));
  // A file that is missing and one that cannot be read both give an empty table.
  if (!lines) return {};
  return parseLinkResults(*lines);
}

Outcome saveLinkResults(const DataFolder& folder, const LinkResults& results) {
  const auto path = linkResultsFile(folder);
  // Owner-only: the file tells which pages the user keeps.
  if (!writeLinesAtomic(path, formatLinkResults(results), ownerOnlyWrite()))
    return Outcome::failure(writeErrorMessage(path));
  return Outcome::success();
}

}  // namespace mevro
