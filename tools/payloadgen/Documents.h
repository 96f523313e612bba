// One function per document kind of the package. Each returns the file's bytes.
#pragma once

#include <map>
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

// The ink limit (percent total coverage) a profile must keep: the lowest nInkLimit of the permission
// sets that name it in the variants' device descriptions. Throws when no permission set names it.
int ProfileInkLimit(const ProfileDefinition& profile, const std::map<std::string, VariantData>& variants);

// A colour profile (".icc"): an ICC output profile, CMYK to Lab, made with LittleCMS, whose
// separation keeps the total ink within `inkLimit` (percent total coverage).
std::string WriteColourProfile(const ProfileDefinition& profile, int inkLimit);

// The model picture (".bmp"): a 24-bit Windows bitmap of the printer.
std::string WriteModelPicture();

// The single table of the package (payload.csv): one line per PayloadTable row.
std::string WritePayloadTable();

}  // namespace payloadgen
