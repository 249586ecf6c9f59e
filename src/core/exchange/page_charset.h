// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charset a web page is read in, found as a browser finds it: a byte-order mark
// first, else a charset declared by a <meta> tag (charset="..." or an http-equiv
// Content-Type with "charset=...") in the page's first 1024 bytes. A page that declares
// nothing, or a charset the system does not know, is read as before: UTF-8 when it is
// well-formed UTF-8, otherwise the catalogue's code page.
#include <string>
#include <string_view>

namespace mevro {

struct PageText {
  enum class Form {
    Undeclared,  // no usable declaration: UTF-8 when well-formed, else the code page
    CodePage,    // the catalogue's own code page (Windows-1251)
    Utf8,
  };
  Form form = Form::Undeclared;
  std::string_view text;  // the page without its byte-order mark, or its conversion
};

// The charset label declared by the page's <meta> tags (lower case, as written), or an
// empty text when none is declared within the first 1024 bytes.
std::string declaredCharset(std::string_view bytes);

// The page's text in the form the scan reads it. A page in a charset other than UTF-8
// and the code page is converted into UTF-8 in `storage` (which `text` then views);
// bytes that are not valid in the charset become U+FFFD.
PageText readPageText(std::string_view bytes, std::string& storage);

}  // namespace mevro
