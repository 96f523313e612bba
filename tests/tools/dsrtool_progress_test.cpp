// Progress on long work: a large document read, merged and written by a real dsrtool whose standard
// error is a terminal (script(1) gives it one) shows what it is doing; redirected, or on a small
// document, it shows nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bench/DocGenerator.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using dsrtooltest::DsrtoolScript;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;
using testsupport::TempFolder;

TEST(DsrtoolProgress, ShownOnATerminalForLargeInputOnly) {
  TempFolder folder;
  const std::string large = folder.Path("large.dsr");
  {
    std::FILE* file = std::fopen(large.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    bench::TextOut out(file, false);
    bench::DocumentOptions options;
    // Large enough that writing it lasts longer than the first tick of the line even on a fast machine.
    options.targetBytes = 64u << 20;
    bench::WriteDocument(out, options);
    out.Flush();
    ASSERT_EQ(std::fclose(file), 0);
  }
  const std::string small = folder.Write("small.dsr", testsupport::TwoMediaDocument());
  const std::string out = folder.Path("out.dsr");
  const auto onTerminal = [&](const std::string& arguments) {
    return DsrtoolScript(folder, "script -qec " + Quote("\"$DSRTOOL\" " + arguments) + " /dev/null");
  };

  Outcome run = onTerminal("merge " + Quote(large) + " " + Quote(large) + " " + Quote(out));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // Each step that lasts longer than a moment is shown (merging these documents is quick).
  for (const std::string& step : {"dsrtool: reading " + large + " (64 MB) [", "dsrtool: writing " + out + " ("}) {
    EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
  }
  EXPECT_NE(run.out.find(" s\r"), std::string::npos) << "each drawing is taken back by a carriage return";

  // lint and show, which read the document and walk it, are shown as one step each.
  for (const std::string command : {"lint", "show"}) {
    run = onTerminal(command + " " + Quote(large) + (command == "show" ? " -o " + Quote(folder.Path("page.html")) : std::string()));
    EXPECT_EQ(run.exitCode, 0) << run.out.substr(0, 2000);
    const std::string step = "dsrtool: " + std::string(command == "lint" ? "linting " : "showing ") + large + " (64 MB) [";
    EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out.substr(0, 2000);
  }

  // Redirected standard error, or small input: nothing.
  run = DsrtoolScript(folder, "script -qec " + Quote("\"$DSRTOOL\" roundtrip " + Quote(large) + " " + Quote(out) + " 2>" +
                                                     Quote(folder.Path("err"))) + " /dev/null");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(testsupport::ReadFile(folder.Path("err")), "");
  EXPECT_EQ(run.out, "");
  run = onTerminal("roundtrip " + Quote(small) + " " + Quote(out));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
