// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that bring links in: a Favorites folder, links on files, addresses
// harvested from a file, and a browser profile's bookmarks. Each reads its input first and
// then takes the data folder's lock to write, so none writes while the window is open on
// it and a slow input holds no other writer out.
#include <cstdlib>
#include <filesystem>

#include "cli/commands.h"
#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/folder_import.h"
#include "core/exchange/harvest.h"
#include "core/exchange/import_text.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"

namespace mevro::cli {

namespace fs = std::filesystem;

namespace {

// The folder argument: it must be a folder that can be listed.
fs::path readableFolder(const std::string& text) {
  std::error_code ec;
  const fs::path folder = fs::absolute(text, ec);
  if (ec || !fs::is_directory(folder, ec) || !defaultWalkFileAccess().list(folder.string()))
    failure(readErrorMessage(folder) + " (not a folder that can be read)");
  return folder;
}

std::string withoutCarriageReturns(std::string text) {
  std::string out;
  for (char ch : text)
    if (ch != '\r') out += ch;
  return out;
}

// Prints the new Section and the messages of the import; a message that is not the
// closing count is an error of the change.
void reportNewSection(Session& session, const EditResult& result, const std::string& whenNothing) {
  if (!result.changed) failure(result.messages.empty() ? whenNothing : result.messages.front());
  writeProtectionFlags(session);
  const Catalogue& c = session.catalogue();
  Output out;
  out.row({std::to_string(c.sectionCount()), c.tabs.caption(c.sectionCount())});
  for (std::size_t i = 0; i + 1 < result.messages.size(); ++i) failure(result.messages[i]);
  warnings(result.warnings);
  // The window's message breaks its lines with CR LF; a terminal takes LF.
  if (!result.messages.empty()) out.line(withoutCarriageReturns(result.messages.back()));
}

}  // namespace

int runImportFavorites(const Arguments& args) {
  expectArguments(args, 1, 1);
  const fs::path folder = readableFolder(args.positional[0]);
  // The tree is walked before the folder is locked; the lock is held only to write.
  FolderImport import;
  {
    const TerminalProgress progress("shortcuts found");
    import = walkFavorites(folder, progress.work());
  }
  Session session(args);
  openForWriting(session);
  reportNewSection(session, addFolderImport(session.catalogue(), import),
                   "no *.url file was found in " + displayPath(folder) + "; no Section was created");
  return kExitOk;
}

int runLinks(const Arguments& args) {
  expectArguments(args, 2, 2);
  std::string extension = args.positional[1];
  if (extension.starts_with("*.")) extension.erase(0, 2);
  const auto mask = otherExtensionMask(extension);
  if (!mask) usageError("the extension must be a bare extension such as txt (no blank, '*' or '.')");
  const fs::path folder = readableFolder(args.positional[0]);
  FolderImport import;
  {
    const TerminalProgress progress("files found");
    import = walkLinks(folder, *mask, progress.work());
  }
  Session session(args);
  openForWriting(session);
  reportNewSection(session, addFolderImport(session.catalogue(), import),
                   "no " + *mask + " file was found in " + displayPath(folder) + "; no Section was created");
  return kExitOk;
}

int runHarvest(const Arguments& args) {
  expectArguments(args, 3, 3, {"separators", "separators-end", "keep-end"});
  const bool withSeparators = args.option("separators").has_value();
  if (args.option("keep-end") && !withSeparators) usageError("--keep-end goes with --separators");
  SeparatorChoice choice;
  if (withSeparators) {
    choice.start = *args.option("separators");
    choice.end = *args.option("separators-end");
    choice.keepEnd = args.option("keep-end").has_value();
    if (choice.start.empty() || choice.end.empty()) usageError("the separators must not be empty");
  }
  std::error_code ec;
  const fs::path file = fs::absolute(args.positional[0], ec);
  // The input is read before the folder is locked: a slow input (a pipe, a slow disk)
  // must not hold every other writer out while it trickles in.
  const auto bytes = readInputFile(file);
  if (!bytes) failure(harvestReadError(file));
  std::vector<std::string> between;
  std::size_t hashSkipped = 0;
  PageAddressViews page;
  {
    const TerminalProgress progress(withSeparators ? "addresses found" : "bytes read");
    if (withSeparators)
      between = harvestBetween(*bytes, choice, kSeparatorRecordLimit, progress.work(), &hashSkipped);
    else
      page = harvestPageViews(*bytes, progress.work());
  }

  Session session(args);
  const auto [n, subsection] = openSubsectionForWriting(session, args.positional[1], args.positional[2]);
  Catalogue& c = session.catalogue();
  bool renamed = false;
  const std::string description = nameToCodePage(displayPath(file), renamed);
  // The Subsection was found by name above: its header is the place.
  const auto place = harvestInsertPosition(c, subsection);
  if (!place) failure(harvestNoSubsectionMessage(c));
  const std::size_t position = *place;
  // The records are streamed into the Section's file: a page of a million addresses is
  // never held as a million lines.
  std::string message;
  Outcome saved = Outcome::success();
  if (withSeparators) {
    saved = saveHarvested(c, n, position, std::vector<std::string_view>(between.begin(), between.end()), description,
                          currentStamp());
    message = separatorProgressText(c, between.size());
    if (hashSkipped) message += "\n" + hashSkippedLine(c.prefs.language, hashSkipped);
  } else {
    saved = saveHarvested(c, n, position, page.recordOrder(), description, currentStamp());
    message = pageHarvestMessage(c, page.mails.size(), page.urls.size());
  }
  if (!saved) failure(saved.message);
  Output().line(withoutCarriageReturns(message));
  return kExitOk;
}

int runImportBrowser(const Arguments& args) {
  expectArguments(args, 1, 2);
  const std::string& browser = args.positional[0];
  if (browser != "firefox" && browser != "chromium") usageError("import-browser takes firefox or chromium");
  const char* home = std::getenv("HOME");
  if (!home || !*home) failure("HOME is not set: the browser profiles cannot be found");
  const auto profiles = browser == "firefox" ? firefoxProfiles(home) : chromiumProfiles(home);
  const BrowserProfile* chosen = nullptr;
  BrowserProfile fromPath;
  if (args.positional.size() > 1) {
    const std::string& wanted = args.positional[1];
    for (const auto& p : profiles)
      if (p.name == wanted || p.directory.filename() == wanted || p.directory == fs::path(wanted)) chosen = &p;
    std::error_code ec;
    if (!chosen && fs::is_directory(wanted, ec)) {
      // A profile folder given by its path.
      fromPath.kind = browser == "firefox" ? BrowserKind::Firefox : BrowserKind::Chromium;
      fromPath.directory = fs::absolute(wanted, ec);
      fromPath.name = fromPath.directory.filename().string();
      chosen = &fromPath;
    }
    if (!chosen) failure("no " + browser + " profile \"" + wanted + "\" (see mevro-cli import-browser --help)");
  } else {
    for (const auto& p : profiles)
      if (p.isDefault && !chosen) chosen = &p;
    if (!chosen && !profiles.empty()) chosen = &profiles.front();
    if (!chosen) failure("no " + browser + " profile was found for this user");
  }
  // The profile is read before the folder is locked; the lock is held only to write.
  BrowserImport import;
  {
    const TerminalProgress progress("bookmarks read");
    import = readBrowserImport(*chosen, progress.work());
  }
  Session session(args);
  openForWriting(session);
  const EditResult result = addBrowserImport(session.catalogue(), import);
  reportNewSection(session, result, "no bookmarks were found");
  return kExitOk;
}

}  // namespace mevro::cli
