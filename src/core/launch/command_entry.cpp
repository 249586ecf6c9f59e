// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/command_entry.h"

#include "core/storage/codepage.h"

namespace fs = std::filesystem;

namespace mevro {

// "prog#-a#MAX#-b#c" splits into "prog", "-a", "MAX" and "-b#c": every '#' after the third stays
// in parameter 2.
std::optional<CommandEntry> splitCommandEntry(std::string_view entry) {
  const auto p1 = entry.find('#');
  if (p1 == std::string_view::npos) return std::nullopt;
  const auto p2 = entry.find('#', p1 + 1);
  if (p2 == std::string_view::npos) return std::nullopt;
  const auto p3 = entry.find('#', p2 + 1);
  if (p3 == std::string_view::npos) return std::nullopt;
  return CommandEntry{std::string(entry.substr(0, p1)), std::string(entry.substr(p1 + 1, p2 - p1 - 1)),
                      std::string(entry.substr(p2 + 1, p3 - p2 - 1)), std::string(entry.substr(p3 + 1))};
}

std::string composeCommandEntry(std::string_view program, std::string_view parameter1, bool fullAddress,
                                std::string_view parameter2) {
  auto stored = [](std::string_view p) {
    const auto t = trimSpaces(p);
    // A parameter that is empty after trimming is stored as "Null". A parameter typed as "Null"
    // therefore reads back as none through parameterValue.
    return t.empty() ? std::string(kNullParameter) : std::string(t);
  };
  return std::string(trimSpaces(program)) + "#" + stored(parameter1) + "#" +
         std::string(fullAddress ? kFullAddress : kServerName) + "#" + stored(parameter2);
}

std::string parameterValue(std::string_view stored) {
  return stored == kNullParameter ? std::string() : std::string(stored);
}

std::optional<std::string> serverName(std::string_view address) {
  if (address.size() < 7) return std::nullopt;
  // Character positions 9 and on are indexes 8 and on.
  const auto slash = address.size() > 8 ? address.find('/', 8) : std::string_view::npos;
  const std::string_view server = slash == std::string_view::npos ? address.substr(7) : address.substr(7, slash - 7);
  // An address with nothing after its first seven characters names no server.
  if (server.empty()) return std::nullopt;
  return std::string(server);
}

fs::path workingFolder(std::string_view program, const fs::path& fallback) {
  // "/usr/bin/foo" gives "/usr/bin/" with its separator kept; a bare "foo" gives the fallback.
  const auto last = program.find_last_of("/\\");
  if (last == std::string_view::npos) return fallback;
  return fs::path(std::string(program.substr(0, last + 1)));
}

std::string collapseBlankPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // After a blank, one following blank is skipped and the scan moves on, so three blanks become
    // two and four also become two.
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

std::string commandLineText(const CommandEntry& entry, std::string_view addressArgument) {
  // An empty parameter leaves two adjacent blanks, which collapse. Program "prog" with no
  // parameters and "host" gives "prog host " with its trailing blank.
  return collapseBlankPairs(entry.program + " " + parameterValue(entry.parameter1) + " " +
                            std::string(addressArgument) + " " + parameterValue(entry.parameter2));
}

std::optional<LaunchRequest> commandRequest(std::string_view text, std::string_view address,
                                            const fs::path& fallbackFolder,
                                            const std::function<bool(const std::string&)>& isFile) {
  const auto entry = splitCommandEntry(text);
  if (!entry) return std::nullopt;
  std::string argument;
  if (entry->fullAddress()) {
    argument = std::string(address);
  } else {
    auto server = serverName(address);
    // In MIN mode, an address too short to name a server refuses the whole command.
    if (!server) return std::nullopt;
    argument = std::move(*server);
  }
  auto program = programArguments(decode(entry->program), isFile);
  if (!program) return std::nullopt;
  // Each parameter is decoded and split on its own. "Null" becomes an empty string, which splits
  // into no words.
  auto first = splitArguments(decode(parameterValue(entry->parameter1)));
  auto second = splitArguments(decode(parameterValue(entry->parameter2)));
  if (!first || !second) return std::nullopt;
  LaunchRequest request;
  request.program = program->front();
  request.arguments.assign(program->begin() + 1, program->end());
  request.arguments.insert(request.arguments.end(), first->begin(), first->end());
  // The address is never split, so blanks or quotes in it cannot add arguments. An empty one, as
  // with MAX and an empty address, is left out.
  if (!argument.empty()) request.arguments.push_back(decode(argument));
  request.arguments.insert(request.arguments.end(), second->begin(), second->end());
  // The working folder comes from the decoded program word, so it is a UTF-8 path.
  request.workingDir = workingFolder(request.program, fallbackFolder);
  return request;
}

}  // namespace mevro
