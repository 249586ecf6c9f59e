// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/catalogue.h"

#include <cmath>
#include <unordered_set>

#include "core/storage/codepage.h"
#include "core/storage/journal.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"
#include "core/storage/streamed_write.h"
#include "core/storage/text_buffer.h"

namespace mevro {

Catalogue::Catalogue(DataFolder folder) : folder_(std::move(folder)) {}

Outcome Catalogue::readSectionIndex() {
  const auto path = folder_.indexFile();
  auto lines = readLines(path);
  if (!lines || lines->size() < 2) {
    if (lines && !lines->empty()) indexCountLine = (*lines)[0];
    return Outcome::failure(readErrorMessage(path));
  }
  indexCountLine = (*lines)[0];
  const double count = numericValue(indexCountLine);
  std::vector<std::string> captions{(*lines)[1]};
  for (int i = 2; i <= count; ++i) {
    if (static_cast<std::size_t>(i) >= lines->size()) {
      tabs.setCaptions(std::move(captions));
      return Outcome::failure(readErrorMessage(path));
    }
    captions.push_back((*lines)[static_cast<std::size_t>(i)]);
  }
  tabs.setCaptions(std::move(captions));
  return Outcome::success();
}

Lines Catalogue::indexLines(const std::vector<std::string>& tabCaptions) const {
  Lines lines;
  lines.reserve(tabCaptions.size() + 1);
  const auto count = static_cast<double>(tabCaptions.size());
  if (!indexCountLine.empty() && numericValue(indexCountLine) == count &&
      indexCountLine.find_first_not_of(" 0123456789") == std::string::npos)
    lines.push_back(indexCountLine);
  else
    lines.push_back(" " + std::to_string(tabCaptions.size()));
  for (const auto& c : tabCaptions) lines.push_back(c);
  return lines;
}

Outcome Catalogue::writeSectionIndex() {
  const Lines lines = indexLines(tabs.captions());
  const auto path = folder_.indexFile();
  if (!writeLinesAtomic(path, lines)) return Outcome::failure(writeErrorMessage(path));
  indexCountLine = lines.front();
  return Outcome::success();
}

Outcome Catalogue::loadSection(int n) {
  const auto path = folder_.sectionFile(n);
  auto text = loadFileBuffer(path);
  if (!text) {
    const bool unreadable = !isMissingFile(path);
    if (unreadable) section.replaceFromDisk({});
    section.setReadOnly(unreadable || folderReadOnly_);
    return Outcome::failure(readErrorMessage(path));
  }
  section.replaceFromDisk(LineList::fromFileText(std::move(*text)));
  section.setReadOnly(folderReadOnly_);
  return Outcome::success();
}

void Catalogue::setFolderReadOnly(bool readOnly) {
  folderReadOnly_ = readOnly;
  if (readOnly) section.setReadOnly(true);
}

std::string Catalogue::readOnlyReason() const {
  if (!section.readOnly()) return {};
  if (folderReadOnly_) return textWith(prefs.language, Text::ReadOnly, {displayPath(folder_.root())});
  return textWith(prefs.language, Text::ReadOnly, {readErrorMessage(folder_.sectionFile(currentSection))});
}

Outcome Catalogue::saveSection(int n) {
  if (!section.modified() || section.readOnly()) return Outcome::success();
  if (!section.picturesToRemove().empty()) return saveSectionAndRemovePictures(n);
  // The file is written straight from the line views: nothing the size of the Section is
  // built next to them.
  const auto path = folder_.sectionFile(n);
  // A secret Section's file is its owner's alone, whatever it was before.
  const bool written = writeFileAtomicStreamed(
      path,
      [&](WriteSink& out) { section.lines().forEachSavedPiece([&](std::string_view piece) { out.append(piece); }); },
      isSecret(n) ? ownerOnlyWrite() : WriteOptions{});
  if (!written) return Outcome::failure(writeErrorMessage(path));
  section.clearModified();
  return Outcome::success();
}

namespace {

// Drops from `pictures` every name that `text` holds as "*name*". A name without a star
// can only stand between two neighbouring stars, so one pass over the text answers for
// all of them, however many there are (a dedupe may free a picture per record).
void keepPicturesNamedIn(std::string_view text, std::vector<std::string>& pictures) {
  std::unordered_set<std::string_view> wanted;
  for (const auto& picture : pictures)
    if (picture.find('*') == std::string::npos) wanted.insert(picture);
  std::unordered_set<std::string_view> named;
  std::size_t star = text.find('*');
  while (star != std::string_view::npos && named.size() < wanted.size()) {
    const std::size_t next = text.find('*', star + 1);
    if (next == std::string_view::npos) break;
    if (const auto piece = text.substr(star + 1, next - star - 1); wanted.contains(piece)) named.insert(piece);
    star = next;
  }
  std::erase_if(pictures, [&](const std::string& picture) {
    if (picture.find('*') != std::string::npos) return text.find("*" + picture + "*") != std::string_view::npos;
    return named.contains(picture);
  });
}

}  // namespace

Outcome Catalogue::saveSectionAndRemovePictures(int n) {
  std::string content;
  section.lines().forEachSavedPiece([&](std::string_view piece) { content += piece; });
  const auto path = folder_.sectionFile(n);
  // The Section file and the pictures its removed records named change together: a crash
  // leaves both as before or both as after.
  std::unordered_set<std::string_view> named;
  for (const auto line : section.lines())
    if (const auto fields = splitRecordFields(line); fields && !isHeader(line)) named.insert(fields->picture);
  // Copied and merged records share pictures across Sections: a picture that another
  // Section's file may name ("*name*" anywhere in it, or a file that cannot be read) stays.
  std::vector<std::string> pictures;
  for (const auto& picture : section.picturesToRemove())
    if (!named.contains(picture)) pictures.push_back(picture);
  for (int other = 1; other <= sectionCount() && !pictures.empty(); ++other) {
    if (other == n) continue;
    const auto text = readFileBuffer(folder_.sectionFile(other));
    if (!text && !isMissingFile(folder_.sectionFile(other))) pictures.clear();
    if (!text) continue;
    keepPicturesNamedIn(text->view(), pictures);
  }
  FolderChange change(folder_, "save " + path.filename().string() + " and remove the pictures of its removed records");
  change.write(path.filename().string(), std::move(content), isSecret(n) ? ownerOnlyWrite() : WriteOptions{});
  for (const auto& picture : pictures) {
    if (picture.find('\t') != std::string::npos) continue;
    const auto file = folder_.picturePath(picture);
    if (!file) continue;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*file, ec))) continue;
    change.setAside(file->lexically_relative(folder_.root()).generic_string());
  }
  const auto result = change.run();
  if (result.state == FolderChange::State::Undone) {
    if (result.pending) return Outcome::failure(result.message);
    // Pictures that cannot be moved (another file system, no right to) stay; the Section's
    // own lines are saved as always.
    section.clearPicturesToRemove();
    return saveSection(n);
  }
  section.clearModified();
  section.clearPicturesToRemove();
  return Outcome::success();
}

}  // namespace mevro
