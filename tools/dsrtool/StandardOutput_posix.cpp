#include "tools/dsrtool/StandardOutput.h"

namespace dsrtool {

void SetBinaryStandardOutput() {}

void SetBinaryStandardInput() {}

}  // namespace dsrtool
