#include "core/exchange/find_session.h"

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
    searchTab_ = 1;
    skipped_.clear();
    if (scope == FindScope::All && host.currentSection() != 1) {
      if (auto error = host.selectSection(1); !error.empty()) {
        restart_ = true;
        return {FindProgress::Kind::Failed, {}, std::move(error)};
      }
    }
  } else if (scope == FindScope::All && host.currentSection() != searchTab_) {
    // The user changed tabs between presses: the walk goes on from the tab shown.
    searchTab_ = host.currentSection();
    lastMatch_.reset();
  }
  const std::string subsection = scope == FindScope::Subsection ? host.currentSubsection() : std::string();
  if (host.currentSection() != lastSection_ || subsection != lastSubsection_) lastMatch_.reset();
  lastSection_ = host.currentSection();
  lastSubsection_ = subsection;
  return searchLoaded(host);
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
  if (scope_ == FindScope::All && searchTab_ < host.sectionCount()) return {FindProgress::Kind::Continue, {}, {}};
  restart_ = true;
  return {FindProgress::Kind::Finished, {}, {}};
}

FindProgress FindSession::resume(FindHost& host) {
  if (!query_) return {};
  const int next = searchTab_ + 1;
  if (auto error = host.selectSection(next); !error.empty()) {
    // The Section shown keeps its changes and stays; the walk ends here.
    restart_ = true;
    return {FindProgress::Kind::Failed, {}, std::move(error)};
  }
  searchTab_ = next;
  lastMatch_.reset();
  lastSection_ = host.currentSection();
  return searchLoaded(host);
}

FindProgress FindSession::pressToEnd(FindHost& host, const std::string& text, FindFields fields, FindScope scope) {
  FindProgress progress = press(host, text, fields, scope);
  while (progress.kind == FindProgress::Kind::Continue) progress = resume(host);
  return progress;
}

}  // namespace mevro
