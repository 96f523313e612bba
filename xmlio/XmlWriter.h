// A streaming XML serialiser. It writes exactly the bytes a compact save of the equivalent DOM
// gives (no indentation, empty elements as <name/>), without building the DOM first. On request it
// indents instead: each element on a line of its own, two spaces (or another unit) per level, which a reader that
// drops whitespace-only text between elements reads exactly like the compact form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xmlio {

// Where serialised bytes go. Write throws std::runtime_error when the bytes cannot be stored.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(const char* data, size_t size) = 0;
};

// Collects the output in memory.
class StringSink : public OutputSink {
 public:
  void Write(const char* data, size_t size) override { text.append(data, size); }
  std::string text;
};

class XmlWriter {
 public:
  // How the elements are laid out.
  enum class Layout {
    kCompact,   // no whitespace between elements (what every save of a document writes by default)
    kIndented,  // a line per element, indented by two spaces per level; a final line break
  };

  explicit XmlWriter(OutputSink& sink, Layout layout = Layout::kCompact);

  // What an indented layout writes for one level and at the end of a line: two spaces and a line
  // feed unless set (a tab or CR LF keep the form of a file written by hand or by other tools).
  void SetIndentation(std::string_view unit, std::string_view lineBreak) {
    unit_ = unit;
    lineBreak_ = lineBreak;
  }
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // The declaration: <?xml version="1.0" encoding="UTF-8"?>
  void Declaration();

  // Opens an element; its start tag stays open for attributes until content or EndElement follows.
  // `name` must outlive the element (element names are constants of the format).
  void StartElement(const char* name);

  // Adds an attribute to the element just started. Throws std::runtime_error, naming the attribute,
  // when the value is not text XML can carry.
  void Attribute(std::string_view name, std::string_view value);

  // Closes the innermost open element: "/>" when it got no content, else "</name>".
  void EndElement();

  // A whole element holding `text`; an empty text gives an empty element, a text of whitespace
  // only is written as character references. Throws std::runtime_error, naming the element by its
  // path, when the text is not UTF-8 or holds a control character other than tab, line feed and
  // carriage return.
  void Element(std::string_view name, std::string_view text);

  // Passes everything buffered to the sink. Throws when elements are still open.
  void Finish();

 private:
  void CloseStartTag() {
    if (startTagOpen_) {
      buffer_.push_back('>');
      startTagOpen_ = false;
    }
  }
  // Appends `text` with the references XML needs; throws std::runtime_error naming the element or
  // attribute `name` when the text holds what no XML document can carry (invalid UTF-8, a control
  // character other than tab, line feed and carriage return).
  void AppendEscaped(std::string_view text, bool attribute, std::string_view name);
  [[noreturn]] void Refuse(std::string_view name, bool attribute, const std::string& what, std::string_view text, size_t at) const;
  // The line break and indentation before a tag at the current depth, when indenting.
  void BreakLine() {
    if (!indent_) return;
    if (wroteAny_) buffer_ += lineBreak_;
    for (size_t level = 0; level < open_.size(); ++level) buffer_ += unit_;
  }
  void FlushIfFull() {
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Flush();

  static constexpr size_t kFlushSize = 1 << 16;
  OutputSink& sink_;
  std::string buffer_;
  std::vector<const char*> open_;
  bool startTagOpen_ = false;
  bool indent_ = false;
  bool wroteAny_ = false;
  std::string unit_ = "  ";
  std::string lineBreak_ = "\n";
};

}  // namespace xmlio
