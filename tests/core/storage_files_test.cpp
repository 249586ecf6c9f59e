// SPDX-License-Identifier: GPL-3.0-or-later
// Section files, the index, the settings and language files, and safe writes, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include "core/editing/record_dialog_ops.h"
#include "core/editing/record_ops.h"
#include "core/launch/open_url.h"
#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

using test::FileSizeLimit;
using test::TempDir;

// Windows-1251 bytes of a Section as another installation writes it: Cyrillic text,
// a record before the first header, blank and space-only lines, a record that starts
// with blanks and '#', a header with no name, a description holding '*'.
const std::string kSectionFixture =
    "orphan*01-02-2003 04:05:06**before any header\r\n"
    "#\xCD\xEE\xE2\xEE\xF1\xF2\xE8\r\n"  // #Новости
    "http://a.example/*03-27-2004 18:05:09*pic.jpg*\xCF\xF0\xE8\xE2\xE5\xF2\r\n"
    "\r\n"
    "   \r\n"
    "  #not a header*03-27-2004 18:05:09**x\r\n"
    "#\r\n"
    "mailto:me@example.org*12-31-1999 23:59:59**x*y  \r\n";

// Only empty and blank-only lines are dropped: the fixture's eight lines load as six. A '#' after
// leading blanks does not start a header, and a lone '#' is a header with an empty name.
TEST(SectionFile, LoadDropsBlankLinesAndKeepsEveryOtherLineAsRead) {
  TempDir dir;
  dir.write("Vkl1.raz", kSectionFixture);
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.loadSection(1).ok);
  const LineList& l = cat.section.lines();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], "orphan*01-02-2003 04:05:06**before any header");
  EXPECT_TRUE(isHeader(l[1]));
  EXPECT_FALSE(isHeader(l[3]));
  EXPECT_TRUE(isHeader(l[4]));
  EXPECT_EQ(headerName(l[4]), "");
  // Everything after the third '*' is the description, including further '*' and trailing blanks;
  // an empty picture field stays empty.
  auto rec = splitRecord(l[5]);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->description, "x*y  ");
  EXPECT_EQ(rec->picture, "");
  EXPECT_FALSE(cat.section.modified());
}

TEST(SectionFile, SaveWritesOnlyWhenModifiedAndRoundTripsByteForByte) {
  TempDir dir;
  dir.write("Vkl1.raz", kSectionFixture);
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.loadSection(1).ok);

  // Unmodified: nothing is written, not even a missing file.
  ASSERT_TRUE(cat.saveSection(2).ok);
  EXPECT_FALSE(std::filesystem::exists(dir / "Vkl2.raz"));

  // markModified forces the unchanged lines to be written.
  ASSERT_TRUE(cat.section.markModified());
  ASSERT_TRUE(cat.saveSection(1).ok);
  EXPECT_FALSE(cat.section.modified());
  std::string expected = kSectionFixture;
  // The expected bytes are the fixture with its blank lines removed. Each pattern keeps its first
  // CRLF and erases the rest: "\r\n   \r\n" loses 5 bytes and "\r\n\r\n" loses 2.
  for (const char* blank : {"\r\n   \r\n", "\r\n\r\n"}) {
    const auto at = expected.find(blank);
    if (at != std::string::npos) expected.erase(at + 2, std::string(blank).size() - 2);
  }
  EXPECT_EQ(dir.read("Vkl1.raz"), expected);

  // A file read and written back unchanged is byte-identical.
  Catalogue again{DataFolder(dir.path())};
  ASSERT_TRUE(again.loadSection(1).ok);
  again.section.markModified();
  ASSERT_TRUE(again.saveSection(1).ok);
  EXPECT_EQ(dir.read("Vkl1.raz"), expected);
}

TEST(SectionFile, EmptyListWithTheMarkSetGivesAnEmptyFile) {
  TempDir dir;
  Catalogue cat{DataFolder(dir.path())};
  cat.section.change([](LineList& l) { l.clear(); });
  // An empty list with the mark set writes Vkl10.raz as zero bytes, with no line ending.
  ASSERT_TRUE(cat.saveSection(10).ok);
  EXPECT_EQ(dir.read("Vkl10.raz"), "");
}

// A failed load keeps the previous lines, and its message is "Error read " followed by the full
// path.
TEST(SectionFile, MissingFileReportsTheReadErrorAndKeepsTheLines) {
  TempDir dir;
  Catalogue cat{DataFolder(dir.path())};
  cat.section.replaceFromDisk({"#Kept"});
  const Outcome o = cat.loadSection(3);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "Error read " + (dir / "Vkl3.raz").string());
  EXPECT_EQ(cat.section.lines(), Lines{"#Kept"});
}

TEST(SectionFile, FailedSaveKeepsTheOldFileAndTheMark) {
  TempDir dir;
  const std::string old = "#Old\r\nold*01-01-2001 00:00:00**\r\n";
  dir.write("Vkl1.raz", old);
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.loadSection(1).ok);
  cat.section.change([](LineList& l) { l.push_back(std::string(200, 'n') + "*01-01-2002 00:00:00**"); });
  Outcome o;
  {
    // The size limit lasts only inside these braces, so the longer content cannot be written,
    // while the save after the block has room again.
    FileSizeLimit full(64);
    o = cat.saveSection(1);
  }
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "Error write " + (dir / "Vkl1.raz").string());
  EXPECT_TRUE(cat.section.modified());
  EXPECT_EQ(dir.read("Vkl1.raz"), old);
  // The only entry left must be Vkl1.raz: a failed atomic write removes its temporary file.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  // The next save, with room again, writes the change.
  ASSERT_TRUE(cat.saveSection(1).ok);
  EXPECT_FALSE(cat.section.modified());
}

// With a directory under the file's name, the save fails, the mark stays set and no temporary file
// is left beside it.
TEST(SafeWrite, AFolderInTheWayFailsAndNoTemporaryRemains) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Vkl1.raz");
  Catalogue cat{DataFolder(dir.path())};
  cat.section.change([](LineList& l) { l.push_back("#A"); });
  EXPECT_FALSE(cat.saveSection(1).ok);
  EXPECT_TRUE(cat.section.modified());
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SafeWrite, ExistingFileKeepsItsPermissionsAndSecretFilesAreOwnerOnly) {
  TempDir dir;
  dir.write("a.txt", "x");
  ::chmod((dir / "a.txt").c_str(), 0640);
  // Replacing an existing file keeps its mode, 0640 here; a new file written with ownerOnlyWrite
  // gets 0600.
  ASSERT_TRUE(writeFileAtomic(dir / "a.txt", "y"));
  struct stat st {};
  ::stat((dir / "a.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(writeFileAtomic(dir / "Nast.rin", "z", ownerOnlyWrite()));
  ::stat((dir / "Nast.rin").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SectionIndex, ReadsCountCaptionsAndIgnoresSurplusLines) {
  struct Case {
    std::string file;
    std::vector<std::string> captions;
    bool ok;
  };
  // Lines past the count are ignored and blanks in captions are kept; a count of 0 still reads one
  // caption; a padded count parses. A file that ends early fails but keeps the tabs read so far,
  // and an empty file fails and leaves the default "111".
  const Case cases[] = {
      {" 3\r\nA\r\n B \r\nC\r\nD\r\nE\r\n", {"A", " B ", "C"}, true},
      {" 0\r\nOnly\r\n", {"Only"}, true},
      {"  2  \r\nA\r\nB\r\n", {"A", "B"}, true},
      {" 4\r\nA\r\nB\r\n", {"A", "B"}, false},  // ends early: the tabs read so far stay
      {"", {"111"}, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("Label.son", c.file);
    Catalogue cat{DataFolder(dir.path())};
    EXPECT_EQ(cat.readSectionIndex().ok, c.ok) << c.file;
    EXPECT_EQ(cat.tabs.captions(), c.captions) << c.file;
  }
}

// The index is found under a lowercase name and written back under that same name, with no
// Label.son created.
TEST(SectionIndex, FoundWhateverTheCaseAndWrittenBackUnchanged) {
  TempDir dir;
  const std::string file = " 2 \r\n\xCC\xF3\xE7\xFB\xEA\xE0\r\n  Work  \r\n";
  dir.write("label.son", file);
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.readSectionIndex().ok);
  // Written back unchanged, the file keeps its bytes, including the count line " 2 " and the
  // caption's surrounding blanks.
  ASSERT_TRUE(cat.writeSectionIndex().ok);
  EXPECT_EQ(dir.read("label.son"), file);
  EXPECT_FALSE(std::filesystem::exists(dir / "Label.son"));

  // After the count changes, the count line becomes " 1" (a blank and the number) and the removed
  // caption's line is gone.
  cat.tabs.remove(cat.tabs.count());
  ASSERT_TRUE(cat.writeSectionIndex().ok);
  EXPECT_EQ(dir.read("label.son"), " 1\r\n\xCC\xF3\xE7\xFB\xEA\xE0\r\n");
}

// Blank lines are skipped, so each later line moves up one entry. Entries past the file's end take
// defaults, so no entry is empty; the written file has exactly kOptionCount lines.
TEST(Settings, BlankLinesShiftEntriesAndShortFilesGetDefaultsNeverEmptyEntries) {
  TempDir dir;
  dir.write("mevro.ini", "2\r\n\r\nEnglish(Default)\r\n2\r\n1\r\n1\r\n3\r\nMAX\r\n8340\r\n3000\r\n1\r\n1\r\n1\r\n");
  dir.write("mevrocmd.ini", "header line\r\n\r\nxterm -e\r\n");
  Catalogue cat{DataFolder(dir.path())};
  ASSERT_TRUE(cat.readSettings().ok);
  EXPECT_EQ(cat.prefs.options.get(kOptLanguage), "English(Default)");
  EXPECT_EQ(cat.prefs.options.get(kOptDefaultCommand), "3");
  EXPECT_EQ(cat.prefs.options.get(kOptWindowHeight), "MAX");
  EXPECT_EQ(cat.prefs.options.get(kOptBackColor), "-2147483643");
  EXPECT_EQ(cat.prefs.options.get(kOptKeyWord), "Vorkelmas");
  // The blank line in mevrocmd.ini is dropped on reading and is not written back.
  EXPECT_EQ(cat.prefs.commands, (Lines{"header line", "xterm -e"}));

  ASSERT_TRUE(cat.writeSettings().ok);
  const Lines written = readLines(dir / "mevro.ini").value();
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kOptionCount));
  for (const auto& line : written) EXPECT_FALSE(line.empty());
  EXPECT_EQ(dir.read("mevrocmd.ini"), "header line\r\nxterm -e\r\n");
}

// A missing mevro.ini is reported by its path while the defaults are filled in.
TEST(Settings, MissingFilesGiveDefaultsAndTheirReadErrors) {
  TempDir dir;
  Catalogue cat{DataFolder(dir.path())};
  Outcome o = cat.readSettings();
  EXPECT_EQ(o.message, "Error read " + (dir / "mevro.ini").string());
  EXPECT_EQ(cat.prefs.options.get(kOptDoubleClickAction), "1");
  EXPECT_EQ(cat.prefs.options.get(kOptWindowWidth), "8340");

  // Once mevro.ini exists, the error names the missing mevrocmd.ini, and the command list is left
  // empty.
  dir.write("mevro.ini", "1\r\n");
  o = cat.readSettings();
  EXPECT_EQ(o.message, "Error read " + (dir / "mevrocmd.ini").string());
  EXPECT_TRUE(cat.prefs.commands.empty());
}

// Positions count only non-blank lines, so "  One" is position 1 and keeps its leading blanks.
TEST(Language, PositionsCountNonBlankLinesAndKeepLeadingBlanks) {
  TempDir dir;
  dir.write("language/Test.lng", "Zero\r\n\r\n   \r\n  One\r\n\xD2\xF0\xE8\r\n");  // Три
  Catalogue cat{DataFolder(dir.path())};
  cat.prefs.options = Settings::defaults();
  cat.prefs.options.set(kOptLanguage, "Test.lng");
  // Positions past the file's end give the built-in text, or the fallback passed as the second
  // argument.
  cat.loadLanguage();
  EXPECT_FALSE(cat.prefs.language.builtin());
  EXPECT_EQ(cat.prefs.language.text(Text::FileMenu), "Zero");
  EXPECT_EQ(cat.prefs.language.text(Text::NewSection), "  One");
  EXPECT_EQ(cat.prefs.language.text(Text::EditSection), "Три");
  // Beyond the file: the place's own built-in text.
  EXPECT_EQ(cat.prefs.language.text(Text::Exit), "Exit");
  EXPECT_EQ(cat.prefs.language.text(Text::UrlColumn, "Address"), "Address");

  // The default choice, a missing file, and a name that climbs out of the language folder all fall
  // back to the built-in texts.
  for (const char* choice : {"English(Default)", "Missing.lng", "../language/Test.lng"}) {
    cat.prefs.options.set(kOptLanguage, choice);
    cat.loadLanguage();
    EXPECT_TRUE(cat.prefs.language.builtin()) << choice;
    EXPECT_EQ(cat.prefs.language.text(Text::UrlColumn), "Url");
  }
}

// Each shipped file has exactly kLanguageTextCount lines and none is blank. The English lines
// equal the built-in texts, and the Russian lines decode to the Russian texts.
TEST(Language, ShippedFilesHoldEveryPositionInTheCodePage) {
  const Lines en = englishLanguageFile();
  const Lines ru = russianLanguageFile();
  ASSERT_EQ(en.size(), static_cast<std::size_t>(kLanguageTextCount));
  ASSERT_EQ(ru.size(), static_cast<std::size_t>(kLanguageTextCount));
  for (int i = 0; i < kLanguageTextCount; ++i) {
    EXPECT_FALSE(isBlank(en[static_cast<std::size_t>(i)])) << i;
    EXPECT_EQ(decode(ru[static_cast<std::size_t>(i)]), russianText(static_cast<Text>(i))) << i;
    EXPECT_EQ(en[static_cast<std::size_t>(i)], builtinText(static_cast<Text>(i))) << i;
  }
  EXPECT_EQ(builtinText(Text::MoveSection), "Move Section");
  EXPECT_EQ(builtinText(Text::NewExtension), "New extension");
}

TEST(Language, OwnMessagesFollowTheLoadedLanguageAndOlderFilesShowEnglish) {
  TempDir dir;
  std::string russian;
  for (const auto& line : russianLanguageFile()) russian += line + "\r\n";
  dir.write("language/Russian.lng", russian);
  // A file of the original program ends at position 146.
  std::string older;
  // Old.lng holds positions up to NewExtension and nothing after it.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(Text::NewExtension); ++i)
    older += russianLanguageFile()[i] + "\r\n";
  dir.write("language/Old.lng", older);
  Catalogue cat{DataFolder(dir.path())};
  cat.prefs.options = Settings::defaults();

  cat.prefs.options.set(kOptLanguage, "Russian.lng");
  cat.loadLanguage();
  // An address holding '*' is refused, and the text comes from the loaded language.
  EXPECT_EQ(refuseRecordTexts("http://a*b", "", &cat.prefs.language), russianText(Text::AsteriskInAddress));
  // Characters outside the code page are named after the refusal text, separated by a blank.
  EXPECT_EQ(refuseRecordTexts("http://a", "\xe4\xb8\xad", &cat.prefs.language),
            std::string(russianText(Text::CharactersNotInCodePage)) + " \xe4\xb8\xad");  // 中
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, openFailedMessage("http://x/")), "Не удаётся открыть http://x/");
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, startFailedMessage("firefox")), "Не удаётся запустить firefox");
  // A message that is not one of the known launch messages passes through unchanged.
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, "Something else"), "Something else");

  // Texts the older file holds come from it, such as Exit; launch messages positioned after its
  // end stay English.
  cat.prefs.options.set(kOptLanguage, "Old.lng");
  cat.loadLanguage();
  EXPECT_EQ(cat.prefs.language.text(Text::Exit), "Выход");
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, openFailedMessage("http://x/")), "Cannot open http://x/");
  EXPECT_EQ(refuseRecordTexts("a*", ""), builtinText(Text::AsteriskInAddress));
}

TEST(Language, TextsTakeTheirArgumentsWhereTheirMarksStand) {
  struct Case {
    std::string_view text;
    std::initializer_list<std::string_view> arguments;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Cannot open", {"http://x/"}, "Cannot open http://x/"},  // no mark: after a blank
      {"Subsection \"%1\" was not found in %2.",
       {"News", "/d/Vkl2.raz"},
       "Subsection \"News\" was not found in /d/Vkl2.raz."},
      {"%2 / %1", {"a", "b"}, "b / a"},
      {"%1 and %3 and 100%", {"a"}, "a and %3 and 100%"},  // marks without an argument stay
      {"Found: %1", {"%2%1"}, "Found: %2%1"},              // an argument is never read for marks
  };
  // With no mark, the argument is appended after a blank. Each %n takes the nth argument in any
  // order, marks without an argument and a literal '%' stay, and substituted text is not scanned
  // again.
  for (const auto& c : cases) EXPECT_EQ(fillIn(c.text, c.arguments), c.expected) << c.text;
}

// Before any file is loaded the messages are the built-in English ones; after Russian.lng is
// loaded both are translated.
TEST(Language, RefusalsOfLockedAndChangedSectionsFollowTheLoadedLanguage) {
  TempDir dir;
  std::string russian;
  for (const auto& line : russianLanguageFile()) russian += line + "\r\n";
  dir.write("language/Russian.lng", russian);
  Catalogue cat{DataFolder(dir.path())};
  cat.prefs.options = Settings::defaults();
  EXPECT_EQ(lockedMessage(cat.prefs.language), "This section is locked: unlock it before changing it.");
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, optionLikeAddressMessage("-x")), optionLikeAddressMessage("-x"));
  cat.prefs.options.set(kOptLanguage, "Russian.lng");
  cat.loadLanguage();
  EXPECT_EQ(lockedMessage(cat.prefs.language), russianText(Text::SectionLocked));
  EXPECT_EQ(localizedLaunchMessage(cat.prefs.language, optionLikeAddressMessage("-x")),
            "Адрес начинается с \"-\" и не передаётся программе: -x");
}

// The first argument wins when present. The second is used when it is non-empty; otherwise the
// third plus "/mevro" is used, and if the third is null too, the fourth plus
// "/.local/share/mevro".
TEST(DataFolder, ResolvedFromTheCommandLineThenTheEnvironment) {
  EXPECT_EQ(resolveDataFolder(std::string("/d"), "/e", "/x", "/h"), "/d");
  EXPECT_EQ(resolveDataFolder(std::nullopt, "/e", "/x", "/h"), "/e");
  EXPECT_EQ(resolveDataFolder(std::nullopt, "", "/x", "/h"), "/x/mevro");
  EXPECT_EQ(resolveDataFolder(std::nullopt, nullptr, nullptr, "/h"), "/h/.local/share/mevro");
}

// The first run creates an index of one Section whose file holds a single header, settings that
// read cleanly, three subfolders, and a Russian language file that loads.
TEST(DataFolder, FirstRunCreatesAWorkingCatalogue) {
  TempDir dir;
  const DataFolder folder(dir / "new");
  EXPECT_TRUE(isNewDataFolder(folder.root()));
  ASSERT_TRUE(createFirstRunCatalogue(folder).ok);
  EXPECT_FALSE(isNewDataFolder(folder.root()));
  Catalogue cat{folder};
  EXPECT_TRUE(cat.readSectionIndex().ok);
  EXPECT_EQ(cat.sectionCount(), 1);
  EXPECT_TRUE(cat.loadSection(1).ok);
  ASSERT_EQ(cat.section.size(), 1u);
  EXPECT_TRUE(isHeader(cat.section[0]));
  EXPECT_TRUE(cat.readSettings().ok);
  for (const char* sub : {"image", "language", "brw"}) EXPECT_TRUE(std::filesystem::is_directory(folder.root() / sub));
  cat.prefs.options.set(kOptLanguage, "Russian.lng");
  cat.loadLanguage();
  EXPECT_EQ(cat.prefs.language.text(Text::Exit), "Выход");
}

// A bare file name is joined under image/. Empty names, dot entries, any separator and absolute
// paths give an empty result.
TEST(DataFolder, PicturesAreBareFileNamesOnly) {
  const DataFolder folder("/data");
  EXPECT_EQ(folder.picturePath("05-06-2004 1.jpg"), std::filesystem::path("/data/image/05-06-2004 1.jpg"));
  for (const char* bad : {"", ".", "..", "../x.jpg", "a/b.jpg", "a\\b.jpg", "/etc/passwd"})
    EXPECT_FALSE(folder.picturePath(bad)) << bad;
}

// A locked Section refuses both change and markModified, leaving its lines and its mark as they
// were.
TEST(SectionLines, ALockedSectionRefusesEveryChange) {
  SectionLines s;
  s.replaceFromDisk({"#A"});
  s.setLocked(true);
  EXPECT_FALSE(s.change([](LineList& l) { l.clear(); }));
  EXPECT_FALSE(s.markModified());
  EXPECT_EQ(s.lines(), Lines{"#A"});
  EXPECT_FALSE(s.modified());
}

}  // namespace
}  // namespace mevro
