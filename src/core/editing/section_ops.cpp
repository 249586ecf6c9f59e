#include "core/editing/section_ops.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace fs = std::filesystem;

std::optional<std::string> SectionFileIo::read(const fs::path& path) { return readFile(path); }

bool SectionFileIo::write(const fs::path& path, std::string_view content) { return writeFileAtomic(path, content); }

bool SectionFileIo::remove(const fs::path& path) {
  // unlink, not fs::remove: a folder standing under a Section's name is never removed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

SectionFileIo& defaultSectionFileIo() {
  static SectionFileIo io;
  return io;
}

namespace {

// A typed Section name in the data folder's code page, one line, at most 30 characters.
bool encodeSectionName(std::string_view utf8, std::string& out, EditResult& refusal) {
  std::vector<std::string> bad;
  if (!encode(utf8, out, &bad)) {
    refusal = EditResult::refused(unrepresentableMessage(bad));
    return false;
  }
  for (char& ch : out)
    if (ch == '\r' || ch == '\n') ch = ' ';
  if (out.size() > kSectionNameLimit) out.resize(kSectionNameLimit);
  return true;
}

bool validTab(const Catalogue& c, int tab) { return tab >= 1 && tab <= c.sectionCount(); }

// The protection list with exactly one entry per tab (missing entries are "0").
void fitSecretFlags(Catalogue& c) { c.secretFlags.resize(c.captions.size(), "0"); }

std::string fileErrorText() { return "Error file *.raz Input/Output"; }

// Puts files d .. last back after files d .. last had each taken the content of the next
// file: file j's own content now sits in file j - 1, the first one's is `first`. Stops at
// the first file it cannot put back: going on would overwrite the only other copy of it.
void restoreShifted(Catalogue& c, SectionFileIo& io, int d, int last, const std::optional<std::string>& first) {
  for (int j = last; j > d; --j) {
    const auto content = io.read(c.folder().sectionFile(j - 1));
    if (!content || !io.write(c.folder().sectionFile(j), *content)) return;
  }
  if (last >= d) {
    if (first)
      io.write(c.folder().sectionFile(d), *first);
    else
      io.remove(c.folder().sectionFile(d));
  }
}

// Files d + 1 .. count move one number down and file count goes; false (with every file
// as it was, as far as the disk allows) on the first error.
bool shiftFilesDown(Catalogue& c, SectionFileIo& io, int d, int count) {
  // The deleted Section's content is kept until the others have moved, to put it back
  // after a failure. A Section whose file is already missing can still be deleted.
  std::optional<std::string> first;
  if (d < count) {
    const auto path = c.folder().sectionFile(d);
    first = io.read(path);
    std::error_code ec;
    if (!first && fs::exists(path, ec)) return false;
  }
  for (int i = d; i < count; ++i) {
    auto next = io.read(c.folder().sectionFile(i + 1));
    if (!next || !io.write(c.folder().sectionFile(i), *next)) {
      restoreShifted(c, io, d, i - 1, first);
      return false;
    }
  }
  if (!io.remove(c.folder().sectionFile(count))) {
    restoreShifted(c, io, d, count - 1, first);
    return false;
  }
  return true;
}

// Swaps files k and p through the scratch file, which is gone afterwards. On failure both
// files hold their own content again and the message names the file that failed. The
// scratch copy of Section k is removed only once file k holds that content again.
std::string swapFiles(Catalogue& c, SectionFileIo& io, int k, int p) {
  const auto fileK = c.folder().sectionFile(k);
  const auto fileP = c.folder().sectionFile(p);
  const auto scratch = c.folder().scratchSectionFile();
  const auto contentK = io.read(fileK);
  if (!contentK) return readErrorMessage(fileK);
  const auto contentP = io.read(fileP);
  if (!contentP) return readErrorMessage(fileP);
  if (!io.write(scratch, *contentK)) return writeErrorMessage(scratch);
  if (!io.write(fileK, *contentP)) {
    io.remove(scratch);
    return writeErrorMessage(fileK);
  }
  if (!io.write(fileP, *contentK)) {
    if (io.write(fileK, *contentK)) io.remove(scratch);
    return writeErrorMessage(fileP);
  }
  if (!io.remove(scratch)) {
    if (io.write(fileK, *contentK) && io.write(fileP, *contentP)) io.remove(scratch);
    return writeErrorMessage(scratch);
  }
  return {};
}

// A scratch file already there may be the only copy of a Section, left by a move that
// was cut short: it is never overwritten.
std::string scratchLeftMessage(const Catalogue& c) {
  return "A Section move was interrupted and left " + displayPath(c.folder().scratchSectionFile()) +
         ", which may hold the only copy of a Section. Look at that file and move or remove it, "
         "then move the Section again.";
}

// Saves the loaded Section before its number may change; a locked Section's lines are
// not its own and are never written.
Outcome saveLoaded(Catalogue& c) {
  if (c.section.locked()) return Outcome::success();
  return c.saveSection(c.currentSection);
}

void addIndexOutcome(Catalogue& c, EditResult& r) {
  if (auto written = c.writeSectionIndex(); !written) r.messages.push_back(written.message);
}

}  // namespace

InputPrompt newSectionPrompt(const Catalogue& c) {
  return {c.language.text(Text::NewSection), c.language.text(Text::EnterName),
          c.language.text(Text::Section) + " - " + std::to_string(c.sectionCount() + 1)};
}

EditResult newSection(Catalogue& c, std::string_view nameUtf8) {
  if (nameUtf8.empty()) return EditResult::unchanged();
  EditResult r;
  std::string name;
  if (!encodeSectionName(nameUtf8, name, r)) return r;
  return addSection(c, name, {"#Temp"});
}

EditResult addSection(Catalogue& c, std::string_view rawName, const Lines& lines) {
  EditResult r;
  std::string name = flattenLineBreaks(rawName);
  if (name.size() > kSectionNameLimit) name.resize(kSectionNameLimit);
  const int n = c.sectionCount() + 1;
  const auto path = c.folder().sectionFile(n);
  Lines content;
  content.reserve(lines.size());
  for (const auto& line : lines)
    if (!isBlank(line)) content.push_back(line);
  if (!writeLinesAtomic(path, content)) return EditResult::refused("Error write" + displayPath(path));

  fitSecretFlags(c);
  c.captions.push_back(name);
  c.secretFlags.push_back("0");
  r.changed = true;
  addIndexOutcome(c, r);
  // The tab change to the new Section: the Section shown so far is written first; if
  // that fails it stays loaded, so its changes are not lost.
  if (auto saved = saveLoaded(c); !saved) {
    r.messages.push_back(saved.message);
    return r;
  }
  if (auto loaded = c.loadSection(n); !loaded) {
    r.messages.push_back(loaded.message);
    c.section.replaceFromDisk({});
  }
  c.section.clearModified();
  c.currentSection = n;
  return r;
}

InputPrompt renameSectionPrompt(const Catalogue& c, int tab) {
  return {c.language.text(Text::Edit), c.language.text(Text::EnterNewName),
          validTab(c, tab) ? decode(c.captions[static_cast<std::size_t>(tab - 1)]) : std::string()};
}

EditResult renameSection(Catalogue& c, int tab, std::string_view nameUtf8) {
  if (!validTab(c, tab) || nameUtf8.empty()) return EditResult::unchanged();
  EditResult r;
  std::string name;
  if (!encodeSectionName(nameUtf8, name, r)) return r;
  c.captions[static_cast<std::size_t>(tab - 1)] = name;
  r.changed = true;
  addIndexOutcome(c, r);
  return r;
}

std::string deleteSectionRefusal(const Catalogue& c) {
  if (c.sectionCount() <= 1) return c.language.text(Text::CannotRemoveOnlySection);
  return {};
}

YesNoQuestion deleteSectionQuestion(const Catalogue& c, int tab) {
  return {c.language.text(Text::Delete),
          c.language.text(Text::ConfirmDelete) + "\r\n" +
              (validTab(c, tab) ? decode(c.captions[static_cast<std::size_t>(tab - 1)]) : std::string())};
}

EditResult deleteSection(Catalogue& c, int tab, SectionFileIo& io) {
  if (auto refusal = deleteSectionRefusal(c); !refusal.empty()) return EditResult::refused(refusal);
  if (!validTab(c, tab)) return EditResult::unchanged();
  // The deleted Section's own unsaved changes are dropped; any other loaded Section keeps
  // its changes by writing them before the numbers move.
  if (c.currentSection != tab) {
    if (auto saved = saveLoaded(c); !saved) return EditResult::refused(saved.message);
  }
  if (!shiftFilesDown(c, io, tab, c.sectionCount())) return EditResult::refused(fileErrorText());

  fitSecretFlags(c);
  c.captions.erase(c.captions.begin() + (tab - 1));
  c.secretFlags.erase(c.secretFlags.begin() + (tab - 1));
  EditResult r{true, {}};
  if (auto loaded = c.loadSection(1); !loaded) {
    r.messages.push_back(loaded.message);
    c.section.replaceFromDisk({});
  }
  c.section.clearModified();
  c.currentSection = 1;
  addIndexOutcome(c, r);
  r.messages.push_back(c.language.text(Text::SectionRemoved));
  return r;
}

bool shiftSectionFilesDown(Catalogue& c, int tab, SectionFileIo& io) {
  if (!validTab(c, tab)) return false;
  return shiftFilesDown(c, io, tab, c.sectionCount());
}

bool canMoveSection(const Catalogue& c, int tab, MoveDirection direction) {
  if (!validTab(c, tab)) return false;
  return direction == MoveDirection::Left ? tab > 1 : tab < c.sectionCount();
}

EditResult moveSection(Catalogue& c, int tab, MoveDirection direction, SectionFileIo& io) {
  if (!canMoveSection(c, tab, direction)) return EditResult::unchanged();
  const int k = tab;
  const int p = direction == MoveDirection::Left ? k - 1 : k + 1;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(c.folder().scratchSectionFile(), ec)))
    return EditResult::refused(scratchLeftMessage(c));
  if (auto saved = saveLoaded(c); !saved) return EditResult::refused(saved.message);
  if (auto error = swapFiles(c, io, k, p); !error.empty()) return EditResult::refused(error);

  fitSecretFlags(c);
  std::swap(c.captions[static_cast<std::size_t>(k - 1)], c.captions[static_cast<std::size_t>(p - 1)]);
  std::swap(c.secretFlags[static_cast<std::size_t>(k - 1)], c.secretFlags[static_cast<std::size_t>(p - 1)]);
  EditResult r{true, {}};
  // The loaded lines follow their file; the moved Section is the current one afterwards.
  if (c.currentSection == k) {
    c.currentSection = p;
  } else {
    if (c.currentSection == p) c.currentSection = k;
    if (auto loaded = c.loadSection(p); !loaded) {
      r.messages.push_back(loaded.message);
      c.section.replaceFromDisk({});
    }
    c.section.clearModified();
    c.currentSection = p;
  }
  addIndexOutcome(c, r);
  return r;
}

}  // namespace mevro
