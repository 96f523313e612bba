#include "deviceseries/PrintChartFileInfoSet.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

constexpr auto kFields = Fields(Named(
    DSR_FIELD(PrintChartFileInfoSet, nIndex),
    DSR_FIELD(PrintChartFileInfoSet, strCalibrationFileName),
    DSR_FIELD(PrintChartFileInfoSet, strInkLimitFileName),
    DSR_FIELD(PrintChartFileInfoSet, strTestPrintFileName)));

}  // namespace

DSR_TABLE(PrintChartFileInfoSet, Table<PrintChartFileInfoSet>("PrintChartFileInfoSet", kFields).KeyedBy("nIndex"))

}  // namespace deviceseries
