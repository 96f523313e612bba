#include "xmlio/MemoryBudget.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace xmlio {
namespace {

thread_local MemoryBudget* activeBudget = nullptr;
std::atomic<uint64_t> lastSerial{0};

// multiple * bytes + allowance, saturating instead of wrapping.
uint64_t Allowed(uint64_t multiple, uint64_t bytes, uint64_t allowance) {
  const uint64_t most = std::numeric_limits<uint64_t>::max();
  if (bytes > (most - allowance) / multiple) return most;
  return multiple * bytes + allowance;
}

// In front of every counted block: its size and the serial of the budget that counted it (0 when
// none did). 16 bytes keep the block's own alignment that of malloc.
struct alignas(16) BlockHeader {
  uint64_t size;
  uint64_t serial;
};

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// What a block of `size` bytes is counted as: its bytes, its header and what the C library's
// allocator adds to each block (a word of its own, rounded up to 16 bytes; at least 32 bytes).
uint64_t Counted(uint64_t size) { return std::max<uint64_t>((size + sizeof(BlockHeader) + 8 + 15) / 16 * 16, 32); }

// pugixml allocates through the counted functions from the start of the process, so that every
// block it frees carries a header.
[[maybe_unused]] const bool installed = [] {
  pugi::set_memory_management_functions(&CountedAllocate, &CountedFree);
  return true;
}();

}  // namespace

MemoryBudget::MemoryBudget(uint64_t inputBytes, uint64_t multiple, uint64_t allowance)
    : inputBytes_(inputBytes),
      multiple_(multiple),
      allowance_(allowance),
      limit_(Allowed(multiple, inputBytes, allowance)),
      serial_(++lastSerial),
      previous_(activeBudget) {
  activeBudget = this;
}

MemoryBudget::~MemoryBudget() { activeBudget = previous_; }

bool MemoryBudget::TryCharge(uint64_t bytes) {
  const uint64_t before = used_.fetch_add(bytes, std::memory_order_relaxed);
  if (before + bytes >= before && before + bytes <= limit_) return true;
  used_.fetch_sub(bytes, std::memory_order_relaxed);
  exceeded_.store(true, std::memory_order_relaxed);
  return false;
}

void MemoryBudget::Release(uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

std::string MemoryBudget::ExceededMessage(const char* what) const {
  return std::string("model memory limit exceeded: ") + what + " would take the model past " + std::to_string(limit_) +
         " bytes (" + std::to_string(multiple_) + " per byte of the " + std::to_string(inputBytes_) + " bytes read + " +
         std::to_string(allowance_) + ")";
}

MemoryBudget* MemoryBudget::Active() { return activeBudget; }

MemoryBudget::Share::Share(MemoryBudget* budget) : previous_(activeBudget) { activeBudget = budget; }

MemoryBudget::Share::~Share() { activeBudget = previous_; }

void* CountedAllocate(size_t size) {
  if (size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader)) return nullptr;
  MemoryBudget* budget = MemoryBudget::Active();
  if (budget && !budget->TryCharge(Counted(size))) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    if (budget) budget->Release(Counted(size));
    return nullptr;
  }
  header->size = size;
  header->serial = budget ? budget->Serial() : 0;
  return header + 1;
}

void* CountedReallocate(void* block, size_t size) {
  if (!block) return CountedAllocate(size);
  if (size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader)) return nullptr;
  BlockHeader* header = HeaderOf(block);
  MemoryBudget* budget = MemoryBudget::Active();
  // The old block is given back only to the budget that counted it; the new one is counted whole.
  const uint64_t credit = budget && header->serial == budget->Serial() ? Counted(header->size) : 0;
  const uint64_t charge = budget ? Counted(size) : 0;
  if (charge > credit && !budget->TryCharge(charge - credit)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
  if (!moved) {
    if (charge > credit) budget->Release(charge - credit);
    return nullptr;
  }
  if (credit > charge) budget->Release(credit - charge);
  moved->size = size;
  moved->serial = budget ? budget->Serial() : 0;
  return moved + 1;
}

void CountedFree(void* block) {
  if (!block) return;
  BlockHeader* header = HeaderOf(block);
  MemoryBudget* budget = MemoryBudget::Active();
  if (budget && header->serial == budget->Serial()) budget->Release(Counted(header->size));
  std::free(header);
}

}  // namespace xmlio
