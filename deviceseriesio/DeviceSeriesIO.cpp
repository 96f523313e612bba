#include "deviceseriesio/DeviceSeriesIO.h"

#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/Limits.h"
#include "xmlio/Dom.h"
#include "xmlio/MemoryBudget.h"
#include "xmlio/ReplacingFileSink.h"

namespace xmlio {

VersionRecord DeviceSeriesIO::OwnVersion() const { return ParseVersion("1.0.0.0"); }

VersionRecord DeviceSeriesIO2::OwnVersion() const { return ParseVersion("3.3.0.0"); }

namespace {

// The size of the file at `path` (UTF-8), or 0 when it cannot be told. It sets the read's memory
// limit (deviceseries/Limits.h); without it the reader measures the loaded tree instead.
uint64_t FileBytes(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(std::filesystem::u8path(path), error);
  return error ? 0 : static_cast<uint64_t>(bytes);
}

// Runs `step`: false, with the reason in `error`, when it throws.
template <class Step> bool Guarded(std::string& error, Step&& step) {
  error.clear();
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory while writing the document";
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "unknown error";
  }
  return false;
}

}  // namespace

bool DeviceSeriesIO::Read(deviceseries::DeviceSeriesModel& model) {
  lastError_.clear();
  // One budget bounds the whole read: the parse of the file and the model built from it. A read
  // handed on from another (ReadMismatched) stays within the budget of the first.
  std::optional<deviceseries::ReadBudget> budget;
  const uint64_t inputBytes = contents_ ? contents_->size() : FileBytes(path_);
  if (!MemoryBudget::Active()) budget.emplace(inputBytes);
  if (!holder_.Document() && !Open()) {
    if (MemoryBudget::Active()->Exceeded()) lastError_ = MemoryBudget::Active()->ExceededMessage("the parsed document");
    return false;
  }
  try {
    deviceseries::ReadDeviceSeries(FindRoot(), model, inputBytes);
    return true;
  } catch (const VersionMismatchException& mismatch) {
    return ReadMismatched(mismatch, model);
  } catch (const MissingNodeError& missing) {
    // Where the element that lacks the child starts, as a place in the file.
    lastError_ = (contents_ ? DescribeOffsetInBuffer(path_, *contents_, missing.offset()) : DescribeOffset(path_, missing.offset())) +
                 ": " + missing.what();
  } catch (const std::bad_alloc&) {
    lastError_ = kOutOfMemoryReading;
  } catch (const std::exception& error) {
    lastError_ = error.what();
  } catch (...) {
    lastError_ = "unknown error";
  }
  return false;
}

bool DeviceSeriesIO::ReadMismatched(const VersionMismatchException& mismatch, deviceseries::DeviceSeriesModel& model) {
  if (!mismatch.FoundIsOlder()) {
    lastError_ = mismatch.what();
    return false;
  }
  // The root's children do not depend on the version, so an older document is read as it is
  // rather than reported as read with nothing in it.
  DeviceSeriesIO reader(*this);
  reader.SetVersionEnforcement(false);
  const bool ok = reader.Read(model);
  lastError_ = reader.LastError();
  return ok;
}

bool DeviceSeriesIO2::ReadMismatched(const VersionMismatchException& mismatch, deviceseries::DeviceSeriesModel& model) {
  if (!mismatch.FoundIsOlder()) {
    lastError_ = mismatch.what();
    return false;
  }
  // An older document goes to the first generation reader, sharing the path and the document.
  DeviceSeriesIO reader(static_cast<const DeviceSeriesIO&>(*this));
  const bool ok = reader.Read(model);
  lastError_ = reader.LastError();
  return ok;
}

bool DeviceSeriesIO::Write(deviceseries::DeviceSeriesModel& model) {
  // Only the version of a document already at the path is wanted, so only its root start tag is
  // read. A held document (this object read the path before) gives it without reading again.
  if (holder_.Document()) {
    CheckVersion();
  } else {
    std::string version;
    if (ReadRootVersion(path_, RootElementName(), version)) versionNumber_ = VersionNumber(ParseVersion(version));
  }
  holder_ = XmlDocumentHolder();
  return Save(model, StampedVersion(versionNumber_));
}

void DeviceSeriesIO::WriteDocument(OutputSink& sink, deviceseries::DeviceSeriesModel& model, std::string_view strVersion) {
  deviceseries::OutputLimitSink limited(sink, model.nSourceBytes);
  deviceseries::ReadBackCost entries;
  XmlWriter writer(limited, layout_);
  writer.SetIndentation(indentUnit_, lineBreak_);
  writer.Declaration();
  CreateRootElement(writer, strVersion);
  deviceseries::WriteDeviceSeries(writer, model);
  writer.EndElement();
  writer.Finish();
  // What is written must read back: the read of it may count no more than the document allows.
  const uint64_t written = limited.Written();
  deviceseries::CheckReadBack(written, deviceseries::ReadBackBytes(written, limited.Elements(), limited.Attributes(),
                                                                   entries.Bytes(), deviceseries::ReadBackFixUpBytes(model)));
}

bool DeviceSeriesIO::Save(deviceseries::DeviceSeriesModel& model, std::string_view strVersion) {
  return Guarded(lastError_, [&] {
    ReplacingFileSink sink(path_);
    WriteDocument(sink, model, strVersion);
    sink.Commit();
  });
}

bool DeviceSeriesIO::SaveTo(OutputSink& sink, deviceseries::DeviceSeriesModel& model, std::string_view strVersion) {
  return Guarded(lastError_, [&] { WriteDocument(sink, model, strVersion); });
}

}  // namespace xmlio
