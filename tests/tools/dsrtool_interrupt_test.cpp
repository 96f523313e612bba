// An interrupted save leaves nothing behind: a real dsrtool, saving a real large document, is sent a
// real signal once its temporary file exists; the temporary file goes, the target keeps its bytes,
// and the process ends as the signal ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/DocGenerator.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// A generated document of about `bytes` bytes at `path`.
void WriteLargeDocument(const std::string& path, uint64_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  {
    bench::TextOut out(file, false);
    bench::DocumentOptions options;
    options.targetBytes = bytes;
    bench::WriteDocument(out, options);
  }
  ASSERT_EQ(std::fclose(file), 0);
}

// The first entry of `folder` whose name starts with `prefix`, or empty.
std::string EntryStartingWith(const TempFolder& folder, const std::string& prefix) {
  for (const std::string& name : folder.Entries()) {
    if (name.rfind(prefix, 0) == 0) return name;
  }
  return {};
}

TEST(DsrtoolInterrupt, SignalDuringASaveRemovesTheTemporaryFile) {
  TempFolder folder;
  const std::string large = folder.Path("large.dsr");
  WriteLargeDocument(large, 32u << 20);
  const std::string target = folder.Write("target.dsr", "the target's own bytes\n");

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::vector<std::string> arguments = {DSRTOOL_PATH, "roundtrip", large, target};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, DSRTOOL_PATH, nullptr, nullptr, argv.data(), environ), 0);

    // The save begins once the document is read: wait for its temporary file, then interrupt.
    std::string temporary;
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (temporary.empty() && std::chrono::steady_clock::now() < deadline) {
      temporary = EntryStartingWith(folder, ".target.dsr.saving-");
      if (temporary.empty() && ::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      if (temporary.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!ended) {
      ::kill(pid, temporary.empty() ? SIGKILL : signal);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    ASSERT_FALSE(temporary.empty()) << "the save ended before its temporary file was seen";

    // Ended by the signal itself (a shell shows 128 + its number: 130, 143, 129), not by an exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"large.dsr", "target.dsr"}));
    EXPECT_EQ(ReadFile(target), "the target's own bytes\n");
  }
}

}  // namespace
