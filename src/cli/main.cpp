// SPDX-License-Identifier: GPL-3.0-or-later
// mevro-cli: the catalogue of a Mevro data folder from the command line.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>

#include "cli/commands.h"

namespace {

using Command = int (*)(const mevro::cli::Arguments&);

const std::map<std::string, Command>& commands() {
  using namespace mevro::cli;
  static const std::map<std::string, Command> table = {
      {"sections", runSections},
      {"subsections", runSubsections},
      {"list", runList},
      {"find", runFind},
      {"check", runCheck},
      {"conflicts", runConflicts},
      {"duplicates", runDuplicates},
      {"add", runAdd},
      {"new-section", runNewSection},
      {"new-subsection", runNewSubsection},
      {"rename-section", runRenameSection},
      {"delete-section", runDeleteSection},
      {"move-section", runMoveSection},
      {"dedupe", runDedupe},
      {"delete", runDelete},
      {"edit", runEdit},
      {"move", runMove},
      {"open", runOpen},
      {"import-favorites", runImportFavorites},
      {"links", runLinks},
      {"harvest", runHarvest},
      {"import-browser", runImportBrowser},
      {"check-links", runCheckLinks},
      {"export-section", runExportSection},
      {"import-section", runImportSection},
      {"export-subsection", runExportSubsection},
      {"import-subsection", runImportSubsection},
      {"merge", runMerge},
      {"load-from", runLoadFrom},
      {"report", runReport},
      {"export-bookmarks", runExportBookmarks},
      {"import-bookmarks", runImportBookmarks},
  };
  return table;
}

// Messages are one line: line breaks inside a core message become blanks.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mevro::cli;
  // A write past the file-size limit (ulimit -f) fails with EFBIG and is reported as any
  // failed write, the old file kept, instead of ending the program halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const Arguments args = parseArguments(argc, argv);
    if (args.version) {
      std::printf("mevro-cli %s\n", MEVRO_VERSION);
      return kExitOk;
    }
    if (args.command == "help") {
      const std::string topic = args.positional.empty() ? std::string() : args.positional.front();
      // The names of every command, one a line: the manual page and the shell's
      // completion are made from this list and each command's help.
      if (topic == "commands") {
        for (const auto& entry : commands()) std::printf("%s\n", entry.first.c_str());
        return kExitOk;
      }
      const std::string text = helpText(topic);
      if (text.empty()) usageError("no command " + topic + " (see mevro-cli --help)");
      std::fputs(text.c_str(), stdout);
      return kExitOk;
    }
    if (args.help) {
      const std::string text = helpText(args.command);
      if (text.empty()) usageError("no command " + args.command + " (see mevro-cli --help)");
      std::fputs(text.c_str(), stdout);
      return kExitOk;
    }
    if (args.command.empty()) {
      std::fputs(helpText("").c_str(), stderr);
      return kExitUsage;
    }
    const auto it = commands().find(args.command);
    if (it == commands().end()) usageError("no command " + args.command + " (see mevro-cli --help)");
    const int status = it->second(args);
    // Output lost to a full disk or a closed pipe is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) failure("the output could not be written");
    return status;
  } catch (const CliError& e) {
    std::fflush(stdout);
    std::cerr << "mevro-cli: " << oneLine(e.what()) << '\n';
    return e.exitCode;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::cerr << "mevro-cli: " << oneLine(e.what()) << '\n';
    return kExitFailure;
  }
}
