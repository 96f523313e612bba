// The element value codec: how each kind of value is read from and written as an element.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "xmlio/Dom.h"
#include "xmlio/Values.h"
#include "xmlio/XmlWriter.h"

namespace xmlio {

// Number of languages of a LocalizedString.
constexpr int kLanguageCount = 13;

// Thirteen texts in the fixed language order English, Chinese_Simplified, Chinese_Traditional,
// French, German, Italian, Japanese, Korean, Portuguese, Spanish, Russian, Turkish, Arabic.
using LocalizedString = std::array<std::string, kLanguageCount>;

// Element names of the languages, in LocalizedString order. The size is deduced from the names
// rather than given, so that a name dropped from (or added to) the list stops the build at the
// assertion below instead of shifting every later language onto its neighbour's element.
inline constexpr std::array kLanguageNames{"English", "Chinese_Simplified", "Chinese_Traditional", "French", "German",
                                           "Italian", "Japanese",           "Korean",              "Portuguese", "Spanish",
                                           "Russian", "Turkish",            "Arabic"};
static_assert(kLanguageNames.size() == static_cast<size_t>(kLanguageCount), "the language table holds one name for each of the 13 languages");

// The element name of language `index` (0 to 12); nullptr outside that range.
const char* LanguageName(int index);

// Readers take the node of the field and throw MissingNodeError when it is absent.

// The node's text content.
std::string ReadText(pugi::xml_node node);
// The text read as an integer (atoi rules, saturating).
int32_t ReadInteger(pugi::xml_node node);
// The text read as a real (atof rules).
double ReadReal(pugi::xml_node node);
// True only for the text "true".
bool ReadBoolean(pugi::xml_node node);
// For each child named by a language, in document order, stores its text at that language; other
// children are skipped and languages without a child keep their text.
void ReadLocalizedString(pugi::xml_node node, LocalizedString& value);
// The attribute `name` read as an integer; -1 when the node has no such attribute.
int32_t ReadIntegerAttribute(pugi::xml_node node, const char* name);
// The text decoded from its escaped form; throws std::runtime_error on a bad escape.
std::string ReadEscapedText(pugi::xml_node node);

// Writers append one element named `name` to the element being written.

inline void WriteText(XmlWriter& writer, std::string_view name, std::string_view value) { writer.Element(name, value); }
void WriteInteger(XmlWriter& writer, std::string_view name, int64_t value);
// The real with `precision` decimals (always 3 in documents).
void WriteReal(XmlWriter& writer, std::string_view name, double value, int precision = 3);
inline void WriteBoolean(XmlWriter& writer, std::string_view name, bool value) { writer.Element(name, FormatBoolean(value)); }
// One child per language, in order; an empty text is replaced by the English text.
void WriteLocalizedString(XmlWriter& writer, const char* name, const LocalizedString& value);
// An integer attribute on the element just started.
void WriteIntegerAttribute(XmlWriter& writer, std::string_view name, int32_t value);
inline void WriteEscapedText(XmlWriter& writer, std::string_view name, std::string_view bytes) {
  writer.Element(name, encodeEscapedString(bytes));
}

}  // namespace xmlio
