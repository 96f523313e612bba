#include "xmlio/XmlWriter.h"

#include <stdexcept>
#include <string>

namespace xmlio {

XmlWriter::XmlWriter(OutputSink& sink, Layout layout) : sink_(sink), indent_(layout == Layout::kIndented) {
  buffer_.reserve(kFlushSize + 4096);
}

void XmlWriter::Declaration() {
  buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  wroteAny_ = true;
}

void XmlWriter::StartElement(const char* name) {
  CloseStartTag();
  BreakLine();
  wroteAny_ = true;
  buffer_.push_back('<');
  buffer_ += name;
  open_.push_back(name);
  startTagOpen_ = true;
  FlushIfFull();
}

void XmlWriter::Attribute(std::string_view name, std::string_view value) {
  if (!startTagOpen_) throw std::logic_error("XmlWriter: attribute outside a start tag");
  buffer_.push_back(' ');
  buffer_ += name;
  buffer_ += "=\"";
  AppendEscaped(value, true, name);
  buffer_.push_back('"');
}

void XmlWriter::EndElement() {
  if (open_.empty()) throw std::logic_error("XmlWriter: no open element");
  if (startTagOpen_) {
    buffer_ += "/>";
    startTagOpen_ = false;
    open_.pop_back();
  } else {
    const char* name = open_.back();
    open_.pop_back();
    // Only an element that holds elements reaches here: its end tag goes on a line of its own.
    BreakLine();
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  // An indented document ends its last line.
  if (indent_ && open_.empty()) buffer_ += lineBreak_;
  FlushIfFull();
}

void XmlWriter::Element(std::string_view name, std::string_view text) {
  CloseStartTag();
  BreakLine();
  wroteAny_ = true;
  buffer_.push_back('<');
  buffer_ += name;
  if (text.empty()) {
    buffer_ += "/>";
  } else {
    buffer_.push_back('>');
    AppendEscaped(text, false, name);
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  FlushIfFull();
}

namespace {

// Byte classes of text written into a document.
enum : unsigned char {
  kPlain = 0,       // written as it is
  kMarkup = 1,      // & < > " and the whitespace controls: a reference where needed
  kForbidden = 2,   // a control character XML cannot carry, even as a reference
  kMultiByte = 3,   // the lead byte of a UTF-8 sequence, checked as a whole
  kInvalid = 4,     // a byte no UTF-8 sequence starts with
};

struct ByteClasses {
  unsigned char of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 0x20; ++c) of[c] = kForbidden;
    of[static_cast<unsigned char>('\t')] = of[static_cast<unsigned char>('\n')] = of[static_cast<unsigned char>('\r')] = kMarkup;
    of[static_cast<unsigned char>('&')] = of[static_cast<unsigned char>('<')] = of[static_cast<unsigned char>('>')] = kMarkup;
    of[static_cast<unsigned char>('"')] = kMarkup;
    for (int c = 0x80; c < 0xC2; ++c) of[c] = kInvalid;
    for (int c = 0xC2; c < 0xF5; ++c) of[c] = kMultiByte;
    for (int c = 0xF5; c < 0x100; ++c) of[c] = kInvalid;
  }
};
constexpr ByteClasses kClasses;

// The length of the well-formed UTF-8 sequence of an XML character at `i` (lead byte 0xC2 to
// 0xF4), or 0 when there is none: overlong forms, surrogates, code points beyond U+10FFFF and the
// non-characters U+FFFE and U+FFFF are not characters of an XML document.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
  const unsigned lead = at(0);
  const auto continuation = [](unsigned c) { return (c & 0xC0) == 0x80; };
  if (lead < 0xE0) return continuation(at(1)) ? 2 : 0;
  if (lead < 0xF0) {
    const unsigned second = at(1);
    if (!continuation(second) || !continuation(at(2))) return 0;
    if (lead == 0xE0 && second < 0xA0) return 0;                   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;                  // surrogate
    if (lead == 0xEF && second == 0xBF && at(2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  const unsigned second = at(1);
  if (!continuation(second) || !continuation(at(2)) || !continuation(at(3))) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
  return 4;
}

bool IsWhitespaceOnly(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }

}  // namespace

void XmlWriter::AppendEscaped(std::string_view text, bool attribute, std::string_view name) {
  // Text of nothing but whitespace is dropped by a reader between elements; as references it
  // survives, so that what was written reads back the same.
  if (!attribute && !text.empty() && IsWhitespaceOnly(text)) {
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      buffer_ += "&#";
      buffer_.push_back(static_cast<char>('0' + code / 10));
      buffer_.push_back(static_cast<char>('0' + code % 10));
      buffer_.push_back(';');
    }
    return;
  }
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const unsigned char kind = kClasses.of[c];
    if (kind == kPlain) continue;
    if (kind == kMultiByte) {
      const size_t length = Utf8SequenceLength(text, i);
      if (length == 0) Refuse(name, attribute, "bytes that are not UTF-8 text", text, i);
      i += length - 1;
      continue;
    }
    if (kind != kMarkup) {
      Refuse(name, attribute,
             kind == kForbidden ? "the control character U+00" + std::string{HexDigit(c >> 4), HexDigit(c)} + ", which XML cannot carry"
                                : std::string("bytes that are not UTF-8 text"),
             text, i);
    }
    const char* entity = nullptr;
    char numeric[6];
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': if (!attribute) entity = "&gt;"; break;
      case '"': if (attribute) entity = "&quot;"; break;
      case '\t':
      case '\n':
        if (!attribute) break;
        [[fallthrough]];
      default:
        // A tab or line feed in an attribute, and a carriage return anywhere, as a two-digit
        // character reference: written raw they would come back as a space or a line feed.
        numeric[0] = '&', numeric[1] = '#', numeric[2] = static_cast<char>('0' + c / 10);
        numeric[3] = static_cast<char>('0' + c % 10), numeric[4] = ';', numeric[5] = '\0';
        entity = numeric;
        break;
    }
    if (entity) {
      buffer_.append(text.data() + plainStart, i - plainStart);
      buffer_ += entity;
      plainStart = i + 1;
    }
  }
  buffer_.append(text.data() + plainStart, text.size() - plainStart);
}

void XmlWriter::Refuse(std::string_view name, bool attribute, const std::string& what, std::string_view text, size_t at) const {
  std::string path;
  for (const char* open : open_) path += "/" + std::string(open);
  if (attribute) {
    path += "/@" + std::string(name);
  } else if (!name.empty()) {
    path += "/" + std::string(name);
  }
  throw std::runtime_error("cannot write " + path + ": its value holds " + what + " (byte " + std::to_string(at + 1) +
                           " of " + std::to_string(text.size()) + ")");
}

void XmlWriter::Flush() {
  if (buffer_.empty()) return;
  sink_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void XmlWriter::Finish() {
  if (!open_.empty()) throw std::logic_error("XmlWriter: elements still open");
  Flush();
}

}  // namespace xmlio
