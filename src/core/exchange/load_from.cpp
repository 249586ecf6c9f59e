// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/load_from.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/editing/section_ops.h"
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"

namespace mevro {
namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool existsNoFollow(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A picture of the other folder to copy, under the name it takes here.
struct PicturePlan {
  fs::path source;
  std::string target;
};

// A free name beside `name`: stem-1.ext, stem-2.ext ...
std::string freeName(const fs::path& imageDir, const std::string& name, const std::set<std::string>& taken) {
  const fs::path p(name);
  const std::string stem = p.stem().string();
  const std::string ext = p.extension().string();
  for (int i = 1;; ++i) {
    std::string candidate = stem + "-" + std::to_string(i) + ext;
    if (!taken.count(candidate) && !existsNoFollow(imageDir / candidate)) return candidate;
  }
}

// The pictures to copy, and the names that change. Reads of ours that fail count as a
// difference: the picture then comes under a new name and nothing of ours is touched.
void planPictures(const fs::path& otherImages, const fs::path& ourImages, std::vector<PicturePlan>& plan,
                  std::map<std::string, std::string>& renamed) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (auto it = fs::directory_iterator(otherImages, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  std::set<std::string> taken;
  for (const auto& source : entries) {
    const std::string name = source.filename().string();
    if (!isSafePictureName(name) || !isRegularFile(source)) continue;
    const fs::path ours = ourImages / name;
    if (!existsNoFollow(ours) && !taken.count(name)) {
      taken.insert(name);
      plan.push_back({source, name});
      continue;
    }
    if (isRegularFile(ours)) {
      const auto a = readFile(source);
      const auto b = readFile(ours);
      if (a && b && *a == *b) continue;
    }
    std::string target = freeName(ourImages, name, taken);
    taken.insert(target);
    renamed[name] = target;
    plan.push_back({source, std::move(target)});
  }
}

// The Section file with its records pointed at renamed pictures.
std::string renamePictures(const std::string& content, const std::map<std::string, std::string>& renamed) {
  if (renamed.empty()) return content;
  Lines lines = splitLines(content);
  bool any = false;
  for (auto& line : lines) {
    if (isHeader(line)) continue;
    auto rec = splitRecord(line);
    if (!rec || rec->picture.empty()) continue;
    const auto it = renamed.find(rec->picture);
    if (it == renamed.end()) continue;
    rec->picture = it->second;
    line = composeRecord(*rec);
    any = true;
  }
  return any ? joinLines(lines) : content;
}

// The other folder's secret flags, read with the key word of its own settings.
Lines otherSecretFlags(const fs::path& other, KeystreamGenerator* generator) {
  if (!generator) return {};
  Catalogue theirs{DataFolder(other)};
  (void)theirs.readSettings();
  theirs.prefs.options.fillMissing();
  const auto words = SecretWords::from(theirs.prefs.options);
  DataFolder folder(other);
  if (!existsNoFollow(folder.file("section.rin"))) return {};
  auto flags = readProtectionFlags(folder, *generator, words.key);
  return flags ? *flags : Lines{};
}

}  // namespace

bool isOtherDataFolder(const fs::path& folder) {
  if (!isRegularFile(findIgnoringCase(folder, "label.son"))) return false;
  std::error_code ec;
  const auto images = findIgnoringCase(folder, "image");
  auto it = fs::directory_iterator(images, ec);
  return !ec && it != fs::directory_iterator();
}

std::string loadFromCaption(const Catalogue& c) { return c.prefs.language.text(Text::LoadFromMevro); }

namespace {

// The same folder under any path: a link, "..", another mount of it.
bool isSameFolder(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

LoadFromResult loadFromFolder(Catalogue& c, const fs::path& other, const Work& work, KeystreamGenerator* generator,
                              FileAccess& io) {
  LoadFromResult out;
  // Our own folder would come back as a second copy of every Section.
  if (isSameFolder(other, c.folder().root())) {
    out.result = EditResult::refused(displayPath(other) +
                                     " is the data folder open now; choose the data folder of another installation");
    return out;
  }
  if (!isOtherDataFolder(other)) {
    out.result = EditResult::refused("Не верный каталог!");
    return out;
  }
  const auto index = readLines(findIgnoringCase(other, "label.son"));
  if (!index) {
    out.result = EditResult::refused("Error read " + displayPath(other) + " !");
    return out;
  }
  const Lines theirFlags = otherSecretFlags(other, generator);
  const fs::path ourImages = c.folder().imageDir();
  std::error_code ec;
  fs::create_directories(ourImages, ec);
  std::vector<PicturePlan> plan;
  std::map<std::string, std::string> renamed;
  planPictures(findIgnoringCase(other, "image"), ourImages, plan, renamed);

  EditResult& r = out.result;
  // Files read or copied so far, Section files and pictures.
  std::size_t done = 0;
  // The Section files are read first; nothing of ours changes until the change below.
  std::vector<NewSection> sections;
  int j = 0;
  for (std::size_t i = 1; i < index->size(); ++i) {
    const auto caption = trimSpaces((*index)[i]);
    if (caption.empty()) continue;
    ++j;
    if (work.stopRequested()) break;
    const fs::path source = findIgnoringCase(other, "Vkl" + std::to_string(j) + ".raz");
    work.note("Copy: " + decode(source.filename().string()), ++done);
    const auto content = isRegularFile(source) ? readFile(source) : std::nullopt;
    if (!content) {
      r.messages.push_back(readErrorMessage(source));
      return out;
    }
    const auto flag = static_cast<std::size_t>(j - 1);
    sections.push_back(
        {std::string(caption), renamePictures(*content, renamed), flag < theirFlags.size() && theirFlags[flag] == "1"});
  }
  if (work.stopRequested()) {
    out.stopped = true;
    return out;
  }

  // The Sections, their flags in section.rin, Label.son and the pictures arrive as one
  // change of the data folder: a failure, a stop or a kill at any moment leaves it as it
  // was or with everything loaded. Each picture goes under a name that was free, so none
  // of ours is ever replaced.
  FileCopies copies;
  const std::string imageFolder = ourImages.filename().string();
  for (const auto& picture : plan) copies.files.push_back({imageFolder + "/" + picture.target, picture.source});
  copies.onCopy = [&](const std::string& target) {
    if (work.stopRequested()) return false;
    work.note("Copy: " + decode(target.substr(imageFolder.size() + 1)), ++done);
    return true;
  };
  const int count = static_cast<int>(sections.size());
  EditResult added = addSectionFiles(c, std::move(sections), io, copies);
  if (!added.changed && work.stopRequested()) {
    out.stopped = true;
    return out;
  }
  r = std::move(added);
  if (r.changed) {
    out.sectionsAdded = count;
    out.picturesCopied = static_cast<int>(plan.size());
    for (const auto& picture : plan)
      if (picture.target != picture.source.filename().string()) ++out.picturesRenamed;
  }
  return out;
}

}  // namespace mevro
