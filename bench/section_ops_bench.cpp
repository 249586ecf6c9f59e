// SPDX-License-Identifier: GPL-3.0-or-later
// Subsection and Section operations at catalogue size: a Section of 100,000 records in
// ten Subsections, and Section files of 100,000 records renumbered by delete and move.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/editing/section_ops.h"
#include "core/editing/subsection_ops.h"
#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"

namespace {

// Builds one Section as lines: ten header lines "#Subsection 0" to "#Subsection 9", each followed
// by 10,000 record lines with fields joined by '*', so 100,010 lines in all, the size reserved.
// The tag goes into every address, so Sections built with different tags hold different addresses.
mevro::Lines bigSection(const std::string& tag) {
  mevro::Lines lines;
  lines.reserve(100'010);
  for (int s = 0; s < 10; ++s) {
    lines.push_back("#Subsection " + std::to_string(s));
    for (int r = 0; r < 10'000; ++r)
      lines.push_back("http://www.example" + std::to_string(r) + ".com/" + tag + "/page" + std::to_string(s) +
                      ".html*03-27-2004 18:05:09*03-27-2004 18-05-09.jpg*\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5 " +
                      std::to_string(r));
  }
  return lines;
}

// A data folder with `count` Sections of 100,000 records each.
struct BenchCatalogue {
  // mkdtemp replaces the XXXXXX of the pattern in place with a unique name and creates that
  // folder. The content of every Section is built once here, tagged s1 to sN, and reset() then
  // writes it out.
  explicit BenchCatalogue(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mevro-bench-sections-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    for (int i = 1; i <= count; ++i) content.push_back(bigSection("s" + std::to_string(i)));
    reset();
  }
  ~BenchCatalogue() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Every file, the tabs and the loaded Section 1 as at the start.
  void reset() {
    // The index starts with a space and the Section count, then has one "Section i" line each; for
    // count 2 that is " 2", "Section 1", "Section 2", beside the files Vkl1.raz and Vkl2.raz.
    mevro::Lines index{" " + std::to_string(content.size())};
    for (std::size_t i = 0; i < content.size(); ++i) {
      index.push_back("Section " + std::to_string(i + 1));
      mevro::writeLinesAtomic(root / ("Vkl" + std::to_string(i + 1) + ".raz"), content[i]);
    }
    mevro::writeLinesAtomic(root / "Label.son", index);
    // Each reset makes a new Catalogue, so nothing an earlier iteration changed in memory carries
    // over.
    cat = std::make_unique<mevro::Catalogue>(mevro::DataFolder(root));
    cat->readSectionIndex();
    // One protection flag "0" per Section, set after the index has been read.
    cat->tabs.protectionFlags().assign(content.size(), "0");
    cat->loadSection(1);
    cat->currentSection = 1;
  }

  std::filesystem::path root;
  std::vector<mevro::Lines> content;
  std::unique_ptr<mevro::Catalogue> cat;
};

void BM_DeleteSubsectionOf100kRecords(benchmark::State& state) {
  BenchCatalogue b(1);
  for (auto _ : state) {
    // Outside the timing, the loaded Section gets back all ten Subsections from content[0], so
    // every timed delete removes Subsection 5 from 100,000 records.
    state.PauseTiming();
    b.cat->section.replaceFromDisk(b.content[0]);
    state.ResumeTiming();
    auto r = mevro::deleteSubsection(*b.cat, 5);  // includes writing the Section
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DeleteSubsectionOf100kRecords)->Unit(benchmark::kMillisecond);

void BM_RenameSubsectionOf100kRecords(benchmark::State& state) {
  BenchCatalogue b(1);
  // The counter gives every iteration a different name: "Renamed 1", "Renamed 2", and so on.
  int n = 0;
  for (auto _ : state) {
    auto r = mevro::renameSubsection(*b.cat, 5, "Renamed " + std::to_string(++n));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenameSubsectionOf100kRecords)->Unit(benchmark::kMillisecond);

void BM_CopySubsectionInto100kRecords(benchmark::State& state) {
  BenchCatalogue b(2);
  // The transfer of Subsection 3 is begun once, before the loop, and only its completion into
  // Section 2 is timed.
  const auto start = mevro::beginSubsectionTransfer(*b.cat, 3, mevro::TransferMode::Copy);
  for (auto _ : state) {
    state.PauseTiming();
    // Vkl2.raz is rewritten from content[1] before each copy, so every copy goes into the same
    // 100,000 records instead of a file that grows each time.
    mevro::writeLinesAtomic(b.root / "Vkl2.raz", b.content[1]);
    state.ResumeTiming();
    auto r = mevro::completeSubsectionTransfer(*b.cat, start.transfer, 2);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CopySubsectionInto100kRecords)->Unit(benchmark::kMillisecond);

void BM_MoveSectionOf100kRecords(benchmark::State& state) {
  BenchCatalogue b(2);
  for (auto _ : state) {
    const int tab = b.cat->currentSection;
    // The direction follows currentSection: from tab 1 the Section moves right, from any other tab
    // it moves left.
    auto r = mevro::moveSection(*b.cat, tab, tab == 1 ? mevro::MoveDirection::Right : mevro::MoveDirection::Left);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MoveSectionOf100kRecords)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstOfFourSectionsOf100kRecords(benchmark::State& state) {
  BenchCatalogue b(4);
  for (auto _ : state) {
    auto r = mevro::deleteSection(*b.cat, 1);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    // Outside the timing, every file, the index and the loaded Section 1 are restored, so each
    // timed delete starts again from four Sections.
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteFirstOfFourSectionsOf100kRecords)->Unit(benchmark::kMillisecond);

}  // namespace
