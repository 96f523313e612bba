/*
 * Finds the registry root that holds the RIP key and copies values from one of its subkeys into a
 * RipInstallation as UTF-8 text. Both readers locate the root afresh and store it before anything
 * else, then stop at the first thing missing. After a false result the record may therefore be
 * partly filled.
 */
#include "installer/RipInstallation.h"

#include "xmlio/Utf16.h"

namespace installer {

const char* const kRipKey = "Software\\Tarvik\\Tarvik Kelvora Dual";
const char* const kInstallerKey = "Software\\Tarvik\\Tarvik Kelvora Dual\\Installer";
const char* const kUserKey = "Software\\Tarvik\\Tarvik Kelvora Dual\\User";

RegistryRoot LocateRipKey(Platform& platform) {
  // The key is opened only to see whether it exists; the temporary owner closes it again at once.
  if (platform.OpenRegistryKey(RegistryRoot::kLocalMachine, kRipKey)) return RegistryRoot::kLocalMachine;
  if (platform.OpenRegistryKey(RegistryRoot::kCurrentUser, kRipKey)) return RegistryRoot::kCurrentUser;
  return RegistryRoot::kNone;
}

std::string RegistryText(const RegistryValue& value) {
  std::wstring units;
  // Bytes are taken in pairs, so an odd last byte is dropped: 5 bytes give at most two units.
  // Empty data gives an empty text.
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    // The low byte comes first: 0x41 0x00 becomes 0x0041, "A".
    const auto unit = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return xmlio::Narrow(units);
}

bool ReadInstallerRecord(Platform& platform, RipInstallation& record) {
  record.root = LocateRipKey(platform);
  if (record.root == RegistryRoot::kNone) return false;
  // Only the located root is searched: an Installer subkey under the other root does not count.
  const std::unique_ptr<RegistryKey> key = platform.OpenRegistryKey(record.root, kInstallerKey);
  if (!key) return false;
  RegistryValue value;
  // The type is checked as well, so a REG_EXPAND_SZ path is refused rather than stored with its
  // variables unexpanded.
  if (!key->QueryValue("InstallPath", kRegistryBufferSize, value) || value.type != kRegistryString) return false;
  record.InstallPath = RegistryText(value);
  return true;
}

bool ReadUserSettings(Platform& platform, RipInstallation& record) {
  record.root = LocateRipKey(platform);
  if (record.root == RegistryRoot::kNone) return false;
  const std::unique_ptr<RegistryKey> key = platform.OpenRegistryKey(record.root, kUserKey);
  if (!key) return false;
  // The values only have to be there; their types are not examined.
  RegistryValue value;
  // Each field is stored before the next query. If "Language" is missing, InkConfig is already new
  // while Language and Model keep what they held before.
  if (!key->QueryValue("InkConfig", kRegistryBufferSize, value)) return false;
  record.InkConfig = RegistryText(value);
  if (!key->QueryValue("Language", kRegistryBufferSize, value)) return false;
  record.Language = RegistryText(value);
  if (!key->QueryValue("Model", kRegistryBufferSize, value)) return false;
  record.Model = RegistryText(value);
  return true;
}

}  // namespace installer
