// The installer's run under injected file faults, in the manner of SQLite's I/O-error tests: for
// N = 1, 2, ... the Nth file operation fails once (or every operation from the Nth on fails, as on a
// full disk), until a run completes without reaching N. After every faulty run
// the files and lines must tell the same story: each target is its old or its complete new bytes,
// the installed description is its old bytes or the merge of this package, the backup holds what
// was replaced, every success line names a file in place, every failure has a line; and a clean run
// afterwards puts everything right and leaves no temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "FakePlatform.h"
#include "PackageFixture.h"
#include "installer/DeviceDescriptionFile.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "installer/InstallerRun.h"
#include "support/Documents.h"
#include "support/PayloadFiles.h"
#include "support/TempFolder.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using testsupport::TempFolder;

enum class Fault {
  kFailOnce,        // the Nth operation fails (a write puts half its bytes down first)
  kFailFromThenOn,  // every operation from the Nth on fails (a full disk, a lost drive)
};

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kFailOnce:
      return "fail once";
    case Fault::kFailFromThenOn:
      return "fail from then on";
  }
  return "";
}

// Numbers the file operations of a run and says which of them fail.
class FaultPlan {
 public:
  FaultPlan(Fault fault, int64_t failAt) : fault_(fault), failAt_(failAt) {}
  // Counts one operation; true when it is to fail.
  bool Fails() {
    ++count_;
    return fault_ == Fault::kFailFromThenOn ? count_ >= failAt_ : count_ == failAt_;
  }
  bool Reached() const { return count_ >= failAt_; }

 private:
  Fault fault_;
  int64_t failAt_;
  int64_t count_ = 0;
};

class FaultyReader : public PlatformFile {
 public:
  FaultyReader(std::unique_ptr<PlatformFile> inner, FaultPlan& plan) : inner_(std::move(inner)), plan_(plan) {}
  bool Read(char* data, size_t size, size_t& done) override {
    done = 0;
    return !plan_.Fails() && inner_->Read(data, size, done);
  }

 private:
  std::unique_ptr<PlatformFile> inner_;
  FaultPlan& plan_;
};

class FaultyNewFile : public xmlio::NewFile {
 public:
  FaultyNewFile(std::unique_ptr<xmlio::NewFile> inner, FaultPlan& plan) : inner_(std::move(inner)), plan_(plan) {}
  bool Write(const char* data, size_t size, std::string& reason) override {
    if (!plan_.Fails()) return inner_->Write(data, size, reason);
    // Half the bytes reach the file before the failure shows.
    inner_->Write(data, size / 2, reason);
    return false;
  }
  bool Flush(std::string& reason) override { return !plan_.Fails() && inner_->Flush(reason); }
  bool Close(std::string& reason) override {
    const bool fails = plan_.Fails();
    // The handle is gone either way; only the result tells of the failure.
    return inner_->Close(reason) && !fails;
  }

 private:
  std::unique_ptr<xmlio::NewFile> inner_;
  FaultPlan& plan_;
};

// The platform with every file operation counted and failed as planned.
class FaultyPlatform : public Platform {
 public:
  FaultyPlatform(Platform& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) override {
    return inner_.OpenRegistryKey(root, path);
  }
  std::string StringResource(int id) override { return inner_.StringResource(id); }
  ResourceLookup LoadPayload(int id, std::string_view& bytes) override { return inner_.LoadPayload(id, bytes); }
  void DebugOutput(const std::string& text) override { inner_.DebugOutput(text); }

  PathAttributes QueryPath(const std::string& path) override {
    if (plan_.Fails()) return {PathKind::kUnknown, false};
    return inner_.QueryPath(path);
  }
  std::unique_ptr<InstallationLock> LockInstallation(const std::string& installFolder) override {
    return inner_.LockInstallation(installFolder);
  }
  bool CreateFolder(const std::string& path) override { return !plan_.Fails() && inner_.CreateFolder(path); }
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) override {
    return Wrap<FaultyReader>(plan_.Fails() ? nullptr : inner_.OpenForReading(path, sharing));
  }
  bool FindFirst(const std::string& pattern) override { return !plan_.Fails() && inner_.FindFirst(pattern); }
  std::unique_ptr<xmlio::NewFile> CreateNew(const std::string& path, const std::string& like, bool& taken,
                                            std::string& reason) override {
    taken = false;
    return Wrap<FaultyNewFile>(plan_.Fails() ? nullptr : inner_.CreateNew(path, like, taken, reason));
  }
  bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
    return !plan_.Fails() && inner_.Replace(from, to, reason);
  }
  bool Remove(const std::string& path) override { return !plan_.Fails() && inner_.Remove(path); }

 private:
  template <class Faulty, class File> std::unique_ptr<Faulty> Wrap(std::unique_ptr<File> file) {
    if (!file) return nullptr;
    return std::make_unique<Faulty>(std::move(file), plan_);
  }
  Platform& inner_;
  FaultPlan& plan_;
};

using Bytes = std::optional<std::string>;  // nullopt: no file

Bytes Contents(const std::string& windowsPath) {
  const fs::path local = FakePlatform::Local(windowsPath);
  if (!fs::is_regular_file(local)) return std::nullopt;
  return testsupport::ReadFile(local);
}

std::string Show(const Bytes& bytes) {
  if (!bytes) return "(no file)";
  return bytes->size() > 40 ? bytes->substr(0, 40) + "... (" + std::to_string(bytes->size()) + " bytes)" : *bytes;
}

// Compares file states, showing only their beginnings when they differ.
::testing::AssertionResult Same(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << ", expected " << Show(expected);
}

// A small package over a RIP that holds some of its files already: four payload files (one of them
// present with other bytes, two profiles in folders still to be created), a short installed
// description that is overwritten, and an installed description with the user's media that is
// merged. Leftovers of a killed run lie beside them, among them another package's ".tmp".
// Resources of the other steps are missing, so they report a line without touching a file.
struct Scenario {
  TempFolder folder;
  FakePlatform disk;
  std::string device = folder.WindowsPath() + "Kelvora\\Device\\";
  // Targets replaced by a plain write, with their new bytes.
  std::map<std::string, std::string> plain;
  std::string merged = device + "Duravix v3.dsr";
  std::string overwritten = device + "Duravix v3 7k E4.dsr";

  Scenario() {
    fs::create_directories(FakePlatform::Local(device));
    fs::create_directories(folder.Path("Profiles"));
    test::RegisterRip(disk, folder.WindowsPath());
    disk.strings[kDeviceFolderStringId] = "Kelvora\\Device\\";
    for (const payloadtest::Row& row : payloadtest::ReadPayloadTable()) {
      disk.strings[row.stringId] = row.text;
      const std::string target = (row.text.rfind("Profiles\\", 0) == 0 ? folder.WindowsPath() : device) + row.text;
      if (row.binId == 131 || row.binId == 135 || row.binId == 143 || row.binId == 186 || row.binId == 132) {
        disk.resources[row.binId] = test::PayloadBytes(row.binId);
        plain[target] = disk.resources[row.binId];
      }
    }
    disk.resources[133] = testsupport::PackageDocument();
    Put(device + "Duravix v3.bmp", "the picture of an earlier package");
    Put(overwritten, "a short description of an earlier package");
    Put(merged, testsupport::InstalledDocument());
    Put(merged + ".bak", "the backup of an earlier update");
    Put(merged + ".tmp", testsupport::OtherPackageDocument());
    Put(merged + ".out", "killed while saving");
    Put(device + "Duravix v3.bmp.partial", "killed while writing");
  }
  void Put(const std::string& path, const std::string& bytes) { testsupport::WriteFile(FakePlatform::Local(path), bytes); }

  // Every file whose state the checks look at.
  std::map<std::string, Bytes> Snapshot() const {
    std::map<std::string, Bytes> files;
    for (const auto& [target, bytes] : plain) files[target] = Contents(target);
    for (const std::string& description : {merged, overwritten}) {
      files[description] = Contents(description);
      files[description + ".bak"] = Contents(description + ".bak");
    }
    return files;
  }
};

// True for the line that follows the plain write over a short installed description: it names the
// description and the backup that now holds the user's bytes, and tells of no failure.
bool ReplacedUnmergedLine(const std::string& text) { return text.find(kReplacedUnmergedText) != std::string::npos; }

// A progress line split into its number and text; false when it is not in the line format.
bool SplitLine(const std::string& line, int& number, std::string& text) {
  int consumed = 0;
  if (std::sscanf(line.c_str(), "[%d] %n", &number, &consumed) != 1 || consumed == 0) return false;
  if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  text = line.substr(static_cast<size_t>(consumed), line.size() - 2 - static_cast<size_t>(consumed));
  return true;
}

struct ParsedLine {
  std::string path;
  bool success = false;
  size_t size = 0;  // bytes named by a success line
};

ParsedLine Parse(const std::string& text) {
  ParsedLine parsed;
  const std::string successEnd = " Bytes ) successfly updated!";
  const size_t open = text.rfind(" ( ");
  if (open != std::string::npos && text.size() > successEnd.size() &&
      text.compare(text.size() - successEnd.size(), successEnd.size(), successEnd) == 0) {
    parsed.success = true;
    parsed.path = text.substr(0, open);
    parsed.size = std::stoul(text.substr(open + 3));
  } else if (text.rfind("error: ", 0) == 0) {
    parsed.path = text.substr(7, text.rfind(" file io failed.") - 7);
  } else {
    parsed.path = text.substr(0, text.find(" error: "));
  }
  return parsed;
}

// The checks after a faulty run; `before` is the state the run started from.
void CheckFaultyRun(Scenario& s, const std::map<std::string, Bytes>& before, const std::string& mergedBytes) {
  const std::map<std::string, Bytes> after = s.Snapshot();
  std::map<std::string, bool> reported;  // path -> an error line names it
  int expectedNumber = 1;
  for (const std::string& line : s.disk.lines) {
    int number = 0;
    std::string text;
    ASSERT_TRUE(SplitLine(line, number, text)) << line;
    EXPECT_EQ(number, expectedNumber++) << "every line takes the next number";
    const ParsedLine parsed = Parse(text);
    if (ReplacedUnmergedLine(text)) {
      EXPECT_EQ(parsed.path, s.overwritten) << line;
      EXPECT_TRUE(Same(after.at(parsed.path), s.plain.at(parsed.path))) << "said replaced, but it is not: " << line;
      EXPECT_TRUE(Same(after.at(parsed.path + ".bak"), before.at(parsed.path))) << "said kept, but it is not: " << line;
      continue;
    }
    if (!parsed.success) {
      reported[parsed.path] = true;
      continue;
    }
    if (parsed.path == s.merged + ".tmp") continue;  // the update's own scratch copy
    const auto it = s.plain.find(parsed.path);
    ASSERT_NE(it, s.plain.end()) << "success for a file not written: " << line;
    EXPECT_EQ(parsed.size, it->second.size()) << line;
    EXPECT_TRUE(Same(after.at(parsed.path), it->second)) << "success line but the file is not in place: " << line;
  }

  for (const auto& [target, fresh] : s.plain) {
    SCOPED_TRACE(target);
    const Bytes& now = after.at(target);
    EXPECT_TRUE(now == before.at(target) || now == fresh) << "torn or wrong: " << Show(now);
    if (now != fresh) {
      EXPECT_TRUE(reported[target]) << "a failure without a line";
    }
    if (reported[target]) {
      EXPECT_TRUE(Same(now, before.at(target))) << "an error line, but the file was replaced";
    }
  }

  const Bytes& installed = after.at(s.merged);
  const bool mergedIn = installed == mergedBytes;
  EXPECT_TRUE(installed == before.at(s.merged) || mergedIn) << "neither the old nor the merged: " << Show(installed);
  deviceseries::DeviceSeriesModel model;
  EXPECT_EQ(ReadDeviceDescription(s.disk, s.merged, model), DocumentRead::kRead) << "the installed description loads";
  const bool mergeReported = reported[s.merged] || reported[s.merged + ".tmp"];
  EXPECT_NE(mergedIn, mergeReported) << "merged exactly when no error line names the description";

  // The backup holds what was replaced; where nothing was, it is the earlier backup or a copy of
  // the bytes still in place.
  for (const std::string& description : {s.merged, s.overwritten}) {
    SCOPED_TRACE(description);
    const Bytes& backup = after.at(description + ".bak");
    if (after.at(description) != before.at(description)) {
      EXPECT_TRUE(Same(backup, before.at(description)));
    } else {
      EXPECT_TRUE(backup == before.at(description + ".bak") || backup == before.at(description)) << Show(backup);
    }
  }
}

// The checks after the clean run that follows a faulty one; `before` is the state it started from.
void CheckCleanRun(const Scenario& s, const std::map<std::string, Bytes>& before, const std::string& mergedBytes) {
  const std::map<std::string, Bytes> after = s.Snapshot();
  // The short description, where the faulty run left it, is replaced plainly and named once more.
  const bool shortReplaced = before.at(s.overwritten) != s.plain.at(s.overwritten);
  EXPECT_EQ(s.disk.lines.size(), shortReplaced ? 67u : 66u);
  for (const std::string& line : s.disk.lines) {
    const bool fine = line.find("successfly updated!") != std::string::npos ||
                      line.find("resource not found") != std::string::npos || (shortReplaced && ReplacedUnmergedLine(line));
    EXPECT_TRUE(fine) << line;
  }
  for (const auto& [target, fresh] : s.plain) EXPECT_TRUE(Same(after.at(target), fresh)) << target;
  EXPECT_TRUE(Same(after.at(s.merged), mergedBytes)) << "merging a merged description gives the same bytes";
  // The short description's backup holds the bytes a plain write replaced. Once it is the package's
  // own document it is left as it is, and so is its backup: the user's bytes stay there. The merged
  // one is replaced only when the merge changes it (merging a merged description gives the same
  // bytes); otherwise its backup stays as it was.
  EXPECT_TRUE(Same(after.at(s.overwritten + ".bak"), before.at(shortReplaced ? s.overwritten : s.overwritten + ".bak")));
  const bool replaced = after.at(s.merged) != before.at(s.merged);
  EXPECT_TRUE(Same(after.at(s.merged + ".bak"), before.at(replaced ? s.merged : s.merged + ".bak")));
  for (const auto& entry : fs::recursive_directory_iterator(s.folder.Path())) {
    const std::string name = entry.path().filename().string();
    for (const std::string suffix : {".partial", ".saving", ".tmp", ".out"}) {
      const bool temporary = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
      EXPECT_FALSE(temporary) << "left behind: " << entry.path();
    }
  }
}

TEST(FaultSweep, EveryFileOperationFailingLeavesConsistentFilesAndLines) {
  // The bytes a run without faults gives the installed description.
  std::string mergedBytes;
  {
    Scenario reference;
    PayloadWriter writer(reference.disk);
    RunInstallation(reference.disk, writer);
    // One line per step, and one naming the short description replaced and its backup.
    ASSERT_EQ(reference.disk.lines.size(), 67u);
    mergedBytes = Contents(reference.merged).value_or("");
    ASSERT_NE(mergedBytes, testsupport::InstalledDocument());
  }

  int64_t faultPoints = 0;
  for (const Fault fault : {Fault::kFailOnce, Fault::kFailFromThenOn}) {
    int64_t n = 1;
    for (;; ++n) {
      SCOPED_TRACE(::testing::Message() << FaultName(fault) << " at operation " << n);
      Scenario s;
      const std::map<std::string, Bytes> before = s.Snapshot();
      FaultPlan plan(fault, n);
      FaultyPlatform faulty(s.disk, plan);
      PayloadWriter writer(faulty);
      RunInstallation(faulty, writer);
      if (!plan.Reached()) break;
      CheckFaultyRun(s, before, mergedBytes);

      const std::map<std::string, Bytes> middle = s.Snapshot();
      s.disk.lines.clear();
      PayloadWriter clean(s.disk);
      RunInstallation(s.disk, clean);
      CheckCleanRun(s, middle, mergedBytes);
      if (::testing::Test::HasFailure()) return;
    }
    std::printf("%s: %lld fault points\n", FaultName(fault), static_cast<long long>(n - 1));
    faultPoints += n - 1;
  }
  ::testing::Test::RecordProperty("fault_points", std::to_string(faultPoints));
  std::printf("fault points swept: %lld\n", static_cast<long long>(faultPoints));
}

}  // namespace
}  // namespace installer
