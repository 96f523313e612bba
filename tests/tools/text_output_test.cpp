// How dsrtool's text outputs and messages show a text: what cannot be seen is written out, and no
// two texts print alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tools/dsrtool/TextOutput.h"
#include "xmlio/Utf16.h"

namespace {

using dsrtool::OneLine;
using dsrtool::Unambiguous;

// The UTF-8 bytes of `code`.
std::string Utf8(char32_t code) {
  std::string out;
  xmlio::AppendUtf8(code, out);
  return out;
}

std::string Escaped(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "\\u{%04X}", static_cast<unsigned>(code));
  return text;
}

TEST(TextOutput, WritesOutWhatCannotBeSeen) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;  // by Unambiguous
  };
  const Case cases[] = {
      {"nothing", "", ""},
      {"ASCII", "Glossy Vinyl 1:2 \"x\" & <y>", "Glossy Vinyl 1:2 \"x\" & <y>"},
      {"a line feed and a tab", "A\nB\tC", "A\\x0AB\\x09C"},
      {"a zero byte", std::string("A\0B", 3), "A\\x00B"},
      {"the last C0 control", "\x1F", "\\x1F"},
      {"DEL", "A\x7F", "A\\x7F"},
      {"the first C1 control", "\xC2\x80", "\\x80"},
      {"next line (U+0085)", "A\xC2\x85" "B", "A\\x85B"},
      {"the last C1 control", "\xC2\x9F", "\\x9F"},
      {"a no-break space, just past C1", "\xC2\xA0", "\xC2\xA0"},
      {"a backslash", "C:\\Media", "C:\\\\Media"},
      {"the characters of an escape", "\\x0A \\u{FEFF} \\205", "\\\\x0A \\\\u{FEFF} \\\\205"},
      {"a byte order mark", "\xEF\xBB\xBF" "0", "\\u{FEFF}0"},
      {"a soft hyphen", "Vi\xC2\xADnyl", "Vi\\u{00AD}nyl"},
      {"the line separator", "\xE2\x80\xA8", "\\u{2028}"},
      {"a tag character", "\xF3\xA0\x81\x81", "\\u{E0041}"},
      {"a noncharacter", "\xEF\xBF\xBF", "\\u{FFFF}"},
      {"a stray byte 0x85, not U+0085", "A\x85" "B", "A\\205B"},
      {"a stray byte 0xFF", "\xFF", "\\377"},
      {"a sequence cut short", "Caf\xC3", "Caf\\303"},
      {"an overlong slash", "\xC0\xAF", "\\300\\257"},
      {"a surrogate", "\xED\xA0\x80", "\\355\\240\\200"},
      {"a lead byte before ASCII", "\xC3" "A", "\\303A"},
      {"letters beyond ASCII", "Caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xCE\xA9", "Caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xCE\xA9"},
      {"an emoji with its variation selector",
       "\xE2\x9D\xA4\xEF\xB8\x8F \xF0\x9F\x98\x80", "\xE2\x9D\xA4\xEF\xB8\x8F \xF0\x9F\x98\x80"},
      {"a kanji with its ideographic variation selector", "\xE8\xBE\xBB\xF3\xA0\x84\x80", "\xE8\xBE\xBB\xF3\xA0\x84\x80"},
      {"a hyphen and a hair space beside the zero-width ones", "\xE2\x80\x90\xE2\x80\x8A", "\xE2\x80\x90\xE2\x80\x8A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unambiguous(c.text), c.shown);
    // Messages keep a backslash as it is and write out the rest alike.
    std::string single = c.shown;
    for (size_t at = 0; (at = single.find("\\\\", at)) != std::string::npos; ++at) single.erase(at, 1);
    EXPECT_EQ(OneLine(c.text), single);
  }

  // The zero-width characters, the direction marks and the bidirectional embeddings, overrides and
  // isolates, each written out by its code point.
  for (const auto& range : {std::pair<char32_t, char32_t>{0x200B, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}}) {
    for (char32_t code = range.first; code <= range.second; ++code) {
      EXPECT_EQ(Unambiguous("a" + Utf8(code) + "b"), "a" + Escaped(code) + "b");
    }
  }
}

// Every character and every stray byte prints as no other, and nothing printed is a control or an
// invisible character: what is shown is what the text holds.
TEST(TextOutput, NoTwoCharactersPrintAlike) {
  // What is written out starts with a backslash, which is never kept as it is: only the texts
  // written out can print alike.
  std::set<std::string> writtenOut;
  const auto check = [&writtenOut](const std::string& text) {
    const std::string shown = Unambiguous(text);
    if (shown != text) {
      EXPECT_EQ(shown[0], '\\') << shown;
      EXPECT_TRUE(writtenOut.insert(shown).second) << "printed alike: " << shown;
    } else {
      EXPECT_EQ(text.find('\\'), std::string::npos);
    }
    for (size_t at = 0, length = 0; at < shown.size(); at += length) {
      const auto byte = static_cast<unsigned char>(shown[at]);
      ASSERT_GE(byte, 0x20) << shown;
      ASSERT_NE(byte, 0x7F) << shown;
      length = dsrtool::Utf8SequenceAt(shown, at);
      ASSERT_GT(length, 0u) << shown;
      if (byte == 0xC2) {
        ASSERT_GE(static_cast<unsigned char>(shown[at + 1]), 0xA0) << shown;
      }
    }
  };
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const std::string text = Utf8(code);
    check(text);
    if (dsrtool::IsInvisibleCharacter(code)) {
      EXPECT_EQ(Unambiguous(text), Escaped(code));
    }
  }
  for (int byte = 0x80; byte <= 0xFF; ++byte) check(std::string(1, static_cast<char>(byte)));
  // A backslash (above, among the characters) followed by the rest of an escape prints as no escape.
  check("\\x0A");
  check("\\u{FEFF}");
  check("\\205");
}

}  // namespace
