// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a Section of 100,000 records, and reading the same file raw for
// comparison (what `cat FILE > /dev/null` costs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"

namespace {

// A temporary data folder, removed when the benchmarks end.
struct BenchFolder {
  std::filesystem::path path;
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::filesystem::path benchFolder() {
  // This static is built on the first call and shared by every benchmark; its destructor removes
  // the folder when the program ends.
  static const BenchFolder dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mevro-bench-storage-XXXXXX").string();
    std::filesystem::path p = ::mkdtemp(pattern.data());
    mevro::Lines lines;
    lines.reserve(100'010);
    // The same layout as a catalogue Section: ten header lines, each followed by 10,000 records.
    for (int s = 0; s < 10; ++s) {
      lines.push_back("#\xD0\xE0\xE7\xE4\xE5\xEB " + std::to_string(s));  // #Раздел N
      for (int r = 0; r < 10'000; ++r)
        lines.push_back("http://www.example" + std::to_string(r) + ".com/path/page" + std::to_string(s) +
                        ".html*03-27-2004 18:05:09*03-27-2004 18-05-09.jpg*\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5 " +
                        std::to_string(r));
    }
    // Only Vkl1.raz is written; the folder holds no index file.
    mevro::writeLinesAtomic(p / "Vkl1.raz", lines);
    return BenchFolder{p};
  }();
  return dir.path;
}

void BM_RawRead100kRecords(benchmark::State& state) {
  const auto file = benchFolder() / "Vkl1.raz";
  std::string buffer(1 << 16, '\0');
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::size_t total = 0;
    // On the last partial chunk read() fails, but gcount() is still above zero, so those bytes are
    // counted too; total ends as the file size.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      total += static_cast<std::size_t>(in.gcount());
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RawRead100kRecords)->Unit(benchmark::kMillisecond);

void BM_LoadSection100kRecords(benchmark::State& state) {
  mevro::Catalogue cat{mevro::DataFolder(benchFolder())};
  for (auto _ : state) {
    auto outcome = cat.loadSection(1);
    benchmark::DoNotOptimize(outcome.ok);
  }
  // The line count is that of the Section after the last load.
  state.counters["lines"] = static_cast<double>(cat.section.size());
}
BENCHMARK(BM_LoadSection100kRecords)->Unit(benchmark::kMillisecond);

void BM_SaveSection100kRecords(benchmark::State& state) {
  mevro::Catalogue cat{mevro::DataFolder(benchFolder())};
  cat.loadSection(1);
  for (auto _ : state) {
    // Marked modified before every save, so each iteration saves a Section flagged as changed.
    cat.section.markModified();
    // Saved as Section 2 while Section 1 was the one loaded.
    auto outcome = cat.saveSection(2);
    benchmark::DoNotOptimize(outcome.ok);
  }
}
BENCHMARK(BM_SaveSection100kRecords)->Unit(benchmark::kMillisecond);

}  // namespace
