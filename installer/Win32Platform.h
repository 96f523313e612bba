// The installer's platform on Windows: the real registry, the program's own resources, the file
// system and OutputDebugString.
#pragma once

#include "installer/Platform.h"

namespace installer {

class Win32Platform : public Platform {
 public:
  std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) override;
  std::string StringResource(int id) override;
  ResourceLookup LoadPayload(int id, std::string_view& bytes) override;
  FileWrite WriteFileReplacing(const std::string& path, std::string_view bytes) override;
  bool HasFileAttributes(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  FileHead ReadFileHead(const std::string& path, size_t count) override;
  bool FindFirst(const std::string& pattern) override;
  bool CopyFileReplacing(const std::string& from, const std::string& to) override;
  bool MoveFileReplacing(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  DocumentRead ReadDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) override;
  bool WriteDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) override;
  void DebugOutput(const std::string& text) override;
};

}  // namespace installer
