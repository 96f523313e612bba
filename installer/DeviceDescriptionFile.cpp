#include "installer/DeviceDescriptionFile.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/Limits.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "xmlio/Dom.h"

namespace installer {

DocumentRead ReadDeviceDescriptionBytes(std::string_view bytes, const std::string& path,
                                        deviceseries::DeviceSeriesModel& model, std::string* saveVersion) {
  // One budget bounds the whole read, the parse and the model, by the file's size (Limits.h).
  const deviceseries::ReadBudget budget(bytes.size());
  pugi::xml_document document;
  std::string error;
  xmlio::LoadFailure failure = xmlio::LoadFailure::kNone;
  if (!xmlio::LoadDocumentFromBuffer(bytes, document, error, &failure)) {
    // Only bytes that are not XML at all may be replaced unread. A document refused for anything
    // else (an encoding, a DOCTYPE, memory) may well be one the RIP reads, with the user's media.
    return failure == xmlio::LoadFailure::kNotWellFormed ? DocumentRead::kNotLoaded : DocumentRead::kNotReadable;
  }
  // The frame of the newest reader; without version enforcement every version reads the same way.
  xmlio::DeviceSeriesIO2 frame(path);
  try {
    // The file's size sets how much the model may grow to, as it does for every reader of the format.
    deviceseries::ReadDeviceSeries(frame.FindRoot(&document), model, bytes.size());
  } catch (...) {
    return DocumentRead::kNotReadable;
  }
  if (saveVersion) *saveVersion = frame.StampedVersion(frame.GetVersionNumber());
  return DocumentRead::kRead;
}

DocumentRead ReadDeviceDescription(Platform& platform, const std::string& path, deviceseries::DeviceSeriesModel& model,
                                   std::string* saveVersion) {
  try {
    std::string bytes;
    if (ReadWholeFile(platform, path, bytes) != FileRead::kRead) return DocumentRead::kCannotOpen;
    return ReadDeviceDescriptionBytes(bytes, path, model, saveVersion);
  } catch (const std::bad_alloc&) {
    // A file too large to hold is a document that cannot be read here, not one that is not there.
    return DocumentRead::kNotReadable;
  }
}

FileWrite SaveDeviceDescription(Platform& platform, const std::string& path, deviceseries::DeviceSeriesModel& model,
                                std::string_view strVersion) {
  xmlio::DeviceSeriesIO2 frame(path);
  return ReplaceFile(platform, path, [&](xmlio::OutputSink& sink) {
    // The frame bounds the output by the documents the model was read from, as for every save.
    if (!frame.SaveTo(sink, model, strVersion)) throw std::runtime_error(frame.LastError());
  });
}

}  // namespace installer
