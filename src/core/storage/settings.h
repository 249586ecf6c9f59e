// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positional settings of mevro.ini (LstOptions): an entry's meaning is its position.
#include <string>
#include <string_view>

#include "core/storage/line_file.h"

namespace mevro {

enum Option : int {
  kOptDoubleClickAction = 0,  // "1" open, "2" open in new window, "3" run the default command
  kOptLanguage = 1,           // "English(Default)" or a file of language/
  kOptCloseButton = 2,        // "1" ends the program, "2" hides to the tray
  kOptAutoDescription = 3,    // "1" auto-add takes the page title
  kOptPictureArea = 4,        // "1" frame, "2" window, "3" full screen
  kOptDefaultCommand = 5,     // 0-based position in the command box
  kOptWindowHeight = 6,       // twips, or "MAX"
  kOptWindowWidth = 7,        // twips
  kOptSplitter = 8,           // twips
  kOptTrayDoubleClick = 9,    // "1" show, "2" add URL, "3" auto add URL
  kOptBrowser = 10,           // "1" the desktop's default browser, else a file of brw/
  kOptAutoPicture = 11,       // "1" auto-add makes a picture
  kOptBackColor = 12,         // colour number, system colours with the top bit set
  kOptForeColor = 13,
  kOptFontName = 14,
  kOptFontSize = 15,
  kOptFontStyle = 16,      // "1" regular, "2" bold, "3" italic, "4" bold italic
  kOptPictureFormat = 17,  // "1" JPEG, "2" BMP
  kOptTabStyle = 18,       // "1" tabs, "2" buttons, "3" flat buttons
  kOptFindPanel = 19,      // "1" shown, "2" hidden
  kOptColumnWidth1 = 20,   // twips, columns 1..4 at 20..23
  kOptColumnWidth2 = 21,
  kOptColumnWidth3 = 22,
  kOptColumnWidth4 = 23,
  kOptSpecialWord = 24,  // the word that resets the secret table
  kOptKeyWord = 25,      // the key word of the secret files' cipher
};

inline constexpr int kOptionCount = 26;
// Positions a missing mevro.ini gets from the reader itself; later ones are filled in as defaults.
inline constexpr int kBasicOptionCount = 12;

struct Settings {
  Lines entries;

  // The entry at a position, or an empty text beyond the end.
  const std::string& get(int position) const;
  // Numeric value of an entry (leading number; none reads as 0).
  double number(int position) const;
  // The same as an int; a value beyond the range of int reads as the position's default.
  int integer(int position) const;
  // Replaces an entry; a list shorter than the position is first filled with defaults.
  void set(int position, std::string value);
  // Fills every missing position up to kOptionCount with its default, so that no entry
  // is ever written empty (an empty line would be skipped and shift all later ones).
  void fillMissing();

  static std::string defaultValue(int position);
  static Settings defaults();
};

}  // namespace mevro
