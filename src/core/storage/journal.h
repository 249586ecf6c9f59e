// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changes of several files of the data folder that a crash never leaves half done.
//
// An operation that changes more than one file (new, delete and move Section; the merger;
// loading another data folder; an import that adds a Section) describes its change as a
// FolderChange and runs it. Whatever happens — a failing file, a full disk, a kill at any
// instruction — the folder ends either exactly as it was before or exactly as it is
// after, once the next program that opens the folder has called recoverDataFolder().
//
// How it works. Running a change takes four steps, each of which can be repeated:
//  1. Prepare: every new file content is written under a stage name in the data folder
//     (".mevro-journal.<k>", through the safe write), and so is a copy of every existing
//     file that new content will replace in place. Nothing the program reads has changed;
//     a crash here leaves only stage files, which the next opener removes.
//  2. Commit: the journal ".mevro-journal" is written (safe write): it lists every stage
//     and what becomes of it. From here on the change is finished by whoever opens next.
//  3. Set aside: each file named by setAside() is renamed to its stage name, so for a while
//     its name is free. A name that is free holds nothing anybody could read.
//  4. Place: in the order the caller gave them, stages are renamed onto their targets: new
//     contents (write()) and set-aside files under their new names (place()). Renames
//     are single steps, so a target holds its old content, nothing, or its new content.
// Finally the stages that are left and the journal are removed. Each step checks what is
// on disk before it acts (a stage that is gone was already renamed), so recovery simply
// runs the step the journal names again. A step that fails while the program runs is
// undone in the reverse order (the journal says so first), and the folder is as before.
//
// Protection flags. Whatever holds the protection flags of numbered files (section.rin)
// must change in the same change, and the caller puts that write() before any place()
// that gives a number new content: at that moment every number that changes is free (set
// aside) or keeps content whose flag does not change, so no number ever holds a secret
// Section's records under a flag that says it is open. A caller that replaces a numbered
// file in place, without setting it aside, writes flags that protect both the old and the
// new content first, and the final flags last.
//
// Only one change runs at a time: callers hold the folder lock (folder_lock.h), and so
// does recoverDataFolder's caller. A change is refused while a journal is present.
//
// The journal stays with its computer. A data folder kept on several computers by a sync
// tool may bring this computer the journal (and stages) of a change cut short on another
// one. The journal names the computer and its boot that wrote it; only that computer
// finishes it. Here it is never run and never removed (a removal would travel back and
// take the other computer's way to finish its change): it is reported, and changes of
// several files wait until it is gone.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/data_folder.h"
#include "core/storage/file_access.h"
#include "core/storage/language.h"
#include "core/storage/safe_write.h"

namespace mevro {

// The journal of a change in progress, and the prefix of its stage files.
inline constexpr std::string_view kJournalFileName = ".mevro-journal";

// A computer as the journal names it: its machine id (/etc/machine-id) and the id of
// the boot it was running (/proc/sys/kernel/random/boot_id). Either is empty when unknown.
struct ComputerId {
  std::string machine;
  std::string boot;
};
// This computer now.
ComputerId thisComputer();

class FolderChange {
 public:
  // `description` says in a few words what the change does ("delete Section 2"); `check`
  // shows it while the change is unfinished.
  FolderChange(const DataFolder& folder, std::string description);

  // A set-aside file, for place().
  using Aside = std::size_t;

  // The file `name` (a bare file name of the data folder, or "image/<name>" for a picture)
  // leaves its name for the length of
  // the change. Unless place() puts it under a new name it is gone afterwards. A file that
  // does not exist is no error: its name is simply free during the change.
  Aside setAside(std::string name);
  // Puts a set-aside file under `target`: a name that was set aside or that is free.
  void place(Aside file, std::string target);
  // Gives `target` the whole new content `content`. A target that exists and was not set
  // aside is replaced in one step; its old content is kept until the end, to undo.
  void write(std::string target, std::string content, const WriteOptions& options = {});
  // Gives `target` (a name that is free) the content of the file `source` outside the data
  // folder, copied when the change is prepared: large files never stand in memory all at
  // once. A source that cannot be read undoes the change with "Error read " + its path.
  void copy(std::string target, std::filesystem::path source, const WriteOptions& options = {});
  // Called before each copy() is prepared, with its target; returning false stops the
  // preparing and the change is undone (nothing of the folder has changed then).
  void onCopy(std::function<bool(const std::string& target)> step) { onCopy_ = std::move(step); }

  // Where the folder ends: as after the change, or as before it (a step failed and was
  // undone). When a step failed and the folder could not be put right at once, the next
  // opener completes it in the same direction, and the message says so.
  enum class State { Done, Undone };
  struct Result {
    State state = State::Done;
    std::string message;   // UTF-8, the file that failed; empty when all went well
    bool pending = false;  // the next opener of the folder completes it
    bool done() const { return state == State::Done; }
  };
  Result run(FileAccess& io = defaultFileAccess());

 private:
  struct Item {
    enum class Kind { Aside, Place, Write } kind;
    std::string stage;    // stage name in the data folder
    std::string name;     // the file set aside, or the target
    std::string backup;   // Write: a copy of the replaced target, or empty
    std::string content;  // Write
    WriteOptions options;
    std::filesystem::path source;  // Write: copied from this file when not empty
  };
  std::string nextStage();

  DataFolder folder_;
  std::string description_;
  std::vector<Item> items_;
  std::size_t stages_ = 0;
  std::function<bool(const std::string&)> onCopy_;
};

// What recoverDataFolder found and did.
struct Recovery {
  bool ok = true;
  std::string message;                        // UTF-8, when !ok: why the folder could not be put right
  std::string finishedChange;                 // description of an interrupted change that was finished
  bool undone = false;                        // ... or undone (it had failed while running)
  std::vector<std::string> removedLeftovers;  // stale temporaries and stage files removed
  std::string changeElsewhere;                // description of a change another computer has to finish
};

// Run by whoever opens the data folder, under its lock, before anything else is read:
// finishes (or completes the undoing of) a change interrupted by a crash, then removes the
// temporaries that interrupted safe writes and changes left behind. A journal that names
// anything outside the real data folder (through a symbolic link, or a name that is no
// file of it) is refused: nothing is renamed, and the message says so.
// Its message is in `language` (English without one).
Recovery recoverDataFolder(const DataFolder& folder, FileAccess& io = defaultFileAccess());
Recovery recoverDataFolder(const DataFolder& folder, const LanguageTable& language,
                           FileAccess& io = defaultFileAccess());

// For a read-only look (check): the description of an unfinished change, or empty when
// there is none; "(unreadable)" when the journal cannot be read.
std::string unfinishedChange(const DataFolder& folder);
// The machine id of the other computer whose unfinished change the journal holds; empty
// when there is no journal, or it is this computer's (or too old to say).
std::string unfinishedChangeElsewhere(const DataFolder& folder);
// Stale temporaries of safe writes and stage files of changes in the data folder (and its
// language, brw and image folders, where they are real folders): paths relative to the
// data folder. Only a holder of the folder lock may remove them: a running writer's
// temporaries look the same.
std::vector<std::string> leftoverTemporaries(const DataFolder& folder);

}  // namespace mevro
