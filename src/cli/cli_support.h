// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every mevro-cli command shares: its parsed arguments, the errors that end it with
// an exit status, and the session over one data folder (the catalogue, Section lookup,
// the secret table's password, the folder lock, UTF-8 output).
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/exchange/work.h"
#include "core/secret/keystream.h"
#include "core/storage/catalogue.h"
#include "core/storage/folder_lock.h"
#include "core/storage/text_buffer.h"

namespace mevro::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Ends the command: the message goes to standard error as one line.
struct CliError : std::runtime_error {
  CliError(int code, const std::string& message) : std::runtime_error(message), exitCode(code) {}
  int exitCode;
};
[[noreturn]] void usageError(const std::string& message);
[[noreturn]] void failure(const std::string& message);
// Trouble after a change that stands (the command still succeeds): each message goes to
// standard error as one line, "warning: " first.
void warnings(const std::vector<std::string>& messages);
// "the data folder ... does not exist", with how a new catalogue is made.
std::string missingFolderMessage(const std::filesystem::path& root);

// The command line after the global options: the command, its positional arguments and
// its options (name without the dashes -> value).
struct Arguments {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  bool help = false;
  bool version = false;

  std::optional<std::string> option(const std::string& name) const;
};

// Parses argv. Options may stand anywhere; "--" makes every later argument positional,
// so texts that begin with a dash can be given. Options that take a value accept both
// "--name value" and "--name=value".
Arguments parseArguments(int argc, char** argv);

// Checks the positional count and that only the named options were given.
void expectArguments(const Arguments& args, std::size_t min, std::size_t max,
                     const std::vector<std::string>& commandOptions = {});

// Text from the command line (UTF-8) in the data folder's code page; nullopt when it
// holds characters the code page cannot store (it can then name nothing in the files).
std::optional<std::string> toFileText(const std::string& utf8);

// Standard output through one buffer: rows of raw Windows-1251 fields are converted
// straight into it.
class Output {
 public:
  Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  // Appends one table row: the fields (raw Windows-1251) decoded to UTF-8, joined by tabs.
  void row(std::initializer_list<std::string_view> rawFields);
  void line(const std::string& utf8);
  void flush();

 private:
  // Makes room for `n` more bytes (n at most the capacity), flushing when needed.
  char* room(std::size_t n);
  void field(std::string_view raw);

  static constexpr std::size_t kCapacity = std::size_t{1} << 18;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// --json: an object of a listing, with its fields in the order they are added (UTF-8).
class JsonObject {
 public:
  // A field of the data files (raw Windows-1251).
  JsonObject& raw(std::string_view name, std::string_view cp1251);
  JsonObject& text(std::string_view name, std::string_view utf8);
  JsonObject& number(std::string_view name, long long value);
  JsonObject& boolean(std::string_view name, bool value);
  JsonObject& null(std::string_view name);
  std::string str() const { return text_ + "}"; }

 private:
  void key(std::string_view name);
  std::string text_ = "{";
};

// A record as every listing gives it: section, subsection, position (in the Subsection,
// from 1), address, description, date (ISO 8601, null when it is not a date) and picture
// (null for none).
JsonObject recordObject(int section, std::string_view subsection, int position, std::string_view address,
                        std::string_view description, std::string_view date, std::string_view picture);

// A listing as one JSON array, one object a line; close() ends it. An array left open
// (the listing failed halfway) does not parse, as it should not.
class JsonArray {
 public:
  explicit JsonArray(Output& out) : out_(out) {}
  void add(const JsonObject& object);
  void close();

 private:
  Output& out_;
  std::optional<std::string> pending_;
  bool opened_ = false;
};

// Progress of long work on standard error, one line rewritten in place (the count, the
// rate and what is being read), when standard error is a terminal; nothing otherwise, so
// that scripts and logs get no control characters. `unit` names what is counted.
class TerminalProgress {
 public:
  explicit TerminalProgress(std::string unit);
  // Ends the line, when one was shown.
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // The Work that reports here; it stops when `stop` is asked.
  Work work(std::stop_token stop = {}) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class Session {
 public:
  explicit Session(const Arguments& args);

  Catalogue& catalogue() { return catalogue_; }
  const DataFolder& folder() const { return catalogue_.folder(); }

  // Reads Label.son, the settings and the protection flags; a missing index ends the
  // command with "Error read " and its path. First, under the folder lock, a change of the
  // folder cut short by a crash is finished and stale temporaries are removed (a reading
  // command takes the lock only when it finds such a change).
  void open();

  // Takes the folder lock for a writing command; ends the command when the window holds
  // it, or another writer still holds it after --wait SECONDS (default 5). Call before
  // open() so that what is read stays true. A folder that is no catalogue yet gets the
  // one the window's first run makes (one Section "Links" with "Subsection - 1").
  void lockForWriting();

  // A SECTION argument: its tab number, or its exact caption. Ends the command when no
  // Section (or more than one, by caption) answers to it.
  int resolveSection(const std::string& text) const;

  bool isSecret(int n) const { return catalogue_.isSecret(n); }
  // Ends the command unless a secret Section `n` may be opened: the password comes from
  // --password-file or, on a terminal, is asked without echo. No-op for an open Section.
  void requireAccess(int n);
  // For a walk over every Section: true when `n` may be read without asking (open, or
  // the password file gives the right password).
  bool mayReadWithoutAsking(int n);

  // A SUBSECTION argument of the loaded Section `n`: its raw name. Ends the command when
  // no header of the Section carries that name exactly.
  std::string resolveSubsection(int n, const std::string& utf8) const;

  // Loads Section `n` as the current Section of the catalogue (after requireAccess).
  void loadSection(int n);
  // The content of Section `n`'s file as it stands, for commands that only read it
  // (after requireAccess); ends the command with "Error read " when it cannot be read.
  SectionText readSectionText(int n) const;
  // A SUBSECTION argument looked up in the headers of a Section file's text.
  std::string resolveSubsectionIn(std::string_view text, int n, const std::string& utf8) const;

  // The run's keystream generator, for the secret files.
  KeystreamGenerator& generator() { return generator_; }

  // "Vkl<n>.raz" for messages.
  std::string sectionFileName(int n) const;

 private:
  void takeLock();
  void recover();
  std::optional<std::string> passwordFromFile();
  std::optional<std::string> passwordFromTerminal(int n);
  bool passwordOpens(const std::string& utf8);

  Catalogue catalogue_;
  std::optional<std::string> passwordFile_;
  std::optional<bool> passwordAccepted_;
  KeystreamGenerator generator_;
  int waitSeconds_ = 5;
  std::optional<FolderLock> lock_;
  bool recovered_ = false;
};

// Opens the folder for a writing command: the lock, then the catalogue.
void openForWriting(Session& session);

// Opens the folder for a command that writes into one Subsection: the lock, the
// catalogue, the Section (its password asked when secret) loaded, and the Subsection's
// raw name. Ends the command when either is not found.
struct SubsectionTarget {
  int section = 0;
  std::string subsection;
};
SubsectionTarget openSubsectionForWriting(Session& session, const std::string& section, const std::string& subsection);

// Section operations renumber or add Sections, so the protection flags on disk must follow
// at once: a secret Section must never take the number of an open one in section.rin.
void writeProtectionFlags(Session& session);

// The caption of a Section for messages: N "caption".
std::string sectionLabel(const Catalogue& catalogue, int n);

}  // namespace mevro::cli
