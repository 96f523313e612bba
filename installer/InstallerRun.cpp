#include "installer/InstallerRun.h"

#include "installer/DeviceDescriptionUpdate.h"
#include "installer/FileOperations.h"
#include "installer/RipInstallation.h"

namespace installer {

const PayloadStep kPayloadTable[] = {
#include "payload_table.inc"
};
const size_t kPayloadStepCount = sizeof kPayloadTable / sizeof kPayloadTable[0];

std::string InstallFolderPrefix(const std::string& installPath) {
  if (installPath.empty() || installPath.back() == '\\' || installPath.back() == '/') return installPath;
  return installPath + "\\";
}

void RunInstallation(Platform& platform, PayloadWriter& writer) {
  // The user settings must be there too: they show that the RIP has been set up.
  RipInstallation rip;
  if (!ReadUserSettings(platform, rip)) return;
  if (!ReadInstallerRecord(platform, rip)) return;

  const std::string installFolder = InstallFolderPrefix(rip.InstallPath);
  const std::string deviceFolder = installFolder + platform.StringResource(kDeviceFolderStringId);

  // One installer at a time per RIP: a second one (a double click) waits for the first and then
  // finds everything in place. One that waits too long touches nothing and says so.
  const std::unique_ptr<InstallationLock> lock = platform.LockInstallation(installFolder);
  if (!lock) {
    writer.ReportError(deviceFolder, kInstallerBusyText);
    return;
  }

  for (size_t i = 0; i < kPayloadStepCount; ++i) {
    const PayloadStep& step = kPayloadTable[i];
    const std::string text = platform.StringResource(step.stringId);
    switch (step.kind) {
      case StepKind::kDevicePayload:
        writer.WritePayloadFile(deviceFolder + text, step.resourceId);
        break;
      case StepKind::kProfilePayload:
        writer.WritePayloadFile(installFolder + text, step.resourceId);
        break;
      case StepKind::kFolder: {
        // One level only; a folder that cannot be created shows in the failed writes into it.
        const std::string folder = installFolder + text;
        const PathKind kind = platform.QueryPath(folder).kind;
        if (kind == PathKind::kMissing || kind == PathKind::kUnknown) platform.CreateFolder(folder);
        break;
      }
      case StepKind::kDeviceDescription: {
        const std::string target = deviceFolder + text;
        // A link (or folder) at the description's name is neither read through nor replaced.
        if (writer.ReportInTheWay(target, target)) break;
        const FileHead head = ReadFileHead(platform, target, kDeviceDescriptionProbeSize);
        if (head.opened && head.readOk && head.bytesRead == kDeviceDescriptionProbeSize) {
          UpdateDeviceDescription(platform, writer, target, step.resourceId);
        } else if (head.opened && head.readOk) {
          // A short file is no description worth merging; it is overwritten after a backup.
          ReplaceDeviceDescriptionUnmerged(writer, target, step.resourceId, UnmergedReason::kShort);
        } else if (!head.opened && platform.QueryPath(target).kind == PathKind::kMissing) {
          writer.WritePayloadFile(target, step.resourceId, target + kBackupSuffix);
        } else {
          // There but not readable (held by another program, or an I/O error): replacing it unread
          // could lose the user's media, and a held file could not be replaced anyway.
          writer.ReportError(target, kCannotOpenText);
        }
        break;
      }
    }
  }
}

}  // namespace installer
