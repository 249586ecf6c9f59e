// SPDX-License-Identifier: GPL-3.0-or-later
// mevro-cli check-links: whether the addresses of the records still work.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stop_token>
#include <thread>

#include "cli/commands.h"
#include "core/editing/catalogue_view.h"
#include "core/linkcheck/link_checker.h"
#include "core/linkcheck/link_plan.h"

namespace mevro::cli {

namespace {

constexpr int kExitStopped = 130;
// The check ran and some address is not ok (dead, moved, unreachable, ...).
constexpr int kExitLinksNeedAttention = 3;

// One record to report: its place, the address it shares with others, and for --json the
// rest of the record.
struct Row {
  int section = 0;
  std::string subsection;   // raw
  int position = 0;         // in the Subsection, from 1
  std::size_t address = 0;  // index into the addresses checked
  std::string description;  // these three raw, only for --json
  std::string date;
  std::string picture;
};

// Every address once, in the order of the records, with the records that carry it.
struct Plan {
  std::vector<Row> rows;
  LinkPlan links;
  bool wholeRecords = false;

  void add(int section, std::string_view subsection, int position, const RecordFields& r, bool secret) {
    Row row{section, std::string(subsection), position, links.add(r.address, secret), {}, {}, {}};
    if (wholeRecords) {
      row.description = r.description;
      row.date = r.date;
      row.picture = r.picture;
    }
    rows.push_back(std::move(row));
  }
};

void planSection(Session& session, Plan& plan, int n, const std::optional<std::string>& subsection) {
  const SectionText text = session.readSectionText(n);
  const bool secret = session.isSecret(n);
  const bool complete = forEachRecordInPlace(
      text.view(), subsection,
      [&](std::string_view name, int position, const RecordFields& r) { plan.add(n, name, position, r, secret); });
  if (!complete)
    failure("a record line of " + session.sectionFileName(n) + " cannot be split; mevro-cli check shows where");
}

std::size_t parseJobs(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 64)
    usageError("--jobs takes a number from 1 to 64");
  return value;
}

std::chrono::milliseconds parseTimeout(const std::string& text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0.1 && seconds <= 3600))
    usageError("--timeout takes seconds from 0.1 to 3600");
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Ctrl-C (and any other ending signal) during the check stops it as Cancel does: the
// signals wait blocked for a thread of their own, which asks the check to stop.
class StopOnSignals {
 public:
  explicit StopOnSignals(std::stop_source& stop) {
    sigemptyset(&signals_);
    for (int s : {SIGINT, SIGTERM, SIGHUP, kWake}) sigaddset(&signals_, s);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    thread_ = std::thread([this, &stop] {
      int sig = 0;
      sigwait(&signals_, &sig);
      if (sig != kWake) {
        caught_ = sig;
        stop.request_stop();
      }
    });
  }
  ~StopOnSignals() {
    if (!caught_) pthread_kill(thread_.native_handle(), kWake);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  bool caught() const { return caught_ != 0; }

 private:
  static constexpr int kWake = SIGUSR2;
  sigset_t signals_{};
  sigset_t previous_{};
  std::atomic<int> caught_{0};
  std::thread thread_;
};

// Merges the new results into linkcheck.txt, which keeps only addresses that open
// Sections hold. The file is written under the folder lock; with the window open the
// results are only printed.
void keepResults(Session& session, const Plan& plan, const std::vector<std::optional<LinkResult>>& results) {
  auto lock = FolderLock::tryAcquire(session.folder().root(), kLockHolderCli);
  if (!lock.held()) {
    std::cerr << "mevro-cli: the results were not kept: " << lock.message() << '\n';
    return;
  }
  if (const Outcome saved = keepLinkResults(session.catalogue(), plan.links, results); !saved)
    std::cerr << "mevro-cli: the results were not kept: " << saved.message << '\n';
}

}  // namespace

int runCheckLinks(const Arguments& args) {
  expectArguments(args, 0, 2, {"only-bad", "jobs", "timeout", "json"});
  LinkCheckOptions options;
  if (const auto jobs = args.option("jobs")) options.jobs = parseJobs(*jobs);
  if (const auto timeout = args.option("timeout")) options.timeout = parseTimeout(*timeout);
  const bool onlyBad = args.option("only-bad").has_value();

  const bool asJson = args.option("json").has_value();
  Session session(args);
  session.open();
  Plan plan;
  plan.wholeRecords = asJson;
  if (args.positional.empty()) {
    for (int n = 1; n <= session.catalogue().sectionCount(); ++n) {
      if (!session.mayReadWithoutAsking(n)) {
        std::cerr << "mevro-cli: Section " << sectionLabel(session.catalogue(), n)
                  << " is secret and was not checked (give --password-file FILE)\n";
        continue;
      }
      planSection(session, plan, n, std::nullopt);
    }
  } else {
    const int n = session.resolveSection(args.positional[0]);
    session.requireAccess(n);
    std::optional<std::string> subsection;
    if (args.positional.size() == 2) {
      const SectionText text = session.readSectionText(n);
      subsection = session.resolveSubsectionIn(text.view(), n, args.positional[1]);
    }
    planSection(session, plan, n, subsection);
  }

  std::vector<std::optional<LinkResult>> results(plan.links.addresses.size());
  std::size_t checked = 0;
  bool stopped = false;
  bool noNetwork = false;
  {
    std::stop_source stop;
    StopOnSignals signals(stop);
    const TerminalProgress progress("addresses checked");
    const Work work = progress.work(stop.get_token());
    checked = checkLinks(
        plan.links.addresses, options, work, [&](std::size_t i, const LinkResult& r) { results[i] = r; }, &noNetwork);
    stopped = signals.caught();
  }
  // Without network nothing unreachable was given: the file keeps the earlier results.
  keepResults(session, plan, results);

  Output out;
  std::optional<JsonArray> json;
  if (asJson) json.emplace(out);
  bool anyBad = false;
  for (const auto& row : plan.rows) {
    const auto& result = results[row.address];
    if (!result) continue;
    anyBad = anyBad || needsAttention(result->state);
    if (onlyBad && !needsAttention(result->state)) continue;
    if (json) {
      JsonObject o = recordObject(row.section, row.subsection, row.position, plan.links.addresses[row.address],
                                  row.description, row.date, row.picture);
      o.text("result", linkStateName(result->state)).number("code", result->code);
      if (result->finalAddress.empty())
        o.null("final");
      else
        o.raw("final", result->finalAddress);
      json->add(o);
      continue;
    }
    const std::string section = std::to_string(row.section);
    const std::string code = std::to_string(result->code);
    out.row({section, row.subsection, plan.links.addresses[row.address], linkStateName(result->state), code,
             result->finalAddress});
  }
  if (json) json->close();
  out.flush();
  if (noNetwork) {
    std::cerr << "mevro-cli: no address could be reached: the network seems to be down. The check stopped; "
                 "the results of earlier checks are kept\n";
    return kExitFailure;
  }
  if (stopped) {
    std::cerr << "mevro-cli: stopped after " << checked << " of " << plan.links.addresses.size()
              << " addresses; the results so far are kept\n";
    return kExitStopped;
  }
  return anyBad ? kExitLinksNeedAttention : kExitOk;
}

}  // namespace mevro::cli
