#include "tools/dsrtool/StandardOutput.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace dsrtool {

void SetBinaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
void SetBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace dsrtool
