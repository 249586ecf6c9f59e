// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting programs and opening addresses on the desktop: programs start detached with
// an argument list (never through a shell); addresses go to the desktop's handler.
#include <functional>
#include <string>

#include "core/launch/launcher.h"
#include "core/storage/browser_definition.h"

namespace mevro::platform {

class DesktopLauncher : public Launcher {
 public:
  bool start(const LaunchRequest& request) override;
  // Hands the URL to xdg-open without waiting for it; when the handler ends with a
  // failure, openFailed is called later with "Cannot open " and the URL.
  bool openWithDesktop(const std::string& url) override;
  bool programExists(const std::string& program) override;

  std::function<void(const std::string& message)> openFailed;
};

}  // namespace mevro::platform
