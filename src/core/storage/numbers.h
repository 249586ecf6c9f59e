// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers read from files and command lines, converted only when they fit: a value beyond
// the range of its type is a bad value, never undefined behaviour.
#include <optional>
#include <string_view>

namespace mevro {

// A whole decimal number (spaces around it and a leading sign allowed) within [min, max];
// nullopt for anything else.
std::optional<int> parseBoundedInt(std::string_view text, int min, int max);

// The int of a value read with numericValue (its fraction cut off, as the conversion of
// the original did); `fallback` when it lies outside the range of int.
int toIntOr(double value, int fallback);

}  // namespace mevro
