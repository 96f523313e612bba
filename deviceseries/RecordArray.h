// The growable array that holds every list of a device description: elements of one type stored
// by value, with a size, a capacity and a grow step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace deviceseries {

template <class T>
class RecordArray {
 public:
  // Passed as growStep to leave the stored grow step unchanged.
  static constexpr int32_t kGrowStepOmitted = -1;

  RecordArray() = default;
  // Copies every element; throws std::bad_alloc when storage runs out, so no copy is ever partial.
  RecordArray(const RecordArray& other) {
    if (!Copy(other)) throw std::bad_alloc();
  }
  RecordArray(RecordArray&& other) noexcept = default;
  // Assignment copies every element; the grow step stays this array's own. Throws std::bad_alloc
  // when storage runs out.
  RecordArray& operator=(const RecordArray& other) {
    if (&other != this && !Copy(other)) throw std::bad_alloc();
    return *this;
  }
  RecordArray& operator=(RecordArray&& other) noexcept = default;

  // Number of elements.
  int32_t GetSize() const { return static_cast<int32_t>(elements_.size()); }
  // Number of element slots allocated.
  int32_t GetCapacity() const { return static_cast<int32_t>(elements_.capacity()); }

  // Resizes to newSize elements. A growStep of 0 or more becomes the stored grow step; when the
  // storage must grow, a growStep of 0 adds size/8 slots (4 to 1024), a positive one that many, and
  // an omitted one grows geometrically so that repeated appends stay linear. New elements get their
  // type's defaults. Returns false, changing nothing, for a negative size or when storage runs out.
  bool SetSize(int32_t newSize, int32_t growStep = kGrowStepOmitted) {
    if (newSize < 0) return false;
    const int32_t previousGrowBy = growBy_;
    if (growStep >= 0) growBy_ = growStep;
    try {
      if (newSize == 0) {
        std::vector<T>().swap(elements_);
        return true;
      }
      const int64_t capacity = GetCapacity();
      if (capacity == 0) {
        elements_.reserve(static_cast<size_t>(std::max<int32_t>(growBy_, newSize)));
      } else if (newSize > capacity) {
        int64_t step;
        if (growStep == 0) {
          step = std::clamp<int64_t>(GetSize() / 8, 4, 1024);
        } else if (growStep > 0) {
          step = growStep;
        } else {
          step = std::max<int64_t>(capacity / 2, 4);
        }
        const int64_t grown = std::min<int64_t>(std::max<int64_t>(capacity + step, newSize),
                                                std::numeric_limits<int32_t>::max());
        elements_.reserve(static_cast<size_t>(grown));
      }
      elements_.resize(static_cast<size_t>(newSize));
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // A failed resize changes nothing, the stored grow step included.
    growBy_ = previousGrowBy;
    return false;
  }

  // Makes room for `capacity` elements in all without changing the size or the grow step, so that
  // appends up to it move nothing. False when storage runs out (nothing changes then).
  bool Reserve(int32_t capacity) {
    if (capacity < 0) return false;
    try {
      elements_.reserve(static_cast<size_t>(capacity));
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
  }

  // Assigns element `index`, first growing the array to index + 1 when it is shorter.
  // Returns index, or -1 when the array cannot grow.
  int32_t SetAtGrow(int32_t index, const T& value) {
    if (index < 0) return -1;
    if (index >= GetSize()) {
      // The value may live inside this array; growing would move it.
      T copy(value);
      if (index == std::numeric_limits<int32_t>::max() || !SetSize(index + 1)) return -1;
      elements_[static_cast<size_t>(index)] = std::move(copy);
      return index;
    }
    elements_[static_cast<size_t>(index)] = value;
    return index;
  }

  // Appends a copy of value; returns its index, or -1 when the array cannot grow.
  int32_t Append(const T& value) { return SetAtGrow(GetSize(), value); }

  // Appends value by moving it; returns its index, or -1 when the array cannot grow.
  int32_t Append(T&& value) {
    const int32_t index = GetSize();
    if (index == std::numeric_limits<int32_t>::max()) return -1;
    // The value may live inside this array; growing would move it.
    T moved(std::move(value));
    if (!SetSize(index + 1)) return -1;
    elements_[static_cast<size_t>(index)] = std::move(moved);
    return index;
  }

  // Makes this array an element-wise copy of source. False, changing nothing, when source is this
  // array or storage runs out.
  bool Copy(const RecordArray& source) {
    if (&source == this) return false;
    if (!SetSize(source.GetSize())) return false;
    std::copy(source.elements_.begin(), source.elements_.end(), elements_.begin());
    return true;
  }

  // Removes count elements from index on, moving the later ones down. False, changing nothing, when
  // index or count is negative or the range passes the end.
  bool RemoveAt(int32_t index, int32_t count = 1) {
    if (index < 0 || count < 0 || int64_t{index} + count > GetSize()) return false;
    elements_.erase(elements_.begin() + index, elements_.begin() + index + count);
    return true;
  }

  // Removes every element and releases the storage.
  void RemoveAll() { SetSize(0); }

  T& operator[](int32_t index) { return elements_[static_cast<size_t>(index)]; }
  const T& operator[](int32_t index) const { return elements_[static_cast<size_t>(index)]; }

  auto begin() { return elements_.begin(); }
  auto end() { return elements_.end(); }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

  friend bool operator==(const RecordArray& a, const RecordArray& b) { return a.elements_ == b.elements_; }
  friend bool operator!=(const RecordArray& a, const RecordArray& b) { return !(a == b); }

 private:
  std::vector<T> elements_;
  int32_t growBy_ = 0;
};

}  // namespace deviceseries
