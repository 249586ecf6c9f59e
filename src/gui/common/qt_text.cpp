// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/qt_text.h"

#include <QByteArray>
#include <QLineEdit>

#include "core/secret/secure_memory.h"
#include "core/storage/codepage.h"
#include "core/storage/language.h"

namespace mevro::gui {

QString fromBytes(std::string_view bytes) { return fromUtf8(decode(bytes)); }

bool toBytes(const QString& text, std::string& out, std::vector<std::string>* unrepresentable) {
  const QByteArray utf8 = text.toUtf8();
  return encode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out, unrepresentable);
}

void wipeText(QString& text) {
  // Writing into a string that shares its buffer would copy it first: then only this
  // reference is dropped, and the buffer's other holder wipes it.
  if (text.isDetached() && !text.isEmpty())
    secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

QString takeFieldText(QLineEdit& field) {
  QString text = field.text();
  // Setting the text, unlike clear(), also drops the field's undo history, which holds
  // the typed characters one by one.
  field.setText(QString());
  return text;
}

bool takePasswordBytes(QString& text, std::string& out, std::vector<std::string>* unrepresentable) {
  QByteArray utf8 = text.toUtf8();
  wipeText(text);
  secureWipe(out);
  const bool ok =
      encode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out, unrepresentable);
  secureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return ok;
}

QString unrepresentableText(const std::vector<std::string>& characters, const LanguageTable& language) {
  return fromUtf8(unrepresentableMessage(language, characters));
}

}  // namespace mevro::gui
