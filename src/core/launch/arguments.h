// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program lines as argument lists: programs are always started with a list of arguments,
// never through a shell, so text that comes from a record stays exactly one argument.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mevro {

using Arguments = std::vector<std::string>;

// Splits a line into words the way a POSIX shell would, without running one and without
// any expansion: blanks and tabs separate words; '...' keeps everything literally;
// "..." keeps everything but lets a backslash escape " \ $ and `; outside quotes a
// backslash keeps the next character. nullopt for an unterminated quote.
std::optional<Arguments> splitArguments(std::string_view line);

// A program line of a browser definition or a command: a line that names an existing
// file is taken whole (a path may hold blanks); otherwise it is split into words.
// Empty (nullopt) for a blank line or an unterminated quote.
std::optional<Arguments> programArguments(std::string_view line, const std::function<bool(const std::string&)>& isFile);

// The first word of a program line: the program itself, for the "Change Path! " check.
std::string programOf(std::string_view line, const std::function<bool(const std::string&)>& isFile);

}  // namespace mevro
