/*
 * Runs UpdateDeviceDescription against a fake platform with real files in a temporary folder, then
 * checks three things: the log lines in order, the bytes of the installed description, and which
 * scratch files remain. The update copies the package's description to .tmp, merges the installed
 * media into it, saves the result as .out, backs the installed file up as .bak and moves the
 * result into place. Most of the tests break one of these steps and expect the installed file
 * unchanged, with a line saying why.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <new>
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "installer/PayloadWriter.h"
#include "support/Documents.h"
#include "support/Encodings.h"
#include "support/MalformedDocuments.h"
#include "support/TempFolder.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using deviceseries::DeviceSeriesModel;
using deviceseries::MediaInfo;
using test::FakePlatform;
using testsupport::InstalledDocument;
using testsupport::PackageDocument;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The number only has to be the same in the fake's resource map and in the call under test.
constexpr int kPackageResource = 133;

// Compares file contents without printing whole documents on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "contents differ: " << actual.size() << " bytes, expected " << expected.size();
}

// One installation ready to be updated. Members are initialised in the order they are declared, so
// `folder` must stay before `target`, `platform` before `writer`, and `target` before the three
// paths made from it.
struct Update {
  TempFolder folder;
  FakePlatform platform;
  PayloadWriter writer{platform};
  // The file name is appended directly, so WindowsPath has to end with a separator.
  std::string target = folder.WindowsPath() + "Duravix v3.dsr";
  fs::path local = FakePlatform::Local(target);
  fs::path temporary = FakePlatform::Local(target + ".tmp");
  fs::path output = FakePlatform::Local(target + ".out");
  std::string installed = InstalledDocument();

  // The package goes in as a resource and the installed document as a real file; a test that wants
  // other contents overwrites either before calling Run.
  Update() {
    platform.resources[kPackageResource] = PackageDocument();
    WriteFile(local, installed);
  }
  // True is expected from failed updates as well, so the result alone does not tell whether the
  // file was replaced; the log lines and files do.
  bool Run() { return UpdateDeviceDescription(platform, writer, target, kPackageResource); }
  std::string TemporaryLine() const {
    // Compared byte for byte, spelling and spacing included. The size is that of the standard
    // package, so a test with another resource cannot use this line.
    return "[01] " + target + ".tmp ( " + std::to_string(PackageDocument().size()) + " Bytes ) successfly updated!\r\n";
  }
  // The error line numbered `number` that names the installed description.
  std::string ErrorLine(int number, const std::string& what) const {
    // Takes numbers 1 to 9, since a single zero is put in front: number 2 starts the line with
    // "[02] ".
    return "[0" + std::to_string(number) + "] " + target + " error: " + what + "\r\n";
  }
};

TEST(UpdateDeviceDescription, KeepsTheUsersMediaAndTheirVisibility) {
  Update u;
  EXPECT_TRUE(u.Run());
  // A successful merge logs the package copy and nothing more.
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine()));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));

  DeviceSeriesModel merged;
  xmlio::DeviceSeriesIO2 io(u.local.string());
  ASSERT_TRUE(io.Read(merged)) << io.LastError();
  // The merged document takes the package's version, not the installed one's.
  EXPECT_EQ(xmlio::FormatVersionNumber(io.GetVersionNumber()), "3.3.1.0");
  // The package's two media come first, in their own order, followed by the two that only the user
  // had.
  ASSERT_EQ(merged.aMediaInfoList.GetSize(), 4);
  const auto& media = merged.aMediaInfoList;
  EXPECT_EQ(media[0].strMediaName[0], "Glossy Vinyl");
  EXPECT_FALSE(media[0].bVisibleMedia) << "hidden by the user";
  EXPECT_TRUE(media[1].bVisibleMedia);
  EXPECT_EQ(media[2].strMediaName[0], "マイ・キャンバス");
  EXPECT_EQ(media[2].strMediaName[1], "我的画布");
  EXPECT_EQ(media[2].strMediaName[2], "قماشي");
  EXPECT_EQ(media[2].strMediaName[3], "Мой холст");
  EXPECT_EQ(media[3].strMediaName[0], "Shop Window Film");
  EXPECT_FALSE(media[3].bVisibleMedia);
  // Calibration follows the package's four input channels; shorter lists stay.
  EXPECT_EQ(media[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_EQ(media[2].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 4);
  EXPECT_EQ(media[3].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 3);
}

TEST(UpdateDeviceDescription, MergedFileIsWhatTheDocumentFrameSavesForTheMerge) {
  // The update saves through the platform's files; the bytes must be those the document frame
  // (and so dsrtool merge) writes for the same merge.
  Update u;
  EXPECT_TRUE(u.Run());
  DeviceSeriesModel installed;
  DeviceSeriesModel package;
  // A folder of its own keeps the expected files apart from those the update leaves beside the
  // target.
  TempFolder scratch;
  const std::string installedPath = scratch.Path("installed.dsr");
  const std::string packagePath = scratch.Path("package.dsr");
  WriteFile(installedPath, u.installed);
  WriteFile(packagePath, PackageDocument());
  xmlio::DeviceSeriesIO2 installedIo(installedPath);
  xmlio::DeviceSeriesIO2 packageIo(packagePath);
  ASSERT_TRUE(installedIo.Read(installed));
  ASSERT_TRUE(packageIo.Read(package));
  // The merge writes into `package`, which is why that model is the one saved below.
  deviceseries::MergeInstalledMedia(installed, package);
  const std::string expectedPath = scratch.Path("expected.dsr");
  xmlio::DeviceSeriesIO2 out(expectedPath);
  // Stamped from the version of the package document, as the merged file carries the package's
  // version.
  ASSERT_TRUE(out.Save(package, out.StampedVersion(packageIo.GetVersionNumber())));
  EXPECT_TRUE(SameBytes(ReadFile(u.local), ReadFile(expectedPath)));
}

TEST(UpdateDeviceDescription, OverwritesLeftoversOfAnEarlierRun) {
  Update u;
  WriteFile(u.temporary, "old temporary");
  WriteFile(u.output, "old output");
  u.Run();
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  // Only shows that an update took place despite the leftovers; the merged content is checked by
  // the tests above.
  EXPECT_FALSE(SameBytes(ReadFile(u.local), u.installed));
}

TEST(UpdateDeviceDescription, InstalledFileThatIsNotADocumentGetsThePackage) {
  Update u;
  WriteFile(u.local, std::string(2048, 'x'));
  u.Run();
  // With no XML to merge, the package's bytes are placed unchanged and the old bytes move to .bak.
  EXPECT_TRUE(SameBytes(ReadFile(u.local), PackageDocument()));
  EXPECT_EQ(ReadFile(u.local.string() + ".bak"), std::string(2048, 'x'));
  // The first line names the target itself, not the .tmp copy. The second warns that nothing was
  // merged and names the backup.
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(::testing::StartsWith("[01] " + u.target + " ("),
                                                       u.ErrorLine(2, std::string(kNotXmlText) + kReplacedUnmergedText +
                                                                          "Duravix v3.dsr.bak.")));
}

TEST(UpdateDeviceDescription, InstalledDocumentThatDoesNotReadIsLeftAlone) {
  Update u;
  std::string broken = u.installed;
  // The text stays well-formed XML but lacks an element, which separates this case from the one
  // above: here media may still be recoverable, so the file is not replaced. Had the element not
  // been found, replace would throw and the test would fail instead of passing on an undamaged
  // document.
  broken.replace(broken.find("<aModelInfoList/>"), std::string("<aModelInfoList/>").size(), "");
  WriteFile(u.local, broken);
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), broken));
  // The error has number 1 because the installed file is read before the package copy is written,
  // so no copy line precedes it.
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.ErrorLine(1, kInstalledUnreadableText)));
  EXPECT_FALSE(fs::exists(u.temporary));
}

TEST(UpdateDeviceDescription, InstalledDocumentThatIsRefusedIsLeftAlone) {
  // Well-formed documents that this reader refuses may be ones the RIP reads, with the user's media:
  // they are never replaced unread.
  const std::string cases[] = {
      testsupport::WithProlog("<!DOCTYPE DeviceSeries [<!ENTITY mine \"Mine\">]>"),
      testsupport::WithProlog("<!DOCTYPE DeviceSeries SYSTEM \"device.dtd\">"),
      testsupport::WithProlog("", "<?xml version=\"1.0\" encoding=\"x-mac-japanese\"?>"),
      testsupport::WithProlog("", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>") + "<!-- \x81\x20 -->",
      testsupport::WithProlog("", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>") + "<!-- caf\xE9 -->",
  };
  // The five documents have an internal entity, an external DTD, an encoding name that is refused,
  // and twice a byte that the declared encoding does not allow: 0x20 cannot follow the lead byte
  // 0x81 in Shift_JIS, and 0xE9 lies above US-ASCII's last value, 0x7F.
  for (const std::string& refused : cases) {
    Update u;
    // The padding sits in a comment after the root element, which adds length without changing
    // what the document says.
    const std::string installed = refused + "<!--" + std::string(2048, ' ') + "-->";
    WriteFile(u.local, installed);
    u.Run();
    // The message shows the first 120 characters, enough to tell the prolog without the padding.
    EXPECT_TRUE(SameBytes(ReadFile(u.local), installed)) << installed.substr(0, 120);
    EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.ErrorLine(1, kInstalledUnreadableText)));
    EXPECT_FALSE(fs::exists(u.temporary));
    EXPECT_FALSE(fs::exists(u.local.string() + ".bak"));
  }
}

// Reading the installed description runs out of memory.
class MemoryShortPlatform : public FakePlatform {
 public:
  class Exhausted : public PlatformFile {
   public:
    bool Read(char*, size_t, size_t&) override { throw std::bad_alloc(); }
  };
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) override {
    // Matches one exact path, so the other files the update opens are read as usual.
    if (path == exhausted) return std::make_unique<Exhausted>();
    return FakePlatform::OpenForReading(path, sharing);
  }
  std::string exhausted;
};

TEST(UpdateDeviceDescription, InstalledDocumentThatRunsOutOfMemoryIsLeftAlone) {
  // The parts are set up by hand because Update holds a plain FakePlatform and could not use the
  // derived one.
  TempFolder folder;
  MemoryShortPlatform platform;
  PayloadWriter writer(platform);
  const std::string target = folder.WindowsPath() + "Duravix v3.dsr";
  platform.exhausted = target;
  platform.resources[kPackageResource] = PackageDocument();
  WriteFile(FakePlatform::Local(target), InstalledDocument());
  // The bad_alloc must not escape: the update turns it into the same line as an unreadable
  // document.
  EXPECT_TRUE(UpdateDeviceDescription(platform, writer, target, kPackageResource));
  EXPECT_THAT(platform.lines, ::testing::ElementsAre("[01] " + target + " error: " + kInstalledUnreadableText + "\r\n"));
  EXPECT_TRUE(SameBytes(ReadFile(FakePlatform::Local(target)), InstalledDocument()));
  EXPECT_FALSE(fs::exists(FakePlatform::Local(target + ".tmp")));
}

TEST(UpdateDeviceDescription, InstalledDocumentInAWindowsCodePageIsMerged) {
  // A byte windows-1252 leaves undefined reads as Windows reads it (U+0081): the user's medium is kept.
  const testsupport::EncodedName undefined{"windows-1252", "Media \xC2\x81", "Media \x81"};
  for (const char* encoding : {"Shift_JIS", "windows-1251", "ISO-8859-2", "GB18030", "windows-1252"}) {
    SCOPED_TRACE(encoding);
    const auto& names = testsupport::EncodedNames();
    const auto found = std::find_if(names.begin(), names.end(), [&](const auto& n) { return std::string(n.encoding) == encoding; });
    // An encoding without an entry in the table of names falls back to the windows-1252 case
    // above.
    const testsupport::EncodedName name = found != names.end() ? *found : undefined;
    Update u;
    const std::string installed = testsupport::DocumentIn(name, false);
    WriteFile(u.local, installed);
    EXPECT_TRUE(u.Run());
    EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine()));
    // The backup keeps the file in its original encoding, byte for byte, while the merged file is
    // written as UTF-8.
    EXPECT_TRUE(SameBytes(ReadFile(u.local.string() + ".bak"), installed));
    const std::string merged = ReadFile(u.local);
    EXPECT_EQ(merged.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    DeviceSeriesModel model;
    xmlio::DeviceSeriesIO2 io(u.local.string());
    ASSERT_TRUE(io.Read(model)) << io.LastError();
    // Two media from the package plus the user's one, which is appended at index 2.
    ASSERT_EQ(model.aMediaInfoList.GetSize(), 3);
    EXPECT_EQ(model.aMediaInfoList[2].strMediaName[0], name.utf8);
    EXPECT_FALSE(model.aMediaInfoList[2].bVisibleMedia);
  }
}

TEST(UpdateDeviceDescription, FailedMergedWriteKeepsTheInstalledFile) {
  Update u;
  // The entry also makes a write to .out.partial fail, because WriteFails accepts the name
  // followed by a dot.
  u.platform.failingWrites.insert(u.target + ".out");
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  // The package copy succeeds first and takes number 1, so the failed save is number 2.
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine(), u.ErrorLine(2, kMergedNotSavedText)));
}

TEST(UpdateDeviceDescription, UnreadablePackageCopyIsRemovedAndReported) {
  Update u;
  // These bytes are copied without trouble and fail only when the copy is read as a document.
  u.platform.resources[kPackageResource] = std::string(2048, 'p');
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
  // The size is asserted first because the next line indexes the list. The first line is not
  // compared, as it gives 2048 bytes and not the usual package size.
  ASSERT_EQ(u.platform.lines.size(), 2u);
  EXPECT_EQ(u.platform.lines[1], u.ErrorLine(2, kPackageUnreadableText));
}

TEST(UpdateDeviceDescription, FailedFinalMoveLeavesTheMergedOutputBesideTheTarget) {
  Update u;
  // Only moves onto the target fail; those that put .tmp, .out and .bak in place still work.
  u.platform.failingMoves.insert(u.target);
  u.Run();
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine(), u.ErrorLine(2, kMergedNotPlacedText)));
  EXPECT_FALSE(fs::exists(u.temporary));
  // The finished merge is left for the user as .out, so it has to be a complete document with all
  // four media.
  DeviceSeriesModel merged;
  xmlio::DeviceSeriesIO2 io(u.output.string());
  ASSERT_TRUE(io.Read(merged));
  EXPECT_EQ(merged.aMediaInfoList.GetSize(), 4);
}

// Another program changes the package copy right after it is put in place.
class CopyChangingPlatform : public FakePlatform {
 public:
  bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
    const bool moved = FakePlatform::Replace(from, to, reason);
    // Acts only on names ending in .tmp, so .tmp.partial is left alone, and only after a move that
    // succeeded. The length test keeps size() - 4 from wrapping round on short names.
    if (moved && to.size() > 4 && to.compare(to.size() - 4, 4, ".tmp") == 0) WriteFile(Local(to), replacement);
    return moved;
  }
  std::string replacement;
};

TEST(UpdateDeviceDescription, StaleCopyHeldOpenByAnotherProgramIsNeverMerged) {
  Update u;
  WriteFile(u.temporary, testsupport::OtherPackageDocument());
  // The lock stops the update from replacing or removing the old copy, so a merge that did not
  // check its copy step would pick up the other package's media.
  u.platform.lockedFiles.insert(u.target + ".tmp");
  EXPECT_TRUE(u.Run());
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre("[01] " + u.target + ".tmp error: file cannot opened.\r\n",
                                                       u.ErrorLine(2, kCopyNotWrittenText)));
  EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
  // The held file stays as it was, since the update cannot remove it either.
  EXPECT_TRUE(SameBytes(ReadFile(u.temporary), testsupport::OtherPackageDocument()));
  EXPECT_FALSE(fs::exists(u.output));
  EXPECT_FALSE(fs::exists(u.local.string() + ".bak"));
}

TEST(UpdateDeviceDescription, CopyThatIsNotThisPackagesBytesIsNotMerged) {
  // Another device description, and bytes that do not even load: either way the copy is not the
  // package's, so nothing is merged.
  for (const std::string& replacement : {testsupport::OtherPackageDocument(), std::string(4096, 'x')}) {
    // New folder, platform and writer in each round, so log lines and files of the first
    // replacement do not reach the second.
    TempFolder folder;
    CopyChangingPlatform platform;
    platform.replacement = replacement;
    PayloadWriter writer(platform);
    const std::string target = folder.WindowsPath() + "Duravix v3.dsr";
    platform.resources[kPackageResource] = PackageDocument();
    WriteFile(FakePlatform::Local(target), InstalledDocument());
    EXPECT_TRUE(UpdateDeviceDescription(platform, writer, target, kPackageResource));
    ASSERT_EQ(platform.lines.size(), 2u);
    EXPECT_EQ(platform.lines[1], "[02] " + target + " error: " + kPackageUnreadableText + "\r\n");
    EXPECT_TRUE(SameBytes(ReadFile(FakePlatform::Local(target)), InstalledDocument()));
    // The changed copy is removed, and the backup was never started.
    EXPECT_FALSE(fs::exists(FakePlatform::Local(target + ".tmp")));
    EXPECT_FALSE(fs::exists(FakePlatform::Local(target + ".bak")));
  }
}

TEST(UpdateDeviceDescription, BackupHoldsTheReplacedBytes) {
  Update u;
  const fs::path backup = u.local.string() + ".bak";
  // A backup from before must be overwritten, or it would not hold the bytes this update replaces.
  WriteFile(backup, "the backup of an earlier update");
  EXPECT_TRUE(u.Run());
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine()));
  EXPECT_TRUE(SameBytes(ReadFile(backup), u.installed));
  // Updating again merges to the same bytes: nothing is replaced, and the backup keeps the user's
  // own version instead of the first update's result.
  const std::string merged = ReadFile(u.local);
  PayloadWriter again(u.platform);
  UpdateDeviceDescription(u.platform, again, u.target, kPackageResource);
  EXPECT_THAT(u.platform.lines, ::testing::ElementsAre(u.TemporaryLine(), u.TemporaryLine())) << "no error line";
  EXPECT_TRUE(SameBytes(ReadFile(backup), u.installed));
  EXPECT_TRUE(SameBytes(ReadFile(u.local), merged)) << "merging a merged document changes nothing";
  EXPECT_FALSE(fs::exists(u.temporary));
  EXPECT_FALSE(fs::exists(u.output));
}

TEST(UpdateDeviceDescription, EachFailureKeepsTheInstalledFileAndSaysSoOnce) {
  struct Case {
    const char* name;
    // Prepares the failure on a finished Update, before it runs. A plain function pointer is
    // enough because the lambdas capture nothing.
    void (*damage)(Update&);
    std::vector<std::string> lines;  // "%t" stands for the target, "%tmp" for the package copy line
    // True for the two cases where .out remains: a stale one that is held open, and a finished
    // merge that could not be moved.
    bool outputStays;
  };
  const std::string tmpLine = "%tmp";
  const Case cases[] = {
      {"installed file held open", [](Update& u) { u.platform.lockedFiles.insert(u.target); },
       {"[01] %t error: file cannot opened.\r\n"}, false},
      {"installed file read-only", [](Update& u) { test::SetReadOnly(u.local, true); },
       {"[01] %t error: file cannot opened.\r\n"}, false},
      {"copy cannot be written", [](Update& u) { u.platform.failingWrites.insert(u.target + ".tmp"); },
       {"[01] error: %t.tmp file io failed.\r\n", std::string("[02] %t error: ") + kCopyNotWrittenText + "\r\n"}, false},
      {"merged save fails", [](Update& u) { u.platform.failingWrites.insert(u.target + ".out"); },
       {tmpLine, std::string("[02] %t error: ") + kMergedNotSavedText + "\r\n"}, false},
      {"stale output held open", [](Update& u) {
         // The file must be there before it is locked: the update can then neither replace nor
         // remove it, so it is still there afterwards.
         WriteFile(u.output, "stale");
         u.platform.lockedFiles.insert(u.target + ".out");
       },
       {tmpLine, std::string("[02] %t error: ") + kMergedNotSavedText + "\r\n"}, true},
      {"backup cannot be written", [](Update& u) { fs::create_directory(u.local.string() + ".bak"); },
       {tmpLine, "[02] %t.bak error: a folder named Duravix v3.dsr.bak is in the way.\r\n",
        std::string("[03] %t error: ") + kBackupFailedText + "\r\n"}, false},
      {"disk full while backing up", [](Update& u) { u.platform.failingWrites.insert(u.target + ".bak"); },
       {tmpLine, std::string("[02] %t error: ") + kBackupFailedText + "\r\n"}, false},
      {"final move fails", [](Update& u) { u.platform.failingMoves.insert(u.target); },
       {tmpLine, std::string("[02] %t error: ") + kMergedNotPlacedText + "\r\n"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Update u;
    c.damage(u);
    EXPECT_TRUE(u.Run());
    std::vector<std::string> expected;
    for (std::string line : c.lines) {
      // Done before the loop below, because "%tmp" itself starts with "%t" and would otherwise
      // become the target followed by "mp".
      if (line == tmpLine) line = u.TemporaryLine();
      // Each search starts again from the beginning, so the target path must not contain "%t" or
      // the loop would not end.
      for (size_t at = line.find("%t"); at != std::string::npos; at = line.find("%t")) line.replace(at, 2, u.target);
      expected.push_back(line);
    }
    EXPECT_EQ(u.platform.lines, expected);
    EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
    // Allows .tmp to stay only if a case locks it. None of these does, so it must be gone in every
    // round.
    EXPECT_FALSE(fs::exists(u.temporary) && !u.platform.lockedFiles.count(u.target + ".tmp"));
    EXPECT_EQ(fs::exists(u.output), c.outputStays);
    EXPECT_FALSE(fs::exists(u.local.string() + ".bak.partial"));
    EXPECT_FALSE(fs::exists(u.local.string() + ".partial"));
    // The attribute must be as it was: still set in the read-only case, and not set in the others.
    EXPECT_EQ(u.platform.QueryPath(u.target).readOnly, std::string(c.name) == "installed file read-only");
  }
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

// A link (to a victim file outside the RIP, or to nothing) or a folder at any name the update uses
// besides the target: nothing outside changes (a link to nothing still leads nowhere), what is in
// the way stays, and a name the update needs is named in a line before the line that stops the
// update.
TEST(UpdateDeviceDescription, WhatStandsAtAScratchNameStaysAndIsNamed) {
  // The number of lines also says how the update ends: a single line means it went through, more
  // mean it stopped.
  struct Case {
    const char* suffix;
    std::vector<std::string> lines;  // "%t" stands for the target, "%k" for "a link" or "a folder"
  };
  const std::string tmp = "%tmp";
  const Case cases[] = {
      {".tmp", {"[01] %t.tmp error: %k named Duravix v3.dsr.tmp is in the way.\r\n",
                std::string("[02] %t error: ") + kCopyNotWrittenText + "\r\n"}},
      {".tmp.partial", {"[01] %t.tmp error: %k named Duravix v3.dsr.tmp.partial is in the way.\r\n",
                        std::string("[02] %t error: ") + kCopyNotWrittenText + "\r\n"}},
      {".out", {tmp, "[02] %t.out error: %k named Duravix v3.dsr.out is in the way.\r\n",
                std::string("[03] %t error: ") + kMergedNotSavedText + "\r\n"}},
      {".out.partial", {tmp, "[02] %t.out error: %k named Duravix v3.dsr.out.partial is in the way.\r\n",
                        std::string("[03] %t error: ") + kMergedNotSavedText + "\r\n"}},
      {".bak", {tmp, "[02] %t.bak error: %k named Duravix v3.dsr.bak is in the way.\r\n",
                std::string("[03] %t error: ") + kBackupFailedText + "\r\n"}},
      {".bak.partial", {tmp, "[02] %t.bak error: %k named Duravix v3.dsr.bak.partial is in the way.\r\n",
                        std::string("[03] %t error: ") + kBackupFailedText + "\r\n"}},
      // Leftover names this update only clears: it needs neither, so it goes on.
      {".partial", {tmp}},
      {".out.saving", {tmp}},
  };
  // The link to nothing is a kind of its own because opening a new file through it would create
  // the missing victim. With eight names this makes 24 rounds.
  enum class Blocker { kLink, kLinkToNothing, kFolder };
  for (const Blocker kind : {Blocker::kLink, Blocker::kLinkToNothing, Blocker::kFolder}) {
    const bool link = kind != Blocker::kFolder;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.suffix) + (kind == Blocker::kLink ? " link" : link ? " link to nothing" : " folder"));
      // The victim lives in a second temporary folder, so a change to it can only have come
      // through the link.
      TempFolder outside;
      const std::string victim =
          kind == Blocker::kLinkToNothing ? outside.Path("nothing") : outside.Write("victim.txt", "the victim's bytes");
      Update u;
      // Placed after Update has written the installed file, so the blocker is the only thing
      // besides it in the folder.
      const fs::path blocker = u.local.string() + c.suffix;
      if (link) {
        fs::create_symlink(victim, blocker);
      } else {
        fs::create_directory(blocker);
      }
      EXPECT_TRUE(u.Run());
      std::vector<std::string> expected;
      for (std::string line : c.lines) {
        // As above, the whole-line mark has to be replaced before the "%t" inside it is found.
        if (line == tmp) line = u.TemporaryLine();
        for (size_t at = line.find("%t"); at != std::string::npos; at = line.find("%t")) line.replace(at, 2, u.target);
        for (size_t at = line.find("%k"); at != std::string::npos; at = line.find("%k")) line.replace(at, 2, link ? "a link" : "a folder");
        expected.push_back(line);
      }
      EXPECT_EQ(u.platform.lines, expected);
      if (kind == Blocker::kLinkToNothing) {
        // exists follows the link, so it would turn true if the update had created a file at the
        // far end.
        EXPECT_FALSE(fs::exists(victim)) << "written through the link";
      } else {
        EXPECT_EQ(ReadFile(victim), "the victim's bytes");
      }
      // is_symlink looks at the name itself; exists would report a link to nothing as missing
      // although it is still there.
      EXPECT_EQ(link ? fs::is_symlink(blocker) : fs::is_directory(blocker), true) << "what was in the way is gone";
      if (link) {
        // Also checks the destination, in case the link was removed and made again.
        EXPECT_EQ(fs::read_symlink(blocker), victim);
      }
      // Skipped for .partial and .out.saving, where the update goes on and replaces the installed
      // file.
      if (c.lines.size() > 1) {
        EXPECT_TRUE(SameBytes(ReadFile(u.local), u.installed));
      }
      // .bak is not in the list because a completed update leaves one on purpose. The blocked name
      // is skipped, having been checked above.
      for (const char* scratch : {".tmp", ".out", ".partial", ".tmp.partial", ".out.partial", ".bak.partial"}) {
        if (std::string(scratch) != c.suffix) {
          EXPECT_FALSE(fs::exists(u.local.string() + scratch)) << scratch;
        }
      }
    }
  }
}

}  // namespace
}  // namespace installer
