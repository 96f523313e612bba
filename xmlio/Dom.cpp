#include "xmlio/Dom.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "xmlio/Charsets.h"
#include "xmlio/MemoryBudget.h"
#include "xmlio/RegularFile.h"
#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

// Text is kept in the element that holds it rather than in a child node of its own (one node less
// per value, and the value is found without a step). Whitespace-only text is not kept
// (parse_ws_pcdata is off); comments, processing instructions, the declaration and a DOCTYPE are
// not nodes, so positional readers see elements and real text only.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// From this size on, expat checks the document on a second thread while pugixml builds the tree.
constexpr size_t kParallelFrom = 256 * 1024;

// expat is fed in pieces that grow: a small first piece keeps small documents cheap, and growing
// ones keep a single huge token (one enormous tag or comment) from being rescanned once per piece.
constexpr size_t kFirstPiece = 64 * 1024;
constexpr size_t kLargestPiece = 8 * 1024 * 1024;

// The encodings a document may be in. The first four are decoded here (by expat, and for pugixml by
// ToUtf8); a kConverted document is decoded to UTF-8 (DecodeToUtf8) before either sees it. Every
// other encoding is refused.
enum class Encoding { kUtf8, kUtf16LE, kUtf16BE, kLatin1, kConverted, kUnsupported };

// Where and why a document is not accepted. Line and column are 1-based; 0 when there is no place.
struct Fault {
  bool failed = false;
  unsigned long line = 0;
  unsigned long column = 0;
  std::string message;
  LoadFailure kind = LoadFailure::kNotWellFormed;
};

Fault Refusal(unsigned long line, unsigned long column, std::string message) {
  return {true, line, column, std::move(message), LoadFailure::kRefused};
}

Fault OutOfMemory() { return {true, 0, 0, kOutOfMemoryReading, LoadFailure::kResource}; }

// The encoding an encoding name of a declaration stands for; `charset` gets the converter's table
// entry of a kConverted one.
Encoding EncodingNamed(std::string_view name, const Charset** charset = nullptr) {
  const std::string_view own = CanonicalCharsetName(name);
  if (own == "UTF-8") return Encoding::kUtf8;
  if (own == "UTF-16" || own == "UTF-16LE") return Encoding::kUtf16LE;
  if (own == "UTF-16BE") return Encoding::kUtf16BE;
  if (own == "ISO-8859-1") return Encoding::kLatin1;
  const Charset* found = FindCharset(name);
  if (charset) *charset = found;
  return found ? Encoding::kConverted : Encoding::kUnsupported;
}

bool IsUtf16(Encoding encoding) { return encoding == Encoding::kUtf16LE || encoding == Encoding::kUtf16BE; }

// The name expat is told to decode with.
const char* ExpatEncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kUtf16LE: return "UTF-16LE";
    case Encoding::kUtf16BE: return "UTF-16BE";
    case Encoding::kLatin1: return "ISO-8859-1";
    case Encoding::kConverted:  // decoded to UTF-8 before expat sees it
    case Encoding::kUnsupported: break;
  }
  return "UTF-8";
}

constexpr char kSupportedEncodings[] =
    "UTF-8, UTF-16, the ISO-8859 parts, the Windows code pages, KOI8-R, KOI8-U, IBM866, Shift_JIS, EUC-JP, GBK, "
    "GB2312, GB18030, Big5 and EUC-KR are";

// How the bytes of a document are to be decoded: from its byte order mark, the pattern of its first
// characters, or the encoding its declaration names. This only picks the decoding; expat, told to
// decode that way, judges the document and checks that the declaration agrees.
struct Sniffed {
  Encoding encoding = Encoding::kUtf8;
  size_t bomSize = 0;
  std::string declared;  // the name in the declaration, when it gives one
  std::string refusal;   // set when the document is refused before parsing
  const Charset* charset = nullptr;  // the converter's entry of a kConverted encoding
};

Sniffed SniffEncoding(const unsigned char* b, size_t size) {
  Sniffed sniffed;
  const auto starts = [&](std::initializer_list<unsigned char> prefix) {
    return size >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b);
  };
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x00, 0x00, 0x00, 0x3C}) ||
      starts({0x3C, 0x00, 0x00, 0x00})) {
    sniffed.refusal = "UTF-32 documents are not read (" + std::string(kSupportedEncodings) + ")";
    return sniffed;
  }
  if (starts({0xEF, 0xBB, 0xBF})) {
    sniffed.bomSize = 3;
    return sniffed;
  }
  if (starts({0xFE, 0xFF})) return {Encoding::kUtf16BE, 2, {}, {}, nullptr};
  if (starts({0xFF, 0xFE})) return {Encoding::kUtf16LE, 2, {}, {}, nullptr};
  // Without a mark, a first byte 0 can only be big-endian UTF-16 and "<" followed by 0 only
  // little-endian UTF-16; expat judges whether it really is.
  if (size >= 2 && b[0] == 0x00) return {Encoding::kUtf16BE, 0, {}, {}, nullptr};
  if (starts({0x3C, 0x00})) return {Encoding::kUtf16LE, 0, {}, {}, nullptr};
  // An 8-bit document: the declaration, if any, names the encoding.
  const std::string_view text(reinterpret_cast<const char*>(b), std::min<size_t>(size, 4096));
  if (text.substr(0, 5) != "<?xml" || text.size() < 6 || (text[5] != ' ' && text[5] != '\t' && text[5] != '\r' && text[5] != '\n')) {
    return sniffed;
  }
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return sniffed;
  at += 8;
  const auto skipBlanks = [&] {
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' || declaration[at] == '\r' || declaration[at] == '\n')) ++at;
  };
  skipBlanks();
  if (at >= declaration.size() || declaration[at] != '=') return sniffed;
  ++at;
  skipBlanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return sniffed;
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return sniffed;
  sniffed.declared = std::string(declaration.substr(at + 1, close - at - 1));
  sniffed.encoding = EncodingNamed(sniffed.declared, &sniffed.charset);
  if (sniffed.encoding == Encoding::kUnsupported) {
    sniffed.refusal = "encoding \"" + sniffed.declared + "\" is not read (" + kSupportedEncodings + ")";
  } else if (IsUtf16(sniffed.encoding)) {
    sniffed.refusal = "the declaration names " + sniffed.declared + " but the document is not in UTF-16";
  }
  return sniffed;
}

// The aliases of ISO-8859-1 that expat does not know by name.
int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (EncodingNamed(name) != Encoding::kLatin1) return XML_STATUS_ERROR;
  for (int byte = 0; byte < 256; ++byte) info->map[byte] = byte;
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// The document's characters as UTF-8, for pugixml. A lone UTF-16 surrogate becomes U+FFFD; expat
// refuses such a document anyway, and then this text is thrown away.
std::string ToUtf8(const unsigned char* b, size_t size, Encoding encoding) {
  std::string out;
  if (IsUtf16(encoding)) {
    out.reserve(size + size / 2);
    const bool big = encoding == Encoding::kUtf16BE;
    const auto unitAt = [&](size_t i) -> uint32_t { return big ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i]; };
    for (size_t i = 0; i + 1 < size; i += 2) {
      uint32_t code = unitAt(i);
      if (code >= 0xD800 && code <= 0xDBFF && i + 3 < size && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
        i += 2;
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        code = 0xFFFD;
      }
      AppendUtf8(code, out);
    }
    return out;
  }
  out.reserve(size + size / 8);
  for (size_t i = 0; i < size; ++i) AppendUtf8(b[i], out);
  return out;
}

// expat takes a high surrogate and whatever unit follows it for one character; a surrogate that is
// not half of a pair is refused here, before it could be decoded to a replacement character.
Fault CheckSurrogatePairs(const unsigned char* b, size_t size, Encoding encoding) {
  const bool big = encoding == Encoding::kUtf16BE;
  const auto unitAt = [&](size_t i) -> uint32_t { return big ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i]; };
  unsigned long line = 1;
  unsigned long column = 1;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      const bool paired = unit <= 0xDBFF && i + 3 < size && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF;
      if (!paired) return {true, line, column, "not well-formed (a UTF-16 surrogate that is not half of a pair)", LoadFailure::kNotWellFormed};
      i += 2;
    }
    if (unit == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {};
}

// Large documents are read twice from one open file: by pugixml's reader into the block it parses,
// and by expat's thread piece by piece. Each side hashes what it read in blocks of this size at
// the same file offsets; a difference means the file changed between the two reads.
constexpr size_t kHashBlock = 8 * 1024 * 1024;

uint64_t HashBytes(const char* data, size_t size, uint64_t block) {
  uint64_t h = 0x243F6A8885A308D3u ^ (block * 0x9E3779B97F4A7C15u) ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  for (; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3u;
  return h;
}

// The hash of a whole file from the hashes of its blocks, in order.
uint64_t CombineHashes(uint64_t total, uint64_t block) { return (total ^ block) * 0xC4CEB9FE1A85EC53u + 1; }

// One expat pass over a document: it judges well-formedness, decoding the bytes as `encoding`,
// and refuses what this format does not read: entity declarations, attribute defaults, external
// DTDs and parameter entities (a DTD outside the file is never read, so what it would declare
// cannot be known), and a declaration naming another encoding than the one the bytes are read in.
// A document the system's converter decoded (`converted`) is checked as the UTF-8 it became; its
// declaration must name that converter's encoding.
class ExpatCheck {
 public:
  explicit ExpatCheck(Encoding encoding, const Charset* converted = nullptr) : encoding_(encoding), converted_(converted) {
    // expat's memory counts against the read's budget, as pugixml's does (MemoryBudget.h).
    static const XML_Memory_Handling_Suite kCounted = {&CountedAllocate, &CountedReallocate, &CountedFree};
    parser_ = XML_ParserCreate_MM(ExpatEncodingName(encoding), &kCounted, nullptr);
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetUnknownEncodingHandler(parser_, &OnUnknownEncoding, nullptr);
    XML_SetXmlDeclHandler(parser_, &OnXmlDecl);
    XML_SetEntityDeclHandler(parser_, &OnEntityDecl);
    XML_SetAttlistDeclHandler(parser_, &OnAttlistDecl);
    XML_SetNotStandaloneHandler(parser_, &OnNotStandalone);
    XML_SetSkippedEntityHandler(parser_, &OnSkippedEntity);
  }
  ~ExpatCheck() { XML_ParserFree(parser_); }

  // Reports every piece of markup and text of the parse to `listener`, as offsets into `text`,
  // the text parsed from `base` on, whose characters are `unitSize` bytes wide (`bigEndian` for
  // UTF-16 in that order).
  void Listen(MarkupListener& listener, const char* text, size_t base, size_t unitSize, bool bigEndian) {
    listener_ = &listener;
    text_ = text;
    base_ = base;
    unitSize_ = unitSize;
    bigEndian_ = bigEndian;
    XML_SetStartDoctypeDeclHandler(parser_, &OnStartDoctype);
    XML_SetEndDoctypeDeclHandler(parser_, &OnEndDoctype);
    XML_SetCommentHandler(parser_, &OnComment);
    XML_SetProcessingInstructionHandler(parser_, &OnProcessingInstruction);
    XML_SetElementHandler(parser_, &OnStartElement, &OnEndElement);
    XML_SetCharacterDataHandler(parser_, &OnCharacterData);
    XML_SetCdataSectionHandler(parser_, &OnStartCdata, &OnEndCdata);
  }
  ExpatCheck(const ExpatCheck&) = delete;
  ExpatCheck& operator=(const ExpatCheck&) = delete;

  // Parses the whole document; the result says why it is refused, if it is.
  Fault Run(const char* data, size_t size) {
    size_t done = 0;
    size_t piece = kFirstPiece;
    for (;;) {
      const size_t length = std::min(piece, size - done);
      const bool last = done + length == size;
      if (XML_Parse(parser_, data + done, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        NoteError();
        break;
      }
      done += length;
      if (last) break;
      piece = std::min(piece * 2, kLargestPiece);
    }
    return refusal_;
  }

  // Parses the `size` bytes of the open `file` (from offset `skip`, past a byte order mark), read
  // piece by piece straight into expat's buffer, and hashes them as HashBytes does by block.
  Fault RunFromFile(const RegularFile& file, size_t size, size_t skip, uint64_t& hash) {
    hash = 0;
    for (size_t offset = 0, block = 0; offset < size || offset == 0; offset += kHashBlock, ++block) {
      const size_t length = std::min(kHashBlock, size - offset);
      char* buffer = static_cast<char*>(XML_GetBuffer(parser_, static_cast<int>(length)));
      if (!buffer) throw std::bad_alloc();
      size_t got = 0;
      std::string reason;
      for (size_t n = 0; got < length && file.ReadAt(offset + got, buffer + got, length - got, n, reason) && n > 0;) got += n;
      hash = CombineHashes(hash, HashBytes(buffer, got, block));
      if (got < length) {
        refusal_ = {true, 0, 0, "the file changed while it was read", LoadFailure::kCannotRead};
        return refusal_;
      }
      size_t fed = got;
      if (offset == 0 && skip != 0) {
        std::memmove(buffer, buffer + skip, got - skip);
        fed -= skip;
      }
      const bool last = offset + length >= size;
      if (XML_ParseBuffer(parser_, static_cast<int>(fed), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        NoteError();
        return refusal_;
      }
      if (last) break;
    }
    return refusal_;
  }

 private:
  void NoteError() {
    if (refusal_.failed) return;
    refusal_.failed = true;
    refusal_.line = XML_GetCurrentLineNumber(parser_);
    refusal_.column = XML_GetCurrentColumnNumber(parser_) + 1;
    const XML_Error code = XML_GetErrorCode(parser_);
    refusal_.message = XML_ErrorString(code);
    if (code == XML_ERROR_INVALID_TOKEN) refusal_.message += ExplainInvalidToken();
    switch (code) {
      case XML_ERROR_NO_MEMORY:
        refusal_.kind = LoadFailure::kResource;
        break;
      case XML_ERROR_UNKNOWN_ENCODING:
      case XML_ERROR_INCORRECT_ENCODING:
      case XML_ERROR_NOT_STANDALONE:
      case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
      case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        refusal_.kind = LoadFailure::kRefused;
        break;
      default:
        refusal_.kind = LoadFailure::kNotWellFormed;
    }
  }

  // Stops the parse with `message`, placed where expat is.
  void Refuse(std::string message) {
    if (refusal_.failed) return;
    refusal_.failed = true;
    refusal_.line = XML_GetCurrentLineNumber(parser_);
    refusal_.column = XML_GetCurrentColumnNumber(parser_) + 1;
    refusal_.message = std::move(message);
    refusal_.kind = LoadFailure::kRefused;
    XML_StopParser(parser_, XML_FALSE);
  }

  // A word more for the commonest invalid token of a document that is not in UTF-8 and does not say so.
  std::string ExplainInvalidToken() const {
    if (encoding_ != Encoding::kUtf8 || converted_) return {};
    int offset = 0;
    int size = 0;
    const char* context = XML_GetInputContext(parser_, &offset, &size);
    if (!context || offset < 0 || offset >= size) return {};
    const auto byte = static_cast<unsigned char>(context[offset]);
    if (byte >= 0x80) return " (bytes that are not UTF-8; a document in another encoding must name it in its declaration)";
    if (byte < 0x20) return " (a control character, which XML does not allow)";
    return {};
  }

  static ExpatCheck& Self(void* user) { return *static_cast<ExpatCheck*>(user); }

  // Where the event expat reports lies in the listened text.
  size_t EventBegin() const { return base_ + static_cast<size_t>(XML_GetCurrentByteIndex(parser_)); }
  size_t EventEnd() const { return EventBegin() + static_cast<size_t>(XML_GetCurrentByteCount(parser_)); }

  void Report(Markup kind) {
    if (!listener_ || doctypeBegin_ != kNoDoctype) return;
    lastEnd_ = EventEnd();
    Tell([&] { listener_->OnMarkup(kind, EventBegin(), lastEnd_); });
  }

  // Calls the listener; running out of memory there stops the parse (no exception may cross expat).
  template <typename Call> void Tell(const Call& call) {
    try {
      call();
    } catch (const std::bad_alloc&) {
      if (refusal_.failed) return;
      refusal_ = OutOfMemory();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  // Whether the character at `at` of the listened text is the ASCII character `c`.
  bool UnitIs(size_t at, char c) const {
    if (unitSize_ == 1) return text_[at] == c;
    const char low = bigEndian_ ? text_[at + 1] : text_[at];
    const char high = bigEndian_ ? text_[at] : text_[at + 1];
    return low == c && high == 0;
  }

  // expat tells of a DOCTYPE once it has read its name and identifiers; it starts at the first "<"
  // after the markup before it, which only blanks can separate from it.
  static void XMLCALL OnStartDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    ExpatCheck& self = Self(user);
    size_t begin = std::max(self.lastEnd_, self.base_);
    while (begin < self.EventBegin() && !self.UnitIs(begin, '<')) begin += self.unitSize_;
    self.doctypeBegin_ = begin;
  }

  static void XMLCALL OnEndDoctype(void* user) {
    ExpatCheck& self = Self(user);
    const size_t begin = self.doctypeBegin_;
    self.doctypeBegin_ = kNoDoctype;
    self.Tell([&] { self.listener_->OnMarkup(Markup::kDoctype, begin, self.EventEnd()); });
  }

  static void XMLCALL OnComment(void* user, const XML_Char*) { Self(user).Report(Markup::kComment); }

  static void XMLCALL OnProcessingInstruction(void* user, const XML_Char*, const XML_Char*) {
    Self(user).Report(Markup::kProcessingInstruction);
  }

  static void XMLCALL OnStartElement(void* user, const XML_Char*, const XML_Char** attributes) {
    bool preserving = false;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
      preserving = preserving || (std::strcmp(attribute[0], "xml:space") == 0 && std::strcmp(attribute[1], "preserve") == 0);
    }
    Self(user).Report(preserving ? Markup::kPreservingStartTag : Markup::kStartTag);
  }

  // The end of an empty-element tag is an event of no bytes.
  static void XMLCALL OnEndElement(void* user, const XML_Char*) { Self(user).Report(Markup::kEndTag); }

  static void XMLCALL OnCharacterData(void* user, const XML_Char* data, int length) {
    ExpatCheck& self = Self(user);
    const size_t begin = self.EventBegin();
    bool blank = !self.inCdata_ && !self.UnitIs(begin, '&');
    for (int i = 0; blank && i < length; ++i) blank = data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r';
    self.Tell([&] { self.listener_->OnText(begin, self.EventEnd(), blank); });
  }

  static void XMLCALL OnStartCdata(void* user) {
    ExpatCheck& self = Self(user);
    self.inCdata_ = true;
    self.Tell([&] { self.listener_->OnText(self.EventBegin(), self.EventEnd(), false); });
  }

  static void XMLCALL OnEndCdata(void* user) {
    ExpatCheck& self = Self(user);
    self.inCdata_ = false;
    self.Tell([&] { self.listener_->OnText(self.EventBegin(), self.EventEnd(), false); });
  }

  static void XMLCALL OnXmlDecl(void* user, const XML_Char*, const XML_Char* encoding, int) {
    ExpatCheck& self = Self(user);
    self.Report(Markup::kDeclaration);
    if (!encoding) return;
    const Charset* charset = nullptr;
    const Encoding named = EncodingNamed(encoding, &charset);
    const bool agrees = self.converted_ ? charset == self.converted_
                                        : named == self.encoding_ || (IsUtf16(named) && IsUtf16(self.encoding_));
    if (!agrees) {
      self.Refuse(named == Encoding::kUnsupported
                      ? "encoding \"" + std::string(encoding) + "\" is not read (" + kSupportedEncodings + ")"
                      : "the declaration names " + std::string(encoding) + " but the document is in " +
                            (self.converted_ ? self.converted_->name : ExpatEncodingName(self.encoding_)));
    }
  }

  static void XMLCALL OnEntityDecl(void* user, const XML_Char* name, int parameter, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    Self(user).Refuse(std::string("the DOCTYPE declares the entity ") + (parameter ? "%" : "") + name +
                      "; documents that declare entities are not read");
  }

  static void XMLCALL OnAttlistDecl(void* user, const XML_Char* element, const XML_Char* attribute, const XML_Char*,
                                    const XML_Char* defaultValue, int) {
    if (defaultValue) {
      Self(user).Refuse(std::string("the DOCTYPE gives attribute ") + attribute + " of <" + element +
                        "> a default value; documents that declare attribute defaults are not read");
    }
  }

  static int XMLCALL OnNotStandalone(void* user) {
    // An external DTD or a parameter entity could declare what the document needs; neither is ever
    // read, so what they would declare cannot be known.
    Self(user).Refuse("the DOCTYPE refers to an external DTD or parameter entities, which are never read; such documents are not read");
    return XML_STATUS_ERROR;
  }

  static void XMLCALL OnSkippedEntity(void* user, const XML_Char* name, int parameter) {
    Self(user).Refuse(std::string("undeclared entity ") + (parameter ? "%" : "&") + name + ";");
  }

  static constexpr size_t kNoDoctype = static_cast<size_t>(-1);

  XML_Parser parser_;
  Encoding encoding_;
  const Charset* converted_;
  Fault refusal_;
  MarkupListener* listener_ = nullptr;
  const char* text_ = nullptr;
  size_t base_ = 0;
  size_t unitSize_ = 1;
  bool bigEndian_ = false;
  size_t doctypeBegin_ = kNoDoctype;
  size_t lastEnd_ = 0;  // the end of the last markup reported
  bool inCdata_ = false;
};

// pugixml keeps text that comes before an element's first child in the element itself
// (parse_embed_pcdata). An element holding text and elements gets that text back as its first
// child, so that readers walking the children see every piece of text: an element's value is its
// text only when it has no children. Walks the tree without recursion; only mixed content changes.
void UnfoldMixedText(pugi::xml_document& document) {
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element && node.first_child() && *node.value()) {
      // pugixml cannot clear an element's value; NodeText ignores the value of an element that has
      // children.
      pugi::xml_node text = node.insert_child_before(pugi::node_pcdata, node.first_child());
      if (!text || !text.set_value(node.value())) throw std::bad_alloc();
      node = text;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
}

std::string FaultText(const Fault& fault) {
  if (fault.line == 0) return fault.message;
  return std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.message;
}

// The bytes pugixml parses: the document in UTF-8, in a block from pugixml's allocator.
struct Utf8Block {
  char* data = nullptr;
  size_t size = 0;
};

Utf8Block MakeUtf8Block(const unsigned char* b, size_t size, Encoding encoding) {
  Utf8Block block;
  std::string converted;
  const char* from = reinterpret_cast<const char*>(b);
  if (encoding != Encoding::kUtf8) {
    converted = ToUtf8(b, size, encoding);
    from = converted.data();
    size = converted.size();
  }
  block.data = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
  if (!block.data) throw std::bad_alloc();
  std::memcpy(block.data, from, size);
  block.size = size;
  return block;
}

// The line and column (from 1, counting characters) of byte `offset` of the UTF-8 `text`; a line ends
// at a line feed, a carriage return and line feed, or a lone carriage return, as XML counts lines.
TextPosition PositionAt(std::string_view text, size_t offset) {
  TextPosition position{1, 1};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') {
      ++position.column;  // one per character, not per byte
    }
  }
  return position;
}

// Replaces `contents` (a document in `charset`, from pugixml's allocator) by the UTF-8 it decodes to,
// in a block from the same allocator. A byte that is not a character of the encoding refuses the
// document, placed where that byte is.
Fault DecodeDocument(char*& contents, size_t& size, const Charset& charset) {
  std::string text;
  size_t invalidAt = 0;
  switch (DecodeToUtf8(charset, contents, size, text, invalidAt)) {
    case Decoding::kNoDecoder:
      return Refusal(1, 1, "encoding \"" + std::string(charset.name) + "\" has no decoder on this system");
    case Decoding::kInvalid: {
      const TextPosition at = PositionAt(text, text.size());
      return Refusal(at.line, at.column, "bytes that are not a character of " + std::string(charset.name) +
                                             " (the encoding the declaration names)");
    }
    case Decoding::kDecoded:
      break;
  }
  const Utf8Block block = MakeUtf8Block(reinterpret_cast<const unsigned char*>(text.data()), text.size(), Encoding::kUtf8);
  pugi::get_memory_deallocation_function()(contents);
  contents = block.data;
  size = block.size;
  return {};
}

// Checks `contents` with expat and parses it with pugixml, the two side by side when the document
// is large. Takes `contents` (from pugixml's allocator) over and releases it. With `file` (the open
// file `contents` was read from, whose bytes hash to `fileHash`), expat reads the file again instead
// of a copy. On failure returns the fault and leaves `document` empty.
Fault ParseChecked(char* contents, size_t size, pugi::xml_document& document, const RegularFile* file = nullptr,
                   uint64_t fileHash = 0) {
  struct Release {
    char*& block;
    ~Release() {
      if (block) pugi::get_memory_deallocation_function()(block);
    }
  } releaseContents{contents};
  Sniffed sniffed = SniffEncoding(reinterpret_cast<const unsigned char*>(contents), size);
  if (!sniffed.refusal.empty()) return Refusal(1, 1, sniffed.refusal);
  const Charset* converted = nullptr;
  if (sniffed.encoding == Encoding::kConverted) {
    // From here on the document is the UTF-8 it decodes to; expat checks that text, not the file.
    const Fault undecoded = DecodeDocument(contents, size, *sniffed.charset);
    if (undecoded.failed) return undecoded;
    converted = sniffed.charset;
    sniffed.encoding = Encoding::kUtf8;
    file = nullptr;
  }
  const char* checked = contents + sniffed.bomSize;
  const size_t checkedSize = size - sniffed.bomSize;
  if (IsUtf16(sniffed.encoding)) {
    const Fault unpaired = CheckSurrogatePairs(reinterpret_cast<const unsigned char*>(checked), checkedSize, sniffed.encoding);
    if (unpaired.failed) return unpaired;
  }

  Fault fault;
  pugi::xml_parse_result result;
  const auto parse = [&](Utf8Block block) {
    result = document.load_buffer_inplace_own(block.data, block.size, kParseOptions, pugi::encoding_utf8);
  };
  if (file && file->IsOpen() && sniffed.encoding == Encoding::kUtf8) {
    // expat reads the file a second time, on its own thread, while pugixml parses (and so
    // rewrites) the block read first; the hashes of the two reads must agree.
    uint64_t checkHash = 0;
    std::exception_ptr checkError;
    const auto check = [&fault, &checkError, &checkHash, file, size, skip = sniffed.bomSize, budget = MemoryBudget::Active()] {
      const MemoryBudget::Share share(budget);
      try {
        fault = ExpatCheck(Encoding::kUtf8).RunFromFile(*file, size, skip, checkHash);
      } catch (...) {
        checkError = std::current_exception();
      }
    };
    std::thread checker;
    try {
      checker = std::thread(check);
    } catch (const std::system_error&) {
      check();  // no thread to be had: one after the other
    }
    Utf8Block block{contents, size};
    contents = nullptr;
    parse(block);
    if (checker.joinable()) checker.join();
    if (checkError) std::rethrow_exception(checkError);
    if (!fault.failed && checkHash != fileHash) fault = {true, 0, 0, "the file changed while it was read", LoadFailure::kCannotRead};
    if (fault.failed) {
      document.reset();
      return fault;
    }
  } else if (size < kParallelFrom) {
    fault = ExpatCheck(sniffed.encoding, converted).Run(checked, checkedSize);
    if (fault.failed) return fault;
    if (sniffed.encoding == Encoding::kUtf8) {
      // pugixml parses the file's own block, which expat is done with.
      Utf8Block block{contents, size};
      contents = nullptr;
      parse(block);
    } else {
      parse(MakeUtf8Block(reinterpret_cast<const unsigned char*>(checked), checkedSize, sniffed.encoding));
    }
  } else {
    // expat reads the file's block while pugixml parses (and so rewrites) a copy of it; the thread
    // releases the file's block as soon as it is done, so that it is not held while the tree grows.
    Utf8Block block = MakeUtf8Block(reinterpret_cast<const unsigned char*>(checked), checkedSize, sniffed.encoding);
    char* original = contents;
    contents = nullptr;
    std::exception_ptr checkError;
    const auto check = [&fault, &checkError, original, checked, checkedSize, encoding = sniffed.encoding, converted,
                        budget = MemoryBudget::Active()] {
      const MemoryBudget::Share share(budget);
      try {
        fault = ExpatCheck(encoding, converted).Run(checked, checkedSize);
      } catch (...) {
        checkError = std::current_exception();
      }
      pugi::get_memory_deallocation_function()(original);
    };
    std::thread checker;
    try {
      checker = std::thread(check);
    } catch (const std::system_error&) {
      check();  // no thread to be had: one after the other
    }
    parse(block);
    if (checker.joinable()) checker.join();
    if (checkError) std::rethrow_exception(checkError);
    if (fault.failed) {
      document.reset();
      return fault;
    }
  }
  if (!result) {
    document.reset();
    // A document expat accepts parses; what is left is running out of memory.
    return OutOfMemory();
  }
  UnfoldMixedText(document);
  return fault;
}

// Reads the whole of a regular file into a block from pugixml's allocator, which the document then
// owns. Anything but a regular file is refused before it is read (see RegularFile).
// With `hash`, a file of kParallelFrom bytes or more stays open in `file`, and *hash receives the
// hash of its bytes by block (see HashBytes); otherwise `file` is closed again.
bool ReadRegularFile(const std::string& path, RegularFile& file, char*& contents, size_t& size, std::string& reason,
                     uint64_t* hash = nullptr) {
  contents = nullptr;
  size = 0;
  if (!file.Open(path, reason)) return false;
  const uint64_t expected = file.Size();
  if (expected > std::numeric_limits<size_t>::max() - 1) {
    throw std::bad_alloc();
  }
  contents = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<size_t>(expected) + 1));
  if (!contents) {
    throw std::bad_alloc();
  }
  // The size is read once; a file that shrinks meanwhile gives what is left, one that grows its
  // first `expected` bytes.
  for (size_t got = 0; size < expected; size += got) {
    if (!file.ReadAt(size, contents + size, static_cast<size_t>(expected) - size, got, reason)) {
      pugi::get_memory_deallocation_function()(contents);
      contents = nullptr;
      return false;
    }
    if (got == 0) break;
  }
  if (!hash || size < kParallelFrom) {
    file.Close();
    return true;
  }
  uint64_t total = 0;
  for (size_t offset = 0, block = 0; offset < size; offset += kHashBlock, ++block) {
    total = CombineHashes(total, HashBytes(contents + offset, std::min(kHashBlock, size - offset), block));
  }
  *hash = total;
  return true;
}

// `contents` as pugixml parsed them: in UTF-8 and without a byte order mark. Used to turn
// pugixml's offsets back into lines and columns.
bool AsParsed(const char* contents, size_t size, std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(contents);
  const Sniffed sniffed = SniffEncoding(bytes, size);
  if (sniffed.encoding == Encoding::kUtf8) {
    text.assign(contents, size);
  } else if (sniffed.encoding == Encoding::kConverted) {
    size_t invalidAt = 0;
    return DecodeToUtf8(*sniffed.charset, contents, size, text, invalidAt) == Decoding::kDecoded;
  } else {
    text = ToUtf8(bytes + sniffed.bomSize, size - sniffed.bomSize, sniffed.encoding);
  }
  return true;
}

// The document at `path` as pugixml parsed it (see AsParsed).
bool ReadAsParsed(const std::string& path, std::string& text) try {
  char* contents = nullptr;
  size_t size = 0;
  std::string reason;
  RegularFile file;
  if (!ReadRegularFile(path, file, contents, size, reason)) return false;
  const std::unique_ptr<char, void (*)(void*)> owned(contents, pugi::get_memory_deallocation_function());
  return AsParsed(contents, size, text);
} catch (const std::bad_alloc&) {
  // Only a place in a message is lost.
  return false;
}

// Reads the file at `path` piece by piece into expat until the first start tag, whose name and
// "strVersion" it keeps.
class RootTagReader {
 public:
  bool Read(const std::string& path, const char* rootName, std::string& version) {
    RegularFile file;
    std::string reason;
    if (!file.Open(path, reason)) return false;
    std::vector<char> piece(64 * 1024);
    size_t head = 0;
    if (!file.ReadAt(0, piece.data(), piece.size(), head, reason)) return false;
    const Sniffed sniffed = SniffEncoding(reinterpret_cast<const unsigned char*>(piece.data()), head);
    // The system's converter decodes the start of such a document for expat, which is told it is UTF-8.
    XML_Parser parser = XML_ParserCreate(sniffed.encoding == Encoding::kConverted ? "UTF-8" : nullptr);
    if (!parser) return false;
    XML_SetUserData(parser, this);
    XML_SetUnknownEncodingHandler(parser, &OnUnknownEncoding, nullptr);
    XML_SetStartElementHandler(parser, &OnStart);
    parser_ = parser;
    if (sniffed.encoding == Encoding::kConverted) {
      ParseDecodedStart(file, *sniffed.charset);
      XML_ParserFree(parser);
      return Found(rootName, version);
    }
    for (uint64_t offset = 0;;) {
      size_t got = 0;
      if (!file.ReadAt(offset, piece.data(), piece.size(), got, reason)) got = 0;
      offset += got;
      const bool last = got == 0;
      if (XML_Parse(parser, piece.data(), static_cast<int>(got), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK || last) break;
    }
    XML_ParserFree(parser);
    return Found(rootName, version);
  }

 private:
  // The root start tag is looked for in this many bytes of a document the converter decodes.
  static constexpr size_t kDecodedStart = 1 << 20;

  void ParseDecodedStart(const RegularFile& file, const Charset& charset) {
    std::vector<char> start(kDecodedStart);
    size_t got = 0;
    std::string reason;
    for (size_t n = 0; got < start.size() && file.ReadAt(got, start.data() + got, start.size() - got, n, reason) && n > 0;) got += n;
    std::string text;
    size_t invalidAt = 0;
    // A character cut at the end of what was read does not decode; the text before it is enough.
    if (DecodeToUtf8(charset, start.data(), got, text, invalidAt) == Decoding::kNoDecoder) return;
    XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_FALSE);
  }

  bool Found(const char* rootName, std::string& version) const {
    if (!found_ || name_ != rootName || !hasVersion_) return false;
    version = version_;
    return true;
  }

  static void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& self = *static_cast<RootTagReader*>(user);
    self.found_ = true;
    self.name_ = name;
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
      if (std::strcmp(attribute[0], "strVersion") == 0) {
        self.hasVersion_ = true;
        self.version_ = attribute[1];
      }
    }
    XML_StopParser(self.parser_, XML_FALSE);
  }

  XML_Parser parser_ = nullptr;
  bool found_ = false;
  bool hasVersion_ = false;
  std::string name_;
  std::string version_;
};

}  // namespace

bool LoadDocument(const std::string& path, pugi::xml_document& document, std::string& error, LoadFailure* failure) {
  document.reset();
  char* contents = nullptr;
  size_t size = 0;
  std::string reason;
  RegularFile file;
  uint64_t hash = 0;
  Fault fault;
  try {
    if (!ReadRegularFile(path, file, contents, size, reason, &hash)) {
      fault = {true, 0, 0, reason, LoadFailure::kCannotRead};
    } else {
      fault = ParseChecked(contents, size, document, &file, hash);
    }
  } catch (const std::bad_alloc&) {
    fault = OutOfMemory();
  }
  if (failure) *failure = fault.failed ? fault.kind : LoadFailure::kNone;
  if (!fault.failed) return true;
  document.reset();
  if (fault.kind == LoadFailure::kResource) {
    error = path + ": " + kOutOfMemoryReading;
  } else {
    error = fault.line != 0 ? path + ":" + FaultText(fault) : "cannot load " + path + ": " + fault.message;
  }
  return false;
}

namespace {

// Parses a copy of `contents`; the fault, if any, with its kind in `failure`.
Fault ParseCopy(std::string_view contents, pugi::xml_document& document, LoadFailure* failure) {
  document.reset();
  char* copy = static_cast<char*>(pugi::get_memory_allocation_function()(contents.size() + 1));
  Fault fault;
  if (!copy) {
    fault = OutOfMemory();
  } else {
    std::memcpy(copy, contents.data(), contents.size());
    try {
      fault = ParseChecked(copy, contents.size(), document);
    } catch (const std::bad_alloc&) {
      fault = OutOfMemory();
    }
  }
  if (failure) *failure = fault.failed ? fault.kind : LoadFailure::kNone;
  if (fault.failed) document.reset();
  return fault;
}

}  // namespace

namespace {

// The message of `fault` in a document named `name`: "NAME:LINE:COLUMN: what" where it has a place.
std::string NamedFaultText(const std::string& name, const Fault& fault) {
  if (fault.kind == LoadFailure::kResource) return name + ": " + kOutOfMemoryReading;
  return fault.line != 0 ? name + ":" + FaultText(fault) : "cannot load " + name + ": " + fault.message;
}

}  // namespace

bool LoadDocumentFromBuffer(std::string_view contents, pugi::xml_document& document, std::string& error,
                            LoadFailure* failure) {
  const Fault fault = ParseCopy(contents, document, failure);
  if (!fault.failed) return true;
  error = "cannot parse document: " + FaultText(fault);
  return false;
}

bool LoadNamedDocumentFromBuffer(std::string_view contents, const std::string& name, pugi::xml_document& document,
                                 std::string& error, LoadFailure* failure) {
  const Fault fault = ParseCopy(contents, document, failure);
  if (!fault.failed) return true;
  error = NamedFaultText(name, fault);
  return false;
}

namespace {

Fault Scan(std::string_view contents, MarkupListener& listener, ScannedText& scanned) {
  scanned = ScannedText();
  scanned.original = contents;
  Sniffed sniffed = SniffEncoding(reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
  if (!sniffed.refusal.empty()) return Refusal(1, 1, sniffed.refusal);
  const Charset* converted = nullptr;
  if (sniffed.encoding == Encoding::kConverted) {
    size_t invalidAt = 0;
    switch (DecodeToUtf8(*sniffed.charset, contents.data(), contents.size(), scanned.decoded, invalidAt)) {
      case Decoding::kNoDecoder:
        return Refusal(1, 1, "encoding \"" + std::string(sniffed.charset->name) + "\" has no decoder on this system");
      case Decoding::kInvalid: {
        const TextPosition at = PositionAt(scanned.decoded, scanned.decoded.size());
        return Refusal(at.line, at.column, "bytes that are not a character of " + std::string(sniffed.charset->name) +
                                               " (the encoding the declaration names)");
      }
      case Decoding::kDecoded:
        break;
    }
    scanned.converted = true;
    converted = sniffed.charset;
    sniffed.encoding = Encoding::kUtf8;
  }
  const std::string_view text = scanned.Text();
  scanned.start = sniffed.bomSize;
  if (IsUtf16(sniffed.encoding)) {
    scanned.unitSize = 2;
    scanned.bigEndian = sniffed.encoding == Encoding::kUtf16BE;
    const Fault unpaired = CheckSurrogatePairs(reinterpret_cast<const unsigned char*>(text.data() + scanned.start),
                                               text.size() - scanned.start, sniffed.encoding);
    if (unpaired.failed) return unpaired;
  }
  ExpatCheck check(sniffed.encoding, converted);
  check.Listen(listener, text.data(), scanned.start, scanned.unitSize, scanned.bigEndian);
  return check.Run(text.data() + scanned.start, text.size() - scanned.start);
}

}  // namespace

bool ScanDocument(std::string_view contents, const std::string& name, MarkupListener& listener, ScannedText& scanned,
                  std::string& error, LoadFailure* failure) {
  Fault fault;
  try {
    fault = Scan(contents, listener, scanned);
  } catch (const std::bad_alloc&) {
    fault = OutOfMemory();
  }
  if (failure) *failure = fault.failed ? fault.kind : LoadFailure::kNone;
  if (!fault.failed) return true;
  error = NamedFaultText(name, fault);
  return false;
}

std::string DescribeOffsetInBuffer(const std::string& name, std::string_view contents, ptrdiff_t offset) {
  std::string text;
  bool parsed = false;
  try {
    parsed = AsParsed(contents.data(), contents.size(), text);
  } catch (const std::bad_alloc&) {
    // Only a place in a message is lost.
  }
  if (offset < 0 || !parsed || static_cast<size_t>(offset) > text.size()) return name;
  const TextPosition at = PositionAt(text, static_cast<size_t>(offset));
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string DescribeOffset(const std::string& path, ptrdiff_t offset) {
  std::string text;
  if (offset < 0 || !ReadAsParsed(path, text) || static_cast<size_t>(offset) > text.size()) return path;
  const TextPosition at = PositionAt(text, static_cast<size_t>(offset));
  return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::vector<TextPosition> LocateOffsets(const std::string& path, const std::vector<ptrdiff_t>& offsets) {
  std::vector<TextPosition> positions(offsets.size());
  std::string text;
  if (offsets.empty() || !ReadAsParsed(path, text)) return positions;
  std::vector<size_t> order(offsets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&offsets](size_t a, size_t b) { return offsets[a] < offsets[b]; });
  // One pass over the text, counting lines and characters as DescribeOffset does.
  unsigned long line = 1;
  unsigned long column = 1;
  size_t at = 0;
  for (const size_t index : order) {
    const ptrdiff_t offset = offsets[index];
    if (offset < 0 || static_cast<size_t>(offset) > text.size()) continue;
    for (; at < static_cast<size_t>(offset); ++at) {
      const char c = text[at];
      if (c == '\n' || (c == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') {
        ++column;
      }
    }
    positions[index] = {line, column};
  }
  return positions;
}

bool ReadRootVersion(const std::string& path, const char* rootName, std::string& version) {
  try {
    return RootTagReader().Read(path, rootName, version);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string_view NodeText(pugi::xml_node node, std::string& scratch) {
  if (node.type() != pugi::node_element) return node.value();
  // The common case, an element holding only text, has it as its value.
  if (!node.first_child()) return node.value();
  scratch.clear();
  // Every text below the element in document order, walked without recursion: the depth of a
  // document is not bounded, the stack is.
  pugi::xml_node child = node.first_child();
  while (child) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      scratch += child.value();
    } else if (child.type() == pugi::node_element) {
      if (child.first_child()) {
        child = child.first_child();
        continue;
      }
      scratch += child.value();
    }
    while (child && child != node && !child.next_sibling()) child = child.parent();
    if (!child || child == node) break;
    child = child.next_sibling();
  }
  return scratch;
}

std::string DescribeNode(pugi::xml_node node) {
  // A path through a deeply nested document is cut in the middle so that a message stays short.
  constexpr size_t kKeptSteps = 12;
  std::vector<pugi::xml_node> steps;
  for (; node && node.type() != pugi::node_document; node = node.parent()) steps.push_back(node);
  std::string path;
  for (size_t i = steps.size(); i-- > 0;) {
    const size_t fromTop = steps.size() - 1 - i;
    if (steps.size() > 2 * kKeptSteps && fromTop >= kKeptSteps && i >= kKeptSteps) {
      if (fromTop == kKeptSteps) path += "/...(" + std::to_string(steps.size() - 2 * kKeptSteps) + " more)";
      continue;
    }
    const pugi::xml_node step = steps[i];
    if (step.type() != pugi::node_element) {
      path += "/text()";
      continue;
    }
    int position = 1;
    for (pugi::xml_node sibling = step.previous_sibling(); sibling; sibling = sibling.previous_sibling()) {
      if (sibling.type() == pugi::node_element && std::strcmp(sibling.name(), step.name()) == 0) ++position;
    }
    bool unique = position == 1;
    for (pugi::xml_node sibling = step.next_sibling(); unique && sibling; sibling = sibling.next_sibling()) {
      if (sibling.type() == pugi::node_element && std::strcmp(sibling.name(), step.name()) == 0) unique = false;
    }
    path += "/" + (unique ? std::string(step.name()) : std::string(step.name()) + "[" + std::to_string(position) + "]");
  }
  return path.empty() ? "/" : path;
}

pugi::xml_node ChildCursor::Take(const char* what) {
  const pugi::xml_node node = next_;
  if (!node) {
    // The offset of the element that lacks the child: the frame turns it into a line and column.
    const ptrdiff_t offset = parent_.type() == pugi::node_element ? parent_.offset_debug() : -1;
    throw MissingNodeError("missing element " + std::string(what) + " (child " + std::to_string(taken_ + 1) +
                               ") in " + DescribeNode(parent_),
                           offset > 0 ? offset - 1 : -1);
  }
  next_ = node.next_sibling();
  ++taken_;
  return node;
}

}  // namespace xmlio
