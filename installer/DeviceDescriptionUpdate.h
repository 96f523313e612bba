// Updating an installed device description with the package's, keeping the user's media.
#pragma once

#include <string>

#include "installer/PayloadWriter.h"
#include "installer/Platform.h"

namespace installer {

// Appended to an installed device description for the copy of the bytes it last had before the
// installer replaced it. The RIP does not take this name for a device description.
constexpr char kBackupSuffix[] = ".bak";

// Texts of the error lines of an update that stops, naming the installed description.
constexpr char kInstalledUnreadableText[] = "installed device description cannot be read, left unchanged.";
constexpr char kPackageUnreadableText[] = "package device description cannot be read back, left unchanged.";
constexpr char kCopyNotWrittenText[] = "copy of the package device description cannot be written, left unchanged.";
constexpr char kMergedNotSavedText[] = "merged device description cannot be saved, left unchanged.";
constexpr char kMergedNotPlacedText[] = "merged device description cannot be put in place, left unchanged.";

// Updates the installed device description at `target` with the package's document (resource
// `resourceId`): the user's media are carried into the package's document, which replaces the
// installed one after its bytes are kept in target + ".bak". A file that is not XML is replaced by
// the package's document (also after a backup). Any step that fails leaves the installed file as it
// was and reports one error line. Returns true in every case.
bool UpdateDeviceDescription(Platform& platform, PayloadWriter& writer, const std::string& target, int resourceId);

}  // namespace installer
