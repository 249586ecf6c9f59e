// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts: built-in English, or a language file of language/ whose
// non-blank lines are the texts of positions 0, 1, 2, ...
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/line_file.h"

namespace mevro {

// The positions of the interface texts, in the order of a language file. Reserved
// positions keep their names so that the later ones keep their numbers.
enum class Text : int {
  FileMenu,                    // 0 "File"
  NewSection,                  // 1 "New section"
  EditSection,                 // 2 "Edit section"
  RemoveSection,               // 3 "Remove section"
  Hide,                        // 4 "Hide"
  Exit,                        // 5 "Exit"
  ExchangeMenu,                // 6 "Exchange"
  SectionEntry,                // 7 "Section..."
  SubsectionEntry,             // 8 "Subsection..."
  ExportSection,               // 9 "Export section"
  FindUrlInFile,               // 10 "Find Url in file"
  LoadFromFavorites,           // 11 "Load from Favorites..."
  ConfigurationMenu,           // 12 "Configuration"
  Options,                     // 13 "Options..."
  DefaultSize,                 // 14 "Default size"
  SecretSection,               // 15 "Secret section"
  NewSubsection,               // 16 "New subsection"
  EditSubsection,              // 17 "Edit subsection"
  DeleteSubsection,            // 18 "Delete subsection"
  OpenUrl,                     // 19 "Open URL"
  OpenUrlNewWindow,            // 20 "Open URL new window"
  ExecuteCommand,              // 21 "Execute command"
  AddUrl,                      // 22 "Add URL"
  AutoAddUrl,                  // 23 "Auto add URL"
  CutUrl,                      // 24 "Cut URL"
  CopyUrl,                     // 25 "Copy URL"
  EditUrl,                     // 26 "Edit URL"
  DeleteUrl,                   // 27 "Delete URL"
  Show,                        // 28 "Show"
  UrlColumn,                   // 29 "Url"
  DescriptionColumn,           // 30 "Decription"
  DateColumn,                  // 31 "Date"
  PictureColumn,               // 32 "Picture"
  Subsections,                 // 33 "Subsections"
  DefaultCommand,              // 34 "Default command"
  Secret,                      // 35 "Secret"
  NonSecret,                   // 36 "Non secret"
  EnterNewName,                // 37 "Enter new name"
  Rename,                      // 38 "Rename"
  Edit,                        // 39 "Edit"
  AddNewSubsection,            // 40 "Add new subsection"
  NoUniqueName,                // 41 "No unique name!"
  CannotRemoveOnlySection,     // 42 "Non remove first section!"
  Error,                       // 43 "Error"
  ConfirmDelete,               // 44 "Are you sure you want to Delete?"
  SectionRemoved,              // 45 "Section removed!"
  DataWillLoadIn,              // 46 "Data will be load in:"
  OperationPage,               // 47 "Operation"
  ActionsPage,                 // 48 "Actions"
  CloseButtonClick,            // 49 "Button Close click"
  HideProgram,                 // 50 "Hide programm"
  ExitProgram,                 // 51 "Exit programm"
  UrlDoubleClick,              // 52 "Double click on the Url"
  TrayDoubleClick,             // 53 "Double click on the icon in tray"
  CreatePicture,               // 54 "Create picture"
  CaptureFrame,                // 55 "Frame"
  CaptureWindow,               // 56 "Window"
  CaptureFullScreen,           // 57 "Full screen"
  AutoDescription,             // 58 "Auto description Url"
  LanguagePage,                // 59 "Language"
  MenuCommands,                // 60 "Menu commands"
  Apply,                       // 61 "Apply"
  Cancel,                      // 62 "Cancel"
  AddCommand,                  // 63 "Add command"
  EditCommand,                 // 64 "Edit command"
  DeleteCommand,               // 65 "Delete command"
  ChooseProgram,               // 66 "Chose programm"
  Program,                     // 67 "Programm"
  Parameter1,                  // 68 "Parameter 1"
  Parameter2,                  // 69 "Parameter 2"
  FullAddress,                 // 70 "Full address"
  OnlyServerName,              // 71 "Only server name"
  EditRow,                     // 72 "Edit"
  CloseWindow,                 // 73 "Close window"
  Refresh,                     // 74 "Refresh"
  Save,                        // 75 "Save"
  SecretTableIntro,            // 76 "Here possible keep name and passwords, this table is encoded"
  ChangePassword,              // 77 "Change Password"
  LoadFromTxt,                 // 78 "Load from .txt..."
  NameColumn,                  // 79 "Name"
  PasswordColumn,              // 80 "Password"
  NewRow,                      // 81 "New"
  Delete,                      // 82 "Delete"
  AccessRefused,               // 83 "In access refused !"
  DeletePassword,              // 84 "Delete Password"
  SecretDataDestroyed,         // 85 "All secret Data be Destroy! Continue ?"
  Find,                        // 86 "Find"
  Clear,                       // 87 "Clear"
  SaveMenu,                    // 88 "Save"
  LoadMenu,                    // 89 "Load"
  EnterName,                   // 90 "Enter name"
  Open,                        // 91 "Open"
  DeletePicture,               // 92 "Delete picture?"
  CannotDeleteOnlySubsection,  // 93 "No delete single subsection!"
  FilesRead,                   // 94 "Read files:"
  Section,                     // 95 "Section"
  Subsection,                  // 96 "Subsection"
  EnterAddress,                // 97 "Enter address Url, or mail"
  EnterDescription,            // 98 "Enter description"
  PictureFile,                 // 99 "File of picture"
  NoPicture,                   // 100 "No picture"
  Rescan,                      // 101 "Rescan"
  EnterPassword,               // 102 "Enter password:"
  HelpContents,                // 103 "Contents"
  ChoosePicture,               // 104 "Chose picture"
  EnterNewPassword,            // 105 "Enter new password"
  NoEmptyPassword,             // 106 "No empty password !"
  UrlsFound,                   // 107 "It Is Found Url:"
  DeleteDuplicates,            // 108 "Delete duplicate"
  CheckFinished,               // 109 "Check is finished"
  SaveSubsection,              // 110 "Save subsection..."
  LoadSubsection,              // 111 "Load subsection..."
  Colour,                      // 112 "Color"
  Font,                        // 113 "Font"
  Example,                     // 114 "Example"
  ServiceMenu,                 // 115 "Service"
  BrowserManager,              // 116 "IE Manager"
  About,                       // 117 "About"
  HelpMenu,                    // 118 "Help"
  BrowserPage,                 // 119 "Browser"
  ChangeBrowser,               // 120 "Change the Browser"
  Path,                        // 121 "Path"
  PictureFormat,               // 122 "Format of picture"
  LoadFromMevro,               // 123 "Load from Mevro..."
  MoveSection,                 // 124 "Move Section"
  MergeSections,               // 125 "Merger of Sections"
  ViewMenu,                    // 126 "View"
  SectionButtons,              // 127 "Buttons of sections"
  TabButtons,                  // 128 "Tab Buttons"
  MaxButtons,                  // 129 "Max Buttons"
  FlatButtons,                 // 130 "Flat Buttons"
  FindPanel,                   // 131 "Panel of searching"
  FindInAll,                   // 132 "In all"
  FindInSection,               // 133 "In sector"
  FindInSubsection,            // 134 "In subsector"
  CopySubsection,              // 135 "Copy Subsection"
  ChooseSection,               // 136 "Choose section"
  CutSubsection,               // 137 "Cut Subsection"
  ChooseSeparators,            // 138 "Choose to separators:"
  Separator,                   // 139 "Separator"
  IncludeLastSeparator,        // 140 "To Comprise Of Url last separator"
  CreateLinksOnFiles,          // 141 "Create Links on Files"
  OtherExtension,              // 142 "Other..."
  SavePosition,                // 143 "Save Position"
  CopyUrlToClipboard,          // 144 "Copy Url in Clipboard"
  EnterExtension,              // 145 "Enter extension"
  NewExtension,                // 146 "New extension"
  // The texts of this program's own additions, after the positions older language files
  // hold: such a file shows their English.
  UrlMenu,            // 147 "URL"
  PreviousSection,    // 148 "Previous section"
  NextSection,        // 149 "Next section"
  PasteUrl,           // 150 "Paste URL"
  CannotOpenHelp,     // 151 "No program on this desktop opens the help:"
  ShowPasswords,      // 152 "Show passwords"
  AsteriskInAddress,  // 153 "An address cannot contain "*": it separates the fields of a record. Please remove it."
  CharactersNotInCodePage,     // 154 "These characters cannot be stored in the catalogue's code page (Windows-1251):"
  CannotOpen,                  // 155 "Cannot open"
  CannotStart,                 // 156 "Cannot start"
  WebBrowser,                  // 157 "Web browser"
  SectionLocked,               // 158 "This section is locked: unlock it before changing it."
  SectionSecret,               // 159 "The Section is secret: give the password first."
  SectionChangedMeanwhile,     // 160 "Another section was opened while this dialog was open; nothing was changed."
  SubsectionChangedMeanwhile,  // 161 "The subsection has changed since it was chosen; choose it again."
  SubsectionNotFoundIn,        // 162 "Subsection "%1" was not found in %2. Nothing was moved."
  SecretMergeOnly,             // 163 "A secret Section can only be merged into another secret Section."
  NoBookmarksFound,            // 164 "No bookmarks found."
  BookmarksRead,               // 165 "Bookmarks read:"
  NamesNotInCodePage,          // 166 "Names with characters the catalogue cannot hold (shown as '?'):"
  NoLinksIn,                   // 167 "No links in"
  SearchStoppedIn,             // 168 "Search stopped in Section"
  LockedNotSearched,           // 169 "Locked Sections not searched:"
  OptionLikeAddress,           // 170 "The address begins with "-" and is not handed to a program:"
  ReadOnly,                    // 171 "Read only:"
  NoLinksToCheck,              // 172 "There are no links to check here."
  ReadingSections,             // 173 "Reading the Sections..."
  NoBrowserChosen,  // 174 "No browser is chosen whose windows could be found: choose your browser in Configuration (the
                    // Browser page) and press Rescan."
  NoBrowserWindow,  // 175 "No browser window was found: no window title contains "%1". Open the page in the browser (or
                    // choose your browser in Configuration) and press Rescan."
  NoAccessibilityBus,  // 176 "The address cannot be read: the desktop's accessibility bus does not answer (package
                       // at-spi2-core). Type the address, or press Rescan once the bus runs."
  PageNotShown,        // 177 "The browser window does not show its page to the accessibility bus. Chromium does so when
                 // started with --force-renderer-accessibility (as the shipped Chromium definition starts it); Firefox
                 // a moment after the first scan switched accessibility on, or once it is started again. Press Rescan
                 // then, or type the address."
  NoPageAddress,  // 178 "The browser window was found, but no page address could be read from it: open a page in the
                  // window and press Rescan, or type the address."
  FolderOpenInWindow,          // 179 "Mevro is open on this folder (%1); close it and try again"
  FolderBusyCli,               // 180 "Another mevro-cli command is changing this folder (%1); try again"
  FolderBusyOther,             // 181 "Another program is working on this folder (%1); try again"
  UnreadableChange,            // 182 "The data folder holds an unfinished change that cannot be read:"
  UnfinishedChange,            // 183 "An interrupted change of the data folder (%1) could not be finished: %2"
  OnlyBadLinks,                // 184 "Only links not OK"
  CheckLinksSubsection,        // 185 "Check links of the Subsection"
  CheckLinksSection,           // 186 "Check links of the Section"
  CheckLinksAll,               // 187 "Check links of all Sections"
  CheckLinks,                  // 188 "Check links"
  OpenArchivedCopy,            // 189 "Open archived copy"
  ReplaceWithFinalAddress,     // 190 "Replace with final address"
  ReplaceWithArchivedAddress,  // 191 "Replace with archived address"
  LinkColumn,                  // 192 "Link"
  LinkOk,                      // 193 "OK"
  LinkMoved,                   // 194 "Moved"
  LinkDead,                    // 195 "Dead"
  LinkError,                   // 196 "Error"
  LinkTimeout,                 // 197 "Timeout"
  LinkTlsError,                // 198 "TLS error"
  LinkNotChecked,              // 199 "Not checked"
  FinalAddress,                // 200 "Final address:"
  CheckedAt,                   // 201 "Checked:"
  CheckedOfAddresses,          // 202 "Checked %1 of %2 addresses"
  LinksChecked,                // 203 "Links checked: %1 of %2."
  CheckStopped,                // 204 "Stopped."
  SectionsChangedDuringCheck,  // 205 "The Sections changed during the check: its results are shown but not kept."
  AboutProgram,                // 206 "An organiser of web and mail addresses."
  DataFolderLabel,             // 207 "Data folder:"
  AboutContact,                // 208 "Contact: the Mevro developers, through the project's issue tracker."
  AddressBeginsWithHash,  // 209 "An address cannot begin with "#": the record would be read as a Subsection header.
                          // Please change it."
  HashAddressesSkipped,   // 210 "Addresses beginning with "#" skipped (they would be read as Subsection headers):"
  ChooseSubsectionFirst,  // 211 "Choose the Subsection the addresses go into first."
  LinkUnreachable,        // 212 "Unreachable"
  NoNetwork,        // 213 "No address could be reached: the network seems to be down. The check stopped; the results of
                    // earlier checks are kept."
  LoadFromBrowser,  // 214 "Load from browser..."
  BookmarkFile,     // 215 "Bookmark file..."
  BrowserWindowsTitle,      // 216 "IE Windows Manager"
  HandleColumn,             // 217 "Handle"
  TitleColumn,              // 218 "Title"
  PicturesNotOffered,       // 219 "Pictures are not offered on this desktop (%1): it lets no program read the screen."
  WholeScreenOnly,          // 220 "Pictures of the page or of the browser window alone are not offered on this desktop
                            // (%1): the picture shows the whole screen."
  WindowListNotOffered,     // 221 "This desktop (%1) does not let programs list the windows of others: shown are the
                            // browser windows that report themselves on the accessibility bus."
  ClosingNotOffered,        // 222 "Closing browser windows is not offered on this desktop (%1)."
  NoReportedBrowserWindow,  // 223 "No browser window was found: this desktop (%1) does not let programs list the
                            // windows of others, and no window whose title contains "%2" reports itself on the
                            // accessibility bus. Open the page in the browser and press Rescan, or type the address."
};

inline constexpr int kLanguageTextCount = 224;
static_assert(static_cast<int>(Text::NoReportedBrowserWindow) + 1 == kLanguageTextCount);

// The position of a text in a language file (0-based).
constexpr int position(Text text) { return static_cast<int>(text); }

// The built-in English text of a position; empty beyond the table.
std::string_view builtinText(Text text);
// The shipped Russian text of a position (UTF-8); empty beyond the table.
std::string_view russianText(Text text);

// The shipped language files, as Windows-1251 lines in position order.
Lines englishLanguageFile();
Lines russianLanguageFile();

// The language choice that names no file.
inline constexpr std::string_view kBuiltinLanguage = "English(Default)";

class LanguageTable {
 public:
  // Loads a language file: every non-blank line, unchanged, is the next position.
  // A file that cannot be read selects the built-in texts; nothing is reported.
  void load(const std::filesystem::path& file);
  void useBuiltin();

  bool builtin() const { return builtin_; }
  const Lines& entries() const { return entries_; }

  // The text (UTF-8) at a position: the place's own built-in English text while the
  // built-in texts are in use, else the loaded line. A position beyond the end of the
  // loaded file falls back to the built-in text. Most places use the table's English;
  // the few that show their own pass it.
  std::string text(Text id, std::string_view builtinEnglish) const;
  std::string text(Text id) const { return text(id, builtinText(id)); }

 private:
  Lines entries_;
  bool builtin_ = true;
};

// A text with its arguments: %1, %2, ... in the text stand for them; an argument the text
// has no mark for follows it after a blank (so "Cannot open" with a URL reads
// "Cannot open <URL>").
std::string fillIn(std::string_view text, std::initializer_list<std::string_view> arguments);
// The text of a position in the loaded language with its arguments filled in.
inline std::string textWith(const LanguageTable& language, Text id, std::initializer_list<std::string_view> arguments) {
  return fillIn(language.text(id), arguments);
}

// The refusal of typed text the code page cannot hold, naming the characters, in the
// language of `language`.
std::string unrepresentableMessage(const LanguageTable& language, const std::vector<std::string>& characters);

}  // namespace mevro
