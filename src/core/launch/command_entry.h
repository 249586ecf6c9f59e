// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// External commands: "program#parameter 1#MAX|MIN#parameter 2" entries of mevrocmd.ini,
// run on a record's full address (MAX) or its server name (MIN).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/launch/launcher.h"

namespace mevro {

inline constexpr std::string_view kNullParameter = "Null";
inline constexpr std::string_view kFullAddress = "MAX";
inline constexpr std::string_view kServerName = "MIN";

struct CommandEntry {
  std::string program;
  std::string parameter1;  // as stored ("Null" when empty)
  std::string mode;        // "MAX" full address; anything else the server name
  std::string parameter2;  // everything after the third '#'

  bool fullAddress() const { return mode == kFullAddress; }
  bool operator==(const CommandEntry&) const = default;
};

// Splits an entry at its first three '#'; nullopt when it has fewer.
std::optional<CommandEntry> splitCommandEntry(std::string_view entry);

// Builds an entry from the dialog's fields: program, parameters trimmed ("Null" when
// empty), "MAX" or "MIN".
std::string composeCommandEntry(std::string_view program, std::string_view parameter1, bool fullAddress,
                                std::string_view parameter2);

// A stored parameter as used: "Null" means none.
std::string parameterValue(std::string_view stored);

// The server name of an address: the first seven characters (a plain web prefix) are
// dropped whatever they are, and the rest is cut at the first '/' at character 9 or
// later. nullopt for an address of seven characters or fewer: it names no server.
std::optional<std::string> serverName(std::string_view address);

// The program's folder (UTF-8 path): the path up to and including its last separator ('/' or '\'), or `fallback`
// when it holds none.
std::filesystem::path workingFolder(std::string_view program, const std::filesystem::path& fallback);

// Replaces every pair of blanks by one blank in a single left-to-right pass.
std::string collapseBlankPairs(std::string_view text);

// The command line as the user reads it: program, parameter 1, address argument and
// parameter 2 joined by blanks, then the blank pairs collapsed.
std::string commandLineText(const CommandEntry& entry, std::string_view addressArgument);

// What starting a command on an address means: the program line split into program and
// words, parameter 1's words, the address argument as exactly one argument (left out
// when empty), parameter 2's words; the program's folder as working folder. nullopt when
// the entry is malformed, the address too short for MIN, or a quote is unterminated.
// All texts are raw Windows-1251 and come back as UTF-8.
std::optional<LaunchRequest> commandRequest(std::string_view entry, std::string_view address,
                                            const std::filesystem::path& fallbackFolder,
                                            const std::function<bool(const std::string&)>& isFile);

}  // namespace mevro
