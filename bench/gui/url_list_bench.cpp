// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a Subsection of 100,000 records in the URL list, and sorting it by a column,
// on the offscreen platform with the main window shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>

#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "gui/common/prompter.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"

namespace {

constexpr int kRecords = 100'000;

struct Fixture {
  Fixture() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mevro_gui_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    catalogue = std::make_unique<mevro::Catalogue>(
        mevro::DataFolder(std::filesystem::temp_directory_path() / "mevro-url-list-bench"));
    const std::string description = mevro::encodeOrDie("Описание записи ");
    mevro::Lines lines{"#Big"};
    lines.reserve(kRecords + 1);
    for (int i = 0; i < kRecords; ++i) {
      // Addresses in a shuffled order, so that sorting has work to do.
      const std::string n = std::to_string((i * 7919) % kRecords);
      lines.push_back("http://example.org/" + n + "*03-27-2004 18:05:09**" + description + n);
    }
    catalogue->section.replaceFromDisk(std::move(lines));
    window = std::make_unique<mevro::gui::MainWindow>(*catalogue, prompter);
    window->resize(900, 600);
    window->show();
    window->views().refillSubsections();
    QApplication::processEvents();
  }
  std::unique_ptr<QApplication> app;
  mevro::gui::Prompter prompter;
  std::unique_ptr<mevro::Catalogue> catalogue;
  std::unique_ptr<mevro::gui::MainWindow> window;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// TV1Klik on the Subsection, then the list painted.
void BM_ShowSubsection100k(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    f.window->views().showSubsection(1);
    f.window->findChild<QTreeView*>(QStringLiteral("LV1"))->viewport()->repaint();
  }
  if (f.window->views().rowCount() != kRecords) state.SkipWithError("rows missing");
}
BENCHMARK(BM_ShowSubsection100k)->Unit(benchmark::kMillisecond);

// A click on a column header (descending, then ascending on the next iteration).
void BM_SortColumn100k(benchmark::State& state) {
  auto& f = fixture();
  f.window->views().showSubsection(1);
  int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    f.window->views().sortColumn(column);
    f.window->findChild<QTreeView*>(QStringLiteral("LV1"))->viewport()->repaint();
  }
}
BENCHMARK(BM_SortColumn100k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
