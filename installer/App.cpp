// The program's entry: a windowless application whose start-up handler does the whole
// installation, after which the process ends with status 0.
#include <windows.h>

#include "installer/InstallerRun.h"
#include "installer/PayloadWriter.h"
#include "installer/Win32Platform.h"

namespace installer {

// The application object.
class InstallerApp {
 public:
  // The start-up handler: runs the installation once; succeeds in every case.
  bool InitInstance() {
    PayloadWriter writer(platform_);
    RunInstallation(platform_, writer);
    return true;
  }

 private:
  Win32Platform platform_;
};

}  // namespace installer

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  installer::InstallerApp app;
  app.InitInstance();
  // There is no window: once the handler returns, the process ends.
  return 0;
}
