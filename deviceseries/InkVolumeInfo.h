// The two small top-level lists: PrintChartFileInfoSet (chart file names) and InkVolumeInfo (ink
// volume texts). Both are read entirely by name.
#pragma once

#include <cstdint>
#include <string>

#include "deviceseries/RecordFormat.h"

namespace deviceseries {

struct PrintChartFileInfoSet {
  int32_t nIndex = 0;
  std::string strCalibrationFileName;
  std::string strInkLimitFileName;
  std::string strTestPrintFileName;
};

struct InkVolumeInfo {
  int32_t nInkVolumeIndex = 0;
  // Opaque texts, carried unchanged.
  RecordArray<std::string> astrInkVolumeList;
};

// Reader and writer of <PrintChartFileInfoSet> elements and of their list.
struct PrintChartFileInfoSetIO {
  using Record = PrintChartFileInfoSet;
  static constexpr const char* kElement = "PrintChartFileInfoSet";
  static constexpr const char* kListElement = "aPrintChartFileInfoSetList";
  static void Read(pugi::xml_node element, PrintChartFileInfoSet& record);
  static void Write(XmlWriter& writer, const PrintChartFileInfoSet& record, const char* name = kElement);
  // Appends one record per child named PrintChartFileInfoSet; other children are skipped.
  static void ReadList(pugi::xml_node listElement, RecordArray<PrintChartFileInfoSet>& list);
  static void WriteList(XmlWriter& writer, const RecordArray<PrintChartFileInfoSet>& list);
};

// Reader and writer of <InkVolumeInfo> elements and of their list.
struct InkVolumeInfoIO {
  using Record = InkVolumeInfo;
  static constexpr const char* kElement = "InkVolumeInfo";
  static constexpr const char* kListElement = "aInkVolumeInfoList";
  static void Read(pugi::xml_node element, InkVolumeInfo& record);
  static void Write(XmlWriter& writer, const InkVolumeInfo& record, const char* name = kElement);
  // Appends one record per child named InkVolumeInfo; other children are skipped.
  static void ReadList(pugi::xml_node listElement, RecordArray<InkVolumeInfo>& list);
  static void WriteList(XmlWriter& writer, const RecordArray<InkVolumeInfo>& list);
};

}  // namespace deviceseries
