// SPDX-License-Identifier: GPL-3.0-or-later
// Find and duplicate removal at catalogue size: one press of Find over every Section of
// 10 Sections of 100,000 records with the only match in the last one, the first Section
// shown (the Section that holds the match loaded as the tab change loads it), beside
// `mevro-cli find` run as a whole process on the same folder; duplicate removal in a
// Subsection of 100,000 rows of which half repeat an address above them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/exchange/duplicates.h"
#include "core/exchange/find_session.h"
#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"
#include "run_process.h"

namespace {
namespace fs = std::filesystem;

constexpr int kSections = 10;
constexpr int kRecords = 100'000;

mevro::Lines records(int section, int distinct) {
  const std::string description = mevro::encodeOrDie("Описание записи номер ");
  mevro::Lines lines;
  lines.reserve(kRecords + 10);
  for (int r = 0; r < kRecords; ++r) {
    if (r % (kRecords / 10) == 0) lines.push_back("#S" + std::to_string(r / 10'000));
    const std::string n = std::to_string(section) + "-" + std::to_string(r % distinct);
    lines.push_back("http://example.org/page/" + n + "*03-27-2004 18:05:09**" + description + n);
  }
  return lines;
}

// The tab change of the window without its views: save when modified, load the Section.
class Tabs : public mevro::FindHost {
 public:
  explicit Tabs(mevro::Catalogue& c) : c_(c) {}
  int sectionCount() const override { return c_.sectionCount(); }
  int currentSection() const override { return c_.currentSection; }
  const mevro::LineList& lines() const override { return c_.section.lines(); }
  bool locked() const override { return c_.section.locked(); }
  std::string currentSubsection() const override { return {}; }
  std::string selectSection(int n) override {
    if (auto saved = c_.saveSection(c_.currentSection); !saved) return saved.message;
    c_.currentSection = n;
    c_.loadSection(n);
    return {};
  }
  bool lockedWhenShown(int n) const override { return c_.isSecret(n); }
  std::filesystem::path sectionFile(int n) const override { return c_.folder().sectionFile(n); }

 private:
  mevro::Catalogue& c_;
};

void FindPressOverTenSectionsMatchInTheLast(benchmark::State& state) {
  const fs::path d = fs::temp_directory_path() / "mevro-bench-find-press";
  fs::remove_all(d);
  fs::create_directories(d);
  mevro::Lines index{" " + std::to_string(kSections)};
  for (int n = 1; n <= kSections; ++n) {
    mevro::Lines lines = records(n, kRecords);
    if (n == kSections) lines.push_back("http://only.match.example/*03-27-2004 18:05:09**x");
    mevro::writeLinesAtomic(d / ("Vkl" + std::to_string(n) + ".raz"), lines);
    index.push_back("S" + std::to_string(n));
  }
  mevro::writeLinesAtomic(d / "Label.son", index);
  mevro::Catalogue catalogue{mevro::DataFolder(d)};
  catalogue.readSectionIndex();
  // Interleaved rounds; the best of each side is kept, as the machine may be busy.
  double press = 1e9, cli = 1e9;
  for (auto _ : state) {
    catalogue.currentSection = 1;
    catalogue.loadSection(1);
    mevro::FindSession find;
    Tabs tabs(catalogue);
    const auto start = std::chrono::steady_clock::now();
    const auto p = find.pressToEnd(tabs, "only.match", mevro::FindFields::all(), mevro::FindScope::All);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (p.kind != mevro::FindProgress::Kind::Found || catalogue.currentSection != kSections) {
      state.SkipWithError("no match");
      break;
    }
    const double whole =
        bench::runProcess({MEVRO_CLI_BINARY, "--data-dir", d.string(), "find", "only.match"}, {"PATH=/usr/bin:/bin"});
    if (whole < 0) {
      state.SkipWithError("mevro-cli find failed");
      break;
    }
    press = std::min(press, seconds);
    cli = std::min(cli, whole);
    state.SetIterationTime(seconds);
  }
  state.counters["press_ms"] = press * 1000;
  state.counters["cli_ms"] = cli * 1000;
  state.counters["ratio"] = cli > 0 ? press / cli : 0;
  fs::remove_all(d);
}
BENCHMARK(FindPressOverTenSectionsMatchInTheLast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void DuplicateRemovalHalfRepeated100k(benchmark::State& state) {
  const fs::path d = fs::temp_directory_path() / "mevro-bench-dedupe";
  fs::remove_all(d);
  fs::create_directories(d);
  // One Subsection of 100,000 rows: every address twice.
  mevro::Lines lines = records(1, kRecords / 2);
  std::erase_if(lines, [](const std::string& l) { return mevro::isHeader(l); });
  lines.insert(lines.begin(), "#All");
  mevro::writeLinesAtomic(d / "Vkl1.raz", lines);
  mevro::writeLinesAtomic(d / "Label.son", {" 1", "S1"});
  mevro::Catalogue catalogue{mevro::DataFolder(d)};
  catalogue.readSectionIndex();
  for (auto _ : state) {
    state.PauseTiming();
    catalogue.loadSection(1);
    state.ResumeTiming();
    if (mevro::removeDuplicates(catalogue, "All") != kRecords / 2) state.SkipWithError("wrong count");
  }
  fs::remove_all(d);
}
BENCHMARK(DuplicateRemovalHalfRepeated100k)->Unit(benchmark::kMillisecond);

// `mevro-cli dedupe` with its save in a folder of 10 Sections of 100,000 records, where
// every removed row frees a picture that the other Sections might name, beside
// `awk '!s[$1]++'` writing the same Section file followed by `sync`, as whole processes on
// the same folder; "ratio" is ours over awk's.
void DedupeWithSaveBesideAwk10x100k(benchmark::State& state) {
  const fs::path d = fs::temp_directory_path() / "mevro-bench-dedupe-save";
  const auto writeFolder = [&] {
    fs::remove_all(d);
    fs::create_directories(d / "image");
    mevro::Lines index{" " + std::to_string(kSections)};
    for (int n = 1; n <= kSections; ++n) {
      mevro::Lines lines = records(n, n == 1 ? kRecords / 2 : kRecords);
      if (n == 1) {
        std::erase_if(lines, [](const std::string& l) { return mevro::isHeader(l); });
        lines.insert(lines.begin(), "#All");
        for (std::size_t i = kRecords / 2 + 1; i < lines.size(); ++i)
          lines[i].replace(lines[i].find("**"), 2, "*p" + std::to_string(i) + ".jpg*");
      }
      mevro::writeLinesAtomic(d / ("Vkl" + std::to_string(n) + ".raz"), lines);
      index.push_back("S" + std::to_string(n));
    }
    mevro::writeLinesAtomic(d / "Label.son", index);
  };
  const std::string awk =
      "awk -F'*' '!s[$1]++' '" + (d / "Vkl1.raz").string() + "' > '" + (d / "awk.raz").string() + "' && sync";
  double ours = 1e9, theirs = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    writeFolder();
    state.ResumeTiming();
    const double cli =
        bench::runProcess({MEVRO_CLI_BINARY, "--data-dir", d.string(), "dedupe", "S1", "All"}, {"PATH=/usr/bin:/bin"});
    const double shell = bench::runProcess({"/bin/sh", "-c", awk}, {"PATH=/usr/bin:/bin"});
    if (cli < 0 || shell < 0) {
      state.SkipWithError(cli < 0 ? "mevro-cli dedupe failed" : "awk failed");
      break;
    }
    ours = std::min(ours, cli);
    theirs = std::min(theirs, shell);
    state.SetIterationTime(cli);
  }
  state.counters["cli_ms"] = ours * 1000;
  state.counters["awk_ms"] = theirs * 1000;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  fs::remove_all(d);
}
BENCHMARK(DedupeWithSaveBesideAwk10x100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
