// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/find_session.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/storage/line_file.h"
#include "core/storage/text_buffer.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

// Sections as files of a folder. The Section shown is held in memory, where a test may
// change it without saving; a tab change reads the file (after `changedOnDisk`, as if
// another program wrote it meanwhile) and can be made to fail.
class Tabs : public FindHost {
 public:
  explicit Tabs(const std::vector<Lines>& sections) : count_(static_cast<int>(sections.size())) {
    for (int n = 1; n <= count_; ++n) writeSection(n, sections[static_cast<std::size_t>(n - 1)]);
    show(1);
  }
  int sectionCount() const override { return count_; }
  int currentSection() const override { return current; }
  const LineList& lines() const override { return shown; }
  bool locked() const override { return lockedSections.contains(current); }
  std::string currentSubsection() const override { return subsection; }
  std::string selectSection(int n) override {
    if (failingSave) return "Error write Vkl" + std::to_string(current) + ".raz";
    if (const auto changed = changedOnDisk.find(n); changed != changedOnDisk.end()) writeSection(n, changed->second);
    show(n);
    loaded.push_back(n);
    return {};
  }
  bool lockedWhenShown(int n) const override { return lockedSections.contains(n); }
  std::filesystem::path sectionFile(int n) const override { return dir / ("Vkl" + std::to_string(n) + ".raz"); }

  // Shows Section n as it stands in its file, without counting it as loaded by a search.
  void show(int n) {
    current = n;
    shown = LineList::fromFileText(*readFileBuffer(sectionFile(n)));
  }

  int current = 1;
  LineList shown;
  std::string subsection;
  std::set<int> lockedSections;
  std::map<int, Lines> changedOnDisk;
  bool failingSave = false;
  std::vector<int> loaded;

 private:
  void writeSection(int n, const Lines& lines) { ASSERT_TRUE(writeLinesAtomic(sectionFile(n), lines)); }

  test::TempDir dir{"mevro-find"};
  int count_;
};

FindFields addressOnly() {
  FindFields f;
  f.address = true;
  return f;
}

using Kind = FindProgress::Kind;

TEST(FindSession, EachPressShowsTheNextMatchOfTheSubsectionThenTheSearchEndsAndStartsAgain) {
  Tabs tabs({{"#News", "http://wiki.org*1**a", "http://x.org*1**WIKI in the text", "#Other", "http://wiki.ru*1**b",
              "#News", "http://Wiki.com*1**c"}});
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
  tabs.show(2);
  FindSession find;
  EXPECT_EQ(find.press(tabs, "  ", FindFields::all(), FindScope::All).kind, Kind::Ignored);
  EXPECT_EQ(find.press(tabs, "a", FindFields{}, FindScope::All).kind, Kind::Finished);
  EXPECT_TRUE(tabs.loaded.empty());
  // The text is used as typed, blanks and all.
  EXPECT_EQ(find.press(tabs, " a", FindFields::all(), FindScope::Section).kind, Kind::Finished);
}

TEST(FindSession, ScopeAllWalksTheTabsFromTheFirstAndShowsOnlyTheSectionWithTheMatch) {
  Tabs tabs({{"#A", "x*1**d"}, {"#B", "secret match*1**d"}, {"#C", "y*1**d", "the match*1**d"}, {"#D", "z*1**d"}});
  tabs.show(4);
  tabs.lockedSections = {2};
  FindSession find;
  const FindProgress p = find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All);
  ASSERT_EQ(p.kind, Kind::Found);
  // Section 1 holds no match and Section 2 is locked: neither is shown.
  EXPECT_EQ(tabs.loaded, (std::vector<int>{3}));
  EXPECT_EQ(tabs.current, 3);
  EXPECT_EQ(p.match.row, 2);
  EXPECT_EQ(find.skippedSections(), (std::vector<int>{2}));

  // The next press goes on after the match: Section 4 holds none, so the search ends
  // with Section 3 still shown.
  EXPECT_EQ(find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All).kind, Kind::Finished);
  EXPECT_EQ(tabs.current, 3);
  EXPECT_EQ(find.walkingSection(), 4);
  // Then a new walk from the first tab, which finds the match in the Section shown.
  tabs.loaded.clear();
  EXPECT_EQ(find.pressToEnd(tabs, "MATCH", addressOnly(), FindScope::All).kind, Kind::Found);
  EXPECT_TRUE(tabs.loaded.empty());
  EXPECT_EQ(find.skippedSections(), (std::vector<int>{2}));
}

TEST(FindSession, TheSectionShownIsSearchedInItsLinesAndAFileChangedMeanwhileLetsTheWalkGoOn) {
  Tabs tabs({{"#A", "match on disk*1**d"}, {"#B", "match*1**d"}, {"#C", "y*1**d", "match*1**d"}});
  // Unsaved changes of the Section shown: its file still holds the match, its lines not.
  tabs.shown = LineList{"#A", "changed*1**d"};
  // Section 2 loses its match between the search of its file and its loading.
  tabs.changedOnDisk[2] = {"#B", "gone*1**d"};
  FindSession find;
  FindProgress p = find.pressToEnd(tabs, "match", addressOnly(), FindScope::All);
  ASSERT_EQ(p.kind, Kind::Found);
  EXPECT_EQ(tabs.loaded, (std::vector<int>{2, 3}));
  EXPECT_EQ(p.match.row, 2);

  // A match only in the unsaved lines of the Section shown is found there, nothing loaded.
  tabs.show(1);
  tabs.shown = LineList{"#A", "x*1**d", "new match*1**d"};
  tabs.loaded.clear();
  find.restart();
  p = find.pressToEnd(tabs, "match", addressOnly(), FindScope::All);
  ASSERT_EQ(p.kind, Kind::Found);
  EXPECT_EQ(p.match.line, 2u);
  EXPECT_TRUE(tabs.loaded.empty());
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
