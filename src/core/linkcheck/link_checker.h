// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks addresses over HTTP, HTTPS and FTP with libcurl's multi interface, politely:
// a few requests at once and at most two per host, a time limit per request, HEAD first
// (GET only when a server refuses HEAD, cut right after the headers), redirects followed
// and reported, a User-Agent that names the program, no cookies. file: addresses and
// local paths are checked by whether the file exists; every other scheme is not checked.
// Nothing of an address ever reaches a shell.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/exchange/work.h"
#include "core/linkcheck/link_result.h"

namespace mevro {

struct LinkCheckOptions {
  std::size_t jobs = 8;     // requests at once
  std::size_t perHost = 2;  // requests at once to one host
  std::chrono::milliseconds timeout{10'000};
  long maxRedirects = 10;
  std::string userAgent = defaultUserAgent();
  std::string extraCaFile;  // PEM certificates to trust besides the system's; empty: none

  static std::string defaultUserAgent();  // "Mevro/<version> (link check)"
};

// Called on the checking thread as each address is done, in the order they finish.
using LinkResultSink = std::function<void(std::size_t index, const LinkResult& result)>;

// Checks `addresses` (as stored, Windows-1251). Every address gets exactly one call of
// `sink`, unless the work is stopped: then the check ends within a fraction of a second
// and the addresses not finished by then get none. Progress is reported as addresses
// finish. Returns how many got their result.
//
// No network: while no host of the run has answered (a refused connection counts as an
// answer), unreachable results are held back. When several hosts (eight, or all of the
// run's when it has two to seven) fail so, the check ends, `*noNetwork` (when given) is
// set, and the held results are never given: the results of earlier checks stand. A run
// of one host never ends so; its host is unreachable. A stop also drops held results.
std::size_t checkLinks(const std::vector<std::string>& addresses, const LinkCheckOptions& options, const Work& work,
                       const LinkResultSink& sink, bool* noNetwork = nullptr);

// Why no address can be checked here (libcurl is loaded with the first check and may be
// missing), or nothing when checks can run. checkLinks throws std::runtime_error with
// this text when it cannot run.
std::optional<std::string> linkCheckUnavailable();

// The state a finished transfer stands for: libcurl's result code, the last response
// code, and whether redirects were followed. `bodyCut` marks a GET that the checker
// itself cut after the headers.
LinkState classifyTransfer(int curlCode, long responseCode, bool redirected, bool bodyCut);

// Whether a response to HEAD is a refusal worth asking again with GET.
bool headRefused(int curlCode, long responseCode);

}  // namespace mevro
