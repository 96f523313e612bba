/*
 * Builds the whole data set of one printer variant from its catalogue definition: the tables for
 * models, inks, modes, separations and screens, then the pass masks, and last the media with their
 * permission sets. Records refer to each other by number, mostly the position in their list, so
 * the order in which the builders fill a list is part of the data. The media come last because
 * they read the finished model, resolution and separation tables. Values that vary come from
 * seeded generators: models and V control points share one stream in turn, while each pass mask,
 * medium and calibrated permission set has its own.
 */
#include "Variant.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <utility>

#include "PrinterModel.h"
#include "Prng.h"
#include "xmlio/Values.h"

namespace payloadgen {

namespace {

using deviceseries::CalibrationInfo;
using deviceseries::DeviceSeriesModel;
using deviceseries::InkConfigInfo;
using deviceseries::InkInfo;
using deviceseries::InkVolumeInfo;
using deviceseries::MediaInfo;
using deviceseries::ModeInfo;
using deviceseries::ModelInfo;
using deviceseries::PatternInfo;
using deviceseries::PermissionSet;
using deviceseries::PrintChartFileInfoSet;
using deviceseries::QualityInfo;
using deviceseries::RecordArray;
using deviceseries::ResolutionInfo;
using deviceseries::SeparationInfo;
using deviceseries::SeparationTable;
using deviceseries::VControlPoint;

using IndexSlots = std::array<int32_t, 24>;  // -1 marks an empty slot

// Quality levels of the media, with their names in the thirteen languages.
const std::array<Localized, 4>& QualityNames() {
  // Entry i names quality level i + 1, which is how BuildMedium looks it up. The languages run
  // English, simplified and traditional Chinese, French, German, Italian, Japanese, Korean,
  // Portuguese, Spanish, Russian, Turkish, Arabic, and the other names below keep that order.
  static const std::array<Localized, 4> names = {{
      {"Draft", "草稿", "草稿", "Brouillon", "Entwurf", "Bozza", "ドラフト", "초안", "Rascunho", "Borrador",
       "Черновик", "Taslak", "مسودة"},
      {"Standard", "标准", "標準", "Standard", "Standard", "Standard", "標準", "표준", "Padrão", "Estándar",
       "Стандарт", "Standart", "قياسي"},
      {"High Quality", "高质量", "高品質", "Haute qualité", "Hohe Qualität", "Alta qualità", "高画質", "고품질",
       "Alta qualidade", "Alta calidad", "Высокое качество", "Yüksek kalite", "جودة عالية"},
      {"Photo", "照片", "相片", "Photo", "Foto", "Foto", "写真", "사진", "Foto", "Foto", "Фото", "Fotoğraf",
       "صورة"},
  }};
  return names;
}

// Names separation 0 of the seven-colour variants, where the user sends CMYK and the split tables
// bring in the light inks.
const Localized& LightInksAutomatic() {
  static const Localized name = {"CMYK (light inks automatic)",
                                 "CMYK（浅色墨水自动）",
                                 "CMYK（淺色墨水自動）",
                                 "CMYK (encres claires automatiques)",
                                 "CMYK (Hellfarben automatisch)",
                                 "CMYK (inchiostri chiari automatici)",
                                 "CMYK（ライトインク自動）",
                                 "CMYK (라이트 잉크 자동)",
                                 "CMYK (tintas claras automáticas)",
                                 "CMYK (tintas claras automáticas)",
                                 "CMYK (светлые чернила автоматически)",
                                 "CMYK (açık mürekkepler otomatik)",
                                 "CMYK (الأحبار الفاتحة تلقائيًا)"};
  return name;
}

// Names separation 1 of the variants without light inks, whose tables peak at 0.85 instead of 1.
const Localized& HighDensity() {
  static const Localized name = {"CMYK (high density)",    "CMYK（高浓度）",           "CMYK（高濃度）",
                                 "CMYK (haute densité)",   "CMYK (hohe Dichte)",       "CMYK (alta densità)",
                                 "CMYK（高濃度）",         "CMYK (고농도)",            "CMYK (alta densidade)",
                                 "CMYK (alta densidad)",   "CMYK (высокая плотность)", "CMYK (yüksek yoğunluk)",
                                 "CMYK (كثافة عالية)"};
  return name;
}

// Rounded to three decimals, the precision of the documents. A zero is always +0, so that a small
// negative value is written "0.000", not "-0.000".
double Round3(double value) { return std::round(value * 1000.0) / 1000.0 + 0.0; }

// Turns a negative result of Append into an exception, so the builders need no check after each
// record. The value is forwarded, so a caller's std::move reaches Append.
template <class T, class V>
void Add(RecordArray<T>& list, V&& value) {
  if (list.Append(std::forward<V>(value)) < 0) throw std::bad_alloc();
}

// Builds a list in the order of the braces. Callers whose literals do not name the element type by
// themselves give T explicitly, as in ListOf<float>.
template <class T>
RecordArray<T> ListOf(std::initializer_list<T> values) {
  RecordArray<T> list;
  for (const T& value : values) Add(list, value);
  return list;
}

// Takes the low four bits of one Next() call per digit, so the count also decides how far the
// caller's generator moves on.
std::string HexDigits(Prng& prng, int count) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < count; ++i) text += kHex[prng.Next() & 15];
  return text;
}

// Head channels of one model: each colour slot of the variant, repeated per head of that colour.
std::vector<Ink> ModelSlots(const VariantDefinition& definition, const ModelDefinition& model) {
  std::vector<Ink> slots;
  // The copies form the outer loop, so the whole colour sequence repeats: C, M, Y, K with two
  // heads per colour gives C M Y K C M Y K, not C C M M. BuildInkConfigs places its doubled inks
  // by the same layout.
  for (int copy = 0; copy < model.headsPerColour; ++copy) {
    for (Ink ink : definition.slots) slots.push_back(ink);
  }
  return slots;
}

IndexSlots EmptySlots() {
  IndexSlots slots;
  // Zero cannot mark an empty slot, because it is the index of a real ink, cyan, and of the first
  // head.
  slots.fill(-1);
  return slots;
}

void BuildModels(const VariantDefinition& definition, Prng& prng, RecordArray<ModelInfo>& models) {
  for (const ModelDefinition& model : definition.models) {
    ModelInfo d;
    // A length above zero marks a flatbed. The flag then decides heater, margins, page spacing,
    // status texts and return speed below, so a roll model must keep its length at zero in the
    // catalogue.
    const bool flatbed = model.lengthMm > 0.0;
    d.strLongModelName = definition.name + " " + model.number;
    // Drops the first three characters of the code. A code shorter than that makes substr throw
    // std::out_of_range.
    d.strMIBModelName = "DRX-" + definition.code.substr(3) + "-" + model.number;
    d.strFolderName = kFamilyFolder;
    d.dMaxWidth = model.widthMm;
    d.dMaxLength = model.lengthMm;
    const std::vector<Ink> slots = ModelSlots(definition, model);
    // Rounds up: seven slots need (7 + 1) / 2 = 4 heads, the last of them with one channel in use.
    d.nHeadNum = static_cast<int32_t>((slots.size() + 1) / 2);  // two channels per head
    d.nHeadPositionIndex = EmptySlots();
    d.nDefaultInkIndex = EmptySlots();
    // Channels 0 and 1 sit on head 0, channels 2 and 3 on head 1, and so on. Both arrays have 24
    // entries, so the catalogue must keep slots times heads per colour at 24 or fewer. Entries
    // past the last channel stay at -1.
    for (size_t i = 0; i < slots.size(); ++i) {
      d.nHeadPositionIndex[i] = static_cast<int32_t>(i / 2);
      d.nDefaultInkIndex[i] = slots[i];
    }
    d.bCutFeature = false;
    d.nHeaterFeature = flatbed ? 0 : 1;
    d.nHeadHeightMask = 7;
    d.strStaticStatus = "1000:Ready;1001:Printing;1002:Paused;1003:Cleaning;2001:Cover open;2002:Ink low;"
                        "2003:Ink end;3001:UV lamp error;3002:Head temperature error";
    d.strStaticExtraStatus = flatbed ? "4001:Vacuum table off;4002:Origin sensor" : "";
    d.strActiveStatus = "@PJL INFO STATUS";
    d.strPPDFile = definition.code + ".PPD";
    d.dCropMargin_mm = 5.0;
    d.dCropSize_mm = 0.5;
    d.dPageSpace_mm = flatbed ? 0.0 : 10.0;
    d.dHWLeftMargin_mm = 5.0;
    d.dHWRightMargin_mm = 5.0;
    d.dHWTopMargin_mm = flatbed ? 5.0 : 0.0;
    d.dHWBottomMargin_mm = flatbed ? 5.0 : 0.0;
    d.strBMPFileName = std::string(kFamilyFolder) + ".bmp";
    d.nMaxCutSpeed = 60;
    // Draws 260 values from the variant's shared generator for each model. Changing the length, or
    // the number of models, therefore also changes the V control points, which are built later
    // from the same stream.
    d.strExtension = HexDigits(prng, 260);
    d.nMinimumPageInterval_mm = 0;
    d.nMaximumPageInterval_mm = flatbed ? 0 : 200;
    d.nMinimumScanSpeed = 250;
    d.nMaximumScanSpeed = definition.headType == "E4" ? 1200 : 1000;
    d.nMinimumFeedSpeed = 1;
    d.nMaximumFeedSpeed = 50;
    // BuildMedium sets 35 for the pre-heater and 40 for the print heater on flexible media. Both
    // must stay within these ranges when either side changes.
    d.nMinimumPreHeaterTemperature = 30;
    d.nMaximumPreHeaterTemperature = 45;
    d.nMinimumHeaterTemperature = 30;
    d.nMaximumHeaterTemperature = 45;
    // An empty range from 0 to 0 goes with the nDryHeater of 0 that BuildMedium gives every
    // medium.
    d.nMinimumDrierTemperature = 0;
    d.nMaximumDrierTemperature = 0;
    d.dMinimumFeedCalibration_mm = -2.0;
    d.dMaximumFeedCalibration_mm = 2.0;
    d.nMinimumCutForce = 30;
    d.nMaximumCutForce = 300;
    d.flMaximumCutOffset = 1.5f;
    d.nGetMethodType = 1;
    d.nScanSpeedType = 1;
    d.strDllName = "DrxV3Io.dll";
    d.strDriverName = "Duravix v3 Series";
    d.strRequiredFirmwareVersion = definition.requiredFirmware;
    d.strRecommendedFirmwareVersion = definition.recommendedFirmware;
    d.nNozzleCountPerHeadColumn = definition.nozzles;
    d.flNozzleResolution = static_cast<float>(definition.nozzleResolution);
    d.nMinimumReturnScanSpeed = 1000;
    d.nMaximumReturnScanSpeed = flatbed ? 1200 : 1500;
    d.bOverlapCutPerCutPath = false;
    d.nUVLampCount = 2;
    d.bHBridgeFeature = flatbed;
    d.bHalfCutFeature = false;
    Add(models, std::move(d));
  }
}

void BuildInks(const VariantDefinition& definition, RecordArray<InkInfo>& list) {
  std::vector<Ink> inks = definition.slots;
  // Sorts a copy, so the records come out by ink number while definition.slots keeps the head
  // order that the other builders depend on. An ink listed twice in the slots would give two
  // records.
  std::sort(inks.begin(), inks.end());
  // The catalogue holds colour parts as int, and braces do not allow a narrowing conversion
  // without the casts. Values must lie in 0..255, since larger ones would wrap.
  const auto colour = [](const std::array<int, 3>& rgb) {
    return deviceseries::RGBColor{static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
  };
  for (Ink ink : inks) {
    const InkDefinition& s = InkDefinitionOf(ink);
    Add(list, InkInfo{static_cast<int32_t>(ink), s.name, s.shortName, colour(s.light), colour(s.dark),
                      static_cast<float>(s.price), s.capacity});
  }
}

void BuildInkConfigs(const VariantDefinition& definition, RecordArray<InkConfigInfo>& list) {
  for (size_t i = 0; i < definition.configs.size(); ++i) {
    const InkConfigDefinition& config = definition.configs[i];
    // The position in definition.configs becomes the index that the recipes of a medium list, so
    // reordering the catalogue's configurations changes what each recipe means.
    InkConfigInfo d{static_cast<int32_t>(i), config.name, definition.inkSet, EmptySlots()};
    // The doubled set is recognised by its English name alone. If the catalogue renames it, the
    // second half of its slots stays empty.
    const bool doubled = config.name[0] == "CMYK x2";
    const size_t copies = doubled ? 2 : 1;
    for (size_t copy = 0; copy < copies; ++copy) {
      for (size_t slot = 0; slot < definition.slots.size(); ++slot) {
        const Ink ink = definition.slots[slot];
        if (std::find(config.inks.begin(), config.inks.end(), ink) != config.inks.end()) {
          // An ink keeps the slot it has on the heads, and slots whose ink the configuration
          // leaves out stay at -1. With four slots, the second copy of a doubled set fills slots 4
          // to 7.
          d.nInkIndexList[copy * definition.slots.size() + slot] = ink;
        }
      }
    }
    Add(list, std::move(d));
  }
}

// Numbers the resolutions in catalogue order. BuildMedium uses the same numbers to index both
// definition.resolutions and the V control points, so the three must stay in step.
void BuildResolutions(const VariantDefinition& definition, RecordArray<ResolutionInfo>& list) {
  for (size_t i = 0; i < definition.resolutions.size(); ++i) {
    const Resolution& r = definition.resolutions[i];
    Add(list, ResolutionInfo{static_cast<int32_t>(i), SameInAll(std::to_string(r.scan) + " x " + std::to_string(r.feed) + " dpi"),
                             static_cast<float>(r.scan), static_cast<float>(r.feed)});
  }
}

// Writes one hexadecimal digit per four nozzles, with the lowest nozzle of each group in the
// highest bit. For 20 nozzles and 6 passes, 18 nozzles are used: four full groups and then nozzles
// 16 and 17, which give 8 + 4, so the mask is "FFFFC". The nozzle count should be a multiple of
// four, because a remainder gets no digit.
std::string NozzleMask(int nozzles, int passes) {
  // The nozzles used: the largest multiple of the pass count, from the first nozzle on.
  const int used = nozzles / passes * passes;
  std::string mask;
  for (int group = 0; group < nozzles / 4; ++group) {
    int bits = 0;
    for (int bit = 0; bit < 4; ++bit) {
      if (group * 4 + bit < used) bits |= 8 >> bit;
    }
    mask += "0123456789ABCDEF"[bits];
  }
  return mask;
}

// The eight print modes of every variant, by nModeIndex: passes per line and print direction.
struct ModeShape {
  int passes;
  bool bidirectional;
};
// The position is the mode index used by Recipes, BuildPassMasks and BuildMedium, so a new shape
// belongs at the end. Its pass count must divide the 48 cells of a pass mask row.
constexpr ModeShape kModeShapes[] = {{2, true}, {4, true}, {4, false}, {6, true}, {8, true}, {8, false}, {12, true}, {16, false}};

void BuildModes(const VariantDefinition& definition, RecordArray<ModeInfo>& list) {
  IndexSlots inks = EmptySlots();
  for (size_t slot = 0; slot < definition.slots.size(); ++slot) inks[slot] = definition.slots[slot];
  int32_t index = 0;
  for (const ModeShape& shape : kModeShapes) {
    ModeInfo d;
    d.nModeIndex = index++;
    d.strModeName = std::to_string(shape.passes) + " Pass " + (shape.bidirectional ? "Bi-Dir" : "Uni-Dir");
    d.nInkNum = static_cast<int32_t>(definition.slots.size());
    d.nInkIndexList = inks;
    // Only the two-pass mode counts as draft. It prints a single dot size with one bit per pixel;
    // the others use two bits, enough to tell an empty pixel from three dot sizes.
    const bool draft = shape.passes <= 2;
    d.nBitsPerPixel = draft ? 1 : 2;
    d.nDotType = draft ? 1 : 3;
    d.strDotSize = draft ? "L" : (definition.headType == "E3" ? "ML" : "SML");
    // Picks a record of BuildInkVolumes: 0 for draft, 1 for 4 and 6 passes, 2 for 8 passes and
    // more.
    d.nInkVolumeIndex = draft ? 0 : (shape.passes < 8 ? 1 : 2);
    d.strNozzleMask = NozzleMask(definition.nozzles, shape.passes);
    d.nPassesPerLine = shape.passes;
    d.strPJLOption = "PASS=" + std::to_string(shape.passes) + ";DIRECTION=" + (shape.bidirectional ? "BI" : "UNI") +
                     ";DOT=" + (draft ? "FIXED" : "VSD3");
    d.flFeedResolutionPerPass = static_cast<float>(definition.nozzleResolution);
    d.nNozzleMaskCount = 2;
    d.nEmptyPathLength = shape.bidirectional ? 0 : 50;
    d.nAdditionalPrintingTime = shape.passes >= 12 ? 2 : 0;
    Add(list, std::move(d));
  }
}

// Makes a plain and a feathered mask for each mode. It reads the finished mode list, and looks up
// the direction in kModeShapes by the same index.
std::vector<PassMaskData> BuildPassMasks(const VariantDefinition& definition, const RecordArray<ModeInfo>& modes) {
  constexpr int kSize = 48;  // divisible by every pass count in use
  std::vector<PassMaskData> masks;
  for (const ModeInfo& mode : modes) {
    const int passes = mode.nPassesPerLine;
    for (int feathered = 0; feathered < 2; ++feathered) {
      PassMaskData mask;
      // Mode 4 gets masks 8 (plain) and 9 (feathered). BuildMedium works out nPassmaskIndex with
      // the same formula, so the two must change together.
      mask.index = mode.nModeIndex * 2 + feathered;
      mask.name = mode.strModeName + (feathered ? " Feather" : "");
      mask.passes = passes;
      mask.bidirectional = kModeShapes[mode.nModeIndex].bidirectional;
      mask.feathered = feathered != 0;
      mask.width = kSize;
      mask.height = kSize;
      mask.passOfCell.resize(kSize * kSize);
      // Seeding by mask index gives each mask its own stream, so the shuffle of one mask does not
      // depend on how many values another one drew.
      Prng prng = Prng::ForName(definition.name + "/passmask", static_cast<uint64_t>(mask.index));
      for (int y = 0; y < kSize; ++y) {
        for (int block = 0; block < kSize / passes; ++block) {
          // Every run of `passes` cells in a row holds each pass once: a diagonal order for the
          // plain masks, a shuffled one for the feathered masks.
          std::vector<uint8_t> order(static_cast<size_t>(passes));
          // Each row shifts the sequence by three. With 4 passes, row 0 reads 0 1 2 3, row 1 reads
          // 3 0 1 2 and row 2 reads 2 3 0 1.
          for (int p = 0; p < passes; ++p) order[p] = static_cast<uint8_t>((p + 3 * y) % passes);
          if (feathered) {
            // A Fisher-Yates shuffle from the end. It only swaps entries, so the run still holds
            // each pass once, and the range includes i so that an entry can also stay where it is.
            for (int i = passes - 1; i > 0; --i) std::swap(order[i], order[prng.Between(0, i)]);
          }
          // Cells are stored row by row. The blocks fill a row without a gap because the pass
          // count divides kSize.
          for (int p = 0; p < passes; ++p) mask.passOfCell[static_cast<size_t>(y * kSize + block * passes + p)] = order[p];
        }
      }
      masks.push_back(std::move(mask));
    }
  }
  return masks;
}

// Separation types of the delivered documents; neither carries an output table.
constexpr int32_t kDirect = 0;
// ChannelCoverage looks for this type to learn that an input channel is printed with two inks.
constexpr int32_t kLightDarkSplit = 3;

// Names the input channel after the ink that receives it, which is right when channel and ink are
// the same colour. SplitTable corrects the name afterwards.
SeparationTable Table(int32_t input, double start, double peak, double max, double end, double endMax, int32_t type, Ink ink) {
  SeparationTable table;
  table.nInputChannelNum = input;
  table.dStart = start;
  table.dPeak = peak;
  table.dMax = max;
  table.dEnd = end;
  table.dEndMax = endMax;
  table.eType = type;
  table.strInputChannel = InkDefinitionOf(ink).shortName;
  table.nInkIndex = ink;
  table.nHeadCount = 1;
  return table;
}

// A straight ramp over the full range for one ink. Only the peak varies: 1.0 for normal
// separations, 0.85 for high density.
SeparationTable DirectTable(int32_t input, Ink ink, double peak) { return Table(input, 0.0, peak, 1.0, 1.0, 1.0, kDirect, ink); }

// A table of the input channel `input`, named by its dark ink, that gives `ink` its share of the channel.
SeparationTable SplitTable(int32_t input, Ink dark, Ink ink, double start, double peak, double max, double end, double endMax) {
  // Table has just named the channel after the receiving ink. For light cyan the name must go back
  // to cyan, the channel it is fed from, while nInkIndex stays on light cyan.
  SeparationTable table = Table(input, start, peak, max, end, endMax, kLightDarkSplit, ink);
  table.strInputChannel = InkDefinitionOf(dark).shortName;
  return table;
}

SeparationInfo Separation(int32_t index, const Localized& name, const std::string& inkLimitFile, std::vector<SeparationTable> tables,
                          std::initializer_list<int32_t> inputInks) {
  SeparationInfo separation;
  separation.nSeparationIndex = index;
  separation.strSeparationName = name;
  // Counts tables, not input channels: the light ink separation has four inputs but six outputs,
  // since C and M each have two tables. Must be read before the loop below moves the tables out.
  separation.nOutputChannel = static_cast<int32_t>(tables.size());
  for (SeparationTable& table : tables) Add(separation.aSeparationTableList, std::move(table));
  // Each separation uses the chart set of its own number, and BuildPrintCharts creates one set per
  // separation under that number.
  separation.nPrintChartFileInfoIndex = index;
  separation.strInkLimitTableFile = inkLimitFile;
  // The position in this list is the input channel number. Its size, 4 or 6, is also how
  // BuildPrintCharts and BuildMedium tell the two kinds of separation apart.
  separation.anInputChannelInkIndexList = ListOf<int32_t>(inputInks);
  return separation;
}

void BuildSeparations(const VariantDefinition& definition, RecordArray<SeparationInfo>& list) {
  // Variants without light inks get two separations and the others three. The numbers passed to
  // Separation are those the recipes use, and they must match the list positions because
  // BuildMedium looks a separation up by position.
  if (!definition.sevenColour) {
    std::vector<SeparationTable> standard, dense;
    for (int32_t channel = 0; channel < 4; ++channel) {
      // The cast works because the inks C, M, Y and K have the numbers 0 to 3, the same as their
      // input channels.
      standard.push_back(DirectTable(channel, static_cast<Ink>(channel), 1.0));
      dense.push_back(DirectTable(channel, static_cast<Ink>(channel), 0.85));
    }
    Add(list, Separation(0, SameInAll("CMYK"), definition.code + "_CMYK.ilt", standard, {InkC, InkM, InkY, InkK}));
    Add(list, Separation(1, HighDensity(), definition.code + "_CMYK_HD.ilt", dense, {InkC, InkM, InkY, InkK}));
    return;
  }
  // The light inks take the highlights of C and M: type 3 splits one input channel over two inks.
  const std::vector<SeparationTable> split = {
      SplitTable(0, InkC, InkC, 0.180, 1.000, 1.000, 1.000, 1.000), SplitTable(0, InkC, InkLc, 0.000, 0.350, 0.850, 0.700, 0.300),
      SplitTable(1, InkM, InkM, 0.180, 1.000, 1.000, 1.000, 1.000), SplitTable(1, InkM, InkLm, 0.000, 0.350, 0.850, 0.700, 0.300),
      DirectTable(2, InkY, 1.0),                                    DirectTable(3, InkK, 1.0)};
  std::vector<SeparationTable> plain, six;
  for (int32_t channel = 0; channel < 4; ++channel) plain.push_back(DirectTable(channel, static_cast<Ink>(channel), 1.0));
  // Input channels 4 and 5 are the light inks. This order has to agree with the ink list passed
  // for separation 2 below.
  const Ink sixInks[] = {InkC, InkM, InkY, InkK, InkLc, InkLm};
  for (int32_t channel = 0; channel < 6; ++channel) six.push_back(DirectTable(channel, sixInks[channel], 1.0));
  const Localized sixName = JoinWithPlus({SameInAll("CMYK"), InkDefinitionOf(InkLc).name, InkDefinitionOf(InkLm).name});
  Add(list, Separation(0, LightInksAutomatic(), definition.code + "_CMYK_LIGHT.ilt", split, {InkC, InkM, InkY, InkK}));
  Add(list, Separation(1, SameInAll("CMYK"), definition.code + "_CMYK.ilt", plain, {InkC, InkM, InkY, InkK}));
  Add(list, Separation(2, sixName, definition.code + "_CMYKLCLM.ilt", six, {InkC, InkM, InkY, InkK, InkLc, InkLm}));
}

// The extra last entry has the index resolutions.size(), and BuildMedium picks it for recipes with
// screen 8. All other recipes use the entry of their resolution.
void BuildVControls(const VariantDefinition& definition, Prng& prng, RecordArray<VControlPoint>& list) {
  // One per resolution, and one more for the amplitude-modulated screens. Values of 0 and 1 are
  // fixed; the others vary a little.
  for (size_t i = 0; i <= definition.resolutions.size(); ++i) {
    // Moves the peaks of the small and medium dots up by 0.02 per entry: entry 2 starts from 0.290
    // and 0.590 before the variation.
    const double shift = 0.02 * static_cast<double>(i);
    // Fixed values skip the generator. Changing a base from 0 or 1 to something else therefore
    // adds a draw and alters all values drawn after it.
    const auto vary = [&prng](double base) { return base == 0.0 || base == 1.0 ? base : Round3(base + prng.Uniform(-0.01, 0.01)); };
    VControlPoint d;
    d.nVControlIndex = static_cast<int32_t>(i);
    d.dSmallStart = vary(0.000);
    d.dSmallPeak = vary(0.250 + shift);
    d.dSmallMax = vary(0.507);
    d.dSmallEnd = vary(0.800);
    d.dSmallEndMax = vary(1.000);
    d.dMediumStart = vary(0.200);
    d.dMediumPeak = vary(0.550 + shift);
    d.dMediumMax = vary(0.750);
    d.dMediumEnd = vary(0.950);
    d.dMediumEndMax = vary(1.000);
    d.dLargeStart = vary(0.450);
    d.dLargePeak = vary(0.850);
    d.dLargeMax = vary(1.000);
    d.dLargeEnd = vary(1.000);
    d.dLargeEndMax = vary(1.000);
    Add(list, d);
  }
}

// BuildMedium chooses patterns modulo 6, so the count here and the divisor there belong together.
// Index 0 refers to the file ending in _FM1.
void BuildPatterns(const VariantDefinition& definition, RecordArray<PatternInfo>& list) {
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t size = i < 4 ? 256 : 128;
    Add(list, PatternInfo{i, size, size, definition.code + "_FM" + std::to_string(i + 1) + ".pat"});
  }
}

deviceseries::CommandSet BuildCommands() {
  // Kept as a string of its own because a hexadecimal escape takes in every hex digit that
  // follows: in "\x1BE" the E would become part of the number.
  const std::string esc = "\x1B";
  // The Universal Exit Language sequence, which returns the printer to PJL. It has to come before
  // each @PJL command that follows print data.
  const std::string uel = esc + "%-12345X";
  const std::string crlf = "\r\n";
  deviceseries::CommandSet commands;
  commands.strInitialize = uel + "@PJL JOB NAME=\"DURAVIX\"" + crlf + "@PJL ENTER LANGUAGE=DRXRTL" + crlf;
  commands.strPrintHeader = esc + "E" + esc + "*t720R" + esc + "*r0F" + esc + "*r1A";
  // Undoes the header and the initialisation in reverse: ends the raster, resets, leaves the print
  // language and then closes the job.
  commands.strPrintTailer = esc + "*rC" + esc + "E" + uel + "@PJL EOJ" + crlf + uel;
  commands.strCutHeader = uel + "@PJL SET CUTTER=ON" + crlf;
  commands.strCutTailer = uel;
  commands.strPageFeed = esc + "&l0H" + "\x0C";
  commands.strPageRewind = esc + "&l-2H";
  commands.strSheetCut = esc + "&l1C";
  commands.strCancel = std::string("\x18") + esc + "E" + uel + "@PJL RESET" + crlf;
  return commands;
}

void BuildPrintCharts(const VariantDefinition& definition, const RecordArray<SeparationInfo>& separations,
                      RecordArray<PrintChartFileInfoSet>& list) {
  for (const SeparationInfo& separation : separations) {
    // The index at the end keeps the file names apart when two separations both take CMYK, as in
    // _CMYK_0 and _CMYK_1.
    const std::string stem = definition.code + "_" + (separation.anInputChannelInkIndexList.GetSize() == 6 ? "CMYKLCLM" : "CMYK") +
                             "_" + std::to_string(separation.nSeparationIndex);
    Add(list, PrintChartFileInfoSet{separation.nPrintChartFileInfoIndex, stem + "_Calibration.tif", stem + "_InkLimit.tif",
                                    stem + "_TestPrint.tif"});
  }
}

void BuildInkVolumes(const VariantDefinition& definition, RecordArray<InkVolumeInfo>& list) {
  // Scales the base volumes by head type: 6, 12 and 18 become "4.80,9.60,14.40" for E4 and
  // "7.20,14.40,21.60" for E3.
  const double scale = definition.headType == "E4" ? 0.8 : (definition.headType == "E3" ? 1.2 : 1.0);
  // The drop volumes of one dot size set, in picolitres: "6.00,12.00,18.00".
  const auto volume = [scale](std::initializer_list<double> drops) {
    std::string text;
    for (double drop : drops) {
      if (!text.empty()) text += ",";
      text += xmlio::FormatReal(drop * scale, 2);
    }
    return text;
  };
  // The record numbers are the nInkVolumeIndex values of BuildModes. Drops get smaller as the
  // number rises, so modes with more passes lay down finer dots.
  Add(list, InkVolumeInfo{0, ListOf<std::string>({volume({12.0}), volume({6.0, 12.0, 18.0}), volume({5.5, 11.0, 16.5}),
                                                  volume({12.5}), volume({6.5, 13.0, 19.5})})});
  Add(list, InkVolumeInfo{1, ListOf<std::string>({volume({7.0}), volume({3.5, 7.0, 12.0}), volume({3.0, 6.5, 11.0}),
                                                  volume({3.5, 7.5, 12.5}), volume({7.5}), volume({3.2, 6.8, 11.5})})});
  Add(list, InkVolumeInfo{2, ListOf<std::string>({volume({5.0}), volume({2.5, 5.0, 8.5}), volume({2.2, 4.6, 8.0}),
                                                  volume({2.8, 5.5, 9.0}), volume({5.5}), volume({2.4, 4.8, 8.2})})});
}

// One print configuration a medium may get.
struct Recipe {
  // Quality level, 1 to 4.
  int level;
  // Index into the variant's resolutions. BuildMedium lowers it to the last one when the variant
  // has fewer.
  int resolution;
  // Index into kModeShapes.
  int mode;
  bool feathered;
  // Indexes into the variant's ink configurations. Unlike the resolution they are not clipped, so
  // each must exist.
  std::vector<int> configs;
  int separation;
  // With 8 a medium gets line screens with angles; any other value gets FM patterns.
  int screen;
};

// The order counts as well as the content: BuildMedium singles out recipes by position (9 and 11),
// and the first visible one of a level becomes the recommended one. Insert new recipes with that
// in mind.
std::vector<Recipe> Recipes(const VariantDefinition& definition) {
  if (definition.sevenColour) {
    // Ink configurations: 0 CMYK, 1 + light inks, 2 + light inks + white, 3 + white.
    // Separations: 0 CMYK with automatic light inks, 1 CMYK, 2 six channels.
    return {
        {1, 0, 0, false, {0, 3}, 1, 1}, {1, 1, 1, false, {1, 2}, 0, 1}, {2, 1, 3, true, {1, 2}, 0, 1},
        {2, 2, 3, false, {0, 3}, 1, 1}, {2, 2, 4, true, {1, 2}, 2, 1}, {3, 3, 4, true, {1, 2}, 0, 1},
        {3, 3, 5, true, {1, 2}, 2, 1},  {3, 3, 4, false, {0, 3}, 1, 8}, {4, 4, 6, true, {1, 2}, 2, 1},
        {4, 4, 7, true, {1}, 2, 1},     {4, 3, 6, true, {1, 2}, 0, 8},  {2, 1, 2, false, {0}, 1, 1},
    };
  }
  // Ink configurations: 0 CMYK, 1 + white, 2 + white + varnish (E3: CMYK x2), 3 + varnish (E3: none).
  // Separations: 0 CMYK, 1 CMYK high density.
  const int last = static_cast<int>(definition.configs.size()) - 1;
  // Configuration 2 is used without a test, so these variants need at least three configurations.
  // The last but one recipe takes configuration 3 where there are four and falls back to 1 where
  // there are three.
  return {
      {1, 0, 0, false, {0, 1}, 0, 1}, {1, 1, 1, false, {0, 1}, 0, 1}, {2, 1, 3, true, {0, 1}, 0, 1},
      {2, 2, 3, false, {0, 1}, 0, 1}, {2, 2, 4, true, {2}, 0, 1},     {3, 3, 4, true, {0, 1}, 0, 1},
      {3, 3, 5, true, {0, 1}, 1, 1},  {3, 3, 4, false, {0, 1}, 0, 8}, {4, 4, 6, true, {0, 1}, 1, 1},
      {4, 4, 7, true, {0}, 1, 1},     {4, 3, 6, true, {std::min(3, last) == 3 ? 3 : 1}, 0, 1},
      {2, 1, 2, false, {0}, 0, 1},
  };
}

// Coverage of the model's channels for one input channel of a separation at value v.
Coverage ChannelCoverage(const SeparationInfo& separation, int32_t input, double v) {
  Coverage coverage{};
  const int32_t ink = separation.anInputChannelInkIndexList[input];
  // A single table of the split type for this input is enough to treat the channel as shared
  // between a dark and a light ink.
  const bool split = std::any_of(separation.aSeparationTableList.begin(), separation.aSeparationTableList.end(),
                                 [input](const SeparationTable& t) { return t.nInputChannelNum == input && t.eType == kLightDarkSplit; });
  if (split) {
    // The light ink climbs to 0.85 at v = 0.35 and then falls to 0.3 at v = 1; at v = 0.675 it is
    // 0.575. The turning points repeat the numbers of the split tables in BuildSeparations, so
    // change both together.
    const double light = v < 0.35 ? v / 0.35 * 0.85 : std::max(0.3, 0.85 - (v - 0.35) / 0.65 * 0.55);
    // The dark ink sets in at 0.18 and reaches full coverage at v = 1; at v = 0.59 it is 0.41 /
    // 0.82 = 0.5.
    const double dark = v < 0.18 ? 0.0 : (v - 0.18) / 0.82;
    // Only cyan and magenta are split, so an ink other than cyan means magenta: model channels 1
    // and 5 instead of 0 and 4.
    coverage[ink == InkC ? 0 : 1] = dark;
    coverage[ink == InkC ? 4 : 5] = light;
    return coverage;
  }
  coverage[static_cast<size_t>(ink)] = v;  // C, M, Y, K, Lc, Lm are channels 0..5 of the model
  return coverage;
}

// Simulates measuring a ramp of 21 patches for one input channel, from bare medium to full value.
// It draws the output limit first and then four values per step, and the channels of a permission
// set share the generator, so their order affects the numbers.
CalibrationInfo Calibrate(const PrinterModel& model, const SeparationInfo& separation, int32_t input, Prng& prng) {
  CalibrationInfo d;
  // The inks C, M, Y, K, Lc, Lm have the ink indexes 0 to 5, which are also the model's channels.
  const int32_t ink = separation.anInputChannelInkIndexList[input];
  d.nOutputLimit = prng.Between(92, 100);
  double previous = 0.0;  // the density of the step before, kept rising
  for (int step = 0; step <= 20; ++step) {
    const double v = step / 20.0;
    const Coverage coverage = ChannelCoverage(separation, input, v);
    double density = Round3(model.Density(coverage, ink) + prng.Uniform(-0.002, 0.002));
    // The noise could make a step equal to or lower than the one before. The ramp must rise by at
    // least 0.001: after 1.200, a reading of 1.199 is stored as 1.201.
    if (step > 0) density = std::max(density, previous + 0.001);
    // Rounded again because adding 0.001 can leave a binary remainder, which would otherwise build
    // up from step to step.
    previous = Round3(density);
    d.density[static_cast<size_t>(step)] = static_cast<float>(previous);
    // Absolute colour, so step 0 shows the medium's own white instead of L* 100.
    const Lab lab = model.ToLabAbsolute(coverage);
    deviceseries::LabValue& measured = d.lab[static_cast<size_t>(step)];
    measured.l = static_cast<float>(Round3(lab.L + prng.Uniform(-0.15, 0.15)));
    measured.a = static_cast<float>(Round3(lab.a + prng.Uniform(-0.15, 0.15)));
    measured.b = static_cast<float>(Round3(lab.b + prng.Uniform(-0.15, 0.15)));
  }
  return d;
}

// Gives the first profile that matches in ink set, medium and both resolution values, or nullptr.
// The result points into the list from Profiles(), which has to outlive its use.
const ProfileDefinition* FindProfile(const std::string& inkSet, const std::string& medium, const Resolution& resolution) {
  for (const ProfileDefinition& profile : Profiles()) {
    if (profile.inkSet == inkSet && profile.medium == medium && profile.resolution.scan == resolution.scan &&
        profile.resolution.feed == resolution.feed) {
      return &profile;
    }
  }
  return nullptr;
}

// Builds one medium in two passes: first the permission sets from the recipes, then the quality
// levels that group them and choose the recommended ones. `description` must already hold its
// models, resolutions and separations; `position` only adds variety between media.
MediaInfo BuildMedium(const VariantDefinition& definition, const DeviceSeriesModel& description, const std::string& english,
                      int position) {
  const MediumDefinition& medium = MediumByName(english);
  const bool rigid = medium.kind == MediaKind::Rigid;
  // Decided by the English name. The flag hides the draft level, raises the default level to 3 and
  // switches on density calibration.
  const bool photo = english.find("Photo") != std::string::npos || english == "Canvas";
  Prng prng = Prng::ForName(definition.name + "/medium/" + english);
  MediaInfo d;
  d.strMediaName = medium.name;

  const InkSetDefinition& inkSet = InkSetByFolder(definition.inkSet);
  const int32_t resolutions = description.aResolutionInfoList.GetSize();
  int32_t permissionIndex = 1;
  // Runs parallel to d.aPermissionSetList. It is needed because skipped recipes make the position
  // of a set differ from that of its recipe.
  std::vector<int> levels;  // the quality level of each permission set
  const std::vector<Recipe> recipes = Recipes(definition);
  for (size_t r = 0; r < recipes.size(); ++r) {
    const Recipe& recipe = recipes[r];
    // Rigid media skip the 360 dpi draft; every medium keeps at least ten configurations.
    if (rigid && recipe.resolution == 0) continue;
    // Media 1, 4, 7 and so on leave out recipe 9. Together with the draft skipped above, this
    // takes at most two of the twelve recipes.
    if ((position % 3 == 1) && r == 9) continue;
    PermissionSet p;
    levels.push_back(recipe.level);
    // Counts only the sets that are kept, so the numbers run from 1 without gaps. They also seed
    // the measurements below, so skipping a recipe changes the readings of those after it.
    p.nPermissionIndex = permissionIndex++;
    for (int config : recipe.configs) Add(p.anInkConfigIndexList, config);
    // A variant with four resolutions has no index 4, so its recipes for that index use index 3.
    p.nResolutionIndex = std::min(recipe.resolution, resolutions - 1);
    p.nModeIndex = recipe.mode;
    const ModeShape& mode = kModeShapes[p.nModeIndex];
    p.nPassmaskIndex = p.nModeIndex * 2 + (recipe.feathered ? 1 : 0);
    p.eDirection = 65537;  // direction 1, both directions allowed
    p.eScreen = recipe.screen;
    p.nSeparationIndex = recipe.separation;
    const SeparationInfo& separation = description.aSeparationInfoList[p.nSeparationIndex];
    const int32_t channels = separation.anInputChannelInkIndexList.GetSize();
    if (p.eScreen == 8) {
      p.screenOption.bUseCustomSetting = (position % 2) == 0;
      p.screenOption.nLineCount = 60 + 10 * (position % 4);
      p.screenOption.eDotShape = 1 + position % 2;
      // One angle per input channel. The light inks in places 5 and 6 reuse the angles of cyan and
      // magenta.
      p.screenOption.flDegrees = channels == 6 ? ListOf<float>({15.0f, 75.0f, 0.0f, 45.0f, 15.0f, 75.0f})
                                               : ListOf<float>({15.0f, 75.0f, 0.0f, 45.0f});
      Add(p.anVControlIndexList, resolutions);
    } else {
      Add(p.anVControlIndexList, p.nResolutionIndex);
      // Starts at a different pattern for each resolution: index 3 with four channels gives 3, 4,
      // 5, 0. With at most six channels, no pattern occurs twice in a set.
      for (int32_t channel = 0; channel < channels; ++channel) Add(p.anFMPatternIndexList, (channel + p.nResolutionIndex) % 6);
    }
    const Resolution& resolution = definition.resolutions[static_cast<size_t>(p.nResolutionIndex)];
    const PrinterModel model(inkSet, medium, resolution);
    Prng measurement = Prng::ForName(definition.name + "/calibration/" + english, static_cast<uint64_t>(p.nPermissionIndex));
    for (int32_t input = 0; input < channels; ++input) Add(p.aCalibrationInfoList, Calibrate(model, separation, input, measurement));
    // Finer resolutions lose 20 points and four-channel separations 10. A medium with a limit of
    // 300, printed at 720 x 1440 through four channels, gets 300 - 20 - 10 = 270.
    p.nInkLimit = medium.inkLimit - (resolution.scan * resolution.feed > 720 * 1080 ? 20 : 0) - (channels == 6 ? 0 : 10);
    // Six-channel separations get no profile name. For the others the name stays empty when the
    // catalogue has no profile for this combination.
    if (channels == 4) {
      if (const ProfileDefinition* profile = FindProfile(definition.inkSet, english, resolution)) p.strPrinterProfile = profile->FileName();
    }
    // Reads the first model, so a variant needs at least one. Which one is read makes no
    // difference, as the maximum depends only on the head type.
    p.nScanSpeed = std::clamp(1100 - 50 * mode.passes, 250, description.aModelInfoList[0].nMaximumScanSpeed);
    if (!mode.bidirectional) p.nScanSpeed = p.nScanSpeed * 4 / 5;
    p.nFeedSpeed = std::clamp(40 - 2 * mode.passes, 1, 50);
    // Refers to the recipe's position, not to the permission number. On rigid media the last
    // recipe is kept but hidden, so it is still listed under its level and cannot be recommended.
    p.bVisiblePermission = !(rigid && r == 11);
    p.bRecommended = false;
    p.nRealPassCount = mode.passes;
    Add(d.aPermissionSetList, std::move(p));
  }
  // Quality levels: each lists its permission sets; the first visible set of a level is recommended.
  for (int level = 1; level <= 4; ++level) {
    QualityInfo q;
    q.nQualityLevel = level;
    q.strQualityName = QualityNames()[static_cast<size_t>(level - 1)];
    bool recommended = false;
    for (int32_t i = 0; i < d.aPermissionSetList.GetSize(); ++i) {
      if (levels[static_cast<size_t>(i)] != level) continue;
      // A reference, so that the recommendation is stored in the list itself.
      PermissionSet& p = d.aPermissionSetList[i];
      if (p.bVisiblePermission && !recommended) p.bRecommended = recommended = true;
      Add(q.anPermissionIndexList, p.nPermissionIndex);
    }
    // A level without permission sets gets no record, so code that reads the list should go by
    // nQualityLevel and not by position.
    if (q.anPermissionIndexList.GetSize() == 0) continue;
    // Photo media hide the draft level.
    q.bVisibleQuality = !(photo && level == 1);
    Add(d.aQualityInfoList, std::move(q));
  }
  d.nDefaultLevel = photo ? 3 : 2;
  // The value is 0 for rigid media and 10 to 40 in steps of 5 for others. Rigid media draw nothing
  // here, so the two kinds move through the medium's stream differently.
  d.nDryTime = rigid ? 0 : prng.Between(2, 8) * 5;
  d.nVacuumPower = rigid ? prng.Between(16, 20) * 5 : prng.Between(8, 14) * 5;
  d.eHeadHeight = medium.thicknessMm < 0.5 ? 0 : (medium.thicknessMm < 3.5 ? 1 : 2);
  for (const ModelInfo& model : description.aModelInfoList) {
    // One entry per model, in model order. Only roll models with flexible media get a value, as
    // there is no roll feed to correct otherwise.
    Add(d.aflFeedCalibration, static_cast<float>(model.dMaxLength > 0.0 || rigid ? 0.0 : Round3(prng.Uniform(-0.3, 0.3))));
  }
  d.nPreHeater = rigid ? 0 : 35;
  d.nPrintHeater = rigid ? 0 : 40;
  d.nDryHeater = 0;
  d.nCutCount = rigid ? 0 : 1;
  d.nCutVelocity = rigid ? 0 : 20;
  d.nCutForce = rigid ? 0 : 50 + 10 * prng.Between(0, 8);
  d.flCutOffset = 0.25f;
  // Drawn from the generator and not from the clock, so repeated runs give the same data. Days
  // stop at 28 to be valid in every month.
  d.TimeStamp.year = static_cast<uint16_t>(prng.Between(2019, 2021));
  d.TimeStamp.month = static_cast<uint8_t>(prng.Between(1, 12));
  d.TimeStamp.day = static_cast<uint8_t>(prng.Between(1, 28));
  d.TimeStamp.hour = static_cast<uint8_t>(prng.Between(8, 18));
  d.TimeStamp.minute = static_cast<uint8_t>(prng.Between(0, 59));
  d.TimeStamp.second = static_cast<uint8_t>(prng.Between(0, 59));
  d.TimeStamp.ms = 0;
  d.bVisibleMedia = true;
  d.bCuttingMedia = !rigid;
  d.bUpdateNeeded = false;
  d.nInputRoute = rigid ? 1 : 0;
  // The switches follow from the temperatures above, so setting a heater to 0 also turns it off.
  d.bPreHeaterEnable = d.nPreHeater > 0;
  d.bPrinterHeaterEnable = d.nPrintHeater > 0;
  d.bDrierEnable = d.nDryHeater > 0;
  // Compares whole English names, so a medium renamed in the catalogue loses this attribute
  // without an error. Transparency is tested before rigidity below, which gives a medium that is
  // both the value 2.
  const bool transparent = english == "Clear Vinyl" || english == "Backlit Film" || english == "Glass" ||
                           english == "Polycarbonate" || english == "Perforated Window Film";
  d.nMediaAttribute = transparent ? 2 : (rigid ? 1 : 0);
  d.bHideUnrecommendedMode = 1;
  d.flNormalCutForceRange = 0.5f;
  d.flDeepCutForceRange = 50.0f;
  d.nDeepCutForce = 170;
  d.nOverPrintCount = english == "Backlit Film" ? 2 : 1;
  d.bUseDensityCalibration = photo;
  return d;
}

}  // namespace

// Runs the builders in the order their inputs require: separations before print charts, modes
// before pass masks, and the tables before the media. An exception from any of them leaves no
// partial result for the caller.
VariantData BuildVariant(const VariantDefinition& definition) {
  VariantData v;
  // Stores only a pointer, so the definition must outlive the returned data.
  v.definition = &definition;
  DeviceSeriesModel& d = v.description;
  Prng prng = Prng::ForName(definition.name);
  // Must stay ahead of BuildVControls: both draw from `prng`, and swapping them would change the
  // values of both.
  BuildModels(definition, prng, d.aModelInfoList);
  BuildInks(definition, d.aInkInfoList);
  BuildInkConfigs(definition, d.aInkConfigInfoList);
  BuildResolutions(definition, d.aResolutionInfoList);
  BuildModes(definition, d.aModeInfoList);
  BuildSeparations(definition, d.aSeparationInfoList);
  BuildVControls(definition, prng, d.aVControlPointList);
  BuildPatterns(definition, d.aPatternInfoList);
  d.commandSet = BuildCommands();
  BuildPrintCharts(definition, d.aSeparationInfoList, d.aPrintChartFileInfoSetList);
  BuildInkVolumes(definition, d.aInkVolumeInfoList);
  d.strFirmwareDownloadURL = FirmwareUrls();
  v.passMasks = BuildPassMasks(definition, d.aModeInfoList);
  for (size_t i = 0; i < definition.media.size(); ++i) {
    // BuildMedium reads `d` and returns before the result is added, so each medium sees complete
    // tables. Its position i varies the screen settings and the choice of recipes, so reordering
    // the media changes more than their order.
    Add(d.aMediaInfoList, BuildMedium(definition, d, definition.media[i], static_cast<int>(i)));
  }
  return v;
}

}  // namespace payloadgen
