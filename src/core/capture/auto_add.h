// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Auto add: a URL record made from the browser window in front. The scan finds the
// window by the title marker of the browser in force, reads its page from the
// accessibility tree and takes a picture of the page area, the window or the screen;
// OK stores the picture under image/ and adds the record as the record dialog's Add.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/accessibility.h"
#include "core/capture/dib_section.h"
#include "core/capture/page_reader.h"
#include "core/capture/window_system.h"
#include "core/editing/record_dialog_ops.h"
#include "core/storage/catalogue.h"

namespace mevro {

enum class PictureArea { Frame = 1, Window = 2, Screen = 3 };

// Settings 3, 4, 11 and 17 as the dialog uses them.
struct AutoAddSettings {
  bool titleAsDescription = true;         // 3 = "1"
  PictureArea area = PictureArea::Frame;  // 4; other values leave the page area
  bool makePicture = true;                // 11 = "1"
  bool bmp = false;                       // 17 = "2": BMP files, else JPEG
};
AutoAddSettings autoAddSettings(const Settings& options);

// The browser window in front: the first window (front to back) whose title carries the
// marker of `browser`, ignoring case, and is on the screen (not minimised, not on
// another desktop). nullopt when none is.
std::optional<TopLevelWindow> frontBrowserWindow(WindowSystem& windows, const BrowserDefinition& browser);

// The window Auto add reads and the definition it reads it with: the front window of
// the browser in force; when that browser has no window on the screen, the front-most
// window on the screen of any browser of `known` (the folder's definitions and the
// shipped ones), so that a folder whose definitions name another browser still reads
// the page in front.
struct FrontBrowser {
  TopLevelWindow window;
  BrowserDefinition browser;
};
std::optional<FrontBrowser> findFrontBrowser(WindowSystem& windows, const BrowserDefinition& inForce,
                                             const std::vector<BrowserDefinition>& known);

// Reads the page of a browser window as readBrowserPage does (its process and title from
// the window system), with the page area placed on the screen by the window system.
PageReading readBrowserWindow(WindowSystem& windows, AccessibilityTree& tree, const TopLevelWindow& window,
                              const BrowserDefinition& browser);

// Takes the picture of the area into `file` (tmp.bmp) and hands it back: the page area
// `pageRect` (the window when the tree gave none), the window, or the whole screen.
// Failures read "<number>:Error in Caputre(). Error Message:<text>".
Outcome capturePagePicture(WindowSystem& windows, PictureArea area, WindowHandle window,
                           const std::optional<ScreenRect>& pageRect, const std::filesystem::path& file,
                           DibSection& picture);

// The parts of `covered` (where the program's own windows stood) inside the picture
// the area takes: the page area (the window when the tree gave none), the window or the
// screen. Empty when they do not meet or the window is gone.
std::vector<ScreenRect> coveredPartsOfPicture(WindowSystem& windows, PictureArea area, WindowHandle window,
                                              const std::optional<ScreenRect>& pageRect,
                                              const std::vector<ScreenRect>& covered);

// The picture area a scan takes on a desktop: the chosen one, or the whole screen when
// the window system does not know where windows are (the page's and the window's places
// read from the tree would be wrong there).
PictureArea offeredPictureArea(const WindowSystemAbilities& abilities, PictureArea chosen);
// What the Auto add dialog says beside its picture choices about what the desktop does
// not allow (UTF-8); empty when every choice works.
std::string pictureLimitNote(const LanguageTable& language, const WindowSystemAbilities& abilities);
// What the browser window manager says about what the desktop does not allow: that the
// list holds only the windows the accessibility bus reports, that closing is not
// offered (UTF-8, one sentence a line); empty when it can list and close.
std::string windowManagerNote(const LanguageTable& language, const WindowSystemAbilities& abilities);

// One scan: the window, its title, its page and (when asked for) its picture.
struct BrowserScan {
  // What the window system could do (for what the dialog says when it found nothing).
  WindowSystemAbilities abilities{"X11", true, true, true, true};
  std::optional<TopLevelWindow> window;  // title in the code page
  BrowserDefinition browser;             // the definition the window was read with
  PageReading page;
  Outcome capture;  // a failed capture's message
  std::optional<DibSection> picture;
};
// The steps above in order, for callers that may wait for the tree. The picture takes
// the area offeredPictureArea gives.
BrowserScan scanBrowser(WindowSystem& windows, AccessibilityTree& tree, const BrowserDefinition& browser,
                        const AutoAddSettings& settings, const std::filesystem::path& captureFile,
                        const std::vector<BrowserDefinition>& known = {});

// The mark the dialog shows beside a private window's page.
inline constexpr std::string_view kPrivateWindowMark = "private window";

// What the dialog says when a picture was asked for and none was taken (nothing is then
// stored): `reason` follows the lead.
inline constexpr std::string_view kNoPictureLead = "No picture was taken: ";
inline constexpr std::string_view kOwnWindowShown = "a window of Mevro was still on the screen.";
inline constexpr std::string_view kNotRedrawn =
    "the page was not drawn again in time where a window of Mevro had covered it. Press Rescan.";
inline constexpr std::string_view kPrivateNoPicture = "tick \"Create Picture\" to take one of this private window.";

// What the description will hold when `textUtf8` is stored in the code page, for the
// dialog to show before OK: "Stored as: " and the stored text, then the characters that
// became '?'. Empty when the code page holds every character.
std::string storedAsNote(std::string_view textUtf8);

// What the dialog says when a scan found no window or read no address (UTF-8); empty when
// the address was read. `marker` is the browser's title marker (raw bytes).
std::string scanProblemText(const LanguageTable& language, const BrowserScan& scan, const std::string& marker);

// The picture's file name for the record stamp "MM-DD-YYYY hh:mm:ss":
// "MM-DD-YYYY_hh-mm-ss.jpg" (".bmp" for BMP pictures).
std::string pictureFileName(const std::string& stamp, bool bmp);
// The name a new picture of that moment takes in `imageDir`: pictureFileName, or, when a
// file (or anything else) already stands under it, the first free one of
// "MM-DD-YYYY_hh-mm-ss_2.jpg", "_3", ... so that an older picture is never replaced.
std::string freePictureFileName(const std::filesystem::path& imageDir, const std::string& stamp, bool bmp);

// OK of the dialog.
struct AutoAddRequest {
  int targetSection = 1;
  std::string subsection;               // raw bytes
  std::string address;                  // UTF-8, as typed
  std::string description;              // UTF-8, as typed
  const DibSection* picture = nullptr;  // null: no picture
  bool bmp = false;
  std::string stamp;  // the moment; the current one when empty
};
// Refuses texts the record cannot hold (before anything is written), stores the picture
// as image/<name> (JPEG of quality 90, or BMP) through the safe write, then adds the
// record line address*stamp*name*description as the record dialog's Add does. A picture
// that cannot be written stops OK with its message and adds nothing; a record that
// cannot be added takes its new picture away again.
RecordResult applyAutoAdd(Catalogue& catalogue, const AutoAddRequest& request);

}  // namespace mevro
