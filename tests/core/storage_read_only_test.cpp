// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder this process cannot write: found by what the process may really do (as
// an unprivileged user when the tests run as root, whom no permission bit stops), and
// opened so that no edit is accepted that could not be saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "core/editing/record_dialog_ops.h"
#include "core/storage/catalogue.h"
#include "core/storage/data_folder.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace mevro;
using mevro::test::TempDir;
using mevro::test::Unprivileged;

namespace {

void writeCatalogue(const TempDir& dir) {
  dir.write("Label.son", " 2\r\nA\r\nB\r\n");
  dir.write("Vkl1.raz", "#News\r\nhttp://a*01-02-2003 04:05:06**A\r\n");
  dir.write("Vkl2.raz", "#Jazz\r\n");
  dir.write("mevro.ini", "1\r\n");
}

}  // namespace

TEST(ReadOnlyFolder, TheFirstPartThatCannotBeWrittenIsNamed) {
  struct Case {
    const char* name;
    // The file made root's and read-only, "" for the folder itself, nullptr for none.
    const char* rootsReadOnly;
    bool expectUnwritable;
  };
  const Case cases[] = {
      {"all writable", nullptr, false},    {"the folder", "", true},
      {"the index", "Label.son", true},    {"a Section file", "Vkl2.raz", true},
      {"the settings", "mevro.ini", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeCatalogue(dir);
    fs::path expected;
    if (c.rootsReadOnly && !*c.rootsReadOnly) {
      // Another user's folder: readable by everyone, writable by its owner alone.
      ::chmod(dir.path().c_str(), 0555);
      expected = dir.path();
    } else if (c.rootsReadOnly) {
      ::chmod((dir / c.rootsReadOnly).c_str(), 0444);
      expected = dir / c.rootsReadOnly;
    }
    std::optional<fs::path> found;
    {
      // The folder is the user's own unless the case takes it away; a file the case names
      // stays root's.
      TempDir own;
      std::optional<Unprivileged> user;
      if (c.rootsReadOnly && !*c.rootsReadOnly)
        user.emplace(own.path());
      else if (c.rootsReadOnly)
        user.emplace(dir.path(), std::initializer_list<fs::path>{dir / c.rootsReadOnly});
      else
        user.emplace(dir.path());
      found = unwritablePart(DataFolder(dir.path()));
    }
    if (c.expectUnwritable)
      EXPECT_EQ(found, std::optional<fs::path>(expected));
    else
      EXPECT_EQ(found, std::nullopt);
    // Nothing is left behind by the check.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 4u);
  }
}

TEST(ReadOnlyFolder, WhatCountsIsWhatTheProcessMayDoNotTheModeBits) {
  TempDir dir;
  writeCatalogue(dir);
  ::chmod(dir.path().c_str(), 0555);
  ::chmod((dir / "Label.son").c_str(), 0444);
  // Root writes there whatever the bits say; any other user does not.
  const auto found = unwritablePart(DataFolder(dir.path()));
  if (::geteuid() == 0)
    EXPECT_EQ(found, std::nullopt);
  else
    EXPECT_EQ(found, std::optional<fs::path>(dir.path()));
  // A folder that is not there yet is made by the first run.
  EXPECT_EQ(unwritablePart(DataFolder(dir / "new")), std::nullopt);
}

TEST(ReadOnlyFolder, EverySectionLoadsReadOnlyAndNoEditIsAccepted) {
  TempDir dir;
  writeCatalogue(dir);
  Catalogue c{DataFolder(dir.path())};
  ASSERT_TRUE(c.readSectionIndex());
  ASSERT_TRUE(c.loadSection(1));
  c.setFolderReadOnly(true);
  EXPECT_TRUE(c.section.readOnly());
  EXPECT_EQ(c.readOnlyReason(), "Read only: " + displayPath(dir.path()));
  ASSERT_TRUE(c.loadSection(2));
  c.currentSection = 2;
  EXPECT_TRUE(c.section.readOnly());

  // The record dialog keeps what was typed: every way into the loaded Section is refused
  // with the reason, none reported done.
  RecordRequest add;
  add.targetSection = 2;
  add.subsection = "Jazz";
  add.address = "http://typed";
  RecordRequest edit = add;
  edit.mode = RecordMode::Edit;
  edit.editedLine = "http://a*01-02-2003 04:05:06**A";
  for (const RecordRequest& request : {add, edit}) {
    const RecordResult r = applyRecordDialog(c, request);
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.message, c.readOnlyReason());
  }
  EXPECT_EQ(c.section.lines(), LineList({"#Jazz"}));
  EXPECT_FALSE(c.section.modified());
  EXPECT_TRUE(c.saveSection(2));
  EXPECT_EQ(dir.read("Vkl2.raz"), "#Jazz\r\n");
}
