#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "PackageFixture.h"
#include "installer/InstallerRun.h"
#include "installer/RipInstallation.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::PackageRow;
using testing::ReadFile;
using testing::TemporaryFolder;
using testing::WriteFile;

// A RIP installed in a temporary folder, with its device and Profiles folders.
struct Rip {
  TemporaryFolder folder;
  FakePlatform platform;
  PayloadWriter writer{platform};
  fs::path device = folder.path() / "Kelvora" / "Device";

  explicit Rip(bool withDeviceFolder = true, bool withProfiles = true) {
    testing::LoadPackage(platform);
    testing::RegisterRip(platform, folder.WindowsPath());
    if (withDeviceFolder) fs::create_directories(device);
    if (withProfiles) fs::create_directories(folder.path() / "Profiles");
  }
  void Run() { RunInstallation(platform, writer); }
  // The local file of a row's target.
  fs::path Target(const PackageRow& row) const {
    const std::string base = row.text.rfind("Profiles\\", 0) == 0 ? folder.WindowsPath() : folder.WindowsPath() + "Kelvora\\Device\\";
    return FakePlatform::Local(base + row.text);
  }
};

std::vector<PackageRow> RowsOfKind(const std::string& kind) {
  std::vector<PackageRow> rows;
  for (const PackageRow& row : testing::ReadPackageTable()) {
    if (row.kind == kind) rows.push_back(row);
  }
  return rows;
}

TEST(InstallerRun, TableFollowsTheFixedStepOrder) {
  ASSERT_EQ(kPayloadStepCount, 70u);
  std::vector<int> deviceDescriptions;
  for (size_t i = 0; i < kPayloadStepCount; ++i) {
    if (kPayloadTable[i].kind == StepKind::kDeviceDescription) deviceDescriptions.push_back(kPayloadTable[i].stringId);
  }
  EXPECT_THAT(deviceDescriptions, ::testing::ElementsAre(43, 44, 45, 46, 42));
  EXPECT_EQ(kPayloadTable[11].kind, StepKind::kFolder);
  EXPECT_EQ(kPayloadTable[11].stringId, 83);
  EXPECT_EQ(kPayloadTable[15].stringId, 101);
  EXPECT_EQ(kPayloadTable[15].kind, StepKind::kProfilePayload);
}

TEST(InstallerRun, FreshRipGetsEveryFileWithOneLinePerWrite) {
  Rip rip;
  rip.Run();
  ASSERT_EQ(rip.platform.lines.size(), 66u);
  size_t line = 0;
  for (const PackageRow& row : testing::ReadPackageTable()) {
    if (row.kind == "folder") {
      EXPECT_TRUE(fs::is_directory(FakePlatform::Local(rip.folder.WindowsPath() + row.text))) << row.text;
      continue;
    }
    const fs::path target = rip.Target(row);
    EXPECT_EQ(ReadFile(target), testing::PayloadBytes(row.binId)) << row.text;
    const std::string expected = "[" + (line < 9 ? "0" + std::to_string(line + 1) : std::to_string(line + 1)) + "] ";
    EXPECT_EQ(rip.platform.lines[line].substr(0, expected.size()), expected);
    EXPECT_NE(rip.platform.lines[line].find("successfly updated!\r\n"), std::string::npos) << rip.platform.lines[line];
    ++line;
  }
}

TEST(InstallerRun, NothingHappensWithoutTheRipRecord) {
  struct Case {
    const char* name;
    void (*damage)(FakePlatform&);
  };
  const Case cases[] = {
      {"no RIP key", [](FakePlatform& p) { p.registry.clear(); }},
      {"no Model", [](FakePlatform& p) { p.registry[{RegistryRoot::kLocalMachine, kUserKey}].erase("Model"); }},
      {"no InstallPath", [](FakePlatform& p) { p.registry[{RegistryRoot::kLocalMachine, kInstallerKey}].clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rip rip;
    c.damage(rip.platform);
    rip.Run();
    EXPECT_TRUE(rip.platform.lines.empty());
    EXPECT_TRUE(fs::is_empty(rip.device));
    EXPECT_TRUE(fs::is_empty(rip.folder.path() / "Profiles"));
  }
}

TEST(InstallerRun, InstallPathWithoutBackslashStillWritesIntoTheFolder) {
  Rip rip;
  std::string path = rip.folder.WindowsPath();
  path.pop_back();
  testing::RegisterRip(rip.platform, path);
  rip.Run();
  EXPECT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_TRUE(fs::exists(rip.device / "Duravix v3.bmp"));
  EXPECT_TRUE(fs::is_directory(rip.folder.path() / "Profiles" / "Duravix v3" / "Ostra CMYK"));
}

TEST(InstallerRun, MissingProfilesFolderFailsEveryProfile) {
  Rip rip(true, false);
  rip.Run();
  ASSERT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_FALSE(fs::exists(rip.folder.path() / "Profiles"));
  int cannotOpen = 0;
  for (const std::string& line : rip.platform.lines) cannotOpen += line.find("error: file cannot opened.") != std::string::npos;
  EXPECT_EQ(cannotOpen, 50);
}

TEST(InstallerRun, MissingDeviceFolderFailsEveryDeviceFile) {
  Rip rip(false, true);
  rip.Run();
  ASSERT_EQ(rip.platform.lines.size(), 66u);
  int cannotOpen = 0;
  for (const std::string& line : rip.platform.lines) cannotOpen += line.find("error: file cannot opened.") != std::string::npos;
  EXPECT_EQ(cannotOpen, 16);
  EXPECT_FALSE(fs::exists(rip.device));
}

TEST(InstallerRun, InstalledDescriptionIsOverwrittenBelowTheProbeSizeAndUpdatedFromIt) {
  // Content that is not a document: below the probe size it is overwritten directly, from the probe
  // size on the update finds no document in it and writes the package's copy itself. A readable
  // document that is not a device description is left alone by the update, which says so.
  struct Case {
    size_t size;
    bool document;
    bool replaced;
  };
  const Case cases[] = {{0, false, true},
                        {kDeviceDescriptionProbeSize - 1, false, true},
                        {kDeviceDescriptionProbeSize, false, true},
                        {kDeviceDescriptionProbeSize - 1, true, true},
                        {kDeviceDescriptionProbeSize, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << (c.document ? " document" : " bytes"));
    Rip rip;
    const PackageRow row = RowsOfKind("device_description").front();
    std::string installed = c.document ? "<DeviceSeries strVersion=\"3.3.0.0\">" : "";
    installed.resize(c.size - (c.document ? std::string("</DeviceSeries>").size() : 0), ' ');
    if (c.document) installed += "</DeviceSeries>";
    ASSERT_EQ(installed.size(), c.size);
    WriteFile(rip.Target(row), installed);
    rip.Run();
    EXPECT_EQ(ReadFile(rip.Target(row)), c.replaced ? testing::PayloadBytes(row.binId) : installed);
    ASSERT_EQ(rip.platform.lines.size(), 66u);
    const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
    EXPECT_EQ(rip.platform.lines[61], "[62] " + target +
                                          (c.replaced ? " ( " + std::to_string(testing::PayloadBytes(row.binId).size()) +
                                                            " Bytes ) successfly updated!\r\n"
                                                      : " error: installed device description cannot be read, left unchanged.\r\n"));
  }
}

TEST(InstallerRun, LockedDescriptionGetsAPlainWriteThatFails) {
  Rip rip;
  const PackageRow row = RowsOfKind("device_description").front();
  const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
  WriteFile(FakePlatform::Local(target), std::string(4096, 'u'));
  rip.platform.lockedFiles.insert(target);
  rip.Run();
  EXPECT_THAT(rip.platform.lines, ::testing::Contains("[62] " + target + " error: file cannot opened.\r\n"));
  EXPECT_EQ(ReadFile(FakePlatform::Local(target)), std::string(4096, 'u'));
}

}  // namespace
}  // namespace installer
