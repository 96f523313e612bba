#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "FakePlatform.h"
#include "PackageFixture.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "installer/InstallerRun.h"
#include "installer/RipInstallation.h"
#include "support/Documents.h"
#include "support/PayloadFiles.h"
#include "support/TempFolder.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using payloadtest::Row;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// A RIP installed in a temporary folder, with its device and Profiles folders.
struct Rip {
  TempFolder folder;
  FakePlatform platform;
  PayloadWriter writer{platform};
  fs::path device = folder.Path("Kelvora/Device");

  explicit Rip(bool withDeviceFolder = true, bool withProfiles = true) {
    test::LoadPackage(platform);
    test::RegisterRip(platform, folder.WindowsPath());
    if (withDeviceFolder) fs::create_directories(device);
    if (withProfiles) fs::create_directories(folder.Path("Profiles"));
  }
  void Run() { RunInstallation(platform, writer); }
  // Runs the installer once more, as a new process: its lines are numbered from 1 again.
  void RunAgain() {
    platform.lines.clear();
    PayloadWriter again(platform);
    RunInstallation(platform, again);
  }
  // The local file of a row's target.
  fs::path Target(const Row& row) const {
    const std::string base = row.text.rfind("Profiles\\", 0) == 0 ? folder.WindowsPath() : folder.WindowsPath() + "Kelvora\\Device\\";
    return FakePlatform::Local(base + row.text);
  }
};

std::vector<Row> RowsOfKind(const std::string& kind) {
  std::vector<Row> rows;
  for (const Row& row : payloadtest::ReadPayloadTable()) {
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
  for (const Row& row : payloadtest::ReadPayloadTable()) {
    if (row.kind == "folder") {
      EXPECT_TRUE(fs::is_directory(FakePlatform::Local(rip.folder.WindowsPath() + row.text))) << row.text;
      continue;
    }
    const fs::path target = rip.Target(row);
    EXPECT_EQ(ReadFile(target), test::PayloadBytes(row.binId)) << row.text;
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
    EXPECT_TRUE(fs::is_empty(rip.folder.Path("Profiles")));
  }
}

// The run takes the installation's lock before it touches a file; when another installer keeps it
// past the wait, the run says so in one line and changes nothing.
TEST(InstallerRun, AnotherInstallerWorkingTooLongStopsTheRunWithOneLine) {
  Rip rip;
  rip.Run();
  EXPECT_THAT(rip.platform.lockedInstallations, ::testing::ElementsAre(rip.folder.WindowsPath()));

  Rip busy;
  busy.platform.installationBusy = true;
  busy.Run();
  EXPECT_THAT(busy.platform.lines, ::testing::ElementsAre("[01] " + busy.folder.WindowsPath() + "Kelvora\\Device\\ error: " +
                                                          kInstallerBusyText + "\r\n"));
  EXPECT_TRUE(fs::is_empty(busy.device));
  EXPECT_TRUE(fs::is_empty(busy.folder.Path("Profiles")));
}

// A payload file's ".partial" taken by a link to a file outside the RIP, or by a folder: that file
// alone is not written, its one line names what is in the way, which stays; the link's file is
// untouched.
TEST(InstallerRun, PayloadPartialThatIsNotAPlainFileIsNamedAndKept) {
  const Row bitmap = payloadtest::ReadPayloadTable()[0];
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "folder");
    TempFolder outside;
    const std::string victim = outside.Write("victim.txt", "the victim's bytes");
    Rip rip;
    const fs::path partial = rip.Target(bitmap).string() + ".partial";
    if (link) {
      fs::create_symlink(victim, partial);
    } else {
      fs::create_directory(partial);
    }
    rip.Run();
    ASSERT_EQ(rip.platform.lines.size(), 66u);
    const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + bitmap.text;
    EXPECT_EQ(rip.platform.lines[0], "[01] " + target + " error: " + (link ? "a link" : "a folder") + " named " + bitmap.text +
                                         ".partial is in the way.\r\n");
    EXPECT_NE(rip.platform.lines[1].find("successfly updated!"), std::string::npos);
    EXPECT_FALSE(fs::exists(rip.Target(bitmap)));
    EXPECT_EQ(ReadFile(victim), "the victim's bytes");
    EXPECT_TRUE(link ? fs::is_symlink(partial) : fs::is_directory(partial));
  }
}

TEST(InstallerRun, InstallPathWithoutBackslashStillWritesIntoTheFolder) {
  Rip rip;
  std::string path = rip.folder.WindowsPath();
  path.pop_back();
  test::RegisterRip(rip.platform, path);
  rip.Run();
  EXPECT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_TRUE(fs::exists(rip.device / "Duravix v3.bmp"));
  EXPECT_TRUE(fs::is_directory(rip.folder.Path("Profiles/Duravix v3/Ostra CMYK")));
}

TEST(InstallerRun, MissingProfilesFolderFailsEveryProfile) {
  Rip rip(true, false);
  rip.Run();
  ASSERT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_FALSE(fs::exists(rip.folder.Path("Profiles")));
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
  // size on the update finds no document in it and writes the package's copy itself; either way
  // one more line names the description, why and its backup. A readable document that is not a
  // device description is left alone by the update, which says so.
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
    const Row row = RowsOfKind("device_description").front();
    std::string installed = c.document ? "<DeviceSeries strVersion=\"3.3.0.0\">" : "";
    installed.resize(c.size - (c.document ? std::string("</DeviceSeries>").size() : 0), ' ');
    if (c.document) installed += "</DeviceSeries>";
    ASSERT_EQ(installed.size(), c.size);
    WriteFile(rip.Target(row), installed);
    rip.Run();
    EXPECT_EQ(ReadFile(rip.Target(row)), c.replaced ? test::PayloadBytes(row.binId) : installed);
    ASSERT_EQ(rip.platform.lines.size(), c.replaced ? 67u : 66u);
    const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
    EXPECT_EQ(rip.platform.lines[61], "[62] " + target +
                                          (c.replaced ? " ( " + std::to_string(test::PayloadBytes(row.binId).size()) +
                                                            " Bytes ) successfly updated!\r\n"
                                                      : " error: installed device description cannot be read, left unchanged.\r\n"));
    if (c.replaced) {
      EXPECT_EQ(ReadFile(rip.Target(row).string() + ".bak"), installed);
      const char* why = c.size < kDeviceDescriptionProbeSize ? kShortText : kNotXmlText;
      EXPECT_EQ(rip.platform.lines[62], "[63] " + target + " error: " + why + kReplacedUnmergedText + row.text + ".bak.\r\n");
    }
  }
}

TEST(InstallerRun, LockedDescriptionGetsAPlainWriteThatFails) {
  Rip rip;
  const Row row = RowsOfKind("device_description").front();
  const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
  WriteFile(FakePlatform::Local(target), std::string(4096, 'u'));
  rip.platform.lockedFiles.insert(target);
  rip.Run();
  EXPECT_THAT(rip.platform.lines, ::testing::Contains("[62] " + target + " error: file cannot opened.\r\n"));
  EXPECT_EQ(ReadFile(FakePlatform::Local(target)), std::string(4096, 'u'));
}

// Every line of a run is a success line.
::testing::AssertionResult AllSucceeded(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("successfly updated!\r\n") == std::string::npos) return ::testing::AssertionFailure() << lines[i];
  }
  return ::testing::AssertionSuccess();
}

TEST(InstallerRun, UpdateOfEveryInstalledDescriptionStillPrints66LinesAndKeepsBackups) {
  Rip rip;
  for (const Row& row : RowsOfKind("device_description")) {
    rip.platform.resources[row.binId] = testsupport::PackageDocument();
    WriteFile(rip.Target(row), testsupport::InstalledDocument());
  }
  rip.Run();
  EXPECT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_TRUE(AllSucceeded(rip.platform.lines));
  for (const Row& row : RowsOfKind("device_description")) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ReadFile(rip.Target(row).string() + ".bak"), testsupport::InstalledDocument());
    EXPECT_NE(ReadFile(rip.Target(row)), testsupport::InstalledDocument());
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(rip.device)) {
    if (entry.path().extension() != ".bak" && entry.path().string().find(".dsr.") != std::string::npos) {
      left.push_back(entry.path().filename().string());
    }
  }
  EXPECT_THAT(left, ::testing::IsEmpty());
}

TEST(InstallerRun, LeftoversOfAKilledRunAreCleanedAndEveryTargetPutRight) {
  Rip rip;
  const Row description = RowsOfKind("device_description")[1];
  rip.platform.resources[description.binId] = testsupport::PackageDocument();
  WriteFile(rip.Target(description), testsupport::InstalledDocument());
  const std::string base = rip.Target(description).string();
  for (const char* suffix : {".tmp", ".out", ".partial", ".bak.partial", ".tmp.partial"}) WriteFile(base + suffix, "killed");
  WriteFile(base + ".tmp", testsupport::OtherPackageDocument());
  WriteFile(rip.device / "Duravix v3.bmp.partial", "killed");
  rip.Run();
  EXPECT_EQ(rip.platform.lines.size(), 66u);
  EXPECT_TRUE(AllSucceeded(rip.platform.lines));
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(rip.folder.Path())) {
    const std::string name = entry.path().filename().string();
    for (const char* suffix : {".partial", ".saving", ".tmp", ".out"}) {
      if (name.size() > std::strlen(suffix) && name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0) {
        left.push_back(name);
      }
    }
  }
  EXPECT_THAT(left, ::testing::IsEmpty());
  EXPECT_EQ(ReadFile(base + ".bak"), testsupport::InstalledDocument());
}

TEST(InstallerRun, ReadOnlyFilesStayAsTheyAreWithTheirAttribute) {
  Rip rip;
  const std::vector<Row> rows = payloadtest::ReadPayloadTable();
  // A payload file, a short description that would be overwritten, and a description that would be
  // updated.
  const Row payload = rows.front();
  const Row shortDescription = RowsOfKind("device_description")[0];
  const Row installedDescription = RowsOfKind("device_description")[1];
  rip.platform.resources[installedDescription.binId] = testsupport::PackageDocument();
  const std::pair<Row, std::string> files[] = {
      {payload, "the user's own picture"},
      {shortDescription, "short"},
      {installedDescription, testsupport::InstalledDocument()},
  };
  for (const auto& [row, bytes] : files) {
    WriteFile(rip.Target(row), bytes);
    test::SetReadOnly(rip.Target(row), true);
  }
  rip.Run();
  ASSERT_EQ(rip.platform.lines.size(), 66u);
  for (const auto& [row, bytes] : files) {
    SCOPED_TRACE(row.text);
    const fs::path local = rip.Target(row);
    EXPECT_EQ(ReadFile(local), bytes);
    EXPECT_EQ(fs::status(local).permissions() & fs::perms::owner_write, fs::perms::none) << "still read-only";
    EXPECT_FALSE(fs::exists(local.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(local.string() + ".bak"));
  }
  const std::string device = rip.folder.WindowsPath() + "Kelvora\\Device\\";
  EXPECT_EQ(rip.platform.lines[0], "[01] " + device + payload.text + " error: file cannot opened.\r\n");
  EXPECT_EQ(rip.platform.lines[61], "[62] " + device + shortDescription.text + " error: file cannot opened.\r\n");
  EXPECT_EQ(rip.platform.lines[62], "[63] " + device + installedDescription.text + " error: file cannot opened.\r\n");
}

TEST(InstallerRun, ShortDescriptionIsOverwrittenOnlyOnceItIsBackedUp) {
  for (const bool backupPossible : {true, false}) {
    SCOPED_TRACE(backupPossible ? "backup written" : "backup refused");
    Rip rip;
    const Row row = RowsOfKind("device_description").front();
    WriteFile(rip.Target(row), "a short description");
    const fs::path backup = rip.Target(row).string() + ".bak";
    if (!backupPossible) fs::create_directory(backup);
    rip.Run();
    // A folder at the backup's name is named in a line of its own.
    ASSERT_EQ(rip.platform.lines.size(), 67u);
    const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
    if (backupPossible) {
      EXPECT_EQ(ReadFile(rip.Target(row)), test::PayloadBytes(row.binId));
      EXPECT_EQ(ReadFile(backup), "a short description");
      EXPECT_THAT(rip.platform.lines[62],
                  ::testing::HasSubstr(std::string(kShortText) + kReplacedUnmergedText + row.text + ".bak."));
    } else {
      EXPECT_EQ(ReadFile(rip.Target(row)), "a short description");
      EXPECT_EQ(rip.platform.lines[61], "[62] " + target + " error: a folder named " + row.text + ".bak is in the way.\r\n");
      EXPECT_EQ(rip.platform.lines[62], "[63] " + target + " error: backup cannot be written, left unchanged.\r\n");
    }
  }
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

// The lines of a run that name `target` (its own lines and its scratch copy's).
std::vector<std::string> LinesNaming(const std::vector<std::string>& lines, const std::string& target) {
  std::vector<std::string> naming;
  for (const std::string& line : lines) {
    const size_t at = line.find("] " + target);
    if (at == std::string::npos && line.find(" error: " + target) == std::string::npos) continue;
    const char next = at == std::string::npos ? '.' : line[at + 2 + target.size()];
    if (next == ' ' || next == '.') naming.push_back(line);
  }
  return naming;
}

// Whatever the user's description was, run after run keeps its bytes in the backup. One that is not
// XML (the user's own document with a byte that is no UTF-8 in it) or is short is replaced plainly
// by the package's document, with a line naming it and the backup; the next runs find the
// package's document and leave it and the backup alone. A description of the user's is merged once;
// the next runs merge to the same bytes and replace nothing. A description the user then edits is
// the user's again: the run after that keeps the edit as the backup.
TEST(InstallerRun, RunAfterRunTheBackupKeepsTheUsersBytes) {
  // The package's document in a layout of its own, one element a line, as the package carries it:
  // a merge writes it differently.
  const std::string package = [] {
    std::string bytes = testsupport::PackageDocument();
    for (size_t at = bytes.find("><"); at != std::string::npos; at = bytes.find("><", at + 3)) bytes.insert(at + 1, "\r\n");
    return bytes;
  }();
  const std::string notXml = [] {
    std::string bytes = testsupport::InstalledDocument();
    bytes.replace(bytes.find("Shop Window Film"), 4, "Sh\xF6p");
    return bytes;
  }();
  struct Case {
    const char* name;
    std::string installed;
    const char* reason;  // of the line after the first run's plain write; null when it merges
  };
  const Case cases[] = {
      {"not XML", notXml, kNotXmlText},
      {"garbage", std::string("\0not a document", 15) + std::string(2000, '\xFF'), kNotXmlText},
      {"short", "<DeviceSeries strVersion=\"1.0.0.0\"/>", kShortText},
      {"the user's description", testsupport::InstalledDocument(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rip rip;
    const Row row = RowsOfKind("device_description")[1];
    rip.platform.resources[row.binId] = package;
    ASSERT_GE(package.size(), kDeviceDescriptionProbeSize);
    const fs::path local = rip.Target(row);
    const fs::path backup = local.string() + ".bak";
    const std::string target = rip.folder.WindowsPath() + "Kelvora\\Device\\" + row.text;
    const std::string tmpLine = "[63] " + target + ".tmp ( " + std::to_string(package.size()) +
                                " Bytes ) successfly updated!\r\n";
    WriteFile(local, c.installed);

    std::string expected = package;
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(::testing::Message() << "run " << run);
      rip.RunAgain();
      const std::vector<std::string> lines = LinesNaming(rip.platform.lines, target);
      if (run == 1 && c.reason) {
        EXPECT_THAT(lines, ::testing::ElementsAre("[63] " + target + " ( " + std::to_string(expected.size()) +
                                                      " Bytes ) successfly updated!\r\n",
                                                  "[64] " + target + " error: " + c.reason + kReplacedUnmergedText +
                                                      row.text + ".bak.\r\n"));
        EXPECT_EQ(rip.platform.lines.size(), 67u);
      } else {
        EXPECT_THAT(lines, ::testing::ElementsAre(tmpLine));
        EXPECT_EQ(rip.platform.lines.size(), 66u);
      }
      if (run == 1 && !c.reason) {
        expected = ReadFile(local);
        EXPECT_NE(expected, c.installed);
        EXPECT_NE(expected, package);
      }
      EXPECT_EQ(ReadFile(local), expected) << "the package's document, or the merge of the user's";
      EXPECT_EQ(ReadFile(backup), c.installed) << "the user's bytes are in the backup";
      for (const char* scratch : {".tmp", ".out", ".partial", ".bak.partial", ".tmp.partial", ".out.partial"}) {
        EXPECT_FALSE(fs::exists(local.string() + scratch)) << scratch;
      }
    }

    // The user edits the description: those bytes are the user's, and the next run keeps them.
    std::string edited = ReadFile(local);
    edited.insert(edited.find("<aMediaInfoList"), "<!-- tuned by hand -->\n");
    WriteFile(local, edited);
    rip.RunAgain();
    EXPECT_THAT(LinesNaming(rip.platform.lines, target), ::testing::ElementsAre(tmpLine));
    EXPECT_EQ(ReadFile(backup), edited);
    EXPECT_NE(ReadFile(local), edited);
  }
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

// A link at a name a step writes that the update's own scratch names (tested with the update) do
// not cover: a file's own name (a payload file, a profile, a description, whatever the link points
// to) and the names of a plain write (".partial"; for a description replaced unmerged also ".bak"
// and ".bak.partial"). Linked to a file outside the RIP or to nothing, it stays as it is, nothing is
// written through it, and the step's lines name it as a link; every other step runs.
TEST(InstallerRun, LinkAtAnyNameAStepWritesIsNamedAndKept) {
  const std::vector<Row> rows = payloadtest::ReadPayloadTable();
  const Row bitmap = rows[0];
  const Row profile = *std::find_if(rows.begin(), rows.end(), [](const Row& r) {
    return r.kind == "payload" && r.text.rfind("Profiles\\", 0) == 0;
  });
  const Row description = RowsOfKind("device_description")[1];
  const std::string notXml = std::string("\0not a document", 15) + std::string(2000, '\xFF');
  const std::string inTheWay = "%t error: a link named %n is in the way.";
  const std::string backupFailed = std::string("%t error: ") + kBackupFailedText;
  struct Case {
    const char* name;
    const Row& row;
    std::string installed;   // at the target first; empty for nothing
    std::string victim;      // what the link points to, when it points to a file
    const char* suffix;      // the link's name after the target's
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"payload file", bitmap, "", "the user's picture", "", {inTheWay}},
      {"payload .partial", bitmap, "", "the victim's bytes", ".partial", {inTheWay}},
      {"profile", profile, "", "the user's profile", "", {inTheWay}},
      {"description", description, "", testsupport::InstalledDocument(), "", {inTheWay}},
      {"short description", description, "", "short", "", {inTheWay}},
      {"not XML .partial", description, notXml, "the victim's bytes", ".partial", {inTheWay}},
      {"not XML .bak", description, notXml, "the victim's bytes", ".bak", {inTheWay, backupFailed}},
      {"not XML .bak.partial", description, notXml, "the victim's bytes", ".bak.partial", {inTheWay, backupFailed}},
      {"short .bak", description, "short", "the victim's bytes", ".bak", {inTheWay, backupFailed}},
  };
  for (const Case& c : cases) {
    for (const bool toNothing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (toNothing ? ", link to nothing" : ", link to a file"));
      TempFolder outside;
      const std::string victim = toNothing ? outside.Path("nothing") : outside.Write("victim", c.victim);
      Rip rip;
      rip.platform.resources[description.binId] = testsupport::PackageDocument();
      const fs::path local = rip.Target(c.row);
      if (!c.installed.empty()) WriteFile(local, c.installed);
      const fs::path link = local.string() + c.suffix;
      fs::create_directories(local.parent_path());
      fs::create_symlink(victim, link);
      rip.Run();

      const std::string target = rip.folder.WindowsPath() + (&c.row == &profile ? "" : "Kelvora\\Device\\") + c.row.text;
      size_t first = 0;
      for (const Row& row : rows) {
        if (row.text == c.row.text) break;
        if (row.kind != "folder") ++first;
      }
      ASSERT_EQ(rip.platform.lines.size(), 65 + c.lines.size());
      for (size_t i = 0; i < c.lines.size(); ++i) {
        std::string line = c.lines[i];
        line.replace(line.find("%t"), 2, target);
        if (line.find("%n") != std::string::npos) line.replace(line.find("%n"), 2, link.filename().string());
        const std::string number = std::to_string(first + i + 1);
        EXPECT_EQ(rip.platform.lines[first + i], "[" + std::string(number.size() < 2 ? "0" : "") + number + "] " + line + "\r\n");
      }
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), victim);
      if (toNothing) {
        EXPECT_FALSE(fs::exists(victim)) << "written through the link";
      } else {
        EXPECT_EQ(ReadFile(victim), c.victim);
      }
      if (!c.installed.empty()) {
        EXPECT_EQ(ReadFile(local), c.installed);
      }
      for (const char* scratch : {".tmp", ".out", ".partial", ".bak", ".bak.partial", ".tmp.partial", ".out.partial"}) {
        if (std::string(scratch) != c.suffix) {
          EXPECT_FALSE(fs::exists(fs::symlink_status(local.string() + scratch))) << scratch;
        }
      }
    }
  }
}

}  // namespace
}  // namespace installer
