#include "installer/PayloadWriter.h"

#include <cstdio>

namespace installer {

void PayloadWriter::Report(const std::string& message) {
  ++counter_;
  char number[24];
  std::snprintf(number, sizeof number, "[%02lld]", static_cast<long long>(counter_));
  platform_.DebugOutput(number + message);
}

bool PayloadWriter::WritePayloadFile(const std::string& target, int resourceId) {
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
  if (bytes.empty()) {
    Report(" " + target + " error: resource size is zero.\r\n");
    return false;
  }
  switch (platform_.WriteFileReplacing(target, bytes)) {
    case FileWrite::kCannotOpen:
      Report(" " + target + " error: file cannot opened.\r\n");
      return false;
    case FileWrite::kIoFailed:
      Report(" error: " + target + " file io failed.\r\n");
      return false;
    case FileWrite::kWritten:
      break;
  }
  Report(" " + target + " ( " + std::to_string(bytes.size()) + " Bytes ) successfly updated!\r\n");
  return true;
}

bool PayloadWriter::FileExists(const std::string& path) { return platform_.FindFirst(path); }

}  // namespace installer
