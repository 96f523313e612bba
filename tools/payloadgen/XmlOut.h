// A small XML emitter for the generated documents: UTF-8 text, one element per line, indented with
// tabs and CRLF line ends as the vendor's Windows tools write them. Also the locale-independent
// number formats and the escaped text form of command strings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace payloadgen {

// Decimal text of an integer, C locale.
std::string FormatInteger(long long value);

// A real with exactly three decimals ("305.000"); a result of "-0.000" is written "0.000".
std::string FormatReal3(double value);

// A real with exactly two decimals ("3.50").
std::string FormatReal2(double value);

// The escaped text form of a byte string: printable ASCII other than " & ' < > \ passes, every other
// byte becomes \xHH with upper-case hexadecimal digits.
std::string EscapeCommand(std::string_view bytes);

// Text with & < > (and " in attributes) replaced by entities.
std::string EscapeXml(std::string_view text, bool attribute);

class XmlOut {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  // Starts a document with the XML declaration.
  XmlOut();

  // Opens an element; every Open needs its Close.
  void Open(std::string_view name, const Attributes& attributes = {});
  void Close();

  // An element holding only text; an empty text gives an empty element.
  void Leaf(std::string_view name, std::string_view text);
  void Integer(std::string_view name, long long value) { Leaf(name, FormatInteger(value)); }
  void Real(std::string_view name, double value) { Leaf(name, FormatReal3(value)); }
  void Boolean(std::string_view name, bool value) { Leaf(name, value ? "true" : "false"); }

  // The finished document; all elements must be closed.
  std::string Finish();

 private:
  void Indent();
  std::string text_;
  std::vector<std::string> open_;
};

}  // namespace payloadgen
