/*
 * Fills a FakePlatform from the payload table and registers a RIP in its registry, so that
 * installer tests start from a complete package.
 */
#include "PackageFixture.h"

#include "installer/RipInstallation.h"
#include "support/PayloadFiles.h"

namespace installer::test {

// The length grows with the id, so resources differ in size as well as content: id 3 gives
// "payload 3***".
std::string PayloadBytes(int binId) { return "payload " + std::to_string(binId) + std::string(static_cast<size_t>(binId), '*'); }

void LoadPackage(FakePlatform& platform) {
  platform.strings[13] = "Kelvora\\Device\\";
  for (const payloadtest::Row& row : payloadtest::ReadPayloadTable()) {
    platform.strings[row.stringId] = row.text;
    // A row with id 0 has a string but no resource.
    if (row.binId != 0) platform.resources[row.binId] = PayloadBytes(row.binId);
  }
}

void RegisterRip(FakePlatform& platform, const std::string& installPath) {
  platform.SetString(RegistryRoot::kLocalMachine, kInstallerKey, "InstallPath", installPath);
  platform.SetString(RegistryRoot::kLocalMachine, kUserKey, "InkConfig", "CMYK");
  platform.SetString(RegistryRoot::kLocalMachine, kUserKey, "Language", "Japanese");
  platform.SetString(RegistryRoot::kLocalMachine, kUserKey, "Model", "Duravix v3");
}

}  // namespace installer::test
