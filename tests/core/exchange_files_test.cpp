// SPDX-License-Identifier: GPL-3.0-or-later
// Section and Subsection files, reports, bookmark files and loading another data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "core/editing/section_ops.h"
#include "core/exchange/bookmarks.h"
#include "core/exchange/harvest.h"
#include "core/exchange/load_from.h"
#include "core/exchange/report.h"
#include "core/exchange/section_files.h"
#include "core/storage/codepage.h"
#include "core/storage/journal.h"
#include "section_fixture.h"

namespace mevro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::SectionFolder;

class Exchange : public SectionFolder {};

// The third line starts with blanks before its "#", so it is a record and not a header.
TEST_F(Exchange, SectionFileRoundTripGivesTheSameLinesLessBlankOnes) {
  open({{"Main", {"#A", "http://a*01-01-2020 10:00:00*p.jpg*x*y", "  #not a header*d**e"}}});
  const auto obs = temp / "out.obs";
  ASSERT_TRUE(exportSection(*cat, obs).ok);
  // The Section's caption is written first as a "#" line, and each line ends with CRLF.
  EXPECT_EQ(readFile(obs), "#Main\r\n#A\r\nhttp://a*01-01-2020 10:00:00*p.jpg*x*y\r\n  #not a header*d**e\r\n");
  // On import, empty lines and lines of only blanks are dropped. The first line gives the new
  // Section's caption, and the rest become its lines.
  temp.write("blank.obs", "#Main\r\n\r\n   \r\n#A\r\nhttp://a*01-01-2020 10:00:00*p.jpg*x*y\r\n");
  const auto r = importSection(*cat, temp / "blank.obs");
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"Main", "Main"}));
  EXPECT_EQ(lines(2), (Lines{"#A", "http://a*01-01-2020 10:00:00*p.jpg*x*y"}));
  // The imported Section is appended as number 2 and becomes the current one.
  EXPECT_EQ(cat->currentSection, 2);
  // The index lists the count with a leading blank, then each caption in tab order.
  EXPECT_EQ(index(), (Lines{" 2", "Main", "Main"}));
}

// A file the user saves elsewhere may be read by others, as saved files usually are; the
// records of a secret Section never leave the program readable by anyone else.
TEST_F(Exchange, ExportsAreOwnerOnlyJustForSecretSections) {
  open({{"Main", {"#A", "http://a*01-01-2020 10:00:00**x*y"}}});
  // Only the permission bits are compared, so file type bits do not matter.
  const auto modeOf = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const fs::perms shared =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  const std::vector<UrlRecord> rows = {{"http://1", "01-01-2001 01:01:01", "", "one"}};
  const LineList& sectionLines = cat->section.lines();
  for (const bool secret : {false, true}) {
    SCOPED_TRACE(secret ? "secret" : "plain");
    // exportSection and writeReport read the secret flag from the tab. exportSubsection and
    // exportBookmarks are given it as an argument.
    cat->tabs.setSecret(1, secret);
    const fs::path out = temp / (secret ? "secret" : "plain");
    fs::create_directories(out);
    ASSERT_TRUE(exportSection(*cat, out / "s.obs").ok);
    ASSERT_TRUE(exportSubsection(rows, out / "s.obm", secret).ok);
    ASSERT_TRUE(exportBookmarks({{"Main", &sectionLines, secret}}, out / "b.html").ok);
    writeReport(*cat, ReportKind::Html, out / "r.htm");
    for (const char* name : {"s.obs", "s.obm", "b.html", "r.htm"})
      EXPECT_EQ(modeOf(out / name), secret ? ownerOnly : shared) << name;
  }
}

TEST_F(Exchange, ASectionFileMustStartWithAHeaderLine) {
  open({{"Main", {"#A"}}});
  // The first line lacks its "#", so the whole file is refused and no Section file 2 is made.
  temp.write("bad.obs", "Main\r\n#A\r\n");
  const auto r = importSection(*cat, temp / "bad.obs");
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Error read " + (temp / "bad.obs").string() + " !"}));
  EXPECT_EQ(cat->sectionCount(), 1);
  EXPECT_FALSE(fs::exists(file(2)));
}

TEST_F(Exchange, SubsectionFileRoundTripGivesFreshDatesAndNoPictures) {
  open({{"Main", {"#A", "#B", "http://b*01-01-2020 10:00:00*old*keep"}}});
  const std::vector<UrlRecord> rows = {{"http://1", "01-01-2001 01:01:01", "p1.jpg", "one*x"},
                                       {"http://2", "01-01-2001 01:01:01", "", "two"}};
  ASSERT_TRUE(exportSubsection(rows, temp / "s.obm").ok);
  // Only the address and the description are written, so date and picture are lost. A star inside
  // the description stays as it is.
  EXPECT_EQ(readFile(temp / "s.obm"), "http://1*one*x\r\nhttp://2*two\r\n");
  const auto r = importSubsection(*cat, "B", temp / "s.obm");
  ASSERT_TRUE(r.changed);
  const auto& l = loaded();
  // The two records go right after the B header and before its old record: "#A", "#B", one, two,
  // old.
  ASSERT_EQ(l.size(), 5u);
  const auto one = splitRecord(l[2]), two = splitRecord(l[3]);
  EXPECT_EQ(one->address, "http://1");
  EXPECT_EQ(one->description, "one*x");
  EXPECT_EQ(one->picture, "");
  // Imported records get a fresh date in place of the one in the rows.
  EXPECT_NE(one->date, "01-01-2001 01:01:01");
  EXPECT_EQ(two->address, "http://2");
  EXPECT_EQ(l[4], "http://b*01-01-2020 10:00:00*old*keep");
  EXPECT_TRUE(cat->section.modified());
  // A line without "*" is a read error; the records before it stay.
  temp.write("bad.obm", "http://3*three\r\nno star\r\nhttp://4*four\r\n");
  const auto bad = importSubsection(*cat, "A", temp / "bad.obm");
  // The first record is added before the import stops at the starless line. So the change is kept
  // and the error is reported.
  EXPECT_TRUE(bad.changed);
  EXPECT_EQ(bad.messages, (std::vector<std::string>{"Error read " + (temp / "bad.obm").string() + " !"}));
  EXPECT_EQ(splitRecord(loaded()[1])->address, "http://3");
  // The record after the bad line is not added, so the line after the new record is already the
  // "#B" header.
  EXPECT_TRUE(isHeader(loaded()[2]));
}

TEST(Report, HtmlEscapesTextAndLinksOnlySafeSchemes) {
  const Lines lines = {"#Web#Tools", "http://a.org/?x=1&y=2*01-01-2020 10:00:00**<script>alert(1)</script>",
                       "javascript:alert(1)*01-01-2020 10:00:00**js", " *01-01-2020 10:00:00**blank address",
                       "MAILTO:m@x*01-01-2020 10:00:00**\"q\""};
  // The caption holds markup that must be escaped. The date string is printed as given.
  const auto r = htmlReport("A<b>", lines, "12-13-2026");
  ASSERT_TRUE(r.complete);
  const std::string& h = r.content;
  EXPECT_EQ(h.find("<script>"), std::string::npos);
  EXPECT_NE(h.find("<title>Report Section A&lt;b&gt;</title>\r\n"), std::string::npos);
  // The HTML report joins the parts of "#Web#Tools" into one title, and a new header first closes
  // the previous list.
  EXPECT_NE(h.find("</LI></UL>\r\n<LI><font color=\"#CC0000\"><B>WebTools</B></font>\r\n<UL>\r\n"), std::string::npos);
  // "&" is escaped in the href as well as in the shown text, and the description's markup is
  // escaped too.
  EXPECT_NE(h.find("<LI><A\r\nhref=\"http://a.org/?x=1&amp;y=2\"><B>http://a.org/?x=1&amp;y=2</B></A> - "
                   "&lt;script&gt;alert(1)&lt;/script&gt;\r\n"),
            std::string::npos);
  EXPECT_EQ(h.find("href=\"javascript"), std::string::npos);
  // A javascript: address is shown in bold but gets no link. MAILTO: in capitals still gets one.
  EXPECT_NE(h.find("<B>javascript:alert(1)</B> - js"), std::string::npos);
  EXPECT_NE(h.find("href=\"MAILTO:m@x\""), std::string::npos);
  // A record whose address is only a blank is left out of the HTML report entirely.
  EXPECT_EQ(h.find("blank address"), std::string::npos);
  EXPECT_NE(h.find("Date: 12-13-2026</font>"), std::string::npos);
  EXPECT_EQ(h.substr(h.size() - 9), "</html>\r\n");
}

TEST(Report, TextBreaksHeadersAtHashAndStopsAtALineThatCannotBeSplit) {
  const Lines lines = {"#A#B", "http://a*d*p*x*y", " *d**blank", "bad line", "http://never*d**z"};
  // The text report breaks "#A#B" into one line per part. It writes a record as address, a tab and
  // the description, dropping the date and picture.
  const auto r = textReport("Main", lines);
  EXPECT_FALSE(r.complete);
  // " *d**blank" is kept here with its blank address. "bad line" has no star, so the report stops
  // there, complete is false, and the last record never appears.
  EXPECT_EQ(r.content, "===Main===\r\n\r\nA\r\nB\r\nhttp://a\tx*y\r\n \tblank\r\n");
}

TEST_F(Exchange, BookmarkRoundTripKeepsAddressesDescriptionsAndDates) {
  const std::string cyr = "\xcf\xf0\xe8\xe2\xe5\xf2";  // Привет
  open({{"Links & <more>",
         {"#News", "http://a.org/?q=1&r=\"2\"*03-27-2004 18:05:09**" + cyr + " <b>", "#Mail",
          "mailto:x@y*12-31-2019 23:59:59*p.jpg*m*x"}}});
  const LineList section = loaded();
  // The caption has "&" and "<>", and the description is in the code page. The file converts it to
  // UTF-8 and escapes the markup.
  const std::string html = bookmarkFileContent({{cat->tabs.captions()[0], &section}});
  EXPECT_EQ(html.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>", 0), 0u);
  EXPECT_NE(html.find("<DT><H3>Links &amp; &lt;more&gt;</H3>"), std::string::npos);
  EXPECT_NE(html.find("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 &lt;b&gt;"), std::string::npos);
  // ADD_DATE holds the record's date as Unix seconds, as stampToUnix gives them.
  EXPECT_NE(html.find("ADD_DATE=\"" + std::to_string(*stampToUnix("03-27-2004 18:05:09")) + "\""), std::string::npos);
  temp.write("b.html", html);
  const auto r = importBookmarks(*cat, temp / "b.html");
  ASSERT_TRUE(r.result.changed);
  EXPECT_EQ(r.records, 2u);
  EXPECT_EQ(r.replacedCharacters, 0u);
  EXPECT_EQ(cat->tabs.caption(cat->tabs.count()), "Links & <more>");
  // The round trip keeps address, date and description, "m*x" included, but drops the picture.
  EXPECT_EQ(lines(2), (Lines{"#News", "http://a.org/?q=1&r=\"2\"*03-27-2004 18:05:09**" + cyr + " <b>", "#Mail",
                             "mailto:x@y*12-31-2019 23:59:59**m*x"}));
}

// A record's date is local time: its bookmark date is the moment mktime gives, in zones
// with and without summer time (Moscow kept it until 2011; Lord Howe moves by half an
// hour). Hours that a change of offset skips or repeats are left out: there mktime itself
// may answer either way.
TEST(Bookmarks, RecordDatesBecomeTheMomentsMktimeGives) {
  // TZ is saved here and restored at the end, and tzset makes the C library read the zone again
  // after each change.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char* zone : {"UTC", "Europe/Moscow", "America/New_York", "Australia/Lord_Howe"}) {
    // The test fails early if the system lacks the zone files it needs.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone)) << zone;
    setenv("TZ", zone, 1);
    tzset();
    for (const char* stamp :
         {"03-27-2004 18:05:09", "03-28-2004 01:00:00", "03-28-2004 03:30:00", "07-01-2010 12:00:00",
          "10-31-2010 04:00:00", "11-07-2010 03:00:00", "04-04-2021 01:00:00", "12-31-2019 23:59:59",
          "02-29-2024 00:00:00", "01-01-1970 00:00:00"}) {
      std::tm tm{};
      ASSERT_TRUE(strptime(stamp, "%m-%d-%Y %H:%M:%S", &tm));
      // -1 lets mktime decide for itself whether summer time was in effect.
      tm.tm_isdst = -1;
      EXPECT_EQ(stampToUnix(stamp), std::optional<std::int64_t>(std::mktime(&tm))) << zone << " " << stamp;
    }
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// For scripts a record's date is ISO 8601 with the offset its zone had at that moment.
TEST(Bookmarks, RecordDatesInIso8601CarryTheOffsetOfTheirMoment) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    const char* stamp;
    std::optional<std::string> iso;
  };
  // The last three stamps have an impossible month, are empty, or put the year first. Each gives
  // no ISO date.
  const Case cases[] = {
      {"Europe/Moscow", "03-27-2004 18:05:09", "2004-03-27T18:05:09+03:00"},
      {"Europe/Moscow", "07-01-2010 12:00:00", "2010-07-01T12:00:00+04:00"},
      {"America/New_York", "12-31-2019 23:59:59", "2019-12-31T23:59:59-05:00"},
      {"Australia/Lord_Howe", "01-15-2021 10:00:00", "2021-01-15T10:00:00+11:00"},
      {"UTC", "02-29-2024 00:00:00", "2024-02-29T00:00:00+00:00"},
      {"UTC", "13-01-2024 00:00:00", std::nullopt},
      {"UTC", "", std::nullopt},
      {"UTC", "2024-01-01 00:00:00", std::nullopt},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(stampToIso8601(c.stamp), c.iso) << c.zone << " " << c.stamp;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(Bookmarks, ForeignFilesNestedFoldersLooseLinksAndCharactersTheCodePageLacks) {
  // This file comes from elsewhere. It mixes upper- and lower-case tags, uses a single-quoted
  // href, has a link outside any folder, a <DD> description, a nested folder and a link with an
  // empty address.
  const std::string html =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE><H1>My marks</H1>\n<DL><p>\n"
      "<DT><A HREF=\"http://loose\" ADD_DATE=\"1600000000000\">Loose &#9731; one</A>\n"
      "<DT><H3 ADD_DATE=\"1\">Top</H3>\n<DL><p>\n"
      "<DT><a href='http://x.org/\xe2\x98\x83*y'>Snow \xe2\x98\x83\xe2\x98\x83</a>\n<DD>a description\n"
      "<DT><H3>Inner</H3>\n<DL><p>\n<DT><A HREF=\"https://in\">In</A>\n</DL><p>\n"
      "</DL><p>\n<DT><A HREF=\"\">no address</A>\n</DL><p>\n";
  const auto p = parseBookmarks(html, "file");
  EXPECT_EQ(p.caption, "My marks");
  // The link with an empty address is dropped, leaving the loose link, "Snow" and "In".
  EXPECT_EQ(p.records, 3u);
  // Three characters the code page lacks become "?": the entity in "Loose" and the two in "Snow".
  EXPECT_EQ(p.replacedCharacters, 3u);
  EXPECT_EQ(p.encodedAddresses, 1u);
  ASSERT_EQ(p.lines.size(), 6u);
  EXPECT_EQ(p.lines[0], "#My marks");
  // A link outside any folder goes under a header named after the H1 caption. Its ADD_DATE of
  // 1600000000000 is read as 1600000000 seconds.
  EXPECT_EQ(p.lines[1], "http://loose*" + unixToStamp(1600000000) + "**Loose ? one");
  EXPECT_EQ(p.lines[2], "#Top");
  // The address with non-ASCII characters and a star is percent-encoded, so the star cannot split
  // the record. That counts as the one encoded address.
  EXPECT_EQ(splitRecord(p.lines[3])->address, "http://x.org/%E2%98%83%2Ay");
  // The <DD> text follows the title after a separator byte.
  EXPECT_EQ(splitRecord(p.lines[3])->description, "Snow ?? \x97 a description");
  EXPECT_EQ(p.lines[4], "#Top / Inner");
}

TEST(ImportedSectionNames, AreCutAtTheEndOfTheirLastWholeWord) {
  struct Case {
    std::string raw;
    std::string cut;
  };
  // For example, "Chromium - Your Chromium (Default)" has 34 characters. The first 30 end inside
  // "(Defa", so the cut moves back to the last whole word. A name with no blank in its first 30
  // characters is cut hard at 30, and leading blanks count toward the 30.
  const Case cases[] = {
      {"Chromium - Your Chromium (Default)", "Chromium - Your Chromium"},
      {std::string(30, 'a'), std::string(30, 'a')},
      {std::string(30, 'a') + " tail", std::string(30, 'a')},
      {"ab " + std::string(40, 'c'), "ab"},
      {std::string(40, 'c'), std::string(30, 'c')},
      {"  " + std::string(40, 'c'), "  " + std::string(28, 'c')},
      {encodeOrDie("\u041C\u043E\u0438 \u0437\u0430\u043A\u043B\u0430\u0434\u043A\u0438 "
                   "\u0438\u0437 \u0431\u0440\u0430\u0443\u0437\u0435\u0440\u0430 Firefox"),
       encodeOrDie("\u041C\u043E\u0438 \u0437\u0430\u043A\u043B\u0430\u0434\u043A\u0438 "
                   "\u0438\u0437 \u0431\u0440\u0430\u0443\u0437\u0435\u0440\u0430")},
  };
  // The non-ASCII case is first converted to the code page and loses its last word the same way.
  for (const Case& c : cases) EXPECT_EQ(importedSectionName(c.raw), c.cut) << c.raw;
}

TEST(Bookmarks, NulBytesOfNamesBecomeBlanksAndTheCaptionKeepsItsWords) {
  // The s suffix makes this a std::string, so the text after each embedded NUL stays in it.
  const std::string html =
      "<H1>Family\0bookmarks from the old laptop</H1>\n<DL><p>\n"
      "<DT><H3>Fo\0lder</H3>\n<DL><p>\n<DT><A HREF=\"http://a\">Ti\0tle&#0;</A>\n</DL><p>\n"
      "<DT><H3>Other</H3>\n<DL><p>\n<DT><A HREF=\"http://b\">b</A>\n</DL><p>\n</DL><p>\n"s;
  const auto p = parseBookmarks(html, "file");
  // The NUL becomes a blank. The caption is then cut to its last whole word within 30 characters,
  // dropping "laptop".
  EXPECT_EQ(p.caption, "Family bookmarks from the old");
  ASSERT_EQ(p.lines.size(), 4u);
  EXPECT_EQ(p.lines[0], "#Fo lder");
  // The NUL in the title becomes a blank, and the &#0; entity becomes "?".
  EXPECT_EQ(splitRecord(p.lines[1])->description, "Ti tle?");
}

TEST_F(Exchange, AnImportFileThatCannotBeReadIsNamedAndAMissingOneSaysSo) {
  open({{"Main", {"#A"}}});
  const std::string missing = (temp / "missing").string();
  // Writing folder.obs/x makes folder.obs a directory, so a name that exists but cannot be read as
  // a file is tried too.
  temp.write("folder.obs/x", "");
  const std::string folder = (temp / "folder.obs").string();
  // Only a missing file adds "(the file does not exist)". Harvesting words its message as "Error
  // find Url in".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {importSection(*cat, temp / "missing").messages.at(0), "Error read " + missing + " ! (the file does not exist)"},
      {importSection(*cat, temp / "folder.obs").messages.at(0), "Error read " + folder + " !"},
      {importSubsection(*cat, "A", temp / "missing").messages.at(0),
       "Error read " + missing + " ! (the file does not exist)"},
      {importBookmarks(*cat, temp / "missing").result.messages.at(0),
       "Error read " + missing + " ! (the file does not exist)"},
      {harvestReadError(temp / "missing"), "Error find Url in " + missing + " ! (the file does not exist)"},
      {harvestReadError(temp / "folder.obs"), "Error find Url in " + folder + " !"},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(message, expected);
  EXPECT_EQ(cat->sectionCount(), 1);
}

TEST_F(Exchange, SectionAndSubsectionFilesGiveNamesWithoutNulBytes) {
  open({{"Main", {"#A"}}});
  temp.write("long.obs", "#A long\0Section name from another folder\r\n#B\r\n"s);
  ASSERT_TRUE(importSection(*cat, temp / "long.obs").changed);
  // The NUL in the first line becomes a blank. The caption is cut to whole words within 30
  // characters: "A long Section name from anoth" becomes "A long Section name from".
  EXPECT_EQ(cat->tabs.caption(2), "A long Section name from");
  temp.write("nul.obm", "http://n*de\0scription\r\n"s);
  ASSERT_TRUE(importSubsection(*cat, "B", temp / "nul.obm").changed);
  EXPECT_EQ(splitRecord(loaded()[1])->description, "de scription");
}

class LoadFrom : public SectionFolder {
 protected:
  mevro::test::TempDir other{"mevro-other"};
  void makeOther(bool withPicture) {
    // In the other folder's index, " 2" is the count and the empty line is skipped. Blanks around
    // "  Second  " are trimmed, as the captions expected below show.
    other.write("LABEL.SON", " 2\r\nFirst\r\n\r\n  Second  \r\n");
    other.write("Vkl1.raz",
                "#A\r\nhttp://1*01-01-2020 10:00:00*same.jpg*one\r\nhttp://2*01-01-2020 10:00:00*clash.jpg*two\r\n");
    other.write("Vkl2.raz", "#B\r\n");
    fs::create_directories(other / "image");
    if (withPicture) {
      other.write("image/same.jpg", "S");
      other.write("image/clash.jpg", "theirs");
      other.write("image/new.jpg", "N");
    }
  }
};

TEST_F(LoadFrom, AFolderWithAnEmptyImageFolderIsNotADataFolder) {
  open({{"Main", {"#A"}}});
  makeOther(false);
  // Without pictures in its image folder, the other folder is refused and nothing is added.
  const auto r = loadFromFolder(*cat, other.path());
  EXPECT_EQ(r.result.messages, (std::vector<std::string>{"Не верный каталог!"}));
  EXPECT_EQ(cat->sectionCount(), 1);
}

TEST_F(LoadFrom, SectionsArriveAtTheEndAndAClashingPictureKeepsOursUnderANewName) {
  open({{"Main", {"#A"}}});
  temp.write("image/same.jpg", "S");
  temp.write("image/clash.jpg", "ours");
  makeOther(true);
  // A symbolic link in the other image folder must not be copied into ours.
  ASSERT_EQ(::symlink("/etc/passwd", (other / "image/link.jpg").c_str()), 0);
  const auto r = loadFromFolder(*cat, other.path());
  ASSERT_TRUE(r.result.ok()) << r.result.messages[0];
  EXPECT_EQ(r.sectionsAdded, 2);
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"Main", "First", "Second"}));
  EXPECT_EQ(index(), (Lines{" 3", "Main", "First", "Second"}));
  EXPECT_EQ(lines(2),
            (Lines{"#A", "http://1*01-01-2020 10:00:00*same.jpg*one", "http://2*01-01-2020 10:00:00*clash-1.jpg*two"}));
  EXPECT_EQ(lines(3), (Lines{"#B"}));
  EXPECT_EQ(temp.read("image/clash.jpg"), "ours");
  EXPECT_EQ(temp.read("image/clash-1.jpg"), "theirs");
  EXPECT_EQ(temp.read("image/new.jpg"), "N");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "image/link.jpg")));
  // Two pictures are copied, clash-1.jpg and new.jpg. The identical same.jpg is not counted.
  EXPECT_EQ(r.picturesCopied, 2);
  EXPECT_EQ(r.picturesRenamed, 1);
  // The current Section stays the one that was open before the load.
  EXPECT_EQ(cat->currentSection, 1);
}

TEST_F(LoadFrom, OurOwnDataFolderIsRefusedUnderAnyPath) {
  open({{"Main", {"#A", "http://a*01-01-2020 10:00:00*p.jpg*a"}}});
  temp.write("image/p.jpg", "P");
  const fs::path link = other / "link";
  ASSERT_EQ(::symlink(root.c_str(), link.c_str()), 0);
  // The open folder itself, a symlink to it, and each with a trailing "." are all refused.
  for (const fs::path& path : {root, root / ".", link, link / "."}) {
    SCOPED_TRACE(path.string());
    const auto r = loadFromFolder(*cat, path);
    EXPECT_FALSE(r.result.changed);
    ASSERT_EQ(r.result.messages.size(), 1u);
    EXPECT_NE(r.result.messages[0].find("is the data folder open now"), std::string::npos);
    EXPECT_EQ(cat->sectionCount(), 1);
    EXPECT_EQ(index(), (Lines{" 1", "Main"}));
  }
}

TEST_F(LoadFrom, AStopWhilePicturesAreCopiedLeavesNoPictureAndNoSection) {
  open({{"Main", {"#A"}}});
  makeOther(true);
  std::stop_source stop;
  // The stop is asked for as soon as a picture's name is reported, that is, during the picture
  // copy.
  const Work progress(stop.get_token(), {}, [&](std::string_view what, std::size_t) {
    if (what.find(".jpg") != std::string_view::npos) stop.request_stop();
  });
  const auto r = loadFromFolder(*cat, other.path(), progress);
  EXPECT_FALSE(r.result.changed);
  EXPECT_TRUE(r.result.messages.empty());
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(cat->sectionCount(), 1);
  EXPECT_EQ(index(), (Lines{" 1", "Main"}));
  // Pictures copied before the stop are removed, and no temporary files are left behind.
  EXPECT_TRUE(fs::is_empty(root / "image"));
  EXPECT_TRUE(leftoverTemporaries(DataFolder(root)).empty());
}

TEST_F(LoadFrom, AStopBeforeTheFirstSectionAddsNothing) {
  open({{"Main", {"#A"}}});
  makeOther(true);
  std::stop_source stop;
  // The stop is already asked for before the load starts.
  stop.request_stop();
  const Work progress(stop.get_token(), {});
  const auto r = loadFromFolder(*cat, other.path(), progress);
  EXPECT_FALSE(r.result.changed);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(cat->sectionCount(), 1);
}

}  // namespace
}  // namespace mevro
