/*
 * Checks how an installation is found and read from a fake in-memory registry. LocateRipKey picks
 * one root, and ReadUserSettings and ReadInstallerRecord then read their own subkeys under that
 * root into a shared RipInstallation. The tests cover which root wins, which values are required,
 * which types are accepted and how large a value may be. RegistryText, which turns raw UTF-16
 * bytes into text, is tested directly at the end.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "installer/RipInstallation.h"

namespace installer {
namespace {

using test::FakePlatform;

constexpr uint32_t kDword = 4;

// Writes a complete installation: the install path under the installer key and the other three
// values under the user key. Tests start from this and then spoil one part.
void AddRip(FakePlatform& platform, RegistryRoot root, const std::string& installPath) {
  platform.SetString(root, kInstallerKey, "InstallPath", installPath);
  platform.SetString(root, kUserKey, "InkConfig", "CMYK");
  platform.SetString(root, kUserKey, "Language", "Japanese");
  platform.SetString(root, kUserKey, "Model", "Duravix v3");
}

TEST(RipInstallation, LocalMachineWinsOverCurrentUser) {
  FakePlatform platform;
  // Only the install paths differ between the two roots, so the path shows which one was read.
  AddRip(platform, RegistryRoot::kLocalMachine, "C:\\Machine\\");
  AddRip(platform, RegistryRoot::kCurrentUser, "C:\\User\\");
  RipInstallation rip;
  ASSERT_TRUE(ReadUserSettings(platform, rip));
  ASSERT_TRUE(ReadInstallerRecord(platform, rip));
  EXPECT_EQ(rip.root, RegistryRoot::kLocalMachine);
  EXPECT_EQ(rip.InstallPath, "C:\\Machine\\");
  EXPECT_EQ(rip.Model, "Duravix v3");
}

TEST(RipInstallation, CurrentUserAloneIsReadFromThere) {
  FakePlatform platform;
  AddRip(platform, RegistryRoot::kCurrentUser, "D:\\Kelvora\\");
  RipInstallation rip;
  ASSERT_TRUE(ReadUserSettings(platform, rip));
  ASSERT_TRUE(ReadInstallerRecord(platform, rip));
  EXPECT_EQ(rip.root, RegistryRoot::kCurrentUser);
  EXPECT_EQ(rip.InstallPath, "D:\\Kelvora\\");
  EXPECT_EQ(rip.InkConfig, "CMYK");
  EXPECT_EQ(rip.Language, "Japanese");
}

TEST(RipInstallation, NoKeyAnywhereFailsBoth) {
  FakePlatform platform;
  RipInstallation rip;
  EXPECT_EQ(LocateRipKey(platform), RegistryRoot::kNone);
  EXPECT_FALSE(ReadUserSettings(platform, rip));
  EXPECT_FALSE(ReadInstallerRecord(platform, rip));
}

TEST(RipInstallation, SubkeysAreSearchedOnlyUnderTheLocatedRoot) {
  FakePlatform platform;
  // The RIP key exists under the local machine root, its subkeys only under the current user root.
  platform.registry[{RegistryRoot::kLocalMachine, kRipKey}];
  AddRip(platform, RegistryRoot::kCurrentUser, "C:\\User\\");
  RipInstallation rip;
  EXPECT_FALSE(ReadUserSettings(platform, rip));
  EXPECT_FALSE(ReadInstallerRecord(platform, rip));
}

TEST(RipInstallation, InstallPathMustBeAPlainString) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
    bool ok;
  };
  const Case cases[] = {
      {"plain string", kRegistryString, FakePlatform::Utf16Bytes("C:\\K\\"), true},
      {"expandable string", kRegistryExpandString, FakePlatform::Utf16Bytes("%ProgramFiles%\\K\\"), false},
      {"number", kDword, {1, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    AddRip(platform, RegistryRoot::kLocalMachine, "unused");
    // Replaces the placeholder path set just above, so the outcome depends on this row's type and
    // data alone.
    platform.SetValue(RegistryRoot::kLocalMachine, kInstallerKey, "InstallPath", c.type, c.data);
    RipInstallation rip;
    EXPECT_EQ(ReadInstallerRecord(platform, rip), c.ok);
  }
}

TEST(RipInstallation, UserValuesAreTakenWhateverTheirType) {
  FakePlatform platform;
  AddRip(platform, RegistryRoot::kLocalMachine, "C:\\K\\");
  // A number where text is expected. Only the success of the read is checked here, not the text
  // that results, in contrast to the strict type rule for InstallPath.
  platform.SetValue(RegistryRoot::kLocalMachine, kUserKey, "Language", kDword, {0x11, 0x04, 0, 0});
  RipInstallation rip;
  EXPECT_TRUE(ReadUserSettings(platform, rip));
}

TEST(RipInstallation, UserSettingsNeedAllThreeValues) {
  for (const char* missing : {"InkConfig", "Language", "Model"}) {
    SCOPED_TRACE(missing);
    FakePlatform platform;
    AddRip(platform, RegistryRoot::kLocalMachine, "C:\\K\\");
    // Removes one value and leaves the other two, so each of the three is shown to be required by
    // itself.
    platform.registry[{RegistryRoot::kLocalMachine, kUserKey}].erase(missing);
    RipInstallation rip;
    EXPECT_FALSE(ReadUserSettings(platform, rip));
  }
}

TEST(RipInstallation, ValueOfExactlyTheBufferSizeIsTakenWholeAndLongerFails) {
  // Two bytes more is one UTF-16 unit, the smallest possible overrun. The terminating unit counts
  // towards the size: with a buffer of 8 bytes, 3 characters plus the terminator would just fit
  // and 4 would not.
  for (const size_t bytes : {kRegistryBufferSize, kRegistryBufferSize + 2}) {
    SCOPED_TRACE(bytes);
    FakePlatform platform;
    AddRip(platform, RegistryRoot::kLocalMachine, "unused");
    // A path of (bytes / 2 - 1) characters plus the terminating zero unit.
    const std::string path(bytes / 2 - 1, 'p');
    platform.SetString(RegistryRoot::kLocalMachine, kInstallerKey, "InstallPath", path);
    RipInstallation rip;
    const bool fits = bytes <= kRegistryBufferSize;
    EXPECT_EQ(ReadInstallerRecord(platform, rip), fits);
    if (fits) {
      // Comparing the whole path shows that a value filling the buffer loses no character at its
      // end.
      EXPECT_EQ(rip.InstallPath, path);
    }
  }
}

TEST(RipInstallation, RegistryTextStopsAtTheFirstZeroUnitAndKeepsNonAscii) {
  RegistryValue value{kRegistryString, FakePlatform::Utf16Bytes("C:\\ケルヴォラ\\")};
  EXPECT_EQ(RegistryText(value), "C:\\ケルヴォラ\\");
  // Adds an 'x' and another zero unit behind the existing terminator. Neither may show up in the
  // text.
  value.data.insert(value.data.end(), {'x', 0, 0, 0});
  EXPECT_EQ(RegistryText(value), "C:\\ケルヴォラ\\");
  // There is no zero unit in these three bytes, so the end of the data has to stop the read: the
  // first two give "A" and the lone 'B' is dropped.
  value.data = {'A', 0, 'B'};  // an odd byte count ends at the last whole unit
  EXPECT_EQ(RegistryText(value), "A");
}

}  // namespace
}  // namespace installer
