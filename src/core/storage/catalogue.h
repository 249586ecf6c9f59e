// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue of the open data folder: the one model object of the program, owned by
// the main window (or the command-line front end) and passed by reference.
#include <string>
#include <vector>

#include "core/storage/data_folder.h"
#include "core/storage/outcome.h"
#include "core/storage/preferences.h"
#include "core/storage/section_lines.h"
#include "core/storage/section_tabs.h"

namespace mevro {

class Catalogue {
 public:
  explicit Catalogue(DataFolder folder);

  const DataFolder& folder() const { return folder_; }

  // The Sections in tab order, each with its caption and protection flag; tab n is
  // Section file n.
  SectionTabs tabs;
  // The raw count line of Label.son as read, kept so that an unchanged index is written
  // back byte for byte.
  std::string indexCountLine;
  // N of the Section whose lines are in `section`.
  int currentSection = 1;
  // LstMassiv and its modified mark.
  SectionLines section;
  // Settings, user commands, language and browser definition (preferences.h).
  Preferences prefs;

  int sectionCount() const { return tabs.count(); }

  // ReadSectionIndex: tabs from Label.son. On a missing or short file the tabs read so far
  // stay and the outcome carries "Error read " and the path.
  Outcome readSectionIndex();
  // LabelZapis: writes the count and every caption.
  Outcome writeSectionIndex();
  // The lines LabelZapis writes for `tabCaptions` (the count line as read is kept while it
  // still gives the count); Section operations write them with their other files.
  Lines indexLines(const std::vector<std::string>& tabCaptions) const;

  // LoadSection: `section` takes the non-blank lines of Vkl<n>.raz. On failure the outcome
  // carries the read error; a missing file leaves the lines as they were, while a file
  // that exists but cannot be read leaves them empty and read-only, so that nothing is
  // ever written over it.
  Outcome loadSection(int n);
  // Why the loaded Section cannot be changed (UTF-8), empty when it can: the status bar
  // shows it.
  std::string readOnlyReason() const;
  // A data folder this process cannot write (another user's, a read-only mount): every
  // Section loads read-only, the loaded one included, so that no edit is ever accepted
  // that could not be saved.
  void setFolderReadOnly(bool readOnly);
  bool folderReadOnly() const { return folderReadOnly_; }
  // SaveSection: writes the lines to Vkl<n>.raz when, and only when, they are modified.
  // A failed write keeps the old file and the modified mark.
  Outcome saveSection(int n);

  // The preferences of this data folder read, written, and the language loaded (see
  // Preferences).
  Outcome readSettings() { return prefs.read(folder_); }
  Outcome writeSettings() { return prefs.write(folder_); }
  void loadLanguage() { prefs.loadLanguage(folder_); }

  bool isSecret(int n) const { return tabs.isSecret(n); }

 private:
  Outcome saveSectionAndRemovePictures(int n);

  DataFolder folder_;
  bool folderReadOnly_ = false;
};

}  // namespace mevro
