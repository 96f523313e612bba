// PrintChartFileInfoSet: the chart files of one calibration, read entirely by name.
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/RecordTable.h"

namespace deviceseries {

struct PrintChartFileInfoSet {
  int32_t nIndex = 0;
  std::string strCalibrationFileName;
  std::string strInkLimitFileName;
  std::string strTestPrintFileName;
};

// <PrintChartFileInfoSet>: every child optional and matched by name.
template <> const RecordTable& TableOf<PrintChartFileInfoSet>();
using PrintChartFileInfoSetIO = RecordIO<PrintChartFileInfoSet>;

}  // namespace deviceseries
