#include "tools/dsrtool/StandardOutput.h"

namespace dsrtool {

void SetBinaryStandardOutput() {}

}  // namespace dsrtool
