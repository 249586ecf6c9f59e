// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/browser_session.h"

#include <fstream>
#include <stdexcept>

#include "core/storage/shipped_browsers.h"
#include "platform/atspi/atspi_tree.h"

namespace mevro::test {
namespace {

// How long PageServer waits for page_server.py to print its first line before it gives up with an
// exception.
constexpr std::chrono::seconds kStartTimeout(30);

// Display variables come first and the bus's are written over them, so a key set by both takes the
// bus value. ChildProcess lays the result over the test's own environment.
Environment sessionEnvironment(const VirtualDisplay& display, const SessionBus& bus) {
  Environment env = display.clientEnvironment();
  for (const auto& [key, value] : bus.environment()) env[key] = value;
  return env;
}

// Preferences that keep a fresh Firefox profile quiet: no first-run pages, no bars,
// nothing fetched from outside.
constexpr const char* kFirefoxPrefs = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("browser.region.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.sessionstore.resume_from_crash", false);
)";

}  // namespace

AccessibilityBus::AccessibilityBus(const VirtualDisplay& display, const SessionBus& bus)
    : AccessibilityBus(sessionEnvironment(display, bus)) {}

// The launcher's stdout and stderr are neither shown nor read: both go to /dev/null.
AccessibilityBus::AccessibilityBus(const Environment& session)
    : launcher_(ChildProcess::Options{
          {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"}, session, false, false}) {}

// The server's first stdout line must look like "http 8123". rfind at 0 tests for that prefix and
// substr(5) skips it, which gives port 8123. If no line comes within 30 s, or the first line is
// different, the constructor throws; a non-numeric rest makes std::stoi throw.
PageServer::PageServer() : server_(ChildProcess::Options{{"python3", MEVRO_PAGE_SERVER}, {}, false, true}) {
  const std::optional<std::string> line = server_.readLine(std::chrono::milliseconds(kStartTimeout));
  if (!line || line->rfind("http ", 0) != 0) throw std::runtime_error("page_server.py did not report its port");
  port_ = std::stoi(line->substr(5));
}

std::string PageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

const char* browserName(Browser browser) { return browser == Browser::Chromium ? "chromium" : "firefox-esr"; }

BrowserDefinition shippedDefinition(Browser browser) {
  // Matches on file name: Chromium takes the entry named Chromium.brw, and Firefox takes the first
  // entry with any other name. Returns an empty definition when none fits.
  for (const auto& shipped : shippedBrowserDefinitions())
    if ((browser == Browser::Chromium) == (shipped.fileName == "Chromium.brw")) return shipped.definition;
  return {};
}

bool accessibilityOn() {
  // Retries at waitUntil's default 25 ms interval, since the bus started by AccessibilityBus may
  // not answer yet.
  return waitUntil([] { return atspi::enableSessionAccessibility(); }, std::chrono::seconds(30));
}

BrowserProcess::BrowserProcess(const VirtualDisplay& display, const SessionBus& bus, Browser browser,
                               const std::string& url, bool privateWindow)
    : BrowserProcess(sessionEnvironment(display, bus), browser, url, privateWindow, false) {}

// profile_ is declared before process_, so it is built first and its folder exists when argv names
// it. process_ is destroyed first, so the browser is stopped before its profile folder is removed.
BrowserProcess::BrowserProcess(const Environment& session, Browser browser, const std::string& url, bool privateWindow,
                               bool wayland)
    : profile_("mevro-browser") {
  // A copy, so the Wayland variable below never reaches the caller's environment.
  Environment env = session;
  std::vector<std::string> argv;
  if (browser == Browser::Chromium) {
    // CI runs as root, where Chromium needs --no-sandbox; its tree shows only when asked.
    argv = {"chromium",
            "--no-sandbox",
            "--user-data-dir=" + profile_.path().string(),
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-gpu",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--password-store=basic",
            "--force-renderer-accessibility",
            "--window-position=0,0",
            "--window-size=1000,760"};
    if (wayland) argv.push_back("--ozone-platform=wayland");
    if (privateWindow) argv.push_back("--incognito");
    // The page to show always goes last, after every option.
    argv.push_back(url);
  } else {
    // Firefox reads user.js from the profile at start-up, so the quiet preferences hold from the
    // first window on.
    std::ofstream(profile_.path() / "user.js") << kFirefoxPrefs;
    argv = {"firefox-esr", "-profile", profile_.path().string(), "--no-remote", "-width", "1000", "-height", "760"};
    // Firefox is made a Wayland client by an environment variable, where Chromium takes a
    // command-line flag.
    if (wayland) env["MOZ_ENABLE_WAYLAND"] = "1";
    if (privateWindow) argv.push_back("-private-window");
    argv.push_back(url);
  }
  // Both browsers run with their output discarded and no stdout pipe.
  process_ = std::make_unique<ChildProcess>(ChildProcess::Options{std::move(argv), std::move(env), false, false});
}

}  // namespace mevro::test
