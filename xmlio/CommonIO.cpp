/*
 * Loads a versioned XML document, finds its root element, and converts versions between text, a
 * four-part record and one number. Open fills the holder from the contents in memory if set, else
 * from the path; FindRoot then locates the root, records its version and, when enforcement is on,
 * throws on a mismatch. CheckVersion runs these steps and turns a mismatch into a sign. On
 * writing, CreateRootElement stamps the same strVersion attribute that FindRoot reads.
 */
#include "xmlio/CommonIO.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "xmlio/Dom.h"

namespace xmlio {
namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%d" of sscanf: blanks, an optional sign, at least one digit. Saturates beyond 32 bits.
bool ScanInteger(std::string_view text, size_t& i, int32_t& value) {
  size_t p = i;
  while (p < text.size() && IsCSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  int64_t magnitude = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    // The cap at 2^32 in each step keeps the next multiplication far inside 64 bits, however many
    // digits follow. It lies beyond both 32-bit limits, so the clamp below still saturates:
    // "99999999999" stops at 4294967296 and becomes 2147483647.
    magnitude = std::min<int64_t>(magnitude * 10 + (text[p] - '0'), int64_t{1} << 32);
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  // The position moves only on success; a failed scan leaves both `i` and `value` as they were.
  i = p;
  return true;
}

constexpr char kNoRootMessage[] = "XMLIO reader reports lexically conforming but invalid structured xml file";

}  // namespace

// Parsing stops at the first part that does not scan, and the parts not reached keep their initial
// values. Trailing text is ignored: "3.1beta" sets major 3 and minor 1. Blanks may follow a dot
// but not precede it, so "1 .2" sets only the major part.
VersionRecord ParseVersion(std::string_view text) {
  VersionRecord version;
  int32_t* parts[4] = {&version.major, &version.minor, &version.build, &version.revision};
  size_t i = 0;
  for (size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= text.size() || text[i] != '.') break;
      ++i;
    }
    if (!ScanInteger(text, i, *parts[part])) break;
  }
  return version;
}

std::string FormatVersion(const VersionRecord& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.build) +
         "." + std::to_string(version.revision);
}

int32_t VersionNumber(const VersionRecord& version) {
  const int64_t number = int64_t{version.major} * 1000000 + int64_t{version.minor} * 10000 +
                         int64_t{version.build} * 100 + int64_t{version.revision};
  // Keep the low 32 bits, as the 32-bit form always did, without signed overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
}

std::string FormatVersionNumber(int32_t number) {
  return FormatVersion({number / 1000000, (number % 1000000) / 10000, (number % 10000) / 100, number % 100});
}

// The document is parsed into a fresh object and kept only on success, so a failed load leaves no
// half-read tree behind.
void XmlDocumentHolder::Load(const std::string& path) {
  document_.reset();
  auto document = std::make_shared<pugi::xml_document>();
  std::string error;
  if (LoadDocument(path, *document, error)) {
    document_ = std::move(document);
  } else {
    loadFailed_ = true;
    loadError_ = error;
  }
}

void XmlDocumentHolder::LoadBuffer(std::string_view contents, const std::string& name) {
  document_.reset();
  auto document = std::make_shared<pugi::xml_document>();
  std::string error;
  if (LoadNamedDocumentFromBuffer(contents, name, *document, error)) {
    document_ = std::move(document);
  } else {
    loadFailed_ = true;
    loadError_ = error;
  }
}

ICommonIO::VersionMismatchException::VersionMismatchException(const VersionRecord& expectedVersion,
                                                              const VersionRecord& foundVersion)
    : std::runtime_error("document version " + FormatVersion(foundVersion) + " does not match " +
                         FormatVersion(expectedVersion)),
      expected(expectedVersion),
      found(foundVersion) {}

// Build and revision play no part, as in the comparison in FindRoot.
bool ICommonIO::VersionMismatchException::FoundIsOlder() const {
  return found.major != expected.major ? found.major < expected.major : found.minor < expected.minor;
}

ICommonIO::ICommonIO(std::string path) : path_(std::move(path)) {}

bool ICommonIO::Open() {
  // Loading sets the failure flag but never clears it, so a retry needs a new holder; with the old
  // one, the check below would fail even after a good load.
  if (holder_.LoadFailed()) holder_ = XmlDocumentHolder();
  if (holder_.Document()) return true;
  if (contents_) {
    holder_.LoadBuffer(*contents_, path_);
  } else {
    holder_.Load(path_);
  }
  if (holder_.Document() && !holder_.LoadFailed()) return true;
  lastError_ = holder_.LoadError();
  return false;
}

// A null `document` means the held one; if that is missing too, the search ends in the
// InterpretException.
pugi::xml_node ICommonIO::FindRoot(const pugi::xml_document* document) {
  if (!document) document = holder_.Document();
  pugi::xml_node root;
  if (document) {
    for (pugi::xml_node child = document->first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && std::strcmp(child.name(), RootElementName()) == 0) {
        root = child;
        break;
      }
    }
  }
  if (!root) {
    // Say what was found: a well-formed document has exactly one root element.
    std::string found = "no element";
    if (document) {
      for (pugi::xml_node child = document->first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
          found = "<" + std::string(child.name()) + ">";
          break;
        }
      }
    }
    throw InterpretException(std::string(kNoRootMessage) + ": found " + found + ", expected <" + RootElementName() + ">");
  }
  const pugi::xml_attribute attribute = root.attribute("strVersion");
  if (!attribute) throw std::runtime_error(std::string(RootElementName()) + "IO: Lacking version attribute");
  const VersionRecord found = ParseVersion(attribute.value());
  // Stored before the version check, so the number is available even when the mismatch exception
  // is thrown.
  versionNumber_ = VersionNumber(found);
  if (enforceVersion_) {
    const VersionRecord own = OwnVersion();
    if (found.major != own.major || found.minor != own.minor) throw VersionMismatchException(own, found);
  }
  return root;
}

// Gives -1 for an older document and 1 for a newer one. 0 covers a match, but also a document that
// does not open, has no usable root, or is read with enforcement off.
int ICommonIO::CheckVersion() {
  if (!holder_.Document() && !Open()) return 0;
  try {
    FindRoot();
    return 0;
  } catch (const VersionMismatchException& mismatch) {
    return mismatch.FoundIsOlder() ? -1 : 1;
  } catch (...) {
    return 0;
  }
}

// 0 stands for no recorded version and selects the program's own.
std::string ICommonIO::StampedVersion(int32_t versionNumber) const {
  return versionNumber != 0 ? FormatVersionNumber(versionNumber) : FormatVersion(OwnVersion());
}

// The element is left open for the caller to fill and end.
void ICommonIO::CreateRootElement(XmlWriter& writer, std::string_view version) const {
  writer.StartElement(RootElementName());
  writer.Attribute("strVersion", version.empty() ? FormatVersion(OwnVersion()) : std::string(version));
}

}  // namespace xmlio
