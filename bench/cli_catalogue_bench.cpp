// SPDX-License-Identifier: GPL-3.0-or-later
// What mevro-cli's find and list do, on a catalogue of a million records: the files are
// read from disk in every iteration, as a command run reads them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/editing/catalogue_view.h"
#include "core/exchange/find.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "core/storage/text_buffer.h"

namespace {
namespace fs = std::filesystem;

constexpr int kSections = 10;
constexpr int kRecordsPerSection = 100'000;
constexpr int kSubsectionsPerSection = 10;

// Ten Section files of 100,000 records each (ten Subsections of 10,000), built once;
// Section 1 also gets one Subsection of 100,000 records for the list case. Every record
// has Cyrillic text; one in 10,000 carries the word the search looks for.
const fs::path& catalogueFolder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "mevro-cli-bench";
    fs::remove_all(d);
    fs::create_directories(d);
    const std::string description = mevro::encodeOrDie("Описание записи номер ");
    const std::string needle = mevro::encodeOrDie("Иголка");
    for (int s = 1; s <= kSections; ++s) {
      mevro::Lines lines;
      lines.reserve(kRecordsPerSection + kSubsectionsPerSection);
      for (int r = 0; r < kRecordsPerSection; ++r) {
        if (r % (kRecordsPerSection / kSubsectionsPerSection) == 0)
          lines.push_back("#" + mevro::encodeOrDie("Подраздел ") + std::to_string(r));
        const std::string n = std::to_string(s * kRecordsPerSection + r);
        lines.push_back("http://example.org/page/" + n + "*03-27-2004 18:05:09*" + (r % 7 == 0 ? n + ".jpg" : "") +
                        "*" + description + n + (r % 10'000 == 5 ? " " + needle : ""));
      }
      mevro::writeLinesAtomic(d / ("Vkl" + std::to_string(s) + ".raz"), lines);
    }
    mevro::Lines big;
    big.push_back("#Big");
    for (int r = 0; r < 100'000; ++r)
      big.push_back("http://example.org/big/" + std::to_string(r) + "*03-27-2004 18:05:09**" + description +
                    std::to_string(r));
    mevro::writeLinesAtomic(d / "Big.raz", big);
    // About 90 MB: removed when the benchmark program ends.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / "mevro-cli-bench", ec);
    });
    return d;
  }();
  return dir;
}

void CliFindMillionRecords(benchmark::State& state) {
  const fs::path& dir = catalogueFolder();
  const mevro::FindQuery query(mevro::encodeOrDie("ИГОЛКА"), mevro::FindFields::all());
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (int s = 1; s <= kSections; ++s) {
      const auto lines = mevro::readNonBlankLines(dir / ("Vkl" + std::to_string(s) + ".raz"));
      matches += mevro::findAll(*lines, query).size();
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(kSections) * kRecordsPerSection,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CliFindMillionRecords)->Unit(benchmark::kMillisecond);

// What mevro-cli find does: each file's bytes scanned as they stand, no line list.
void CliFindMillionRecordsInFileText(benchmark::State& state) {
  const fs::path& dir = catalogueFolder();
  const mevro::FindQuery query(mevro::encodeOrDie("ИГОЛКА"), mevro::FindFields::all());
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (int s = 1; s <= kSections; ++s) {
      const auto text = mevro::readFileBuffer(dir / ("Vkl" + std::to_string(s) + ".raz"));
      matches += mevro::findInText(text->view(), query).size();
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(kSections) * kRecordsPerSection,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(CliFindMillionRecordsInFileText)->Unit(benchmark::kMillisecond);

void CliListSubsectionOf100k(benchmark::State& state) {
  const fs::path file = catalogueFolder() / "Big.raz";
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto lines = mevro::readNonBlankLines(file);
    const auto shown = mevro::subsectionRows(*lines, "Big");
    // The table as the command prints it: fields decoded to UTF-8, joined by tabs.
    std::string out;
    for (const auto& r : shown.rows) {
      out += mevro::decode(r.record.address);
      out += '\t';
      out += mevro::decode(r.record.description);
      out += '\t';
      out += mevro::decode(r.record.date);
      out += '\t';
      out += mevro::decode(r.record.picture);
      out += '\n';
    }
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(CliListSubsectionOf100k)->Unit(benchmark::kMillisecond);

// What mevro-cli list does: the Subsection found from the header offsets, its record
// lines split into views and decoded straight into one output buffer.
void CliListSubsectionOf100kFromFileText(benchmark::State& state) {
  const fs::path file = catalogueFolder() / "Big.raz";
  std::size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    const auto text = mevro::readFileBuffer(file);
    out.assign(text->size() * 3, '\0');
    char* at = out.data();
    for (const auto& span : mevro::headerSpans(text->view())) {
      if (span.name != "Big") continue;
      mevro::forEachRecord(span.body, [&](const mevro::RecordFields& r) {
        for (const auto field : {r.address, r.description, r.date, r.picture}) {
          at = mevro::decodeInto(at, field, ' ');
          *at++ = '\t';
        }
        at[-1] = '\n';
      });
    }
    bytes = static_cast<std::size_t>(at - out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(CliListSubsectionOf100kFromFileText)->Unit(benchmark::kMillisecond);

}  // namespace
