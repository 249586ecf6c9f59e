// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editing/section_ops.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/journal.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

// A typed Section name in the data folder's code page, one line, at most 30 characters.
bool encodeSectionName(const LanguageTable& language, std::string_view utf8, std::string& out, EditResult& refusal) {
  std::vector<std::string> bad;
  if (!encode(utf8, out, &bad)) {
    refusal = EditResult::refused(unrepresentableMessage(language, bad));
    return false;
  }
  for (char& ch : out)
    if (ch == '\r' || ch == '\n') ch = ' ';
  if (out.size() > kSectionNameLimit) out.resize(kSectionNameLimit);
  return true;
}

bool validTab(const Catalogue& c, int tab) { return tab >= 1 && tab <= c.sectionCount(); }

std::string fileErrorText() { return "Error file *.raz Input/Output"; }

std::string fileName(const Catalogue& c, int n) { return c.folder().sectionFile(n).filename().string(); }

// The change of a Section operation: its Section files (set by the caller), then the
// protection flags and the index of the catalogue as it will be afterwards. The flags are
// written before any number takes new content, as journal.h requires.
struct SectionChange {
  SectionChange(const Catalogue& c, std::string description)
      : catalogue(c), change(c.folder(), std::move(description)) {}

  void writeFlags(const SectionTabs& tabs) {
    KeystreamGenerator generator;
    change.write(catalogue.folder().protectionFile().filename().string(),
                 protectionFileText(tabs.protectionFlags(), catalogue.prefs.options, generator), ownerOnlyWrite());
  }
  void writeIndex(const SectionTabs& tabs) {
    change.write(catalogue.folder().indexFile().filename().string(), joinLines(catalogue.indexLines(tabs.captions())));
  }

  const Catalogue& catalogue;
  FolderChange change;
};

// Saves the loaded Section before its number may change; a locked Section's lines are
// not its own and are never written.
Outcome saveLoaded(Catalogue& c) {
  if (c.section.locked()) return Outcome::success();
  return c.saveSection(c.currentSection);
}

void addIndexOutcome(Catalogue& c, EditResult& r) {
  if (auto written = c.writeSectionIndex(); !written) r.messages.push_back(written.message);
}

// The catalogue's own copy of the count line follows the index the change wrote.
void indexWritten(Catalogue& c) { c.indexCountLine = c.indexLines(c.tabs.captions()).front(); }

// Runs a Section change; once it is done the catalogue takes the new tabs.
// A failure reports `failure` (the change's own message when empty) and, when the next
// opener of the folder must finish the change, says so.
EditResult runSectionChange(Catalogue& c, SectionChange& change, SectionTabs tabs, const std::string& failure,
                            FileAccess& io) {
  const auto result = change.change.run(io);
  if (!result.done()) {
    EditResult refused = EditResult::refused(failure.empty() ? result.message : failure);
    if (result.pending && !failure.empty()) refused.messages.push_back(result.message);
    return refused;
  }
  c.tabs = std::move(tabs);
  indexWritten(c);
  EditResult r{true, {}, {}};
  // The change is done; only its cleaning up is left to the next opener.
  if (!result.message.empty()) r.warnings.push_back(result.message);
  return r;
}

// A new Section's file must not exist yet: whatever stands there belongs to no Section and
// is never overwritten.
std::string occupiedMessage(const std::filesystem::path& path) {
  return displayPath(path) +
         " already exists and belongs to no Section; move it out of the data folder (or look "
         "at it with mevro-cli check), then add the Section again";
}

// Section `tab` leaves the folder as one change: files tab .. count step aside, tab + 1 ..
// count come back one number lower and the removed Section's file goes with the change;
// section.rin and Label.son follow. A `replacement` gives another Section (numbered as
// before) its whole new content in the same change: under its new number when it was set
// aside, in place otherwise, where its flag (which does not change) covers the old and the
// new content. Captions and flags follow once the files are done.
struct Replacement {
  int tab;
  std::string content;
};

EditResult removeSection(Catalogue& c, int tab, std::string description, const Replacement* replacement,
                         SectionFileIo& io) {
  const int count = c.sectionCount();
  SectionTabs tabs = c.tabs;
  tabs.remove(tab);
  const int replaced = replacement ? (replacement->tab > tab ? replacement->tab - 1 : replacement->tab) : 0;

  SectionChange change(c, std::move(description));
  std::vector<FolderChange::Aside> aside;
  for (int i = tab; i <= count; ++i) aside.push_back(change.change.setAside(fileName(c, i)));
  change.writeFlags(tabs);
  if (replacement && replaced < tab) change.change.write(fileName(c, replaced), replacement->content);
  for (int i = tab; i < count; ++i) {
    if (i == replaced)
      change.change.write(fileName(c, i), replacement->content);
    else
      change.change.place(aside[static_cast<std::size_t>(i + 1 - tab)], fileName(c, i));
  }
  change.writeIndex(tabs);
  return runSectionChange(c, change, std::move(tabs), fileErrorText(), io);
}

}  // namespace

std::string importedSectionName(std::string_view raw) {
  if (raw.size() <= kSectionNameLimit) return std::string(raw);
  std::string_view kept = raw.substr(0, kSectionNameLimit);
  // A blank right after the limit ends a whole word there.
  if (raw[kSectionNameLimit] != ' ') {
    const std::size_t blank = kept.find_last_of(' ');
    if (blank != std::string_view::npos) kept = kept.substr(0, blank);
  }
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  // Blanks before the first word: cut that word at the limit.
  if (kept.empty()) kept = raw.substr(0, kSectionNameLimit);
  return std::string(kept);
}

InputPrompt newSectionPrompt(const Catalogue& c) {
  return {c.prefs.language.text(Text::NewSection), c.prefs.language.text(Text::EnterName),
          c.prefs.language.text(Text::Section) + " - " + std::to_string(c.sectionCount() + 1)};
}

EditResult newSection(Catalogue& c, std::string_view nameUtf8, FileAccess& io) {
  if (nameUtf8.empty()) return EditResult::unchanged();
  EditResult r;
  std::string name;
  if (!encodeSectionName(c.prefs.language, nameUtf8, name, r)) return r;
  return addSection(c, name, {"#Temp"}, io);
}

EditResult addSectionFiles(Catalogue& c, std::vector<NewSection> sections, FileAccess& io, const FileCopies& copies) {
  if (sections.empty() && copies.files.empty()) return EditResult::unchanged();
  const int first = c.sectionCount() + 1;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const auto path = c.folder().sectionFile(first + static_cast<int>(i));
    if (io.exists(path)) return EditResult::refused(occupiedMessage(path));
  }
  SectionTabs tabs = c.tabs;
  for (const auto& section : sections) {
    std::string name = flattenLineBreaks(section.rawName);
    if (name.size() > kSectionNameLimit) name.resize(kSectionNameLimit);
    tabs.append(std::move(name), section.secret);
  }
  const int last = first + static_cast<int>(sections.size()) - 1;
  SectionChange change(c, first > last    ? std::string("new pictures")
                          : first == last ? "new Section " + std::to_string(first)
                                          : "new Sections " + std::to_string(first) + " to " + std::to_string(last));
  // The flags come first: a secret Section's file never stands under a number whose flag
  // is not yet written.
  change.writeFlags(tabs);
  // The pictures come before the records that name them.
  for (const auto& file : copies.files) change.change.copy(file.target, file.source);
  if (copies.onCopy) change.change.onCopy(copies.onCopy);
  for (std::size_t i = 0; i < sections.size(); ++i)
    change.change.write(fileName(c, first + static_cast<int>(i)), std::move(sections[i].content));
  change.writeIndex(tabs);
  // The change names the file that could not be written (section.rin, the Section file
  // or Label.son), a picture that could not be read, or says nothing after a stop.
  return runSectionChange(c, change, std::move(tabs), {}, io);
}

EditResult addSection(Catalogue& c, std::string_view rawName, const Lines& lines, FileAccess& io) {
  Lines content;
  content.reserve(lines.size());
  for (const auto& line : lines)
    if (!isBlank(line)) content.push_back(line);
  const int n = c.sectionCount() + 1;
  std::vector<NewSection> added;
  added.push_back({std::string(rawName), joinLines(content), false});
  EditResult r = addSectionFiles(c, std::move(added), io);
  if (!r.changed) return r;
  // The tab change to the new Section: the Section shown so far is written first; if
  // that fails it stays loaded, so its changes are not lost.
  if (auto saved = saveLoaded(c); !saved) {
    r.warnings.push_back(saved.message);
    return r;
  }
  if (auto loaded = c.loadSection(n); !loaded) {
    r.warnings.push_back(loaded.message);
    c.section.replaceFromDisk({});
  }
  c.section.clearModified();
  c.currentSection = n;
  return r;
}

InputPrompt renameSectionPrompt(const Catalogue& c, int tab) {
  return {c.prefs.language.text(Text::Edit), c.prefs.language.text(Text::EnterNewName),
          validTab(c, tab) ? decode(c.tabs.caption(tab)) : std::string()};
}

EditResult renameSection(Catalogue& c, int tab, std::string_view nameUtf8) {
  if (!validTab(c, tab) || nameUtf8.empty()) return EditResult::unchanged();
  EditResult r;
  std::string name;
  if (!encodeSectionName(c.prefs.language, nameUtf8, name, r)) return r;
  c.tabs.setCaption(tab, name);
  r.changed = true;
  addIndexOutcome(c, r);
  return r;
}

std::string deleteSectionRefusal(const Catalogue& c) {
  if (c.sectionCount() <= 1) return c.prefs.language.text(Text::CannotRemoveOnlySection);
  return {};
}

YesNoQuestion deleteSectionQuestion(const Catalogue& c, int tab) {
  return {c.prefs.language.text(Text::Delete), c.prefs.language.text(Text::ConfirmDelete) + "\r\n" +
                                                   (validTab(c, tab) ? decode(c.tabs.caption(tab)) : std::string())};
}

EditResult deleteSection(Catalogue& c, int tab, SectionFileIo& io) {
  if (auto refusal = deleteSectionRefusal(c); !refusal.empty()) return EditResult::refused(refusal);
  if (!validTab(c, tab)) return EditResult::unchanged();
  // The deleted Section's own unsaved changes are dropped; any other loaded Section keeps
  // its changes by writing them before the numbers move.
  if (c.currentSection != tab) {
    if (auto saved = saveLoaded(c); !saved) return EditResult::refused(saved.message);
  }
  EditResult r = removeSection(
      c, tab, "delete Section " + std::to_string(tab) + " of " + std::to_string(c.sectionCount()), nullptr, io);
  if (!r.changed) return r;
  // The Section is gone whatever happens now: a Section 1 that cannot be read is shown
  // empty, and said so as a warning.
  if (auto loaded = c.loadSection(1); !loaded) {
    r.warnings.push_back(loaded.message);
    c.section.replaceFromDisk({});
  }
  c.section.clearModified();
  c.currentSection = 1;
  r.messages.push_back(c.prefs.language.text(Text::SectionRemoved));
  return r;
}

EditResult mergeSectionFiles(Catalogue& c, int into, int removed, std::string content, SectionFileIo& io) {
  if (!validTab(c, into) || !validTab(c, removed) || into == removed) return EditResult::unchanged();
  const Replacement merged{into, std::move(content)};
  return removeSection(c, removed, "merge Section " + std::to_string(removed) + " into " + std::to_string(into),
                       &merged, io);
}

bool canMoveSection(const Catalogue& c, int tab, MoveDirection direction) {
  if (!validTab(c, tab)) return false;
  return direction == MoveDirection::Left ? tab > 1 : tab < c.sectionCount();
}

EditResult moveSection(Catalogue& c, int tab, MoveDirection direction, SectionFileIo& io) {
  if (!canMoveSection(c, tab, direction)) return EditResult::unchanged();
  const int k = tab;
  const int p = direction == MoveDirection::Left ? k - 1 : k + 1;
  if (auto saved = saveLoaded(c); !saved) return EditResult::refused(saved.message);

  SectionTabs tabs = c.tabs;
  tabs.swap(k, p);
  SectionChange change(c,
                       "move Section " + std::to_string(k) + (direction == MoveDirection::Left ? " left" : " right"));
  const auto asideK = change.change.setAside(fileName(c, k));
  const auto asideP = change.change.setAside(fileName(c, p));
  change.writeFlags(tabs);
  change.change.place(asideK, fileName(c, p));
  change.change.place(asideP, fileName(c, k));
  change.writeIndex(tabs);
  EditResult r = runSectionChange(c, change, std::move(tabs), {}, io);
  if (!r.changed) return r;
  // The loaded lines follow their file; the moved Section is the current one afterwards.
  if (c.currentSection == k) {
    c.currentSection = p;
  } else {
    if (c.currentSection == p) c.currentSection = k;
    // The files have moved: a moved Section that cannot be read now is a warning.
    if (auto loaded = c.loadSection(p); !loaded) {
      r.warnings.push_back(loaded.message);
      c.section.replaceFromDisk({});
    }
    c.section.clearModified();
    c.currentSection = p;
  }
  return r;
}

}  // namespace mevro
