// The RIP's record in the registry: where it is installed, and the user settings that show it has
// been set up. The registry is only read.
#pragma once

#include <string>

#include "installer/Platform.h"

namespace installer {

// The RIP's key, and its two subkeys, under either registry root.
extern const char* const kRipKey;
extern const char* const kInstallerKey;
extern const char* const kUserKey;

// Each value is read into a buffer of this many bytes. A longer value fails its query; a value of
// exactly this size is taken whole.
constexpr size_t kRegistryBufferSize = 1024;

struct RipInstallation {
  RegistryRoot root = RegistryRoot::kNone;
  std::string InstallPath;
  std::string Language;
  std::string Model;
  std::string InkConfig;
};

// The root holding the RIP key: local machine when it is there, else current user, else none.
RegistryRoot LocateRipKey(Platform& platform);

// Fills root and InstallPath from the Installer subkey. False when there is no RIP key, no Installer
// subkey under the located root, or "InstallPath" is missing, too long or not a plain string.
bool ReadInstallerRecord(Platform& platform, RipInstallation& record);

// Fills root, InkConfig, Language and Model from the User subkey, whatever the values' types. False
// when there is no RIP key, no User subkey under the located root, or one of the values is missing
// or too long.
bool ReadUserSettings(Platform& platform, RipInstallation& record);

// The text of a registry value: its UTF-16 units up to the first zero unit, as UTF-8.
std::string RegistryText(const RegistryValue& value);

}  // namespace installer
