#include "tools/dsrtool/Utf8Arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/Win32.h"
#include "xmlio/Utf16.h"

namespace dsrtool {

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  const win32::UniqueLocal owner(wide);
  if (win32::CheckLastError(wide != nullptr)) {
    for (int i = 0; i < count; ++i) texts_.push_back(xmlio::Narrow(wide[i]));
  } else {
    // Without the UTF-16 command line, the narrow arguments are the best there is.
    texts_.assign(argv, argv + argc);
  }
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace dsrtool
