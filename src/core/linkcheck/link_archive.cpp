// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linkcheck/link_archive.h"

#include <cctype>

#include "core/linkcheck/link_target.h"

namespace mevro {

namespace {

// Empty text does not count as digits, so a missing field fails.
bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// MM-DD-YYYY[ hh:mm:ss] as YYYYMMDD[hhmmss]; empty when it is not such a date.
std::string archiveStamp(std::string_view date) {
  // Only positions 2 and 5 must hold '-'; each field must be all digits, and a month or day of
  // "00" is refused. For example, "03-15-2004 10:20:30" gives "20040315102030".
  if (date.size() < 10 || date[2] != '-' || date[5] != '-') return {};
  const auto month = date.substr(0, 2), day = date.substr(3, 2), year = date.substr(6, 4);
  if (!digits(month) || !digits(day) || !digits(year) || month == "00" || day == "00") return {};
  std::string stamp = std::string(year) + std::string(month) + std::string(day);
  const auto time = date.substr(10);
  // The time is kept only when exactly " hh:mm:ss" follows the date, all digits; otherwise the day
  // alone is used, so "03-15-2004" gives "20040315".
  if (time.size() == 9 && time[0] == ' ' && time[3] == ':' && time[6] == ':') {
    const auto h = time.substr(1, 2), m = time.substr(4, 2), s = time.substr(7, 2);
    if (digits(h) && digits(m) && digits(s)) stamp += std::string(h) + std::string(m) + std::string(s);
  }
  return stamp;
}

}  // namespace

std::optional<std::string> archivedCopyAddress(std::string_view address, std::string_view date) {
  const LinkTarget target = linkTarget(address);
  // Files and unchecked addresses have no archived copy.
  if (target.kind != LinkTarget::Kind::Network) return std::nullopt;
  std::string out = "https://web.archive.org/web/";
  // With no readable date, the URL follows "/web/" directly.
  if (const std::string stamp = archiveStamp(date); !stamp.empty()) out += stamp + "/";
  out += target.url;
  return out;
}

}  // namespace mevro
