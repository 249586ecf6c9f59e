// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 window system on a private 1920×1080 Xvfb with 100 windows open:
// listing the top-level windows, and capturing the whole screen into the bitmap and
// writing it as JPEG. Each is also run as a whole process beside the tool a user
// would compare with, in the same iterations: xwininfo for the list, ImageMagick's
// `import -window root x.jpg` for the picture; the counters give the ratio.
//
//   mevro_x11_bench                      the benchmarks
//   mevro_x11_bench --list-once          one listing, as a whole process
//   mevro_x11_bench --capture-once FILE  one capture written as JPEG, as a whole process
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/capture/picture_files.h"
#include "platform/x11/x11_window_system.h"
#include "support/virtual_display.h"

extern char** environ;

namespace {

using mevro::x11::X11WindowSystem;
namespace fs = std::filesystem;

std::string self;
fs::path scratch;

int captureOnce(const char* file) {
  auto windows = X11WindowSystem::connect(nullptr);
  const auto screen = windows->windowRect(windows->desktopWindow());
  if (!screen) return 1;
  const auto shot = windows->capture(*screen);
  return shot && !mevro::saveJpeg(*shot, file, mevro::kJpegQuality) ? 0 : 1;
}

int listOnce() {
  auto windows = X11WindowSystem::connect(nullptr);
  return windows->topLevelWindows().empty() ? 1 : 0;
}

// Runs a program to its end; its wall-clock time in milliseconds.
double runProcess(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void sideBySide(benchmark::State& state, std::vector<std::string> ours, std::vector<std::string> theirs) {
  double oursMs = 0, theirsMs = 0;
  for (auto _ : state) {
    oursMs += runProcess(ours);
    theirsMs += runProcess(theirs);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["mevro_ms"] = oursMs / n;
  state.counters["tool_ms"] = theirsMs / n;
  state.counters["ratio"] = oursMs / theirsMs;
}

void BM_ListTopLevelWindows(benchmark::State& state) {
  auto windows = X11WindowSystem::connect(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(windows->topLevelWindows());
  state.counters["windows"] = static_cast<double>(windows->topLevelWindows().size());
}
BENCHMARK(BM_ListTopLevelWindows)->Unit(benchmark::kMillisecond);

void BM_CaptureScreenToBitmapAndJpeg(benchmark::State& state) {
  auto windows = X11WindowSystem::connect(nullptr);
  const auto screen = windows->windowRect(windows->desktopWindow());
  for (auto _ : state) {
    auto shot = windows->capture(*screen);
    if (!shot || mevro::saveJpeg(*shot, scratch / "in-process.jpg", mevro::kJpegQuality))
      state.SkipWithError("capture");
  }
}
BENCHMARK(BM_CaptureScreenToBitmapAndJpeg)->Unit(benchmark::kMillisecond);

void BM_ProcessListBesideXwininfo(benchmark::State& state) {
  sideBySide(state, {self, "--list-once"}, {"xwininfo", "-root", "-children"});
}
BENCHMARK(BM_ProcessListBesideXwininfo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProcessCaptureBesideImport(benchmark::State& state) {
  sideBySide(state, {self, "--capture-once", (scratch / "ours.jpg").string()},
             {"import", "-window", "root", (scratch / "x.jpg").string()});
}
BENCHMARK(BM_ProcessCaptureBesideImport)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list-once") == 0) return listOnce();
  if (argc == 3 && std::strcmp(argv[1], "--capture-once") == 0) return captureOnce(argv[2]);
  self = fs::canonical("/proc/self/exe").string();

  mevro::test::VirtualDisplay display({.width = 1920, .height = 1080, .windowManager = true});
  ::setenv("DISPLAY", display.name().c_str(), 1);
  scratch = fs::temp_directory_path() / ("mevro-x11-bench-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < 100; ++i)
    windows.push_back(display.createWindow(20 * (i % 40), 10 * i, 300, 200, static_cast<std::uint32_t>(i * 0x020406),
                                           "window " + std::to_string(i)));
  const bool shown = display.waitFor([&] {
    for (xcb_window_t w : windows)
      if (!display.viewable(w)) return false;
    return true;
  });
  if (!shown) return 1;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(scratch);
  return 0;
}
