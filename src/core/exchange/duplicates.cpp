// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/duplicates.h"

#include <unordered_set>

#include "core/storage/record.h"

namespace mevro {

// Two passes: the first collects, in line order, the later rows of each address under headers
// named `subsection`; the second keeps only the removed rows' pictures that no surviving line
// names.
DuplicateScan scanDuplicates(const LineList& lines, std::string_view subsection) {
  DuplicateScan scan;
  std::unordered_set<std::string_view> addresses;
  std::vector<std::string_view> removedPictures;
  // Rows before the first header, or under other headers, are never compared.
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (isHeader(line)) {
      inside = headerName(line) == subsection;
      continue;
    }
    if (!inside) continue;
    const auto fields = splitRecordFields(line);
    if (!fields) continue;
    // insert fails for an address already seen, so the upper row survives.
    if (addresses.insert(fields->address).second) continue;
    scan.removed.push_back(i);
    // Names failing isSafePictureName never reach the deletion list.
    if (!fields->picture.empty() && isSafePictureName(fields->picture)) removedPictures.push_back(fields->picture);
  }
  if (removedPictures.empty()) return scan;

  // A picture that a record left in the Section still names stays.
  std::unordered_set<std::string_view> named;
  // `next` steps through scan.removed alongside `i`, which works because removed is ascending.
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (next < scan.removed.size() && scan.removed[next] == i) {
      ++next;
      continue;
    }
    if (isHeader(lines[i])) continue;
    if (const auto fields = splitRecordFields(lines[i]); fields && !fields->picture.empty())
      named.insert(fields->picture);
  }
  std::unordered_set<std::string_view> taken;
  for (const auto picture : removedPictures)
    if (!named.contains(picture) && taken.insert(picture).second) scan.pictures.emplace_back(picture);
  return scan;
}

int removeDuplicates(Catalogue& catalogue, std::string_view subsection) {
  SectionLines& section = catalogue.section;
  // Returns -1 before scanning, so the modified mark stays unset.
  if (section.locked() || section.readOnly()) return -1;
  DuplicateScan scan = scanDuplicates(section.lines(), subsection);
  if (scan.removed.empty()) {
    section.markModified();
    return 0;
  }
  const LineList& lines = section.lines();
  LineList kept = lines.emptySibling();
  kept.reserve(lines.size() - scan.removed.size());
  std::size_t next = 0;
  // The same ascending walk as in scanDuplicates copies every line not removed.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (next < scan.removed.size() && scan.removed[next] == i) {
      ++next;
      continue;
    }
    kept.pushViewed(lines[i]);
  }
  section.change([&](LineList& l) { l = std::move(kept); });
  section.removePicturesOnSave(std::move(scan.pictures));
  return static_cast<int>(scan.removed.size());
}

}  // namespace mevro
