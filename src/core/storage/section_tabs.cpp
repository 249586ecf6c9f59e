// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/section_tabs.h"

#include <stdexcept>
#include <utility>

namespace mevro {

// The one starting Tab has the caption "111" and the default flag "0", so count() is 1 and Section
// 1 is open.
SectionTabs::SectionTabs() : tabs_{Tab{"111"}} {}

SectionTabs::Tab& SectionTabs::at(int n) {
  // Section n sits at index n - 1 (Section 3 is tabs_[2]); a number outside 1..count() throws
  // std::out_of_range naming it.
  if (!contains(n)) throw std::out_of_range("no Section " + std::to_string(n));
  return tabs_[static_cast<std::size_t>(n - 1)];
}

const SectionTabs::Tab& SectionTabs::at(int n) const {
  if (!contains(n)) throw std::out_of_range("no Section " + std::to_string(n));
  return tabs_[static_cast<std::size_t>(n - 1)];
}

const std::string& SectionTabs::caption(int n) const { return at(n).caption; }

void SectionTabs::setCaption(int n, std::string caption) { at(n).caption = std::move(caption); }

std::vector<std::string> SectionTabs::captions() const {
  std::vector<std::string> out;
  out.reserve(tabs_.size());
  for (const auto& tab : tabs_) out.push_back(tab.caption);
  return out;
}

// contains is checked first, so a number outside the tabs gives false instead of the throw from
// at; only the exact flag "1" counts as secret.
bool SectionTabs::isSecret(int n) const { return contains(n) && at(n).flag == "1"; }

void SectionTabs::setSecret(int n, bool secret) { at(n).flag = secret ? "1" : "0"; }

std::vector<std::string> SectionTabs::protectionFlags() const {
  std::vector<std::string> out;
  out.reserve(tabs_.size());
  for (const auto& tab : tabs_) out.push_back(tab.flag);
  return out;
}

void SectionTabs::setProtectionFlags(const std::vector<std::string>& flags) {
  // Only existing tabs are touched: three tabs given {"1"} get "1", "0", "0", and with five flags
  // the last two are ignored.
  for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i].flag = i < flags.size() ? flags[i] : "0";
}

void SectionTabs::setCaptions(std::vector<std::string> captions) {
  // resize keeps each surviving tab's flag by position, gives an added tab the flag "0", and drops
  // any tabs beyond the new count together with their flags.
  tabs_.resize(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) tabs_[i].caption = std::move(captions[i]);
}

void SectionTabs::append(std::string caption, bool secret) {
  tabs_.push_back(Tab{std::move(caption), secret ? "1" : "0"});
}

void SectionTabs::remove(int n) {
  // Called only for its check, so an invalid n throws before erase is reached.
  at(n);
  tabs_.erase(tabs_.begin() + (n - 1));
}

// Swapping whole Tabs moves caption and flag together.
void SectionTabs::swap(int a, int b) { std::swap(at(a), at(b)); }

}  // namespace mevro
