// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data folder in a temporary directory with a few Sections on disk, and a catalogue
// opened on it as the program opens it: index read, Section 1 loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"
#include "support/temp_dir.h"

namespace mevro::testing {

class SectionFolder : public ::testing::Test {
 protected:
  void SetUp() override { root = temp.path(); }
  mevro::test::TempDir temp{"mevro-sections"};

  // Writes Label.son and Vkl1..n.raz, then opens the catalogue on them.
  void open(const std::vector<std::pair<std::string, Lines>>& sections, std::vector<std::string> flags = {}) {
    Lines index{" " + std::to_string(sections.size())};
    for (std::size_t i = 0; i < sections.size(); ++i) {
      index.push_back(sections[i].first);
      ASSERT_TRUE(writeLinesAtomic(file(static_cast<int>(i) + 1), sections[i].second));
    }
    ASSERT_TRUE(writeLinesAtomic(root / "Label.son", index));
    cat = std::make_unique<Catalogue>(DataFolder(root));
    ASSERT_TRUE(cat->readSectionIndex().ok);
    cat->tabs.setProtectionFlags(flags.empty() ? std::vector<std::string>(sections.size(), "0") : std::move(flags));
    ASSERT_TRUE(cat->loadSection(1).ok);
    cat->currentSection = 1;
  }
  // Shows Section n as a tab change does.
  void select(int n) {
    ASSERT_TRUE(cat->saveSection(cat->currentSection).ok);
    ASSERT_TRUE(cat->loadSection(n).ok);
    cat->currentSection = n;
  }

  std::filesystem::path file(int n) const { return root / ("Vkl" + std::to_string(n) + ".raz"); }
  Lines lines(int n) const { return readLines(file(n)).value_or(Lines{"<missing>"}); }
  Lines index() const { return readLines(root / "Label.son").value_or(Lines{"<missing>"}); }
  const LineList& loaded() const { return cat->section.lines(); }

  std::filesystem::path root;
  std::unique_ptr<Catalogue> cat;
};

}  // namespace mevro::testing
