// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a screen image read from the X server into the program's 24-bit bitmap.
#include <xcb/xcb.h>

#include <optional>

#include "core/capture/dib_section.h"

namespace mevro::x11 {

// The pixels of a Z-format image of the root window (width × height) as a bitmap; the
// server's pixel layout is read from the connection's setup. nullopt for a layout it
// cannot read (fewer than 8 or more than 32 bits per pixel).
std::optional<DibSection> imageToDib(xcb_connection_t* c, const xcb_get_image_reply_t* image, int width, int height);

}  // namespace mevro::x11
