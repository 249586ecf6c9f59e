// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on a data folder of its own, for widget tests: the test writes the folder's
// files into `dir`, then calls openWindow() (and start() to run start-up).
#include <memory>

#include "core/storage/catalogue.h"
#include "gui/mainwindow/main_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace mevro::test {

struct WindowHarness {
  // The catalogue and the window on the files written into `dir` so far.
  void openWindow() {
    catalogue = std::make_unique<Catalogue>(DataFolder(dir.path()));
    window = std::make_unique<gui::MainWindow>(*catalogue, prompter);
  }
  // Start-up, forgetting its messages about files the fixture leaves out.
  void start() {
    window->startUp();
    prompter.messages.clear();
    prompter.icons.clear();
  }

  TempDir dir;
  ScriptedPrompter prompter;
  std::unique_ptr<Catalogue> catalogue;
  std::unique_ptr<gui::MainWindow> window;
};

}  // namespace mevro::test
