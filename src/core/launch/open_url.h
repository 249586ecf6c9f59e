// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a record's address: with the desktop's handler (through temp.url, like the
// shortcut files the program always wrote), in a new window of the configured browser,
// or with an external command.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/launch/launcher.h"
#include "core/storage/browser_definition.h"
#include "core/storage/data_folder.h"
#include "core/storage/language.h"

namespace mevro {

struct LaunchOutcome {
  enum class Result { Nothing, Started, Failed };
  Result result = Result::Nothing;
  std::string message;      // UTF-8, for Failed
  bool hideWindow = false;  // the main window hides after opening an address

  bool started() const { return result == Result::Started; }
};

// The message shown when a program cannot be started (the program in UTF-8).
// "Cannot open " and the URL (UTF-8): the desktop's handler could not open it.
std::string openFailedMessage(std::string_view url);
std::string startFailedMessage(std::string_view program);
// A launch message in the loaded language: the messages made here (and the desktop
// opener's "Cannot open" of the same form) take the language's words; any other message
// stays as it is.
std::string localizedLaunchMessage(const LanguageTable& language, const std::string& message);

// The message for an address a program would take for one of its options (it begins
// with '-'); such an address is never handed to a program.
std::string optionLikeAddressMessage(std::string_view addressUtf8);

// The URL handed to the desktop for an address (UTF-8): an address with a scheme as it
// stands, an absolute local path as a file: URL, anything else as a web address.
std::string desktopUrl(std::string_view address);

// The two lines of temp.url for an address (raw bytes).
Lines internetShortcutLines(std::string_view address);

// Open: writes temp.url and opens the address (raw Windows-1251) with the desktop's
// handler. An empty address does nothing.
LaunchOutcome openAddress(const DataFolder& folder, std::string_view address, Launcher& launcher);

// Open in new window: a "mailto:" address (exact case) goes to Open; any other starts
// the browser's program with the address as one more argument (refused when it begins
// with '-').
LaunchOutcome openInNewWindow(const DataFolder& folder, const BrowserDefinition& browser, std::string_view address,
                              Launcher& launcher);

// Execute command: runs a command entry on an address; the main window stays. Nothing is
// done for an empty address or an entry that cannot run on it; an address argument that
// begins with '-' is refused.
LaunchOutcome runCommand(std::string_view entry, std::string_view address, const std::filesystem::path& fallbackFolder,
                         Launcher& launcher);

}  // namespace mevro
