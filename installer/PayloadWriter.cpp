/*
 * Turns an embedded payload resource into a file on disk and puts the outcome into words for the
 * debugger channel. A write looks up the bytes, turns down an empty resource, hands the rest to
 * WriteFileReplacing and translates its result. Every line ends up in Report, and the counter
 * there is the only state kept from one call to the next.
 */
#include "installer/PayloadWriter.h"

#include <cstdio>

#include "installer/FileOperations.h"

namespace installer {

void PayloadWriter::Report(const std::string& message) {
  ++counter_;
  char number[24];
  std::snprintf(number, sizeof number, "[%02lld]", static_cast<long long>(counter_));
  platform_.DebugOutput(number + message);
}

void PayloadWriter::ReportError(const std::string& path, const std::string& what) {
  Report(" " + path + " error: " + what + "\r\n");
}

bool PayloadWriter::ReportInTheWay(const std::string& file, const std::string& scratch) {
  const char* what = nullptr;
  switch (platform_.QueryPath(scratch).kind) {
    case PathKind::kFolder:
      what = "a folder";
      break;
    case PathKind::kLink:
      what = "a link";
      break;
    case PathKind::kMissing:
    case PathKind::kFile:
    case PathKind::kUnknown:
      // A query that fails says nothing about the name: the write's own line stands.
      return false;
  }
  const size_t slash = scratch.find_last_of("\\/");
  // The name is cut after the last slash of either kind: "C:\rip\a.bin.partial" gives
  // "a.bin.partial". A path without a slash is named whole.
  ReportError(file, std::string(what) + " named " + scratch.substr(slash == std::string::npos ? 0 : slash + 1) + " is in the way.");
  return true;
}

bool PayloadWriter::WritePayloadFile(const std::string& target, int resourceId, const std::string& backup, bool* backedUp) {
  std::string_view bytes;
  switch (platform_.LoadPayload(resourceId, bytes)) {
    case ResourceLookup::kNotFound:
      Report(" " + target + " error: resource not found.\r\n");
      return false;
    case ResourceLookup::kNotLoadable:
      Report(" " + target + " error: resource data cannot loaded.\r\n");
      return false;
    case ResourceLookup::kFound:
      break;
  }
  // An empty resource stops here, before the write, so it cannot replace a good target with an
  // empty file.
  if (bytes.empty()) {
    Report(" " + target + " error: resource size is zero.\r\n");
    return false;
  }
  switch (WriteFileReplacing(platform_, target, bytes, backup, backedUp)) {
    case FileWrite::kCannotOpen:
      // The target is looked at before its temporary name, as the write does.
      if (!ReportInTheWay(target, target) && !ReportInTheWay(target, target + kPartialSuffix)) {
        ReportError(target, kCannotOpenText);
      }
      return false;
    case FileWrite::kIoFailed:
      Report(" error: " + target + " file io failed.\r\n");
      return false;
    case FileWrite::kBackupFailed:
      if (!ReportInTheWay(target, backup)) ReportInTheWay(target, backup + kPartialSuffix);
      ReportError(target, kBackupFailedText);
      return false;
    case FileWrite::kWritten:
      break;
  }
  Report(" " + target + " ( " + std::to_string(bytes.size()) + " Bytes ) successfly updated!\r\n");
  return true;
}

bool PayloadWriter::FileExists(const std::string& path) { return platform_.FindFirst(path); }

}  // namespace installer
