// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing the browser: loading the definition that setting 10 names, and the browser
// page of the configuration dialog (its list, the shown program, the "Change Path! "
// check and what Apply does).
#include <functional>
#include <optional>
#include <string>

#include "core/storage/catalogue.h"

namespace mevro {

// Loads the definition named by setting 10 into catalogue.prefs.browser: "1" is the desktop's
// default browser (catalogue.prefs.builtinBrowser); any other value a file of brw/. Both paths
// are cleared first; a missing file keeps the previous name and program.
Outcome loadBrowserDefinition(Catalogue& catalogue);

// The state of the browser page while the dialog is open.
struct BrowserPage {
  Lines entries;  // entry 0 the default browser, then the files of brw/
  int selected = 0;
  std::string shownPath;  // raw Windows-1251, the program line shown
  bool pathConfirmed = false;
  bool browseEnabled = false;  // CmdBrowsePath
};

// FillBrowserList: the entries, the one equal to setting 10 selected (the default browser
// when no file matches), and the current program shown.
BrowserPage fillBrowserPage(const Catalogue& catalogue);

// Tells whether the first word of a program line names a runnable program.
using ProgramCheck = std::function<bool(const std::string& programUtf8)>;

// Selecting an entry: shows its program and checks it. Returns the "Change Path! "
// message (UTF-8) when the program is missing; the path is then cleared and unconfirmed.
std::optional<std::string> selectBrowser(BrowserPage& page, int index, const Catalogue& catalogue,
                                         const ProgramCheck& exists);

// A program chosen in the file dialog (UTF-8 path): shown and confirmed. An empty
// (cancelled) choice changes nothing, and so does a path the data folder's code page
// cannot hold (the message says which characters).
std::optional<std::string> chooseBrowserProgram(BrowserPage& page, std::string_view pathUtf8);

// The browser part of Apply: the default browser, or the chosen file with its confirmed
// program written back into it. Nothing changes for an unconfirmed file entry.
Outcome applyBrowserPage(const BrowserPage& page, Catalogue& catalogue);

// "Change Path! " and the path, or UI string 121, one blank and the path.
std::string changePathMessage(const LanguageTable& language, std::string_view pathUtf8);

}  // namespace mevro
