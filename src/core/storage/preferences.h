// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preferences of one data folder: the settings (LstOptions, mevro.ini), the user's
// commands (LstMevroCmd, mevrocmd.ini), the language the settings name and the browser
// definition in use. The catalogue holds one; the window and the command line read and
// change it through `catalogue.prefs`.
#include "core/storage/browser_definition.h"
#include "core/storage/data_folder.h"
#include "core/storage/language.h"
#include "core/storage/line_file.h"
#include "core/storage/outcome.h"
#include "core/storage/settings.h"

namespace mevro {

class Preferences {
 public:
  // LstOptions and LstMevroCmd.
  Settings options;
  Lines commands;
  // LstLanguage and the built-in flag.
  LanguageTable language;
  // The browser definition in use (setting 10) and the desktop's default browser, which
  // setting 10 = "1" names.
  BrowserDefinition browser;
  BrowserDefinition builtinBrowser;

  // ReadSettings: mevro.ini, then mevrocmd.ini whatever happened to the first. The first
  // failing file's outcome is returned; a missing or unreadable mevro.ini gives the
  // default settings.
  Outcome read(const DataFolder& folder);
  // WriteSettings: mevro.ini, then mevrocmd.ini; stops at the first failure. A file that
  // exists but could not be read is not written (it would lose what the user has there)
  // and is reported with its write error after the other file is written.
  Outcome write(const DataFolder& folder);
  // Loads the language named by option 1 (built-in texts when it names no readable file).
  void loadLanguage(const DataFolder& folder);

 private:
  // Settings and command files that exist but could not be read at the last read().
  bool settingsUnread_ = false;
  bool commandsUnread_ = false;
};

// The language the settings of `folder` choose, read without writing anything: for the
// messages shown before the catalogue is opened (a busy or unfinished data folder).
LanguageTable settingsLanguage(const DataFolder& folder);

}  // namespace mevro
