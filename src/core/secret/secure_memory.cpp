// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/secure_memory.h"

#include <string.h>
#include <sys/prctl.h>

namespace mevro {

void secureWipe(void* data, std::size_t size) noexcept {
  if (data && size > 0) ::explicit_bzero(data, size);
}

void secureWipe(std::string& text) noexcept {
  // Every byte the buffer holds, not only the current length: a text that was shortened
  // still has the rest of the password behind its end.
  text.resize(text.capacity());
  secureWipe(text.data(), text.size());
  text.clear();
}

void keepPasswordsOutOfDumps() noexcept { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace mevro
