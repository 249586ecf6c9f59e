// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/find_session.h"

#include "core/storage/text_buffer.h"

namespace mevro {

FindProgress FindSession::press(FindHost& host, const std::string& text, FindFields fields, FindScope scope) {
  FindQuery query(text, fields);
  if (query.empty()) return {};
  query_.emplace(std::move(query));
  scope_ = scope;
  if (!fields.any()) {
    // Nothing can match: no Section needs to be walked.
    restart_ = true;
    return {FindProgress::Kind::Finished, {}, {}};
  }
  if (restart_) {
    lastMatch_.reset();
    searchTab_ = scope == FindScope::All ? 1 : host.currentSection();
    skipped_.clear();
  } else if (scope == FindScope::All && host.currentSection() != searchTab_) {
    // The user changed tabs between presses: the walk goes on from the tab shown.
    searchTab_ = host.currentSection();
    lastMatch_.reset();
  }
  const std::string subsection = scope == FindScope::Subsection ? host.currentSubsection() : std::string();
  if (host.currentSection() != lastSection_ || subsection != lastSubsection_) lastMatch_.reset();
  lastSection_ = host.currentSection();
  lastSubsection_ = subsection;
  return scope == FindScope::All ? searchTab(host) : searchLoaded(host);
}

FindProgress FindSession::searchTab(FindHost& host) {
  if (searchTab_ != host.currentSection()) {
    // Another Section is shown only when its file holds a match; a locked one never is.
    if (host.lockedWhenShown(searchTab_)) {
      skipped_.push_back(searchTab_);
      return passOn(host);
    }
    if (!fileMayMatch(host.sectionFile(searchTab_))) return passOn(host);
    if (auto error = host.selectSection(searchTab_); !error.empty()) {
      // The Section shown keeps its changes and stays; the walk ends here.
      restart_ = true;
      return {FindProgress::Kind::Failed, {}, std::move(error)};
    }
    lastSection_ = host.currentSection();
  }
  // The lines shown decide: a file changed since it was searched just lets the walk go on.
  return searchLoaded(host);
}

bool FindSession::fileMayMatch(const std::filesystem::path& file) const {
  const auto text = SectionText::open(file);
  // A file that cannot be read is shown all the same: the tab change says why.
  if (!text) return true;
  return !findInText(text->view(), *query_, std::nullopt, FindLimit{std::nullopt, 1}).empty();
}

FindProgress FindSession::searchLoaded(FindHost& host) {
  std::optional<FindMatch> match;
  if (host.locked()) {
    if (scope_ == FindScope::All) skipped_.push_back(host.currentSection());
  } else if (scope_ == FindScope::Subsection) {
    // Without a Subsection shown there is nothing to search.
    if (!lastSubsection_.empty()) match = findFirst(host.lines(), *query_, lastSubsection_, lastMatch_);
  } else {
    match = findFirst(host.lines(), *query_, std::nullopt, lastMatch_);
  }
  if (match) {
    lastMatch_ = match->line;
    restart_ = false;
    return {FindProgress::Kind::Found, std::move(*match), {}};
  }
  return passOn(host);
}

FindProgress FindSession::passOn(FindHost& host) {
  if (scope_ == FindScope::All && searchTab_ < host.sectionCount()) return {FindProgress::Kind::Continue, {}, {}};
  restart_ = true;
  return {FindProgress::Kind::Finished, {}, {}};
}

FindProgress FindSession::resume(FindHost& host) {
  if (!query_) return {};
  ++searchTab_;
  lastMatch_.reset();
  return searchTab(host);
}

FindProgress FindSession::pressToEnd(FindHost& host, const std::string& text, FindFields fields, FindScope scope) {
  FindProgress progress = press(host, text, fields, scope);
  while (progress.kind == FindProgress::Kind::Continue) progress = resume(host);
  return progress;
}

}  // namespace mevro
