// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/editing/record_dialog_ops.h"

#include <algorithm>
#include <filesystem>

#include "core/editing/record_ops.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace {

// Over the loaded Section's lines or the lines of another Section's file.
template <class List>
std::size_t firstHeader(const List& lines, std::string_view name) {
  // Carries out OK of the record dialog in its Add, Edit, Copy and Cut modes, and works on
  // Sections that are not loaded. Typed texts are checked by refuseRecordTexts and encoded by
  // composeTyped. applyRecordDialog then either changes the loaded Section through
  // catalogue.section.change, or reads the target Section's file, inserts under its first matching
  // header and writes the whole file back with writeLinesAtomic. Cut removes the source rows with
  // groupDel only after the target header has been found and, for another file, written. The
  // second namespace block gives the dialog's control states, caption, item texts and picture
  // list.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (isHeader(lines[i]) && headerName(lines[i]) == name) return i;
  return std::string::npos;
}

// Inserts the block right after the header at `h`, each line before the previous ones.
void insertAfter(Lines& lines, std::size_t h, const Lines& block) {
  // With block {a, b} the result is header, b, a: the reversed range goes in with one insert, as
  // if each line had been put singly right after the header.
  lines.insert(lines.begin() + static_cast<long>(h) + 1, block.rbegin(), block.rend());
}
void insertAfter(LineList& lines, std::size_t h, const Lines& block) {
  lines.insert(h + 1, block.rbegin(), block.rend());
}

std::string notFoundMessage(const LanguageTable& language, const std::string& subsection,
                            const std::filesystem::path& file) {
  return textWith(language, Text::SubsectionNotFoundIn, {decode(subsection), displayPath(file)});
}

// The typed record, cleaned of line breaks and converted to the data folder's code page.
Outcome composeTyped(const LanguageTable& language, const RecordRequest& request, UrlRecord& out) {
  const std::string address = flattenLineBreaks(request.address);
  const std::string description = flattenLineBreaks(request.description);
  if (auto refusal = refuseRecordTexts(address, description, &language); !refusal.empty())
    return Outcome::failure(refusal);
  encode(address, out.address);
  encode(description, out.description);
  out.date = request.stamp.empty() ? currentStamp() : request.stamp;
  out.picture = request.picture;
  return Outcome::success();
}

// Replaces one record line of the loaded Section with the newly composed line. If no line under a
// header named request.subsection equals editedLine, nothing is replaced, but the result still
// carries the record and sectionChanged.
RecordResult applyEdit(Catalogue& catalogue, const RecordRequest& request) {
  RecordResult result;
  UrlRecord record;
  // The text check comes before the lock and read-only checks, so a refused text is reported even
  // for a locked Section.
  if (result.outcome = composeTyped(catalogue.prefs.language, request, record); !result.outcome) return result;
  if (catalogue.section.locked())
    return {Outcome::failure(lockedMessage(catalogue.prefs.language)), std::nullopt, false};
  // A Section that cannot be written keeps the dialog open with what was typed in it.
  if (catalogue.section.readOnly()) return {Outcome::failure(catalogue.readOnlyReason()), std::nullopt, false};
  const std::string line = composeRecord(record);
  // Only the first equal line under the Subsection is the edited one: an identical
  // record elsewhere keeps its own content.
  catalogue.section.change([&](LineList& lines) {
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view l = lines[i];
      if (isHeader(l)) {
        // Every header of that name reopens the search, so a later duplicate Subsection can hold
        // the match when the first has no equal line.
        inside = headerName(l) == request.subsection;
        continue;
      }
      if (inside && l == request.editedLine) {
        lines.set(i, line);
        break;
      }
    }
  });
  result.record = record;
  result.sectionChanged = true;
  return result;
}

}  // namespace

// Returns the first refusal in this order: '*' in the address, an address that reads as a header,
// then characters the code page cannot hold. Both encodes collect into the same `bad`, so one
// message lists the failing characters of the address and the description together.
std::string refuseRecordTexts(const std::string& addressUtf8, const std::string& descriptionUtf8,
                              const LanguageTable* language) {
  const LanguageTable english;
  const LanguageTable& texts = language ? *language : english;
  if (addressUtf8.find('*') != std::string::npos) return texts.text(Text::AsteriskInAddress);
  if (addressReadsAsHeader(addressUtf8)) return texts.text(Text::AddressBeginsWithHash);
  std::vector<std::string> bad;
  std::string ignored;
  encode(addressUtf8, ignored, &bad);
  encode(descriptionUtf8, ignored, &bad);
  if (!bad.empty()) return unrepresentableMessage(texts, bad);
  return {};
}

RecordResult applyRecordDialog(Catalogue& catalogue, const RecordRequest& request) {
  // Edit and Cut work on rows of the Section that was loaded when the dialog opened; a
  // sourceSection of 0 skips this check.
  if ((request.mode == RecordMode::Edit || request.mode == RecordMode::Cut) && request.sourceSection != 0 &&
      request.sourceSection != catalogue.currentSection)
    return {Outcome::failure(catalogue.prefs.language.text(Text::SectionChangedMeanwhile)), std::nullopt, false};
  if (request.mode == RecordMode::Edit) return applyEdit(catalogue, request);

  RecordResult result;
  // In Copy or Cut, two or more rows are inserted exactly as collected, without the typed texts.
  // With one row, or in Add, the typed record is composed and also returned in result.record.
  const bool several = request.mode != RecordMode::Add && request.selection.size() >= 2;
  Lines block;
  if (several) {
    block = request.selection;
  } else {
    UrlRecord record;
    if (result.outcome = composeTyped(catalogue.prefs.language, request, record); !result.outcome) return result;
    block.push_back(composeRecord(record));
    result.record = record;
  }
  const bool cut = request.mode == RecordMode::Cut;
  const bool here = request.targetSection == catalogue.currentSection;
  // The loaded Section must be writable whenever it changes: Cut removes rows from it, and a
  // target equal to it gains lines. All these checks come before anything is modified.
  if ((cut || here) && catalogue.section.locked())
    return {Outcome::failure(lockedMessage(catalogue.prefs.language)), std::nullopt, false};
  if ((cut || here) && catalogue.section.readOnly())
    return {Outcome::failure(catalogue.readOnlyReason()), std::nullopt, false};
  if (isLockedTarget(catalogue, request.targetSection))
    return {Outcome::failure(lockedMessage(catalogue.prefs.language)), std::nullopt, false};

  if (here) {
    // Within the loaded Section, Cut first makes sure the target header exists, so a missing
    // target leaves the source rows in place.
    if (cut && firstHeader(catalogue.section.lines(), request.subsection) == std::string::npos)
      return {Outcome::failure(notFoundMessage(catalogue.prefs.language, request.subsection,
                                               catalogue.folder().sectionFile(request.targetSection))),
              std::nullopt, false};
    // false keeps the picture files, since the records only move.
    if (cut) groupDel(catalogue, request.sourceSubsection, request.selection, false);
    // The header is searched again after groupDel, because removing rows above it shifts its
    // index. If Add or Copy names an absent Subsection, nothing is inserted, yet the Section is
    // still marked modified.
    const std::size_t h = firstHeader(catalogue.section.lines(), request.subsection);
    if (h != std::string::npos) catalogue.section.change([&](LineList& lines) { insertAfter(lines, h, block); });
    catalogue.section.markModified();
    result.sectionChanged = true;
    return result;
  }

  const auto file = catalogue.folder().sectionFile(request.targetSection);
  auto lines = readLines(file);
  if (!lines) return {Outcome::failure(readErrorMessage(file)), std::nullopt, false};
  const std::size_t h = firstHeader(*lines, request.subsection);
  // A Subsection missing from the target file refuses Cut. Add and Copy instead skip the write and
  // go on to markModified.
  if (h == std::string::npos) {
    if (cut)
      return {Outcome::failure(notFoundMessage(catalogue.prefs.language, request.subsection, file)), std::nullopt,
              false};
  } else {
    insertAfter(*lines, h, block);
    // A failed write returns before Cut's groupDel, so the source rows stay where they are.
    if (!writeLinesAtomic(file, *lines)) return {Outcome::failure(writeErrorMessage(file)), std::nullopt, false};
  }
  if (cut) groupDel(catalogue, request.sourceSubsection, request.selection, false);
  catalogue.section.markModified();
  // Only Cut changes the loaded Section's lines here; Add or Copy into another Section leaves the
  // URL list as it is.
  result.sectionChanged = cut;
  return result;
}

// The name is flattened and encoded, then "#" + name is compared case-folded with every line of
// the file; for example, a header "#Work" blocks the name "work". The new header is appended at
// the end with no records under it.
Outcome addSubsectionToSectionFile(const Catalogue& catalogue, int n, const std::string& nameUtf8) {
  if (isBlank(nameUtf8)) return Outcome::success();
  if (isLockedTarget(catalogue, n)) return Outcome::failure(lockedMessage(catalogue.prefs.language));
  std::string name;
  std::vector<std::string> bad;
  if (!encode(flattenLineBreaks(nameUtf8), name, &bad))
    return Outcome::failure(unrepresentableMessage(catalogue.prefs.language, bad));
  const auto file = catalogue.folder().sectionFile(n);
  auto lines = readLines(file);
  if (!lines) return Outcome::failure(readErrorMessage(file));
  const std::string wanted = foldCase(makeHeader(name));
  for (const auto& line : *lines)
    if (foldCase(line) == wanted) return Outcome::failure(catalogue.prefs.language.text(Text::NoUniqueName));
  lines->push_back(makeHeader(name));
  if (!writeLinesAtomic(file, *lines)) return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

std::optional<std::vector<std::string>> subsectionNamesOnDisk(const Catalogue& catalogue, int n) {
  // A locked Section gives an empty list rather than nullopt, which keeps it apart from a file
  // that cannot be read.
  if (isLockedTarget(catalogue, n)) return std::vector<std::string>{};
  auto lines = readLines(catalogue.folder().sectionFile(n));
  if (!lines) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& line : *lines)
    if (isHeader(line)) names.emplace_back(headerName(line));
  return names;
}

}  // namespace mevro

namespace mevro {

// Starts from the RecordDialogFields defaults and changes only what a mode needs. Add shows the
// scheme options. Edit fixes the target to the current Subsection and fills the fields from the
// row. With two or more rows, Copy and Cut show the count and disable the texts; a single Cut row
// is shown but cannot be edited.
RecordDialogFields recordDialogFields(RecordMode mode, std::size_t selected) {
  RecordDialogFields f;
  using A = RecordDialogFields::Address;
  const bool several = selected >= 2;
  switch (mode) {
    case RecordMode::Add: f.schemeOptionsVisible = true; break;
    case RecordMode::Edit:
      f.targetEnabled = false;
      f.singleSubsection = true;
      f.address = A::Row;
      f.descriptionFromRow = true;
      f.pictureFromRow = true;
      f.newSubsectionEnabled = false;
      break;
    case RecordMode::Copy:
    case RecordMode::Cut:
      f.pictureFromRow = true;
      if (several) {
        f.address = A::SelectedCount;
        f.addressEnabled = false;
        f.descriptionEnabled = false;
        f.pictureEnabled = false;
        f.choosePictureEnabled = false;
      } else {
        f.address = A::Row;
        f.descriptionFromRow = true;
        if (mode == RecordMode::Cut) {
          f.addressEnabled = false;
          f.descriptionEnabled = false;
          f.pictureEnabled = false;
          f.choosePictureEnabled = false;
        }
      }
      break;
  }
  return f;
}

std::string recordDialogCaption(const Catalogue& catalogue, RecordMode mode) {
  switch (mode) {
    case RecordMode::Add: return catalogue.prefs.language.text(Text::AddUrl, "Add Url");
    case RecordMode::Edit: return catalogue.prefs.language.text(Text::EditUrl, "Edit Url");
    case RecordMode::Copy: return catalogue.prefs.language.text(Text::CopyUrl, "Copy Url");
    case RecordMode::Cut: return catalogue.prefs.language.text(Text::CutUrl, "Cut Url");
  }
  return {};
}

std::string selectedLinksText(std::size_t count) { return "Выбранных ссылок: " + std::to_string(count); }

std::string sectionItemText(int tab, const std::string& caption) { return std::to_string(tab) + ". " + caption; }

// existing 3 proposes "Subsection - 4".
std::string proposedSubsectionName(std::size_t existing) { return "Subsection - " + std::to_string(existing + 1); }

// Sorts the files of image/ into three groups by the case-folded extension after the last dot, so
// "a.JPG" joins the jpg group. Files with no dot or another extension are skipped. An error
// opening or stepping through the folder gives nullopt, not a partial list.
std::optional<std::vector<std::string>> pictureChoices(const DataFolder& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.imageDir(), ec);
  if (ec) return std::nullopt;
  std::vector<std::string> groups[3];
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = foldCase(std::string_view(name).substr(dot));
    const int group = ext == ".bmp" ? 0 : ext == ".jpg" ? 1 : ext == ".gif" ? 2 : -1;
    if (group >= 0) groups[group].push_back(name);
  }
  std::vector<std::string> out;
  for (auto& g : groups) {
    // Each group is sorted bytewise before it is appended, which keeps the bmp, jpg, gif order
    // between groups.
    std::sort(g.begin(), g.end());
    out.insert(out.end(), g.begin(), g.end());
  }
  return out;
}

}  // namespace mevro
