// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing links in at full size: harvesting a 100 MB page of 1,000,000 addresses, and
// walking a tree of 100,000 files in 10,000 folders. bench/compare_imports.sh measures the
// same as whole processes beside grep and find.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/exchange/folder_walk.h"
#include "core/exchange/harvest.h"

namespace {
namespace fs = std::filesystem;

// Builds the page once, on first call, and keeps it for the whole program: an opening tag line and
// then 1,000,000 paragraph lines, each holding one link whose text repeats its number.
const std::string& bigPage() {
  static const std::string page = [] {
    std::string p = "<html><body>\n";
    p.reserve(110u << 20);
    for (int i = 0; i < 1'000'000; ++i) {
      const std::string n = std::to_string(i);
      p += "<p class=\"item\"><a href=\"";
      p += i % 2 ? "https" : "http";
      p += "://www.example" + std::to_string(i % 977) + ".org/section/" + n + "/index.html\">Item number " + n +
           " of the list</a></p>\n";
    }
    return p;
  }();
  return page;
}

// Only harvestPage is timed; the page is built outside the loop on the first call. The count kept
// is the one from the last round.
void HarvestPageMillionAddresses(benchmark::State& state) {
  const std::string& page = bigPage();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto addresses = mevro::harvestPage(page);
    found = addresses.urls.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["addresses"] = static_cast<double>(found);
  // Iterations times the page size lets the report show throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(HarvestPageMillionAddresses)->Unit(benchmark::kMillisecond);

// 100 groups of 100 folders, each with 10 files, gives 100,000 files in 10,000 folders. Odd k
// names a .URL file and even k a .txt file, so half of them are shortcuts. All files have the same
// shortcut text. The tree is built once per program and removed at exit.
const fs::path& bigTree() {
  static const fs::path root = [] {
    const fs::path d = fs::temp_directory_path() / "mevro-walk-bench";
    fs::remove_all(d);
    for (int a = 0; a < 100; ++a)
      for (int b = 0; b < 100; ++b) {
        const fs::path folder = d / ("group" + std::to_string(a)) / ("folder" + std::to_string(b));
        fs::create_directories(folder);
        // Plain writes: the fixture needs no crash safety, and 100,000 flushes to disk
        // would take minutes.
        for (int k = 0; k < 10; ++k)
          std::ofstream(folder / ((k % 2 ? "link" : "note") + std::to_string(k) + (k % 2 ? ".URL" : ".txt")))
              << "[InternetShortcut]\r\nURL=http://example.org/\r\n";
      }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / "mevro-walk-bench", ec);
    });
    return d;
  }();
  return root;
}

void WalkHundredThousandFiles(benchmark::State& state) {
  const fs::path& root = bigTree();
  // Arg 0 walks with WalkKind::Links and any other value with WalkKind::Shortcuts; both cases use
  // the same tree and pattern.
  const auto kind = state.range(0) ? mevro::WalkKind::Shortcuts : mevro::WalkKind::Links;
  std::size_t found = 0;
  for (auto _ : state) {
    found = mevro::walkFolder(root, "*.url", kind, "01-01-2020 00:00:00").found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(WalkHundredThousandFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
