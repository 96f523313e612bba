// The records of one list by the index that other records name them by: the integer key field of
// their table (RecordTable::key: nInkIndex, nSeparationIndex, nModeIndex, ...). Every look-up of a
// record by its index goes through it, so that all of them agree on which record a shared index
// finds.
//
//   const RecordIndex<InkInfo> inks(model.aInkInfoList);
//   if (const InkInfo* ink = inks.Find(slot)) ...
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/RecordArray.h"
#include "deviceseries/RecordTable.h"

namespace deviceseries {

// Built once in O(n log n), each look-up O(log n). When several records share an index, the first
// in list order is the one found (as the reader's own fix-ups find it). Holds positions into the
// list, so it stays valid while records of the list change in place, not when the list itself grows
// or shrinks. Throws std::logic_error when R's table has no integer key.
template <class R> class RecordIndex {
 public:
  explicit RecordIndex(const RecordArray<R>& records) : records_(records) {
    const Field* key = TableOf<R>().KeyField();
    if (!key || !key->integer) throw std::logic_error(std::string(TableOf<R>().element) + " has no index to look it up by");
    first_.reserve(static_cast<size_t>(records.GetSize()));
    for (int32_t position = 0; position < records.GetSize(); ++position) first_.emplace_back(key->integer(&records[position]), position);
    // Sorting the pairs puts each index's earliest position first; the later ones are dropped.
    std::sort(first_.begin(), first_.end());
    first_.erase(std::unique(first_.begin(), first_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), first_.end());
  }

  // The first record in list order whose index is `index`, or nullptr.
  const R* Find(int32_t index) const {
    const auto found = std::lower_bound(first_.begin(), first_.end(), index,
                                        [](const std::pair<int32_t, int32_t>& entry, int32_t key) { return entry.first < key; });
    if (found == first_.end() || found->first != index) return nullptr;
    return &records_[found->second];
  }

 private:
  const RecordArray<R>& records_;
  // (index, position of its first record), sorted by index, one entry per index.
  std::vector<std::pair<int32_t, int32_t>> first_;
};

}  // namespace deviceseries
