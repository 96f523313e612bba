// The document frame: one document file bound to one parsed document, its root element and version,
// and every error of reading or writing turned into a boolean result.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "xmlio/XmlWriter.h"

namespace xmlio {

// A document version: four signed 32-bit parts, text form "%d.%d.%d.%d".
struct VersionRecord {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t build = 0;
  int32_t revision = 0;
};

// Parses "%d.%d.%d.%d" as sscanf does (blanks and a sign may lead each number); parsing stops at the
// first part that does not match, and the parts not reached stay 0. Parts beyond 32 bits saturate.
VersionRecord ParseVersion(std::string_view text);

// "%d.%d.%d.%d" of a version record.
std::string FormatVersion(const VersionRecord& version);

// major * 1000000 + minor * 10000 + build * 100 + revision, computed in 64 bits and kept as its low
// 32 bits (parts of 100 or more and majors of 2148 or more do not survive this form).
int32_t VersionNumber(const VersionRecord& version);

// The text of a version number: n / 1000000, (n % 1000000) / 10000, (n % 10000) / 100, n % 100.
std::string FormatVersionNumber(int32_t number);

// Holds at most one parsed document, shared by the copies of an IO object.
class XmlDocumentHolder {
 public:
  // Loads the file at `path`, releasing any held document. On failure no document is held and
  // LoadFailed() is true; a successful load does not clear it.
  void Load(const std::string& path);
  // Loads a document from `contents`, named `name` in messages; otherwise as Load.
  void LoadBuffer(std::string_view contents, const std::string& name);
  // Drops this holder's reference to the document.
  void Release() { document_.reset(); }
  const pugi::xml_document* Document() const { return document_.get(); }
  bool LoadFailed() const { return loadFailed_; }
  const std::string& LoadError() const { return loadError_; }

 private:
  std::shared_ptr<pugi::xml_document> document_;
  bool loadFailed_ = false;
  std::string loadError_;
};

class ICommonIO {
 public:
  // The document is well-formed but its structure is not the expected one.
  class InterpretException : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // The document's version differs from the reader's own in its major or minor part.
  class VersionMismatchException : public std::runtime_error {
   public:
    VersionMismatchException(const VersionRecord& expectedVersion, const VersionRecord& foundVersion);
    // True when the found version is older than the expected one.
    bool FoundIsOlder() const;
    VersionRecord expected;
    VersionRecord found;
  };

  // Binds the object to `path` (UTF-8); no file is touched.
  explicit ICommonIO(std::string path);
  virtual ~ICommonIO() = default;
  ICommonIO(const ICommonIO&) = default;
  ICommonIO& operator=(const ICommonIO&) = default;

  // The version this class writes into new documents and, under version enforcement, expects.
  virtual VersionRecord OwnVersion() const = 0;
  // The name of the root element.
  virtual const char* RootElementName() const = 0;

  // Makes sure the document at the path is loaded; a failed load is retried with a fresh holder.
  // False when the file is missing or not well-formed XML (LastError() says why).
  bool Open();

  // The root element of `document`, or of the held document when nullptr; sets the version number
  // from its "strVersion". Throws InterpretException when there is no root of the expected name,
  // std::runtime_error when it lacks "strVersion", and VersionMismatchException under enforcement.
  pugi::xml_node FindRoot(const pugi::xml_document* document = nullptr);

  // -1 when the document at the path is older than the own version under enforcement, 1 when newer,
  // else 0 (also when it does not load). Sets the version number from the document.
  int CheckVersion();

  // The "strVersion" a save stamps for a document whose version number is `versionNumber`: its
  // text form, or the own version when the number is 0.
  std::string StampedVersion(int32_t versionNumber) const;

  // Starts the root element, carrying "strVersion" = `version` (the own version when empty).
  void CreateRootElement(XmlWriter& writer, std::string_view version = {}) const;

  const std::string& Path() const { return path_; }
  // Reads the document from `contents` (standard input or a pipe, read whole) instead of the file
  // at the path, which then only names it in messages. Nothing is loaded until Open or Read.
  void SetContents(std::shared_ptr<const std::string> contents) {
    contents_ = std::move(contents);
    holder_ = XmlDocumentHolder();
  }
  // Version of the last document whose root was found (see VersionNumber); 0 until then.
  int32_t GetVersionNumber() const { return versionNumber_; }
  // Version enforcement: when on, documents whose major or minor version differs from the own
  // version raise VersionMismatchException. Off by default.
  void SetVersionEnforcement(bool enforce) { enforceVersion_ = enforce; }
  bool VersionEnforcement() const { return enforceVersion_; }
  // Why the last Open, Read or Write failed; empty after success.
  const std::string& LastError() const { return lastError_; }

 protected:
  std::string path_;
  XmlDocumentHolder holder_;
  std::shared_ptr<const std::string> contents_;  // what SetContents gave, or null: the file is read
  int32_t versionNumber_ = 0;
  bool enforceVersion_ = false;
  std::string lastError_;
};

}  // namespace xmlio
