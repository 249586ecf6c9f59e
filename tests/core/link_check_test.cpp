// SPDX-License-Identifier: GPL-3.0-or-later
// Link checks against a web server on 127.0.0.1 that the test starts: every kind of
// answer gives its result, the checker keeps to its limits and manners, a stop keeps the
// partial results, and the results file is kept whole through a kill.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "core/linkcheck/link_archive.h"
#include "core/linkcheck/link_checker.h"
#include "core/linkcheck/link_plan.h"
#include "core/linkcheck/link_result.h"
#include "core/linkcheck/link_target.h"
#include "core/secret/protection.h"
#include "core/storage/codepage.h"
#include "section_fixture.h"
#include "support/link_server.h"
#include "support/temp_dir.h"

using namespace mevro;
using mevro::test::LinkServer;
using mevro::test::TempDir;

namespace {

// Holds the results keyed by address index, plus the count that checkLinks returns.
struct Checked {
  std::map<std::size_t, LinkResult> byIndex;
  std::size_t returned = 0;
};

// Runs a check and records each reported result by its index, failing the test if any index is
// reported twice.
Checked check(const std::vector<std::string>& addresses, LinkCheckOptions options = {}, const Work& work = {}) {
  Checked out;
  out.returned = checkLinks(addresses, options, work, [&](std::size_t i, const LinkResult& r) {
    EXPECT_FALSE(out.byIndex.count(i)) << "two results for " << addresses[i];
    out.byIndex[i] = r;
  });
  return out;
}

class LinkCheckTest : public ::testing::Test {
 protected:
  // One server serves the whole suite: it is created before the first test and deleted after the
  // last.
  static void SetUpTestSuite() { server = new LinkServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static LinkServer* server;
};
LinkServer* LinkCheckTest::server = nullptr;

}  // namespace

TEST_F(LinkCheckTest, EveryKindOfAnswerGivesItsResult) {
  TempDir files;
  files.write("present.txt", "x");
  struct Case {
    std::string address;
    LinkState state;
    long code;
    std::string finalAddress;
  };
  // Each case gives the expected state, response code and final address. A final address is
  // expected only for the move and for the redirect loop.
  const std::vector<Case> cases = {
      {server->http("/ok"), LinkState::Ok, 200, ""},
      {server->http("/moved"), LinkState::Moved, 200, server->http("/ok")},
      {server->http("/loop"), LinkState::Error, 302, server->http("/loop")},
      {server->http("/missing"), LinkState::Dead, 404, ""},
      {server->http("/gone"), LinkState::Dead, 410, ""},
      {server->http("/nohead"), LinkState::Ok, 200, ""},  // refused HEAD, GET cut after the headers
      {server->http("/broken"), LinkState::Error, 500, ""},
      // No server to ask is not a dead page: a server that never answers, a closed port,
      // a name that does not resolve.
      {server->http("/slow"), LinkState::Unreachable, 0, ""},
      {server->refused(), LinkState::Unreachable, 0, ""},
      {"http://nowhere.invalid/page", LinkState::Unreachable, 0, ""},
      {server->tls("/ok"), LinkState::TlsError, 0, ""},
      {"127.0.0.1:" + std::to_string(server->httpPort) + "/ok", LinkState::Ok, 200, ""},  // a bare host
      {"mailto:someone@example.org", LinkState::NotChecked, 0, ""},
      {"javascript:void(0)", LinkState::NotChecked, 0, ""},
      {"file://" + (files / "present.txt").string(), LinkState::Ok, 0, ""},
      {(files / "present.txt").string(), LinkState::Ok, 0, ""},
      {(files / "absent.txt").string(), LinkState::Dead, 0, ""},
      {"C:\\Documents\\page.htm", LinkState::Dead, 0, ""},
  };
  std::vector<std::string> addresses;
  for (const auto& c : cases) addresses.push_back(c.address);
  LinkCheckOptions options;
  options.timeout = std::chrono::milliseconds(1500);  // for /slow; the rest answer at once
  const Checked got = check(addresses, options);

  // Both the returned count and the reported results cover every address.
  ASSERT_EQ(got.returned, cases.size());
  ASSERT_EQ(got.byIndex.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].address);
    const LinkResult& r = got.byIndex.at(i);
    // State names are compared, so a failure prints readable text.
    EXPECT_EQ(linkStateName(r.state), linkStateName(cases[i].state));
    EXPECT_EQ(r.code, cases[i].code);
    EXPECT_EQ(r.finalAddress, cases[i].finalAddress);
    // Every result, NotChecked ones included, carries a check time.
    EXPECT_GT(r.checkedAt, 0);
  }
}

TEST_F(LinkCheckTest, ACertificateTheUserTrustsIsAcceptedAndAnUpgradeToHttpsIsAMove) {
  LinkCheckOptions options;
  // Trusting the server's own certificate turns the TLS error seen in the first test into Ok.
  options.extraCaFile = server->certificate;
  const Checked got = check({server->tls("/ok"), server->http("/upgrade?a=1")}, options);
  ASSERT_EQ(got.byIndex.size(), 2u);
  EXPECT_EQ(got.byIndex.at(0).state, LinkState::Ok);
  // The same address over https: moved there, with the address to put in its place.
  const LinkResult& upgraded = got.byIndex.at(1);
  EXPECT_EQ(linkStateName(upgraded.state), "moved");
  EXPECT_EQ(upgraded.code, 200);
  // The query survives into the https address.
  EXPECT_EQ(upgraded.finalAddress, server->tls("/upgrade?a=1"));
}

TEST_F(LinkCheckTest, WhenNoHostCanBeReachedTheCheckStopsAndGivesNoUnreachableResults) {
  TempDir files;
  files.write("present.txt", "x");
  struct Case {
    const char* what;
    std::vector<std::string> addresses;
    bool noNetwork;
    std::vector<std::string> given;  // state names by index
  };
  const std::string file = (files / "present.txt").string();
  const std::vector<Case> cases = {
      // Every host fails to resolve: the network is down; the file is still checked.
      {"no host resolves",
       {file, "http://a.invalid/1", "http://b.invalid/", "http://a.invalid/2", "https://c.invalid/"},
       true,
       {"ok"}},
      // One host that answers (even by refusing) shows the network is there.
      {"one host refuses",
       {"http://a.invalid/", "http://b.invalid/", server->refused()},
       false,
       {"unreachable", "unreachable", "unreachable"}},
      {"one host answers",
       {"http://a.invalid/", "http://b.invalid/", server->http("/ok")},
       false,
       {"unreachable", "unreachable", "ok"}},
      // One host alone is unreachable, never the network.
      {"a single host", {"http://a.invalid/1", "http://a.invalid/2"}, false, {"unreachable", "unreachable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag starts as the opposite of the expected value, so the check passes only if
    // checkLinks writes it.
    bool noNetwork = !c.noNetwork;
    std::map<std::size_t, LinkResult> given;
    const std::size_t returned = checkLinks(
        c.addresses, {}, {}, [&](std::size_t i, const LinkResult& r) { given[i] = r; }, &noNetwork);
    EXPECT_EQ(noNetwork, c.noNetwork);
    // Results held back because the network was judged down are not counted in the returned
    // number.
    EXPECT_EQ(returned, given.size());
    std::vector<std::string> states;
    for (const auto& [i, r] : given) states.emplace_back(linkStateName(r.state));
    // In the first case only the file's result is given; the four addresses on hosts that do not
    // resolve give nothing.
    EXPECT_EQ(states, c.given);
  }
}

TEST_F(LinkCheckTest, AsksHeadFirstNamesItselfAndKeepsNoCookies) {
  check({server->http("/nohead?manners"), server->http("/cookie")});
  std::vector<std::string> nohead, cookieBack;
  for (const auto& line : server->requests()) {
    if (line.find(" /nohead?manners\t") != std::string::npos) nohead.push_back(line);
    if (line.find(" /cookie-back\t") != std::string::npos) cookieBack.push_back(line);
    // Log lines beginning with "inside" carry a count, not a request. Every other line must show
    // the checker's user agent with the build's version.
    if (line.rfind("inside", 0) != 0) {
      EXPECT_NE(line.find("\tMevro/" MEVRO_VERSION " (link check)\t"), std::string::npos) << line;
    }
  }
  ASSERT_EQ(nohead.size(), 2u);
  // HEAD is sent first, and its refusal leads to one GET for the same address.
  EXPECT_EQ(nohead[0].substr(0, 5), "HEAD ");
  EXPECT_EQ(nohead[1].substr(0, 4), "GET ");
  ASSERT_EQ(cookieBack.size(), 1u);
  // The last field of the /cookie-back request must be empty, meaning no cookie went back to the
  // server.
  EXPECT_EQ(cookieBack[0].substr(cookieBack[0].rfind('\t') + 1), "") << "a cookie was sent back";
}

TEST_F(LinkCheckTest, NeverMoreThanTwoRequestsToOneHostNorMoreThanTheJobs) {
  for (const std::size_t jobs : {std::size_t{8}, std::size_t{1}}) {
    SCOPED_TRACE(jobs);
    const auto before = server->requests().size();
    std::vector<std::string> addresses;
    // Six addresses are all on one host, the test server.
    for (int i = 0; i < 6; ++i) addresses.push_back(server->http("/gate" + std::to_string(i)));
    LinkCheckOptions options;
    options.jobs = jobs;
    const Checked got = check(addresses, options);
    EXPECT_EQ(got.byIndex.size(), addresses.size());
    int most = 0;
    const auto lines = server->requests();
    // Lines of the form "inside N" record how many requests the server held at once. Only lines
    // logged during this round are counted.
    for (std::size_t i = before; i < lines.size(); ++i)
      if (lines[i].rfind("inside ", 0) == 0) most = std::max(most, std::stoi(lines[i].substr(7)));
    // Eight jobs still reach at most two requests to the one host, and a single job never reaches
    // more than one.
    EXPECT_EQ(most, jobs == 1 ? 1 : 2);
  }
}

TEST_F(LinkCheckTest, StopEndsTheCheckAtOnceAndKeepsWhatWasFound) {
  // Three quick answers, then addresses that would each take a minute.
  std::vector<std::string> addresses = {server->http("/ok?1"), server->http("/ok?2"), server->http("/ok?3")};
  for (int i = 0; i < 20; ++i) addresses.push_back(server->http("/slow?" + std::to_string(i)));
  std::stop_source stop;
  std::atomic<std::size_t> reported{0};
  const Work work(stop.get_token(), [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, addresses.size());
    reported = done;
  });
  LinkCheckOptions options;
  // With a minute allowed per slow address, the test can end quickly only if the stop cuts those
  // addresses off.
  options.timeout = std::chrono::seconds(60);
  options.jobs = 4;
  Checked got;
  got.returned = checkLinks(addresses, options, work, [&](std::size_t i, const LinkResult& r) {
    got.byIndex[i] = r;
    // After the third result, a stop is requested from another thread. Joining that thread makes
    // the request happen before this callback returns.
    if (got.byIndex.size() == 3) {
      // Asked from another thread, as the window's Cancel does.
      std::thread([&stop] { stop.request_stop(); }).join();
    }
  });
  EXPECT_EQ(got.returned, 3u);
  // Progress last reported three done, so it counts only delivered results.
  EXPECT_EQ(reported.load(), 3u);
  ASSERT_EQ(got.byIndex.size(), 3u);
  for (const auto& [i, r] : got.byIndex) {
    // Only the three quick addresses have results; the slow ones were dropped unreported.
    EXPECT_LT(i, 3u);
    EXPECT_EQ(r.state, LinkState::Ok);
  }
}

TEST(LinkCheckClassify, CurlOutcomesAndResponseCodes) {
  struct Case {
    int curl;
    long code;
    bool redirected;
    bool cut;
    LinkState state;
  };
  const Case cases[] = {
      {CURLE_OK, 200, false, false, LinkState::Ok},
      {CURLE_OK, 204, true, false, LinkState::Moved},
      {CURLE_OK, 404, true, false, LinkState::Dead},
      {CURLE_OK, 410, false, false, LinkState::Dead},
      {CURLE_OK, 403, false, false, LinkState::Error},
      {CURLE_OK, 503, false, false, LinkState::Error},
      {CURLE_OK, 304, false, false, LinkState::Error},
      {CURLE_OK, 0, false, false, LinkState::Ok},  // FTP
      {CURLE_WRITE_ERROR, 200, false, true, LinkState::Ok},
      {CURLE_WRITE_ERROR, 200, false, false, LinkState::Error},
      {CURLE_COULDNT_RESOLVE_HOST, 0, false, false, LinkState::Unreachable},
      {CURLE_COULDNT_CONNECT, 0, false, false, LinkState::Unreachable},
      {CURLE_RECV_ERROR, 0, false, false, LinkState::Unreachable},  // connection reset
      {CURLE_SEND_ERROR, 0, false, false, LinkState::Unreachable},
      {CURLE_OPERATION_TIMEDOUT, 0, false, false, LinkState::Unreachable},
      {CURLE_REMOTE_FILE_NOT_FOUND, 550, false, false, LinkState::Dead},
      {CURLE_PEER_FAILED_VERIFICATION, 0, false, false, LinkState::TlsError},
      {CURLE_SSL_CONNECT_ERROR, 0, false, false, LinkState::TlsError},
      {CURLE_TOO_MANY_REDIRECTS, 301, true, false, LinkState::Error},
      {CURLE_URL_MALFORMAT, 0, false, false, LinkState::Error},
  };
  // In these cases a redirect that ends in 2xx is a move, 404 and 410 are dead even after a
  // redirect, and 304, 403 and 503 are errors. Code 0 with success is Ok, as for FTP. A write
  // error is Ok only when the GET was cut after its headers. Resolve, connect, send, receive and
  // timeout failures are Unreachable, and certificate or handshake failures are TlsError.
  for (const auto& c : cases)
    EXPECT_EQ(linkStateName(classifyTransfer(c.curl, c.code, c.redirected, c.cut)), linkStateName(c.state))
        << c.curl << " " << c.code;
  // 405, 501 and an empty reply count as a refused HEAD; 404 and 200 do not.
  EXPECT_TRUE(headRefused(CURLE_OK, 405));
  EXPECT_TRUE(headRefused(CURLE_OK, 501));
  EXPECT_TRUE(headRefused(CURLE_GOT_NOTHING, 0));
  EXPECT_FALSE(headRefused(CURLE_OK, 404));
  EXPECT_FALSE(headRefused(CURLE_OK, 200));
}

TEST(LinkCheckTarget, AddressesBecomeUrlsFilesOrNothing) {
  using Kind = LinkTarget::Kind;
  struct Case {
    std::string address;  // UTF-8 here; stored as Windows-1251
    Kind kind;
    std::string urlOrPath;
    std::string host;
  };
  const std::vector<Case> cases = {
      {"http://Example.ORG/a b", Kind::Network, "http://Example.ORG/a%20b", "example.org"},
      {"https://пример.рф/страница?q=ё#part", Kind::Network,
       "https://пример.рф/%D1%81%D1%82%D1%80%D0%B0%D0%BD%D0%B8%D1%86%D0%B0?q=%D1%91", "пример.рф"},
      {"  www.example.org/x  ", Kind::Network, "http://www.example.org/x", "www.example.org"},
      {"http://user:pw@host.example:8080/p", Kind::Network, "http://user:pw@host.example:8080/p", "host.example"},
      {"ftp://ftp.example.org/pub/", Kind::Network, "ftp://ftp.example.org/pub/", "ftp.example.org"},
      {"file:///tmp/a%20b.txt", Kind::File, "/tmp/a b.txt", ""},
      {"file://localhost/tmp/x", Kind::File, "/tmp/x", ""},
      {"/home/user/Документ.pdf", Kind::File, "/home/user/Документ.pdf", ""},
      {"C:\\Мои документы\\a.htm", Kind::File, "C:\\Мои документы\\a.htm", ""},
      {"mailto:a@b.org", Kind::NotChecked, "", ""},
      {"news:comp.lang.c", Kind::NotChecked, "", ""},
      {"-o/etc/passwd", Kind::NotChecked, "", ""},
      {"", Kind::NotChecked, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The address is converted to the stored encoding before it is read.
    const LinkTarget t = linkTarget(encodeOrDie(c.address));
    // Kinds are compared as numbers, so a failure prints a readable value.
    EXPECT_EQ(static_cast<int>(t.kind), static_cast<int>(c.kind));
    if (c.kind == Kind::Network) {
      EXPECT_EQ(t.url, c.urlOrPath);
    }
    if (c.kind == Kind::File) {
      EXPECT_EQ(t.path.string(), c.urlOrPath);
    }
    // Only network targets have a host.
    EXPECT_EQ(t.host, c.host);
  }
}

TEST(LinkArchive, TheArchivedCopyNearestTheRecordsDate) {
  const struct {
    const char* address;
    const char* date;
    std::optional<std::string> expected;
  } cases[] = {
      {"http://a.example/x?y=1#top", "12-31-2009 23:59:58",
       "https://web.archive.org/web/20091231235958/http://a.example/x?y=1"},
      {"ftp://f.example/file", "01-02-2003", "https://web.archive.org/web/20030102/ftp://f.example/file"},
      {"a.example/page", "1-2-2003", "https://web.archive.org/web/http://a.example/page"},  // no readable date
      {"http://a.example/\xEF\xF0\xE8\xE2\xE5\xF2", "01-02-2003 4:05:06",
       "https://web.archive.org/web/20030102/http://a.example/%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
      {"mailto:a@b.c", "01-02-2003 04:05:06", std::nullopt},
      {"/home/u/file.txt", "01-02-2003 04:05:06", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(archivedCopyAddress(c.address, c.date), c.expected) << c.address;
}

TEST(LinkResultsFile, KeepsEveryFieldAndSkipsWhatItCannotRead) {
  LinkResults results;
  // An address with non-ASCII text is used as a key in its encoded form.
  results[encodeOrDie("http://пример.рф/")] = {LinkState::Moved, 200, "http://xn--e1afmkfd.xn--p1ai/new",
                                               1'700'000'000};
  results["http://a.example/"] = {LinkState::Dead, 404, "", 1'800'000'000};
  results["mailto:x@y"] = {LinkState::NotChecked, 0, "", 86'400};
  results["http://b.invalid/"] = {LinkState::Unreachable, 0, "", 2};
  results["http://tab\there/"] = {LinkState::Ok, 200, "", 1};  // a line cannot hold it
  const Lines lines = formatLinkResults(results);
  ASSERT_EQ(lines.size(), 5u);
  // The fields are the address, state name, code, final address and check time in UTC.
  // 1,800,000,000 seconds is 2027-01-15T08:00:00Z, and 2 seconds is two seconds past the epoch.
  EXPECT_EQ(lines[1], "http://a.example/\tdead\t404\t\t2027-01-15T08:00:00Z");
  EXPECT_EQ(lines[2], "http://b.invalid/\tunreachable\t0\t\t1970-01-01T00:00:02Z");

  Lines damaged = lines;
  // Too few fields, an unknown state name and a non-numeric code each cost only their own line.
  damaged.push_back("http://half.example/\tok\t200");
  damaged.push_back("http://bad.example/\tfine\t200\t\t2027-01-15T08:00:00Z");
  damaged.push_back("http://bad.example/2\tok\tx\t\t2027-01-15T08:00:00Z");
  damaged.push_back("http://old.example/\ttimeout\t0\t\t2027-01-15T08:00:00Z");  // an older check's
  // The older state name "timeout" is still read back as Timeout.
  results["http://old.example/"] = {LinkState::Timeout, 0, "", 1'800'000'000};
  LinkResults expected = results;
  // The address holding a tab does not come back from the file.
  expected.erase("http://tab\there/");
  EXPECT_EQ(parseLinkResults(damaged), expected);
}

TEST(LinkResultsFile, AKillDuringTheWriteLeavesTheOldFileOrTheNew) {
  TempDir dir;
  const DataFolder folder(dir.path());
  LinkResults before, after;
  // 5,000 records make each write long enough for a kill to land inside it.
  for (int i = 0; i < 5'000; ++i) {
    before["http://example.org/" + std::to_string(i)] = {LinkState::Ok, 200, "", 1'000'000};
    after["http://example.org/" + std::to_string(i)] = {LinkState::Dead, 404, "", 2'000'000};
  }
  ASSERT_TRUE(saveLinkResults(folder, before).ok);
  bool sawBefore = false, sawAfter = false;
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      // Writes the two versions in turn until killed; says when the first write begins.
      for (int i = 0;; ++i) {
        // The signal goes out before write 0, 1 or 2 depending on the round, so kills land at
        // different points.
        if (i == round % 3) (void)!::write(ready[1], "x", 1);
        (void)saveLinkResults(folder, i % 2 ? before : after);
      }
    }
    ::close(ready[1]);
    char c;
    // Waits until the child is writing before killing it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Reaping the child makes sure it is gone before the file is read.
    int status = 0;
    ::waitpid(child, &status, 0);
    const LinkResults now = loadLinkResults(folder);
    // Whatever moment the kill hit, the file must read as one whole version, never a mix of the
    // two or a cut file.
    ASSERT_TRUE(now == before || now == after) << "round " << round << ": " << now.size() << " results";
    sawBefore = sawBefore || now == before;
    sawAfter = sawAfter || now == after;
  }
  // Which version survives depends on timing, so seeing either one is enough.
  EXPECT_TRUE(sawBefore || sawAfter);
}

namespace {

namespace fs = std::filesystem;

// The results file of a catalogue whose Section B is secret.
class LinkResultsKept : public mevro::testing::SectionFolder {
 protected:
  void SetUp() override {
    SectionFolder::SetUp();
    // Each record starts with its address before '*'. The flags make B the secret Section, and C
    // also holds a line without a star.
    open({{"A", {"#a", "http://open*01-01-2020 10:00:00**a", "http://both*01-01-2020 10:00:00**a"}},
          {"B", {"#b", "http://secret*01-01-2020 10:00:00**b", "http://both*01-01-2020 10:00:00**b"}},
          {"C", {"#c", "no star here", "http://later*01-01-2020 10:00:00**c"}}},
         {"0", "1", "0"});
  }
  // 200 gives an Ok result and any other code a Dead one, both with a fixed check time.
  static LinkResult result(long code) { return {code == 200 ? LinkState::Ok : LinkState::Dead, code, "", 1'000'000}; }
  std::set<std::string> keptAddresses() const {
    std::set<std::string> out;
    for (const auto& entry : loadLinkResults(DataFolder(root))) out.insert(entry.first);
    return out;
  }
  // The status is masked to the permission bits, so set-id and sticky bits do not affect the
  // comparison.
  fs::perms permissions() const { return fs::status(root / "linkcheck.txt").permissions() & fs::perms::all; }
};

}  // namespace

TEST_F(LinkResultsKept, TheFileKeepsOnlyAddressesOpenSectionsHoldAndOnlyItsOwnerReadsIt) {
  // Kept from earlier checks: a record deleted since, and B's address from before B was
  // made secret. The file was readable by everybody.
  ASSERT_TRUE(
      saveLinkResults(DataFolder(root),
                      {{"http://deleted", result(404)}, {"http://secret", result(404)}, {"http://later", result(200)}})
          .ok);
  // Makes the old file readable by group and others, so the test can show that keeping results
  // narrows it again.
  fs::permissions(root / "linkcheck.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // A check of Sections A and B (B's password given: a secret Section all the same).
  LinkPlan plan;
  // The second argument marks the Section as secret. Section C is not checked.
  ASSERT_TRUE(plan.addSectionText(*readFile(file(1)), false));
  ASSERT_TRUE(plan.addSectionText(*readFile(file(2)), true));
  // Every planned address is given an Ok result.
  std::vector<std::optional<LinkResult>> results(plan.addresses.size(), result(200));
  // Section A's unsaved new record counts as held.
  cat->section.change([](LineList& l) { l.push_back("http://unsaved*01-01-2020 10:00:00**a"); });
  plan.add("http://unsaved", false);
  results.push_back(result(200));

  ASSERT_TRUE(keepLinkResults(*cat, plan, results).ok);
  EXPECT_EQ(keptAddresses(), (std::set<std::string>{"http://both", "http://later", "http://open", "http://unsaved"}));
  // The file ends up readable by its owner only.
  EXPECT_EQ(permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LinkResultsKept, ASectionMadeSecretTakesTheAddressesOnlyItHoldsOutOfTheFile) {
  ASSERT_TRUE(
      saveLinkResults(DataFolder(root),
                      {{"http://open", result(200)}, {"http://both", result(200)}, {"http://later", result(404)}})
          .ok);
  // A newly saved file is readable by its owner only.
  EXPECT_EQ(permissions(), fs::perms::owner_read | fs::perms::owner_write);
  select(3);
  ASSERT_TRUE(setCurrentSectionSecret(*cat, true).ok);
  EXPECT_EQ(keptAddresses(), (std::set<std::string>{"http://both", "http://open"}));
}
