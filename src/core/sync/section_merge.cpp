// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/section_merge.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/storage/record.h"

namespace mevro {

namespace {

// A Section file as Subsections in order, each with its record lines. Lines before the
// first header (none in a file the program wrote) form a group of their own with no
// header line.
struct Group {
  std::optional<std::string> header;
  Lines records;
};

std::vector<Group> groupsOf(const Lines& lines) {
  std::vector<Group> groups;
  for (const auto& line : lines) {
    if (isHeader(line)) {
      groups.push_back({line, {}});
      continue;
    }
    if (groups.empty()) groups.push_back({std::nullopt, {}});
    groups.back().records.push_back(line);
  }
  return groups;
}

// The key of a Subsection: its header line (headers of one name are one Subsection), or
// none for lines before the first header.
using Key = std::optional<std::string>;

// Every record line of each Subsection, counted.
std::map<Key, std::unordered_map<std::string, long>> counts(const std::vector<Group>& groups) {
  std::map<Key, std::unordered_map<std::string, long>> out;
  for (const auto& g : groups) {
    auto& group = out[g.header];  // an empty Subsection is one too
    for (const auto& r : g.records) ++group[r];
  }
  return out;
}

using Counts = std::map<Key, std::unordered_map<std::string, long>>;

long countOf(const Counts& c, const Key& key, const std::string& line) {
  const auto group = c.find(key);
  if (group == c.end()) return 0;
  const auto it = group->second.find(line);
  return it == group->second.end() ? 0 : it->second;
}

}  // namespace

SectionMerge mergeSectionLines(const std::optional<Lines>& ancestor, const Lines& ours, const Lines& theirs) {
  const auto oursGroups = groupsOf(ours);
  const auto theirsGroups = groupsOf(theirs);
  const auto inOurs = counts(oursGroups);
  const auto inTheirs = counts(theirsGroups);
  const auto inBase = ancestor ? counts(groupsOf(*ancestor)) : decltype(counts(oursGroups)){};

  // How many of each line the merged Subsection holds.
  auto wanted = [&](const Key& key, const std::string& line) -> long {
    const long o = countOf(inOurs, key, line), t = countOf(inTheirs, key, line);
    if (!ancestor) return std::max(o, t);
    const long b = countOf(inBase, key, line);
    const long dOurs = o - b, dTheirs = t - b;
    long result = b;
    if (dOurs > 0 && dTheirs > 0)
      result += std::max(dOurs, dTheirs);  // added on both sides: once
    else if (dOurs < 0 && dTheirs < 0)
      result += std::min(dOurs, dTheirs);  // removed on both sides: once
    else
      result += dOurs + dTheirs;
    return std::max(result, 0L);
  };

  SectionMerge merge;
  std::map<Key, std::unordered_map<std::string, long>> placed;
  auto emitGroup = [&](const Key& key, const Lines& records, bool fromOurs) {
    for (const auto& line : records) {
      long& n = placed[key][line];
      if (n >= wanted(key, line)) {
        if (fromOurs) ++merge.removed;
        continue;
      }
      ++n;
      merge.lines.push_back(line);
      if (!fromOurs && n > countOf(inOurs, key, line)) ++merge.added;
    }
  };
  // Theirs by Subsection, in their order: every group of one name joined.
  std::vector<Key> theirsOrder;
  std::map<Key, Lines> theirsRecords;
  for (const auto& t : theirsGroups) {
    auto [it, fresh] = theirsRecords.try_emplace(t.header);
    if (fresh) theirsOrder.push_back(t.header);
    it->second.insert(it->second.end(), t.records.begin(), t.records.end());
  }
  std::set<Key> seen;
  for (const auto& g : oursGroups) {
    if (g.header) merge.lines.push_back(*g.header);
    emitGroup(g.header, g.records, true);
    // Theirs' records of this Subsection go after ours, under ours' first header of it.
    if (seen.insert(g.header).second && theirsRecords.count(g.header))
      emitGroup(g.header, theirsRecords[g.header], false);
  }
  for (const auto& key : theirsOrder) {
    if (seen.count(key)) continue;
    // A Subsection ours lacks: new on their side, or removed on ours. One ours removed
    // stays removed, unless theirs added records to it.
    const std::size_t before = merge.lines.size();
    if (key) merge.lines.push_back(*key);
    const std::size_t records = merge.lines.size();
    emitGroup(key, theirsRecords[key], false);
    if (inBase.count(key) && merge.lines.size() == records) merge.lines.resize(before);
  }

  // Addresses standing in several differing records of one Subsection.
  std::set<std::string> differing;
  std::map<std::string, std::string> firstOf;
  for (const auto& line : merge.lines) {
    if (isHeader(line)) {
      firstOf.clear();
      continue;
    }
    const auto record = splitRecord(line);
    if (!record) continue;
    const auto [it, inserted] = firstOf.emplace(record->address, line);
    if (!inserted && it->second != line) differing.insert(record->address);
  }
  merge.differingAddresses.assign(differing.begin(), differing.end());
  return merge;
}

double subsectionLikeness(const Lines& a, const Lines& b) {
  std::set<std::string> namesA, namesB;
  for (const auto& l : a)
    if (isHeader(l)) namesA.insert(l);
  for (const auto& l : b)
    if (isHeader(l)) namesB.insert(l);
  if (namesA.empty() && namesB.empty()) return 0;
  std::size_t common = 0;
  for (const auto& n : namesA) common += namesB.count(n);
  return static_cast<double>(common) / static_cast<double>(namesA.size() + namesB.size() - common);
}

}  // namespace mevro
