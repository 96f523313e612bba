#include "deviceseries/Limits.h"

#include <limits>
#include <string>

namespace deviceseries {
namespace {

thread_local ReadBudget* activeBudget = nullptr;

// multiple * bytes + allowance, saturating instead of wrapping.
uint64_t Allowed(uint64_t multiple, uint64_t bytes, uint64_t allowance) {
  const uint64_t most = std::numeric_limits<uint64_t>::max();
  if (bytes > (most - allowance) / multiple) return most;
  return multiple * bytes + allowance;
}

std::string Explain(uint64_t multiple, uint64_t bytes, uint64_t allowance) {
  return std::to_string(multiple) + " per byte of the " + std::to_string(bytes) + " bytes read + " + std::to_string(allowance);
}

}  // namespace

uint64_t ModelMemoryLimit(uint64_t inputBytes) {
  return Allowed(kModelBytesPerInputByte, inputBytes, kModelBytesAllowance);
}

uint64_t OutputLimit(uint64_t sourceBytes) { return Allowed(kOutputBytesPerInputByte, sourceBytes, kOutputBytesAllowance); }

ReadBudget::ReadBudget(uint64_t inputBytes)
    : inputBytes_(inputBytes), limit_(ModelMemoryLimit(inputBytes)), previous_(activeBudget) {
  activeBudget = this;
}

ReadBudget::~ReadBudget() { activeBudget = previous_; }

ReadBudget* ReadBudget::Active() { return activeBudget; }

void ReadBudget::Exceeded(const char* what) const {
  throw LimitError(std::string("model memory limit exceeded: ") + what + " would take the model past " +
                   std::to_string(limit_) + " bytes (" + Explain(kModelBytesPerInputByte, inputBytes_, kModelBytesAllowance) +
                   ")");
}

OutputLimitSink::OutputLimitSink(xmlio::OutputSink& target, uint64_t sourceBytes)
    : target_(target), sourceBytes_(sourceBytes), limit_(OutputLimit(sourceBytes)) {}

void OutputLimitSink::Write(const char* data, size_t size) {
  if (size > limit_ - written_) {
    throw LimitError("output size limit exceeded: the document would pass " + std::to_string(limit_) + " bytes (" +
                     Explain(kOutputBytesPerInputByte, sourceBytes_, kOutputBytesAllowance) + ")");
  }
  target_.Write(data, size);
  written_ += size;
}

void CheckOutputSize(uint64_t bytes, uint64_t sourceBytes, const char* what) {
  const uint64_t limit = OutputLimit(sourceBytes);
  if (bytes <= limit) return;
  throw LimitError(std::string("output size limit exceeded: ") + what + " would write " + std::to_string(bytes) +
                   " bytes, more than " + std::to_string(limit) + " (" +
                   Explain(kOutputBytesPerInputByte, sourceBytes, kOutputBytesAllowance) + ")");
}

}  // namespace deviceseries
