// Updating an installed device description with the package's, keeping the user's media.
#pragma once

#include <string>

#include "installer/PayloadWriter.h"
#include "installer/Platform.h"

namespace installer {

// Updates the installed device description at `target` with the package's document (resource
// `resourceId`). Returns true in every case.
bool UpdateDeviceDescription(Platform& platform, PayloadWriter& writer, const std::string& target, int resourceId);

}  // namespace installer
