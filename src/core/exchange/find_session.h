// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One press of Find at a time: the search state the Find panel keeps between presses
// (restart flag, last match, the Section being searched) and the walk over the Sections.
//
// A press searches the loaded Section (or its current Subsection) for the first match
// after the last one. With the scope "all Sections" the search walks the tabs from the
// first: the Section shown is searched in its lines (unsaved changes included), any other
// in its file as it stands on disk, and only a Section whose file holds a match is shown,
// through the window's own tab change (which saves a modified Section first). The caller
// runs each further Section as a step of its own (`resume`), so that the window can paint
// and the user can stop a long walk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/exchange/find.h"
#include "core/storage/line_list.h"

namespace mevro {

enum class FindScope { All, Section, Subsection };

// What the search needs from the window.
class FindHost {
 public:
  virtual ~FindHost() = default;
  virtual int sectionCount() const = 0;
  virtual int currentSection() const = 0;
  // The lines of the loaded Section, and whether it is locked (its password not given):
  // a locked Section's lines are never searched.
  virtual const LineList& lines() const = 0;
  virtual bool locked() const = 0;
  // The name (raw bytes) of the Subsection shown; empty when none is.
  virtual std::string currentSubsection() const = 0;
  // The tab change to Section `n`: the current Section is saved first when modified.
  // Returns the error message when it could not be saved (the tab stays), else empty.
  virtual std::string selectSection(int n) = 0;
  // Section `n` before it is shown: whether the tab change would lock it, and its file.
  virtual bool lockedWhenShown(int n) const = 0;
  virtual std::filesystem::path sectionFile(int n) const = 0;
};

struct FindProgress {
  enum class Kind {
    Ignored,   // a blank text: nothing happens
    Found,     // `match` is in the loaded Section
    Finished,  // no more matches: "Поиск завершен"; the next press starts again
    Continue,  // the next Section is to be searched: call resume()
    Failed,    // the Section could not be saved on the way: `message`
  };
  Kind kind = Kind::Ignored;
  FindMatch match;
  std::string message;  // UTF-8
};

class FindSession {
 public:
  // Any change of the text, the fields or the scope.
  void restart() { restart_ = true; }
  bool restartPending() const { return restart_; }

  // One press of Find with the panel's text (raw bytes, as typed), fields and scope.
  FindProgress press(FindHost& host, const std::string& text, FindFields fields, FindScope scope);
  // Goes on after Continue: the next tab is searched (and shown when it holds a match).
  FindProgress resume(FindHost& host);
  // The user stopped a walk between Sections: the next press starts again.
  void stop() { restart_ = true; }

  // Sections (numbers) passed by the current walk without being searched because they are
  // locked; emptied when a press starts a new search.
  const std::vector<int>& skippedSections() const { return skipped_; }
  // The Section a walk over every Section has come to.
  int walkingSection() const { return searchTab_; }

  // Runs one press to its end (every Continue resumed), for callers without a window.
  FindProgress pressToEnd(FindHost& host, const std::string& text, FindFields fields, FindScope scope);

 private:
  FindProgress searchTab(FindHost& host);
  FindProgress searchLoaded(FindHost& host);
  FindProgress passOn(FindHost& host);
  bool fileMayMatch(const std::filesystem::path& file) const;

  bool restart_ = true;
  std::optional<FindQuery> query_;
  FindScope scope_ = FindScope::All;
  std::optional<std::size_t> lastMatch_;
  int searchTab_ = 1;
  // Where the last match was: a press in another Section or Subsection starts from its top.
  int lastSection_ = 0;
  std::string lastSubsection_;
  std::vector<int> skipped_;
};

}  // namespace mevro
