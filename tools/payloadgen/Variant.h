// Everything one printer variant's documents say, built once in memory so that the device
// description, the media document and the pass-mask document agree with each other. The device
// description is the format library's own model, written by the format library's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "deviceseries/DeviceSeriesModel.h"

namespace payloadgen {

// One pass mask of the pass-mask document: a width x height cell whose cells are each printed in
// exactly one of the passes.
struct PassMaskData {
  int index;
  std::string name;
  int passes;
  bool bidirectional;
  bool feathered;
  int width, height;
  std::vector<uint8_t> passOfCell;  // width * height entries, row by row
};

struct VariantData {
  const VariantDefinition* definition;
  // The device description; its media are those of definition->media, in the same order.
  deviceseries::DeviceSeriesModel description;
  std::vector<PassMaskData> passMasks;
};

// Builds the whole content of one variant, deterministically.
VariantData BuildVariant(const VariantDefinition& definition);

}  // namespace payloadgen
