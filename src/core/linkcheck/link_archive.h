// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the Internet Archive keeps a copy of a record's page.
#include <optional>
#include <string>
#include <string_view>

namespace mevro {

// "https://web.archive.org/web/YYYYMMDDhhmmss/URL": the copy nearest the record's date
// (MM-DD-YYYY hh:mm:ss; a date without its time gives the day). Without a readable date,
// "https://web.archive.org/web/URL", the latest copy. URL is the address as a web client
// reads it (ASCII, percent-encoded); nullopt for addresses that are not http, https or ftp.
std::optional<std::string> archivedCopyAddress(std::string_view address, std::string_view date);

}  // namespace mevro
