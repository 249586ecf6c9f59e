// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data folder and the names of the files in it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/outcome.h"

namespace mevro {

class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // Vkl<N>.raz: N in decimal, no leading zeros.
  std::filesystem::path sectionFile(int n) const;
  // Vklx.raz: the scratch name used while two Section files swap places.
  std::filesystem::path scratchSectionFile() const;
  std::filesystem::path indexFile() const;         // Label.son
  std::filesystem::path settingsFile() const;      // mevro.ini
  std::filesystem::path commandsFile() const;      // mevrocmd.ini
  std::filesystem::path helpFile() const;          // Mevro2.chm
  std::filesystem::path secretTableFile() const;   // Nast.rin
  std::filesystem::path secretReportFile() const;  // secret.txt
  std::filesystem::path protectionFile() const;    // section.rin
  std::filesystem::path urlShortcutFile() const;   // temp.url
  std::filesystem::path captureFile() const;       // tmp.bmp
  std::filesystem::path languageDir() const;       // language/
  std::filesystem::path imageDir() const;          // image/
  std::filesystem::path browserDir() const;        // brw/

  // A picture of image/, found whatever the case of its name; nullopt for a name that is
  // not a bare file name.
  std::optional<std::filesystem::path> picturePath(std::string_view name) const;

  // A file named by a setting inside language/ or brw/, found whatever the case of its
  // name; nullopt for a name that is not a bare file name, which is never followed out
  // of its folder.
  std::optional<std::filesystem::path> languageFile(std::string_view name) const;
  std::optional<std::filesystem::path> browserFile(std::string_view name) const;

  // A file in the data folder, found whatever the case of its name (folders copied from
  // another installation may spell it label.son or LABEL.SON). When no file matches, the
  // path with the given spelling.
  std::filesystem::path file(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// Finds `name` in `dir` ignoring ASCII case; the exact spelling when nothing matches.
// The number of a file named like a Section file (Vkl<digits>.raz, any letter case);
// 0 when the digits are not a Section number (Vkl0.raz, Vkl07.raz); nullopt for any
// other name.
std::optional<long> sectionFileNumber(const std::string& name);

std::filesystem::path findIgnoringCase(const std::filesystem::path& dir, std::string_view name);

// The data folder: the --data-dir value, else $MEVRO_DATA_DIR, else $XDG_DATA_HOME/mevro,
// else ~/.local/share/mevro. Empty environment values count as unset. A relative folder is
// made absolute against the current folder.
std::filesystem::path resolveDataFolder(const std::optional<std::string>& commandLine, const char* mevroDataDir,
                                        const char* xdgDataHome, const char* home);

// Creates the folder `dir` when it is missing: owner-only (0700), whatever the umask; any
// missing parent as the system makes it. A folder that exists keeps its permissions. False
// (errno set) when it cannot be made or something else stands under its name.
bool createPrivateFolder(const std::filesystem::path& dir);

// True when the folder does not exist, or holds neither Label.son nor any Vkl*.raz
// (whatever else it holds: a first run cut short, the lock file, settings).
bool isNewDataFolder(const std::filesystem::path& root);

// The first part of the data folder that this process cannot write as the program writes
// it (a new file beside the others, each existing catalogue file replaced): the folder
// itself, then Label.son, the settings, commands and protection files and the Section
// files that exist. Asked with the process's own rights, which is what counts
// (root ignores the permission bits, a read-only mount refuses everybody), and checked by
// creating and removing an owner-only file in the folder. nullopt when all can be written;
// a folder that does not exist counts as writable (it is made on first run).
std::optional<std::filesystem::path> unwritablePart(const DataFolder& folder);

// Creates a working catalogue in a new folder: the index with one Section, its file with
// one Subsection, settings and commands, the image, language and brw folders, and the
// shipped language and browser files, all of them owner-only. Files already there are kept; Label.son is written
// last, so a run cut short is simply run again.
Outcome createFirstRunCatalogue(const DataFolder& folder);

}  // namespace mevro
