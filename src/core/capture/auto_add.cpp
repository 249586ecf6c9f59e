// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture/auto_add.h"

#include <algorithm>
#include <system_error>

#include "core/capture/browser_windows.h"
#include "core/capture/picture_files.h"
#include "core/storage/codepage.h"
#include "core/storage/data_folder.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"

namespace mevro {
namespace fs = std::filesystem;

AutoAddSettings autoAddSettings(const Settings& options) {
  AutoAddSettings s;
  s.titleAsDescription = options.integer(kOptAutoDescription) == 1;
  const int area = options.integer(kOptPictureArea);
  if (area >= 1 && area <= 3) s.area = static_cast<PictureArea>(area);
  s.makePicture = options.integer(kOptAutoPicture) == 1;
  s.bmp = options.integer(kOptPictureFormat) == 2;
  return s;
}

// Reads each option as an integer; a flag is on only for the exact value tested, so a missing or
// other value turns off even the flags whose default is on, and an area outside 1 to 3 keeps
// Frame.
std::optional<TopLevelWindow> frontBrowserWindow(WindowSystem& windows, const BrowserDefinition& browser) {
  // A minimised window, or one on another desktop, is listed but not what the user looks at.
  for (const TopLevelWindow& w : browserWindows(windows.topLevelWindows(), browser))
    if (windows.windowOnScreen(w.handle)) return w;
  return std::nullopt;
}

std::optional<FrontBrowser> findFrontBrowser(WindowSystem& windows, const BrowserDefinition& inForce,
                                             const std::vector<BrowserDefinition>& known) {
  // The browser in force wins whenever it has a window on the screen, even when another browser's
  // window lies further forward; only then are all windows tried against `known`.
  if (auto window = frontBrowserWindow(windows, inForce)) return FrontBrowser{std::move(*window), inForce};
  for (const TopLevelWindow& w : windows.topLevelWindows()) {
    const auto browser =
        std::find_if(known.begin(), known.end(), [&](const BrowserDefinition& b) { return b.matchesTitle(w.title); });
    if (browser != known.end() && windows.windowOnScreen(w.handle)) return FrontBrowser{w, *browser};
  }
  return std::nullopt;
}

PageReading readBrowserWindow(WindowSystem& windows, AccessibilityTree& tree, const TopLevelWindow& window,
                              const BrowserDefinition& browser) {
  PageReading page = readBrowserPage(tree, windows.windowProcess(window.handle), window.title, browser);
  // Only a page area the tree gave is converted; without one the reading keeps no area and the
  // picture falls back to the whole window.
  if (page.pageRect) page.pageRect = windows.accessibleRectOnScreen(window.handle, *page.pageRect, page.frameRect);
  return page;
}

Outcome capturePagePicture(WindowSystem& windows, PictureArea area, WindowHandle window,
                           const std::optional<ScreenRect>& pageRect, const fs::path& file, DibSection& picture) {
  switch (area) {
    case PictureArea::Frame:
      // Frame without a page area takes the whole window instead of failing.
      if (pageRect) return captureRectToFile(windows, *pageRect, file, &picture);
      return captureWindowToFile(windows, window, file, &picture);
    case PictureArea::Window: return captureWindowToFile(windows, window, file, &picture);
    case PictureArea::Screen: return captureWindowToFile(windows, windows.desktopWindow(), file, &picture);
  }
  // Reached only for a value outside the enum; it takes the window.
  return captureWindowToFile(windows, window, file, &picture);
}

std::vector<ScreenRect> coveredPartsOfPicture(WindowSystem& windows, PictureArea area, WindowHandle window,
                                              const std::optional<ScreenRect>& pageRect,
                                              const std::vector<ScreenRect>& covered) {
  // Picks the same rectangle capturePagePicture would take, so the covered parts match the picture
  // actually captured.
  std::optional<ScreenRect> picture;
  if (area == PictureArea::Screen)
    picture = windows.windowRect(windows.desktopWindow());
  else if (area == PictureArea::Frame && pageRect)
    picture = pageRect;
  else
    picture = windows.windowRect(window);
  std::vector<ScreenRect> parts;
  // A window whose rectangle cannot be read gives no covered parts.
  if (!picture) return parts;
  for (const ScreenRect& r : covered)
    if (const ScreenRect part = r.intersected(*picture); !part.empty()) parts.push_back(part);
  return parts;
}

PictureArea offeredPictureArea(const WindowSystemAbilities& abilities, PictureArea chosen) {
  // Without window rectangles every choice becomes Screen, whatever the settings say.
  return abilities.knowsWindowRects ? chosen : PictureArea::Screen;
}

namespace {
std::string desktopName(const WindowSystemAbilities& abilities) {
  // Keeps the placeholder in the notes from ever being empty.
  return abilities.desktop.empty() ? "no window system" : abilities.desktop;
}
}  // namespace

std::string pictureLimitNote(const LanguageTable& language, const WindowSystemAbilities& abilities) {
  // No pictures at all is checked first, so that note replaces the whole-screen-only one.
  if (!abilities.picturesScreen) return textWith(language, Text::PicturesNotOffered, {desktopName(abilities)});
  if (!abilities.knowsWindowRects) return textWith(language, Text::WholeScreenOnly, {desktopName(abilities)});
  return {};
}

std::string windowManagerNote(const LanguageTable& language, const WindowSystemAbilities& abilities) {
  std::string note;
  if (!abilities.listsWindows) note = textWith(language, Text::WindowListNotOffered, {desktopName(abilities)});
  if (!abilities.closesWindows)
    note += (note.empty() ? "" : "\n") + textWith(language, Text::ClosingNotOffered, {desktopName(abilities)});
  return note;
}

BrowserScan scanBrowser(WindowSystem& windows, AccessibilityTree& tree, const BrowserDefinition& browser,
                        const AutoAddSettings& settings, const fs::path& captureFile,
                        const std::vector<BrowserDefinition>& known) {
  BrowserScan scan;
  scan.abilities = windows.abilities();
  // Set before the search so a scan that finds no window still carries the definition in force; a
  // found window replaces it with the one that matched.
  scan.browser = browser;
  auto front = findFrontBrowser(windows, browser, known);
  if (!front) return scan;
  scan.window = std::move(front->window);
  scan.browser = std::move(front->browser);
  scan.page = readBrowserWindow(windows, tree, *scan.window, scan.browser);
  if (settings.makePicture) {
    DibSection picture;
    scan.capture = capturePagePicture(windows, offeredPictureArea(scan.abilities, settings.area), scan.window->handle,
                                      scan.page.pageRect, captureFile, picture);
    // The picture is kept only when the capture succeeded; otherwise `capture` carries the failure
    // and `picture` stays empty.
    if (scan.capture) scan.picture = std::move(picture);
  }
  return scan;
}

std::string storedAsNote(std::string_view textUtf8) {
  std::string stored;
  std::vector<std::string> lost;
  // encode lists in `lost` the characters the code page cannot hold; decoding the stored bytes
  // shows the user the text as it will be saved.
  encode(textUtf8, stored, &lost);
  if (lost.empty()) return {};
  std::string note = "Stored as: " + decode(stored) + "\n(the code page holds no";
  for (const std::string& c : lost) note += " " + c;
  return note + ")";
}

std::string scanProblemText(const LanguageTable& language, const BrowserScan& scan, const std::string& marker) {
  // The order matters: no marker means no browser was chosen at all, before the window system's
  // limits or a missing window are reported.
  if (!scan.window && marker.empty()) return language.text(Text::NoBrowserChosen);
  if (!scan.window && !scan.abilities.listsWindows)
    return textWith(language, Text::NoReportedBrowserWindow, {desktopName(scan.abilities), decode(marker)});
  if (!scan.window) return textWith(language, Text::NoBrowserWindow, {decode(marker)});
  using S = PageReading::Status;
  switch (scan.page.status) {
    case S::Read: return {};
    case S::NoTree: return language.text(Text::NoAccessibilityBus);
    case S::NoFrame: return language.text(Text::PageNotShown);
    case S::NoAddress: return language.text(Text::NoPageAddress);
  }
  // Reached only for a status outside the enum.
  return {};
}

// Spaces become underscores and colons become dashes, so "MM-DD-YYYY hh:mm:ss" gives
// "MM-DD-YYYY_hh-mm-ss.jpg".
std::string pictureFileName(const std::string& stamp, bool bmp) {
  std::string name = stamp;
  for (char& c : name) {
    if (c == ' ')
      c = '_';
    else if (c == ':')
      c = '-';
  }
  return name + (bmp ? ".bmp" : ".jpg");
}

std::string freePictureFileName(const fs::path& imageDir, const std::string& stamp, bool bmp) {
  const std::string first = pictureFileName(stamp, bmp);
  const std::string extension = bmp ? ".bmp" : ".jpg";
  // The extension is cut off so a counter can go between the name and the extension.
  const std::string base = first.substr(0, first.size() - extension.size());
  std::error_code ec;
  std::string name = first;
  // symlink_status counts a link as taken even when its target is gone; for example, when "X.jpg"
  // and "X_2.jpg" stand, the loop ends at "X_3.jpg".
  for (int n = 2; fs::exists(fs::symlink_status(imageDir / name, ec)); ++n) {
    name = base + "_" + std::to_string(n) + extension;
  }
  return name;
}

RecordResult applyAutoAdd(Catalogue& catalogue, const AutoAddRequest& request) {
  RecordResult result;
  // Texts are refused before anything is written, so a refusal leaves no picture behind.
  if (std::string refused = refuseRecordTexts(request.address, request.description, &catalogue.prefs.language);
      !refused.empty()) {
    result.outcome = Outcome::failure(std::move(refused));
    return result;
  }
  RecordRequest add;
  add.mode = RecordMode::Add;
  add.targetSection = request.targetSection;
  add.subsection = request.subsection;
  add.address = request.address;
  add.description = request.description;
  // The stamp is fixed once so that the picture's name and the record's date come from the same
  // moment.
  add.stamp = request.stamp.empty() ? currentStamp() : request.stamp;

  fs::path stored;
  if (request.picture) {
    // The image folder is created before the free-name search and the write.
    createPrivateFolder(catalogue.folder().imageDir());
    add.picture = freePictureFileName(catalogue.folder().imageDir(), add.stamp, request.bmp);
    stored = catalogue.folder().imageDir() / add.picture;
    if (request.bmp) {
      if (Outcome written = writeBmpFile(*request.picture, stored); !written) {
        result.outcome = written;
        return result;
      }
    } else if (auto error = saveJpeg(*request.picture, stored, kJpegQuality)) {
      result.outcome = Outcome::failure(writeErrorMessage(stored) + "\n" + std::to_string(error->number) + ": " +
                                        error->description);
      return result;
    }
  }
  result = applyRecordDialog(catalogue, add);
  // `stored` stays empty when no picture was asked for, so only a picture written by this call is
  // removed; a failed removal is ignored and the add's own failure is returned.
  if (!result.outcome && !stored.empty()) {
    std::error_code ec;
    fs::remove(stored, ec);
  }
  return result;
}

}  // namespace mevro
