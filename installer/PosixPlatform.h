// The installer's platform on a POSIX system, for the tools that keep files as the installer keeps
// them (dsrtool's in-place merge takes its backup through the installer's own routines). Only the
// file system is real: there is no registry, no string table, no payload resource and no debugger
// channel here, and those parts find nothing.
#pragma once

#include "installer/Platform.h"

namespace installer {

class PosixPlatform : public Platform {
 public:
  std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) override;
  std::string StringResource(int id) override;
  ResourceLookup LoadPayload(int id, std::string_view& bytes) override;
  // A file without write permission for its owner counts as read-only.
  PathAttributes QueryPath(const std::string& path) override;
  // There is no other installer to wait for; the lock is never taken (nullptr).
  std::unique_ptr<InstallationLock> LockInstallation(const std::string& installFolder) override;
  bool CreateFolder(const std::string& path) override;
  // POSIX knows no sharing modes: the file is opened for reading whatever `sharing` says.
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) override;
  bool FindFirst(const std::string& pattern) override;
  std::unique_ptr<xmlio::NewFile> CreateNew(const std::string& path, const std::string& like, bool& taken,
                                            std::string& reason) override;
  bool Replace(const std::string& from, const std::string& to, std::string& reason) override;
  bool Remove(const std::string& path) override;
  // Nothing listens: the text is dropped.
  void DebugOutput(const std::string& text) override;
};

}  // namespace installer
