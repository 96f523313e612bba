// The root of a device description document: the children of <DeviceSeries>.
#pragma once

#include <pugixml.hpp>

#include <cstdint>

#include "deviceseries/DeviceSeriesModel.h"
#include "xmlio/XmlWriter.h"

namespace deviceseries {

// Firmware download addresses a document gets when it names none: the Japanese support page, and
// the page for every other language.
extern const char* const strDefaultFirmwareURLJapanese;
extern const char* const strDefaultFirmwareURLOther;

// Fills an empty model from a <DeviceSeries> element: the required children by position, the
// optional lists and firmware addresses by name, then the input-channel inks and screen angles
// completed. Throws MissingNodeError when a required child is absent, and passes on every error of
// the record readers; what was read before the error stays in the model.
// The model a read builds is bounded by the size of the document (Limits.h): past the limit the
// read throws LimitError. `inputBytes` is that size (the file the document was loaded from), added
// to the model's nSourceBytes; 0 takes it from the element's text as the tree holds it. A budget
// already active on the thread (the frame's, which counted the parse too) is charged instead of a
// new one.
void ReadDeviceSeries(pugi::xml_node root, DeviceSeriesModel& model, uint64_t inputBytes = 0);

// The tables of the root's children and of its command set (RecordTable.h): walking
// TableOf<DeviceSeriesModel>() reaches every record of the format.
template <> const RecordTable& TableOf<DeviceSeriesModel>();
template <> const RecordTable& TableOf<CommandSet>();

// What the fix-ups of ReadDeviceSeries (input channel inks, screen angles) charge when reading a
// document written from `model`.
uint64_t ReadBackFixUpBytes(const DeviceSeriesModel& model);

// Writes the children of the root element the writer has open. Each medium's feed
// calibration is first resized to the number of models, and stays so in the model; when the values
// this adds alone would pass the output limit (Limits.h), LimitError is thrown and nothing changes.
void WriteDeviceSeries(xmlio::XmlWriter& writer, DeviceSeriesModel& model);

}  // namespace deviceseries
