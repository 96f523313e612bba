#include "xmlio/XmlWriter.h"

#include <stdexcept>

namespace xmlio {

XmlWriter::XmlWriter(OutputSink& sink) : sink_(sink) { buffer_.reserve(kFlushSize + 4096); }

void XmlWriter::Declaration() { buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }

void XmlWriter::StartElement(const char* name) {
  CloseStartTag();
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
  AppendEscaped(value, true);
  buffer_.push_back('"');
}

void XmlWriter::EndElement() {
  if (open_.empty()) throw std::logic_error("XmlWriter: no open element");
  if (startTagOpen_) {
    buffer_ += "/>";
    startTagOpen_ = false;
  } else {
    buffer_ += "</";
    buffer_ += open_.back();
    buffer_.push_back('>');
  }
  open_.pop_back();
  FlushIfFull();
}

void XmlWriter::Element(std::string_view name, std::string_view text) {
  CloseStartTag();
  buffer_.push_back('<');
  buffer_ += name;
  if (text.empty()) {
    buffer_ += "/>";
  } else {
    buffer_.push_back('>');
    AppendEscaped(text, false);
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  FlushIfFull();
}

void XmlWriter::AppendEscaped(std::string_view text, bool attribute) {
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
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
        // Other control characters as a two-digit character reference. A carriage return is
        // escaped in text too: written raw it would come back as a line feed.
        if (c < 0x20) {
          numeric[0] = '&', numeric[1] = '#', numeric[2] = static_cast<char>('0' + c / 10);
          numeric[3] = static_cast<char>('0' + c % 10), numeric[4] = ';', numeric[5] = '\0';
          entity = numeric;
        }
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
