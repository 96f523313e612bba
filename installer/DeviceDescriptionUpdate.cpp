#include "installer/DeviceDescriptionUpdate.h"

namespace installer {

bool UpdateDeviceDescription(Platform&, PayloadWriter&, const std::string&, int) {
  // Until descriptions can be merged, an installed one is left as it is: overwriting it would
  // lose the user's media.
  return true;
}

}  // namespace installer
