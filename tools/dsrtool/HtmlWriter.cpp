/*
 * Builds the pieces of an HTML page as strings: the opening with its inline style, the end, and
 * escaped text, numbers and colours to put between them. Escaping decodes the input one UTF-8
 * sequence at a time and chooses by code point what to write, so bytes that do not decode still
 * give visible output. The functions share no changing state; a caller only has to put the page's
 * start before its content and the end after it.
 */
#include "tools/dsrtool/HtmlWriter.h"

#include <cmath>
#include <cstdio>

#include "xmlio/Utf16.h"

namespace dsrtool {

namespace {

// The code point of the UTF-8 sequence at `at`, its length in `length`; 0xFFFFFFFF when the bytes
// there are no valid sequence (overlong forms and surrogates included), with a length of 1.
uint32_t DecodeUtf8(std::string_view text, size_t at, size_t& length) {
  // Lies above U+10FFFF, so it cannot be mistaken for a decoded character. EscapeHtml repeats the
  // value as a case label, so both must change together.
  constexpr uint32_t kInvalid = 0xFFFFFFFFu;
  length = 1;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return lead;
  size_t count = 0;
  uint32_t code = 0;
  // The smallest code that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and is
  // refused as overlong.
  uint32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    count = 1, code = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 2, code = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 3, code = lead & 0x07u, least = 0x10000;
  } else {
    return kInvalid;
  }
  // The lead byte and `count` more must be left: E2 82 at the end of the text has 2 bytes left
  // with a count of 2, and is refused as cut short.
  if (text.size() - at <= count) return kInvalid;
  for (size_t i = 1; i <= count; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (next & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  // Set only on success. After a failure the length is still 1, so the caller moves on by one byte
  // and tries again from there.
  length = count + 1;
  return code;
}

// The mask ignores the plane and the lowest bit, so it finds the last two code points of every
// plane: 0x1FFFF & 0xFFFE is 0xFFFE.
bool IsNoncharacter(uint32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

// Shared by every page: readable tables, plots side by side, hidden records greyed and struck.
constexpr char kStyle[] = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1em 2em;color:#222;background:#fff}
h1{font-size:1.6em}h2{font-size:1.3em;border-bottom:1px solid #ccc;margin-top:2em}h3{font-size:1.1em}
table{border-collapse:collapse;margin:.5em 0}th,td{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top}
th{background:#f0f0f0}td.num{text-align:right}
.sw{display:inline-block;width:1.1em;height:1.1em;border:1px solid #888;vertical-align:middle;margin-right:2px}
.hidden{color:#888}.hidden .n{text-decoration:line-through}
.ps{border:1px solid #bbb;border-radius:3px;padding:2px 4px;margin:2px 0;background:#f8fbff}
.ps.hidden{background:#f3f3f3;border-style:dashed}.ps.rec{border-color:#2a7;background:#effaf3}
.tag{font-size:.8em;padding:0 3px;border-radius:2px;background:#ddd}.tag.rec{background:#bfe8cf}.tag.off{background:#f4d4d4}
figure.cal{display:inline-block;vertical-align:top;border:1px solid #ddd;margin:4px;padding:4px}
figcaption{font-size:.9em;max-width:60em}
svg{font:10px sans-serif;vertical-align:top}svg .ax{stroke:#444;fill:none}svg .gr{stroke:#e4e4e4}
.finding{margin:2px 0;padding:1px 4px;border-left:4px solid #d90}.finding.error{border-color:#c22;background:#fdf0f0}
.finding.warning{background:#fdf8ec}.findings{font-size:.9em}
.added{background:#e3f6e3}.removed{background:#fbe4e4}.changed{background:#fff6d8}
code{font-size:.95em}details{display:inline}table.changes td{font-family:monospace;overflow-wrap:anywhere;max-width:45em}
table.changes tr.removed{text-decoration:line-through}
)";

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    const uint32_t code = DecodeUtf8(text, at, length);
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case 0xFFFFFFFFu: out += "\xEF\xBF\xBD"; break;
      default:
        // Line breaks are included: 0x0A becomes U+240A, so breaks in the text do not survive as
        // white space.
        if (code < 0x20) {
          xmlio::AppendUtf8(0x2400 + code, out);
        } else if (code == 0x7F) {
          // DEL has its own symbol, outside the 0x2400 + code pattern.
          xmlio::AppendUtf8(0x2421, out);
        } else if ((code >= 0x80 && code <= 0x9F) || IsNoncharacter(code)) {
          // The longest form, "[U+10FFFF]", takes 11 bytes with its terminator.
          char hex[16];
          std::snprintf(hex, sizeof hex, "[U+%04X]", static_cast<unsigned>(code));
          out += hex;
        } else {
          out.append(text.data() + at, length);
        }
    }
    at += length;
  }
  return out;
}

std::string Number(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[64];
  // %.*f of a huge double is long but bounded (309 digits); such a value is shown in %g instead.
  if (std::fabs(value) >= 1e15) {
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // Without a point the zeros belong to the whole number: "100" must not shrink to "1". With one,
  // "2.50" becomes "2.5" and "3.00" becomes "3"; the point stops the loop.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // Must come after the trimming: -0.001 with 2 decimals prints as "-0.00" and only then shrinks
  // to "-0".
  if (out == "-0") out = "0";
  return out;
}

std::string HexColour(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  // Seven characters and the terminator fill the buffer exactly; 10, 255, 0 gives "#0aff00".
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// Leaves body and html open for PageEnd to close. The style goes in unescaped, so kStyle must
// never contain a closing style tag.
std::string PageStart(std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(title) +
         "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

std::string PageEnd() { return "</body>\n</html>\n"; }

}  // namespace dsrtool
