// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/command_list.h"

#include "core/launch/command_entry.h"
#include "core/storage/codepage.h"

namespace mevro {

Lines commandEntries(const Lines& commands) {
  Lines entries;
  // Starting at 1 skips the list's header, and blank lines are dropped, so a position here equals
  // k + 1 in commands only when no blank line comes before it.
  for (std::size_t i = 1; i < commands.size(); ++i)
    if (!isBlank(commands[i])) entries.push_back(commands[i]);
  return entries;
}

std::optional<std::string> checkCommandFields(std::string_view program, std::string_view parameter1,
                                              std::string_view parameter2) {
  // A program of only blanks is rejected first, with a Russian message whatever the language
  // table.
  if (trimSpaces(program).empty()) return std::string("Введите имя программы");
  // '#' separates an entry's fields, so a '#' in any of the three fields is refused.
  for (std::string_view field : {program, parameter1, parameter2})
    if (field.find('#') != std::string_view::npos) return std::string("The character # cannot be used in a command");
  return std::nullopt;
}

void addCommand(Catalogue& catalogue, std::string entry) {
  // An empty list first gets its header line, so the first command lands at entry 1 and entry 0
  // stays a non-command.
  if (catalogue.prefs.commands.empty()) catalogue.prefs.commands.push_back("Mevro commands");
  catalogue.prefs.commands.push_back(std::move(entry));
}

bool replaceCommand(Catalogue& catalogue, int k, std::string entry) {
  // Command k lives at entry k + 1, which must exist; a negative k is refused before the size
  // test.
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= catalogue.prefs.commands.size()) return false;
  catalogue.prefs.commands[static_cast<std::size_t>(k) + 1] = std::move(entry);
  return true;
}

bool deleteCommand(Catalogue& catalogue, int k) {
  // Command 0 is refused by canDeleteCommand before the list is touched.
  if (!canDeleteCommand(k) || static_cast<std::size_t>(k) + 1 >= catalogue.prefs.commands.size()) return false;
  catalogue.prefs.commands.erase(catalogue.prefs.commands.begin() + k + 1);
  // After the erase the positions after k move down by one, so the default is reset to the first
  // command.
  catalogue.prefs.options.set(kOptDefaultCommand, "0");
  return true;
}

std::string defaultCommandLabel(const Catalogue& catalogue) {
  const Lines entries = commandEntries(catalogue.prefs.commands);
  // A default outside the entries falls back to the first one; with no entries the label ends with
  // an empty command.
  const int k = catalogue.prefs.options.integer(kOptDefaultCommand);
  std::string command;
  if (k >= 0 && static_cast<std::size_t>(k) < entries.size())
    command = decode(entries[static_cast<std::size_t>(k)]);
  else if (!entries.empty())
    command = decode(entries.front());
  if (catalogue.prefs.language.builtin()) return "Default command = " + command;
  return catalogue.prefs.language.text(Text::DefaultCommand) + " = " + command;
}

std::string commandSampleLabel(const LanguageTable& language) {
  if (language.builtin()) return "Programm.exe Parameter 1 Url Parameter 2";
  return language.text(Text::Program) + ".exe " + language.text(Text::Parameter1) + " Url " +
         language.text(Text::Parameter2);
}

Prompt deleteCommandPrompt(const LanguageTable& language, std::string_view entry) {
  const std::string shown = decode(entry);
  // The question and the entry are separated by "\r\n".
  if (language.builtin()) return {"Delete", "Are you sure you want to Delete?\r\n" + shown};
  return {language.text(Text::Delete), language.text(Text::ConfirmDelete) + "\r\n" + shown};
}

CommandFields commandFields(std::string_view entry) {
  CommandFields fields;
  // An entry splitCommandEntry can split gives all four fields directly.
  if (auto split = splitCommandEntry(entry)) {
    fields.program = decode(split->program);
    fields.parameter1 = decode(parameterValue(split->parameter1));
    fields.parameter2 = decode(parameterValue(split->parameter2));
    fields.fullAddress = split->fullAddress();
    return fields;
  }
  // A short entry: whatever fields it has, in order.
  std::string_view rest = entry;
  // Only program and parameter 1 are filled from the leading fields, stopping at the first field
  // without a following '#'; "prog#p1" gives both and keeps fullAddress true.
  std::string* targets[] = {&fields.program, &fields.parameter1};
  for (std::string* target : targets) {
    const auto hash = rest.find('#');
    *target = decode(parameterValue(rest.substr(0, hash)));
    if (hash == std::string_view::npos) return fields;
    rest = rest.substr(hash + 1);
  }
  const auto hash = rest.find('#');
  // A third field equal to kServerName means no full address; any other third field means full
  // address.
  fields.fullAddress = rest.substr(0, hash) != kServerName;
  return fields;
}

}  // namespace mevro
