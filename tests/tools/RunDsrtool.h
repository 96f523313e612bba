// Runs the built dsrtool as a program, as people do: its exit code and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace dsrtooltest {

struct Outcome {
  int exitCode;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Quotes one argument for the shell.
inline std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the shell command `command` with nothing on its standard input, its output captured through
// files in `folder`.
inline Outcome Capture(const testsupport::TempFolder& folder, std::string command) {
  const std::string out = folder.Path(".stdout"), err = folder.Path(".stderr");
  command += " </dev/null >" + Quote(out) + " 2>" + Quote(err);
  const int status = std::system(command.c_str());
  Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFile(out), testsupport::ReadFile(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

// Runs dsrtool with `arguments`, its output captured through files in `folder`.
inline Outcome Dsrtool(const testsupport::TempFolder& folder, const std::vector<std::string>& arguments) {
  // A run that hangs ends as a failure instead of stalling the test run.
  std::string command = "timeout 300 " + Quote(DSRTOOL_PATH);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  return Capture(folder, command);
}

// Runs `script` with bash, where "$DSRTOOL" names the built dsrtool: for pipes, process
// substitutions and other ways people feed it.
inline Outcome DsrtoolScript(const testsupport::TempFolder& folder, const std::string& script) {
  return Capture(folder, "DSRTOOL=" + Quote(DSRTOOL_PATH) + " timeout 300 bash -c " + Quote(script));
}

}  // namespace dsrtooltest
