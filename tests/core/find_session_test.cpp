#include "core/exchange/find_session.h"

#include <gtest/gtest.h>

#include <set>

namespace mevro {
namespace {

// Sections in memory; a tab change saves nothing but can be made to fail.
class Tabs : public FindHost {
 public:
  explicit Tabs(std::vector<LineList> sections) : sections_(std::move(sections)) {}
  int sectionCount() const override { return static_cast<int>(sections_.size()); }
  int currentSection() const override { return current; }
  const LineList& lines() const override { return sections_[static_cast<std::size_t>(current - 1)]; }
  bool locked() const override { return lockedSections.contains(current); }
  std::string currentSubsection() const override { return subsection; }
  std::string selectSection(int n) override {
    if (failingSave) return "Error write Vkl" + std::to_string(current) + ".raz";
    current = n;
    loaded.push_back(n);
    return {};
  }

  int current = 1;
  std::string subsection;
  std::set<int> lockedSections;
  bool failingSave = false;
  std::vector<int> loaded;

 private:
  std::vector<LineList> sections_;
};

FindFields addressOnly() {
  FindFields f;
  f.address = true;
  return f;
}

using Kind = FindProgress::Kind;

TEST(FindSession, EachPressShowsTheNextMatchOfTheSubsectionThenTheSearchEndsAndStartsAgain) {
  Tabs tabs({{"#News", "http://wiki.org*1**a", "http://x.org*1**WIKI in the text", "#Other",
              "http://wiki.ru*1**b", "#News", "http://Wiki.com*1**c"}});
  tabs.subsection = "News";
  FindSession find;
  std::vector<int> rows;
  FindProgress p;
  while ((p = find.press(tabs, "WIKI", addressOnly(), FindScope::Subsection)).kind == Kind::Found) {
    rows.push_back(p.match.row);
    ASSERT_LT(rows.size(), 5u);
  }
  // Rows count as the list shows them: both headers of News make one list.
  EXPECT_EQ(rows, (std::vector<int>{1, 3}));
  EXPECT_EQ(p.kind, Kind::Finished);
  EXPECT_TRUE(find.restartPending());
  EXPECT_EQ(find.press(tabs, "WIKI", addressOnly(), FindScope::Subsection).match.row, 1);

  // A change of text, fields or scope starts from the top; so does another Subsection.
  EXPECT_EQ(find.press(tabs, "WIKI", addressOnly(), FindScope::Subsection).match.row, 3);
  find.restart();
  EXPECT_EQ(find.press(tabs, "wiki.", addressOnly(), FindScope::Subsection).match.row, 1);
  tabs.subsection = "Other";
  EXPECT_EQ(find.press(tabs, "wiki.", addressOnly(), FindScope::Subsection).match.line, 4u);

  // The Section scope names the Subsection (header position) of each match.
  find.restart();
  std::vector<int> headers;
  while ((p = find.press(tabs, "wiki", FindFields::all(), FindScope::Section)).kind == Kind::Found)
    headers.push_back(p.match.subsection);
  EXPECT_EQ(headers, (std::vector<int>{1, 1, 2, 3}));
}

TEST(FindSession, BlankTextDoesNothingAndNoFieldEndsAtOnce) {
  Tabs tabs({{"#A", "a*1**d"}, {"#B", "a*1**d"}});
  tabs.current = 2;
  FindSession find;
  EXPECT_EQ(find.press(tabs, "  ", FindFields::all(), FindScope::All).kind, Kind::Ignored);
  EXPECT_EQ(find.press(tabs, "a", FindFields{}, FindScope::All).kind, Kind::Finished);
  EXPECT_TRUE(tabs.loaded.empty());
  // The text is used as typed, blanks and all.
  EXPECT_EQ(find.press(tabs, " a", FindFields::all(), FindScope::Section).kind, Kind::Finished);
}

TEST(FindSession, ScopeAllWalksTheTabsFromTheFirstSkippingLockedSections) {
  Tabs tabs({{"#A", "x*1**d"}, {"#B", "secret match*1**d"}, {"#C", "y*1**d", "the match*1**d"}, {"#D", "z*1**d"}});
  tabs.current = 4;
  tabs.lockedSections = {2};
  FindSession find;
  const FindProgress p = find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All);
  ASSERT_EQ(p.kind, Kind::Found);
  EXPECT_EQ(tabs.loaded, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(tabs.current, 3);
  EXPECT_EQ(p.match.row, 2);
  EXPECT_EQ(find.skippedSections(), (std::vector<int>{2}));

  // The next press goes on after the match: Section 4, then the end.
  EXPECT_EQ(find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All).kind, Kind::Finished);
  EXPECT_EQ(tabs.current, 4);
  // Then a new walk from the first tab.
  tabs.loaded.clear();
  EXPECT_EQ(find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All).kind, Kind::Found);
  EXPECT_EQ(tabs.loaded, (std::vector<int>{1, 2, 3}));
}

TEST(FindSession, ASectionThatCannotBeSavedStopsTheWalkWhereItIs) {
  Tabs tabs({{"#A", "x*1**d"}, {"#B", "match*1**d"}});
  FindSession find;
  tabs.failingSave = true;
  const FindProgress p = find.pressToEnd(tabs, "match", addressOnly(), FindScope::All);
  EXPECT_EQ(p.kind, Kind::Failed);
  EXPECT_EQ(p.message, "Error write Vkl1.raz");
  EXPECT_EQ(tabs.current, 1);
  EXPECT_TRUE(find.restartPending());
  tabs.failingSave = false;
  EXPECT_EQ(find.pressToEnd(tabs, "match", addressOnly(), FindScope::All).kind, Kind::Found);
  EXPECT_EQ(tabs.current, 2);
}

}  // namespace
}  // namespace mevro
