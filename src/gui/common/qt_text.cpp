#include "gui/common/qt_text.h"

#include "core/storage/codepage.h"
#include "core/storage/language.h"

namespace mevro::gui {

QString fromBytes(std::string_view bytes) { return fromUtf8(decode(bytes)); }

bool toBytes(const QString& text, std::string& out, std::vector<std::string>* unrepresentable) {
  const QByteArray utf8 = text.toUtf8();
  return encode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out, unrepresentable);
}

QString unrepresentableText(const std::vector<std::string>& characters, const LanguageTable& language) {
  return fromUtf8(unrepresentableMessage(language, characters));
}

}  // namespace mevro::gui
