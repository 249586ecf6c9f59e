// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of the screen from the desktop's Screenshot portal
// (org.freedesktop.portal.Screenshot on the session bus): asked without a dialog where
// the desktop allows it, the answer comes as a Response signal on the request object the
// handle token names, with the address of a picture file. The file is read only when it
// is a plain local file of this user's; it is removed again when it lies in a temporary
// folder, where the portal put it for this one request.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/capture/frame_windows.h"

namespace mevro::portal {

class ScreenshotPortal final : public ScreenPictures {
 public:
  // `answerLimit`: how long a picture may take (the desktop may ask the user first).
  explicit ScreenshotPortal(std::chrono::milliseconds answerLimit = std::chrono::seconds(30));

  // True when the session bus has a Screenshot portal (its version property answers).
  bool available() override;
  // Waits for the portal's answer on a main context of its own: the window's event loop
  // does not run meanwhile (the program's windows are hidden while a scan takes the
  // picture).
  std::optional<DibSection> screen() override;

 private:
  std::chrono::milliseconds answerLimit_;
  unsigned counter_ = 0;
};

// The picture file a portal names by `uri`, read when it is safe to: a file:// address
// of a regular file (not a link) owned by this user, of at most 256 MiB. The file is
// removed after reading when it lies in the temporary folder or the user's runtime
// folder. nullopt when it is not read.
std::optional<std::string> takePictureFile(const std::string& uri);

// The picture held by the bytes of an image file (PNG, JPEG, ...); nullopt when they
// hold none.
std::optional<DibSection> decodePicture(const std::string& bytes);

}  // namespace mevro::portal
