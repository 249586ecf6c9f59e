// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/conflict_copies.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mevro {
namespace fs = std::filesystem;

namespace {

// True only when each of the `count` characters from `from` on is a decimal digit; a range running
// past the end is false instead of reading beyond it. The cast to unsigned char keeps std::isdigit
// defined for bytes above 127.
bool digits(std::string_view s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// A date "YYYYMMDD" and a time "HHMMSS" (or none) as "YYYY-MM-DD HH:MM:SS".
std::string stamp(std::string_view d, std::string_view t) {
  // The date must hold at least 8 characters and a given time at least 6; every caller has checked
  // them with digits() first. Example: "12345678" and "123456" give "1234-56-78 12:34:56".
  std::string out = std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" + std::string(d.substr(6, 2));
  if (!t.empty())
    out += " " + std::string(t.substr(0, 2)) + ":" + std::string(t.substr(2, 2)) + ":" + std::string(t.substr(4, 2));
  return out;
}

// Turns "YYYY-MM-DD" back into the "YYYYMMDD" form that stamp() takes.
std::string undashed(std::string_view date) {
  std::string out;
  for (char c : date)
    if (c != '-') out += c;
  return out;
}

// "YYYY-MM-DD" at the start of `s`.
bool dashedDate(std::string_view s) {
  // The size test comes first, so s[4] and s[7] are only read when they exist.
  return s.size() >= 10 && digits(s, 0, 4) && s[4] == '-' && digits(s, 5, 2) && s[7] == '-' && digits(s, 8, 2);
}

// The name split at its last dot: ("Vkl3", ".raz"); no extension when there is no dot
// after the first character.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  // Example: "Vkl3.raz" splits into "Vkl3" and ".raz"; ".raz" has its only dot at position 0, so
  // it stays whole with no extension.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::optional<ConflictCopy> syncthing(std::string_view stem, std::string_view ext) {
  // <stem>.sync-conflict-YYYYMMDD-HHMMSS-<device>
  static constexpr std::string_view kMark = ".sync-conflict-";
  // The last mark in the stem counts; a mark at position 0 would leave an empty original name.
  const auto at = stem.rfind(kMark);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view rest = stem.substr(at + kMark.size());
  // The rest must be 8 digits, '-', 6 digits, '-' and then the device, so 17 characters is the
  // least, with a one-character device.
  if (rest.size() < 17 || !digits(rest, 0, 8) || rest[8] != '-' || !digits(rest, 9, 6) || rest[15] != '-')
    return std::nullopt;
  // A device part that is empty or holds anything but letters and digits rejects the name.
  const std::string_view device = rest.substr(16);
  if (device.empty() ||
      !std::all_of(device.begin(), device.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  // The name is left empty here; conflictCopyOf fills it in for whichever form matched.
  return ConflictCopy{
      {}, std::string(stem.substr(0, at)) + std::string(ext), "Syncthing", stamp(rest.substr(0, 8), rest.substr(9, 6))};
}

std::optional<ConflictCopy> nextcloudOld(std::string_view stem, std::string_view ext) {
  // <stem>_conflict-YYYYMMDD-HHMMSS
  static constexpr std::string_view kMark = "_conflict-";
  const auto at = stem.rfind(kMark);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view rest = stem.substr(at + kMark.size());
  // Exactly 15 characters: nothing may follow the time.
  if (rest.size() != 15 || !digits(rest, 0, 8) || rest[8] != '-' || !digits(rest, 9, 6)) return std::nullopt;
  return ConflictCopy{
      {}, std::string(stem.substr(0, at)) + std::string(ext), "Nextcloud", stamp(rest.substr(0, 8), rest.substr(9, 6))};
}

std::optional<ConflictCopy> bracketed(std::string_view stem, std::string_view ext) {
  // <stem> (…) with the bracket closing the stem
  if (stem.empty() || stem.back() != ')') return std::nullopt;
  const auto open = stem.rfind(" (");
  if (open == std::string_view::npos || open == 0) return std::nullopt;
  // The text between " (" and the closing ")": the stem's length minus open+2, minus 1 for the
  // bracket.
  const std::string_view inside = stem.substr(open + 2, stem.size() - open - 3);
  const std::string original = std::string(stem.substr(0, open)) + std::string(ext);
  // Nextcloud: "conflicted copy [<user> ]YYYY-MM-DD HHMMSS"
  static constexpr std::string_view kNextcloud = "conflicted copy ";
  // After "conflicted copy " there must be room for the 17 characters of "YYYY-MM-DD HHMMSS".
  if (inside.substr(0, kNextcloud.size()) == kNextcloud && inside.size() >= kNextcloud.size() + 17) {
    const std::string_view tail = inside.substr(inside.size() - 17);
    // Either the stamp follows the prefix directly, or a user part precedes it, separated by a
    // space at inside[size - 18].
    if (dashedDate(tail) && tail[10] == ' ' && digits(tail, 11, 6) &&
        (inside.size() == kNextcloud.size() + 17 || inside[inside.size() - 18] == ' '))
      return ConflictCopy{{}, original, "Nextcloud", stamp(undashed(tail.substr(0, 10)), tail.substr(11, 6))};
  }
  // Dropbox: "<name>'s conflicted copy YYYY-MM-DD"
  static constexpr std::string_view kDropbox = "'s conflicted copy ";
  // Strictly greater, so at least one character of the name stands before "'s".
  if (inside.size() > kDropbox.size() + 10) {
    const std::string_view date = inside.substr(inside.size() - 10);
    // The mark must sit directly before the 10-character date.
    const std::string_view mark = inside.substr(inside.size() - 10 - kDropbox.size(), kDropbox.size());
    if (mark == kDropbox && dashedDate(date)) return ConflictCopy{{}, original, "Dropbox", std::string(date)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ConflictCopy> conflictCopyOf(std::string_view fileName) {
  // Only bare names are matched; a slash means a path.
  if (fileName.empty() || fileName.find('/') != std::string_view::npos) return std::nullopt;
  const auto [stem, ext] = splitExtension(fileName);
  // The forms are tried in a fixed order, and the first match wins.
  std::optional<ConflictCopy> copy = syncthing(stem, ext);
  if (!copy) copy = nextcloudOld(stem, ext);
  if (!copy) copy = bracketed(stem, ext);
  // A file without an extension: the tools put their mark at the end of the whole name.
  if (!copy && !ext.empty()) {
    copy = syncthing(fileName, {});
    if (!copy) copy = nextcloudOld(fileName, {});
    if (!copy) copy = bracketed(fileName, {});
  }
  // Set after every attempt, so the result of any form carries the bare name.
  if (copy) copy->name = std::string(fileName);
  return copy;
}

std::vector<ConflictCopy> findConflictCopies(const DataFolder& folder) {
  std::vector<ConflictCopy> found;
  // The empty kind stands for the data folder itself.
  for (const char* kind : {"", "image", "language", "brw"}) {
    // A subfolder is looked up with findIgnoringCase, so its name on disk may differ in case.
    const fs::path dir = *kind ? findIgnoringCase(folder.root(), kind) : folder.root();
    struct stat st {};
    // lstat does not follow links, so a missing subfolder, a file or a symlink to a folder is
    // skipped.
    if (*kind && (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) continue;
    // The prefix uses the folder's name as found on disk.
    const std::string prefix = *kind ? dir.filename().string() + "/" : std::string();
    std::error_code ec;
    // The error_code overloads end that folder's listing quietly on an error instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      auto copy = conflictCopyOf(it->path().filename().string());
      if (!copy) continue;
      // A copy of a copy: its original is the file the first copy was made of.
      for (int depth = 0; depth < 16; ++depth) {
        const auto earlier = conflictCopyOf(copy->original);
        if (!earlier) break;
        copy->original = earlier->original;
      }
      // The prefix is added only after the chain walk, because conflictCopyOf rejects any name
      // holding '/'.
      copy->name = prefix + copy->name;
      copy->original = prefix + copy->original;
      found.push_back(std::move(*copy));
    }
  }
  // The sort compares whole prefixed names, so files of the data folder and of its subfolders mix
  // by plain string order.
  std::sort(found.begin(), found.end(), [](const ConflictCopy& a, const ConflictCopy& b) { return a.name < b.name; });
  return found;
}

}  // namespace mevro
