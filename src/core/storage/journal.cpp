#include "core/storage/journal.h"

#include <algorithm>
#include <optional>

#include "core/storage/line_file.h"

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
};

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
  for (const auto& e : j.entries) {
    std::string line = std::string(e.kind == 'a' ? "aside" : e.kind == 'p' ? "place" : "write") + "\t" + e.stage +
                       "\t" + e.name;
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

// Runs the phases of a journal from the one it names; every step looks at the disk first,
// so running a phase again after a crash does only what is left. Returns the path of the
// file whose step failed, or empty.
class Runner {
 public:
  Runner(const DataFolder& folder, FileAccess& io, Journal& journal) : folder_(folder), io_(io), j_(journal) {}

  fs::path at(const std::string& name) const { return folder_.root() / name; }
  bool exists(const std::string& name) { return io_.exists(at(name)); }
  bool rename(const std::string& from, const std::string& to) { return io_.rename(at(from), at(to)); }

  bool saveJournal() {
    if (!io_.write(at(std::string(kJournalFileName)), journalText(j_), ownerOnlyWrite())) return false;
    io_.syncFolder(folder_.root());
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
      if (!rename(e.name, e.stage)) return at(e.name);
    }
    io_.syncFolder(folder_.root());
    return {};
  }
  // Step 4: place, in order. A stage that is gone has been placed already.
  fs::path apply2() {
    for (const auto& e : j_.entries) {
      if (e.kind == 'a' || !exists(e.stage)) continue;
      if (!rename(e.stage, e.name)) return at(e.name);
    }
    io_.syncFolder(folder_.root());
    return {};
  }
  // Undoing step 4, last placed first: a target that holds its new content (its stage is
  // gone) gives it back to the stage; a replaced file takes its old content back.
  fs::path undo2() {
    for (auto it = j_.entries.rbegin(); it != j_.entries.rend(); ++it) {
      const auto& e = *it;
      if (e.kind == 'a') continue;
      if (e.kind == 'w' && !e.backup.empty()) {
        if (exists(e.backup) && !rename(e.backup, e.name)) return at(e.name);
      } else if (!exists(e.stage) && exists(e.name)) {
        if (!rename(e.name, e.stage)) return at(e.name);
      }
    }
    io_.syncFolder(folder_.root());
    return {};
  }
  // Undoing step 3: every set-aside file takes its name back.
  fs::path undo1() {
    for (auto it = j_.entries.rbegin(); it != j_.entries.rend(); ++it) {
      const auto& e = *it;
      if (e.kind != 'a' || !exists(e.stage) || exists(e.name)) continue;
      if (!rename(e.stage, e.name)) return at(e.name);
    }
    io_.syncFolder(folder_.root());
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
    io_.syncFolder(folder_.root());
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
        if (!setPhase(Phase::Apply2)) return {at(std::string(kJournalFileName))};
        [[fallthrough]];
      case Phase::Apply2:
        if (!(failed = apply2()).empty()) return {failed};
        break;
      case Phase::Undo2:
        if (!(failed = undo2()).empty()) return {failed};
        if (!setPhase(Phase::Undo1)) return {at(std::string(kJournalFileName))};
        [[fallthrough]];
      case Phase::Undo1:
        if (!(failed = undo1()).empty()) return {failed};
        break;
    }
    if (!cleanUp()) return {at(std::string(kJournalFileName)), true};
    return {};
  }

 private:
  const DataFolder& folder_;
  FileAccess& io_;
  Journal& j_;
};

bool isOurTemporaryBase(std::string_view base, std::string_view folder) {
  std::string lower(base);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  auto endsWith = [&](std::string_view s) {
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  if (folder == "language") return endsWith(".lng");
  if (folder == "brw") return endsWith(".brw");
  static constexpr std::string_view kNames[] = {"label.son", "mevro.ini", "mevrocmd.ini", "nast.rin",
                                                "section.rin", "secret.txt", "temp.url",  "tmp.bmp",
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
  if (io.exists(journalPath))
    return {State::Undone, "An unfinished change of the data folder is waiting to be finished (" +
                               displayPath(journalPath) + "); open the folder again"};
  Journal journal;
  journal.description = description_;
  std::vector<std::string> written;
  auto abandonWith = [&](std::string message) {
    for (const auto& s : written) io.remove(root / s);
    return Result{State::Undone, std::move(message)};
  };
  auto abandon = [&](const fs::path& failed) { return abandonWith(writeErrorMessage(failed)); };
  auto setAsideName = [&](const std::string& name) {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Item& i) { return i.kind == Item::Kind::Aside && i.name == name; });
  };

  // 1. Prepare: new contents and, for a target replaced in place, a copy of the old one.
  for (auto& item : items_) {
    if (item.kind == Item::Kind::Write && !item.source.empty()) {
      if (onCopy_ && !onCopy_(item.name)) return abandonWith({});
      // A copy never replaces a file: its target was free when the change was planned.
      if (io.exists(root / item.name)) return abandon(root / item.name);
      const auto bytes = io.read(item.source);
      if (!bytes) return abandonWith(readErrorMessage(item.source));
      if (!io.write(root / item.stage, *bytes, item.options)) return abandon(root / item.name);
      written.push_back(item.stage);
    } else if (item.kind == Item::Kind::Write) {
      if (!io.write(root / item.stage, item.content, item.options)) return abandon(root / item.name);
      written.push_back(item.stage);
      if (!setAsideName(item.name) && io.exists(root / item.name)) {
        const auto old = io.read(root / item.name);
        item.backup = nextStage();
        if (!old || !io.write(root / item.backup, *old, item.options)) return abandon(root / item.name);
        written.push_back(item.backup);
      }
    }
    journal.entries.push_back({item.kind == Item::Kind::Aside   ? 'a'
                               : item.kind == Item::Kind::Place ? 'p'
                                                                : 'w',
                               item.stage, item.name, item.backup});
  }

  // 2. Commit.
  Runner runner(folder_, io, journal);
  if (!runner.saveJournal()) {
    io.remove(journalPath);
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

std::string unfinishedChange(const DataFolder& folder) {
  const fs::path path = folder.root() / std::string(kJournalFileName);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return {};
  const auto text = readFile(path);
  const auto journal = text ? parseJournal(*text) : std::nullopt;
  if (!journal) return "(unreadable)";
  return journal->description.empty() ? std::string("(no description)") : journal->description;
}

std::vector<std::string> leftoverTemporaries(const DataFolder& folder) {
  std::vector<std::string> found;
  const bool journal = !unfinishedChange(folder).empty();
  for (const char* sub : {"", "language", "brw"}) {
    const fs::path dir = *sub ? folder.root() / sub : folder.root();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::error_code tec;
      if (!it->is_regular_file(tec) && !it->is_symlink(tec)) continue;
      // The stages of a change that is waiting to be finished are not leftovers.
      const bool ours = isSafeWriteTemporary(name, sub) || (!*sub && !journal && isStageName(name));
      if (ours) found.push_back(*sub ? std::string(sub) + "/" + name : name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

Recovery recoverDataFolder(const DataFolder& folder, FileAccess& io) { return recoverDataFolder(folder, LanguageTable{}, io); }

Recovery recoverDataFolder(const DataFolder& folder, const LanguageTable& language, FileAccess& io) {
  Recovery r;
  const fs::path journalPath = folder.root() / std::string(kJournalFileName);
  if (io.exists(journalPath)) {
    const auto text = io.read(journalPath);
    auto journal = text ? parseJournal(*text) : std::nullopt;
    if (!journal) {
      r.ok = false;
      r.message = textWith(language, Text::UnreadableChange, {displayPath(journalPath)});
      return r;
    }
    const bool undoing = journal->phase == Phase::Undo1 || journal->phase == Phase::Undo2;
    Runner runner(folder, io, *journal);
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
