// The DOM provider: pugixml documents loaded the way the device description readers expect, the
// text of a node, and the errors a read raises when a node is missing.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xmlio {

// An error of the DOM layer, carrying a COM-style result code next to its message.
class DomError : public std::runtime_error {
 public:
  DomError(int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// The result code of a missing node (E_POINTER).
constexpr int32_t kMissingNodeCode = static_cast<int32_t>(0x80004003u);

// Raised when a reader is handed an absent node; ends the document read. `offset` is where the
// element that lacks it starts (its offset_debug()), -1 when unknown.
class MissingNodeError : public DomError {
 public:
  explicit MissingNodeError(const std::string& message, ptrdiff_t offset = -1)
      : DomError(kMissingNodeCode, message), offset_(offset) {}
  ptrdiff_t offset() const { return offset_; }

 private:
  ptrdiff_t offset_;
};

// Why a document did not load. Only kNotWellFormed says that the bytes are not an XML document;
// every other kind may be a document that another reader reads.
enum class LoadFailure {
  kNone,
  kCannotRead,     // the file could not be opened or read whole, or it changed while it was read
  kNotWellFormed,  // the bytes are not well-formed XML, as expat judges them
  kRefused,        // not read here: an encoding this system cannot decode or bytes that are not
                   // characters of the declared one, a DOCTYPE that declares entities or attribute
                   // defaults or refers to what is outside the file
  kResource,       // memory ran out
};

// The words for running out of memory while reading a document.
constexpr char kOutOfMemoryReading[] = "out of memory while reading the document";

// Loads the file at `path` (UTF-8) into `document`. The file must be well-formed XML 1.0, as expat
// judges it, in UTF-8 or UTF-16 (with or without a byte order mark) or in the encoding its
// declaration names: ISO-8859-1, US-ASCII, windows-1252, or one that the system's converter decodes
// (see Charsets.h). A DOCTYPE may not declare entities or attribute defaults, and nothing outside
// the file is ever read. Whitespace-only text between elements is dropped, comments and processing
// instructions are skipped. Only regular files are read (a folder or a pipe fails at once). On
// failure returns false, puts the reason into `error`, as "PATH:LINE:COLUMN: message" when the
// fault has a place in the file, else "cannot load PATH: reason", and its kind into `failure` (if
// given); `document` is then empty.
bool LoadDocument(const std::string& path, pugi::xml_document& document, std::string& error,
                  LoadFailure* failure = nullptr);

// Loads a document from memory with the same rules as LoadDocument; a fault is reported as
// "cannot parse document: LINE:COLUMN: message".
bool LoadDocumentFromBuffer(std::string_view contents, pugi::xml_document& document, std::string& error,
                            LoadFailure* failure = nullptr);

// Loads a document from memory with the same rules as LoadDocument, for bytes read from a source
// that is not a regular file (standard input, a pipe): faults are reported as LoadDocument reports
// them, with `name` in the place of the path.
bool LoadNamedDocumentFromBuffer(std::string_view contents, const std::string& name, pugi::xml_document& document,
                                 std::string& error, LoadFailure* failure = nullptr);

// A piece of markup a scan of a document reports (see ScanDocument).
enum class Markup {
  kDeclaration,             // <?xml ...?>
  kDoctype,                 // the whole DOCTYPE, its internal subset included
  kStartTag,                // <name ...> or <name .../>
  kPreservingStartTag,      // the same, with xml:space="preserve": whitespace inside it is content
  kEndTag,                  // </name>; empty (begin == end) where it closes an empty-element tag
  kComment,                 // <!-- ... -->
  kProcessingInstruction,   // <?target ...?>
};

// What a scan of a document tells, in document order. Offsets count bytes of the scanned text
// (ScannedText::Text).
class MarkupListener {
 public:
  virtual ~MarkupListener() = default;
  virtual void OnMarkup(Markup kind, size_t begin, size_t end) = 0;
  // Character data of an element, one piece at a time: `blank` when the piece is spaces, tabs and
  // line breaks written as such (a character or entity reference and a CDATA section are never
  // blank, whatever they stand for).
  virtual void OnText(size_t begin, size_t end, bool blank) = 0;
};

// The text a scan reports offsets in, and how its characters are stored.
struct ScannedText {
  // The document's own bytes, or for a document the system's converter decodes (Shift_JIS, ...)
  // the UTF-8 it decodes to.
  std::string_view Text() const { return converted ? std::string_view(decoded) : original; }
  std::string_view original;
  std::string decoded;
  bool converted = false;
  size_t start = 0;       // where the document's characters start in Text(): past a byte order mark
  size_t unitSize = 1;    // 2 for UTF-16
  bool bigEndian = false; // UTF-16 in big-endian order
};

// Checks `contents` as LoadNamedDocumentFromBuffer does (the same encodings, refusals and messages,
// `name` in the place of a path) without building a tree, and tells `listener` of each piece of
// markup and text. On failure returns false with the reason in `error` and its kind in `failure`.
[[nodiscard]] bool ScanDocument(std::string_view contents, const std::string& name, MarkupListener& listener,
                                ScannedText& scanned, std::string& error, LoadFailure* failure = nullptr);

// "NAME:LINE:COLUMN" of the node at `offset` in the document LoadNamedDocumentFromBuffer loaded from
// `contents`; just NAME when the offset is unknown.
std::string DescribeOffsetInBuffer(const std::string& name, std::string_view contents, ptrdiff_t offset);

// "PATH:LINE:COLUMN" of the node at `offset` (a node's offset_debug()) in the document LoadDocument
// read from `path`; just "PATH" when the offset is unknown or the file no longer reaches it.
std::string DescribeOffset(const std::string& path, ptrdiff_t offset);

// The line and column (both from 1) of each offset in `offsets` (offset_debug() values of nodes of
// the document LoadDocument read from `path`), reading the file once; {0, 0} for an offset that is
// unknown or that the file no longer reaches.
struct TextPosition {
  unsigned long line = 0;
  unsigned long column = 0;
};
std::vector<TextPosition> LocateOffsets(const std::string& path, const std::vector<ptrdiff_t>& offsets);

// The version text ("strVersion") of the root start tag of the file at `path`, read without
// loading the rest of the file. False when the file cannot be read, its first element is not named
// `rootName`, or that element has no "strVersion" attribute.
bool ReadRootVersion(const std::string& path, const char* rootName, std::string& version);

// The text content of a node: the value of a text node, the concatenated text of all descendants of
// an element ("" when it has none), gathered without recursion however deep the element is.
// Returns a view into the document when it can, else into `scratch`.
std::string_view NodeText(pugi::xml_node node, std::string& scratch);

// Where a node sits, as a path of element names with 1-based positions: "/DeviceSeries/aMediaInfoList/MediaInfo[3]".
std::string DescribeNode(pugi::xml_node node);

// Throws MissingNodeError for an absent node; `what` names the expected field.
inline void RequireNode(pugi::xml_node node, const char* what) {
  if (!node) throw MissingNodeError(std::string("missing element ") + what);
}

// Steps through the children of an element in document order. Take() hands out the next child and
// raises MissingNodeError naming the field and the place when none is left.
class ChildCursor {
 public:
  explicit ChildCursor(pugi::xml_node parent) : parent_(parent), next_(parent.first_child()) {}

  // The next child; throws MissingNodeError saying which field (`what`) was expected where.
  pugi::xml_node Take(const char* what);

  // The next child, or an empty node when none is left.
  pugi::xml_node TakeIfAny() {
    const pugi::xml_node node = next_;
    if (node) {
      next_ = node.next_sibling();
      ++taken_;
    }
    return node;
  }

  bool AtEnd() const { return !next_; }

 private:
  pugi::xml_node parent_;
  pugi::xml_node next_;
  int taken_ = 0;
};

}  // namespace xmlio
