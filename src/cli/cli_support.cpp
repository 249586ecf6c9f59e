// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>

#include "core/exchange/bookmarks.h"
#include "core/exchange/browser_bookmarks.h"
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/secret/secure_memory.h"
#include "core/storage/codepage.h"
#include "core/storage/journal.h"
#include "core/storage/line_file.h"
#include "core/storage/numbers.h"
#include "core/storage/record.h"

namespace mevro::cli {

namespace {

// Options that take a value, wherever they stand.
const std::vector<std::string> kValueOptions = {"data-dir", "password-file", "wait", "fields",
                                                "section",  "subsection",    "jobs", "timeout",
                                                "url",      "description",   "date", "exclude"};
// Options that stand alone, and the one that takes two values (stored as NAME and NAME-end).
const std::vector<std::string> kFlagOptions = {"keep-end", "only-bad", "delete-picture", "json",
                                               "any",      "regex",    "dry-run"};
const std::string kPairOption = "separators";
const std::vector<std::string> kGlobalOptions = {"data-dir", "password-file", "wait"};

// How long a writer waits for another command-line writer when --wait is not given.
constexpr int kDefaultWaitSeconds = 5;
constexpr int kLongestWaitSeconds = 24 * 60 * 60;

int waitSeconds(const std::optional<std::string>& text) {
  if (!text) return kDefaultWaitSeconds;
  const auto value = parseBoundedInt(*text, 0, kLongestWaitSeconds);
  if (!value) usageError("--wait takes a number of seconds from 0 to " + std::to_string(kLongestWaitSeconds));
  return *value;
}

bool takesValue(const std::string& name) {
  for (const auto& o : kValueOptions)
    if (o == name) return true;
  return false;
}

}  // namespace

void usageError(const std::string& message) { throw CliError(kExitUsage, message); }

std::string missingFolderMessage(const std::filesystem::path& root) {
  return "the data folder " + displayPath(root) +
         " does not exist (a changing command, such as add or new-section, makes a new catalogue there)";
}
void failure(const std::string& message) { throw CliError(kExitFailure, message); }

void warnings(const std::vector<std::string>& messages) {
  std::fflush(stdout);
  for (std::string m : messages) {
    for (char& c : m)
      if (c == '\r' || c == '\n') c = ' ';
    std::cerr << "mevro-cli: warning: " << m << '\n';
  }
}

std::optional<std::string> Arguments::option(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

Arguments parseArguments(int argc, char** argv) {
  Arguments args;
  bool optionsEnded = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      words.push_back(std::move(a));
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      args.help = true;
      continue;
    }
    if (a == "--version") {
      args.version = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) usageError("unknown option " + a);
    std::string name = a.substr(2);
    std::optional<std::string> value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (std::find(kFlagOptions.begin(), kFlagOptions.end(), name) != kFlagOptions.end() && !value) {
      if (args.options.count(name)) usageError("--" + name + " is given twice");
      args.options[name] = "";
      continue;
    }
    if (name == kPairOption && !value) {
      if (i + 2 >= argc) usageError("--" + name + " needs two values");
      if (args.options.count(name)) usageError("--" + name + " is given twice");
      args.options[name] = argv[++i];
      args.options[name + "-end"] = argv[++i];
      continue;
    }
    if (!takesValue(name)) usageError("unknown option --" + name);
    if (!value) {
      if (i + 1 >= argc) usageError("--" + name + " needs a value");
      value = argv[++i];
    }
    if (args.options.count(name)) usageError("--" + name + " is given twice");
    args.options[name] = *value;
  }
  if (!words.empty()) {
    args.command = words.front();
    args.positional.assign(words.begin() + 1, words.end());
  }
  return args;
}

void expectArguments(const Arguments& args, std::size_t min, std::size_t max,
                     const std::vector<std::string>& commandOptions) {
  for (const auto& [name, value] : args.options) {
    bool known = false;
    for (const auto& o : kGlobalOptions) known = known || o == name;
    for (const auto& o : commandOptions) known = known || o == name;
    if (!known) usageError(args.command + " takes no --" + name);
  }
  if (args.positional.size() < min)
    usageError(args.command + ": too few arguments (see mevro-cli " + args.command + " --help)");
  if (args.positional.size() > max)
    usageError(args.command + ": too many arguments (see mevro-cli " + args.command + " --help)");
}

std::optional<std::string> toFileText(const std::string& utf8) {
  std::string out;
  if (!encode(utf8, out)) return std::nullopt;
  return out;
}

Output::Output() : buffer_(new char[kCapacity]) {
  // Into a pipe, each write of a full buffer would otherwise wait for the reader to empty
  // the pipe's 64 KiB several times; a pipe as large as the buffer takes it at once. Where
  // the system does not allow that size the pipe stays as it is.
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode) &&
      ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) < static_cast<int>(kCapacity))
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(kCapacity));
}

char* Output::room(std::size_t n) {
  if (kCapacity - used_ < n) flush();
  return buffer_.get() + used_;
}

void Output::field(std::string_view raw) {
  // A Windows-1251 byte takes at most three bytes of UTF-8; a long field goes in pieces.
  constexpr std::size_t kPiece = kCapacity / 4;
  while (!raw.empty()) {
    const std::string_view piece = raw.substr(0, kPiece);
    raw.remove_prefix(piece.size());
    char* start = room(piece.size() * 3 + kDecodeSlack);
    // A tab inside a field would split it into two columns: it is shown as a blank.
    char* end = decodeInto(start, piece, ' ');
    used_ += static_cast<std::size_t>(end - start);
  }
}

void Output::row(std::initializer_list<std::string_view> rawFields) {
  bool first = true;
  for (const auto field : rawFields) {
    if (!first) {
      *room(1) = '\t';
      ++used_;
    }
    first = false;
    this->field(field);
  }
  *room(1) = '\n';
  ++used_;
}

void Output::line(const std::string& utf8) {
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, kCapacity);
    rest.remove_prefix(piece.size());
    std::memcpy(room(piece.size()), piece.data(), piece.size());
    used_ += piece.size();
  }
  *room(1) = '\n';
  ++used_;
}

void Output::flush() {
  if (used_ == 0) return;
  std::fwrite(buffer_.get(), 1, used_, stdout);
  used_ = 0;
}

namespace {

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

void JsonObject::key(std::string_view name) {
  if (text_.size() > 1) text_ += ',';
  appendJsonString(text_, name);
  text_ += ':';
}

JsonObject& JsonObject::raw(std::string_view name, std::string_view cp1251) { return text(name, decode(cp1251)); }

JsonObject& JsonObject::text(std::string_view name, std::string_view utf8) {
  key(name);
  appendJsonString(text_, utf8);
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, long long value) {
  key(name);
  text_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) {
  key(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::null(std::string_view name) {
  key(name);
  text_ += "null";
  return *this;
}

JsonObject recordObject(int section, std::string_view subsection, int position, std::string_view address,
                        std::string_view description, std::string_view date, std::string_view picture) {
  JsonObject o;
  o.number("section", section).raw("subsection", subsection).number("position", position);
  o.raw("address", address).raw("description", description);
  if (const auto iso = stampToIso8601(date))
    o.text("date", *iso);
  else
    o.null("date");
  if (picture.empty())
    o.null("picture");
  else
    o.raw("picture", picture);
  return o;
}

void JsonArray::add(const JsonObject& object) {
  if (pending_) {
    out_.line((opened_ ? "" : "[") + *pending_ + ",");
    opened_ = true;
  }
  pending_ = object.str();
}

void JsonArray::close() {
  if (!pending_) {
    out_.line("[]");
    return;
  }
  out_.line((opened_ ? "" : "[") + *pending_ + "]");
  pending_.reset();
  opened_ = false;
}

struct TerminalProgress::State {
  using Clock = std::chrono::steady_clock;
  std::string unit;
  Clock::time_point start = Clock::now();
  Clock::time_point last{};
  bool shown = false;
  // The latest report, shown at once or, when it came too soon after the last line, by
  // a later report or at the end.
  std::size_t done = 0;
  std::size_t total = 0;
  std::string what;
  bool pending = false;

  void report(std::size_t doneNow, std::size_t totalNow, std::string_view whatNow) {
    done = doneNow;
    total = totalNow;
    if (!whatNow.empty() || totalNow != 0) what = whatNow;
    pending = true;
    // A few lines a second are enough to read; the last one always shows.
    const bool finished = total != 0 && done >= total;
    if (shown && !finished && Clock::now() - last < std::chrono::milliseconds(200)) return;
    show();
  }

  void show() {
    const auto now = Clock::now();
    last = now;
    shown = true;
    pending = false;
    const double seconds = std::max(std::chrono::duration<double>(now - start).count(), 0.001);
    std::string line = "\rmevro-cli: " + std::to_string(done);
    if (total != 0) line += " of " + std::to_string(total);
    line +=
        " " + unit + ", " + std::to_string(static_cast<unsigned long long>(static_cast<double>(done) / seconds)) + "/s";
    if (!what.empty()) {
      // The end of a long path says most; it is cut at the start of a UTF-8 character.
      constexpr std::size_t kLongest = 50;
      std::size_t from = what.size() > kLongest ? what.size() - kLongest : 0;
      while (from < what.size() && (static_cast<unsigned char>(what[from]) & 0xC0) == 0x80) ++from;
      line += from ? " ..." : " ";
      line += std::string_view(what).substr(from);
    }
    line += "\033[K";  // clears what a longer line before left
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
};

TerminalProgress::TerminalProgress(std::string unit) {
  if (!isatty(STDERR_FILENO)) return;
  state_ = std::make_shared<State>();
  state_->unit = std::move(unit);
}

TerminalProgress::~TerminalProgress() {
  if (!state_) return;
  if (state_->pending) state_->show();
  if (state_->shown) std::fputs("\n", stderr);
}

Work TerminalProgress::work(std::stop_token stop) const {
  if (!state_) return Work(std::move(stop), {});
  return Work(
      std::move(stop), [state = state_](std::size_t done, std::size_t total) { state->report(done, total, {}); },
      [state = state_](std::string_view what, std::size_t done) { state->report(done, 0, what); });
}

std::string sectionLabel(const Catalogue& catalogue, int n) {
  std::string caption = catalogue.tabs.contains(n) ? decode(catalogue.tabs.caption(n)) : "";
  return std::to_string(n) + " \"" + caption + "\"";
}

Session::Session(const Arguments& args)
    : catalogue_(DataFolder(resolveDataFolder(args.option("data-dir"), std::getenv("MEVRO_DATA_DIR"),
                                              std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))),
      passwordFile_(args.option("password-file")),
      waitSeconds_(waitSeconds(args.option("wait"))) {}

void Session::open() {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder().root(), ec)) failure(missingFolderMessage(folder().root()));
  // A change cut short by a crash is finished before anything is read; that needs the
  // lock, which a writing command holds already. Temporaries that killed writes left are
  // removed too, but only when no other writer holds the lock (its own temporaries look
  // the same): a reading command does not wait for it.
  if (!lock_ && !recovered_) {
    const bool pending = !unfinishedChange(folder()).empty();
    if (pending || !leftoverTemporaries(folder()).empty()) {
      auto lock = pending ? FolderLock::acquire(folder().root(), kLockHolderCli, std::chrono::seconds(waitSeconds_))
                          : FolderLock::tryAcquire(folder().root(), kLockHolderCli);
      if (!lock.held() && pending)
        failure("a change of the data folder " + displayPath(folder().root()) + " is in progress; try again");
      // Held only while the folder is put right: reading needs no lock.
      if (lock.held()) recover();
    }
  }
  if (lock_ && !recovered_) recover();
  // Private copies of browser bookmarks that a killed import left in the temporary folder
  // (only this user's, of processes that have ended).
  (void)removeStaleBrowserCopies();
  if (const Outcome index = catalogue_.readSectionIndex(); !index) failure(index.message);
  // A missing mevro.ini leaves the defaults, which is all a command needs of it.
  (void)catalogue_.readSettings();
  readProtectionFile(catalogue_, generator_);
  catalogue_.section.replaceFromDisk({});
  catalogue_.section.clearModified();
}

void Session::lockForWriting() {
  const std::filesystem::path& root = folder().root();
  if (!isNewDataFolder(root)) {
    takeLock();
    return;
  }
  // A folder that is no catalogue yet (missing, empty, or a first run cut short) gets the
  // catalogue the window's first run makes, under the lock like any other change. The
  // index is written last, so a run cut short is simply made again by the next one.
  if (!createPrivateFolder(root)) failure(writeErrorMessage(root));
  takeLock();
  if (!isNewDataFolder(root)) return;  // another writer made it meanwhile
  if (const Outcome created = createFirstRunCatalogue(folder()); !created) failure(created.message);
  std::cerr << "mevro-cli: made a new catalogue in " << displayPath(root) << '\n';
}

void Session::takeLock() {
  lock_.emplace(FolderLock::acquire(folder().root(), kLockHolderCli, std::chrono::seconds(waitSeconds_)));
  if (!lock_->held()) {
    std::string message = lock_->message();
    if (lock_->state() == FolderLock::State::Busy && lock_->holder() != kLockHolderWindow)
      message += " (waited " + std::to_string(waitSeconds_) + " s; --wait SECONDS waits longer)";
    failure(message);
  }
}

void Session::recover() {
  recovered_ = true;
  const Recovery r = recoverDataFolder(folder());
  if (!r.ok) failure(r.message);
  if (!r.changeElsewhere.empty())
    std::cerr << "mevro-cli: an interrupted change made on another computer (" << r.changeElsewhere
              << ") is left for that computer to finish\n";
  if (!r.finishedChange.empty())
    std::cerr << "mevro-cli: " << (r.undone ? "undid" : "finished") << " an interrupted change of the data folder ("
              << r.finishedChange << ")\n";
}

int Session::resolveSection(const std::string& text) const {
  const int count = catalogue_.sectionCount();
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    if (const auto n = parseBoundedInt(text, 1, count)) return *n;
  }
  const auto raw = toFileText(text);
  int found = 0;
  if (raw) {
    for (int i = 1; i <= count; ++i) {
      if (catalogue_.tabs.caption(i) != *raw) continue;
      if (found) failure("several Sections are named \"" + text + "\"; give its number");
      found = i;
    }
  }
  if (!found) failure("no Section " + text + " (there are " + std::to_string(count) + ")");
  return found;
}

namespace {

[[noreturn]] void noSubsection(const Catalogue& catalogue, int n, const std::string& utf8) {
  failure("no Subsection \"" + utf8 + "\" in Section " + sectionLabel(catalogue, n));
}

}  // namespace

std::string Session::resolveSubsection(int n, const std::string& utf8) const {
  const auto raw = toFileText(utf8);
  if (raw)
    for (const auto& line : catalogue_.section.lines())
      if (isHeader(line) && headerName(line) == *raw) return *raw;
  noSubsection(catalogue_, n, utf8);
}

std::string Session::resolveSubsectionIn(std::string_view text, int n, const std::string& utf8) const {
  const auto raw = toFileText(utf8);
  bool found = false;
  if (raw) forEachHeaderLine(text, [&](std::string_view line) { found = found || headerName(line) == *raw; });
  if (!found) noSubsection(catalogue_, n, utf8);
  return *raw;
}

std::optional<std::string> Session::passwordFromFile() {
  if (!passwordFile_) return std::nullopt;
  keepPasswordsOutOfDumps();
  auto content = readInputFile(*passwordFile_);
  if (!content) failure(readErrorMessage(*passwordFile_));
  const WipedString whole(std::move(*content));
  // The password is the first line, without its line ending.
  const auto end = whole.get().find_first_of("\r\n");
  return whole.get().substr(0, end);
}

namespace {

// The terminal's settings while the password is asked, for the signal handler below.
termios savedTerminal{};

// Ctrl-C (or any ending signal) at the password prompt gives the terminal its echo back
// before the program ends as the signal says.
void restoreTerminalAndEnd(int sig) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

std::optional<std::string> Session::passwordFromTerminal(int n) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  keepPasswordsOutOfDumps();
  // Echo goes off before the prompt appears, so nothing typed after it is ever shown.
  const bool haveTerm = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  void (*previous[std::size(kEndingSignals)])(int) = {};
  if (haveTerm) {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      previous[i] = std::signal(kEndingSignals[i], restoreTerminalAndEnd);
    termios quiet = savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::cerr << "Section " << sectionLabel(catalogue_, n) << " is secret. Password: " << std::flush;
  std::string typed;
  const bool got = static_cast<bool>(std::getline(std::cin, typed));
  if (haveTerm) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) std::signal(kEndingSignals[i], previous[i]);
  }
  if (!got) {
    secureWipe(typed);
    return std::nullopt;
  }
  if (!typed.empty() && typed.back() == '\r') typed.pop_back();
  return typed;
}

bool Session::passwordOpens(const std::string& utf8) {
  auto raw = toFileText(utf8);
  if (!raw) return false;
  const WipedString typed(std::move(*raw));
  return checkTablePassword(folder(), generator_, SecretWords::from(catalogue_.prefs.options), typed.get());
}

void Session::requireAccess(int n) {
  if (!isSecret(n)) return;
  if (passwordAccepted_) {
    if (*passwordAccepted_) return;
    failure("In access refused !");
  }
  auto typed = passwordFromFile();
  if (!typed) typed = passwordFromTerminal(n);
  if (!typed)
    failure("Section " + sectionLabel(catalogue_, n) +
            " is secret: give the secret table's password with --password-file FILE");
  const WipedString password(std::move(*typed));
  passwordAccepted_ = passwordOpens(password.get());
  if (!*passwordAccepted_) failure("In access refused !");
}

bool Session::mayReadWithoutAsking(int n) {
  if (!isSecret(n)) return true;
  if (!passwordAccepted_) {
    auto typed = passwordFromFile();
    if (!typed) return false;
    const WipedString password(std::move(*typed));
    passwordAccepted_ = passwordOpens(password.get());
  }
  // A password that was given but is wrong is an error, not a reason to skip quietly.
  if (!*passwordAccepted_) failure("In access refused !");
  return true;
}

void Session::loadSection(int n) {
  catalogue_.section.setLocked(false);
  catalogue_.section.clearModified();
  if (const Outcome loaded = catalogue_.loadSection(n); !loaded) failure(loaded.message);
  catalogue_.currentSection = n;
}

SectionText Session::readSectionText(int n) const {
  const auto path = folder().sectionFile(n);
  auto text = SectionText::open(path);
  if (!text) failure(readErrorMessage(path));
  return std::move(*text);
}

std::string Session::sectionFileName(int n) const { return decode(folder().sectionFile(n).filename().string()); }

void openForWriting(Session& session) {
  session.lockForWriting();
  session.open();
}

SubsectionTarget openSubsectionForWriting(Session& session, const std::string& section, const std::string& subsection) {
  openForWriting(session);
  SubsectionTarget target;
  target.section = session.resolveSection(section);
  session.requireAccess(target.section);
  session.loadSection(target.section);
  target.subsection = session.resolveSubsection(target.section, subsection);
  return target;
}

void writeProtectionFlags(Session& session) {
  KeystreamGenerator generator;
  if (const Outcome written = writeProtectionFile(session.catalogue(), generator); !written)
    failure(written.message + " (the Section flags of section.rin could not follow the change)");
}

}  // namespace mevro::cli
