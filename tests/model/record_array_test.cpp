// RecordArray: resizing and its grow steps, assignment by index, copying, removing, and the value
// semantics of records held in it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/RecordArray.h"

namespace {

using deviceseries::RecordArray;

// Copies the array into a vector through begin() and end(), so one EXPECT_EQ checks size, order
// and values together.
template <class T>
std::vector<T> Elements(const RecordArray<T>& array) {
  return std::vector<T>(array.begin(), array.end());
}

// Yields 0, 1, ... count - 1 built by Append, which may leave spare capacity; tests that depend on
// the capacity start from Exact instead.
RecordArray<int32_t> Numbers(int32_t count) {
  RecordArray<int32_t> array;
  for (int32_t i = 0; i < count; ++i) array.Append(i);
  return array;
}

// An array of `size` elements 0, 1, ... whose capacity equals its size.
RecordArray<int32_t> Exact(int32_t size) {
  RecordArray<int32_t> array;
  // On a fresh array with no step given, SetSize allocates just the requested size, which later
  // growth is measured from.
  EXPECT_TRUE(array.SetSize(size));
  for (int32_t i = 0; i < size; ++i) array[i] = i;
  EXPECT_EQ(array.GetCapacity(), size);
  return array;
}

TEST(RecordArray, StartsEmpty) {
  RecordArray<int32_t> array;
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.begin(), array.end());
}

// Growth past the capacity allocates the larger of newSize and size + step. A step of 0 means size
// / 8 held between 4 and 1024: from 100 elements it is 12, giving 112; from 10 it would be 1, so 4
// is used, giving 14; from 16000 it would be 2000, so 1024 is used, giving 17024.
TEST(RecordArray, SetSizeFollowsTheGrowStep) {
  struct Case {
    const char* what;
    int32_t size;  // an array of this size and capacity
    int32_t newSize;
    int32_t growStep;
    int32_t capacity;
  };
  const Case cases[] = {
      {"automatic step, newSize wins", 10, 20, 0, 20},
      {"automatic step of at least 4", 10, 11, 0, 14},
      {"automatic step of size / 8", 100, 101, 0, 112},
      {"automatic step of at most 1024", 16000, 16001, 0, 17024},
      {"explicit step", 10, 11, 5, 15},
      {"explicit step, newSize wins", 10, 30, 5, 30},
      {"large explicit step", 10, 11, 100, 110},
      {"shrinking keeps the storage", 10, 3, 0, 10},
      {"growing within the storage", 10, 10, 7, 10},
  };
  for (const Case& c : cases) {
    // A new array for each case, because SetSize stores an explicit step and it would carry over
    // into the next one.
    RecordArray<int32_t> array = Exact(c.size);
    ASSERT_TRUE(array.SetSize(c.newSize, c.growStep)) << c.what;
    EXPECT_EQ(array.GetSize(), c.newSize) << c.what;
    EXPECT_EQ(array.GetCapacity(), c.capacity) << c.what;
    for (int32_t i = 0; i < std::min(c.size, c.newSize); ++i) ASSERT_EQ(array[i], i) << c.what;
    // Runs only when the case grows the array: the added elements must be zero, not whatever the
    // storage held.
    for (int32_t i = c.size; i < c.newSize; ++i) ASSERT_EQ(array[i], 0) << c.what;
  }
}

TEST(RecordArray, StoredGrowStepSizesTheFirstStorage) {
  RecordArray<int32_t> array;
  // Size 0 allocates nothing but still stores the step of 8, so the first storage is max(3, 8) =
  // 8.
  ASSERT_TRUE(array.SetSize(0, 8));
  ASSERT_TRUE(array.SetSize(3));  // an omitted step leaves the stored one
  EXPECT_EQ(array.GetCapacity(), 8);
  // Resizing to 0 frees the storage yet keeps the step; the next request of 20 exceeds 8 and gets
  // exactly 20.
  ASSERT_TRUE(array.SetSize(0));
  EXPECT_EQ(array.GetCapacity(), 0);
  ASSERT_TRUE(array.SetSize(20));
  EXPECT_EQ(array.GetCapacity(), 20);
  // An explicit 0 replaces the stored step. The automatic minimum of 4 does not apply to a first
  // storage, so 3 elements get a capacity of 3.
  ASSERT_TRUE(array.SetSize(0, 0));
  ASSERT_TRUE(array.SetSize(3));
  EXPECT_EQ(array.GetCapacity(), 3);
}

// A negative size is refused whether or not a step is passed, and the elements stay as they were.
TEST(RecordArray, RefusesANegativeSize) {
  RecordArray<int32_t> array = Numbers(3);
  EXPECT_FALSE(array.SetSize(-1));
  EXPECT_FALSE(array.SetSize(INT_MIN, 0));
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{0, 1, 2}));
}

// So large that no array of more than a few million of them can exist: the storage request fails
// before anything is allocated.
struct Huge {
  char bytes[size_t{1} << 40];
};

TEST(RecordArray, FailsWithoutChangeWhenStorageRunsOut) {
  RecordArray<Huge> array;
  // With elements of 2^40 bytes, INT_MAX of them overflow a 64-bit byte count, while 10000000 come
  // to about 1.1e19 bytes, which fits an unsigned 64-bit count but is more than any object may
  // occupy. Both kinds of failure must return false under each form of step.
  for (const int32_t size : {INT_MAX, 10000000}) {
    EXPECT_FALSE(array.SetSize(size));
    EXPECT_FALSE(array.SetSize(size, 0));
    EXPECT_FALSE(array.SetSize(size, 3));
  }
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
}

TEST(RecordArray, NewElementsGetTheirDefaults) {
  RecordArray<int32_t> numbers = Numbers(3);
  // Shrinking keeps the storage, so the old 7 could reappear when the size returns to 3 unless the
  // element is made anew.
  numbers[2] = 7;
  ASSERT_TRUE(numbers.SetSize(2));
  ASSERT_TRUE(numbers.SetSize(3));
  EXPECT_EQ(numbers[2], 0) << "an element made again starts from its default";

  RecordArray<deviceseries::MediaInfo> media;
  ASSERT_TRUE(media.SetSize(2));
  EXPECT_TRUE(media[1].bVisibleMedia);
  EXPECT_EQ(media[1].nDeepCutForce, 170);
  EXPECT_EQ(media[1].flDeepCutForceRange, 50.0f);
  EXPECT_EQ(media[1].nDryTime, 0);
  RecordArray<deviceseries::PermissionSet> permissions;
  // Setting index 1 of an empty array also creates element 0, which must carry the record's own
  // defaults rather than zeros.
  ASSERT_EQ(permissions.SetAtGrow(1, deviceseries::PermissionSet()), 1);
  EXPECT_EQ(permissions[0].screenOption.nLineCount, 30);
}

TEST(RecordArray, SetAtGrowAndAppend) {
  RecordArray<std::string> array;
  // Writing past the end fills the gap with default elements and returns the index written; a
  // negative index returns -1 and changes nothing.
  EXPECT_EQ(array.SetAtGrow(3, "d"), 3);
  EXPECT_EQ(Elements(array), (std::vector<std::string>{"", "", "", "d"}));
  EXPECT_EQ(array.SetAtGrow(1, "b"), 1);
  EXPECT_EQ(array.GetSize(), 4);
  EXPECT_EQ(array.SetAtGrow(-1, "x"), -1);
  EXPECT_EQ(array.Append("e"), 4);
  std::string moved = "f";
  EXPECT_EQ(array.Append(std::move(moved)), 5);
  EXPECT_EQ(Elements(array), (std::vector<std::string>{"", "b", "", "d", "e", "f"}));
}

TEST(RecordArray, AppendsItsOwnElements) {
  // Long texts live on the heap: a copy made from a moved-away element would read freed memory.
  const std::string text(100, 'x');
  RecordArray<std::string> array;
  array.Append(text);
  for (int i = 0; i < 200; ++i) {
    const int32_t next = array.GetSize();
    // The argument refers into the array's own storage, which this call may have to replace while
    // growing.
    ASSERT_EQ(array.Append(array[0]), next);
    const int32_t beyond = next + 2;
    ASSERT_EQ(array.SetAtGrow(beyond, array[next]), beyond);
  }
  for (int32_t i = 0; i < array.GetSize(); ++i) {
    // Each round adds a copy, a gap and another copy: the first fills indexes 1, 2 and 3, the
    // second 4, 5 and 6. The empty gaps therefore fall at 2, 5, 8 and so on.
    ASSERT_EQ(array[i], i % 3 == 2 ? "" : text) << i;
  }
  RecordArray<std::string> moving;
  moving.Append(text);
  for (int i = 0; i < 50; ++i) {
    moving.Append(std::move(moving[moving.GetSize() - 1]));
    ASSERT_EQ(moving[moving.GetSize() - 1], text) << i;
  }
}

TEST(RecordArray, AppendGrowthIsAmortised) {
  RecordArray<int32_t> array;
  int capacityChanges = 0;
  int32_t capacity = 0;
  for (int32_t i = 0; i < 1000000; ++i) {
    ASSERT_EQ(array.Append(i), i);
    if (array.GetCapacity() != capacity) {
      ++capacityChanges;
      capacity = array.GetCapacity();
    }
  }
  EXPECT_EQ(array.GetSize(), 1000000);
  // Steps capped at 1024, as in SetSize, would take over 900 reallocations for a million elements,
  // so Append has to grow in proportion to the size.
  EXPECT_LT(capacityChanges, 64) << "appends must not reallocate for every element";
  int64_t sum = 0;
  for (const int32_t value : array) sum += value;
  EXPECT_EQ(sum, int64_t{999999} * 1000000 / 2);
}

TEST(RecordArray, CopyReplacesTheElementsButNotFromItself) {
  RecordArray<int32_t> array = Numbers(3);
  // Copying from itself reports false and must not clear the elements first.
  EXPECT_FALSE(array.Copy(array));
  EXPECT_EQ(Elements(array), (std::vector<int32_t>{0, 1, 2}));

  RecordArray<int32_t> target = Numbers(5);
  EXPECT_TRUE(target.Copy(array));
  EXPECT_EQ(Elements(target), Elements(array));
  // A write to the target must not show in the source: the two share no storage.
  target[0] = 9;
  EXPECT_EQ(array[0], 0);

  RecordArray<int32_t> empty;
  EXPECT_TRUE(target.Copy(empty));
  EXPECT_EQ(target.GetSize(), 0);
  EXPECT_EQ(target.GetCapacity(), 0);

  RecordArray<int32_t> assigned = Numbers(2);
  // Unlike Copy, self-assignment has no result to check; it only has to keep the elements.
  assigned = assigned;
  EXPECT_EQ(Elements(assigned), (std::vector<int32_t>{0, 1}));
}

// A range reaching past the end is refused whole, not clipped: index 4 with count 2 removes
// nothing. Index 5, one past the last element, is valid only with count 0. The INT_MAX rows would
// overflow a plain index + count in 32 bits.
TEST(RecordArray, RemoveAt) {
  struct Case {
    int32_t index;
    int32_t count;
    bool result;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {1, 2, true, {0, 3, 4}},
      {4, 2, false, {0, 1, 2, 3, 4}},
      {0, 5, true, {}},
      {4, 1, true, {0, 1, 2, 3}},
      {5, 0, true, {0, 1, 2, 3, 4}},
      {2, 0, true, {0, 1, 2, 3, 4}},
      {-1, 1, false, {0, 1, 2, 3, 4}},
      {0, -1, false, {0, 1, 2, 3, 4}},
      {6, 0, false, {0, 1, 2, 3, 4}},
      {INT_MAX, INT_MAX, false, {0, 1, 2, 3, 4}},
      {1, INT_MAX, false, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    RecordArray<int32_t> array = Numbers(5);
    EXPECT_EQ(array.RemoveAt(c.index, c.count), c.result) << c.index << ", " << c.count;
    EXPECT_EQ(Elements(array), c.left) << c.index << ", " << c.count;
  }
}

TEST(RecordArray, RemoveAllReleasesTheStorage) {
  RecordArray<int32_t> array = Numbers(10);
  array.RemoveAll();
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  // The emptied array stays usable, and indexes start again from 0.
  EXPECT_EQ(array.Append(5), 0);
}

TEST(RecordArray, RecordsAreCopiedDeeply) {
  deviceseries::MediaInfo medium;
  medium.strMediaName[0] = "Vinyl";
  deviceseries::PermissionSet permission;
  permission.screenOption.flDegrees.Append(15.0f);
  medium.aPermissionSetList.Append(permission);
  medium.aflFeedCalibration.Append(0.5f);

  RecordArray<deviceseries::MediaInfo> source;
  source.Append(medium);
  RecordArray<deviceseries::MediaInfo> copy(source);
  RecordArray<deviceseries::MediaInfo> assigned;
  assigned = source;
  // Both the copy constructor and assignment must duplicate the nested arrays, so changes are made
  // at several depths of each target and then looked for in the source.
  for (RecordArray<deviceseries::MediaInfo>* target : {&copy, &assigned}) {
    deviceseries::MediaInfo& other = (*target)[0];
    other.aPermissionSetList[0].screenOption.flDegrees[0] = 99.0f;
    other.aflFeedCalibration.Append(1.0f);
    other.strMediaName[0] = "Changed";
  }
  EXPECT_EQ(source[0].aPermissionSetList[0].screenOption.flDegrees[0], 15.0f);
  EXPECT_EQ(source[0].aflFeedCalibration.GetSize(), 1);
  EXPECT_EQ(source[0].strMediaName[0], "Vinyl");
}

}  // namespace
