#include "deviceseries/DeviceSeries.h"

#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "deviceseries/Limits.h"
#include "deviceseries/RecordFormat.h"

namespace deviceseries {

const char* const strDefaultFirmwareURLJapanese = "https://support.duravix.example/ja/firmware/";
const char* const strDefaultFirmwareURLOther = "https://support.duravix.example/en/firmware/";

namespace {

// The input channel inks a separation that names none is given.
constexpr size_t kDefaultInputChannels = 4;

// Separations that name no input channel inks get the inks named C, M, Y and K, in that order; the
// last ink of a name counts and a missing colour gives 0.
void CompleteInputChannelInks(DeviceSeriesModel& model) {
  std::array<int32_t, kDefaultInputChannels> inks{};
  bool found = false;
  for (SeparationInfo& separation : model.aSeparationInfoList) {
    if (separation.anInputChannelInkIndexList.GetSize() != 0) continue;
    if (!found) {
      static const char* const kColours[kDefaultInputChannels] = {"C", "M", "Y", "K"};
      for (size_t colour = 0; colour < kDefaultInputChannels; ++colour) {
        for (const InkInfo& ink : model.aInkInfoList) {
          if (ink.strShortInkName == kColours[colour]) inks[colour] = ink.nInkIndex;
        }
      }
      found = true;
    }
    ChargeModelMemory(inks.size() * sizeof(int32_t), "input channel inks");
    if (!separation.anInputChannelInkIndexList.Reserve(static_cast<int32_t>(inks.size()))) throw std::bad_alloc();
    for (const int32_t ink : inks) {
      if (separation.anInputChannelInkIndexList.Append(ink) < 0) throw std::bad_alloc();
    }
  }
}

// The screen angles CompleteScreenAngles adds to `permission` when its separation, once its input
// channel inks are complete, has `channels` input channels.
uint64_t AddedScreenAngles(const PermissionSet& permission, int32_t channels) {
  const int32_t degrees = permission.screenOption.flDegrees.GetSize();
  return channels > degrees ? uint64_t(channels - degrees) : 0;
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
      ChargeModelMemory(AddedScreenAngles(permission, channels) * sizeof(float), "screen angles");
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

// Before the named part, every language gets its default firmware address.
void SetDefaultFirmwareURLs(DeviceSeriesModel& model) {
  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    model.strFirmwareDownloadURL[static_cast<size_t>(language)] =
        std::strcmp(xmlio::LanguageName(language), "Japanese") == 0 ? strDefaultFirmwareURLJapanese
                                                                     : strDefaultFirmwareURLOther;
  }
}

void CompleteModel(DeviceSeriesModel& model, const Seen&) {
  CompleteInputChannelInks(model);
  CompleteScreenAngles(model);
}

using C = CommandSet;
constexpr auto kCommandFields = Fields(Required(
    DSR_FIELD_AS(C, strInitialize, EscapedText), DSR_FIELD_AS(C, strPrintHeader, EscapedText),
    DSR_FIELD_AS(C, strPrintTailer, EscapedText), DSR_FIELD_AS(C, strCutHeader, EscapedText),
    DSR_FIELD_AS(C, strCutTailer, EscapedText), DSR_FIELD_AS(C, strPageFeed, EscapedText),
    DSR_FIELD_AS(C, strPageRewind, EscapedText), DSR_FIELD_AS(C, strSheetCut, EscapedText),
    DSR_FIELD_AS(C, strCancel, EscapedText)));

using M = DeviceSeriesModel;
constexpr auto kRootFields = Fields(
    Required(
        DSR_FIELD_AS(M, aModelInfoList, RecordList<ModelInfo>),
        DSR_FIELD_AS(M, aInkInfoList, RecordList<InkInfo>),
        DSR_FIELD_AS(M, aInkConfigInfoList, RecordList<InkConfigInfo>),
        DSR_FIELD_AS(M, aResolutionInfoList, RecordList<ResolutionInfo>),
        DSR_FIELD_AS(M, aModeInfoList, RecordList<ModeInfo>),
        DSR_FIELD_AS(M, aSeparationInfoList, RecordList<SeparationInfo>),
        DSR_FIELD_AS(M, aVControlPointList, RecordList<VControlPoint>),
        DSR_FIELD_AS(M, aPatternInfoList, RecordList<PatternInfo>),
        DSR_FIELD_AS(M, commandSet, NestedRecord<CommandSet>),
        DSR_FIELD_AS(M, aMediaInfoList, RecordList<MediaInfo>)),
    Named(
        DSR_FIELD_AS(M, aPrintChartFileInfoSetList, RecordList<PrintChartFileInfoSet, ListRead::kNamedAppend>).Always(),
        DSR_FIELD_AS(M, aInkVolumeInfoList, RecordList<InkVolumeInfo, ListRead::kNamedAppend>).Always(),
        DSR_FIELD(M, strFirmwareDownloadURL).Always()));

}  // namespace

DSR_TABLE(CommandSet, Table<C>("commandSet", kCommandFields))
DSR_TABLE(DeviceSeriesModel, Table<M, SetDefaultFirmwareURLs, CompleteModel>("DeviceSeries", kRootFields))

void ReadDeviceSeries(pugi::xml_node root, DeviceSeriesModel& model, uint64_t inputBytes) {
  xmlio::RequireNode(root, "DeviceSeries");
  if (inputBytes == 0) inputBytes = TextSize(root);
  // A caller that loaded the document under a budget (the frame) has it count the model too.
  std::optional<ReadBudget> budget;
  if (!xmlio::MemoryBudget::Active()) budget.emplace(inputBytes);
  model.nSourceBytes += inputBytes;
  ReadRecord(root, &model, TableOf<DeviceSeriesModel>());
}

uint64_t ReadBackFixUpBytes(const DeviceSeriesModel& model) {
  uint64_t bytes = 0;
  for (const SeparationInfo& separation : model.aSeparationInfoList) {
    if (separation.anInputChannelInkIndexList.GetSize() == 0) bytes += kDefaultInputChannels * sizeof(int32_t);
  }
  const SeparationIndex separations(model.aSeparationInfoList);
  for (const MediaInfo& media : model.aMediaInfoList) {
    for (const PermissionSet& permission : media.aPermissionSetList) {
      const SeparationInfo* separation = separations.Find(permission.nSeparationIndex);
      if (!separation) continue;
      const int32_t inks = separation->anInputChannelInkIndexList.GetSize();
      bytes += AddedScreenAngles(permission, inks == 0 ? int32_t{kDefaultInputChannels} : inks) * sizeof(float);
    }
  }
  return bytes;
}

void WriteDeviceSeries(xmlio::XmlWriter& writer, DeviceSeriesModel& model) {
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
  WriteFields(writer, &model, TableOf<DeviceSeriesModel>());
}

}  // namespace deviceseries
