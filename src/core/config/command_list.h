// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command page of the configuration dialog: the commands of LstMevroCmd (entry 0 is
// not a command), the default command (setting 5) and the texts the page shows.
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/catalogue.h"

namespace mevro {

// The commands offered (entries 1 to the end); command k is entry k + 1 of the list.
Lines commandEntries(const Lines& commands);

// The message of a confirmed command dialog whose fields cannot make an entry (UTF-8):
// no program, or a '#' (the field separator) in a field; nullopt when they can.
std::optional<std::string> checkCommandFields(std::string_view program, std::string_view parameter1,
                                              std::string_view parameter2);

// Appends a command.
void addCommand(Catalogue& catalogue, std::string entry);
// Replaces command k; false when there is no such command.
bool replaceCommand(Catalogue& catalogue, int k, std::string entry);
// Deletes command k and makes the first command the default; refused (false) for the
// first command and for a position that holds none.
bool deleteCommand(Catalogue& catalogue, int k);
// True when command k may be deleted.
inline bool canDeleteCommand(int k) { return k > 0; }

// "Default command = " and the default command (UTF-8).
std::string defaultCommandLabel(const Catalogue& catalogue);
// "Programm.exe Parameter 1 Url Parameter 2", or its parts from the language table.
std::string commandSampleLabel(const LanguageTable& language);

struct Prompt {
  std::string title;
  std::string text;
};
// The question asked before a command is deleted (the entry shown raw-decoded).
Prompt deleteCommandPrompt(const LanguageTable& language, std::string_view entry);

// Fields of a command entry for editing (UTF-8): "Null" parameters become empty. An entry
// with fewer than four fields fills the missing ones with empty text and full address.
struct CommandFields {
  std::string program, parameter1, parameter2;
  bool fullAddress = true;
};
CommandFields commandFields(std::string_view entry);

}  // namespace mevro
