// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of mevro-cli. Each returns the exit status or throws CliError.
#include <string>

#include "cli/cli_support.h"

namespace mevro::cli {

int runSections(const Arguments& args);
int runSubsections(const Arguments& args);
int runList(const Arguments& args);
int runFind(const Arguments& args);
int runCheck(const Arguments& args);
int runConflicts(const Arguments& args);
int runDuplicates(const Arguments& args);

int runAdd(const Arguments& args);
int runNewSection(const Arguments& args);
int runNewSubsection(const Arguments& args);
int runRenameSection(const Arguments& args);
int runDeleteSection(const Arguments& args);
int runMoveSection(const Arguments& args);
int runDedupe(const Arguments& args);

int runDelete(const Arguments& args);
int runEdit(const Arguments& args);
int runMove(const Arguments& args);
int runOpen(const Arguments& args);

int runImportFavorites(const Arguments& args);
int runLinks(const Arguments& args);
int runHarvest(const Arguments& args);
int runImportBrowser(const Arguments& args);
int runExportSection(const Arguments& args);
int runImportSection(const Arguments& args);
int runExportSubsection(const Arguments& args);
int runImportSubsection(const Arguments& args);
int runMerge(const Arguments& args);
int runLoadFrom(const Arguments& args);
int runReport(const Arguments& args);
int runExportBookmarks(const Arguments& args);
int runImportBookmarks(const Arguments& args);

int runCheckLinks(const Arguments& args);

// The help of one command, or of the program when `command` is empty; empty for an
// unknown command.
std::string helpText(const std::string& command);

}  // namespace mevro::cli
