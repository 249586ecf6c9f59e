// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/storage/line_file.h"
#include "core/storage/record.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "Mevro journal 1";

enum class Phase { Apply1, Apply2, Undo2, Undo1 };

const char* phaseName(Phase p) {
  switch (p) {
    case Phase::Apply1: return "apply-1";
    case Phase::Apply2: return "apply-2";
    case Phase::Undo2: return "undo-2";
    case Phase::Undo1: return "undo-1";
  }
  return "";
}

std::optional<Phase> phaseFrom(std::string_view s) {
  for (Phase p : {Phase::Apply1, Phase::Apply2, Phase::Undo2, Phase::Undo1})
    if (s == phaseName(p)) return p;
  return std::nullopt;
}

// The journal as read back: only what recovery needs (no contents: they are in stages).
struct Entry {
  char kind;  // 'a' aside, 'p' place, 'w' write
  std::string stage;
  std::string name;
  std::string backup;
};
struct Journal {
  std::string description;
  Phase phase = Phase::Apply1;
  std::vector<Entry> entries;
  ComputerId origin;  // the computer (and its boot) that wrote it; empty in older journals
};

// An identifier as /etc/machine-id and boot_id hold it: hex digits and dashes, one line.
std::string idFrom(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789abcdefABCDEF-") != std::string_view::npos)
    return {};
  return std::string(text);
}

std::string idInFile(const char* path) {
  const auto text = readFile(path);
  return text ? idFrom(*text) : std::string();
}

bool isStageName(std::string_view s) {
  const std::string prefix = std::string(kJournalFileName) + ".";
  return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix &&
         s.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

bool isPlainName(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

// A journal can only ever name files of the data folder itself, and pictures of its
// image folder ("image/<name>").
bool isBareName(std::string_view s) {
  const auto slash = s.find('/');
  if (slash == std::string_view::npos) return isPlainName(s);
  std::string folder(s.substr(0, slash));
  for (char& c : folder)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return folder == "image" && isPlainName(s.substr(slash + 1));
}

std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return text;
}

std::string journalText(const Journal& j) {
  Lines lines{std::string(kMagic), "about\t" + oneLine(j.description), std::string("phase\t") + phaseName(j.phase)};
  if (!j.origin.machine.empty()) lines.push_back("machine\t" + j.origin.machine);
  if (!j.origin.boot.empty()) lines.push_back("boot\t" + j.origin.boot);
  for (const auto& e : j.entries) {
    std::string line = std::string(e.kind == 'a'   ? "aside"
                                   : e.kind == 'p' ? "place"
                                                   : "write") +
                       "\t" + e.stage + "\t" + e.name;
    if (e.kind == 'w') line += "\t" + e.backup;
    lines.push_back(std::move(line));
  }
  return joinLines(lines);
}

std::optional<Journal> parseJournal(std::string_view text) {
  const Lines lines = splitLines(text);
  if (lines.size() < 3 || lines[0] != kMagic) return std::nullopt;
  Journal j;
  bool havePhase = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const auto f = splitTabs(lines[i]);
    if (f[0] == "about" && f.size() == 2) {
      j.description = f[1];
    } else if (f[0] == "phase" && f.size() == 2) {
      const auto p = phaseFrom(f[1]);
      if (!p) return std::nullopt;
      j.phase = *p;
      havePhase = true;
    } else if ((f[0] == "machine" || f[0] == "boot") && f.size() == 2) {
      const std::string id = idFrom(f[1]);
      if (id.empty()) return std::nullopt;
      (f[0] == "machine" ? j.origin.machine : j.origin.boot) = id;
    } else if ((f[0] == "aside" || f[0] == "place") && f.size() == 3) {
      if (!isStageName(f[1]) || !isBareName(f[2])) return std::nullopt;
      j.entries.push_back({f[0][0], f[1], f[2], {}});
    } else if (f[0] == "write" && f.size() == 4) {
      if (!isStageName(f[1]) || !isBareName(f[2]) || (!f[3].empty() && !isStageName(f[3]))) return std::nullopt;
      j.entries.push_back({'w', f[1], f[2], f[3]});
    } else {
      return std::nullopt;
    }
  }
  if (!havePhase) return std::nullopt;
  return j;
}

// A journal another computer wrote: only that computer finishes it. One that does not say
// (older), or a computer that cannot tell its own id, counts as this computer's.
bool writtenElsewhere(const Journal& j) {
  const std::string here = thisComputer().machine;
  return !j.origin.machine.empty() && !here.empty() && j.origin.machine != here;
}

std::optional<Journal> readJournal(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  // Recovery reads nothing but a plain file under the journal's name.
  const auto text = S_ISREG(st.st_mode) ? readFile(path) : std::nullopt;
  return text ? parseJournal(*text) : std::nullopt;
}

// The options of the change's own files (the journal, the stages): a link planted under
// such a name is replaced, never written through.
WriteOptions changeFile(WriteOptions options) {
  options.followLink = false;
  return options;
}

// Where the names of a change are on disk. The renames run inside the real data folder
// (its path with every link resolved) and never through a symbolic link: a name stands
// directly in the folder, or in its picture folder (image/, in whatever letter case) when
// that is a real folder of it. A file under a name may itself be a link (a linked data
// file): a rename moves the link, never what it points to.
class FolderNames {
 public:
  explicit FolderNames(const fs::path& root) {
    std::error_code ec;
    real_ = fs::canonical(root, ec);
    if (ec) real_.clear();
  }
  bool found() const { return !real_.empty(); }
  fs::path root() const { return real_; }
  fs::path at(const std::string& name) const { return real_ / name; }

  // The first name of `j` that a rename must not go through, or nullopt when every one is
  // safe. `stages` checks the stage files too (recovery; a running change writes its own).
  std::optional<std::string> refused(const Journal& j, bool stages) const {
    for (const auto& e : j.entries) {
      if (!safeName(e.name)) return e.name;
      if (!stages) continue;
      // A set-aside file may be a link; new contents and copies are files the change wrote.
      if (!safeFile(e.stage, e.kind != 'w')) return e.stage;
      if (!e.backup.empty() && !safeFile(e.backup, false)) return e.backup;
    }
    return std::nullopt;
  }

 private:
  // What may stand under a name that is renamed: nothing, a file or (when allowed) a link.
  bool safeFile(const std::string& name, bool linkAllowed) const {
    struct stat st {};
    if (::lstat(at(name).c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) || (linkAllowed && S_ISLNK(st.st_mode));
  }
  bool safeName(const std::string& name) const {
    if (!isBareName(name)) return false;
    if (const auto slash = name.find('/'); slash != std::string::npos) {
      struct stat st {};
      const fs::path dir = at(name.substr(0, slash));
      if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    return safeFile(name, true);
  }

  fs::path real_;
};

// Runs the phases of a journal from the one it names; every step looks at the disk first,
// so running a phase again after a crash does only what is left. Returns the path of the
// file whose step failed, or empty.
class Runner {
 public:
  Runner(const DataFolder& folder, const FolderNames& names, FileAccess& io, Journal& journal)
      : folder_(folder), names_(names), io_(io), j_(journal) {}

  // The path of a name for the file system, and as shown in messages.
  fs::path at(const std::string& name) const { return names_.at(name); }
  fs::path shown(const std::string& name) const { return folder_.root() / name; }
  bool exists(const std::string& name) { return io_.exists(at(name)); }
  bool rename(const std::string& from, const std::string& to) { return io_.rename(at(from), at(to)); }

  bool saveJournal() {
    if (!io_.write(at(std::string(kJournalFileName)), journalText(j_), changeFile(ownerOnlyWrite()))) return false;
    io_.syncFolder(names_.root());
    return true;
  }
  bool setPhase(Phase p) {
    const Phase before = j_.phase;
    j_.phase = p;
    if (saveJournal()) return true;
    j_.phase = before;
    return false;
  }

  // Step 3: set aside. Nothing has been placed yet, so a name that still exists holds
  // the file's own content.
  fs::path apply1() {
    for (const auto& e : j_.entries) {
      if (e.kind != 'a' || exists(e.stage) || !exists(e.name)) continue;
      if (!rename(e.name, e.stage)) return shown(e.name);
    }
    io_.syncFolder(names_.root());
    return {};
  }
  // Step 4: place, in order. A stage that is gone has been placed already.
  fs::path apply2() {
    for (const auto& e : j_.entries) {
      if (e.kind == 'a' || !exists(e.stage)) continue;
      if (!rename(e.stage, e.name)) return shown(e.name);
    }
    io_.syncFolder(names_.root());
    return {};
  }
  // Undoing step 4, last placed first: a target that holds its new content (its stage is
  // gone) gives it back to the stage; a replaced file takes its old content back.
  fs::path undo2() {
    for (auto it = j_.entries.rbegin(); it != j_.entries.rend(); ++it) {
      const auto& e = *it;
      if (e.kind == 'a') continue;
      if (e.kind == 'w' && !e.backup.empty()) {
        if (exists(e.backup) && !rename(e.backup, e.name)) return shown(e.name);
      } else if (!exists(e.stage) && exists(e.name)) {
        if (!rename(e.name, e.stage)) return shown(e.name);
      }
    }
    io_.syncFolder(names_.root());
    return {};
  }
  // Undoing step 3: every set-aside file takes its name back.
  fs::path undo1() {
    for (auto it = j_.entries.rbegin(); it != j_.entries.rend(); ++it) {
      const auto& e = *it;
      if (e.kind != 'a' || !exists(e.stage) || exists(e.name)) continue;
      if (!rename(e.stage, e.name)) return shown(e.name);
    }
    io_.syncFolder(names_.root());
    return {};
  }
  // The stages left (dropped files, unused contents, copies for undo), then the journal.
  bool cleanUp() {
    bool ok = true;
    for (const auto& e : j_.entries) {
      ok = io_.remove(at(e.stage)) && ok;
      if (!e.backup.empty()) ok = io_.remove(at(e.backup)) && ok;
    }
    if (!ok) return false;
    if (!io_.remove(at(std::string(kJournalFileName)))) return false;
    io_.syncFolder(names_.root());
    return true;
  }

  // Runs from the journal's phase to the end. `failed` names the file whose step failed;
  // `changed` tells whether the steps had all been done and only the cleaning up failed.
  struct Outcome {
    fs::path failed;
    bool stepsDone = false;
  };
  Outcome finish() {
    fs::path failed;
    switch (j_.phase) {
      case Phase::Apply1:
        if (!(failed = apply1()).empty()) return {failed};
        if (!setPhase(Phase::Apply2)) return {shown(std::string(kJournalFileName))};
        [[fallthrough]];
      case Phase::Apply2:
        if (!(failed = apply2()).empty()) return {failed};
        break;
      case Phase::Undo2:
        if (!(failed = undo2()).empty()) return {failed};
        if (!setPhase(Phase::Undo1)) return {shown(std::string(kJournalFileName))};
        [[fallthrough]];
      case Phase::Undo1:
        if (!(failed = undo1()).empty()) return {failed};
        break;
    }
    if (!cleanUp()) return {shown(std::string(kJournalFileName)), true};
    return {};
  }

 private:
  const DataFolder& folder_;
  const FolderNames& names_;
  FileAccess& io_;
  Journal& j_;
};

bool isOurTemporaryBase(std::string_view base, std::string_view folder) {
  // A stage of a change, and a picture (the folder holds nothing else of the program's).
  if (folder.empty() && isStageName(base)) return true;
  if (folder == "image") return base[0] != '.' && isSafePictureName(base);
  std::string lower(base);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  auto endsWith = [&](std::string_view s) {
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  if (folder == "language") return endsWith(".lng");
  if (folder == "brw") return endsWith(".brw");
  static constexpr std::string_view kNames[] = {"label.son",   "mevro.ini",  "mevrocmd.ini",  "nast.rin",
                                                "section.rin", "secret.txt", "temp.url",      "tmp.bmp",
                                                "report.htm",  "report.txt", ".mevro-journal"};
  for (auto n : kNames)
    if (lower == n) return true;
  // Vkl<N>.raz and the scratch name Vklx.raz.
  if (lower.size() > 7 && lower.compare(0, 3, "vkl") == 0 && endsWith(".raz")) {
    const std::string_view middle = std::string_view(lower).substr(3, lower.size() - 7);
    return middle == "x" || middle.find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

// ".<name>.XXXXXX": what the safe write leaves when it is killed before its rename.
bool isSafeWriteTemporary(const std::string& file, std::string_view folder) {
  if (file.size() < 9 || file[0] != '.') return false;
  const std::string_view suffix = std::string_view(file).substr(file.size() - 7);
  if (suffix[0] != '.') return false;
  for (char c : suffix.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return isOurTemporaryBase(std::string_view(file).substr(1, file.size() - 8), folder);
}

}  // namespace

FolderChange::FolderChange(const DataFolder& folder, std::string description)
    : folder_(folder), description_(std::move(description)) {}

std::string FolderChange::nextStage() { return std::string(kJournalFileName) + "." + std::to_string(++stages_); }

FolderChange::Aside FolderChange::setAside(std::string name) {
  items_.push_back({Item::Kind::Aside, nextStage(), std::move(name), {}, {}, {}, {}});
  return items_.size() - 1;
}

void FolderChange::place(Aside file, std::string target) {
  items_.push_back({Item::Kind::Place, items_.at(file).stage, std::move(target), {}, {}, {}, {}});
}

void FolderChange::write(std::string target, std::string content, const WriteOptions& options) {
  items_.push_back({Item::Kind::Write, nextStage(), std::move(target), {}, std::move(content), options, {}});
}

void FolderChange::copy(std::string target, fs::path source, const WriteOptions& options) {
  items_.push_back({Item::Kind::Write, nextStage(), std::move(target), {}, {}, options, std::move(source)});
}

FolderChange::Result FolderChange::run(FileAccess& io) {
  const fs::path root = folder_.root();
  const fs::path journalPath = root / std::string(kJournalFileName);
  if (io.exists(journalPath)) {
    if (const auto waiting = readJournal(journalPath); waiting && writtenElsewhere(*waiting))
      return {State::Undone, "An unfinished change made on another computer (machine " + waiting->origin.machine +
                                 ") is waiting there to be finished (" + displayPath(journalPath) +
                                 "); once that computer has opened the folder and the sync is done, try again"};
    return {State::Undone, "An unfinished change of the data folder is waiting to be finished (" +
                               displayPath(journalPath) + "); open the folder again"};
  }
  Journal journal;
  journal.description = description_;
  journal.origin = thisComputer();
  for (const auto& item : items_)
    journal.entries.push_back({item.kind == Item::Kind::Aside   ? 'a'
                               : item.kind == Item::Kind::Place ? 'p'
                                                                : 'w',
                               item.stage,
                               item.name,
                               {}});
  // Every rename stays inside the real data folder: a name behind a link is not changed.
  const FolderNames names(root);
  if (!names.found()) return {State::Undone, writeErrorMessage(root)};
  if (const auto refused = names.refused(journal, false)) return {State::Undone, writeErrorMessage(root / *refused)};

  std::vector<std::string> written;
  auto abandonWith = [&](std::string message) {
    for (const auto& s : written) io.remove(names.at(s));
    return Result{State::Undone, std::move(message)};
  };
  auto abandon = [&](const fs::path& failed) { return abandonWith(writeErrorMessage(failed)); };
  auto setAsideName = [&](const std::string& name) {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Item& i) { return i.kind == Item::Kind::Aside && i.name == name; });
  };

  // 1. Prepare: new contents and, for a target replaced in place, a copy of the old one.
  // New content takes the permissions of the file it replaces, as a rewrite in place would.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.kind != Item::Kind::Write) continue;
    WriteOptions options = changeFile(item.options);
    if (!item.source.empty()) {
      if (onCopy_ && !onCopy_(item.name)) return abandonWith({});
      // A copy never replaces a file: its target was free when the change was planned.
      if (io.exists(names.at(item.name))) return abandon(root / item.name);
      const auto bytes = io.read(item.source);
      if (!bytes) return abandonWith(readErrorMessage(item.source));
      if (!io.write(names.at(item.stage), *bytes, options)) return abandon(root / item.name);
      written.push_back(item.stage);
      continue;
    }
    const bool replaced = !setAsideName(item.name) && io.exists(names.at(item.name));
    struct stat target {};
    if (replaced && !options.ownerOnly && ::stat(names.at(item.name).c_str(), &target) == 0)
      options.newFilePerms = static_cast<fs::perms>(target.st_mode & 07777);
    if (!io.write(names.at(item.stage), item.content, options)) return abandon(root / item.name);
    written.push_back(item.stage);
    if (replaced) {
      const auto old = io.read(names.at(item.name));
      item.backup = nextStage();
      if (!old || !io.write(names.at(item.backup), *old, options)) return abandon(root / item.name);
      written.push_back(item.backup);
      journal.entries[i].backup = item.backup;
    }
  }

  // 2. Commit.
  Runner runner(folder_, names, io, journal);
  if (!runner.saveJournal()) {
    io.remove(names.at(std::string(kJournalFileName)));
    return abandon(journalPath);
  }

  // 3 and 4, and the cleaning up. Stages and a journal that could not be removed after
  // the change went through are removed by the next opener.
  const Runner::Outcome outcome = runner.finish();
  if (outcome.failed.empty() || outcome.stepsDone) return {};
  const std::string message = "Error write " + displayPath(outcome.failed);
  const std::string later = " (the next start in this data folder completes it)";
  // Undo what was done. The journal must say so first, or a crash during the undoing
  // would be finished in the wrong direction; when it cannot, the change stays to be
  // finished by the next opener.
  const Phase undo = journal.phase == Phase::Apply1 ? Phase::Undo1 : Phase::Undo2;
  if (!runner.setPhase(undo)) return {State::Done, message + later, true};
  const Runner::Outcome undone = runner.finish();
  if (!undone.failed.empty() && !undone.stepsDone) return {State::Undone, message + later, true};
  return {State::Undone, message, false};
}

ComputerId thisComputer() {
  // Read once: neither changes while the program runs.
  static const ComputerId here = [] {
    ComputerId id;
    id.machine = idInFile("/etc/machine-id");
    if (id.machine.empty()) id.machine = idInFile("/var/lib/dbus/machine-id");
    id.boot = idInFile("/proc/sys/kernel/random/boot_id");
    return id;
  }();
  return here;
}

std::string unfinishedChange(const DataFolder& folder) {
  const fs::path path = folder.root() / std::string(kJournalFileName);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  const auto journal = readJournal(path);
  if (!journal) return "(unreadable)";
  return journal->description.empty() ? std::string("(no description)") : journal->description;
}

std::string unfinishedChangeElsewhere(const DataFolder& folder) {
  const auto journal = readJournal(folder.root() / std::string(kJournalFileName));
  return journal && writtenElsewhere(*journal) ? journal->origin.machine : std::string();
}

std::vector<std::string> leftoverTemporaries(const DataFolder& folder) {
  std::vector<std::string> found;
  const bool journal = !unfinishedChange(folder).empty();
  for (const char* kind : {"", "language", "brw", "image"}) {
    // A folder of the data folder in whatever letter case, and only a real one: nothing is
    // ever removed through a link.
    const fs::path dir = *kind ? findIgnoringCase(folder.root(), kind) : folder.root();
    const std::string prefix = *kind ? dir.filename().string() + "/" : std::string();
    struct stat st {};
    if (*kind && (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) continue;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name[0] != '.') continue;  // every temporary and stage name starts with a dot
      // The stages of a change that is waiting to be finished are not leftovers.
      const bool ours = isSafeWriteTemporary(name, kind) || (!*kind && !journal && isStageName(name));
      std::error_code tec;
      if (ours && (it->is_regular_file(tec) || it->is_symlink(tec))) found.push_back(prefix + name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

Recovery recoverDataFolder(const DataFolder& folder, FileAccess& io) {
  return recoverDataFolder(folder, LanguageTable{}, io);
}

Recovery recoverDataFolder(const DataFolder& folder, const LanguageTable& language, FileAccess& io) {
  Recovery r;
  const fs::path journalPath = folder.root() / std::string(kJournalFileName);
  if (io.exists(journalPath)) {
    // The journal is a file the program wrote: anything else under its name (a link, a
    // FIFO) is not read, and nothing it could say is done.
    struct stat st {};
    const bool plainFile = ::lstat(journalPath.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    const auto text = plainFile ? io.read(journalPath) : std::nullopt;
    auto journal = text ? parseJournal(*text) : std::nullopt;
    if (!journal) {
      r.ok = false;
      r.message = textWith(language, Text::UnreadableChange, {displayPath(journalPath)});
      return r;
    }
    // Another computer's change, brought by a sync tool: that computer finishes it. Its
    // journal and stages stay as they are; so do the temporaries, which may be its too.
    if (writtenElsewhere(*journal)) {
      r.changeElsewhere = journal->description.empty() ? std::string("(no description)") : journal->description;
      return r;
    }
    // Nothing is renamed unless every name of the change lies inside the real data folder.
    const FolderNames names(folder.root());
    const auto refused = names.found() ? names.refused(*journal, true) : std::optional<std::string>("");
    if (refused) {
      r.ok = false;
      r.message = textWith(language, Text::UnfinishedChange,
                           {journal->description, displayPath(folder.root() / *refused) +
                                                      " is outside the data folder, behind a symbolic link, or no "
                                                      "plain file; nothing was changed (" +
                                                      displayPath(journalPath) + ")"});
      return r;
    }
    const bool undoing = journal->phase == Phase::Undo1 || journal->phase == Phase::Undo2;
    Runner runner(folder, names, io, *journal);
    if (const auto outcome = runner.finish(); !outcome.failed.empty()) {
      r.ok = false;
      r.message = textWith(language, Text::UnfinishedChange, {journal->description, writeErrorMessage(outcome.failed)});
      return r;
    }
    r.finishedChange = journal->description;
    r.undone = undoing;
  }
  for (const auto& name : leftoverTemporaries(folder))
    if (io.remove(folder.root() / name)) r.removedLeftovers.push_back(name);
  return r;
}

}  // namespace mevro
