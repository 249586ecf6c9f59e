// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting programs from mevro-cli without a window: each program runs detached in a
// session of its own, its output away from ours, and goes on after the command ends.
#include "core/launch/launcher.h"

namespace mevro::cli {

class SpawnLauncher : public Launcher {
 public:
  bool start(const LaunchRequest& request) override;
  // Hands the URL to xdg-open.
  bool openWithDesktop(const std::string& url) override;
  bool programExists(const std::string& program) override;
};

}  // namespace mevro::cli
