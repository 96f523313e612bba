// Reading and saving device description documents through the platform's file operations, so that
// every byte the installer reads or writes passes the same layer.
#pragma once

#include <string>
#include <string_view>

#include "deviceseries/DeviceSeriesModel.h"
#include "installer/FileOperations.h"
#include "installer/Platform.h"

namespace installer {

// How reading a device description ended.
enum class DocumentRead {
  kRead,         // the document was read into the model
  kCannotOpen,   // the file could not be opened or read (missing, held, or an I/O error)
  kNotLoaded,    // the bytes are not a well-formed XML document
  kNotReadable,  // a document, but one not read here: refused (its encoding, its DOCTYPE), too large
                 // for memory, or not a readable device description
};

// Reads the device description `bytes` (from the file `path`) into `model`. When it reads,
// `saveVersion` (if given) gets the "strVersion" a save of a document replacing it carries.
DocumentRead ReadDeviceDescriptionBytes(std::string_view bytes, const std::string& path,
                                        deviceseries::DeviceSeriesModel& model, std::string* saveVersion = nullptr);

// Reads the device description at `path` into `model`, as ReadDeviceDescriptionBytes.
DocumentRead ReadDeviceDescription(Platform& platform, const std::string& path, deviceseries::DeviceSeriesModel& model,
                                   std::string* saveVersion = nullptr);

// Saves `model` stamped with `strVersion` to `path` as ReplaceFile writes: a file there (a leftover
// of an earlier run) is replaced only by the complete document.
FileWrite SaveDeviceDescription(Platform& platform, const std::string& path, deviceseries::DeviceSeriesModel& model,
                                std::string_view strVersion);

}  // namespace installer
