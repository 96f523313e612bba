// Reading and writing device description documents (root <DeviceSeries>) through the document frame.
#pragma once

#include <string>
#include <string_view>

#include "deviceseries/DeviceSeriesModel.h"
#include "xmlio/CommonIO.h"

namespace xmlio {

class DeviceSeriesIO : public virtual ICommonIO {
 public:
  explicit DeviceSeriesIO(std::string path) : ICommonIO(std::move(path)) {}

  VersionRecord OwnVersion() const override;
  const char* RootElementName() const override { return "DeviceSeries"; }

  // Reads the document at the path into `model`, appending to its lists. False when the document
  // does not load, has no DeviceSeries root or version, is newer than the own version under
  // enforcement, or a required element is missing or malformed; what was read stays in the model.
  virtual bool Read(deviceseries::DeviceSeriesModel& model);

  // Saves `model` to the path, stamped with the version of the document already there (else the own
  // version). The file is replaced only once the whole document is written; on failure it stays as
  // it was and the result is false.
  bool Write(deviceseries::DeviceSeriesModel& model);

  // Saves `model` to the path stamped with `strVersion`, replacing the file only when complete.
  bool Save(deviceseries::DeviceSeriesModel& model, std::string_view strVersion);

  // Writes the document of `model`, stamped with `strVersion`, into `sink` instead of the path
  // (standard output, memory), under the same output limit as a save. False on failure, with the
  // reason in LastError(); what reached the sink before the failure stays there.
  bool SaveTo(OutputSink& sink, deviceseries::DeviceSeriesModel& model, std::string_view strVersion);

  // How Write, Save and SaveTo lay the document out; compact (as the installer writes) by default.
  void SetLayout(XmlWriter::Layout layout) { layout_ = layout; }
  // The indentation unit and line break of the indented layout (see XmlWriter::SetIndentation).
  void SetIndentation(std::string unit, std::string lineBreak) {
    indentUnit_ = std::move(unit);
    lineBreak_ = std::move(lineBreak);
  }

 protected:
  // Writes the whole document into `sink`; errors propagate.
  void WriteDocument(OutputSink& sink, deviceseries::DeviceSeriesModel& model, std::string_view strVersion);
  // What a version mismatch found by Read gives.
  virtual bool ReadMismatched(const VersionMismatchException& mismatch, deviceseries::DeviceSeriesModel& model);

  XmlWriter::Layout layout_ = XmlWriter::Layout::kCompact;
  std::string indentUnit_ = "  ";
  std::string lineBreak_ = "\n";
};

// The second generation reader: own version "3.3.0.0"; a document older than that under version
// enforcement is handed to DeviceSeriesIO.
class DeviceSeriesIO2 : public DeviceSeriesIO {
 public:
  explicit DeviceSeriesIO2(std::string path) : ICommonIO(path), DeviceSeriesIO(path) {}

  VersionRecord OwnVersion() const override;

 protected:
  bool ReadMismatched(const VersionMismatchException& mismatch, deviceseries::DeviceSeriesModel& model) override;
};

}  // namespace xmlio
