// The memory one read may take, counted as it is taken: the parsers' own allocations (the parsed
// tree, the document's bytes, expat's buffers) as they happen, and whatever the reader above them
// charges for what it builds. A read past its budget fails instead of exhausting the machine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace xmlio {

class MemoryBudget {
 public:
  // A budget of `multiple` bytes per byte of the `inputBytes` read, plus `allowance`. It is the
  // budget of the reads on the constructing thread (Active) until it is destroyed, which must be on
  // that thread and in the reverse order budgets were made.
  MemoryBudget(uint64_t inputBytes, uint64_t multiple, uint64_t allowance);
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Counts `bytes` more; false, counting nothing and marking the budget exceeded, when the total
  // would pass the limit. May be called from the helper threads of the read (see Share).
  bool TryCharge(uint64_t bytes);
  // Counts `bytes` fewer (memory the read has given back).
  void Release(uint64_t bytes);

  uint64_t Used() const { return used_.load(std::memory_order_relaxed); }
  uint64_t Limit() const { return limit_; }
  // True once a charge was refused.
  bool Exceeded() const { return exceeded_.load(std::memory_order_relaxed); }
  // Distinguishes this budget from every other one made in the process.
  uint64_t Serial() const { return serial_; }

  // "model memory limit exceeded: WHAT would take the model past LIMIT bytes (...)".
  std::string ExceededMessage(const char* what) const;

  // The budget of the read running on this thread, or nullptr when there is none.
  static MemoryBudget* Active();

  // Makes `budget` (may be nullptr) the active budget of the calling thread for its lifetime: a
  // helper thread of a read counts what it allocates and frees against the read's budget.
  class Share {
   public:
    explicit Share(MemoryBudget* budget);
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    MemoryBudget* previous_;
  };

 private:
  uint64_t inputBytes_;
  uint64_t multiple_;
  uint64_t allowance_;
  uint64_t limit_;
  uint64_t serial_;
  std::atomic<uint64_t> used_{0};
  std::atomic<bool> exceeded_{false};
  MemoryBudget* previous_;
};

// Allocation functions that count against the active budget of the calling thread: pugixml uses
// them for everything it allocates (installed before main), and expat's checking parser through
// its memory suite. Each block carries its size and the serial of the budget it was counted in, so
// that freeing it gives the memory back to that budget only, and only while it is active; a block
// that outlives its read (a document kept after it) is freed without being counted again.
// CountedAllocate and CountedReallocate return nullptr when the budget would be passed.
void* CountedAllocate(size_t size);
void* CountedReallocate(void* block, size_t size);
void CountedFree(void* block);

}  // namespace xmlio
