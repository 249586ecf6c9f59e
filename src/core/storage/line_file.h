// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files of the data folder: lines of raw 8-bit text ending in CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/outcome.h"

namespace mevro {

using Lines = std::vector<std::string>;

// Splits file content into lines. A line ends at CR LF, at a lone LF or at a lone CR;
// the last line needs no ending. Blank lines are kept (callers decide what to skip).
Lines splitLines(std::string_view content);

// Joins lines, each followed by CR LF.
std::string joinLines(const Lines& lines);

// Reads a whole file; nullopt when it cannot be opened or read. Only a regular file (or a
// link to one) is read: a FIFO, a device or a folder under the name is refused at once.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Reads a file the user names for one command (a password file, a page to harvest): a
// pipe (a shell's <(...)) is read to its end as well as a regular file; a folder is refused.
std::optional<std::string> readInputFile(const std::filesystem::path& path);

// Reads a file into its lines (blank ones included); nullopt on failure.
std::optional<Lines> readLines(const std::filesystem::path& path);

// Reads a file into its non-blank lines, each kept exactly as read.
std::optional<Lines> readNonBlankLines(const std::filesystem::path& path);

// True when nothing exists at the path (a dangling symbolic link counts as nothing): a
// file that could not be read for any other reason is there and must not be written over.
bool isMissingFile(const std::filesystem::path& path);

// The messages of failed file access: "Error read " / "Error write " and the full path.
std::string readErrorMessage(const std::filesystem::path& path);
std::string writeErrorMessage(const std::filesystem::path& path);
// A file the user chose for an import could not be read: "Error read " + path + " !",
// and missingFileNote.
std::string importReadErrorMessage(const std::filesystem::path& path);
// " (the file does not exist)" when nothing is at the path, else empty: the end of a
// message about a file the user named that could not be read.
std::string missingFileNote(const std::filesystem::path& path);

// Path shown to the user (UTF-8, native separators).
std::string displayPath(const std::filesystem::path& path);

}  // namespace mevro
