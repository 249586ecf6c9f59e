// SPDX-License-Identifier: GPL-3.0-or-later
// Merger of Sections: the merged lines against a direct model of the merger's loops, the
// merger's cases, and the file side (renumbering, a failed write removes nothing).
#include <gtest/gtest.h>

#include <random>

#include "core/exchange/merger.h"
#include "core/storage/codepage.h"
#include "section_fixture.h"

namespace mevro {
namespace {

using testing::SectionFolder;

// The duplicate key of a record is the text before its first '*', case-folded; a line without '*'
// gives npos to find, so substr keeps the whole line.
std::string addressOf(const std::string& line) { return foldCase(line.substr(0, line.find('*'))); }

// The merger as its loops read: linear searches and inserts into one growing list.
Lines directMerge(Lines left, const Lines& right) {
  // Anchor: index in left of the header that new records go under. It starts at 0, so records that
  // come before any header on the right are placed after left's first line.
  std::size_t a = 0;
  for (const auto& line : right) {
    // A header on the right is matched to the first header of left equal after case folding; an
    // unmatched one is appended at the end, and either way the anchor moves to it.
    if (!line.empty() && line[0] == '#') {
      std::size_t found = left.size();
      for (std::size_t i = 0; i < left.size(); ++i)
        if (foldCase(left[i]) == foldCase(line)) {
          found = i;
          break;
        }
      if (found == left.size()) left.push_back(line);
      a = found;
      continue;
    }
    bool dup = false;
    // The duplicate scan runs from the anchor to the end of the whole list, not just to the next
    // header, so an equal address in a later Subsection also drops the record; header lines are
    // never taken as duplicates.
    for (std::size_t i = a; i < left.size() && !dup; ++i)
      dup = !(left[i][0] == '#') && addressOf(left[i]) == addressOf(line);
    // Each kept record goes directly below the anchor, so records added to one Subsection end up
    // in reverse order; min() only matters for an empty left, where 0 is used.
    if (!dup) left.insert(left.begin() + static_cast<std::ptrdiff_t>(std::min(a + 1, left.size())), line);
  }
  return left;
}

// Builds a Section with 0 to 25 lines after an optional leading header; kind below 2 (about one
// line in five) gives a header, otherwise a record with a unique description "d" plus its index.
Lines randomSection(std::mt19937& rng, bool headerFirst) {
  std::uniform_int_distribution<int> kind(0, 9), pick(0, 5), len(0, 25);
  const char* headers[] = {"#News", "#news", "#Mail", "#\xcf\xee\xf7\xf2\xe0", "#\xef\xee\xf7\xf2\xe0", "#Misc"};
  const char* hosts[] = {"http://a.org", "HTTP://A.ORG",      "http://b.org",
                         "mailto:x@y",   "http://c.org/\xc0", "http://c.org/\xe0"};
  Lines lines;
  // Without the leading header the records before the first header test the anchor at 0.
  if (headerFirst) lines.push_back(headers[pick(rng)]);
  for (int i = 0, n = len(rng); i < n; ++i) {
    if (kind(rng) < 2)
      lines.push_back(headers[pick(rng)]);
    else
      lines.push_back(std::string(hosts[pick(rng)]) + "/" + std::to_string(pick(rng)) + "*01-02-2020 10:00:00**d" +
                      std::to_string(i));
  }
  return lines;
}

TEST(Merger, OnePassGivesTheResultOfTheDirectLoopsOnRandomCatalogues) {
  // A fixed seed makes every round reproducible; round % 3 and round % 4 vary which sides start
  // with a header.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 3000; ++round) {
    const Lines left = randomSection(rng, round % 3 != 0);
    const Lines right = randomSection(rng, round % 4 != 0);
    // The round number in the message lets a failing case be replayed with the same seed.
    ASSERT_EQ(mergeLines(left, right), directMerge(left, right)) << "round " << round;
  }
}

TEST(Merger, CasesOfTheMerger) {
  const Lines left = {"#News", "http://a.org/x*01-01-2020 10:00:00**A", "#Mail", "mailto:m@x*01-01-2020 10:00:00**M"};
  // A header in another case joins its Subsection; a case-differing address after the
  // anchor is dropped; new records of one Subsection stand reversed at its top; a new
  // Subsection goes at the end.
  const Lines right = {"#NEWS",
                       "HTTP://A.ORG/X*02-02-2020 10:00:00**dup",
                       "http://n1*02-02-2020 10:00:00**1",
                       "http://n2*02-02-2020 10:00:00**2",
                       "#Other",
                       "http://o*02-02-2020 10:00:00**o",
                       "#mail",
                       "http://n1*03-03-2020 10:00:00**again"};
  MergeCounts counts;
  // Traced: "#NEWS" anchors at 0, the upper-case a.org/x is found from there and dropped, n1 and
  // then n2 are inserted at index 1, "#Other" is appended, and after "#mail" anchors at #Mail the
  // scan from there does not reach the earlier n1, so the second n1 is kept.
  EXPECT_EQ(mergeLines(left, right, &counts),
            (Lines{"#News", "http://n2*02-02-2020 10:00:00**2", "http://n1*02-02-2020 10:00:00**1",
                   "http://a.org/x*01-01-2020 10:00:00**A", "#Mail", "http://n1*03-03-2020 10:00:00**again",
                   "mailto:m@x*01-01-2020 10:00:00**M", "#Other", "http://o*02-02-2020 10:00:00**o"}));
  // Only "#Other" is new; the four kept records are n1, n2, o and again, and the one dropped is
  // the upper-case duplicate of a.org/x.
  EXPECT_EQ(counts.headersAdded, 1u);
  EXPECT_EQ(counts.recordsAdded, 4u);
  EXPECT_EQ(counts.recordsDropped, 1u);
}

class MergerFiles : public SectionFolder {};

// Section 1 (A) is merged into Section 3 (C): A's lines go after C's, A's file is removed, and B
// and C move down to numbers 1 and 2 together with their captions, protection flags and index
// entries.
TEST_F(MergerFiles, MergingRemovesTheRightSectionAndRenumbersLikeDelete) {
  open({{"A", {"#S", "http://a*01-01-2020 10:00:00**a"}},
        {"B", {"#S", "http://b*01-01-2020 10:00:00**b"}},
        {"C", {"#T", "http://c*01-01-2020 10:00:00**c"}}},
       {"0", "0", "1"});
  // Section 3 is shown before the merge, so the test can check that the shown number follows the
  // renumbering.
  select(3);
  const auto r = mergeSections(*cat, 3, 1);
  ASSERT_TRUE(r.changed);
  EXPECT_TRUE(r.ok()) << r.messages[0];
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(lines(1), (Lines{"#S", "http://b*01-01-2020 10:00:00**b"}));
  // "#S" is not in C, so it is added after C's last line together with A's record.
  EXPECT_EQ(lines(2), (Lines{"#T", "http://c*01-01-2020 10:00:00**c", "#S", "http://a*01-01-2020 10:00:00**a"}));
  EXPECT_FALSE(std::filesystem::exists(file(3)));
  // The index holds the Section count and then the captions, in tab order.
  EXPECT_EQ(index(), (Lines{" 2", "B", "C"}));
  // The left Section is shown under its new number.
  EXPECT_EQ(cat->currentSection, 2);
  EXPECT_EQ(loaded(), lines(2));
}

// When the Section removed is the last one, no other Section changes number, and the shown Section
// 1 stays 1.
TEST_F(MergerFiles, MergingTheLastSectionDeletesItsFileWithoutRenumbering) {
  open({{"A", {"#S"}}, {"B", {"#S"}}, {"C", {"#S", "http://c*01-01-2020 10:00:00**c"}}});
  ASSERT_TRUE(mergeSections(*cat, 1, 3).changed);
  EXPECT_EQ(lines(1), (Lines{"#S", "http://c*01-01-2020 10:00:00**c"}));
  EXPECT_EQ(lines(2), (Lines{"#S"}));
  EXPECT_FALSE(std::filesystem::exists(file(3)));
  EXPECT_EQ(cat->currentSection, 1);
}

// Every write fails, so mergeSections takes its error path before anything is deleted.
class FailWrite : public SectionFileIo {
 public:
  bool write(const std::filesystem::path&, std::string_view, const WriteOptions&) override { return false; }
};

TEST_F(MergerFiles, AMergedSectionThatCannotBeWrittenRemovesNothing) {
  open({{"A", {"#S"}}, {"B", {"#S", "http://b*01-01-2020 10:00:00**b"}}});
  FailWrite io;
  const auto r = mergeSections(*cat, 1, 2, {}, io);
  EXPECT_FALSE(r.changed);
  ASSERT_EQ(r.messages.size(), 1u);
  // The write failure is reported as a single message, and every file, caption and index entry is
  // left as it was.
  EXPECT_EQ(r.messages[0], "Error file *.raz Input/Output");
  EXPECT_EQ(lines(1), (Lines{"#S"}));
  EXPECT_EQ(lines(2), (Lines{"#S", "http://b*01-01-2020 10:00:00**b"}));
  EXPECT_EQ(cat->tabs.captions().size(), 2u);
  EXPECT_EQ(index(), (Lines{" 2", "A", "B"}));
}

TEST_F(MergerFiles, ASecretSectionIsNotMergedIntoAnOpenOne) {
  // Flags "0","1" protect Section 2, so merging it into the unprotected Section 1 is refused and
  // its two lines stay.
  open({{"A", {"#S"}}, {"B", {"#S", "http://b*01-01-2020 10:00:00**b"}}}, {"0", "1"});
  const auto r = mergeSections(*cat, 1, 2);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(lines(2).size(), 2u);
  // A Section cannot be merged with itself.
  EXPECT_FALSE(canMergeSections(*cat, 2, 2));
  // The label names the left Section as the result of adding the right one to it.
  EXPECT_EQ(mergerLabel("A", "B"), "A = A + B");
}

TEST_F(MergerFiles, AStopBeforeTheWriteLeavesEverything) {
  open({{"A", {"#S"}}, {"B", {"#T"}}});
  std::stop_source stop;
  // The stop is requested before the call, so mergeSections sees it before it writes anything.
  stop.request_stop();
  const Work progress(stop.get_token(), {});
  EXPECT_FALSE(mergeSections(*cat, 1, 2, progress).changed);
  EXPECT_EQ(lines(1), (Lines{"#S"}));
  EXPECT_EQ(cat->tabs.captions().size(), 2u);
}

}  // namespace
}  // namespace mevro
