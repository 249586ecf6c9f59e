// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/report.h"

#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"

namespace mevro {

// Works byte by byte, so Windows-1251 letters pass through unchanged. The single quote is not
// escaped, since every attribute written here is in double quotes.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

bool isLinkableAddress(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = foldCase(address.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto" || scheme == "file";
}

namespace {

// Every report line ends in CR LF.
void line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

ReportText htmlReport(std::string_view caption, const LineList& lines, std::string_view date) {
  ReportText r;
  std::string& out = r.content;
  const std::string title = escapeHtml(caption);
  line(out, "<html>");
  line(out, "<head>");
  line(out, "<title>Report Section " + title + "</title>");
  line(out, R"(<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">)");
  line(out, "</head>");
  line(out, R"(<body bgcolor="#CCCCCC" text="#000000">)");
  line(out, "<P><FONT size=4><B>" + title + "</B></FONT> </P>");
  line(out, "<OL>");
  for (const auto& entry : lines) {
    if (isHeader(entry)) {
      // The heading shows the header with every '#' removed.
      std::string name;
      for (const char ch : entry)
        if (ch != '#') name += ch;
      line(out, "</LI></UL>");
      line(out, R"(<LI><font color="#CC0000"><B>)" + escapeHtml(name) + "</B></font>");
      line(out, "<UL>");
      continue;
    }
    if (isBlank(entry)) continue;
    const auto rec = splitRecord(entry);
    // A line that splitRecord cannot split ends the report there. The content built so far is
    // returned with `complete` false.
    if (!rec) {
      r.complete = false;
      return r;
    }
    if (isBlank(rec->address)) continue;
    const std::string address = escapeHtml(rec->address);
    // The scheme test uses the trimmed address, while href and the visible text use the escaped
    // address as stored.
    if (isLinkableAddress(trimSpaces(rec->address))) {
      line(out, "<LI><A");
      line(out, "href=\"" + address + "\"><B>" + address + "</B></A> - " + escapeHtml(rec->description));
    } else {
      line(out, "<LI>");
      line(out, "<B>" + address + "</B> - " + escapeHtml(rec->description));
    }
  }
  line(out, "<P>&nbsp;</P></LI></OL>");
  line(out, "<p>&nbsp;</p>");
  line(out, R"(<p>Generate by <font color="#FF0000"><b><font color="#CC0000"><a href=")" +
                std::string(kHomePageAddress) + R"(">Mevro 2.15</a></font></b></font></p>)");
  line(out, R"(<p><b><font color="#000000">Date: )" + std::string(date) + "</font></b></p>");
  line(out, "</body>");
  line(out, "</html>");
  return r;
}

ReportText textReport(std::string_view caption, const LineList& lines) {
  ReportText r;
  std::string& out = r.content;
  line(out, "===" + std::string(caption) + "===");
  for (const auto& entry : lines) {
    if (isBlank(entry)) continue;
    // Each '#' becomes a line break. For example, the header "#Music" gives an empty line and then
    // "Music".
    if (isHeader(entry)) {
      std::string text;
      for (const char ch : entry) {
        if (ch == '#')
          text += "\r\n";
        else
          text += ch;
      }
      line(out, text);
      continue;
    }
    const auto rec = splitRecord(entry);
    if (!rec) {
      r.complete = false;
      return r;
    }
    line(out, rec->address + "\t" + rec->description);
  }
  return r;
}

std::filesystem::path reportFile(const DataFolder& folder, ReportKind kind) {
  // The report goes in the data folder's root, and its name depends on the kind.
  return folder.root() / (kind == ReportKind::Html ? "Report.htm" : "Report.txt");
}

Outcome writeReport(const Catalogue& c, ReportKind kind, const std::filesystem::path& file) {
  // A locked secret Section is refused before anything is written.
  if (c.section.locked()) return Outcome::failure(c.prefs.language.text(Text::SectionSecret));
  const int n = c.currentSection;
  // When currentSection is out of range, the caption is empty.
  const std::string caption = n >= 1 && n <= c.sectionCount() ? c.tabs.caption(n) : std::string();
  const ReportText report = kind == ReportKind::Html
                                ? htmlReport(caption, c.section.lines(), currentStamp().substr(0, 10))
                                : textReport(caption, c.section.lines());
  // The file is written even when the report is incomplete. The caller then gets a failure with an
  // empty message, and the file holds the lines up to the one that could not be split. The write
  // mode depends on whether the Section is secret.
  if (!writeFileAtomic(file, report.content, exportWrite(c.isSecret(n))))
    return Outcome::failure(writeErrorMessage(file));
  if (!report.complete) return Outcome::failure({});
  return Outcome::success();
}

}  // namespace mevro
