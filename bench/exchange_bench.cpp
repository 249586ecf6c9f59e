// SPDX-License-Identifier: GPL-3.0-or-later
// Exchange at catalogue size: the merger of two Sections of 100,000 records with half the
// addresses shared; a 100,000-record Section out and in as a Section file and as a
// bookmark file; loading another data folder of 10 Sections of 100,000 records. And the
// bookmark import as whole processes beside buku's (`buku --nostdin -i`) on the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exchange/bookmarks.h"
#include "core/exchange/load_from.h"
#include "core/exchange/merger.h"
#include "core/exchange/section_files.h"
#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "run_process.h"

namespace {
namespace fs = std::filesystem;

constexpr int kRecords = 100'000;

// A Section of 100,000 records in 10 Subsections; addresses numbered from `first`.
mevro::Lines section(int first) {
  const std::string description = mevro::encodeOrDie("Описание записи номер ");
  mevro::Lines lines;
  lines.reserve(kRecords + 10);
  for (int r = 0; r < kRecords; ++r) {
    if (r % (kRecords / 10) == 0) lines.push_back("#" + mevro::encodeOrDie("Подраздел ") + std::to_string(r / 10'000));
    const std::string n = std::to_string(first + r);
    lines.push_back("http://example.org/page/" + n + "*03-27-2004 18:05:09**" + description + n);
  }
  return lines;
}

fs::path benchFolder(const char* name) {
  const fs::path d = fs::temp_directory_path() / name;
  fs::remove_all(d);
  fs::create_directories(d / "image");
  return d;
}

// A data folder with Sections of the given lines.
void writeFolder(const fs::path& d, const std::vector<mevro::Lines>& sections) {
  mevro::Lines index{" " + std::to_string(sections.size())};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    index.push_back("S" + std::to_string(i + 1));
    mevro::writeLinesAtomic(d / ("Vkl" + std::to_string(i + 1) + ".raz"), sections[i]);
  }
  mevro::writeLinesAtomic(d / "Label.son", index);
}

void MergeLines100kHalfShared(benchmark::State& state) {
  const mevro::Lines left = section(0), right = section(kRecords / 2);
  for (auto _ : state) benchmark::DoNotOptimize(mevro::mergeLines(left, right));
  state.counters["records/s"] = benchmark::Counter(2.0 * kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MergeLines100kHalfShared)->Unit(benchmark::kMillisecond);

void MergeSections100kFiles(benchmark::State& state) {
  const fs::path d = benchFolder("mevro-merge-bench");
  for (auto _ : state) {
    state.PauseTiming();
    writeFolder(d, {section(0), section(kRecords / 2)});
    mevro::Catalogue c{mevro::DataFolder(d)};
    c.readSectionIndex();
    c.tabs.setProtectionFlags({"0", "0"});
    state.ResumeTiming();
    benchmark::DoNotOptimize(mevro::mergeSections(c, 1, 2));
  }
  fs::remove_all(d);
}
BENCHMARK(MergeSections100kFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void SectionFile100kOutAndIn(benchmark::State& state) {
  const fs::path d = benchFolder("mevro-obs-bench");
  writeFolder(d, {section(0)});
  mevro::Catalogue c{mevro::DataFolder(d)};
  c.readSectionIndex();
  c.loadSection(1);
  for (auto _ : state) {
    mevro::exportSection(c, d / "s.obs");
    const mevro::EditResult imported = mevro::importSection(c, d / "s.obs");
    state.PauseTiming();
    if (!imported.ok() || c.tabs.count() != 2) {
      state.SkipWithError("the Section file was not imported");
      break;
    }
    // The import made Section 2 with its own file: both go, so that the next round
    // imports into the same place again.
    fs::remove(d / "Vkl2.raz");
    c.tabs.remove(2);
    c.currentSection = 1;
    c.loadSection(1);
    state.ResumeTiming();
  }
  fs::remove_all(d);
}
BENCHMARK(SectionFile100kOutAndIn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BookmarkFile100kOutAndIn(benchmark::State& state) {
  const fs::path d = benchFolder("mevro-bookmark-bench");
  const mevro::LineList lines(section(0));
  for (auto _ : state) {
    mevro::exportBookmarks({{"S", &lines, false}}, d / "b.html");
    const auto html = mevro::readFile(d / "b.html");
    benchmark::DoNotOptimize(mevro::parseBookmarks(*html, "b"));
  }
  fs::remove_all(d);
}
BENCHMARK(BookmarkFile100kOutAndIn)->Unit(benchmark::kMillisecond)->Iterations(5);

void LoadFrom10Sections100k(benchmark::State& state) {
  const fs::path other = benchFolder("mevro-loadfrom-other");
  std::vector<mevro::Lines> sections;
  for (int s = 0; s < 10; ++s) sections.push_back(section(s * kRecords));
  writeFolder(other, sections);
  mevro::writeFileAtomic(other / "image" / "p.jpg", "jpeg");
  const fs::path ours = benchFolder("mevro-loadfrom-ours");
  for (auto _ : state) {
    state.PauseTiming();
    writeFolder(ours, {{"#A"}});
    mevro::Catalogue c{mevro::DataFolder(ours)};
    c.readSectionIndex();
    state.ResumeTiming();
    benchmark::DoNotOptimize(mevro::loadFromFolder(c, other));
  }
  fs::remove_all(other);
  fs::remove_all(ours);
}
BENCHMARK(LoadFrom10Sections100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same bookmark file imported by mevro-cli and by buku, each as a whole process on a
// fresh folder; "ratio" is buku's time over ours. 10,000 links: buku takes minutes for
// 100,000 (the core benchmarks above cover that size for this program alone).
void BookmarkImportBesideBuku(benchmark::State& state) {
  const fs::path d = benchFolder("mevro-buku-bench");
  mevro::Lines some = section(0);
  some.resize(10'000);
  const mevro::LineList lines(some);
  mevro::exportBookmarks({{"S", &lines, false}}, d / "b.html");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    fs::remove_all(d / "data");
    fs::create_directories(d / "data" / "image");
    writeFolder(d / "data", {{"#A"}});
    ours = bench::runProcess(
        {MEVRO_CLI_BINARY, "--data-dir", (d / "data").string(), "import-bookmarks", (d / "b.html").string()},
        {"PATH=/usr/bin:/bin"});
    fs::remove_all(d / "home");
    fs::create_directories(d / "home");
    theirs = bench::runProcess({"/usr/bin/buku", "--nostdin", "--tacit", "-i", (d / "b.html").string()},
                               {"HOME=" + (d / "home").string(), "XDG_DATA_HOME=" + (d / "home").string(),
                                "PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    if (ours < 0 || theirs < 0) {
      state.SkipWithError(ours < 0 ? "mevro-cli import-bookmarks failed" : "buku -i failed");
      break;
    }
    state.SetIterationTime(ours);
  }
  state.counters["mevro_s"] = ours;
  state.counters["buku_s"] = theirs;
  state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
  fs::remove_all(d);
}
BENCHMARK(BookmarkImportBesideBuku)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
