// The device description document: the variant's model written by the format library's writer, then
// given the vendor's delivered shape and layout.
#include "Documents.h"
#include "VendorLayout.h"
#include "deviceseries/DeviceSeries.h"
#include "deviceseriesio/DeviceSeriesIO.h"

namespace payloadgen {

std::string WriteDeviceDescription(const VariantData& variant) {
  // The writer completes the model it writes (one feed calibration per model in each medium).
  deviceseries::DeviceSeriesModel model = variant.description;
  xmlio::StringSink compact;
  xmlio::XmlWriter writer(compact);
  writer.Declaration();
  xmlio::DeviceSeriesIO(std::string()).CreateRootElement(writer, kDocumentVersion);
  deviceseries::WriteDeviceSeries(writer, model);
  writer.EndElement();
  writer.Finish();
  return DeliveredDeviceDescription(compact.text);
}

}  // namespace payloadgen
