// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/settings.h"

#include <array>

#include "core/storage/codepage.h"
#include "core/storage/numbers.h"

namespace mevro {
namespace {
constexpr std::array<std::string_view, kOptionCount> kDefaults = {
    "1", "English(Default)", "1", "1", "1", "0", "6255", "8340", "3000", "1", "1", "1",
    // Appearance and layout: the desktop's window and text colours (system colours 5 and 8),
    // the default font name, and the sizes of the layout reset.
    "-2147483643", "-2147483640", "MS Sans Serif", "8", "1", "1", "1", "1", "2440", "3440", "1740", "2240",
    // Secret table: the reset word and the cipher key word.
    "4tav8", "Vorkelmas"};
const std::string kEmpty;
}  // namespace

const std::string& Settings::get(int position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return kEmpty;
  return entries[static_cast<std::size_t>(position)];
}

double Settings::number(int position) const { return numericValue(get(position)); }

int Settings::integer(int position) const {
  return toIntOr(number(position), toIntOr(numericValue(defaultValue(position)), 0));
}

void Settings::set(int position, std::string value) {
  if (position < 0) return;
  while (entries.size() <= static_cast<std::size_t>(position))
    entries.push_back(defaultValue(static_cast<int>(entries.size())));
  entries[static_cast<std::size_t>(position)] = std::move(value);
}

void Settings::fillMissing() {
  while (entries.size() < static_cast<std::size_t>(kOptionCount))
    entries.push_back(defaultValue(static_cast<int>(entries.size())));
}

std::string Settings::defaultValue(int position) {
  if (position < 0 || position >= kOptionCount) return "0";
  return std::string(kDefaults[static_cast<std::size_t>(position)]);
}

Settings Settings::defaults() {
  Settings s;
  s.fillMissing();
  return s;
}

}  // namespace mevro
