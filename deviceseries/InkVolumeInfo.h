// InkVolumeInfo: the ink volume texts of one ink volume index, read entirely by name.
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct InkVolumeInfo {
  int32_t nInkVolumeIndex = 0;
  // Opaque texts, carried unchanged.
  RecordArray<std::string> astrInkVolumeList;
};

// <InkVolumeInfo>: every child optional and matched by name; a repeated astrInkVolumeList adds its
// entries after those of the first.
template <> const RecordTable& TableOf<InkVolumeInfo>();
using InkVolumeInfoIO = RecordIO<InkVolumeInfo>;

}  // namespace deviceseries
