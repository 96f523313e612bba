#include "deviceseries/DeviceSeries.h"

#include <array>
#include <cstring>
#include <new>

#include "deviceseries/Limits.h"

namespace deviceseries {

const char* const strDefaultFirmwareURLJapanese = "https://support.duravix.example/ja/firmware/";
const char* const strDefaultFirmwareURLOther = "https://support.duravix.example/en/firmware/";

namespace {

constexpr char kFirmwareElement[] = "strFirmwareDownloadURL";

// The nine command texts in document order, each with its element name.
struct CommandField {
  const char* name;
  std::string CommandSet::*member;
};
constexpr CommandField kCommands[] = {
    {"strInitialize", &CommandSet::strInitialize}, {"strPrintHeader", &CommandSet::strPrintHeader},
    {"strPrintTailer", &CommandSet::strPrintTailer}, {"strCutHeader", &CommandSet::strCutHeader},
    {"strCutTailer", &CommandSet::strCutTailer},     {"strPageFeed", &CommandSet::strPageFeed},
    {"strPageRewind", &CommandSet::strPageRewind},   {"strSheetCut", &CommandSet::strSheetCut},
    {"strCancel", &CommandSet::strCancel},
};

// Separations that name no input channel inks get the inks named C, M, Y and K, in that order; the
// last ink of a name counts and a missing colour gives 0.
void CompleteInputChannelInks(DeviceSeriesModel& model) {
  std::array<int32_t, 4> inks{};
  bool found = false;
  for (SeparationInfo& separation : model.aSeparationInfoList) {
    if (separation.anInputChannelInkIndexList.GetSize() != 0) continue;
    if (!found) {
      static const char* const kColours[4] = {"C", "M", "Y", "K"};
      for (size_t colour = 0; colour < 4; ++colour) {
        for (const InkInfo& ink : model.aInkInfoList) {
          if (ink.strShortInkName == kColours[colour]) inks[colour] = ink.nInkIndex;
        }
      }
      found = true;
    }
    ChargeModelMemory(inks.size() * sizeof(int32_t), "input channel inks");
    for (const int32_t ink : inks) {
      if (separation.anInputChannelInkIndexList.Append(ink) < 0) throw std::bad_alloc();
    }
  }
}

// Gives each permission set one screen angle per input channel of its separation; a resized list
// gets the standard angles for four and six channels.
void CompleteScreenAngles(DeviceSeriesModel& model) {
  static constexpr float kFourChannels[] = {30.0f, 45.0f, 90.0f, 60.0f};
  static constexpr float kSixChannels[] = {15.0f, 45.0f, 90.0f, 75.0f, 45.0f, 45.0f};
  const SeparationIndex separations(model.aSeparationInfoList);
  for (MediaInfo& media : model.aMediaInfoList) {
    for (PermissionSet& permission : media.aPermissionSetList) {
      const SeparationInfo* separation = separations.Find(permission.nSeparationIndex);
      if (!separation) continue;
      const int32_t channels = separation->anInputChannelInkIndexList.GetSize();
      RecordArray<float>& degrees = permission.screenOption.flDegrees;
      if (degrees.GetSize() == channels) continue;
      // One angle per input channel, for every permission set: the one fix-up that can multiply.
      if (channels > degrees.GetSize()) {
        ChargeModelMemory(uint64_t(channels - degrees.GetSize()) * sizeof(float), "screen angles");
      }
      if (!degrees.SetSize(channels)) throw std::bad_alloc();
      if (channels == 4) {
        for (int32_t i = 0; i < 4; ++i) degrees[i] = kFourChannels[i];
      } else if (channels == 6) {
        for (int32_t i = 0; i < 6; ++i) degrees[i] = kSixChannels[i];
      }
    }
  }
}

// The size of the compact text of the element `root`, as near as the tree tells: tags, attributes
// and texts. Walks the tree without recursion.
uint64_t TextSize(pugi::xml_node root) {
  uint64_t bytes = 0;
  pugi::xml_node node = root;
  while (node) {
    if (node.type() == pugi::node_element) {
      bytes += 2 * std::strlen(node.name()) + 5;
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        bytes += std::strlen(attribute.name()) + std::strlen(attribute.value()) + 4;
      }
    } else {
      bytes += std::strlen(node.value());
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    if (!node || node == root) break;
    node = node.next_sibling();
  }
  return bytes;
}

}  // namespace

void ReadDeviceSeries(pugi::xml_node root, DeviceSeriesModel& model) { ReadDeviceSeries(root, model, TextSize(root)); }

void ReadDeviceSeries(pugi::xml_node root, DeviceSeriesModel& model, uint64_t inputBytes) {
  xmlio::RequireNode(root, "DeviceSeries");
  ReadBudget budget(inputBytes);
  model.nSourceBytes += inputBytes;
  xmlio::ChildCursor cursor(root);
  RecordList<ModelInfoIO>::Read(cursor.Take("aModelInfoList"), model.aModelInfoList);
  RecordList<InkInfoIO>::Read(cursor.Take("aInkInfoList"), model.aInkInfoList);
  RecordList<InkConfigInfoIO>::Read(cursor.Take("aInkConfigInfoList"), model.aInkConfigInfoList);
  RecordList<ResolutionInfoIO>::Read(cursor.Take("aResolutionInfoList"), model.aResolutionInfoList);
  RecordList<ModeInfoIO>::Read(cursor.Take("aModeInfoList"), model.aModeInfoList);
  RecordList<SeparationInfoIO>::Read(cursor.Take("aSeparationInfoList"), model.aSeparationInfoList);
  RecordList<VControlPointIO>::Read(cursor.Take("aVControlPointList"), model.aVControlPointList);
  RecordList<PatternInfoIO>::Read(cursor.Take("aPatternInfoList"), model.aPatternInfoList);

  // The command texts keep every decoded byte, zero bytes included: printer commands may carry
  // binary parameters.
  xmlio::ChildCursor commands(cursor.Take("commandSet"));
  for (const CommandField& command : kCommands) {
    model.commandSet.*command.member = xmlio::ReadEscapedText(commands.Take(command.name));
  }

  RecordList<MediaInfoIO>::Read(cursor.Take("aMediaInfoList"), model.aMediaInfoList);

  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    model.strFirmwareDownloadURL[static_cast<size_t>(language)] =
        std::strcmp(xmlio::LanguageName(language), "Japanese") == 0 ? strDefaultFirmwareURLJapanese
                                                                     : strDefaultFirmwareURLOther;
  }

  for (pugi::xml_node child = cursor.TakeIfAny(); child; child = cursor.TakeIfAny()) {
    const char* name = child.name();
    if (std::strcmp(name, PrintChartFileInfoSetIO::kListElement) == 0) {
      PrintChartFileInfoSetIO::ReadList(child, model.aPrintChartFileInfoSetList);
    } else if (std::strcmp(name, InkVolumeInfoIO::kListElement) == 0) {
      InkVolumeInfoIO::ReadList(child, model.aInkVolumeInfoList);
    } else if (std::strcmp(name, kFirmwareElement) == 0) {
      xmlio::ReadLocalizedString(child, model.strFirmwareDownloadURL);
    }
  }

  CompleteInputChannelInks(model);
  CompleteScreenAngles(model);
}

void WriteDeviceSeries(xmlio::XmlWriter& writer, DeviceSeriesModel& model) {
  RecordList<ModelInfoIO>::Write(writer, "aModelInfoList", model.aModelInfoList);
  RecordList<InkInfoIO>::Write(writer, "aInkInfoList", model.aInkInfoList);
  RecordList<InkConfigInfoIO>::Write(writer, "aInkConfigInfoList", model.aInkConfigInfoList);
  RecordList<ResolutionInfoIO>::Write(writer, "aResolutionInfoList", model.aResolutionInfoList);
  RecordList<ModeInfoIO>::Write(writer, "aModeInfoList", model.aModeInfoList);
  RecordList<SeparationInfoIO>::Write(writer, "aSeparationInfoList", model.aSeparationInfoList);
  RecordList<VControlPointIO>::Write(writer, "aVControlPointList", model.aVControlPointList);
  RecordList<PatternInfoIO>::Write(writer, "aPatternInfoList", model.aPatternInfoList);

  writer.StartElement("commandSet");
  for (const CommandField& command : kCommands) xmlio::WriteEscapedText(writer, command.name, model.commandSet.*command.member);
  writer.EndElement();

  // Each medium holds one feed calibration value per model.
  const int32_t models = model.aModelInfoList.GetSize();
  // The values this adds are written, and the document may name many models and many media: the
  // expansion is checked against the output limit before the model grows.
  uint64_t added = 0;
  for (const MediaInfo& media : model.aMediaInfoList) {
    if (media.aflFeedCalibration.GetSize() < models) added += uint64_t(models - media.aflFeedCalibration.GetSize());
  }
  CheckOutputSize(added * (sizeof "<value>0.000</value>" - 1), model.nSourceBytes, "the feed calibration values added for every model");
  for (MediaInfo& media : model.aMediaInfoList) {
    if (!media.aflFeedCalibration.SetSize(models)) throw std::bad_alloc();
  }
  RecordList<MediaInfoIO>::Write(writer, "aMediaInfoList", model.aMediaInfoList);

  PrintChartFileInfoSetIO::WriteList(writer, model.aPrintChartFileInfoSetList);
  InkVolumeInfoIO::WriteList(writer, model.aInkVolumeInfoList);
  xmlio::WriteLocalizedString(writer, kFirmwareElement, model.strFirmwareDownloadURL);
}

}  // namespace deviceseries
