#include "deviceseries/RecordFormat.h"

#include <stdexcept>

namespace deviceseries {

const char* IndexSlotName(size_t slot) {
  static const char* const kNames[] = {
      "value0",  "value1",  "value2",  "value3",  "value4",  "value5",  "value6",  "value7",
      "value8",  "value9",  "value10", "value11", "value12", "value13", "value14", "value15",
      "value16", "value17", "value18", "value19", "value20", "value21", "value22", "value23"};
  if (slot >= sizeof kNames / sizeof kNames[0]) throw std::out_of_range("index array slot");
  return kNames[slot];
}

}  // namespace deviceseries
