/*
 * Runs the payload writer against real files in a temporary folder, with a fake platform supplying
 * the resources, injected failures and captured report lines. Most tests put a file at the target,
 * call WritePayloadFile, then compare three things: the returned result, the exact lines reported
 * and the bytes left on disk. Together they pin down that a failed write or backup keeps the
 * earlier file, and that no temporary file of the writer's own stays behind. Target names are in
 * Windows form, so FakePlatform::Local maps them to paths the file helpers can open.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakePlatform.h"
#include "installer/PayloadWriter.h"
#include "support/TempFolder.h"

namespace installer {
namespace {

using test::FakePlatform;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Members are built in declaration order, so folder and platform must stay above target and
// writer, which use them. Resource 7 has bytes, 8 is present but empty, 9 is found but cannot be
// loaded, and 6 is left undefined for the missing case.
struct Fixture {
  TempFolder folder;
  FakePlatform platform;
  PayloadWriter writer{platform};
  std::string target = folder.WindowsPath() + "file.bin";
  Fixture() {
    platform.resources[7] = "seven bytes";
    platform.resources[8] = "";
    platform.unloadableResources.insert(9);
  }
};

TEST(WritePayloadFile, EachOutcomeReportsItsLineAndKeepsThePreviousFileUnlessWritten) {
  enum class Setup { kNone, kLocked, kFailingWrite, kReadOnly };
  struct Case {
    // The name goes into SCOPED_TRACE, so a failure inside the loop says which row caused it.
    const char* name;
    int resource;
    Setup setup;
    bool result;
    const char* line;  // %s stands for the target
    bool replaced;
  };
  const Case cases[] = {
      {"success", 7, Setup::kNone, true, "[01] %s ( 11 Bytes ) successfly updated!\r\n", true},
      {"missing resource", 6, Setup::kNone, false, "[01] %s error: resource not found.\r\n", false},
      {"resource not loadable", 9, Setup::kNone, false, "[01] %s error: resource data cannot loaded.\r\n", false},
      {"empty resource", 8, Setup::kNone, false, "[01] %s error: resource size is zero.\r\n", false},
      {"target held open", 7, Setup::kLocked, false, "[01] %s error: file cannot opened.\r\n", false},
      {"write fails part-way", 7, Setup::kFailingWrite, false, "[01] error: %s file io failed.\r\n", false},
      {"read-only target", 7, Setup::kReadOnly, false, "[01] %s error: file cannot opened.\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each row restarts the line counter at 01 and drops locks and failures
    // set by the row before.
    Fixture f;
    WriteFile(FakePlatform::Local(f.target), "previous");
    if (c.setup == Setup::kLocked) f.platform.lockedFiles.insert(f.target);
    if (c.setup == Setup::kFailingWrite) f.platform.failingWrites.insert(f.target);
    if (c.setup == Setup::kReadOnly) test::SetReadOnly(FakePlatform::Local(f.target), true);

    EXPECT_EQ(f.writer.WritePayloadFile(f.target, c.resource), c.result);

    std::string expected = c.line;
    // Each template holds one %s. Without it find would return npos and replace would throw
    // std::out_of_range.
    expected.replace(expected.find("%s"), 2, f.target);
    // ASSERT rather than EXPECT, because the next line indexes lines[0] and must not run on an
    // empty vector.
    ASSERT_EQ(f.platform.lines.size(), 1u);
    EXPECT_EQ(f.platform.lines[0], expected);
    EXPECT_EQ(ReadFile(FakePlatform::Local(f.target)), c.replaced ? "seven bytes" : "previous");
    // Checked for each row: a failed write must not clear the flag on a read-only target, and a
    // successful one must not set it.
    EXPECT_EQ(f.platform.QueryPath(f.target).readOnly, c.setup == Setup::kReadOnly) << "the attribute stays";
    EXPECT_FALSE(std::filesystem::exists(FakePlatform::Local(f.target + ".partial")));
  }
}

TEST(WritePayloadFile, LeftoverOfAKilledRunIsRemovedAndNeverWrittenThrough) {
  // A leftover temporary file is removed and the new one created exclusively. A link under its
  // name was put there by someone else: it stays, the file it points to stays untouched, and the
  // one line names it.
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "file");
    Fixture f;
    const std::filesystem::path partial = FakePlatform::Local(f.target + ".partial");
    const std::filesystem::path elsewhere = f.folder.Path("elsewhere");
    // These bytes act as a sentinel: writing through the link would change them, which the last
    // check of the loop would catch.
    WriteFile(elsewhere, "not to be touched");
    if (link) {
      std::filesystem::create_symlink(elsewhere, partial);
    } else {
      // Longer than the 11 new bytes on purpose. Reusing the file without truncating it would
      // leave a tail, and the exact comparison below would fail.
      WriteFile(partial, "left by a killed run, longer than the new bytes");
    }
    EXPECT_EQ(f.writer.WritePayloadFile(f.target, 7), !link);
    if (link) {
      EXPECT_EQ(f.platform.lines,
                std::vector<std::string>{"[01] " + f.target + " error: a link named " + partial.filename().string() +
                                         " is in the way.\r\n"});
      EXPECT_FALSE(std::filesystem::exists(FakePlatform::Local(f.target)));
      EXPECT_TRUE(std::filesystem::is_symlink(partial));
    } else {
      EXPECT_EQ(ReadFile(FakePlatform::Local(f.target)), "seven bytes");
      // symlink_status does not follow links, so even a dangling link under the temporary name
      // would count as existing.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(partial)));
    }
    EXPECT_EQ(ReadFile(elsewhere), "not to be touched");
  }
}

// Each row may place an old file, then upset the backup or the target, and then asks for a write
// with a backup. A backup that cannot be written stops the replacement, while a missing target or
// one that already holds the new bytes needs no backup and still reports success.
TEST(WritePayloadFile, BackupHoldsTheReplacedBytesAndItsFailureKeepsTheTarget) {
  struct Case {
    const char* name;
    bool previous;        // a file is at the target before
    // Runs after the previous file is written, so a row can overwrite that file as well as prepare
    // the backup name. nullptr means nothing is upset.
    void (*damage)(Fixture&, const std::string& backup);
    const char* line;     // %s stands for the target; a "|" separates two lines
    const char* backupAfter;  // nullptr: no backup file
  };
  const Case cases[] = {
      {"backup written", true, nullptr, "[01] %s ( 11 Bytes ) successfly updated!\r\n", "previous"},
      {"nothing to back up", false, nullptr, "[01] %s ( 11 Bytes ) successfly updated!\r\n", nullptr},
      // Bytes an earlier write put there: the backup keeps what that write replaced.
      {"already the resource's bytes", true,
       [](Fixture& f, const std::string& backup) {
         WriteFile(FakePlatform::Local(f.target), "seven bytes");
         WriteFile(FakePlatform::Local(backup), "the user's bytes");
       },
       "[01] %s ( 11 Bytes ) successfly updated!\r\n", "the user's bytes"},
      {"backup name is a folder", true,
       [](Fixture&, const std::string& backup) { std::filesystem::create_directory(FakePlatform::Local(backup)); },
       "[01] %s error: a folder named file.bin.bak is in the way.\r\n|[02] %s error: backup cannot be written, left unchanged.\r\n",
       nullptr},
      {"backup is read-only", true,
       [](Fixture&, const std::string& backup) {
         WriteFile(FakePlatform::Local(backup), "older backup");
         test::SetReadOnly(FakePlatform::Local(backup), true);
       },
       "[01] %s error: backup cannot be written, left unchanged.\r\n", "older backup"},
      {"disk full while backing up", true,
       [](Fixture& f, const std::string& backup) { f.platform.failingWrites.insert(backup); },
       "[01] %s error: backup cannot be written, left unchanged.\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const std::string backup = f.target + ".bak";
    if (c.previous) WriteFile(FakePlatform::Local(f.target), "previous");
    if (c.damage) c.damage(f, backup);
    // The expected outcome is derived from the line text, so the misspelt word must match the
    // table exactly.
    const bool replaced = std::string(c.line).find("successfly") != std::string::npos;

    // Starts as true so that the rows expecting false prove the call writes the flag itself.
    bool backedUp = true;
    EXPECT_EQ(f.writer.WritePayloadFile(f.target, 7, backup, &backedUp), replaced);
    // True only when this call made the backup. A backup holding "the user's bytes" or "older
    // backup" was there before, so the flag is false even though the file exists.
    EXPECT_EQ(backedUp, c.backupAfter && std::string(c.backupAfter) == "previous");

    std::vector<std::string> expected;
    const std::string lines = c.line;
    // Splits at each bar. For "ab|cd" the first pass takes 0 to 2 and moves start to 3. The second
    // finds no bar, so min turns npos into the length 5, and start becomes 6, which ends the loop.
    for (size_t start = 0; start < lines.size();) {
      const size_t end = std::min(lines.find('|', start), lines.size());
      std::string line = lines.substr(start, end - start);
      line.replace(line.find("%s"), 2, f.target);
      expected.push_back(line);
      start = end + 1;
    }
    EXPECT_EQ(f.platform.lines, expected);
    EXPECT_EQ(ReadFile(FakePlatform::Local(f.target)), replaced ? "seven bytes" : "previous");
    const std::filesystem::path local = FakePlatform::Local(backup);
    if (c.backupAfter) {
      EXPECT_EQ(ReadFile(local), c.backupAfter);
    } else {
      // Not a plain exists check, because in the folder row a directory of that name is still
      // there.
      EXPECT_FALSE(std::filesystem::is_regular_file(local));
    }
    // The target and the backup each have a temporary name of their own, and neither may be left
    // over.
    for (const char* suffix : {".partial", ".bak.partial"}) {
      EXPECT_FALSE(std::filesystem::exists(FakePlatform::Local(f.target + suffix))) << suffix;
    }
  }
}

TEST(WritePayloadFile, MissingFolderCannotBeOpenedAndCreatesNothing) {
  Fixture f;
  const std::string target = f.folder.WindowsPath() + "missing\\file.bin";
  EXPECT_FALSE(f.writer.WritePayloadFile(target, 7));
  // at(0) throws if nothing was reported, so the test fails cleanly instead of reading past the
  // end.
  EXPECT_EQ(f.platform.lines.at(0), "[01] " + target + " error: file cannot opened.\r\n");
  EXPECT_FALSE(std::filesystem::exists(f.folder.Path("missing")));
}

// Complements the table row for the empty resource, where a file was already at the target: here
// none exists, and none may appear.
TEST(WritePayloadFile, EmptyResourceNeverCreatesAFile) {
  Fixture f;
  EXPECT_FALSE(f.writer.WritePayloadFile(f.target, 8));
  EXPECT_FALSE(std::filesystem::exists(FakePlatform::Local(f.target)));
}

TEST(WritePayloadFile, CounterNumbersEveryLineOfTheRunWithAtLeastTwoDigits) {
  Fixture f;
  // Even turns ask for the missing resource 6 and odd turns write resource 7, so failures and
  // successes are shown to share one counter. The first turn gives 01 and the hundredth gives 100.
  for (int i = 0; i < 100; ++i) f.writer.WritePayloadFile(f.target, i % 2 ? 7 : 6);
  ASSERT_EQ(f.platform.lines.size(), 100u);
  EXPECT_EQ(f.platform.lines[0].substr(0, 5), "[01] ");
  EXPECT_EQ(f.platform.lines[8].substr(0, 5), "[09] ");
  EXPECT_EQ(f.platform.lines[9].substr(0, 5), "[10] ");
  // Two digits is a minimum, not a fixed width, so the prefix grows to six characters here.
  EXPECT_EQ(f.platform.lines[99].substr(0, 6), "[100] ");
  EXPECT_EQ(f.writer.LinesReported(), 100);
}

TEST(FileExists, FindsFilesAndFolders) {
  Fixture f;
  WriteFile(FakePlatform::Local(f.target), "x");
  EXPECT_TRUE(f.writer.FileExists(f.target));
  EXPECT_TRUE(f.writer.FileExists(f.folder.WindowsPath()));
  EXPECT_FALSE(f.writer.FileExists(f.folder.WindowsPath() + "nothing"));
}

}  // namespace
}  // namespace installer
