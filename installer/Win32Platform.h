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
  PathAttributes QueryPath(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) override;
  std::unique_ptr<PlatformFile> CreateNew(const std::string& path) override;
  bool FindFirst(const std::string& pattern) override;
  bool MoveFileReplacing(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  void DebugOutput(const std::string& text) override;
};

}  // namespace installer
