// SeparationInfo (one colour separation) and SeparationTable (one output channel of it), with the
// encoded output table and its Base64 codec.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

// Number of entries of an output table and of the samples stored in a document.
constexpr size_t kOutputTableSize = 4096;
constexpr size_t kOutputTableSamples = 256;

struct SeparationTable {
  int32_t nInputChannelNum = 0;
  // 1 means the output table is in use.
  int32_t eType = 0;
  std::array<uint16_t, kOutputTableSize> usOutputTable{};
  double dStart = 0.0;
  double dPeak = 0.0;
  double dMax = 0.0;
  double dEnd = 0.0;
  double dEndMax = 0.0;
  std::string strInputChannel;
  int32_t nInkIndex = -1;
  int32_t nHeadCount = 1;
};

struct SeparationInfo {
  int32_t nSeparationIndex = 0;
  LocalizedString strSeparationName;
  int32_t nOutputChannel = 0;
  RecordArray<SeparationTable> aSeparationTableList;
  int32_t nPrintChartFileInfoIndex = 0;
  std::string strInkLimitTableFile;
  // One ink index per input channel.
  RecordArray<int32_t> anInputChannelInkIndexList;
};

// The separations of a list by nSeparationIndex, for the fix-ups and the merge that look one up per
// permission set: built once in O(n log n), each look-up O(log n). When several separations share an
// index, the first in list order is the one found. Holds positions into the list, so it stays valid
// while records of the list change in place, not when the list itself grows or shrinks.
class SeparationIndex {
 public:
  explicit SeparationIndex(const RecordArray<SeparationInfo>& separations);
  // The first separation in list order whose nSeparationIndex is `separationIndex`, or nullptr.
  const SeparationInfo* Find(int32_t separationIndex) const;

 private:
  const RecordArray<SeparationInfo>& separations_;
  // (nSeparationIndex, position of its first separation), sorted by index, one entry per index.
  std::vector<std::pair<int32_t, int32_t>> first_;
};

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
class CBase64 {
 public:
  virtual ~CBase64() = default;
  // The Base64 text of `size` bytes.
  virtual std::string Encode(const uint8_t* data, uint64_t size) const;
  // The bytes of a Base64 text: characters are not validated ("=" counts as 0, characters outside
  // the alphabet as 63), characters after the last complete group of four are ignored, and each
  // trailing "=" (at most three) removes one byte. A text shorter than four characters gives nothing.
  virtual std::string Decode(const char* text, uint64_t size) const;
};

// The 256 samples of a 4096-entry output table: entry round(j * 4095 / 255) for sample j.
std::array<uint16_t, kOutputTableSamples> SampleOutputTable(const std::array<uint16_t, kOutputTableSize>& table);

// The 4096-entry output table through 256 samples: a natural cubic spline between them, 12-bit
// values in between, the samples themselves at their positions.
std::array<uint16_t, kOutputTableSize> ExpandOutputTable(const std::array<uint16_t, kOutputTableSamples>& samples);

// Reader and writer of <SeparationTable> elements.
struct SeparationTableIO {
  using Record = SeparationTable;
  static constexpr const char* kElement = "SeparationTable";
  // Six children by position (fewer throw MissingNodeError), then the optional fields by name; the
  // output table is decoded at the end when eType is 1.
  static void Read(pugi::xml_node element, SeparationTable& record);
  // usOutputTable holds the encoded samples when eType is 1, else it is empty.
  static void Write(XmlWriter& writer, const SeparationTable& record, const char* name = kElement);
};

// Reader and writer of <SeparationInfo> elements; every child is optional and matched by name.
struct SeparationInfoIO {
  using Record = SeparationInfo;
  static constexpr const char* kElement = "SeparationInfo";
  static void Read(pugi::xml_node element, SeparationInfo& record);
  static void Write(XmlWriter& writer, const SeparationInfo& record, const char* name = kElement);
};

}  // namespace deviceseries
