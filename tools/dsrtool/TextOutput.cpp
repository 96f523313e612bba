#include "tools/dsrtool/TextOutput.h"

#include <iterator>

namespace dsrtool {

namespace {

struct Range {
  char32_t first, last;
};

// The characters that print as nothing or as a change of direction or line, in ascending order:
// the default ignorable format characters of Unicode (soft hyphen, combining grapheme joiner,
// Arabic letter mark, Mongolian vowel separator, zero-width space, joiners, direction marks and
// embeddings, isolates, invisible operators, byte order mark, annotation marks, tags, ...), the
// fillers that are letters in name only, and the line and paragraph separators, at which some
// terminals break the line. The variation selectors (U+FE00 to U+FE0F, U+E0100 to U+E01EF) are
// kept: they choose the glyph of the character before them (an emoji, a kanji of a name) and print
// as part of it.
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE00FF}, {0xE01F0, 0xE0FFF},
};

bool IsNoncharacter(char32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

char32_t Decode(std::string_view sequence) {
  const auto byte = [&sequence](size_t i) { return static_cast<unsigned char>(sequence[i]); };
  if (sequence.size() == 1) return byte(0);
  char32_t code = byte(0) & (0x7Fu >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) code = (code << 6) | (byte(i) & 0x3Fu);
  return code;
}

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, char32_t code, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0x0F];
}

std::string Escape(std::string_view text, bool doubleBackslashes) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) {
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
      ++at;
      continue;
    }
    const char32_t code = Decode(text.substr(at, length));
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      out += "\\x";
      AppendHex(out, code, 2);
    } else if (IsInvisibleCharacter(code)) {
      out += "\\u{";
      AppendHex(out, code, code > 0xFFFF ? (code > 0xFFFFF ? 6 : 5) : 4);
      out += '}';
    } else {
      out.append(text.substr(at, length));
      if (code == '\\' && doubleBackslashes) out += '\\';
    }
    at += length;
  }
  return out;
}

}  // namespace

bool IsInvisibleCharacter(char32_t code) {
  if (code < 0xAD) return false;
  if (IsNoncharacter(code)) return true;
  for (const Range& range : kInvisible) {
    if (code < range.first) return false;
    if (code <= range.last) return true;
  }
  return false;
}

std::string OneLine(std::string_view text) { return Escape(text, false); }

std::string Unambiguous(std::string_view text) { return Escape(text, true); }

}  // namespace dsrtool
