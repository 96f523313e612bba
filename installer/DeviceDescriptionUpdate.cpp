#include "installer/DeviceDescriptionUpdate.h"

#include <exception>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"

namespace installer {

bool UpdateDeviceDescription(Platform& platform, PayloadWriter& writer, const std::string& target, int resourceId) {
  const std::string temporary = target + ".tmp";
  const std::string output = target + ".out";
  deviceseries::DeviceSeriesModel installed;
  deviceseries::DeviceSeriesModel package;

  const DocumentRead installedRead =
      writer.FileExists(target) ? platform.ReadDeviceDescription(target, installed) : DocumentRead::kNotLoaded;
  if (installedRead == DocumentRead::kNotLoaded) {
    // Not a document at all: nothing of the user's can be kept, so the package's copy goes in.
    writer.WritePayloadFile(target, resourceId);
    return true;
  }
  // A document that does not read might still hold media the user cares about: leave it alone.
  if (installedRead == DocumentRead::kNotReadable) return true;

  writer.WritePayloadFile(temporary, resourceId);
  if (platform.ReadDeviceDescription(temporary, package) != DocumentRead::kRead) return true;
  // The output starts as the package's document so that the merged save takes its version.
  platform.CopyFileReplacing(temporary, output);

  try {
    deviceseries::MergeInstalledMedia(installed, package);
  } catch (const std::exception&) {
    platform.RemoveFile(output);
    platform.RemoveFile(temporary);
    return true;
  }

  if (!platform.WriteDeviceDescription(output, package)) {
    // Moving the unmerged package copy in would cost the user's media; the installed file stays.
    platform.RemoveFile(output);
    platform.RemoveFile(temporary);
    return true;
  }
  platform.RemoveFile(temporary);
  // The merged document is on disk already; a move that fails leaves it beside the target for a
  // later run to overwrite.
  platform.MoveFileReplacing(output, target);
  return true;
}

}  // namespace installer
