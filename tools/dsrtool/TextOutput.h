// How dsrtool's text outputs and messages show a text: on one line, and with every character that
// a terminal would not show as itself made visible. The --json outputs give the text as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dsrtool {

// The length of the UTF-8 sequence that starts at text[at], or 0 when the bytes there are none
// (a stray continuation byte, a cut or overlong sequence, a surrogate, a code past U+10FFFF).
inline size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  char32_t code = 0, minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// True for a character that prints as nothing, or moves or reorders what follows, though it is no
// control character: the byte order mark, the zero-width characters, the bidirectional controls,
// the line and paragraph separators, the other format characters and the noncharacters.
bool IsInvisibleCharacter(char32_t code);

// `text` on one line, with what cannot be seen written out:
//   - a control character, C0 (U+0000 to U+001F), DEL or C1 (U+0080 to U+009F), as \xHH, HH the
//     two hexadecimal digits of its code point (a line feed \x0A, U+0085 \x85);
//   - an invisible character (IsInvisibleCharacter) as \u{HHHH}, its code point in at least four
//     hexadecimal digits (the byte order mark \u{FEFF});
//   - a byte that is no part of valid UTF-8 (a file name on POSIX may be any bytes, a document may
//     hold them) as a backslash and its three octal digits (\377), as git and ls write such bytes,
//     so that a stray byte 0x85 (\205) is never taken for the character U+0085 (\x85).
// Everything else, é and 漢 as much as ASCII, is kept as it is; so is a backslash. Empty gives
// empty. The form of messages: a file name with backslashes (C:\Media) reads as it is.
std::string OneLine(std::string_view text);

// `text` as OneLine writes it, with each backslash doubled as well, so that every escape above is
// unambiguous: a name that holds the characters "\x0A" (printed \\x0A) never prints as a name that
// holds a line feed (\x0A). The form of the values and names in the text output of media, diff and
// merge --report, and of the values lint's messages quote.
std::string Unambiguous(std::string_view text);

}  // namespace dsrtool
