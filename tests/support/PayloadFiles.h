// Access to the committed payload package in resources/ for the payload and installer tests: the
// table, the files it names, and small helpers for reading the XML documents with pugixml.
#pragma once

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "xmlio/ElementValues.h"

namespace payloadtest {

namespace fs = std::filesystem;

// The committed resources/ folder.
inline fs::path ResourcesDir() { return fs::path(DURAVIX_SOURCE_DIR) / "resources"; }

// Whole file as bytes; throws when it cannot be read.
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One row of resources/payload.csv.
struct Row {
  int step = 0;
  std::string kind;
  int stringId = 0;
  std::string text;
  int binId = 0;  // 0 when the field is empty
  std::string file;
};

// Rows print as their file in test names and messages.
inline void PrintTo(const Row& row, std::ostream* out) { *out << row.file; }

// Splits one CSV line; fields may be quoted ("" for a quote inside).
inline std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A whole decimal integer; throws on anything else (empty text included).
inline int ParseInt(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
    throw std::runtime_error("not an integer: '" + std::string(text) + "'");
  }
  return value;
}

// A whole decimal real; throws on anything else.
inline double ParseReal(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
    throw std::runtime_error("not a real: '" + std::string(text) + "'");
  }
  return value;
}

// The rows of resources/payload.csv after its header line.
inline std::vector<Row> ReadPayloadTable() {
  std::istringstream in(ReadFile(ResourcesDir() / "payload.csv"));
  std::string line;
  std::getline(in, line);  // header
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitCsv(line);
    if (f.size() != 6) throw std::runtime_error("payload.csv: not six fields: " + line);
    rows.push_back({ParseInt(f[0]), f[1], ParseInt(f[2]), f[3], f[4].empty() ? 0 : ParseInt(f[4]), f[5]});
  }
  return rows;
}

// Rows whose file ends in `extension` (".icc", ".dsr", ...), in table order.
inline std::vector<Row> RowsWithExtension(const std::string& extension) {
  std::vector<Row> selected;
  for (const Row& row : ReadPayloadTable()) {
    if (fs::path(row.file).extension() == extension) selected.push_back(row);
  }
  return selected;
}

// The five variants, named by their device descriptions ("Duravix v3 7k"), in table order.
inline std::vector<std::string> VariantNames() {
  std::vector<std::string> names;
  for (const Row& row : RowsWithExtension(".dsr")) names.push_back(fs::path(row.file).stem().string());
  return names;
}

// A test name part made of a text: letters and digits kept, everything else "_".
inline std::string Identifier(const std::string& text) {
  std::string name;
  for (char c : text) name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return name;
}

inline fs::path DeviceFile(const std::string& variant, const std::string& extension) {
  return ResourcesDir() / "payload" / "Device" / (variant + extension);
}

// The element children of a node, in document order.
inline std::vector<pugi::xml_node> Elements(pugi::xml_node node) {
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) children.push_back(child);
  }
  return children;
}

// The names of the element children, in document order.
inline std::vector<std::string> ElementNames(pugi::xml_node node) {
  std::vector<std::string> names;
  for (pugi::xml_node child : Elements(node)) names.emplace_back(child.name());
  return names;
}

// The integer text of the named child; throws when it is missing or not an integer.
inline int IntOf(pugi::xml_node node, const char* name) {
  pugi::xml_node child = node.child(name);
  if (!child) throw std::runtime_error(std::string("missing <") + name + "> in <" + node.name() + ">");
  return ParseInt(child.child_value());
}

// The integer texts of all element children of the named child.
inline std::vector<int> IntListOf(pugi::xml_node node, const char* name) {
  std::vector<int> values;
  for (pugi::xml_node child : Elements(node.child(name))) values.push_back(ParseInt(child.child_value()));
  return values;
}

// The thirteen languages of a LocalizedString, in document order.
inline const std::vector<std::string>& LanguageNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (int language = 0; language < xmlio::kLanguageCount; ++language) list.emplace_back(xmlio::LanguageName(language));
    return list;
  }();
  return names;
}

// Code points of a UTF-8 text; throws on malformed UTF-8.
inline std::vector<uint32_t> CodePoints(std::string_view text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) throw std::runtime_error("bad UTF-8");
    uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next >> 6) != 2) throw std::runtime_error("bad UTF-8");
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += static_cast<size_t>(length);
  }
  return points;
}

}  // namespace payloadtest
