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

#include "xmlio/MemoryBudget.h"
#include "xmlio/XmlWriter.h"

namespace deviceseries {

// Memory a read may take, the whole process counted: this many bytes per byte of the document
// read, plus the allowance.
constexpr uint64_t kModelBytesPerInputByte = 16;
constexpr uint64_t kModelBytesAllowance = uint64_t{16} << 20;
// Of the allowance, what the program takes whatever it reads (its code and libraries, thread stacks,
// the allocator's own pages). A read does not count it, so it counts at most the rest.
constexpr uint64_t kProgramBytes = uint64_t{8} << 20;

// Bytes a write may produce: this many per byte of the documents its model was read from
// (DeviceSeriesModel::nSourceBytes), plus the allowance.
constexpr uint64_t kOutputBytesPerInputByte = 16;
constexpr uint64_t kOutputBytesAllowance = uint64_t{16} << 20;

// A read or a write would pass one of the limits above; the message names the limit.
class LimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The memory a read of a document of `inputBytes` may count: the parse and the model together,
// kModelBytesPerInputByte per byte plus the allowance less kProgramBytes.
uint64_t ModelMemoryLimit(uint64_t inputBytes);

// The bytes a write of a model read from `sourceBytes` of documents may produce.
uint64_t OutputLimit(uint64_t sourceBytes);

// The memory one read may still take: the parsers' allocations while the document loads (counted
// by xmlio::MemoryBudget itself), then the storage of every record and list entry as the reader
// appends it and what the fix-ups after the read add. While it exists it is the budget of the reads
// on its thread; it must be destroyed on the thread and in the reverse order it was made.
class ReadBudget : public xmlio::MemoryBudget {
 public:
  explicit ReadBudget(uint64_t inputBytes);

  // The budget of the read running on this thread, or nullptr when there is none.
  static xmlio::MemoryBudget* Active() { return xmlio::MemoryBudget::Active(); }

  // Throws the LimitError of `budget`, saying that `what` passed it.
  [[noreturn]] static void ThrowExceeded(const xmlio::MemoryBudget& budget, const char* what);
};

// Charges the active read budget, if there is one.
inline void ChargeModelMemory(uint64_t bytes, const char* what) {
  if (xmlio::MemoryBudget* budget = xmlio::MemoryBudget::Active()) {
    if (!budget->TryCharge(bytes)) ReadBudget::ThrowExceeded(*budget, what);
  }
}

// Gives memory charged with ChargeModelMemory back to the active read budget, if there is one.
inline void ReleaseModelMemory(uint64_t bytes) {
  if (xmlio::MemoryBudget* budget = xmlio::MemoryBudget::Active()) budget->Release(bytes);
}

// What reading a written document back will charge for its list entries, gathered while it is
// written: each list writer adds its entries at the size the list reader charges for them. While
// it exists it gathers the writes on its thread; destroy it on that thread, in reverse order.
class ReadBackCost {
 public:
  ReadBackCost();
  ~ReadBackCost();
  ReadBackCost(const ReadBackCost&) = delete;
  ReadBackCost& operator=(const ReadBackCost&) = delete;

  void Add(uint64_t bytes) { bytes_ += bytes; }
  uint64_t Bytes() const { return bytes_; }

  // The gatherer of the write running on this thread, or nullptr when there is none.
  static ReadBackCost* Active();

 private:
  uint64_t bytes_ = 0;
  ReadBackCost* previous_;
};

// Passes bytes on to another sink until their total would pass `limit`; then throws LimitError and
// passes nothing more. It also counts the elements and attributes of the text passing through, for
// CheckReadBack.
class OutputLimitSink : public xmlio::OutputSink {
 public:
  OutputLimitSink(xmlio::OutputSink& target, uint64_t sourceBytes);
  void Write(const char* data, size_t size) override;
  uint64_t Written() const { return written_; }
  // Start tags ("<" followed by anything but "/", "?" or "!") and attributes ("=" followed by a
  // quote): at least as many as a parser of the text makes nodes and attributes.
  uint64_t Elements() const { return elements_; }
  uint64_t Attributes() const { return attributes_; }

 private:
  xmlio::OutputSink& target_;
  uint64_t sourceBytes_;
  uint64_t limit_;
  uint64_t written_ = 0;
  uint64_t elements_ = 0;
  uint64_t attributes_ = 0;
  char last_ = 0;
};

// The most a read of a written document can count against its budget: the document's bytes, the
// parsed tree of `elements` nodes and `attributes` attributes, expat's buffers, the list entries
// (`entryBytes`, from ReadBackCost) and the fix-ups after the read (`fixUpBytes`).
uint64_t ReadBackBytes(uint64_t writtenBytes, uint64_t elements, uint64_t attributes, uint64_t entryBytes,
                       uint64_t fixUpBytes);

// Throws LimitError, naming the model memory limit, when a read of the document just written
// (`writtenBytes` long, needing `readBackBytes` by ReadBackBytes) would pass that limit: what a
// write produces always reads back.
void CheckReadBack(uint64_t writtenBytes, uint64_t readBackBytes);

// Throws LimitError unless a write of a model read from `sourceBytes` may produce `bytes` for `what`.
void CheckOutputSize(uint64_t bytes, uint64_t sourceBytes, const char* what);

}  // namespace deviceseries
