/*
 * Builds an XML document by appending to one string, with the number and escape helpers that
 * supply its text. The stack of open element names, open_, gives both the indent depth and the
 * name for each end tag, so Open and Close must pair up before Finish hands the text over. Element
 * and attribute names are written as given; only values and text are escaped.
 */
#include "XmlOut.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace payloadgen {

namespace {
constexpr std::string_view kNewline = "\r\n";

std::string FormatFixed(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // Fixed notation of a very large value can outgrow the 64 characters, and that is reported
  // instead of being cut short.
  if (result.ec != std::errc()) throw std::runtime_error("number out of range");
  std::string text(buffer, result.ptr);
  // Drops the sign only when no other digit than zero is left after rounding: -0.0004 at three
  // decimals becomes "0.000", while -0.5 stays "-0.500".
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}
}  // namespace

std::string FormatInteger(long long value) {
  char buffer[32];
  // A 64-bit value needs at most 20 characters, sign included, so the result needs no error check.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatReal3(double value) { return FormatFixed(value, 3); }

std::string FormatReal2(double value) { return FormatFixed(value, 2); }

std::string EscapeCommand(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes from 0x80 up positive, which the kHex index relies on; byte 0x1B
  // gives \x1B. The backslash is escaped itself, so a \x in the result is always an escape.
  for (unsigned char c : bytes) {
    const bool plain = c >= 0x20 && c <= 0x7E && c != '"' && c != '&' && c != '\'' && c != '<' && c != '>' &&
                       c != '\\';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string EscapeXml(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the '&' of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
  return out;
}

XmlOut::XmlOut() {
  text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  text_ += kNewline;
}

void XmlOut::Indent() { text_.append(open_.size(), '\t'); }

void XmlOut::Open(std::string_view name, const Attributes& attributes) {
  Indent();
  text_ += '<';
  text_ += name;
  for (const auto& [key, value] : attributes) {
    text_ += ' ';
    text_ += key;
    text_ += "=\"";
    text_ += EscapeXml(value, true);
    text_ += '"';
  }
  text_ += '>';
  text_ += kNewline;
  // Pushed after the tag is written, and popped in Close before its Indent, so both tags of an
  // element stand at the same depth.
  open_.emplace_back(name);
}

void XmlOut::Close() {
  if (open_.empty()) throw std::logic_error("XmlOut::Close without Open");
  const std::string name = std::move(open_.back());
  open_.pop_back();
  Indent();
  text_ += "</";
  text_ += name;
  text_ += '>';
  text_ += kNewline;
}

void XmlOut::Leaf(std::string_view name, std::string_view text) {
  Indent();
  text_ += '<';
  text_ += name;
  if (text.empty()) {
    text_ += "/>";
  } else {
    text_ += '>';
    text_ += EscapeXml(text, false);
    text_ += "</";
    text_ += name;
    text_ += '>';
  }
  text_ += kNewline;
}

std::string XmlOut::Finish() {
  if (!open_.empty()) throw std::logic_error("XmlOut::Finish with open elements");
  // Moves the text out, so the object is not meant to be written to afterwards.
  return std::move(text_);
}

}  // namespace payloadgen
