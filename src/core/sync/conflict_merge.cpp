// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/conflict_merge.h"

#include <cstdlib>
#include <map>

#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

// Lowers ASCII letters only, so "Image/..." and "image/..." compare alike whatever case the folder
// has on disk.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

std::vector<CopyMerge> planCopyMerges(const DataFolder& folder, int sections, const std::function<bool(int)>& secret) {
  std::vector<CopyMerge> plan;
  // Each Section's lines as the copies joined so far leave them.
  std::map<int, Lines> current;
  auto linesOf = [&](int n) -> const Lines* {
    auto it = current.find(n);
    if (it == current.end()) {
      // A file that cannot be read is not cached, so it is read again for each later copy.
      auto read = readLines(folder.sectionFile(n));
      if (!read) return nullptr;
      it = current.emplace(n, std::move(*read)).first;
    }
    return &it->second;
  };
  for (auto& copy : findConflictCopies(folder)) {
    CopyMerge item{std::move(copy), 0, {}, {}};
    const std::string original = lower(item.copy.original);
    // A copy whose original gives no section file number is left with a note and is never read.
    if (!sectionFileNumber(item.copy.original)) {
      if (original.rfind("image/", 0) == 0)
        item.note = "a picture: both pictures are kept";
      else
        item.note =
            "not joined line by line: keep one whole file (rename the one you want to " + item.copy.original + ")";
      plan.push_back(std::move(item));
      continue;
    }
    const auto copyLines = readLines(folder.root() / item.copy.name);
    if (!copyLines) {
      item.note = "cannot be read";
      plan.push_back(std::move(item));
      continue;
    }
    // Starting at 0 means a likeness of 0 never picks a Section; on a tie the lower Section number
    // stays, as only a strictly greater value replaces it.
    double best = 0;
    for (int n = 1; n <= sections; ++n) {
      // Secret Sections are never compared, so their copies end with section 0 and the note below.
      if (secret(n)) continue;
      const Lines* lines = linesOf(n);
      if (!lines) continue;
      const double likeness = subsectionLikeness(*copyLines, *lines);
      if (likeness > best) {
        best = likeness;
        item.section = n;
      }
    }
    if (!item.section) {
      item.note =
          "shares no Subsection name with an open Section (a secret Section's copy is joined only with its "
          "password)";
      plan.push_back(std::move(item));
      continue;
    }
    // No ancestor is passed, so the union is made; the Section's current lines are "ours" and give
    // the order, and the copy is "theirs".
    item.merge = mergeSectionLines(std::nullopt, current[item.section], *copyLines);
    // Stored so the next copy of this Section builds on it, and each plan item holds the lines as
    // they stand after it.
    current[item.section] = item.merge.lines;
    plan.push_back(std::move(item));
  }
  return plan;
}

FolderChange::Result applyCopyMerges(const DataFolder& folder, const std::vector<CopyMerge>& plan,
                                     const fs::path& keepDir) {
  // For each Section, the lines of its last joined copy, which already include every earlier copy
  // of it.
  std::map<int, const Lines*> last;
  for (const auto& item : plan)
    if (item.section) last[item.section] = &item.merge.lines;
  // When nothing is joined, nothing is written and no keep folder is made.
  if (last.empty()) return {};
  // The copies go where the user can get them back before they leave the folder.
  if (!createPrivateFolder(keepDir)) return {FolderChange::State::Undone, writeErrorMessage(keepDir)};
  FolderChange change(folder, "join conflict copies");
  for (const auto& item : plan) {
    if (!item.section) continue;
    const fs::path from = folder.root() / item.copy.name;
    const auto bytes = readFile(from);
    if (!bytes) return {FolderChange::State::Undone, readErrorMessage(from)};
    fs::path kept = keepDir / fs::path(item.copy.name).filename();
    // The first free name among "x", "2-x", "3-x" and so on; symlink_status counts a dangling link
    // as taken.
    for (int k = 2; fs::exists(fs::symlink_status(kept)); ++k)
      kept = keepDir / (std::to_string(k) + "-" + fs::path(item.copy.name).filename().string());
    // Each copy is read and written to the keep folder before change.run(); any failure returns
    // Undone before the change runs.
    if (!writeFileAtomic(kept, *bytes, ownerOnlyWrite())) return {FolderChange::State::Undone, writeErrorMessage(kept)};
    change.setAside(item.copy.name);
  }
  // Each joined Section file is written once, with its final lines.
  for (const auto& [n, lines] : last) change.write(folder.sectionFile(n).filename().string(), joinLines(*lines));
  return change.run();
}

fs::path mergedCopiesFolder() {
  // XDG_STATE_HOME counts only when it is an absolute path.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return fs::path(state) / "mevro/merged";
  const char* home = std::getenv("HOME");
  // With HOME unset or empty, /tmp stands in for it.
  return fs::path(home && *home ? home : "/tmp") / ".local/state/mevro/merged";
}

}  // namespace mevro
