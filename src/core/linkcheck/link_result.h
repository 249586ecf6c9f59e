// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a link check found out about one address, and the file of the data folder that
// keeps those results between runs (one line per address; the catalogue's own files
// stay as they are).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/storage/data_folder.h"
#include "core/storage/line_file.h"
#include "core/storage/outcome.h"

namespace mevro {

enum class LinkState {
  Ok,          // the page answers (2xx) at its own address
  Moved,       // it answers at another address after redirects
  Dead,        // the server says the page is not there (404, 410), a missing file
  Error,       // any other 4xx/5xx, a redirect loop, an address the client cannot use
  Timeout,     // no answer within the time allowed (results of older checks only)
  TlsError,    // the secure connection failed (certificate, handshake)
  NotChecked,  // mailto: and anything that is not http, https, ftp or a file
  // No server could be asked: the name does not resolve, the connection is refused or
  // reset, or nothing answers in time. Says nothing about the page itself.
  Unreachable,
};

// The state's name in tables and in the results file: ok, moved, dead, error, timeout,
// tls-error, not-checked, unreachable. A program that knows only the older names skips
// the lines of a newer one (it reads the file line by line).
std::string_view linkStateName(LinkState state);
std::optional<LinkState> linkStateFromName(std::string_view name);

// ok and not-checked need nothing from the user; every other state does.
inline bool needsAttention(LinkState state) { return state != LinkState::Ok && state != LinkState::NotChecked; }

struct LinkResult {
  LinkState state = LinkState::NotChecked;
  long code = 0;               // HTTP status (or FTP reply) of the last answer; 0 without one
  std::string finalAddress;    // where redirects led (ASCII, percent-encoded); empty without redirects
  std::int64_t checkedAt = 0;  // Unix time of the check

  bool operator==(const LinkResult&) const = default;
};

// Results by address (the address as stored in the Section file, Windows-1251).
using LinkResults = std::unordered_map<std::string, LinkResult>;

// The results file of a data folder.
std::filesystem::path linkResultsFile(const DataFolder& folder);

// The lines of the results file: a heading, then address, state, code, final address and
// time (UTC, ISO 8601), tab-separated, sorted by address. Addresses that a line cannot
// hold (tab, CR, LF) are left out.
Lines formatLinkResults(const LinkResults& results);
// Reads those lines; lines it does not understand are skipped, so a damaged file loses
// only its damaged lines.
LinkResults parseLinkResults(const Lines& lines);

// The results kept in the folder; none when the file is missing or unreadable.
LinkResults loadLinkResults(const DataFolder& folder);
// Writes them through the safe write, readable by the owner only (also a file that was
// readable by others): a kill leaves the old file or the new one.
Outcome saveLinkResults(const DataFolder& folder, const LinkResults& results);

// Seconds since 1970 as "YYYY-MM-DDThh:mm:ssZ", and back (nullopt for anything else).
std::string formatUtcTime(std::int64_t unixTime);
std::optional<std::int64_t> parseUtcTime(std::string_view text);

}  // namespace mevro
