/*
 * Switches the C runtime's standard streams to binary and queries the console behind them.
 */
#include "tools/dsrtool/StandardOutput.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "win32/Win32.h"

namespace dsrtool {

void SetBinaryStandardOutput() {
  // Text already buffered has to go out under the old mode before the mode changes.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool EnableTerminalColour() {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Fails when standard output is a file or a pipe, which has no console mode.
  if (!GetConsoleMode(console, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 || SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
void SetBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace dsrtool
