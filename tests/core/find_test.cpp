// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/find.h"

#include <gtest/gtest.h>

#include "core/exchange/record_filter.h"
#include "core/storage/codepage.h"

namespace mevro {
namespace {

// One letter picks a single field: 'u' address, 'd' date, 'o' description, 'p' picture; any other
// letter picks none.
FindFields only(char which) {
  FindFields f;
  f.address = which == 'u';
  f.date = which == 'd';
  f.description = which == 'o';
  f.picture = which == 'p';
  return f;
}

TEST(FindMatching, EachFieldIsTestedOnlyWhenChosenAndCaseIsIgnored) {
  // encodeOrDie turns the UTF-8 literal into code-page bytes, which the query is matched against.
  const std::string line = encodeOrDie("http://Wiki.org/Ёжик*03-27-2004 18:05:09*pic01.JPG*Статья про ЁЖИКА*x");
  struct Case {
    const char* text;
    char field;
    bool match;
  } cases[] = {
      {"WIKI", 'u', true},    {"wiki", 'o', false},  {"ёжик", 'u', true},       {"ежик", 'u', false},
      {"03-27", 'd', true},   {"03-27", 'u', false}, {"pic01.jpg", 'p', true},  {"статья", 'o', true},
      {"ёжика*x", 'o', true}, {"PIC01", 'o', false}, {"18:05:09*", 'd', false},
  };
  for (const auto& c : cases) {
    FindQuery q(encodeOrDie(c.text), only(c.field));
    EXPECT_EQ(q.matchesLine(line), c.match) << c.text << " in field " << c.field;
  }
}

TEST(FindMatching, NoFieldLineWithoutThreeStarsOrBlankTextNeverMatch) {
  // With no field chosen nothing can match, and a line with only two '*' is not a record.
  EXPECT_FALSE(FindQuery("a", FindFields{}).matchesLine("a*b*c*d"));
  EXPECT_FALSE(FindQuery("a", FindFields::all()).matchesLine("a*b*c"));
  EXPECT_TRUE(FindQuery("   ", FindFields::all()).empty());
  EXPECT_TRUE(findAll({"#S", "a*b*c*d"}, FindQuery("  ", FindFields::all())).empty());
  // The text is used as typed: its blanks are part of it.
  EXPECT_FALSE(FindQuery(" a", FindFields::all()).matchesLine("a*b*c*d"));
}

TEST(FindAll, SectionScopeCountsRowsAsTheListShowsThemAndSkipsRecordsBeforeTheFirst) {
  const Lines lines = {"orphan x*1*p*d", "#One", "a*1**d", "x1*1**d", "broken x", "#Two", "x2*1**d", "#One", "x3*1**d"};
  // "orphan x" stands before any header and is skipped; "broken x" has no '*', so it cannot match.
  const auto found = findAll(lines, FindQuery("X", only('u')));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 3u);
  EXPECT_EQ(found[0].subsection, 1);
  EXPECT_EQ(found[0].subsectionName, "One");
  // "a" is row 1 of One and x1 row 2.
  EXPECT_EQ(found[0].row, 2);
  EXPECT_EQ(found[1].subsection, 2);
  EXPECT_EQ(found[1].row, 1);
  // The second header One continues the rows of the first, as the list of One shows them.
  EXPECT_EQ(found[2].subsection, 3);
  // The second #One is the third header; its rows follow the first One's a, x1 and broken x, so x3
  // is row 4 and the starless line takes a row though it never matches.
  EXPECT_EQ(found[2].row, 4);
}

TEST(FindAll, SubsectionScopeTakesEveryHeaderOfTheNameAndCountsRowsAcrossThem) {
  const Lines lines = {"#One", "a*1**d", "x1*1**d", "#one", "x9*1**d", "#One", "x3*1**d"};
  const auto found = findAll(lines, FindQuery("x", only('u')), std::string("One"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].row, 2);
  EXPECT_EQ(found[1].line, 6u);
  EXPECT_EQ(found[1].row, 3);
}

}  // namespace
}  // namespace mevro

namespace mevro {
namespace {

// mevro-cli's find: words, fields, an excluded word and expressions, case ignored for
// Latin and Cyrillic letters.
TEST(RecordFilter, WordsFieldsExclusionAndExpressions) {
  const std::string line = encodeOrDie("http://Wiki.org/Ёжик*03-27-2004 18:05:09*pic40.JPG*Статья про ЁЖИКА");
  // Splitting gives address, date, picture and description fields.
  const RecordFields record = *splitRecordFields(line);
  struct Case {
    RecordFilterQuery query;
    bool matches;
  };
  // Builds a query of code-page words searched in the default fields.
  const auto words = [](std::vector<std::string> utf8) {
    RecordFilterQuery query;
    for (const auto& w : utf8) query.words.push_back(encodeOrDie(w));
    query.fields = defaultWordFields();
    return query;
  };
  // Applies one change to a copy of a query, so each case differs from its base in one setting.
  const auto with = [](RecordFilterQuery query, auto change) {
    change(query);
    return query;
  };
  const Case cases[] = {
      {words({"ёжика", "WIKI"}), true},
      {words({"ёжика", "nothing"}), false},
      {with(words({"ёжика", "nothing"}), [](auto& s) { s.anyWord = true; }), true},
      {with(words({"nothing", "other"}), [](auto& s) { s.anyWord = true; }), false},
      // The date only when asked: 2004 stands in it alone, 40 in the picture too.
      {words({"2004"}), false},
      {with(words({"2004"}), [](auto& s) { s.fields.date = true; }), true},
      {words({"40"}), true},
      {with(words({}), [](auto& s) { s.date = "03-27"; }), true},
      {with(words({}), [](auto& s) { s.address = encodeOrDie("ЁЖИК"); }), true},
      {with(words({}), [](auto& s) { s.address = encodeOrDie("статья"); }), false},
      {with(words({"wiki"}), [](auto& s) { s.description = encodeOrDie("статья"); }), true},
      {with(words({"wiki"}), [](auto& s) { s.exclude = encodeOrDie("ПРО"); }), false},
      {with(words({"wiki"}), [](auto& s) { s.exclude = "2004"; }), true},
      {with(words({"^http://wiki\\.org/ё"}), [](auto& s) { s.regex = true; }), true},
      {with(words({"^wiki"}), [](auto& s) { s.regex = true; }), false},
      {with(words({"пр[оа] \\S+$"}), [](auto& s) { s.regex = true; }), true},
      {with(words({}),
            [](auto& s) {
              s.regex = true;
              s.date = "^\\d\\d-27-";
            }),
       true},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto filter = RecordFilter::make(c.query, &error);
    ASSERT_TRUE(filter) << error;
    EXPECT_EQ(filter->matches(record), c.matches)
        << (c.query.words.empty() ? "" : decode(c.query.words.front())) << " any=" << c.query.anyWord;
  }
  std::string error;
  // An invalid expression gives no filter and an error text.
  EXPECT_FALSE(RecordFilter::make(with(words({"(open"}), [](auto& s) { s.regex = true; }), &error));
  EXPECT_NE(error.find("not a valid regular expression"), std::string::npos) << error;
}

}  // namespace
}  // namespace mevro
