#include "tools/dsrtool/StandardOutput.h"

#include <unistd.h>

namespace dsrtool {

void SetBinaryStandardOutput() {}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool EnableTerminalColour() { return true; }
void SetBinaryStandardInput() {}

}  // namespace dsrtool
