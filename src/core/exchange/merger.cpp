// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/merger.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/linkcheck/link_plan.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"

namespace mevro {

namespace {

// The address of a line for the duplicate test: the text before its first '*' (the whole
// line when it has none), in lower case.
std::string addressKey(const std::string& line) {
  const auto star = line.find('*');
  return foldCase(std::string_view(line).substr(0, star));
}

}  // namespace

// The left list is seen as a row of units: its own lines, then the headers appended from
// the right. Records of the right are only ever inserted right after the anchor, which is
// the first line or a header, so each unit keeps the records inserted after it; the final
// list is every unit's line followed by its inserted records, newest first. A search
// "from the anchor to the end" then covers exactly the units from the anchor's on, so the
// address index keeps, per address, the last unit holding a record with it.
Lines mergeLines(const Lines& left, const Lines& right, MergeCounts* counts) {
  std::vector<const std::string*> units;
  units.reserve(left.size());
  std::unordered_map<std::string, std::size_t> headerUnit;
  std::unordered_map<std::string, std::size_t> lastAddressUnit;
  headerUnit.reserve(64);
  lastAddressUnit.reserve(left.size() + right.size());
  for (const auto& line : left) {
    const std::size_t u = units.size();
    units.push_back(&line);
    if (isHeader(line))
      headerUnit.emplace(foldCase(line), u);
    else
      lastAddressUnit[addressKey(line)] = u;
  }
  std::vector<std::vector<const std::string*>> inserted(units.size());

  MergeCounts local;
  std::size_t anchor = 0;
  for (const auto& line : right) {
    if (isHeader(line)) {
      const auto [it, isNew] = headerUnit.emplace(foldCase(line), units.size());
      if (isNew) {
        units.push_back(&line);
        inserted.emplace_back();
        ++local.headersAdded;
      }
      anchor = it->second;
      continue;
    }
    auto key = addressKey(line);
    const auto found = lastAddressUnit.find(key);
    if (found != lastAddressUnit.end() && found->second >= anchor) {
      ++local.recordsDropped;
      continue;
    }
    ++local.recordsAdded;
    if (units.empty()) {
      // Nothing to insert after yet: the record becomes the first line.
      units.push_back(&line);
      inserted.emplace_back();
    } else {
      inserted[anchor].push_back(&line);
    }
    if (found == lastAddressUnit.end())
      lastAddressUnit.emplace(std::move(key), anchor);
    else
      found->second = std::max(found->second, anchor);
  }

  Lines merged;
  merged.reserve(left.size() + local.headersAdded + local.recordsAdded);
  for (std::size_t u = 0; u < units.size(); ++u) {
    merged.push_back(*units[u]);
    for (auto it = inserted[u].rbegin(); it != inserted[u].rend(); ++it) merged.push_back(**it);
  }
  if (counts) *counts = local;
  return merged;
}

std::string mergerCaption(const Catalogue& c) { return c.prefs.language.text(Text::MergeSections); }

std::string mergerLabel(std::string_view leftCaption, std::string_view rightCaption) {
  const std::string l = decode(leftCaption);
  return l + " = " + l + " + " + decode(rightCaption);
}

bool canMergeSections(const Catalogue& c, int left, int right) {
  return left >= 1 && right >= 1 && left <= c.sectionCount() && right <= c.sectionCount() && left != right;
}

std::vector<int> mergerSecretSections(const Catalogue& c, int left, int right) {
  std::vector<int> secret;
  for (const int n : {left, right})
    if (c.isSecret(n)) secret.push_back(n);
  return secret;
}

EditResult mergeSections(Catalogue& c, int left, int right, const Work& work, SectionFileIo& io) {
  if (!canMergeSections(c, left, right)) return EditResult::unchanged();
  if (c.isSecret(right) && !c.isSecret(left)) return EditResult::refused(c.prefs.language.text(Text::SecretMergeOnly));
  if (!c.section.locked()) {
    if (auto saved = c.saveSection(c.currentSection); !saved) return EditResult::refused(saved.message);
  }
  const auto leftFile = c.folder().sectionFile(left);
  const auto rightFile = c.folder().sectionFile(right);
  work.report(0, 3);
  const auto leftContent = io.read(leftFile);
  if (!leftContent) return EditResult::refused(readErrorMessage(leftFile));
  const auto rightContent = io.read(rightFile);
  if (!rightContent) return EditResult::refused(readErrorMessage(rightFile));
  if (work.stopRequested()) return EditResult::unchanged();

  const auto nonBlank = [](const std::string& content) {
    Lines kept = splitLines(content);
    std::erase_if(kept, [](const std::string& l) { return isBlank(l); });
    return kept;
  };
  MergeCounts counts;
  const Lines merged = mergeLines(nonBlank(*leftContent), nonBlank(*rightContent), &counts);
  work.report(2, 3);
  if (work.stopRequested()) return EditResult::unchanged();
  // The merged Section, the removal of the right one, the renumbered files, section.rin
  // and Label.son are one change: a failure leaves both Sections as they were, and a kill
  // leaves the folder as before or as after.
  EditResult r = mergeSectionFiles(c, left, right, joinLines(merged), io);
  if (!r.changed) return r;
  const int shown = left > right ? left - 1 : left;
  c.currentSection = shown;
  applySectionProtection(c);
  // The merger is done: a Section that cannot be read now is a warning.
  if (auto loaded = c.loadSection(shown); !loaded) {
    r.warnings.push_back(loaded.message);
    c.section.replaceFromDisk({});
  }
  c.section.clearModified();
  // Records that came into a secret Section leave the link check's results.
  if (c.isSecret(shown)) (void)pruneLinkResults(c);
  return r;
}

}  // namespace mevro
