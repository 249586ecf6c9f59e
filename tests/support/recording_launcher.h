// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A launcher that starts nothing: it records every request for the test to check.
#include <string>
#include <vector>

#include "core/launch/launcher.h"

namespace mevro {

// Records every request; each operation answers with the configured result.
class RecordingLauncher : public Launcher {
 public:
  bool start(const LaunchRequest& request) override {
    started.push_back(request);
    return startResult;
  }
  bool openWithDesktop(const std::string& url) override {
    opened.push_back(url);
    return openResult;
  }
  bool programExists(const std::string& program) override {
    checked.push_back(program);
    return existsResult;
  }

  std::vector<LaunchRequest> started;
  std::vector<std::string> opened;
  std::vector<std::string> checked;
  bool startResult = true;
  bool openResult = true;
  bool existsResult = true;
};

}  // namespace mevro
