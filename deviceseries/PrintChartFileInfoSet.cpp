/*
 * Binds the record's four members to children matched by name, so their order in a document is
 * free and a missing one raises no error; nIndex is the key.
 */
#include "deviceseries/PrintChartFileInfoSet.h"

#include "deviceseries/RecordFormat.h"

namespace deviceseries {
namespace {

constexpr auto kFields = Fields(Named(
    DSR_FIELD(PrintChartFileInfoSet, nIndex).Always(),
    DSR_FIELD(PrintChartFileInfoSet, strCalibrationFileName).Always(),
    DSR_FIELD(PrintChartFileInfoSet, strInkLimitFileName).Always(),
    DSR_FIELD(PrintChartFileInfoSet, strTestPrintFileName).Always()));

}  // namespace

DSR_TABLE(PrintChartFileInfoSet, Table<PrintChartFileInfoSet>("PrintChartFileInfoSet", kFields).KeyedBy("nIndex"))

}  // namespace deviceseries
