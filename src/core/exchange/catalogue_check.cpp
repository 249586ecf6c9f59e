// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/catalogue_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_set>

#include "core/exchange/browser_bookmarks.h"
#include "core/secret/keystream.h"
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/storage/codepage.h"
#include "core/storage/journal.h"
#include "core/storage/line_file.h"
#include "core/storage/preferences.h"
#include "core/storage/record.h"
#include "core/sync/conflict_copies.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

std::string fileName(const fs::path& p) { return decode(p.filename().string()); }

// The Sections marked secret in section.rin, read with the key word of the settings (no
// password needed). A section.rin that exists but cannot be read hides which ones are:
// every Section then counts as secret, so that the report shows nothing of any.
std::vector<bool> secretSections(const DataFolder& folder, int count) {
  std::vector<bool> secret(static_cast<std::size_t>(std::max(count, 0)) + 1, false);
  Preferences prefs;
  (void)prefs.read(folder);
  KeystreamGenerator generator;
  const auto flags = readProtectionFlags(folder, generator, SecretWords::from(prefs.options).key);
  const bool unknown = !flags && !isMissingFile(folder.protectionFile());
  for (int n = 1; n <= count; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    secret[static_cast<std::size_t>(n)] = unknown || (flags && i < flags->size() && (*flags)[i] == "1");
  }
  return secret;
}

// Group and other permission bits that let other users read `path` (a folder: list or
// enter it); 0 when there are none or it cannot be looked at.
unsigned openToOthers(const fs::path& path, bool folder) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  const unsigned bits = folder ? (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH) : (S_IRGRP | S_IROTH);
  return (st.st_mode & bits) ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

std::string octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

// A secret Section's problems name its file and line only: no address and no picture name
// of its records appears without the password.
void checkSectionFile(const DataFolder& folder, int n, const std::string& caption, bool secret, CheckReport& report,
                      std::unordered_set<std::string>& named) {
  const fs::path path = folder.sectionFile(n);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    report.problems.push_back(fileName(path) + " is missing (Section " + std::to_string(n) + " \"" + decode(caption) +
                              "\")");
    return;
  }
  const auto lines = readLines(path);
  if (!lines) {
    report.problems.push_back(fileName(path) + " cannot be read");
    return;
  }
  const std::string shown = fileName(path);
  if (secret) {
    if (const unsigned mode = openToOthers(path, false))
      report.problems.push_back(shown + " holds a secret Section but other users may read it (permissions " +
                                octal(mode) + "; chmod 600 makes it yours alone)");
  }
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (isBlank(line) || isHeader(line)) continue;
    ++report.records;
    const std::string where = shown + " line " + std::to_string(i + 1);
    const auto record = splitRecord(line);
    if (!record) {
      report.problems.push_back(where + ": the record cannot be split (fewer than three *)");
      continue;
    }
    if (record->picture.empty()) continue;
    const auto picture = folder.picturePath(record->picture);
    if (!picture) {
      report.problems.push_back(
          where +
          (secret ? std::string(": the picture name") : ": the picture name \"" + decode(record->picture) + "\"") +
          " is not a file name of image/");
      continue;
    }
    named.insert(record->picture);
    if (!fs::is_regular_file(*picture, ec))
      report.problems.push_back(where + ": the picture " + (secret ? std::string() : decode(record->picture) + " ") +
                                "is missing from image/");
  }
}

}  // namespace

CheckReport checkDataFolder(const DataFolder& folder) {
  CheckReport report;
  std::error_code ec;

  // What a crash left: a change of several files not yet finished (the next start of the
  // window or of a command finishes it) and temporaries of interrupted writes.
  if (const std::string change = unfinishedChange(folder); !change.empty()) {
    if (const std::string elsewhere = unfinishedChangeElsewhere(folder); !elsewhere.empty())
      report.problems.push_back("An interrupted change made on another computer (machine " + elsewhere +
                                ") is not finished yet (" + change + ", " + std::string(kJournalFileName) +
                                "); only that computer finishes it, never this one");
    else
      report.problems.push_back("An interrupted change is not finished yet (" + change + ", " +
                                std::string(kJournalFileName) + "); the next start in this folder finishes it");
  }
  for (const auto& name : leftoverTemporaries(folder))
    report.problems.push_back(decode(name) + " is a temporary file left by an interrupted write");
  for (const auto& copy : staleBrowserCopies())
    report.problems.push_back(copy.string() +
                              " is a private copy of browser bookmarks left by an interrupted import; "
                              "the next browser import removes it");
  // The other side of a file that two computers changed at once, put beside it by a sync
  // tool; pictures among them are not counted again as pictures no record names.
  std::set<std::string> conflictCopies;
  for (const auto& copy : findConflictCopies(folder)) {
    conflictCopies.insert(copy.name);
    report.problems.push_back(decode(copy.name) + " is a copy of " + decode(copy.original) + " that " + copy.tool +
                              " made when two computers changed it at the same time (" + copy.when +
                              "); mevro-cli conflicts lists such copies");
  }

  // The index: its count and captions.
  std::vector<std::string> captions;
  const fs::path index = folder.indexFile();
  const auto indexLines = readLines(index);
  if (!indexLines || indexLines->empty()) {
    report.problems.push_back(fileName(index) + " cannot be read");
  } else {
    const double count = numericValue((*indexLines)[0]);
    // The window always builds tab 1 from line 2, whatever the count says.
    report.sections = count >= 1 ? static_cast<int>(std::min(count, 32767.0)) : 1;
    if (count < 1)
      report.problems.push_back(fileName(index) + " gives \"" + decode(trimSpaces((*indexLines)[0])) +
                                "\" as the number of Sections; Mevro shows one Section");
    for (int i = 1; i <= report.sections && static_cast<std::size_t>(i) < indexLines->size(); ++i)
      captions.push_back((*indexLines)[static_cast<std::size_t>(i)]);
    if (static_cast<int>(captions.size()) < report.sections)
      report.problems.push_back(fileName(index) + " names " + std::to_string(report.sections) + " Sections but holds " +
                                std::to_string(captions.size()) + " captions");
  }

  // Who else may read the folder.
  if (const unsigned mode = openToOthers(folder.root(), true))
    report.problems.push_back("The data folder " + displayPath(folder.root()) +
                              " may be read by other users (permissions " + octal(mode) +
                              "; chmod 700 makes it yours alone)");

  // The Section files of the index, their records and the pictures they name.
  std::unordered_set<std::string> named;
  const std::vector<bool> secret = secretSections(folder, report.sections);
  for (int n = 1; n <= report.sections; ++n)
    checkSectionFile(
        folder, n,
        static_cast<std::size_t>(n) <= captions.size() ? captions[static_cast<std::size_t>(n - 1)] : std::string(),
        secret[static_cast<std::size_t>(n)], report, named);

  // Section files that no tab owns, and the scratch file of a Section move.
  std::set<std::string> strays;
  bool scratchLeft = false;
  for (fs::directory_iterator it(folder.root(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string lower = name;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (lower == "vklx.raz") {
      scratchLeft = true;
      continue;
    }
    const auto number = sectionFileNumber(name);
    if (number && (*number < 1 || *number > report.sections)) strays.insert(name);
  }
  for (const auto& name : strays)
    report.problems.push_back(decode(name) + " belongs to no Section (" + fileName(index) + " names " +
                              std::to_string(report.sections) + ")");
  if (scratchLeft)
    report.problems.push_back(fileName(folder.scratchSectionFile()) +
                              " is left over from an interrupted Section move or delete");

  // Pictures that no record names.
  const fs::path images = folder.imageDir();
  std::set<std::string> unnamed;
  for (fs::directory_iterator it(images, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    ++report.pictures;
    const std::string name = it->path().filename().string();
    if (!named.count(name) && !conflictCopies.count(images.filename().string() + "/" + name)) unnamed.insert(name);
  }
  for (const auto& name : unnamed) report.problems.push_back("image/" + decode(name) + " is named by no record");
  return report;
}

}  // namespace mevro
