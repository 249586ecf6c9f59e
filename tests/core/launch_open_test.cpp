// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/launch/default_browser.h"
#include "core/launch/open_url.h"
#include "core/storage/line_file.h"
#include "support/recording_launcher.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

class OpenTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  DataFolder folder{dir.path()};
  RecordingLauncher launcher;
  // The program line carries an option after the program, and starting the browser splits it off
  // as the first argument.
  BrowserDefinition browser{"Fox", "firefox-esr --new-window", "Mozilla Firefox", {}, {}};
};

TEST_F(OpenTest, OpenWritesShortcutAndUsesDesktopHandler) {
  auto outcome = openAddress(folder, "http://example.com/a b", launcher);
  EXPECT_TRUE(outcome.started());
  EXPECT_TRUE(outcome.hideWindow);
  // The shortcut file has CRLF line ends and the address as given, blank included.
  EXPECT_EQ(readFile(folder.urlShortcutFile()), "[InternetShortcut]\r\nUrl=http://example.com/a b\r\n");
  EXPECT_EQ(launcher.opened, std::vector<std::string>{"http://example.com/a b"});
  // Opening goes through the desktop handler only; nothing is started directly.
  EXPECT_TRUE(launcher.started.empty());
}

TEST_F(OpenTest, EmptyAddressDoesNothing) {
  EXPECT_EQ(openAddress(folder, "", launcher).result, LaunchOutcome::Result::Nothing);
  EXPECT_EQ(openInNewWindow(folder, browser, "", launcher).result, LaunchOutcome::Result::Nothing);
  // An empty address writes no shortcut and opens nothing.
  EXPECT_FALSE(std::filesystem::exists(folder.urlShortcutFile()));
  EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(OpenTest, DesktopUrls) {
  EXPECT_EQ(desktopUrl("mailto:a@b.c"), "mailto:a@b.c");
  EXPECT_EQ(desktopUrl("/home/u/My file.pdf"), "file:///home/u/My%20file.pdf");
  EXPECT_EQ(desktopUrl("www.example.com"), "http://www.example.com");
  EXPECT_EQ(desktopUrl("C:\\x.htm"), "http://C:\\x.htm");
}

TEST_F(OpenTest, NewWindowStartsBrowserWithAddressAsOneArgument) {
  const std::string address = "http://x.org/?q=1 --remote-debugging-port=1";
  auto outcome = openInNewWindow(folder, browser, address, launcher);
  EXPECT_TRUE(outcome.started());
  EXPECT_TRUE(outcome.hideWindow);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, "firefox-esr");
  // The browser's own options come first and the address is the last argument, whole, so its
  // option-like tail stays part of it.
  EXPECT_EQ(launcher.started[0].arguments, (Arguments{"--new-window", address}));

  // Without a default browser the desktop's opener gets a URL, never a bare name.
  openInNewWindow(folder, fallbackBrowserDefinition(), "www.x.org", launcher);
  ASSERT_EQ(launcher.started.size(), 2u);
  EXPECT_EQ(launcher.started[1].program, "xdg-open");
  EXPECT_EQ(launcher.started[1].arguments, Arguments{"http://www.x.org"});
}

TEST_F(OpenTest, AddressThatLooksLikeAnOptionIsNeverHandedToAProgram) {
  auto outcome = openInNewWindow(folder, browser, "--headless", launcher);
  // An address starting with '-' is refused and named in the message, since a program would read
  // it as an option.
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  EXPECT_NE(outcome.message.find("--headless"), std::string::npos);
  // With MAX the whole address "-rf" would become an argument, and with MIN the server name "-o"
  // would, so both are refused.
  outcome = runCommand("/bin/tool#Null#MAX#Null", "-rf", "/home", launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  outcome = runCommand("/bin/tool#Null#MIN#Null", "http://-o/x", "/home", launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  EXPECT_TRUE(launcher.started.empty());
}

TEST_F(OpenTest, MailtoGoesToDesktopHandlerOnlyInExactCase) {
  openInNewWindow(folder, browser, "mailto:me@x.org", launcher);
  // Only the lower-case "mailto:" prefix goes to the desktop handler; any other case is passed to
  // the browser as its last argument.
  EXPECT_EQ(launcher.opened, std::vector<std::string>{"mailto:me@x.org"});
  EXPECT_TRUE(launcher.started.empty());
  openInNewWindow(folder, browser, "MAILTO:me@x.org", launcher);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].arguments.back(), "MAILTO:me@x.org");
}

TEST_F(OpenTest, FailuresNameTheProgram) {
  launcher.startResult = false;
  auto outcome = openInNewWindow(folder, browser, "http://x", launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  // The message names the program word only, not its options, and a failure does not hide the
  // window.
  EXPECT_EQ(outcome.message, "Cannot start firefox-esr");
  EXPECT_FALSE(outcome.hideWindow);

  launcher.openResult = false;
  // A refused desktop open is a failure too.
  outcome = openAddress(folder, "http://x", launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  EXPECT_FALSE(outcome.hideWindow);
}

TEST_F(OpenTest, UnwritableShortcutStopsWithWriteError) {
  DataFolder missing{dir.path() / "no" / "such"};
  auto outcome = openAddress(missing, "http://x", launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  // A shortcut that cannot be written stops the open before the handler is called.
  EXPECT_EQ(outcome.message.rfind("Error write ", 0), 0u);
  EXPECT_TRUE(launcher.opened.empty());
}

}  // namespace
}  // namespace mevro
