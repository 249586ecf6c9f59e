#include "core/linkcheck/link_plan.h"

#include "core/editing/catalogue_view.h"

namespace mevro {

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

bool LinkPlan::addSectionText(std::string_view text, bool secret) {
  for (const auto& span : headerSpans(text))
    if (!forEachRecord(span.body, [&](const RecordFields& r) { add(r.address, secret); })) return false;
  return true;
}

Outcome keepLinkResults(const DataFolder& folder, const LinkPlan& plan,
                        const std::vector<std::optional<LinkResult>>& results, LinkResults* kept) {
  LinkResults merged = loadLinkResults(folder);
  for (std::size_t i = 0; i < plan.addresses.size() && i < results.size(); ++i)
    if (results[i] && plan.inOpenSection[i]) merged[plan.addresses[i]] = *results[i];
  const Outcome saved = saveLinkResults(folder, merged);
  if (kept) *kept = std::move(merged);
  return saved;
}

}  // namespace mevro
