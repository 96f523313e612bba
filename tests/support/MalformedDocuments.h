// Malformed and hostile documents, each with a piece of the one-line reason a read must give. The
// library test (model/malformed_documents_test.cpp) and the dsrtool test (tools/) walk the same
// table. A new case is one more row: a name, the bytes, the piece of the reason, and whether the
// reason must carry LINE:COLUMN.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Documents.h"

namespace testsupport {

// Builds a table of inputs that a read must refuse, each paired with a fragment of the expected
// reason. Some helpers place a piece of markup at a chosen spot of an otherwise ordinary document,
// others produce raw material such as wide encodings or very deep nesting. The table builder
// combines these with cuts and replacements on one shared baseline string. Nothing is parsed here
// and no state is kept between calls. Most offsets are found by searching the generated text, so a
// change to the builders in support/Documents.h can shift or break rows. Rows are
// brace-initialised, so they depend on the order of the fields.
struct MalformedDocument {
  // Free text with spaces and punctuation, such as "]]> in text", so it cannot serve unchanged
  // where an identifier is required.
  std::string what;
  // Raw bytes that may be empty, may start with a NUL and, in the UTF-16 and UTF-32 rows, hold
  // NULs throughout. Take the length from size(); treating it as a C string would cut these rows
  // short.
  std::string contents;
  // Several rows share the same piece, "not well-formed" for example, so it does not identify a
  // row.
  std::string reason;  // a piece of the reason
  // False in two rows, the one with another root element and the one that passes the memory limit.
  bool placed;         // the reason carries LINE:COLUMN
};

// A document whose first medium's English name is `text`, written as it stands (markup included).
inline std::string WithMediumName(std::string_view text) { return MinimalDocument(MediumElement(text, true)); }

// The same document with `markup` put after its root's start tag, or before it.
inline std::string WithInRoot(std::string_view markup) {
  // The baseline must contain the root's start tag: if the inner search below found nothing, npos
  // + 1 would wrap to 0 and the markup would land in front of the document.
  std::string document = MinimalDocument();
  // The search for '>' begins at the root's name, because the first '>' of the text may belong to
  // the XML declaration. Adding 1 steps past the '>', so the markup becomes the first content of
  // the root.
  const size_t start = document.find('>', document.find("<DeviceSeries")) + 1;
  return document.insert(start, markup);
}
// The prolog goes between the declaration and the root, where a DOCTYPE belongs. Rows about
// encodings pass an empty prolog and their own declaration instead; the bytes stay as given
// whatever encoding that declaration names.
inline std::string WithProlog(std::string_view prolog, std::string_view declaration = "<?xml version=\"1.0\"?>") {
  // Nothing is put before the declaration, since XML accepts one only at the very first character.
  return std::string(declaration) + std::string(prolog) + "<DeviceSeries strVersion=\"3.3.0.0\">" + RequiredChildren() +
         "</DeviceSeries>";
}

// `text` (ASCII) in UTF-16 or UTF-32, little- or big-endian, with or without a byte order mark.
inline std::string WideBytes(std::string_view text, int unitSize, bool bigEndian, bool mark) {
  std::string bytes;
  // Appends one code as unitSize bytes. 'A' (0x41) with a unit of 2 gives 41 00 little-endian and
  // 00 41 big-endian.
  const auto put = [&](unsigned code) {
    for (int k = 0; k < unitSize; ++k) {
      // Big-endian starts with the highest byte: for a unit of 4 the shifts run 24, 16, 8, 0, and
      // little-endian runs them the other way.
      const int shift = bigEndian ? 8 * (unitSize - 1 - k) : 8 * k;
      bytes.push_back(static_cast<char>((code >> shift) & 0xFF));
    }
  };
  // The mark is U+FEFF in the same unit size and byte order as the text, so UTF-16 little-endian
  // starts FF FE and UTF-32 little-endian starts FF FE 00 00.
  if (mark) put(0xFEFF);
  // Each input byte becomes one unit with no UTF-8 decoding, which is why the text must be ASCII.
  // The cast stops a negative char from being sign-extended into the upper bytes.
  for (const char c : text) put(static_cast<unsigned char>(c));
  return bytes;
}

// `depth` elements named `name` nested in one another around `inner`. Each level costs a read
// some 250 bytes (a node of the tree, a tag on expat's stack): with names of 7 letters or more the
// document stays within the read's limit of 16 bytes per byte of it, with <a> it passes the limit.
inline std::string Nested(size_t depth, std::string_view inner = "x", std::string_view name = "a") {
  // A seven-letter name such as aNested makes 9 + 10 = 19 bytes a level, allowing 16 * 19 = 304
  // bytes of memory, above the 250 or so needed. With <a> a level is 3 + 4 = 7 bytes and allows
  // only 112.
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  std::string out;
  // This is the exact final size, so the string does not reallocate while it grows to megabytes: a
  // million levels of <a> around "x" take 7,000,001 bytes.
  out.reserve(depth * (open.size() + close.size()) + inner.size());
  // All start tags come first, so a prefix of depth * open.size() characters holds only unclosed
  // levels. The "deep nesting left open" row cuts there, 22 being the length of
  // <aDeeplyNestedElement>.
  for (size_t i = 0; i < depth; ++i) out += open;
  out += inner;
  for (size_t i = 0; i < depth; ++i) out += close;
  return out;
}

// Every call generates the whole table again, including documents of several megabytes, so a
// caller that needs it repeatedly does better to keep the result.
inline std::vector<MalformedDocument> MalformedDocuments() {
  // Baseline for the rows that cut or replace text. They rely on its declaration ending in "?>",
  // on the name Vinyl being present, and on </DeviceSeries> (15 characters) being the very end,
  // since one row drops exactly the last 15.
  const std::string good = MinimalDocument(MediumElement("Vinyl", true));
  // Still one byte per character here; the truncation row widens it with WideBytes. The result has
  // 2 + 2n bytes for n characters, and keeping 2n + 1 leaves the mark, n - 1 whole characters and
  // half of the final '>'.
  const std::string wide = WithProlog("", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  // Literals such as "\x01" "b" are split because a hex escape takes in every hex digit that
  // follows, and b is one. Rows that swap the declaration take the text after "?>"; measuring that
  // offset on WithMediumName("") works because the name comes after the declaration. The vector
  // copies its rows from the initializer list, so the large documents briefly exist twice.
  std::vector<MalformedDocument> rows = {
      // Text and references a strict parser refuses.
      {"undeclared entity", WithMediumName("a&foo;b"), "undefined entity", true},
      {"raw control character", WithMediumName("a\x01" "b"), "invalid token", true},
      {"raw escape byte", WithMediumName("\x1B" "E"), "invalid token", true},
      {"reference to U+0001", WithMediumName("&#1;"), "reference to invalid character number", true},
      {"reference to U+0000", WithMediumName("a&#0;b"), "reference to invalid character number", true},
      {"hex reference to U+001F", WithMediumName("&#x1F;"), "reference to invalid character number", true},
      {"reference to a surrogate", WithMediumName("&#xD800;"), "reference to invalid character number", true},
      {"reference beyond U+10FFFF", WithMediumName("&#x110000;"), "reference to invalid character number", true},
      {"reference to U+FFFE", WithMediumName("&#xFFFE;"), "reference to invalid character number", true},
      {"empty hex reference", WithMediumName("&#x;"), "not well-formed", true},
      {"reference with junk", WithMediumName("&#12a;"), "not well-formed", true},
      {"]]> in text", WithMediumName("a]]>b"), "not well-formed", true},
      {"lone ampersand", WithMediumName("salt & pepper"), "not well-formed", true},
      {"lone less-than", WithMediumName("a < b"), "not well-formed", true},
      // Bytes that are not UTF-8.
      {"lone lead byte", WithMediumName("caf\xC3"), "not UTF-8", true},
      {"lone continuation byte", WithMediumName("\x80"), "not UTF-8", true},
      {"overlong slash", WithMediumName("\xC0\xAF"), "invalid token", true},
      {"overlong three bytes", WithMediumName("\xE0\x80\xAF"), "invalid token", true},
      {"encoded surrogate", WithMediumName("\xED\xA0\x80"), "invalid token", true},
      {"byte beyond U+10FFFF", WithMediumName("\xF5\x80\x80\x80"), "invalid token", true},
      {"windows-1252 text not declared", WithMediumName("caf\xE9"), "not UTF-8", true},
      // Attributes.
      {"duplicate attribute", DsrDocument(RequiredChildren(), "3.3.0.0\" strVersion=\"1.0.0.0"), "duplicate attribute", true},
      {"less-than in an attribute", WithInRoot("<x a=\"1<2\"/>"), "not well-formed", true},
      {"unquoted attribute", WithInRoot("<x a=1/>"), "not well-formed", true},
      {"attribute without a value", WithInRoot("<x a/>"), "not well-formed", true},
      {"ampersand in an attribute", WithInRoot("<x a=\"b&c\"/>"), "not well-formed", true},
      {"undeclared entity in an attribute", WithInRoot("<x a=\"&foo;\"/>"), "undefined entity", true},
      // Structure.
      {"second root element", good + "<DeviceSeries strVersion=\"3.3.0.0\"/>", "junk after document element", true},
      {"text after the root", good + "tail", "junk after document element", true},
      {"mismatched end tag", WithInRoot("<x></y>"), "mismatched tag", true},
      {"end tag without start", "</DeviceSeries>", "not well-formed", true},
      {"element name starting with a digit", WithInRoot("<1x/>"), "not well-formed", true},
      {"double hyphen in a comment", WithInRoot("<!-- a -- b -->"), "not well-formed", true},
      {"declaration not at the start", "\n" + good, "not at start", true},
      {"declaration inside the root", WithInRoot("<?xml version=\"1.0\"?>"), "not at start", true},
      {"malformed declaration", "<?xml version=\"1.0\" standalone=\"maybe\"?>" + good.substr(good.find("?>") + 2),
       "declaration not well-formed", true},
      // Truncations and empty files.
      {"empty file", "", "no element found", true},
      {"whitespace only", "  \n\t\n", "no element found", true},
      {"plain text", "this is not a device description\n", "syntax error", true},
      {"cut in the declaration", good.substr(0, 12), "unclosed token", true},
      {"cut in a start tag", good.substr(0, good.find("strVersion") + 14), "unclosed token", true},
      {"cut in a text", good.substr(0, good.find("Vinyl") + 3), "no element found", true},
      {"cut before the last end tag", good.substr(0, good.size() - 15), "no element found", true},
      {"unclosed comment", WithInRoot("<!-- never closed"), "unclosed token", true},
      {"unclosed CDATA section", WithInRoot("<![CDATA[never closed"), "unclosed", true},
      // DOCTYPE: entities are refused, nothing outside the file is read.
      {"internal entity", WithProlog("<!DOCTYPE DeviceSeries [<!ENTITY e \"x\">]>"), "declares the entity e", true},
      {"entity used in text",
       std::string("<?xml version=\"1.0\"?><!DOCTYPE DeviceSeries [<!ENTITY e \"Vinyl\">]>") +
           good.substr(good.find("?>") + 2).replace(good.substr(good.find("?>") + 2).find("Vinyl"), 5, "&e;"),
       "declares the entity e", true},
      {"billion laughs",
       WithProlog("<!DOCTYPE DeviceSeries [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"),
       "declares the entity a", true},
      {"external entity", WithProlog("<!DOCTYPE DeviceSeries [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"),
       "declares the entity x", true},
      {"parameter entity", WithProlog("<!DOCTYPE DeviceSeries [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]>"),
       "declares the entity %p", true},
      {"external DTD", WithProlog("<!DOCTYPE DeviceSeries SYSTEM \"device.dtd\">"), "an external DTD or parameter entities", true},
      {"external DTD by public id", WithProlog("<!DOCTYPE DeviceSeries PUBLIC \"-//x//y\" \"http://example.invalid/d.dtd\">"),
       "an external DTD or parameter entities", true},
      {"parameter entity reference", WithProlog("<!DOCTYPE DeviceSeries [%undeclared;]>"), "an external DTD or parameter entities", true},
      {"attribute default", WithProlog("<!DOCTYPE DeviceSeries [<!ATTLIST DeviceSeries strVersion CDATA \"9.9.9.9\">]>"),
       "default value", true},
      {"unclosed DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE DeviceSeries [", "no element found", true},
      // Encodings.
      {"leading NUL byte", std::string(1, '\0') + good, "not well-formed", true},
      {"UTF-32 with a mark", WideBytes(good, 4, false, true), "UTF-32", true},
      {"UTF-32 without a mark", WideBytes(good, 4, true, false), "UTF-32", true},
      {"unknown encoding", WithProlog("", "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>"), "x-no-such-encoding\" is not read", true},
      {"byte invalid in Shift_JIS",
       std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>") + WithMediumName("a\x81\x20" "b").substr(WithMediumName("").find("?>") + 2),
       "not a character of Shift_JIS", true},
      {"EUC-KR cut at the end", std::string("<?xml version=\"1.0\" encoding=\"EUC-KR\"?><DeviceSeries strVersion=\"3.3.0.0\"/>\xB3"),
       "not a character of EUC-KR", true},
      {"8-bit document declaring UTF-16", WithProlog("", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), "UTF-16", true},
      {"UTF-16 declaring ISO-8859-1",
       WideBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + good.substr(good.find("?>") + 2), 2, false, true),
       "the declaration names ISO-8859-1", true},
      {"UTF-8 mark declaring windows-1252", "\xEF\xBB\xBF" + WithProlog("", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
       "the declaration names windows-1252", true},
      {"UTF-16 cut in a character", WideBytes(wide, 2, false, true).substr(0, 2 * wide.size() + 1), "unclosed token", true},
      {"UTF-16 unpaired surrogate",
       [&] {
         // Two letters are needed: the first is overwritten below and the second stays behind it
         // as an ordinary character.
         std::string named = WithMediumName("AB");
         // The declaration has to agree with the bytes, otherwise the read could object to the
         // encoding before it reaches the surrogate. The baseline must name UTF-8, as replace
         // throws when the search finds nothing.
         named.replace(named.find("UTF-8"), 5, "UTF-16");
         std::string bytes = WideBytes(named, 2, false, true);
         // Same unit size and byte order as the document but no mark, because a mark would keep
         // the pattern 41 00 42 00 from matching in the middle of the text.
         const std::string name = WideBytes("AB", 2, false, false);
         // Overwrites only the unit of 'A', giving 00 D8 42 00: the high surrogate 0xD800 followed
         // by 'B' where a low surrogate is required. The explicit length 2 is needed because the
         // literal begins with a NUL and would otherwise count as empty.
         return bytes.replace(bytes.find(name), 2, "\x00\xD8", 2);
       }(),
       "surrogate", true},
      {"byte undefined in windows-1255",
       std::string("<?xml version=\"1.0\" encoding=\"windows-1255\"?>") +
           WithMediumName("a\xD9" "b").substr(WithMediumName("").find("?>") + 2),
       "bytes that are not a character of windows-1255", true},
      {"non-ASCII byte in US-ASCII",
       std::string("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>") + WithMediumName("caf\xE9").substr(WithMediumName("").find("?>") + 2),
       "bytes that are not a character of US-ASCII", true},
      // Well-formed, but not a device description that reads.
      {"other root", "<DeviceList strVersion=\"3.3.0.0\"/>", "found <DeviceList>, expected <DeviceSeries>", false},
      {"missing required list", DsrDocument(kEightEmptyLists + CommandSetElement()),
       "missing element aMediaInfoList (child 10) in /DeviceSeries", true},
      {"deep nesting in place of a record",
       DsrDocument(RequiredChildren({}, "<aModelInfoList>" + Nested(200000, "x", "aNested") + "</aModelInfoList>")),
       "missing element", true},
      {"deep nesting left open",
       good.substr(0, good.find("<aMediaInfoList>")) + Nested(200000, "x", "aDeeplyNestedElement").substr(0, 200000 * 22),
       "no element found", true},
      // A level of <a> takes far more memory than its 7 bytes: the read ends at its limit.
      {"a million levels of <a>", DsrDocument(RequiredChildren({}, "<aModelInfoList>" + Nested(1000000) + "</aModelInfoList>")),
       "model memory limit exceeded: the parsed document", false},
  };
  // The rows own their strings, so the result stays valid after the baselines above are gone.
  return rows;
}

}  // namespace testsupport
