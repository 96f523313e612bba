#include "deviceseries/InkVolumeInfo.h"

namespace deviceseries {
namespace {

constexpr char kInkVolume[] = "strInkVolume_pl";

// Both records are read entirely by name; every child is optional.
constexpr FieldSpec<PrintChartFileInfoSet> kChartFields[] = {
    DSR_FIELD(PrintChartFileInfoSet, nIndex),
    DSR_FIELD(PrintChartFileInfoSet, strCalibrationFileName),
    DSR_FIELD(PrintChartFileInfoSet, strInkLimitFileName),
    DSR_FIELD(PrintChartFileInfoSet, strTestPrintFileName),
};
constexpr RecordLayout<PrintChartFileInfoSet> kChartLayout = Layout(kChartFields, 0, 0);

constexpr FieldSpec<InkVolumeInfo> kVolumeFields[] = {
    DSR_FIELD(InkVolumeInfo, nInkVolumeIndex),
    // A repeated astrInkVolumeList adds its entries after those of the first.
    DSR_FIELD_AS(InkVolumeInfo, astrInkVolumeList, ValueList<std::string, kInkVolume, ListRead::kNamedAppend>),
};
constexpr RecordLayout<InkVolumeInfo> kVolumeLayout = Layout(kVolumeFields, 0, 0);

}  // namespace

void PrintChartFileInfoSetIO::Read(pugi::xml_node element, PrintChartFileInfoSet& record) {
  ReadRecord(element, record, kChartLayout);
}

void PrintChartFileInfoSetIO::Write(XmlWriter& writer, const PrintChartFileInfoSet& record, const char* name) {
  WriteRecord(writer, name, record, kChartLayout);
}

void PrintChartFileInfoSetIO::ReadList(pugi::xml_node listElement, RecordArray<PrintChartFileInfoSet>& list) {
  RecordList<PrintChartFileInfoSetIO, ListRead::kNamedAppend>::Read(listElement, list);
}

void PrintChartFileInfoSetIO::WriteList(XmlWriter& writer, const RecordArray<PrintChartFileInfoSet>& list) {
  RecordList<PrintChartFileInfoSetIO>::Write(writer, kListElement, list);
}

void InkVolumeInfoIO::Read(pugi::xml_node element, InkVolumeInfo& record) { ReadRecord(element, record, kVolumeLayout); }

void InkVolumeInfoIO::Write(XmlWriter& writer, const InkVolumeInfo& record, const char* name) {
  WriteRecord(writer, name, record, kVolumeLayout);
}

void InkVolumeInfoIO::ReadList(pugi::xml_node listElement, RecordArray<InkVolumeInfo>& list) {
  RecordList<InkVolumeInfoIO, ListRead::kNamedAppend>::Read(listElement, list);
}

void InkVolumeInfoIO::WriteList(XmlWriter& writer, const RecordArray<InkVolumeInfo>& list) {
  RecordList<InkVolumeInfoIO>::Write(writer, kListElement, list);
}

}  // namespace deviceseries
