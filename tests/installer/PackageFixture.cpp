#include "PackageFixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "installer/RipInstallation.h"

namespace installer::test {

std::vector<PackageRow> ReadPackageTable() {
  std::ifstream in(std::string(DURAVIX_SOURCE_DIR) + "/resources/payload.csv");
  if (!in) throw std::runtime_error("resources/payload.csv not found");
  std::string line;
  std::getline(in, line);
  std::vector<PackageRow> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    if (fields.size() == 5) fields.emplace_back();
    rows.push_back({std::stoi(fields.at(0)), fields.at(1), std::stoi(fields.at(2)), fields.at(3),
                    fields.at(4).empty() ? 0 : std::stoi(fields.at(4))});
  }
  return rows;
}

std::string PayloadBytes(int binId) { return "payload " + std::to_string(binId) + std::string(static_cast<size_t>(binId), '*'); }

void LoadPackage(FakePlatform& platform) {
  platform.strings[13] = "Kelvora\\Device\\";
  for (const PackageRow& row : ReadPackageTable()) {
    platform.strings[row.stringId] = row.text;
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
