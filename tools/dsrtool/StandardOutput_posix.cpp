/*
 * Answers the terminal questions with isatty and leaves the byte-mode functions empty, since POSIX
 * descriptors have no text mode.
 */
#include "tools/dsrtool/StandardOutput.h"

#include <unistd.h>

namespace dsrtool {

void SetBinaryStandardOutput() {}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool EnableTerminalColour() { return true; }
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
void SetBinaryStandardInput() {}

}  // namespace dsrtool
