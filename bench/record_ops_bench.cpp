// SPDX-License-Identifier: GPL-3.0-or-later
// Removal and drop of many records at once: GroupDel of 50,000 selected rows and the drop
// of 50,000 rows onto another Subsection, in a Section of 100,000 records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/editing/record_ops.h"
#include "core/storage/catalogue.h"

namespace {

constexpr int kRows = 50'000;

// lines is the Section as loaded: #Source with 50,000 example.org records, then #Target with
// 50,000 example.net records, 100,002 lines in all. selected copies every Source record line, so
// each operation works on the whole Source Subsection.
struct Fixture {
  Fixture() : catalogue(mevro::DataFolder(std::filesystem::temp_directory_path() / "mevro-record-bench")) {
    lines.push_back("#Source");
    for (int i = 0; i < kRows; ++i) {
      const std::string n = std::to_string(i);
      lines.push_back("http://example.org/" + n + "*03-27-2004 18:05:09**Record " + n);
      selected.push_back(lines.back());
    }
    lines.push_back("#Target");
    for (int i = 0; i < kRows; ++i)
      lines.push_back("http://example.net/" + std::to_string(i) + "*03-27-2004 18:05:09**Other");
  }
  // Puts the Section back to the same lines and clears its modified flag, so each timed round
  // starts from the same state. The benchmarks call it while timing is paused.
  void reset() {
    catalogue.section.replaceFromDisk(lines);
    catalogue.section.clearModified();
  }
  mevro::Catalogue catalogue;
  mevro::Lines lines;
  std::vector<std::string> selected;
};

// Built on first use and shared by both benchmarks; each of them resets it before every round.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_GroupDel50k(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    mevro::groupDel(f.catalogue, "Source", f.selected, false);
    benchmark::DoNotOptimize(f.catalogue.section.size());
  }
  // Removing all 50,000 Source rows leaves 50,002 lines: the two headers and the 50,000 Target
  // records.
  if (f.catalogue.section.size() != static_cast<std::size_t>(kRows + 2)) state.SkipWithError("rows not removed");
}
BENCHMARK(BM_GroupDel50k)->Unit(benchmark::kMillisecond);

void BM_Drop50kOnSubsection(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    mevro::moveRecordsToSubsection(f.catalogue, "Source", "Target", f.selected);
    benchmark::DoNotOptimize(f.catalogue.section.size());
  }
  // Once every Source row has moved, nothing is left between the two headers, so #Target sits at
  // index 1, right after #Source at index 0.
  if (f.catalogue.section[1] != "#Target") state.SkipWithError("rows not moved");
}
BENCHMARK(BM_Drop50kOnSubsection)->Unit(benchmark::kMillisecond);

}  // namespace
