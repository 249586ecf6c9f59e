// SPDX-License-Identifier: GPL-3.0-or-later
// The secret files at sizes well beyond real use: a secret table of 10,000 rows saved and
// opened (read, password, decryption of every field), and section.rin for 10,000 Sections.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/storage/codepage.h"

namespace {
namespace fs = std::filesystem;

// Creates the folder on construction and removes it with its contents when the benchmark function
// returns.
struct Folder {
  explicit Folder(const char* name) : path(fs::temp_directory_path() / name) { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

mevro::SecretWords words() { return mevro::SecretWords::from(mevro::Settings::defaults()); }

// Calls load, checkPassword, reset and changePassword in that order, then adds rows. Each row's
// name and password carry the row number, so every row differs; the description is the same for
// all of them.
void fillTable(mevro::SecretTable& table, int rows) {
  table.load();
  table.checkPassword("4tav8");
  table.reset();
  table.changePassword("password");
  const std::string name = mevro::encodeOrDie("Почтовый ящик ");
  for (int i = 0; i < rows; ++i)
    table.addRow({name + std::to_string(i), "p@ss" + std::to_string(i), mevro::encodeOrDie("описание строки")});
}

// A new table is built and filled in paused time each round, so only save is measured. Items
// processed is the number of rounds times the rows per table.
void BM_SecretTableSave(benchmark::State& state) {
  Folder folder("mevro-secret-bench-save");
  mevro::KeystreamGenerator generator;
  for (auto _ : state) {
    state.PauseTiming();
    mevro::SecretTable table(mevro::DataFolder(folder.path), generator, words());
    fillTable(table, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(table.save());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SecretTableSave)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_SecretTableOpen(benchmark::State& state) {
  Folder folder("mevro-secret-bench-open");
  mevro::KeystreamGenerator generator;
  {
    mevro::SecretTable table(mevro::DataFolder(folder.path), generator, words());
    fillTable(table, static_cast<int>(state.range(0)));
    table.save();
  }
  for (auto _ : state) {
    mevro::SecretTable table(mevro::DataFolder(folder.path), generator, words());
    table.load();
    benchmark::DoNotOptimize(table.checkPassword("password"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SecretTableOpen)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ProtectionFileRoundTrip(benchmark::State& state) {
  Folder folder("mevro-secret-bench-flags");
  mevro::KeystreamGenerator generator;
  mevro::Catalogue catalogue{mevro::DataFolder(folder.path)};
  catalogue.prefs.options = mevro::Settings::defaults();
  catalogue.tabs.setCaptions(std::vector<std::string>(static_cast<std::size_t>(state.range(0)), "S"));
  // n % 3 == 1 marks Sections 1, 4, 7 and so on up to 10,000, making 3,334 of the 10,000 secret.
  // Each round writes the protection file and then reads it back.
  for (int n = 1; n <= catalogue.tabs.count(); ++n) catalogue.tabs.setSecret(n, n % 3 == 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mevro::writeProtectionFile(catalogue, generator));
    mevro::readProtectionFile(catalogue, generator);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProtectionFileRoundTrip)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
