#pragma once
// The catalogue of the open data folder: the one model object of the program, owned by
// the main window (or the command-line front end) and passed by reference.
#include <string>
#include <vector>

#include "core/launch/browser_definition.h"
#include "core/storage/data_folder.h"
#include "core/storage/language.h"
#include "core/storage/outcome.h"
#include "core/storage/section_lines.h"
#include "core/storage/settings.h"

namespace mevro {

class Catalogue {
 public:
  explicit Catalogue(DataFolder folder);

  const DataFolder& folder() const { return folder_; }

  // Tab captions in tab order (raw Windows-1251 bytes); tab i is Section file i.
  std::vector<std::string> captions{"111"};
  // The raw count line of Label.son as read, kept so that an unchanged index is written
  // back byte for byte.
  std::string indexCountLine;
  // N of the Section whose lines are in `section`.
  int currentSection = 1;
  // LstMassiv and its modified mark.
  SectionLines section;
  // LstRazdelSecret: "1" (protected) or "0" per Section in tab order.
  std::vector<std::string> secretFlags;
  // LstOptions and LstMevroCmd.
  Settings options;
  Lines commands;
  // LstLanguage and the built-in flag.
  LanguageTable language;
  // The browser definition in use (setting 10) and the desktop's default browser, which
  // setting 10 = "1" names.
  BrowserDefinition browser;
  BrowserDefinition builtinBrowser;

  int sectionCount() const { return static_cast<int>(captions.size()); }

  // ReadSectionIndex: tabs from Label.son. On a missing or short file the tabs read so far
  // stay and the outcome carries "Error read " and the path.
  Outcome readSectionIndex();
  // LabelZapis: writes the count and every caption.
  Outcome writeSectionIndex();

  // LoadSection: `section` takes the non-blank lines of Vkl<n>.raz. On failure the lines
  // are left as they were and the outcome carries the read error.
  Outcome loadSection(int n);
  // SaveSection: writes the lines to Vkl<n>.raz when, and only when, they are modified.
  // A failed write keeps the old file and the modified mark.
  Outcome saveSection(int n);

  // ReadSettings. The first failing file's outcome is returned; a missing mevro.ini
  // gives the default settings.
  Outcome readSettings();
  // WriteSettings: mevro.ini, then mevrocmd.ini; stops at the first failure.
  Outcome writeSettings();

  // Loads the language named by option 1 (built-in texts when it names no readable file).
  void loadLanguage();

  // One protection flag per tab: extra entries are cut, missing ones read as "0".
  void trimSecretFlags();
  bool isSecret(int n) const;

 private:
  DataFolder folder_;
};

}  // namespace mevro
