// An in-memory platform for the installer's logic: registry, strings and resources in maps, files in
// a real temporary folder. Windows paths ("C:\x\y" style, with backslashes) are taken as paths below
// that folder with slashes. A file without write permission (mode 444) counts as read-only; a
// symbolic link is a link.
// Failures can be injected per path.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/Platform.h"

namespace installer::test {

class FakePlatform : public Platform {
 public:
  struct Value {
    uint32_t type;
    std::vector<uint8_t> data;
  };
  // Registry: (root, key path) -> values by name. A key exists when it is in the map.
  std::map<std::pair<RegistryRoot, std::string>, std::map<std::string, Value>> registry;
  std::map<int, std::string> strings;
  std::map<int, std::string> resources;
  std::set<int> unloadableResources;
  // Files that behave as if another process held them open without sharing.
  std::set<std::string> lockedFiles;
  // Files whose writing stops part-way (a full disk), by name or by the name they are a temporary
  // file for (the name followed by a suffix starting with ".").
  std::set<std::string> failingWrites;
  // Targets onto which moving a file fails.
  std::set<std::string> failingMoves;
  std::vector<std::string> lines;
  // Another installer works on the installation for longer than the wait: the lock is not given.
  bool installationBusy = false;
  // The installation folders whose lock was asked for, in order.
  std::vector<std::string> lockedInstallations;

  // Adds a REG_SZ value (and its key).
  void SetString(RegistryRoot root, const std::string& key, const std::string& name, const std::string& text);
  // Adds a value of any type with raw bytes.
  void SetValue(RegistryRoot root, const std::string& key, const std::string& name, uint32_t type, std::vector<uint8_t> data);
  // The UTF-16LE bytes of a text with its terminating zero, as the registry stores strings.
  static std::vector<uint8_t> Utf16Bytes(const std::string& text);

  // The local file for a Windows-style path.
  static std::filesystem::path Local(const std::string& path);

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
  void DebugOutput(const std::string& text) override { lines.push_back(text); }

 private:
  bool Locked(const std::string& path) const { return lockedFiles.count(path) != 0; }
  bool WriteFails(const std::string& path) const;
};

// Gives `path` the read-only attribute (mode 444), or takes it away.
void SetReadOnly(const std::filesystem::path& path, bool readOnly);

}  // namespace installer::test
