// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where catalogue text (Windows-1251 bytes) and Qt text meet.
#include <QString>

class QLineEdit;

#include <string>
#include <string_view>
#include <vector>

namespace mevro {
class LanguageTable;
}

namespace mevro::gui {

// Catalogue bytes (Windows-1251) to a QString.
QString fromBytes(std::string_view bytes);
// UTF-8 text of the core (messages, built-in captions) to a QString.
inline QString fromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
// A QString to catalogue bytes. False, with the characters listed, when the code page
// cannot hold some of them; `out` is then unusable.
bool toBytes(const QString& text, std::string& out, std::vector<std::string>* unrepresentable = nullptr);
// Passwords: every copy the program makes is wiped once used.
// Overwrites the characters of `text` and empties it. A string taken from a field that
// was cleared since is the last holder of the field's buffer, which is wiped with it.
void wipeText(QString& text);
// The text of a password field, taken out of it: the field is cleared.
QString takeFieldText(QLineEdit& field);
// toBytes for a password: the copies on the way and `text` itself are wiped.
bool takePasswordBytes(QString& text, std::string& out, std::vector<std::string>* unrepresentable = nullptr);
// The message that tells the user which typed characters cannot be stored, in the
// loaded language.
QString unrepresentableText(const std::vector<std::string>& characters, const LanguageTable& language);

}  // namespace mevro::gui
