// SPDX-License-Identifier: GPL-3.0-or-later
// Section operations cut short at every step: each file access of new, delete, move, the
// merger and loading another data folder (its Sections and pictures) fails in turn (the
// operation then reports an error), or the program stops there as a kill would, and the recovery that the next start
// runs may itself be stopped at any of its steps. Afterwards the folder equals, byte for byte, the folder before or
// after the operation, and at no moment does a number hold a secret Section's records under a flag that reads as open.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "core/editing/section_ops.h"
#include "core/exchange/load_from.h"
#include "core/exchange/merger.h"
#include "core/secret/protection.h"
#include "core/storage/journal.h"
#include "section_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace mevro;

namespace {

struct Crash {};

// The file system without flushing to disk: what a crash of the program (not of the
// machine) leaves is the same, and hundreds of runs stay quick.
class QuickIo : public FileAccess {
 public:
  bool write(const fs::path& p, std::string_view c, const WriteOptions&) override {
    const fs::path tmp = p.string() + ".quick";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(c.data(), static_cast<std::streamsize>(c.size()));
      if (!out) return false;
    }
    return FileAccess::rename(tmp, p);
  }
  bool syncFolder(const fs::path&) override { return true; }
};

// Counts every file access; fails the `failAt`-th one or stops the program (throws) at
// the `crashAt`-th one.
class StepIo : public QuickIo {
 public:
  int failAt = 0;
  int crashAt = 0;
  int calls = 0;

  std::optional<std::string> read(const fs::path& p) override {
    if (!step()) return std::nullopt;
    return FileAccess::read(p);
  }
  bool write(const fs::path& p, std::string_view c, const WriteOptions& o) override {
    return step() && QuickIo::write(p, c, o);
  }
  bool rename(const fs::path& from, const fs::path& to) override { return step() && FileAccess::rename(from, to); }
  bool remove(const fs::path& p) override { return step() && FileAccess::remove(p); }
  bool exists(const fs::path& p) override {
    step();
    return FileAccess::exists(p);
  }
  bool syncFolder(const fs::path& f) override {
    step();
    return QuickIo::syncFolder(f);
  }

 private:
  bool step() {
    ++calls;
    if (calls == crashAt) throw Crash{};
    return calls != failAt;
  }
};

using Snapshot = std::map<std::string, std::string>;

struct Op {
  const char* name;
  std::function<EditResult(Catalogue&, FileAccess&)> run;
};

class SectionCrash : public mevro::testing::SectionFolder {
 protected:
  // Four Sections; B and D are secret, and section.rin says so. The folder is emptied first.
  void openFour() {
    fs::remove_all(root);
    fs::create_directory(root);
    QuickIo io;
    const char* files[][2] = {{"Label.son", " 4\r\nA\r\nB\r\nC\r\nD\r\n"},
                              {"Vkl1.raz", "#a\r\nhttp://a*01-01-2020 10:00:00**a\r\n"},
                              {"Vkl2.raz", "#b\r\nhttp://secret-b*01-01-2020 10:00:00**b\r\n"},
                              {"Vkl3.raz", "#c\r\n"},
                              {"Vkl4.raz", "#d\r\nhttp://secret-d*01-01-2020 10:00:00**d\r\n"}};
    for (const auto& f : files) ASSERT_TRUE(io.write(root / f[0], f[1], {}));
    // A picture of ours that one of the other folder's pictures must not replace.
    fs::create_directory(root / "image");
    ASSERT_TRUE(io.write(root / "image/p.jpg", "ours", {}));
    cat = std::make_unique<Catalogue>(DataFolder(root));
    ASSERT_TRUE(cat->readSectionIndex().ok);
    ASSERT_TRUE(cat->loadSection(1).ok);
    cat->tabs.setProtectionFlags({"0", "1", "0", "1"});
    KeystreamGenerator generator;
    ASSERT_TRUE(io.write(root / "section.rin",
                         protectionFileText(cat->tabs.protectionFlags(), cat->prefs.options, generator), {}));
  }

  // The files of the data folder and of its image folder.
  Snapshot snapshot() const {
    Snapshot s;
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_regular_file()) s[e.path().filename().string()] = *readFile(e.path());
    for (const auto& e : fs::directory_iterator(root / "image"))
      if (e.is_regular_file()) s["image/" + e.path().filename().string()] = *readFile(e.path());
    return s;
  }

  // No Section file holds a secret Section's records (alone or merged with others) while
  // section.rin calls it open.
  void expectSecretsProtected(const std::string& when) const {
    KeystreamGenerator generator;
    const Lines flags = readProtectionFlags(DataFolder(root), generator, "Vorkelmas").value_or(Lines{});
    for (int n = 1; n <= 6; ++n) {
      const auto content = readFile(file(n));
      if (!content || content->find("http://secret-") == std::string::npos) continue;
      const bool flagged = static_cast<std::size_t>(n) <= flags.size() && flags[static_cast<std::size_t>(n - 1)] == "1";
      EXPECT_TRUE(flagged) << when << ": Vkl" << n << ".raz holds a secret Section under an open flag";
    }
  }

  struct CleanRun {
    Snapshot before;
    Snapshot after;
    int steps;
  };
  // One run where nothing fails gives the folder before and after, and the number of
  // file accesses.
  CleanRun cleanRun(const Op& op) {
    openFour();
    CleanRun r{snapshot(), {}, 0};
    StepIo counter;
    EXPECT_TRUE(op.run(*cat, counter).changed) << op.name;
    r.after = snapshot();
    r.steps = counter.calls;
    return r;
  }

  QuickIo quick;
};

// Another data folder to load: an open Section, a secret one (its section.rin says so)
// and pictures, one of them with the name of one of ours.
const fs::path& otherFolder() {
  static const mevro::test::TempDir other("mevro-other");
  static const bool written = [] {
    other.write("Label.son", " 2\r\nX\r\nY\r\n");
    other.write("Vkl1.raz", "#x\r\nhttp://x*01-01-2020 10:00:00*p.jpg*x\r\n");
    other.write("Vkl2.raz", "#y\r\nhttp://secret-y*01-01-2020 10:00:00*q.jpg*y\r\n");
    other.write("image/p.jpg", "jpeg");
    other.write("image/q.jpg", "jpeg q");
    other.write("image/r.jpg", "jpeg r");
    Catalogue theirs{DataFolder(other.path())};
    theirs.prefs.options.fillMissing();
    KeystreamGenerator generator;
    other.write("section.rin", protectionFileText({"0", "1"}, theirs.prefs.options, generator));
    return true;
  }();
  (void)written;
  return other.path();
}

const std::vector<Op>& operations() {
  static const std::vector<Op> ops = {
      {"new Section", [](Catalogue& c, FileAccess& io) { return newSection(c, "E", io); }},
      {"delete Section 2 of 4", [](Catalogue& c, FileAccess& io) { return deleteSection(c, 2, io); }},
      {"delete Section 1 of 4", [](Catalogue& c, FileAccess& io) { return deleteSection(c, 1, io); }},
      {"delete Section 4 of 4", [](Catalogue& c, FileAccess& io) { return deleteSection(c, 4, io); }},
      {"move Section 4 left", [](Catalogue& c, FileAccess& io) { return moveSection(c, 4, MoveDirection::Left, io); }},
      {"move Section 1 right",
       [](Catalogue& c, FileAccess& io) { return moveSection(c, 1, MoveDirection::Right, io); }},
      {"merge the last Section into 2", [](Catalogue& c, FileAccess& io) { return mergeSections(c, 2, 4, {}, io); }},
      {"merge Section 3 into 1", [](Catalogue& c, FileAccess& io) { return mergeSections(c, 1, 3, {}, io); }},
      {"merge Section 2 into 4", [](Catalogue& c, FileAccess& io) { return mergeSections(c, 4, 2, {}, io); }},
      {"load another data folder with a secret Section",
       [](Catalogue& c, FileAccess& io) {
         KeystreamGenerator generator;
         return loadFromFolder(c, otherFolder(), {}, &generator, io).result;
       }},
  };
  return ops;
}

}  // namespace

TEST_F(SectionCrash, AFailureAtAnyStepLeavesTheFolderAsBeforeAndTheCatalogueAsItWas) {
  for (const auto& op : operations()) {
    const auto [before, after, steps] = cleanRun(op);

    for (int failAt = 1; failAt <= steps; ++failAt) {
      SCOPED_TRACE(std::string(op.name) + ", access " + std::to_string(failAt) + " of " + std::to_string(steps) +
                   " fails");
      openFour();
      const auto captions = cat->tabs.captions();
      StepIo io;
      io.failAt = failAt;
      const EditResult r = op.run(*cat, io);
      // Whatever the operation says is what the next opener finds.
      ASSERT_TRUE(recoverDataFolder(DataFolder(root), quick).ok);
      const Snapshot now = snapshot();
      if (r.changed) {
        EXPECT_EQ(now, after);
      } else {
        EXPECT_EQ(now, before);
        EXPECT_EQ(cat->tabs.captions(), captions);
        EXPECT_FALSE(r.messages.empty());
      }
      expectSecretsProtected("after the failure");
    }
  }
}

TEST_F(SectionCrash, AKillAtAnyStepOfTheOperationOrOfItsRecoveryEndsBeforeOrAfter) {
  for (const auto& op : operations()) {
    const auto [before, after, steps] = cleanRun(op);

    for (int crashAt = 1; crashAt <= steps; ++crashAt) {
      // Then the recovery is killed at each of its own steps in turn (0: not at all).
      for (int recoveryCrash = 0;; ++recoveryCrash) {
        SCOPED_TRACE(std::string(op.name) + ", killed at access " + std::to_string(crashAt) + ", recovery killed at " +
                     std::to_string(recoveryCrash));
        openFour();
        StepIo io;
        io.crashAt = crashAt;
        EXPECT_THROW(op.run(*cat, io), Crash);
        expectSecretsProtected("after the kill");

        StepIo recovery;
        recovery.crashAt = recoveryCrash;
        bool recoveryKilled = false;
        try {
          EXPECT_TRUE(recoverDataFolder(DataFolder(root), recovery).ok);
        } catch (const Crash&) {
          recoveryKilled = true;
          expectSecretsProtected("after the recovery was killed");
          ASSERT_TRUE(recoverDataFolder(DataFolder(root), quick).ok);
        }
        const Snapshot now = snapshot();
        EXPECT_TRUE(now == before || now == after);
        expectSecretsProtected("after recovery");
        if (!recoveryKilled) break;
      }
    }
  }
}
