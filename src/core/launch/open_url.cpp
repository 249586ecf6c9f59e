// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/open_url.h"

#include <array>
#include <cctype>
#include <system_error>
#include <utility>

#include "core/launch/command_entry.h"
#include "core/launch/default_browser.h"
#include "core/storage/codepage.h"
#include "core/storage/safe_write.h"

namespace fs = std::filesystem;

namespace mevro {
namespace {

// Accepts a scheme only when the first colon has two or more characters before it, a letter first
// and then letters, digits, '+', '-' or '.'; "mailto:x" qualifies, while "C:\dir" (colon at 1) and
// "my host:80" (a blank before the colon) do not.
bool hasScheme(std::string_view s) {
  const auto colon = s.find(':');
  // Two letters at least: "C:" is a drive, not a scheme.
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string percentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then low: a byte 0x2F would give '2' then 'F'.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Only a successful start carries hideWindow; openAddress and openInNewWindow pass true,
// runCommand false.
LaunchOutcome started(bool hide) {
  LaunchOutcome outcome;
  outcome.result = LaunchOutcome::Result::Started;
  outcome.hideWindow = hide;
  return outcome;
}

// hideWindow stays false, so a failure never hides the main window.
LaunchOutcome failed(std::string message) {
  LaunchOutcome outcome;
  outcome.result = LaunchOutcome::Result::Failed;
  outcome.message = std::move(message);
  return outcome;
}

// Handed to the argument splitters as their test for an existing file; a filesystem error gives
// false instead of throwing.
bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

}  // namespace

namespace {
// The launch messages: the English text of a position, a blank and the argument.
constexpr std::array kLaunchTexts = {Text::CannotStart, Text::CannotOpen, Text::OptionLikeAddress};

// The English text with the argument filled in; localizedLaunchMessage later recognises such a
// message by that English prefix followed by a blank.
std::string launchMessage(Text id, std::string_view argument) { return fillIn(builtinText(id), {argument}); }
}  // namespace

std::string startFailedMessage(std::string_view program) { return launchMessage(Text::CannotStart, program); }

std::string openFailedMessage(std::string_view url) { return launchMessage(Text::CannotOpen, url); }

std::string optionLikeAddressMessage(std::string_view addressUtf8) {
  return launchMessage(Text::OptionLikeAddress, addressUtf8);
}

std::string localizedLaunchMessage(const LanguageTable& language, const std::string& message) {
  for (const Text id : kLaunchTexts) {
    const std::string_view english = builtinText(id);
    if (message.size() > english.size() && message.compare(0, english.size(), english) == 0 &&
        message[english.size()] == ' ')
      return textWith(language, id, {std::string_view(message).substr(english.size() + 1)});
  }
  return message;
}

std::string desktopUrl(std::string_view address) {
  const std::string_view a = trimSpaces(address);
  if (!a.empty() && a.front() == '/') return percentEncodePath(a);
  if (hasScheme(a)) return std::string(a);
  return "http://" + std::string(a);
}

Lines internetShortcutLines(std::string_view address) { return {"[InternetShortcut]", "Url=" + std::string(address)}; }

// temp.url gets the raw bytes before the desktop is asked, and a failed write stops there; the URL
// itself is built from the decoded UTF-8 text.
LaunchOutcome openAddress(const DataFolder& folder, std::string_view address, Launcher& launcher) {
  if (address.empty()) return {};
  const fs::path shortcut = folder.urlShortcutFile();
  if (!writeLinesAtomic(shortcut, internetShortcutLines(address))) return failed(writeErrorMessage(shortcut));
  const std::string url = desktopUrl(decode(address));
  if (!launcher.openWithDesktop(url)) return failed(openFailedMessage(url));
  return started(true);
}

LaunchOutcome openInNewWindow(const DataFolder& folder, const BrowserDefinition& browser, std::string_view address,
                              Launcher& launcher) {
  if (address.empty()) return {};
  if (address.substr(0, 7) == "mailto:") return openAddress(folder, address, launcher);
  // Tested on the raw bytes before the browser line is split; the message shows the decoded
  // address.
  if (address.front() == '-') return failed(optionLikeAddressMessage(decode(address)));
  // The browser's program line is split into words with isFile recognising paths; when no words
  // come back, the browser counts as not startable.
  auto words = programArguments(decode(browser.program), isFile);
  if (!words) return failed(startFailedMessage(decode(browser.program)));
  LaunchRequest request;
  request.program = words->front();
  // The words after the first go before the address, which is always the last argument.
  request.arguments.assign(words->begin() + 1, words->end());
  // The desktop's opener (the built-in browser when the desktop names none) takes a URL:
  // a bare host or a local path would otherwise be taken for a file name.
  request.arguments.push_back(request.program == kDesktopOpener ? desktopUrl(decode(address)) : decode(address));
  if (!launcher.start(request)) return failed(startFailedMessage(request.program));
  return started(true);
}

LaunchOutcome runCommand(std::string_view entry, std::string_view address, const fs::path& fallbackFolder,
                         Launcher& launcher) {
  if (address.empty()) return {};
  // The option check runs only for an entry that splits; its argument is the whole address or
  // serverName of it, which may be absent and then skips the check.
  if (const auto split = splitCommandEntry(entry)) {
    const auto argument = split->fullAddress() ? std::optional<std::string>(address) : serverName(address);
    if (argument && !argument->empty() && argument->front() == '-')
      return failed(optionLikeAddressMessage(decode(*argument)));
  }
  auto request = commandRequest(entry, address, fallbackFolder, isFile);
  // An entry that cannot run on this address gives a Nothing outcome, not a failure.
  if (!request) return {};
  if (!launcher.start(*request)) return failed(startFailedMessage(request->program));
  return started(false);
}

}  // namespace mevro
