/*
 * Converts single values between pugixml nodes and C++ types. Each reader rejects a null node
 * first, then hands the node's text or attribute to a parser, or for localized strings visits the
 * children. The writers format a value and pass it to XmlWriter, numbers from stack buffers where
 * they fit.
 */
#include "xmlio/ElementValues.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace xmlio {
namespace {

void Require(pugi::xml_node node) {
  if (!node) throw MissingNodeError("missing element");
}

}  // namespace

const char* LanguageName(int index) {
  return index >= 0 && index < kLanguageCount ? kLanguageNames[index] : nullptr;
}

std::string ReadText(pugi::xml_node node) {
  Require(node);
  std::string scratch;
  const std::string_view text = NodeText(node, scratch);
  // A view that starts at scratch's own buffer means the text was built there, so the string is
  // moved out whole; otherwise the characters are copied.
  return text.data() == scratch.data() ? std::move(scratch) : std::string(text);
}

int32_t ReadInteger(pugi::xml_node node) {
  Require(node);
  // Must outlive the parse, since the view from NodeText may point into it.
  std::string scratch;
  return ParseInteger(NodeText(node, scratch));
}

double ReadReal(pugi::xml_node node) {
  Require(node);
  std::string scratch;
  return ParseReal(NodeText(node, scratch));
}

bool ReadBoolean(pugi::xml_node node) {
  Require(node);
  std::string scratch;
  return ParseBoolean(NodeText(node, scratch));
}

void ReadLocalizedString(pugi::xml_node node, LocalizedString& value) {
  Require(node);
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    const char* name = child.name();
    for (int i = 0; i < kLanguageCount; ++i) {
      if (std::strcmp(name, kLanguageNames[i]) == 0) {
        // A repeated language overwrites: of two French children, the second one's text stays at
        // index 3.
        value[static_cast<size_t>(i)] = ReadText(child);
        break;
      }
    }
  }
}

int32_t ReadIntegerAttribute(pugi::xml_node node, const char* name) {
  Require(node);
  const pugi::xml_attribute attribute = node.attribute(name);
  // A stored "-1" gives the same result as a missing attribute.
  return attribute ? ParseInteger(attribute.value()) : -1;
}

std::string ReadEscapedText(pugi::xml_node node) {
  // Outside the try, so MissingNodeError keeps its type.
  Require(node);
  std::string scratch;
  try {
    return decodeEscapedString(NodeText(node, scratch));
  } catch (const std::runtime_error& error) {
    // Say where the bad escape is; the message itself stays the codec's.
    throw std::runtime_error(std::string(error.what()) + " in " + DescribeNode(node));
  }
}

void WriteInteger(XmlWriter& writer, std::string_view name, int64_t value) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  writer.Element(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void WriteReal(XmlWriter& writer, std::string_view name, double value, int precision) {
  char buffer[400];
  const size_t length = FormatRealInto(value, precision, buffer, sizeof buffer);
  if (length == 0) {
    // Only a precision of hundreds of digits needs more room than the buffer.
    writer.Element(name, FormatReal(value, precision));
    return;
  }
  writer.Element(name, std::string_view(buffer, length));
}

void WriteLocalizedString(XmlWriter& writer, const char* name, const LocalizedString& value) {
  writer.StartElement(name);
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string& text = value[static_cast<size_t>(i)];
    // The fallback is not undone on reading: an empty French text beside English "Door" comes back
    // as "Door".
    writer.Element(kLanguageNames[i], text.empty() ? value[0] : text);
  }
  writer.EndElement();
}

void WriteIntegerAttribute(XmlWriter& writer, std::string_view name, int32_t value) {
  writer.Attribute(name, FormatInteger(value));
}

}  // namespace xmlio
