#include "installer/DeviceDescriptionUpdate.h"

#include <exception>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"
#include "installer/DeviceDescriptionFile.h"
#include "installer/FileOperations.h"

namespace installer {

void ReplaceDeviceDescriptionUnmerged(PayloadWriter& writer, const std::string& target, int resourceId,
                                      UnmergedReason why) {
  const std::string backup = target + kBackupSuffix;
  bool backedUp = false;
  if (!writer.WritePayloadFile(target, resourceId, backup, &backedUp) || !backedUp) return;
  const size_t slash = backup.find_last_of("\\/");
  writer.ReportError(target, std::string(why == UnmergedReason::kNotXml ? kNotXmlText : kShortText) + kReplacedUnmergedText +
                                 backup.substr(slash == std::string::npos ? 0 : slash + 1) + ".");
}

bool UpdateDeviceDescription(Platform& platform, PayloadWriter& writer, const std::string& target, int resourceId) {
  const std::string temporary = target + ".tmp";
  const std::string output = target + ".out";
  const std::string backup = target + kBackupSuffix;
  deviceseries::DeviceSeriesModel installed;
  deviceseries::DeviceSeriesModel package;

  // A link at the description's name is not the description's to replace, wherever it points.
  if (writer.ReportInTheWay(target, target)) return true;
  switch (ReadDeviceDescription(platform, target, installed)) {
    case DocumentRead::kCannotOpen:
      // Gone since the caller looked: the package's copy goes in. Still there but unreadable (held
      // by another program, or an I/O error): replacing it unread could lose the user's media.
      if (platform.QueryPath(target).kind == PathKind::kMissing) {
        writer.WritePayloadFile(target, resourceId, backup);
      } else {
        writer.ReportError(target, kCannotOpenText);
      }
      return true;
    case DocumentRead::kNotLoaded:
      // Not a document at all: nothing of the user's can be kept, so the package's copy goes in.
      ReplaceDeviceDescriptionUnmerged(writer, target, resourceId, UnmergedReason::kNotXml);
      return true;
    case DocumentRead::kNotReadable:
      // A document that does not read might still hold media the user cares about.
      writer.ReportError(target, kInstalledUnreadableText);
      return true;
    case DocumentRead::kRead:
      break;
  }
  // A read-only description is not to be replaced; nothing is written for it, not even the copy.
  if (!MayReplace(platform, target)) {
    writer.ReportError(target, kCannotOpenText);
    return true;
  }

  // Leftovers of an earlier run that was cut short while writing the target plainly, or while
  // saving an earlier merge; this update writes neither.
  platform.Remove(target + kPartialSuffix);
  platform.Remove(output + ".saving");

  // Only this run's package bytes may be merged: a copy that is not in place (a stale one from an
  // earlier run may be, held open by another program) stops the update. A folder or link at the
  // copy's name is not the copy's to replace: it stays, named in a line.
  if (writer.ReportInTheWay(temporary, temporary) || !writer.WritePayloadFile(temporary, resourceId)) {
    writer.ReportError(target, kCopyNotWrittenText);
    return true;
  }
  std::string_view packageBytes;
  std::string copy;
  std::string saveVersion;
  const bool copyIsPackage = platform.LoadPayload(resourceId, packageBytes) == ResourceLookup::kFound &&
                             ReadWholeFile(platform, temporary, copy) == FileRead::kRead && copy == packageBytes &&
                             ReadDeviceDescriptionBytes(copy, temporary, package, &saveVersion) == DocumentRead::kRead;
  copy = std::string();
  if (!copyIsPackage) {
    platform.Remove(temporary);
    writer.ReportError(target, kPackageUnreadableText);
    return true;
  }
  // The package's own document, as a plain write put it there (over a file that was short or not
  // XML): it holds nothing of the user's to merge, and the backup holds the bytes it replaced,
  // which a backup of it would destroy. It stays as a fresh installation has it.
  if (SameFileContents(platform, temporary, target)) {
    platform.Remove(temporary);
    return true;
  }

  bool merged = true;
  try {
    deviceseries::MergeInstalledMedia(installed, package);
  } catch (const std::exception&) {
    merged = false;
  }
  // The merged document carries the package document's version.
  if (!merged || SaveDeviceDescription(platform, output, package, saveVersion) != FileWrite::kWritten) {
    platform.Remove(temporary);
    if (merged && !writer.ReportInTheWay(output, output)) writer.ReportInTheWay(output, output + kPartialSuffix);
    writer.ReportError(target, kMergedNotSavedText);
    return true;
  }
  // Running the update again merges to the same bytes. Replacing them would change nothing but the
  // backup, which would then lose the user's own version to the first run's result.
  if (SameFileContents(platform, output, target)) {
    platform.Remove(output);
    platform.Remove(temporary);
    return true;
  }
  if (!CopyFileReplacing(platform, target, backup)) {
    platform.Remove(output);
    platform.Remove(temporary);
    if (!writer.ReportInTheWay(backup, backup)) writer.ReportInTheWay(backup, backup + kPartialSuffix);
    writer.ReportError(target, kBackupFailedText);
    return true;
  }
  platform.Remove(temporary);
  // A move that fails leaves the merged document beside the target for a later run to overwrite.
  std::string reason;
  if (!platform.Replace(output, target, reason)) writer.ReportError(target, kMergedNotPlacedText);
  return true;
}

}  // namespace installer
