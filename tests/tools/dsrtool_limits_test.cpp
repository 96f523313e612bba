// dsrtool on documents that pass a limit on what a read builds or a write produces: every command
// fails with one line naming the limit, and no file is written or left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Documents.h"
#include "support/HostileDocuments.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using testsupport::TempFolder;

using dsrtooltest::Dsrtool;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;

bool IsOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// A failed run: exit 1, nothing on standard output, one line naming the limit.
void ExpectLimitFailure(const Outcome& run, const std::string& limit, const std::string& command) {
  EXPECT_EQ(run.exitCode, 1) << command;
  EXPECT_EQ(run.out, "") << command;
  EXPECT_TRUE(IsOneLine(run.err)) << command << ": " << run.err;
  EXPECT_NE(run.err.find(limit + " exceeded"), std::string::npos) << command << ": " << run.err;
}

TEST(DsrtoolLimits, EveryCommandFailsWithTheLimitAndLeavesNothing) {
  const std::string existing = testsupport::MinimalDocument({}, "6.6.13.0");
  const std::string good = testsupport::MinimalDocument(testsupport::MediumElement("Vinyl", true));
  for (const testsupport::HostileDocument& hostile : testsupport::HostileDocuments()) {
    SCOPED_TRACE(hostile.what);
    TempFolder folder;
    const std::string input = folder.Write("hostile.dsr", hostile.contents);
    const std::string other = folder.Write("good.dsr", good);
    const std::string kept = folder.Write("kept.dsr", existing);
    const std::string fresh = folder.Path("fresh.dsr");
    const bool readFails = hostile.limit == "model memory limit";

    const Outcome check = Dsrtool(folder, {"check", input});
    const Outcome media = Dsrtool(folder, {"media", input});
    if (readFails) {
      ExpectLimitFailure(check, hostile.limit, "check");
      ExpectLimitFailure(media, hostile.limit, "media");
    } else {
      EXPECT_EQ(check.exitCode, 0) << check.err;
      EXPECT_EQ(media.exitCode, 0) << media.err;
    }
    ExpectLimitFailure(Dsrtool(folder, {"roundtrip", input, fresh}), hostile.limit, "roundtrip");
    ExpectLimitFailure(Dsrtool(folder, {"roundtrip", input, kept}), hostile.limit, "roundtrip over a file");
    // As the package; as the installed document when it does not read (written documents depend
    // on what the package makes of the media carried over).
    ExpectLimitFailure(Dsrtool(folder, {"merge", other, input, kept}), hostile.limit, "merge, package");
    if (readFails) ExpectLimitFailure(Dsrtool(folder, {"merge", input, other, fresh}), hostile.limit, "merge, installed");

    EXPECT_EQ(testsupport::ReadFile(kept), existing);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"good.dsr", "hostile.dsr", "kept.dsr"}));
  }
}

// AddressSanitizer reserves more address space than the limit below leaves.
#if !defined(__SANITIZE_ADDRESS__)
TEST(DsrtoolLimits, RunningOutOfMemoryIsOneLineInPlainWords) {
  TempFolder folder;
  std::string media;
  for (int i = 0; i < 20000; ++i) media += testsupport::MediumElement("Medium " + std::to_string(i), true);
  const std::string input = folder.Write("large.dsr", testsupport::MinimalDocument(media));
  const std::string out = folder.Path("out.dsr");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"check", input}, {"roundtrip", input, out}}) {
    // About 70 MB of address space: enough to start, not to hold the 14 MB document's tree.
    std::string command = "ulimit -v 70000; " + Quote(DSRTOOL_PATH);
    for (const std::string& argument : arguments) command += " " + Quote(argument);
    const std::string err = folder.Path("err.txt");
    const int status = std::system((command + " >/dev/null 2>" + Quote(err)).c_str());
    const std::string said = testsupport::ReadFile(err);
    std::remove(err.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << arguments[0] << ": " << said;
    EXPECT_TRUE(IsOneLine(said)) << said;
    EXPECT_NE(said.find(input + ": out of memory while reading the document"), std::string::npos) << said;
    EXPECT_EQ(said.find("bad_alloc"), std::string::npos) << said;
    EXPECT_FALSE(testsupport::FileExists(out));
  }
}
#endif

}  // namespace
