// Writing dsrtool's HTML pages: escaping document text, numbers in a fixed form, the frame and the
// style every page shares. A page is one self-contained HTML5 file: inline CSS and SVG, no script,
// nothing fetched, so it reads the same from a mail attachment as from disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dsrtool {

// `text` as HTML character data or attribute value (quoted with "). The markup characters & < > " '
// become references. The text is meant to be UTF-8, but a document may hold any bytes: a byte that
// starts no valid UTF-8 sequence becomes U+FFFD; C0 control characters and DEL become the visible
// symbols of the Control Pictures block (U+2400 ...), so that a tab or a zero byte in a name shows;
// C1 controls and noncharacters, which HTML forbids, are written as "[U+XXXX]". Empty gives empty.
std::string EscapeHtml(std::string_view text);

// `value` with at most `decimals` decimals, trailing zeros and a trailing point dropped, in the C
// locale; "-0" becomes "0". NaN and the infinities are written "NaN", "inf" and "-inf".
std::string Number(double value, int decimals);

// "#rrggbb".
std::string HexColour(uint8_t r, uint8_t g, uint8_t b);

// The start of a page up to and including <body>: doctype, UTF-8, `title` (escaped here) and the
// shared style.
std::string PageStart(std::string_view title);

// The end of a page: </body></html> and a final line break.
std::string PageEnd();

}  // namespace dsrtool
