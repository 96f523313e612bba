// Limits on what reading and writing a device description may build. The model a read makes and
// the bytes a write produces are each at most a fixed multiple of the size of the documents they
// come from plus a fixed allowance, so that a small document cannot make the program exhaust memory
// or disk through data it derives (an output table per separation table, a screen angle per input
// channel per permission set, a feed calibration value per model per medium). Realistic documents
// stay far below: their model takes well under one byte per byte of document, and a write gives
// back about the size it read.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "xmlio/XmlWriter.h"

namespace deviceseries {

// Model memory a read may build: this many bytes per byte of the document read, plus the allowance.
constexpr uint64_t kModelBytesPerInputByte = 16;
constexpr uint64_t kModelBytesAllowance = uint64_t{16} << 20;

// Bytes a write may produce: this many per byte of the documents its model was read from
// (DeviceSeriesModel::nSourceBytes), plus the allowance.
constexpr uint64_t kOutputBytesPerInputByte = 16;
constexpr uint64_t kOutputBytesAllowance = uint64_t{16} << 20;

// A read or a write would pass one of the limits above; the message names the limit.
class LimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The model memory a read of a document of `inputBytes` may build.
uint64_t ModelMemoryLimit(uint64_t inputBytes);

// The bytes a write of a model read from `sourceBytes` of documents may produce.
uint64_t OutputLimit(uint64_t sourceBytes);

// The model memory one read may still build. It is charged with the storage of every record and
// list entry as the read appends it, and with what the fix-ups after the read add. While it exists
// it is the budget of the reads on its thread (Active); it must be destroyed on the thread and in the
// reverse order it was made.
class ReadBudget {
 public:
  explicit ReadBudget(uint64_t inputBytes);
  ~ReadBudget();
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  // Counts `bytes` more for `what` (the record or list that takes them); throws LimitError when
  // the total passes the limit.
  void Charge(uint64_t bytes, const char* what) {
    used_ += bytes;
    if (used_ > limit_) Exceeded(what);
  }
  uint64_t Used() const { return used_; }
  uint64_t Limit() const { return limit_; }

  // The budget of the read running on this thread, or nullptr when there is none.
  static ReadBudget* Active();

 private:
  [[noreturn]] void Exceeded(const char* what) const;

  uint64_t inputBytes_;
  uint64_t limit_;
  uint64_t used_ = 0;
  ReadBudget* previous_;
};

// Charges the active read budget, if there is one.
inline void ChargeModelMemory(uint64_t bytes, const char* what) {
  if (ReadBudget* budget = ReadBudget::Active()) budget->Charge(bytes, what);
}

// Passes bytes on to another sink until their total would pass `limit`; then throws LimitError and
// passes nothing more.
class OutputLimitSink : public xmlio::OutputSink {
 public:
  OutputLimitSink(xmlio::OutputSink& target, uint64_t sourceBytes);
  void Write(const char* data, size_t size) override;
  uint64_t Written() const { return written_; }

 private:
  xmlio::OutputSink& target_;
  uint64_t sourceBytes_;
  uint64_t limit_;
  uint64_t written_ = 0;
};

// Throws LimitError unless a write of a model read from `sourceBytes` may produce `bytes` for `what`.
void CheckOutputSize(uint64_t bytes, uint64_t sourceBytes, const char* what);

}  // namespace deviceseries
