// The installer's run: find the RIP, then walk the fixed list of payload steps.
#pragma once

#include <string>

#include "installer/PayloadWriter.h"
#include "installer/Platform.h"

namespace installer {

enum class StepKind {
  kDevicePayload,       // a payload file written into the device folder
  kProfilePayload,      // a colour profile written below the installation folder
  kFolder,              // a profile folder created below the installation folder when missing
  kDeviceDescription,   // a device description: updated when the RIP holds one, else written
};

struct PayloadStep {
  StepKind kind;
  int stringId;     // the target's text in the string table
  int resourceId;   // the "BIN" resource; 0 for folders
};

// Every step of the run, in the order executed.
extern const PayloadStep kPayloadTable[];
extern const size_t kPayloadStepCount;

// String table entry of the device folder below the installation folder ("Kelvora\Device\").
constexpr int kDeviceFolderStringId = 13;

// An installed device description is updated rather than overwritten when this many bytes can be
// read from it.
constexpr size_t kDeviceDescriptionProbeSize = 1024;

// The installation folder as a prefix for the texts of the string table: a backslash is added when
// the registry value lacks one, so the files land inside the folder rather than beside it.
std::string InstallFolderPrefix(const std::string& installPath);

// The whole installation: nothing happens without the RIP's registry record; otherwise, once no
// other installer works on the same RIP (see Platform::LockInstallation), every step runs, each
// independent of the others' outcome.
void RunInstallation(Platform& platform, PayloadWriter& writer);

}  // namespace installer
