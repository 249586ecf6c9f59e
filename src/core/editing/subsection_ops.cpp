// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editing/subsection_ops.h"

#include <algorithm>
#include <optional>

#include "core/editing/catalogue_view.h"
#include "core/editing/record_ops.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace {

// Name of the Subsection at a 1-based list position; nullopt when there is none.
std::optional<std::string> nameAt(const LineList& lines, int position) {
  // Positions here are 1-based, while headerIndexAt is called with a 0-based list position, so 0
  // or a negative position gives nullopt before any lookup; position 2 asks for the header at list
  // index 1.
  if (position < 1) return std::nullopt;
  const std::size_t header = headerIndexAt(lines, position - 1);
  if (header == std::string::npos) return std::nullopt;
  return std::string(headerName(lines[header]));
}

// Compares whole lines byte for byte, so "#Books" and "#books" count as different headers here.
bool hasHeader(const LineList& lines, const std::string& header) {
  return std::find(lines.begin(), lines.end(), header) != lines.end();
}

// Every header named `name` with the records under it, in line order.
Lines collectSubsection(const LineList& lines, const std::string& name) {
  // Collects every block whose header carries `name`, joined in line order. Lines before the first
  // header are never taken because `inside` starts false. The first line of a non-empty result is
  // therefore always a header.
  Lines out;
  bool inside = false;
  for (const auto line : lines) {
    if (isHeader(line)) inside = headerName(line) == name;
    if (inside) out.emplace_back(line);
  }
  return out;
}

// The lines without every Subsection named `name` (header and records).
LineList withoutSubsection(const LineList& lines, const std::string& name) {
  // Keeps the lines before the first header and every block under other names. A name that appears
  // on several headers loses all of its blocks.
  LineList out = lines.emptySibling();
  out.reserve(lines.size());
  bool inside = false;
  for (const auto line : lines) {
    if (isHeader(line)) inside = headerName(line) == name;
    if (!inside) out.pushViewed(line);
  }
  return out;
}

// A typed name in the data folder's code page, line breaks turned into blanks.
bool encodeName(const LanguageTable& language, std::string_view utf8, std::string& out, EditResult& refusal) {
  // Unlike the Section name, no length limit applies. CR and LF become blanks so that the header
  // stays on one line.
  std::vector<std::string> bad;
  if (!encode(utf8, out, &bad)) {
    refusal = EditResult::refused(unrepresentableMessage(language, bad));
    return false;
  }
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return true;
}

std::string notUniqueText(const Catalogue& c) { return c.prefs.language.text(Text::NoUniqueName); }

// Saves the loaded Section after a change; a failed write is reported, the mark stays.
EditResult savedChange(Catalogue& c) {
  // The result is `changed` even when the write fails: the lines in memory have already changed,
  // and the failure is only reported as a message.
  EditResult r{true, {}, {}};
  if (auto saved = c.saveSection(c.currentSection); !saved) r.messages.push_back(saved.message);
  return r;
}

// The refusal of deleting `name`: the Section would be left without a Subsection.
bool leavesNoSubsection(const LineList& lines, const std::string& name) {
  // This is true when every name equals `name`, and also when there are no names at all. With the
  // names {"A", "A"}, deleting A is refused.
  const auto names = subsectionNames(lines);
  return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return n == name; });
}

}  // namespace

InputPrompt newSubsectionPrompt(const Catalogue& c) {
  // The default answer numbers the next Subsection: with 3 names it is "Subsection - 4".
  const auto count = subsectionNames(c.section.lines()).size();
  return {c.prefs.language.text(Text::AddNewSubsection), c.prefs.language.text(Text::EnterName),
          "Subsection - " + std::to_string(count + 1)};
}

EditResult newSubsection(Catalogue& c, std::string_view nameUtf8) {
  // A blank-only answer does nothing here, whereas rename only ignores an empty one.
  if (isBlank(nameUtf8)) return EditResult::unchanged();
  EditResult refusal;
  std::string name;
  if (!encodeName(c.prefs.language, nameUtf8, name, refusal)) return refusal;
  const std::string header = "#" + name;
  // The test is exact-line, so it only catches a header spelled the same way.
  if (hasHeader(c.section.lines(), header)) return EditResult::refused(notUniqueText(c));
  // The new header goes at the end of the lines, which makes it the last Subsection. `change`
  // returns false while the Section is locked.
  if (!c.section.change([&](LineList& lines) { lines.push_back(header); }))
    return EditResult::refused(lockedMessage(c.prefs.language));
  return savedChange(c);
}

InputPrompt renameSubsectionPrompt(const Catalogue& c, int position) {
  return {c.prefs.language.text(Text::Edit), c.prefs.language.text(Text::EnterNewName),
          decode(nameAt(c.section.lines(), position).value_or(""))};
}

EditResult renameSubsection(Catalogue& c, int position, std::string_view newNameUtf8) {
  const auto old = nameAt(c.section.lines(), position);
  if (!old || newNameUtf8.empty()) return EditResult::unchanged();
  EditResult refusal;
  std::string name;
  if (!encodeName(c.prefs.language, newNameUtf8, name, refusal)) return refusal;
  // An unchanged name returns before the uniqueness test, which would otherwise refuse it because
  // its own header exists.
  if (name == *old) return EditResult::unchanged();
  const std::string header = "#" + name;
  if (hasHeader(c.section.lines(), header)) return EditResult::refused(notUniqueText(c));
  const bool done = c.section.change([&](LineList& lines) {
    // Every header with the old name is renamed, so repeated blocks stay together under the new
    // name.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (isHeader(lines[i]) && headerName(lines[i]) == *old) lines.set(i, header);
  });
  if (!done) return EditResult::refused(lockedMessage(c.prefs.language));
  return savedChange(c);
}

std::string deleteSubsectionRefusal(const Catalogue& c, int position) {
  const auto name = nameAt(c.section.lines(), position);
  if (!name || leavesNoSubsection(c.section.lines(), *name))
    return c.prefs.language.text(Text::CannotDeleteOnlySubsection);
  return {};
}

YesNoQuestion deleteSubsectionQuestion(const Catalogue& c, int position) {
  return {c.prefs.language.text(Text::Delete), c.prefs.language.text(Text::ConfirmDelete) + "\r\n" +
                                                   decode(nameAt(c.section.lines(), position).value_or(""))};
}

EditResult deleteSubsection(Catalogue& c, int position) {
  // An invalid position also yields the refusal text, because nameAt gives nullopt. This is why
  // the dereference that follows holds.
  if (auto refusal = deleteSubsectionRefusal(c, position); !refusal.empty()) return EditResult::refused(refusal);
  const std::string name = *nameAt(c.section.lines(), position);
  const bool done = c.section.change([&](LineList& lines) { lines = withoutSubsection(lines, name); });
  if (!done) return EditResult::refused(lockedMessage(c.prefs.language));
  return savedChange(c);
}

TransferStart beginSubsectionTransfer(const Catalogue& c, int position, TransferMode mode) {
  TransferStart start;
  // The caption is set first, so even a refused or empty start carries it.
  start.caption = mode == TransferMode::Copy ? c.prefs.language.text(Text::CopySubsection)
                                             : c.prefs.language.text(Text::CutSubsection);
  const auto name = nameAt(c.section.lines(), position);
  // A position without a Subsection returns no targets and no refusal.
  if (!name) return start;
  // While locked the lines in memory are not the current Section's own.
  if (c.section.locked()) {
    start.refusal = EditResult::refused(lockedMessage(c.prefs.language));
    return start;
  }
  if (mode == TransferMode::Move && leavesNoSubsection(c.section.lines(), *name)) {
    start.refusal =
        EditResult::refused(c.prefs.language.text(Text::CannotDeleteOnlySubsection, "No cut single subsection!"));
    return start;
  }
  start.transfer.mode = mode;
  start.transfer.sourceSection = c.currentSection;
  start.transfer.name = *name;
  // This snapshot is compared again at completion to notice edits made while the dialog was open.
  start.transfer.lines = collectSubsection(c.section.lines(), *name);
  // Targets are every other Section, labelled "i. caption". Locked ones are listed with a changed
  // label and flagged instead of being left out.
  for (int i = 1; i <= c.sectionCount(); ++i) {
    if (i == c.currentSection) continue;
    std::string label = std::to_string(i) + ". " + decode(c.tabs.caption(i));
    const bool locked = isLockedTarget(c, i);
    start.targets.push_back({i, locked ? lockedTargetLabel(std::move(label)) : std::move(label), locked});
  }
  return start;
}

TransferOutcome completeSubsectionTransfer(Catalogue& c, const SubsectionTransfer& t, int target) {
  TransferOutcome out;
  // Nothing to take, no other Section, or the Sections changed under the dialog.
  if (t.lines.empty() || target < 1 || target > c.sectionCount() || target == t.sourceSection ||
      c.currentSection != t.sourceSection)
    return out;
  // A locked target keeps the dialog open so that another Section can be chosen.
  if (isLockedTarget(c, target)) {
    out.result = EditResult::refused(lockedMessage(c.prefs.language));
    out.closeDialog = false;
    return out;
  }
  const bool move = t.mode == TransferMode::Move;
  if (move) {
    if (c.section.locked()) {
      out.result = EditResult::refused(lockedMessage(c.prefs.language));
      return out;
    }
    if (leavesNoSubsection(c.section.lines(), t.name)) {
      out.result =
          EditResult::refused(c.prefs.language.text(Text::CannotDeleteOnlySubsection, "No cut single subsection!"));
      return out;
    }
    // A move only proceeds when the blocks are still exactly what was collected at the start.
    if (collectSubsection(c.section.lines(), t.name) != t.lines) {
      out.result = EditResult::refused(c.prefs.language.text(Text::SubsectionChangedMeanwhile));
      return out;
    }
  }

  // The target is read straight from its file, not from the loaded Section, which stays the
  // source.
  const auto path = c.folder().sectionFile(target);
  auto content = readFile(path);
  if (!content) {
    out.result = EditResult::refused(readErrorMessage(path));
    out.closeDialog = false;
    return out;
  }
  // The header is compared with spaces trimmed and case folded, so "#Books " in the target clashes
  // with "#books". One message is added for each matching line.
  const std::string header = foldCase(trimSpaces(t.lines.front()));
  for (const auto& line : splitLines(*content))
    if (foldCase(trimSpaces(line)) == header) out.result.messages.push_back("Не уникальное имя: " + decode(t.name));
  // Any clash keeps the dialog open and writes nothing.
  if (!out.result.messages.empty()) {
    out.closeDialog = false;
    return out;
  }
  // Adds a line break before appending when the file ends mid-line. For example, "...x" becomes
  // "...x\r\n" followed by the blocks. An empty file gets no break.
  if (!content->empty() && content->back() != '\n' && content->back() != '\r') *content += "\r\n";
  *content += joinLines(t.lines);
  // The target is written before the source changes, so a failed write leaves the source Section
  // as it was.
  if (!writeFileAtomic(path, *content)) {
    out.result = EditResult::refused(writeErrorMessage(path));
    out.closeDialog = false;
    return out;
  }
  // A copy only touches the target file; the loaded Section and its modified state stay the same.
  if (!move) {
    out.result.changed = true;
    return out;
  }
  // The blocks leave the source only after the target holds them. If the source is then not saved,
  // savedChange reports it while memory already lacks them.
  c.section.change([&](LineList& lines) { lines = withoutSubsection(lines, t.name); });
  out.result = savedChange(c);
  return out;
}

}  // namespace mevro
