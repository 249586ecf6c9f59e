// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/browser_page.h"

#include "core/launch/arguments.h"
#include "core/launch/default_browser.h"
#include "core/storage/codepage.h"
#include "core/storage/shipped_browsers.h"

namespace mevro {
namespace {

// Setting 10 holding "1", with blanks around it ignored, means the desktop's default browser; any
// other text is taken as a file name of brw/.
bool isDefaultChoice(const Settings& options) { return trimSpaces(options.get(kOptBrowser)) == "1"; }

// Used by programOf as its test for a path; it uses the error_code overload, so a path that cannot
// be examined reads as no file rather than throwing.
bool isExistingFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

Outcome loadBrowserDefinition(Catalogue& catalogue) {
  // Both paths are cleared before either branch, so neither branch keeps the paths of the
  // definition loaded before.
  catalogue.prefs.browser.framePath.clear();
  catalogue.prefs.browser.urlPath.clear();
  if (isDefaultChoice(catalogue.prefs.options)) {
    // The copy of builtinBrowser brings its own paths along, which is why they are cleared a
    // second time.
    catalogue.prefs.browser = catalogue.prefs.builtinBrowser;
    catalogue.prefs.browser.framePath.clear();
    catalogue.prefs.browser.urlPath.clear();
    return Outcome::success();
  }
  // Setting 10 names a file of brw/ and nothing outside it.
  const std::string& name = catalogue.prefs.options.get(kOptBrowser);
  const auto file = catalogue.folder().browserFile(name);
  // When browserFile gives no path for the name, the failure reports a read error for brw/ joined
  // with the name as it stands.
  if (!file) return Outcome::failure(readErrorMessage(catalogue.folder().browserDir() / name));
  std::error_code ec;
  // symlink_status is used so that a link, even one pointing nowhere, counts as present and goes
  // to readBrowserDefinition instead of being replaced by a shipped definition.
  if (!std::filesystem::exists(std::filesystem::symlink_status(*file, ec))) {
    // A shipped definition the folder has no file of yet.
    if (auto shipped = shippedBrowserDefinition(name)) {
      // The shipped definition is used as it is; nothing is written to the folder here.
      catalogue.prefs.browser = std::move(*shipped);
      return Outcome::success();
    }
  }
  // An existing file, or a missing one with no shipped definition of that name, is read, and that
  // read's outcome is returned.
  return readBrowserDefinition(*file, catalogue.prefs.browser);
}

BrowserPage fillBrowserPage(const Catalogue& catalogue) {
  BrowserPage page;
  // Entry 0 is always the default browser, then the files of brw/, then shipped definitions the
  // folder lacks; selected indexes into this order.
  page.entries.push_back(defaultBrowserListEntry(catalogue.prefs.builtinBrowser));
  for (auto& name : browserDefinitionFiles(catalogue.folder().browserDir())) page.entries.push_back(name);
  for (auto& shipped : shippedBrowsersMissingFrom(catalogue.folder().browserDir()))
    page.entries.push_back(shipped.fileName);
  if (!isDefaultChoice(catalogue.prefs.options)) {
    // The search starts at 1 and does not stop at a match, so with duplicate names the last one
    // wins; with none, selected stays 0.
    for (std::size_t i = 1; i < page.entries.size(); ++i)
      if (page.entries[i] == catalogue.prefs.options.get(kOptBrowser)) page.selected = static_cast<int>(i);
  }
  // The program shown is that of the loaded definition, not read again from the selected entry's
  // file.
  page.shownPath = catalogue.prefs.browser.program;
  page.browseEnabled = page.selected != 0;
  return page;
}

std::optional<std::string> selectBrowser(BrowserPage& page, int index, const Catalogue& catalogue,
                                         const ProgramCheck& exists) {
  // An index outside the list changes nothing and returns no message.
  if (index < 0 || static_cast<std::size_t>(index) >= page.entries.size()) return std::nullopt;
  page.selected = index;
  if (index == 0) {
    page.shownPath = catalogue.prefs.builtinBrowser.program;
    page.browseEnabled = false;
  } else {
    page.browseEnabled = true;
    const std::string& name = page.entries[static_cast<std::size_t>(index)];
    // Only the head of the entry's file is read; without a readable file the shipped definition of
    // that name supplies the program, else nothing is shown.
    auto head = readBrowserHead(catalogue.folder().browserDir() / name);
    if (head)
      page.shownPath = head->program;
    else if (auto shipped = shippedBrowserDefinition(name))
      page.shownPath = shipped->program;
    else
      page.shownPath.clear();
  }
  // shownPath holds code-page text, so it is decoded to UTF-8 both for the program check and for
  // the message.
  const std::string shown = decode(page.shownPath);
  const std::string program = programOf(shown, isExistingFile);
  // The path is confirmed only when a program part is found and the caller's check accepts it.
  if (!program.empty() && exists(program)) {
    page.pathConfirmed = true;
    return std::nullopt;
  }
  // Clearing and unconfirming here makes applyBrowserPage leave a file entry untouched.
  page.shownPath.clear();
  page.pathConfirmed = false;
  return changePathMessage(catalogue.prefs.language, shown);
}

std::optional<std::string> chooseBrowserProgram(BrowserPage& page, std::string_view pathUtf8) {
  if (pathUtf8.empty()) return std::nullopt;
  std::string stored;
  std::vector<std::string> missing;
  // A path with characters the code page cannot hold leaves the page as it was and returns a
  // message naming them.
  if (!encode(pathUtf8, stored, &missing)) return unrepresentableMessage(missing);
  page.shownPath = std::move(stored);
  page.pathConfirmed = true;
  return std::nullopt;
}

Outcome applyBrowserPage(const BrowserPage& page, Catalogue& catalogue) {
  // The default entry is applied whether or not its path was confirmed: setting 10 becomes "1" and
  // the definition is reloaded.
  if (page.selected == 0) {
    catalogue.prefs.options.set(kOptBrowser, "1");
    return loadBrowserDefinition(catalogue);
  }
  if (!page.pathConfirmed || static_cast<std::size_t>(page.selected) >= page.entries.size()) return Outcome::success();
  catalogue.prefs.options.set(kOptBrowser, page.entries[static_cast<std::size_t>(page.selected)]);
  // This load's outcome is ignored; the confirmed program then replaces the loaded one, and the
  // definition is written under the entry's name in brw/, so a shipped definition the folder
  // lacked becomes a file there.
  loadBrowserDefinition(catalogue);
  catalogue.prefs.browser.program = page.shownPath;
  return writeBrowserDefinition(catalogue.folder().browserDir() / catalogue.prefs.options.get(kOptBrowser),
                                catalogue.prefs.browser);
}

std::string changePathMessage(const LanguageTable& language, std::string_view pathUtf8) {
  // With the built-in language the English text is used; otherwise UI string Path is used.
  if (language.builtin()) return "Change Path! " + std::string(pathUtf8);
  return language.text(Text::Path) + " " + std::string(pathUtf8);
}

}  // namespace mevro
