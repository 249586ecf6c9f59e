// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work (imports, exports, merging, reports, link checks): it reports how far it
// got and stops when asked. The work runs on any thread; the caller decides which (the
// window runs it off its thread, see gui/common/background_work.h; the command line runs
// it in place).
//
//   Outcome importAll(const Lines& in, Catalogue& c, const Work& work) {
//     for (std::size_t i = 0; i < in.size(); ++i) {
//       if (work.stopRequested()) return Outcome::failure(...);
//       ...
//       work.report(i + 1, in.size());
//     }
//   }
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string_view>
#include <utility>

namespace mevro {

// How far a piece of work got: `done` of `total` steps (total 0: unknown).
using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;
// What the work is at now (UTF-8, e.g. the folder being walked) and how many items it
// has found so far.
using NoteCallback = std::function<void(std::string_view what, std::size_t done)>;

class Work {
 public:
  Work() = default;
  Work(std::stop_token stop, ProgressCallback progress, NoteCallback note = {})
      : stop_(std::move(stop)), progress_(std::move(progress)), note_(std::move(note)) {}

  // Whether the user asked to stop; the work then ends at the next step that leaves its
  // files consistent.
  bool stopRequested() const { return stop_.stop_requested(); }
  // For work that waits on something else (a network, a child process) and must be woken
  // when a stop is asked: register a std::stop_callback on it.
  const std::stop_token& stopToken() const { return stop_; }
  // Reports progress; cheap enough to call for every step.
  void report(std::size_t done, std::size_t total) const {
    if (progress_) progress_(done, total);
  }
  // Reports where the work is (the folder it walks) with its count so far.
  void note(std::string_view what, std::size_t done) const {
    if (note_)
      note_(what, done);
    else
      report(done, 0);
  }

 private:
  std::stop_token stop_;
  ProgressCallback progress_;
  NoteCallback note_;
};

}  // namespace mevro
