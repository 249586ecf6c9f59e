// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/folder_import.h"

#include "core/editing/section_ops.h"
#include "core/exchange/import_text.h"
#include "core/storage/record.h"

namespace mevro {

// For example, "md" gives "*.md", while "tar.gz" gives nullopt because of its '.', so the mask
// always holds exactly one '*.' followed by a plain extension.
std::optional<std::string> otherExtensionMask(std::string_view answer) {
  if (answer.empty() || answer.find_first_of(" *.") != std::string_view::npos) return std::nullopt;
  return "*." + std::string(answer);
}

InputPrompt otherExtensionPrompt(const Catalogue& c) {
  // The built-in language uses fixed English text; any other language joins its two translated
  // lines with CR LF and appends the fixed ": txt" example.
  const std::string prompt = c.prefs.language.builtin() ? std::string("Enter extension\r\nExamlpe: txt")
                                                        : c.prefs.language.text(Text::EnterExtension) + "\r\n" +
                                                              c.prefs.language.text(Text::Example) + ": txt";
  return {c.prefs.language.text(Text::NewExtension), prompt, "txt"};
}

namespace {

// The text after the last '/' of the chosen folder; the root folder is named whole.
std::string lastPart(const std::filesystem::path& folder) {
  // Trailing slashes are trimmed first, so "/home/u/Fav/" becomes "/home/u/Fav" and yields "Fav";
  // "/" keeps its single slash and is returned whole, as is a path with no slash.
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const auto slash = text.rfind('/');
  if (slash == std::string::npos || text.size() == 1) return text;
  return text.substr(slash + 1);
}

}  // namespace

FolderImport walkFavorites(const std::filesystem::path& folder, const Work& work, WalkFileAccess& access) {
  FolderImport import;
  import.walk = walkFolder(folder, kFavoritesMask, WalkKind::Shortcuts, currentStamp(), work, access);
  // The flag reporting whether the name needed conversion is not used here.
  bool changed = false;
  import.sectionName = importedSectionName(nameToCodePage(lastPart(folder), changed));
  return import;
}

FolderImport walkLinks(const std::filesystem::path& folder, std::string_view mask, const Work& work,
                       WalkFileAccess& access) {
  FolderImport import;
  import.walk = walkFolder(folder, mask, WalkKind::Links, currentStamp(), work, access);
  bool changed = false;
  import.sectionName = "Links on " + nameToCodePage(mask, changed);
  return import;
}

std::string readFilesMessage(const Catalogue& c, const WalkResult& walk) {
  std::string text = c.prefs.language.text(Text::FilesRead) + " " + std::to_string(walk.found);
  if (walk.skipped) text += "\r\nNot readable, skipped: " + std::to_string(walk.skipped);
  if (walk.renamed)
    text += "\r\nNames with characters the catalogue cannot hold (shown as '?'): " + std::to_string(walk.renamed);
  if (walk.hashSkipped) text += "\r\n" + hashSkippedLine(c.prefs.language, walk.hashSkipped);
  return text;
}

EditResult addFolderImport(Catalogue& c, const FolderImport& import) {
  // Neither a cancelled walk nor one that matched no file adds a Section, so no empty Section is
  // ever created.
  if (import.walk.cancelled || import.walk.found == 0) return EditResult::unchanged();
  EditResult r = addSection(c, import.sectionName, import.walk.lines);
  // The files-read message is added only when addSection reports a change.
  if (r.changed) r.messages.push_back(readFilesMessage(c, import.walk));
  return r;
}

}  // namespace mevro
