#include "deviceseries/Limits.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace deviceseries {
namespace {

thread_local ReadBackCost* activeCost = nullptr;

// What the parser allocates per node and per attribute of the tree (pugixml's node and attribute
// structures, their share of the 32 KiB pages they are kept in and of the pages' headers).
constexpr uint64_t kNodeBytes = 66;
constexpr uint64_t kAttributeBytes = 42;
// expat, checking the document beside the parse, holds at most two of its pieces (8 MiB each) or
// twice the document when that is smaller, plus its own tables.
constexpr uint64_t kExpatPiece = uint64_t{8} << 20;
constexpr uint64_t kExpatTables = uint64_t{1} << 20;

// multiple * bytes + allowance, saturating instead of wrapping.
uint64_t Allowed(uint64_t multiple, uint64_t bytes, uint64_t allowance) {
  const uint64_t most = std::numeric_limits<uint64_t>::max();
  if (bytes > (most - allowance) / multiple) return most;
  return multiple * bytes + allowance;
}

// "16 per byte of the N bytes read + A": how a limit follows from the bytes it is counted on, which
// are the bytes `counted` (read, or for the check of a write, the bytes it would write).
std::string Explain(uint64_t multiple, uint64_t bytes, const char* counted, uint64_t allowance) {
  return std::to_string(multiple) + " per byte of the " + std::to_string(bytes) + " bytes " + counted + " + " +
         std::to_string(allowance);
}

}  // namespace

uint64_t ModelMemoryLimit(uint64_t inputBytes) {
  return Allowed(kModelBytesPerInputByte, inputBytes, kModelBytesAllowance - kProgramBytes);
}

uint64_t OutputLimit(uint64_t sourceBytes) { return Allowed(kOutputBytesPerInputByte, sourceBytes, kOutputBytesAllowance); }

ReadBudget::ReadBudget(uint64_t inputBytes)
    : MemoryBudget(inputBytes, kModelBytesPerInputByte, kModelBytesAllowance - kProgramBytes) {}

void ReadBudget::ThrowExceeded(const xmlio::MemoryBudget& budget, const char* what) {
  throw LimitError(budget.ExceededMessage(what));
}

ReadBackCost::ReadBackCost() : previous_(activeCost) { activeCost = this; }

ReadBackCost::~ReadBackCost() { activeCost = previous_; }

ReadBackCost* ReadBackCost::Active() { return activeCost; }

OutputLimitSink::OutputLimitSink(xmlio::OutputSink& target, uint64_t sourceBytes)
    : target_(target), sourceBytes_(sourceBytes), limit_(OutputLimit(sourceBytes)) {}

void OutputLimitSink::Write(const char* data, size_t size) {
  if (size > limit_ - written_) {
    throw LimitError("output size limit exceeded: the document would pass " + std::to_string(limit_) + " bytes (" +
                     Explain(kOutputBytesPerInputByte, sourceBytes_, "read", kOutputBytesAllowance) + ")");
  }
  target_.Write(data, size);
  written_ += size;
  if (size == 0) return;
  // The byte after each "<" and "=", found with memchr; a mark at the end of one piece is judged by
  // the first byte of the next.
  const auto after = [](char mark, char next) {
    return mark == '<' ? next != '/' && next != '?' && next != '!' : next == '"' || next == '\'';
  };
  if (last_ == '<' || last_ == '=') (last_ == '<' ? elements_ : attributes_) += after(last_, data[0]) ? 1 : 0;
  const char* end = data + size;
  for (const char mark : {'<', '='}) {
    uint64_t& count = mark == '<' ? elements_ : attributes_;
    for (const char* at = data; (at = static_cast<const char*>(std::memchr(at, mark, size_t(end - at)))) != nullptr && at + 1 < end; ++at) {
      count += after(mark, at[1]) ? 1 : 0;
    }
  }
  last_ = data[size - 1];
}

uint64_t ReadBackBytes(uint64_t writtenBytes, uint64_t elements, uint64_t attributes, uint64_t entryBytes,
                       uint64_t fixUpBytes) {
  const uint64_t expat = 2 * std::min(writtenBytes, kExpatPiece) + kExpatTables;
  // The document's block carries a terminating byte and the header of a counted allocation.
  return writtenBytes + 32 + elements * kNodeBytes + attributes * kAttributeBytes + expat + entryBytes + fixUpBytes;
}

void CheckReadBack(uint64_t writtenBytes, uint64_t readBackBytes) {
  const uint64_t limit = ModelMemoryLimit(writtenBytes);
  if (readBackBytes <= limit) return;
  throw LimitError("model memory limit exceeded: reading the written document back would take " +
                   std::to_string(readBackBytes) + " bytes, more than " + std::to_string(limit) + " (" +
                   Explain(kModelBytesPerInputByte, writtenBytes, "it would write", kModelBytesAllowance - kProgramBytes) + ")");
}

void CheckOutputSize(uint64_t bytes, uint64_t sourceBytes, const char* what) {
  const uint64_t limit = OutputLimit(sourceBytes);
  if (bytes <= limit) return;
  throw LimitError(std::string("output size limit exceeded: ") + what + " would write " + std::to_string(bytes) +
                   " bytes, more than " + std::to_string(limit) + " (" +
                   Explain(kOutputBytesPerInputByte, sourceBytes, "read", kOutputBytesAllowance) + ")");
}

}  // namespace deviceseries
