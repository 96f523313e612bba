// A layout formatter for XML documents: it changes the whitespace between elements (indentation
// and line endings) and nothing else. Every node stays in its place and keeps its spelling as
// written, in the document's own encoding: the declaration, a DOCTYPE, comments, processing
// instructions, CDATA sections, references, attributes, elements nobody reads, text byte for byte.
// Whitespace inside an element that holds text (a value, or text beside elements) or that says
// xml:space="preserve" is never touched, nor anything below such an element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xmlio/Dom.h"
#include "xmlio/XmlWriter.h"

namespace xmlio {

// How a document's elements are laid out: compact (no whitespace between elements), or one element
// a line, each level indented by `unit` and each line ended by `lineBreak`.
struct TextLayout {
  bool indented = false;
  std::string unit = "  ";
  std::string lineBreak = "\n";
};

class LayoutFormatter {
 public:
  // Reads `contents` as ScanDocument does (`name` stands for it in messages). False when it is not
  // a document that reads (not well-formed, an encoding or DOCTYPE that is refused), with the
  // reason in `error`; so is a document of 4 GiB or more, or nested 500 million levels deep.
  // `contents` must outlive the formatter.
  [[nodiscard]] bool Scan(std::string_view contents, const std::string& name, std::string& error);

  // The layout the document is in, judged from the lines of its elements (start and end tags inside
  // the root, outside elements that hold text): one element a line when more of them start a line
  // than follow another tag on the same line, else compact; the line ending and the indentation
  // unit (the leading blanks of a line at depth d, taken d times) that most such lines have. The line
  // ending of a compact document is the one most of its top-level lines end with (the declaration's,
  // say); LF where there is none. Comments and text never decide.
  TextLayout FoundLayout() const;

  // The number of bytes the document has when laid out as `layout`.
  uint64_t SizeIn(const TextLayout& layout) const;

  // Writes the document laid out as `layout` to `sink`, in its own encoding. Between elements that
  // hold only elements (and comments or processing instructions), every run of whitespace becomes a
  // line break and the indentation of the next tag (nothing when compact); at the top level, between
  // the declaration, comments, the DOCTYPE and the root, a line break (when compact, only where the
  // document had one); whitespace before the first markup goes; the document ends with a line break
  // when indented (when compact, where it had one). Everything else is written as it is. Throws
  // what the sink throws.
  void Write(const TextLayout& layout, OutputSink& sink) const;

 private:
  // A run of whitespace that is layout, ending at `end` of the scanned text where a tag or other
  // markup at depth `Depth()` (0 for the root and the top level) starts. The run starts after the
  // markup before it (or at the start of the document), so it is found again by going back over the
  // blanks: a gap costs 8 bytes, however long.
  struct Gap {
    uint32_t end;
    uint32_t depthAndFlags;
    uint32_t Depth() const { return depthAndFlags & kDepthMask; }
    bool Is(uint32_t flag) const { return (depthAndFlags & flag) != 0; }
  };
  static constexpr uint32_t kTopLevel = 1u << 31;
  static constexpr uint32_t kLeading = 1u << 30;
  static constexpr uint32_t kElementLine = 1u << 29;
  static constexpr uint32_t kDepthMask = kElementLine - 1;

  class Collector;
  template <typename Emit> void Render(const TextLayout& layout, const Emit& emit) const;
  char32_t UnitAt(size_t at) const;
  // Where the run of blanks that ends at `end` starts.
  size_t GapBegin(size_t end) const;

  ScannedText scanned_;
  std::vector<Gap> gaps_;
};

}  // namespace xmlio
