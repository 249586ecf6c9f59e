// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/preferences.h"

#include "core/storage/safe_write.h"

namespace mevro {

Outcome Preferences::read(const DataFolder& folder) {
  const auto settingsPath = folder.settingsFile();
  Outcome outcome = Outcome::success();
  auto lines = readNonBlankLines(settingsPath);
  // Only a file that exists but could not be read is marked. A missing file stays writable, so
  // write() creates it.
  settingsUnread_ = !lines && !isMissingFile(settingsPath);
  if (lines) {
    options.entries = std::move(*lines);
    options.fillMissing();
  } else {
    options = Settings::defaults();
    // A missing mevro.ini also gives this read error, along with the defaults.
    outcome = Outcome::failure(readErrorMessage(settingsPath));
  }
  commands.clear();
  const auto commandsPath = folder.commandsFile();
  auto cmds = readNonBlankLines(commandsPath);
  commandsUnread_ = !cmds && !isMissingFile(commandsPath);
  // Commands stay empty when the file fails. A settings failure already recorded keeps precedence
  // over this one.
  if (cmds)
    commands = std::move(*cmds);
  else if (outcome)
    outcome = Outcome::failure(readErrorMessage(commandsPath));
  return outcome;
}

Outcome Preferences::write(const DataFolder& folder) {
  options.fillMissing();
  const auto settingsPath = folder.settingsFile();
  // Settings are written first; a failure here returns before mevrocmd.ini is touched.
  if (!settingsUnread_ && !writeLinesAtomic(settingsPath, options.entries))
    return Outcome::failure(writeErrorMessage(settingsPath));
  const auto commandsPath = folder.commandsFile();
  if (!commandsUnread_ && !writeLinesAtomic(commandsPath, commands))
    return Outcome::failure(writeErrorMessage(commandsPath));
  // A file that was there but could not be read keeps what it holds; the user learns that
  // this session's changes to it were not stored.
  if (settingsUnread_) return Outcome::failure(writeErrorMessage(settingsPath));
  // When both files were unread, only the settings file is reported.
  if (commandsUnread_) return Outcome::failure(writeErrorMessage(commandsPath));
  return Outcome::success();
}

void Preferences::loadLanguage(const DataFolder& folder) {
  const std::string& name = options.get(kOptLanguage);
  // The built-in name skips the file lookup; a name with no file found falls back the same way.
  const auto file = name == kBuiltinLanguage ? std::nullopt : folder.languageFile(name);
  if (!file) {
    language.useBuiltin();
    return;
  }
  language.load(*file);
}

LanguageTable settingsLanguage(const DataFolder& folder) {
  Preferences prefs;
  // The read's outcome is ignored and nothing is written; only the language is kept.
  prefs.read(folder);
  prefs.loadLanguage(folder);
  return prefs.language;
}

}  // namespace mevro
