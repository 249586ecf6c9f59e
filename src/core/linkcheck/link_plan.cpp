// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linkcheck/link_plan.h"

#include <unordered_set>

#include "core/editing/catalogue_view.h"
#include "core/storage/record.h"
#include "core/storage/text_buffer.h"

namespace mevro {

// try_emplace copies the address as the key and offers the next free index, so a repeat gets back
// the index of its first meeting. The open flag can only go from false to true: "a" added as
// secret gets index 0 and false, and a later open "a" returns 0 and sets the flag to true.
std::size_t LinkPlan::add(std::string_view address, bool secret) {
  auto [it, added] = indexOf_.try_emplace(std::string(address), addresses.size());
  if (added) {
    addresses.emplace_back(address);
    inOpenSection.push_back(!secret);
  } else if (!secret) {
    inOpenSection[it->second] = true;
  }
  return it->second;
}

// Each header span's body is walked on its own; the first span that fails returns at once, so the
// spans after it are not read.
bool LinkPlan::addSectionText(std::string_view text, bool secret) {
  for (const auto& span : headerSpans(text))
    if (!forEachRecord(span.body, [&](const RecordFields& r) { add(r.address, secret); })) return false;
  return true;
}

// The set holds views of the keys of `results`, so nothing may leave `results` before the final
// loop.
void keepOpenAddresses(const Catalogue& c, LinkResults& results) {
  // The addresses not met yet, as views of the table's own keys.
  std::unordered_set<std::string_view> unseen;
  unseen.reserve(results.size());
  for (const auto& entry : results) unseen.insert(entry.first);
  // Every record line counts, also one after a line that cannot be split.
  const auto meet = [&](std::string_view line) {
    if (isHeader(line)) return;
    if (const auto fields = splitRecordFields(line)) unseen.erase(fields->address);
  };
  // The walk stops early once every address has been met; Sections are numbered from 1 through
  // sectionCount().
  for (int n = 1; n <= c.sectionCount() && !unseen.empty(); ++n) {
    if (c.isSecret(n)) continue;
    // The in-memory lines stand in for the file only when they hold unsaved changes and are
    // unlocked; otherwise the Section's file is read.
    if (n == c.currentSection && c.section.modified() && !c.section.locked()) {
      for (const std::string_view line : c.section.lines()) meet(line);
      continue;
    }
    const auto text = SectionText::open(c.folder().sectionFile(n));
    if (!text) continue;
    forEachLineWhile(text->view(), [&](std::string_view line) {
      meet(line);
      return true;
    });
  }
  // The view is copied to a std::string because the map's erase takes its own key type.
  for (const std::string_view address : unseen) results.erase(std::string(address));
}

// Starting from the stored table keeps the earlier results of addresses this run did not finish; a
// finished open address overwrites its old entry, and the loop stops at the shorter of the two
// vectors.
Outcome keepLinkResults(const Catalogue& c, const LinkPlan& plan, const std::vector<std::optional<LinkResult>>& results,
                        LinkResults* kept) {
  LinkResults merged = loadLinkResults(c.folder());
  for (std::size_t i = 0; i < plan.addresses.size() && i < results.size(); ++i)
    if (results[i] && plan.inOpenSection[i]) merged[plan.addresses[i]] = *results[i];
  // Pruning again drops old entries whose addresses now only secret Sections hold.
  keepOpenAddresses(c, merged);
  const Outcome saved = saveLinkResults(c.folder(), merged);
  // `kept` receives the table even when the save failed.
  if (kept) *kept = std::move(merged);
  return saved;
}

Outcome pruneLinkResults(const Catalogue& c) {
  const auto path = linkResultsFile(c.folder());
  std::error_code ec;
  // symlink_status tests the path itself without following a link; when the status cannot be read,
  // exists gives false, and that counts as no file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return Outcome::success();
  LinkResults results = loadLinkResults(c.folder());
  const std::size_t before = results.size();
  keepOpenAddresses(c, results);
  // When nothing was dropped, the file is not rewritten.
  if (results.size() == before) return Outcome::success();
  if (saveLinkResults(c.folder(), results)) return Outcome::success();
  if (std::filesystem::remove(path, ec) || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return Outcome::success();
  return Outcome::failure(writeErrorMessage(path));
}

}  // namespace mevro
