// SPDX-License-Identifier: GPL-3.0-or-later
// Collecting addresses from web pages and other files into the chosen Subsection.
#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#include "core/exchange/harvest.h"
#include "section_fixture.h"

namespace mevro {
namespace {

using Strings = std::vector<std::string>;

TEST(HarvestPage, FollowsTheFieldRules) {
  const std::string page =
      "<a href=\"http://one.example/a\">One</a> <a href=\"https://two.example/b?x=1\">Two</a>\r\n"
      "<p>see http://bare.example/c, and \"http://quoted.example/d\" then</p>\n"
      "\"a quoted field, http://inside.example/e\" dropped, http://after.example/f\n"
      "<a href=\"http://one.example/a\">again</a> HTTP://upper.example/ ftp://no.example/\n"
      "<a href=\"mailto://not-a-mail\">x</a> <a href=\"mailto: blank\">y</a>\n"
      "<a href=\"mailto:me@example.com\">me</a> <a href=\"mailto:\">empty</a> mailto:nobody@nowhere\n";
  const PageAddresses found = harvestPage(page);
  EXPECT_EQ(found.urls, (Strings{"http://one.example/a", "https://two.example/b?x=1", "http://bare.example/c",
                                 "http://quoted.example/d", "http://inside.example/e", "http://after.example/f",
                                 "http://one.example/a"}));
  EXPECT_EQ(found.mails, (Strings{"mailto:me@example.com"}));
}

TEST(HarvestPage, PutsAddressesOfAUtf8PageIntoTheCodePage) {
  // Cyrillic is kept in the code page, what it cannot hold is percent-encoded.
  const PageAddresses utf8 = harvestPage("<a href=\"http://x.example/\xD0\x9F\xE4\xB8\xAD\">\n");
  EXPECT_EQ(utf8.urls, (Strings{"http://x.example/\xCF%E4%B8%AD"}));
  // A page in the code page keeps its bytes.
  const PageAddresses cp = harvestPage("<a href=\"http://x.example/\xCF\xF0\">\n");
  EXPECT_EQ(cp.urls, (Strings{"http://x.example/\xCF\xF0"}));
}

TEST(HarvestPage, ReadsAddressesAsAttributeValues) {
  struct Case {
    const char* page;
    Strings urls;
    Strings mails;
  };
  const Case cases[] = {
      // A single-quoted value ends at its own quote, not at the next double quote.
      {"<a href='http://a.example/x'>A</a> <a href=\"http://b.example/\">B</a>\n",
       {"http://a.example/x", "http://b.example/"},
       {}},
      {"<a href='mailto:me@x.example'>me</a> <b class=\"c\">\n", {}, {"mailto:me@x.example"}},
      // An unclosed single quote still ends at a double quote (a broken page).
      {"<a href=\"x:/'http://j.example/a\">ref=\"b\n", {"http://j.example/a"}, {}},
      {"it's 'http://c.example/' here and \"http://d.example/it's\"\n",
       {"http://c.example/", "http://d.example/it's"},
       {}},
      // Character references are decoded.
      {"<a href=\"http://e.example/?a=1&amp;b=2&#38;c=3&#x26;d=4\">\n", {"http://e.example/?a=1&b=2&c=3&d=4"}, {}},
      {"<a href='http://f.example/?q=&lt;&gt;&apos;&quot;'>\n", {"http://f.example/?q=<>'%22"}, {}},
      // '*' and control characters keep the record one line; a reference to nothing is U+FFFD.
      {"<a href=\"http://g.example/&#42;&#10;&#0;\">\n", {"http://g.example/%2A%0A%EF%BF%BD"}, {}},
      // Not references: text stays as it stands.
      {"<a href=\"http://h.example/?a&amp=1&copy;&#;&#xZ\">\n", {"http://h.example/?a&amp=1&copy;&#;&#xZ"}, {}},
      {"<a href=\"mailto:a&#64;b.example\">\n", {}, {"mailto:a@b.example"}},
      // A page in the code page: the references give characters of the code page or
      // percent-encoded ones.
      {"<a href=\"http://i.example/\xCF&#1088;&#x4E2D;\">\n", {"http://i.example/\xCF\xF0%E4%B8%AD"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const PageAddresses found = harvestPage(c.page);
    EXPECT_EQ(found.urls, c.urls);
    EXPECT_EQ(found.mails, c.mails);
    const PageAddressViews views = harvestPageViews(c.page);
    EXPECT_EQ(Strings(views.urls.begin(), views.urls.end()), c.urls);
  }
  // Any other file keeps its text.
  EXPECT_EQ(harvestBetween("go 'http://a.example/?a&amp;b' x\n", {"http://", " ", false}),
            (Strings{"http://a.example/?a&amp;b'"}));
}

std::string utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  for (const char ch : ascii) {
    out += bigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
  }
  return out;
}

TEST(HarvestPage, ReadsAPageInTheCharsetItDeclares) {
  // "Пр" is CF F0 in the code page, F0 D2 in KOI8-R, D0 9F D1 80 in UTF-8.
  const std::string link = "<a href=\"http://x.example/";
  struct Case {
    std::string page;
    std::string url;
  };
  const std::string pad(1100, ' ');
  const Case cases[] = {
      {"<meta charset=\"koi8-r\">" + link + "\xF0\xD2\">", "http://x.example/\xCF\xF0"},
      {"<META CHARSET=KOI8-R >" + link + "\xF0\xD2\">", "http://x.example/\xCF\xF0"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">" + link + "\xF0\xD2\">",
       "http://x.example/\xCF\xF0"},
      {"<meta content='text/html;charset = \"KOI8-R\"' http-equiv='content-type'>" + link + "\xF0\xD2\">",
       "http://x.example/\xCF\xF0"},
      // Latin-1 is read as Windows-1252, as browsers read it; é is not in the code page.
      {"<meta charset=\"iso-8859-1\">" + link + "caf\xE9\">", "http://x.example/caf%C3%A9"},
      // A page in the code page whose bytes happen to be well-formed UTF-8.
      {"<meta charset=\"windows-1251\">" + link + "\xD0\x9F\">", "http://x.example/\xD0\x9F"},
      // Declared UTF-8 with a stray byte elsewhere.
      {"<meta charset=\"utf-8\"><p>\xFF</p>" + link + "\xD0\x9F\xD1\x80\">", "http://x.example/\xCF\xF0"},
      // Byte-order marks.
      {"\xEF\xBB\xBF<p>\xFF</p>" + link + "\xD0\x9F\xD1\x80\">", "http://x.example/\xCF\xF0"},
      // Bytes of no valid sequence (here an overlong line break) become U+FFFD.
      {"\xEF\xBB\xBF" + link + "a\xC0\x8A" + "b\">", "http://x.example/a%EF%BF%BD%EF%BF%BDb"},
      {"\xFF\xFE" + utf16(link, false) + std::string("\x1F\x04\x40\x04", 4) + utf16("\">", false),
       "http://x.example/\xCF\xF0"},
      {"\xFE\xFF" + utf16(link, true) + std::string("\x04\x1F\x04\x40", 4) + utf16("\">", true),
       "http://x.example/\xCF\xF0"},
      // Nothing usable declared: read as before, the bytes of the code page kept.
      {"<meta charset=\"no-such-charset\">" + link + "\xF0\xD2\">", "http://x.example/\xF0\xD2"},
      {"<meta charset=\"koi8-r//IGNORE\">" + link + "\xF0\xD2\">", "http://x.example/\xF0\xD2"},
      {"<!-- <meta charset=\"koi8-r\"> -->" + link + "\xF0\xD2\">", "http://x.example/\xF0\xD2"},
      {"<p>" + pad + "</p><meta charset=\"koi8-r\">" + link + "\xF0\xD2\">", "http://x.example/\xF0\xD2"},
      {"<metadata charset=\"koi8-r\">" + link + "\xF0\xD2\">", "http://x.example/\xF0\xD2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 80));
    EXPECT_EQ(harvestPage(c.page).urls, Strings{c.url});
    // The command line's streamed harvest reads the page the same way.
    const PageAddressViews views = harvestPageViews(c.page);
    EXPECT_EQ(Strings(views.urls.begin(), views.urls.end()), Strings{c.url});
  }
}

TEST(HarvestPage, ReportsTheBytesScannedAndAStopMidWayFindsNothing) {
  std::string page;
  for (int i = 0; i < 20000; ++i) page += "<a href=\"http://n" + std::to_string(i) + ".example/\">x</a>\n";
  // Long lines of few fields: the scan looks up every megabyte too.
  for (int i = 0; i < 40; ++i) page += "<p>" + std::string(100000, 'y') + "</p>\n";
  std::vector<std::size_t> scanned;
  const PageAddresses whole = harvestPage(page, Work({}, [&](std::size_t done, std::size_t total) {
                                            EXPECT_EQ(total, page.size());
                                            scanned.push_back(done);
                                          }));
  EXPECT_EQ(whole.urls.size(), 20000u);
  EXPECT_FALSE(whole.cancelled);
  ASSERT_GE(scanned.size(), 8u);  // 4 by the fields, 3 by the megabytes, the end
  EXPECT_TRUE(std::is_sorted(scanned.begin(), scanned.end()));
  EXPECT_EQ(scanned.back(), page.size());

  // Cancel at the first report: the scan ends there and gives nothing to insert.
  std::stop_source stop;
  std::size_t reports = 0;
  const PageAddresses stopped = harvestPage(page, Work(stop.get_token(), [&](std::size_t, std::size_t) {
                                              ++reports;
                                              stop.request_stop();
                                            }));
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(stopped.urls.empty());
  EXPECT_TRUE(stopped.mails.empty());
}

TEST(HarvestBetween, TakesOneAddressPerLineBetweenTheSeparators) {
  const std::string file =
      "go to http://a.example/x now\r\n"
      "http://b.example/page.htm and more\n"
      "no end separator http://c.example/tail\n"
      "https://d.example/ y\n";
  EXPECT_EQ(harvestBetween(file, {"http://", " ", false}),
            (Strings{"http://a.example/x", "http://b.example/page.htm"}));
  EXPECT_EQ(harvestBetween(file, {"http://", ".htm", true}), (Strings{"http://b.example/page.htm"}));
  EXPECT_EQ(harvestBetween(file, {"https://", " ", false}), (Strings{"https://d.example/"}));
}

TEST(HarvestBetween, StopsAtTheLimitAndAtTheStopToken) {
  std::string file;
  for (int i = 1; i <= 2001; ++i) file += "http://h" + std::to_string(i) + ".example/ x\n";
  const Strings found = harvestBetween(file, {"http://", " ", false});
  ASSERT_EQ(found.size(), kSeparatorRecordLimit);
  EXPECT_EQ(found.back(), "http://h2000.example/");

  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(harvestBetween(file, {"http://", " ", false}, kSeparatorRecordLimit, Work(stop.get_token(), {})).empty());
}

class HarvestInsert : public testing::SectionFolder {};

TEST_F(HarvestInsert, InsertsOneBatchAtTheTopOfTheSubsectionMailsFirst) {
  open({{"One", {"#A", "http://old-a*01-01-2001 00:00:00**a", "#B", "http://old-b*01-01-2001 00:00:00**b"}}});
  const Strings batch =
      pageRecordOrder(harvestPage("<a href=\"http://n1\"> <a href=\"mailto:m@x\"> <a href=\"https://n2\">\n"));
  const auto at = harvestInsertPosition(*cat, "B");
  ASSERT_EQ(at, 3u);
  ASSERT_TRUE(insertHarvested(*cat, *at, batch, "/tmp/page.htm", "02-03-2004 05:06:07"));
  EXPECT_EQ(loaded(),
            (Lines{"#A", "http://old-a*01-01-2001 00:00:00**a", "#B", "mailto:m@x*02-03-2004 05:06:07**/tmp/page.htm",
                   "http://n1*02-03-2004 05:06:07**/tmp/page.htm", "https://n2*02-03-2004 05:06:07**/tmp/page.htm",
                   "http://old-b*01-01-2001 00:00:00**b"}));
  EXPECT_TRUE(cat->section.modified());
  // No Subsection chosen, or one that is gone: no place at all, not the lines before the
  // first header, where no view would show the records.
  EXPECT_EQ(harvestInsertPosition(*cat, "missing"), std::nullopt);
  EXPECT_EQ(harvestInsertPosition(*cat, ""), std::nullopt);
  EXPECT_EQ(harvestNoSubsectionMessage(*cat), "Choose the Subsection the addresses go into first.");
  EXPECT_EQ(pageHarvestMessage(*cat, 1, 2), "It Is Found Url:\r\nMail - 1\r\nUrl - 2");
}

TEST_F(HarvestInsert, TheStreamedSaveWritesWhatInsertingAndSavingWrites) {
  // A UTF-8 page larger than one block of the streamed write: addresses kept as they
  // stand and addresses that had to be converted ('*' and characters outside the code page).
  std::string page = "<a href=\"mailto:m@x\">\n";
  for (int i = 0; i < 20000; ++i)
    page += "<a href=\"http://n" + std::to_string(i) +
            ".example/\"> <a href=\"https://c.example/\xD0\x9F*\xE4\xB8\xAD" + std::to_string(i) + "\">\n";
  const Lines before = {"#A", "http://old-a*01-01-2001 00:00:00**a", "#B", "http://old-b*01-01-2001 00:00:00**b"};
  const std::string stamp = "02-03-2004 05:06:07";

  open({{"One", before}});
  ASSERT_TRUE(insertHarvested(*cat, 3, pageRecordOrder(harvestPage(page)), "/tmp/page.htm", stamp));
  ASSERT_TRUE(cat->saveSection(1).ok);
  const auto inserted = readFile(file(1));
  ASSERT_TRUE(inserted);

  open({{"One", before}});
  const PageAddressViews views = harvestPageViews(page);
  EXPECT_EQ(views.mails.size(), 1u);
  EXPECT_EQ(views.urls.size(), 40000u);
  ASSERT_TRUE(saveHarvested(*cat, 1, 3, views.recordOrder(), "/tmp/page.htm", stamp).ok);
  EXPECT_EQ(readFile(file(1)), inserted);
  EXPECT_NE(inserted->find("\r\nhttps://c.example/\xCF%2A%E4%B8%AD19999*" + stamp), std::string::npos);

  // A locked Section is not written.
  open({{"One", before}});
  cat->section.setLocked(true);
  EXPECT_FALSE(saveHarvested(*cat, 1, 3, views.recordOrder(), "/tmp/page.htm", stamp).ok);
  EXPECT_EQ(lines(1), before);
}

}  // namespace
}  // namespace mevro
