// SeparationInfo (one colour separation) and SeparationTable (one output channel of it).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "deviceseries/OutputTable.h"
#include "deviceseries/RecordIndex.h"
#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct SeparationTable {
  int32_t nInputChannelNum = 0;
  // 1 means the output table is in use.
  int32_t eType = 0;
  OutputTable usOutputTable{};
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

// <SeparationTable>: the required children by position, then the optional fields by name. The
// output table is read last, decoded only when eType is 1, and written encoded when eType is 1,
// else empty.
template <> const RecordTable& TableOf<SeparationTable>();
using SeparationTableIO = RecordIO<SeparationTable>;

// <SeparationInfo>: every child optional and matched by name.
template <> const RecordTable& TableOf<SeparationInfo>();
using SeparationInfoIO = RecordIO<SeparationInfo>;

// The separations of a list by nSeparationIndex, for the fix-ups and the merge that look one up per
// permission set (the first separation of an index is the one found).
using SeparationIndex = RecordIndex<SeparationInfo>;

}  // namespace deviceseries
