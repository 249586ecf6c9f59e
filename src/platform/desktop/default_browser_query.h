// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the desktop for its default web browser (xdg-settings) without waiting for the
// answer: start-up goes on with the fallback definition, and found() brings the
// desktop's browser when xdg-settings has answered (or the fallback when it names none,
// fails or takes longer than the timeout).
#include <QObject>

#include "core/storage/browser_definition.h"

class QProcess;
class QTimer;

namespace mevro::platform {

class DefaultBrowserQuery : public QObject {
  Q_OBJECT
 public:
  explicit DefaultBrowserQuery(QObject* parent = nullptr);
  ~DefaultBrowserQuery() override;

  // Starts the query; found() follows exactly once.
  void start(int timeoutMs = 3000);

 signals:
  void found(const mevro::BrowserDefinition& browser);

 private:
  void finish(const std::string& desktopId);

  QProcess* process_ = nullptr;
  QTimer* timeout_ = nullptr;
  bool done_ = false;
};

}  // namespace mevro::platform
