// The installer's platform on Windows: the real registry, the program's own resources, the file
// system (files are written through the format library's, as every program of the project writes
// them) and OutputDebugString.
#pragma once

#include "installer/Platform.h"

namespace installer {

class Win32Platform : public Platform {
 public:
  std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) override;
  std::string StringResource(int id) override;
  ResourceLookup LoadPayload(int id, std::string_view& bytes) override;
  PathAttributes QueryPath(const std::string& path) override;
  std::unique_ptr<InstallationLock> LockInstallation(const std::string& installFolder) override;
  bool CreateFolder(const std::string& path) override;
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) override;
  bool FindFirst(const std::string& pattern) override;
  std::unique_ptr<xmlio::NewFile> CreateNew(const std::string& path, const std::string& like, bool& taken,
                                            std::string& reason) override;
  bool Replace(const std::string& from, const std::string& to, std::string& reason) override;
  bool Remove(const std::string& path) override;
  void DebugOutput(const std::string& text) override;
};

}  // namespace installer
