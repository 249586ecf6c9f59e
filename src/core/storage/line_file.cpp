#include "core/storage/line_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/storage/codepage.h"
#include "core/storage/text_buffer.h"

namespace mevro {

Lines splitLines(std::string_view content) {
  Lines lines;
  forEachLine(content, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string joinLines(const Lines& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0) {
    content.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(content.data(), size);
    if (!in) return std::nullopt;
  }
  return content;
}

std::optional<Lines> readLines(const std::filesystem::path& path) {
  auto content = readFile(path);
  if (!content) return std::nullopt;
  return splitLines(*content);
}

std::optional<Lines> readNonBlankLines(const std::filesystem::path& path) {
  const auto content = readFileBuffer(path);
  if (!content) return std::nullopt;
  Lines kept;
  forEachLine(content->view(), [&](std::string_view line) {
    if (!isBlankLine(line)) kept.emplace_back(line);
  });
  return kept;
}

bool isMissingFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string displayPath(const std::filesystem::path& path) { return path.string(); }

std::string readErrorMessage(const std::filesystem::path& path) { return "Error read " + displayPath(path); }

std::string writeErrorMessage(const std::filesystem::path& path) { return "Error write " + displayPath(path); }

}  // namespace mevro
