// One function per document kind of the package. Each returns the file's bytes.
#pragma once

#include <string>

#include "Catalogue.h"
#include "Variant.h"

namespace payloadgen {

// The device description (".dsr"): XML with the root DeviceSeries.
std::string WriteDeviceDescription(const VariantData& variant);

// The media document (".rmt"): XML listing the media settings of the device description.
std::string WriteMediaDocument(const VariantData& variant);

// The pass-mask document (".pmp"): a little-endian binary table of the variant's pass masks.
std::string WritePassMaskDocument(const VariantData& variant);

// A colour profile (".icc"): an ICC output profile, CMYK to Lab, made with LittleCMS.
std::string WriteColourProfile(const ProfileDefinition& profile);

// The model picture (".bmp"): a 24-bit Windows bitmap of the printer.
std::string WriteModelPicture();

// The single table of the package (payload.csv): one line per PayloadTable row.
std::string WritePayloadTable();

}  // namespace payloadgen
