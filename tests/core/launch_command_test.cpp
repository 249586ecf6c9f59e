// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/config/command_list.h"
#include "core/launch/command_entry.h"
#include "core/launch/open_url.h"
#include "support/recording_launcher.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {

const std::filesystem::path kHome = "/home/user";
// No program field names an existing file, so every program field is split into words.
const auto kNoFile = [](const std::string&) { return false; };

TEST(CommandEntry, SplitsAtFirstThreeHashes) {
  // An entry is the program, the first parameter, MIN or MAX, and the second parameter. Only the
  // first three '#' split the entry, so the last field keeps "a#b". Three fields do not make an
  // entry.
  EXPECT_EQ(splitCommandEntry("/usr/bin/ping#-c 1#MIN#a#b"), (CommandEntry{"/usr/bin/ping", "-c 1", "MIN", "a#b"}));
  EXPECT_EQ(splitCommandEntry("prog#Null#MAX"), std::nullopt);
  // Fields are trimmed, a blank parameter is stored as "Null", and true gives MAX.
  EXPECT_EQ(composeCommandEntry(" /bin/x ", "  ", true, " -v "), "/bin/x#Null#MAX#-v");
}

TEST(CommandEntry, ServerNameRule) {
  struct Case {
    const char* address;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"http://www.example.com/path/page.html", "www.example.com"},
      {"http://www.example.com", "www.example.com"},
      {"https://secure.example.com/x", "/secure.example.com"},  // 8-character prefix
      {"ftp://files.example.org/pub", "iles.example.org"},      // the first seven go whatever they are
      {"http://", std::nullopt},                                // nothing after the prefix: no server to give
      {"short", std::nullopt},
  };
  // The server name skips the first seven characters whatever they are and runs to the next '/'.
  // When nothing follows those seven, there is no name.
  for (const auto& c : cases) EXPECT_EQ(serverName(c.address), c.server) << c.address;
}

TEST(CommandEntry, BlankPairsCollapseInOnePass) {
  // One left-to-right pass turns each pair of blanks into one blank. Four blanks give two, three
  // give a pair plus the lone blank, and two give one.
  EXPECT_EQ(collapseBlankPairs("a    b"), "a  b");
  EXPECT_EQ(collapseBlankPairs("a   b"), "a  b");
  EXPECT_EQ(collapseBlankPairs("a  b "), "a b ");
}

TEST(CommandEntry, ComposedCommandLineText) {
  const auto entry = *splitCommandEntry("/opt/tools/whois#Null#MIN#Null");
  // The "Null" fields add no text, which leaves a trailing blank after the server name.
  EXPECT_EQ(commandLineText(entry, *serverName("http://host.example.org/a/b")), "/opt/tools/whois host.example.org ");
  EXPECT_EQ(workingFolder(entry.program, kHome), "/opt/tools/");
  EXPECT_EQ(workingFolder("C:\\Tools\\x.exe", kHome), "C:\\Tools\\");
  // The working folder is the program's folder with its trailing separator, '/' or '\'. A bare
  // program name gets the home folder.
  EXPECT_EQ(workingFolder("whois", kHome), kHome);
}

TEST(CommandEntry, RequestKeepsAddressOneArgument) {
  auto req = commandRequest("/opt/tools/whois#Null#MIN#Null", "http://host.example.org/a/b", kHome, kNoFile);
  ASSERT_TRUE(req);
  // MIN passes only the server name, as an argument of its own, and the program's folder is the
  // working folder.
  EXPECT_EQ(*req, (LaunchRequest{"/opt/tools/whois", {"host.example.org"}, "/opt/tools/"}));

  // A crafted address stays one argument whatever blanks, quotes or semicolons it holds.
  const std::string crafted = "http://x.org/\"a b\"; rm -rf ~ --flag";
  req = commandRequest("curl -s#-o 'out file'#MAX#--max-time 5", crafted, kHome, kNoFile);
  ASSERT_TRUE(req);
  // The parameters are split like shell words, so 'out file' is one argument. With MAX the full
  // address goes in whole, between the words of the two parameters. A program without a folder
  // part runs in the home folder.
  EXPECT_EQ(*req, (LaunchRequest{"curl", {"-s", "-o", "out file", crafted, "--max-time", "5"}, kHome}));

  // No server name can be taken from "abc", and a three-field entry is not an entry, so neither
  // gives a request.
  EXPECT_FALSE(commandRequest("prog#Null#MIN#Null", "abc", kHome, kNoFile));
  EXPECT_FALSE(commandRequest("prog#Null#MAX", "http://x", kHome, kNoFile));
}

TEST(CommandEntry, ProgramPathNamingAFileIsTakenWhole) {
  auto req = commandRequest("/opt/My Tools/run#Null#MAX#Null", "u", kHome,
                            [](const std::string& p) { return p == "/opt/My Tools/run"; });
  ASSERT_TRUE(req);
  // Because the whole program field names a file, it is not split at its blank, and the working
  // folder keeps the blank too.
  EXPECT_EQ(req->program, "/opt/My Tools/run");
  EXPECT_EQ(req->arguments, Arguments{"u"});
  EXPECT_EQ(req->workingDir, "/opt/My Tools/");
}

TEST(CommandEntry, RunCommandHandsTheListToTheLauncher) {
  RecordingLauncher launcher;
  auto outcome = runCommand("/bin/tool#Null#MAX#Null", "mailto:a@b.c", kHome, launcher);
  EXPECT_TRUE(outcome.started());
  // Commands do not ask for the window to be hidden.
  EXPECT_FALSE(outcome.hideWindow);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].arguments, Arguments{"mailto:a@b.c"});

  launcher.startResult = false;
  outcome = runCommand("/bin/tool#Null#MAX#Null", "x", kHome, launcher);
  EXPECT_EQ(outcome.result, LaunchOutcome::Result::Failed);
  // A failed start names the program in its message.
  EXPECT_EQ(outcome.message, "Cannot start /bin/tool");
}

TEST(CommandEntry, EditFieldsOfEntries) {
  const CommandFields f = commandFields("/bin/t#Null#MIN#-x");
  EXPECT_EQ(f.program, "/bin/t");
  // "Null" comes back as an empty field, and MIN means the full address is off.
  EXPECT_EQ(f.parameter1, "");
  EXPECT_EQ(f.parameter2, "-x");
  EXPECT_FALSE(f.fullAddress);
  // A two-field entry still gives edit fields: its second field becomes the first parameter, and
  // the full address is on.
  const CommandFields shortOne = commandFields("/bin/t#-a");
  EXPECT_EQ(shortOne.program, "/bin/t");
  EXPECT_EQ(shortOne.parameter1, "-a");
  EXPECT_TRUE(shortOne.fullAddress);
}

TEST(CommandList, DeleteRefusesFirstAndResetsDefault) {
  test::TempDir dir;
  Catalogue catalogue{DataFolder(dir.path())};
  catalogue.prefs.options = Settings::defaults();
  // The first line is the fixed Mevro entry and is not counted among the entries. The indexes used
  // below count from the entry after it.
  catalogue.prefs.commands = {"#Mevro#MAX#Null", "a#Null#MAX#Null", "b#Null#MAX#Null", "c#Null#MAX#Null"};
  catalogue.prefs.options.set(kOptDefaultCommand, "2");
  // The default "2" is the third counted entry, c.
  EXPECT_EQ(defaultCommandLabel(catalogue), "Default command = c#Null#MAX#Null");
  EXPECT_EQ(commandEntries(catalogue.prefs.commands).size(), 3u);

  // Entry 0 cannot be deleted, and 3 is past the three entries. Both refusals leave the default as
  // it was.
  EXPECT_FALSE(deleteCommand(catalogue, 0));
  EXPECT_FALSE(deleteCommand(catalogue, 3));
  EXPECT_EQ(catalogue.prefs.options.get(kOptDefaultCommand), "2");
  EXPECT_TRUE(deleteCommand(catalogue, 1));
  EXPECT_EQ(catalogue.prefs.commands, (Lines{"#Mevro#MAX#Null", "a#Null#MAX#Null", "c#Null#MAX#Null"}));
  // Deleting entry 1, b, removes the second line after the fixed one and sets the default back to
  // "0".
  EXPECT_EQ(catalogue.prefs.options.get(kOptDefaultCommand), "0");

  EXPECT_TRUE(replaceCommand(catalogue, 1, "d#Null#MIN#Null"));
  // Entry 1 is now the third line of the list, so that is the line replaced.
  EXPECT_EQ(catalogue.prefs.commands[2], "d#Null#MIN#Null");
  // A blank program name gives the message asking for one; valid fields give no message.
  EXPECT_EQ(checkCommandFields("   ", "", ""), std::optional<std::string>("Введите имя программы"));
  // A '#' would shift every later field of the entry.
  EXPECT_TRUE(checkCommandFields("/bin/x", "-a#b", ""));
  EXPECT_FALSE(checkCommandFields("/bin/x", "-a", "-b"));
}

}  // namespace
}  // namespace mevro
