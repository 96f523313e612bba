#include "Variant.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Prng.h"
#include "XmlOut.h"

namespace payloadgen {

namespace {

// Quality levels of the media, with their names in the thirteen languages.
const std::array<Localized, 4>& QualityNames() {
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

const Localized& HighDensity() {
  static const Localized name = {"CMYK (high density)",    "CMYK（高浓度）",           "CMYK（高濃度）",
                                 "CMYK (haute densité)",   "CMYK (hohe Dichte)",       "CMYK (alta densità)",
                                 "CMYK（高濃度）",         "CMYK (고농도)",            "CMYK (alta densidade)",
                                 "CMYK (alta densidad)",   "CMYK (высокая плотность)", "CMYK (yüksek yoğunluk)",
                                 "CMYK (كثافة عالية)"};
  return name;
}

double Round3(double value) { return std::round(value * 1000.0) / 1000.0; }

std::string HexDigits(Prng& prng, int count) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < count; ++i) text += kHex[prng.Next() & 15];
  return text;
}

// Head channels of one model: each colour slot of the variant, repeated per head of that colour.
std::vector<Ink> ModelSlots(const VariantDefinition& definition, const ModelDefinition& model) {
  std::vector<Ink> slots;
  for (int copy = 0; copy < model.headsPerColour; ++copy) {
    for (Ink ink : definition.slots) slots.push_back(ink);
  }
  return slots;
}

SlotList EmptySlots() {
  SlotList slots;
  slots.fill(-1);
  return slots;
}

std::vector<ModelData> BuildModels(const VariantDefinition& definition, Prng& prng) {
  std::vector<ModelData> models;
  for (const ModelDefinition& model : definition.models) {
    ModelData d;
    const bool flatbed = model.lengthMm > 0.0;
    d.longName = definition.name + " " + model.number;
    d.mibName = "DRX-" + definition.code.substr(3) + "-" + model.number;
    d.folderName = kFamilyFolder;
    d.maxWidth = model.widthMm;
    d.maxLength = model.lengthMm;
    const std::vector<Ink> slots = ModelSlots(definition, model);
    d.headNum = static_cast<int>((slots.size() + 1) / 2);  // two channels per head
    d.headPosition = EmptySlots();
    d.defaultInk = EmptySlots();
    for (size_t i = 0; i < slots.size(); ++i) {
      d.headPosition[i] = static_cast<int>(i / 2);
      d.defaultInk[i] = slots[i];
    }
    d.cutFeature = false;
    d.heaterFeature = flatbed ? 0 : 1;
    d.headHeightMask = 7;
    d.staticStatus = "1000:Ready;1001:Printing;1002:Paused;1003:Cleaning;2001:Cover open;2002:Ink low;"
                     "2003:Ink end;3001:UV lamp error;3002:Head temperature error";
    d.staticExtraStatus = flatbed ? "4001:Vacuum table off;4002:Origin sensor" : "";
    d.activeStatus = "@PJL INFO STATUS";
    d.ppdFile = definition.code + ".PPD";
    d.cropMargin = 5.0;
    d.cropSize = 0.5;
    d.pageSpace = flatbed ? 0.0 : 10.0;
    d.leftMargin = 5.0;
    d.rightMargin = 5.0;
    d.topMargin = flatbed ? 5.0 : 0.0;
    d.bottomMargin = flatbed ? 5.0 : 0.0;
    d.bmpFile = std::string(kFamilyFolder) + ".bmp";
    d.maxCutSpeed = 60;
    d.extension = HexDigits(prng, 260);
    d.minPageInterval = 0;
    d.maxPageInterval = flatbed ? 0 : 200;
    d.minScanSpeed = 250;
    d.maxScanSpeed = definition.headType == "E4" ? 1200 : 1000;
    d.minFeedSpeed = 1;
    d.maxFeedSpeed = 50;
    d.minPreHeater = 30;
    d.maxPreHeater = 45;
    d.minHeater = 30;
    d.maxHeater = 45;
    d.minDrier = 0;
    d.maxDrier = 0;
    d.minFeedCalibration = -2.0;
    d.maxFeedCalibration = 2.0;
    d.minCutForce = 30;
    d.maxCutForce = 300;
    d.maxCutOffset = 1.5;
    d.getMethodType = 1;
    d.scanSpeedType = 1;
    d.dllName = "DrxV3Io.dll";
    d.driverName = "Duravix v3 Series";
    d.requiredFirmware = definition.requiredFirmware;
    d.recommendedFirmware = definition.recommendedFirmware;
    d.nozzleCount = definition.nozzles;
    d.nozzleResolution = definition.nozzleResolution;
    d.minReturnScanSpeed = 1000;
    d.maxReturnScanSpeed = flatbed ? 1200 : 1500;
    d.overlapCut = false;
    d.uvLampCount = 2;
    d.hBridge = flatbed;
    d.halfCutFeature = false;
    models.push_back(d);
  }
  return models;
}

std::vector<InkData> BuildInks(const VariantDefinition& definition) {
  std::vector<Ink> inks = definition.slots;
  std::sort(inks.begin(), inks.end());
  std::vector<InkData> list;
  for (Ink ink : inks) {
    const InkDefinition& s = InkDefinitionOf(ink);
    list.push_back({static_cast<int>(ink), s.name, s.shortName, s.light, s.dark, s.price, s.capacity});
  }
  return list;
}

std::vector<InkConfigData> BuildInkConfigs(const VariantDefinition& definition) {
  std::vector<InkConfigData> list;
  for (size_t i = 0; i < definition.configs.size(); ++i) {
    const InkConfigDefinition& config = definition.configs[i];
    InkConfigData d{static_cast<int>(i), config.name, definition.inkSet, EmptySlots()};
    const bool doubled = config.name[0] == "CMYK x2";
    const size_t copies = doubled ? 2 : 1;
    for (size_t copy = 0; copy < copies; ++copy) {
      for (size_t slot = 0; slot < definition.slots.size(); ++slot) {
        const Ink ink = definition.slots[slot];
        if (std::find(config.inks.begin(), config.inks.end(), ink) != config.inks.end()) {
          d.inks[copy * definition.slots.size() + slot] = ink;
        }
      }
    }
    list.push_back(d);
  }
  return list;
}

std::vector<ResolutionData> BuildResolutions(const VariantDefinition& definition) {
  std::vector<ResolutionData> list;
  for (size_t i = 0; i < definition.resolutions.size(); ++i) {
    const Resolution& r = definition.resolutions[i];
    list.push_back({static_cast<int>(i),
                    SameInAll(std::to_string(r.scan) + " x " + std::to_string(r.feed) + " dpi"), r});
  }
  return list;
}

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

std::vector<ModeData> BuildModes(const VariantDefinition& definition) {
  struct Shape {
    int passes;
    bool bidirectional;
  };
  const Shape shapes[] = {{2, true}, {4, true}, {4, false}, {6, true}, {8, true}, {8, false}, {12, true}, {16, false}};
  std::vector<ModeData> list;
  SlotList inks = EmptySlots();
  for (size_t slot = 0; slot < definition.slots.size(); ++slot) inks[slot] = definition.slots[slot];
  int index = 0;
  for (const Shape& shape : shapes) {
    ModeData d;
    d.index = index++;
    d.name = std::to_string(shape.passes) + " Pass " + (shape.bidirectional ? "Bi-Dir" : "Uni-Dir");
    d.inkNum = static_cast<int>(definition.slots.size());
    d.inks = inks;
    const bool draft = shape.passes <= 2;
    d.bitsPerPixel = draft ? 1 : 2;
    d.dotType = draft ? 1 : 3;
    d.dotSize = draft ? "L" : (definition.headType == "E3" ? "ML" : "SML");
    d.inkVolumeIndex = draft ? 0 : (shape.passes < 8 ? 1 : 2);
    d.nozzleMask = NozzleMask(definition.nozzles, shape.passes);
    d.passes = shape.passes;
    d.bidirectional = shape.bidirectional;
    d.pjlOption = "PASS=" + std::to_string(shape.passes) + ";DIRECTION=" + (shape.bidirectional ? "BI" : "UNI") +
                  ";DOT=" + (draft ? "FIXED" : "VSD3");
    d.feedResolutionPerPass = definition.nozzleResolution;
    d.nozzleMaskCount = 2;
    d.emptyPathLength = shape.bidirectional ? 0 : 50;
    d.additionalPrintingTime = shape.passes >= 12 ? 2 : 0;
    list.push_back(d);
  }
  return list;
}

std::vector<PassMaskData> BuildPassMasks(const VariantDefinition& definition, const std::vector<ModeData>& modes) {
  constexpr int kSize = 48;  // divisible by every pass count in use
  std::vector<PassMaskData> masks;
  for (const ModeData& mode : modes) {
    for (int feathered = 0; feathered < 2; ++feathered) {
      PassMaskData mask;
      mask.index = mode.index * 2 + feathered;
      mask.name = mode.name + (feathered ? " Feather" : "");
      mask.passes = mode.passes;
      mask.bidirectional = mode.bidirectional;
      mask.feathered = feathered != 0;
      mask.width = kSize;
      mask.height = kSize;
      mask.passOfCell.resize(kSize * kSize);
      Prng prng = Prng::ForName(definition.name + "/passmask", static_cast<uint64_t>(mask.index));
      for (int y = 0; y < kSize; ++y) {
        for (int block = 0; block < kSize / mode.passes; ++block) {
          // Every run of `passes` cells in a row holds each pass once: a diagonal order for the
          // plain masks, a shuffled one for the feathered masks.
          std::vector<uint8_t> order(static_cast<size_t>(mode.passes));
          for (int p = 0; p < mode.passes; ++p) order[p] = static_cast<uint8_t>((p + 3 * y) % mode.passes);
          if (feathered) {
            for (int i = mode.passes - 1; i > 0; --i) std::swap(order[i], order[prng.Between(0, i)]);
          }
          for (int p = 0; p < mode.passes; ++p) {
            mask.passOfCell[static_cast<size_t>(y * kSize + block * mode.passes + p)] = order[p];
          }
        }
      }
      masks.push_back(std::move(mask));
    }
  }
  return masks;
}

SeparationTableData DirectTable(int input, Ink ink, double peak) {
  return {input, 0.0, peak, 1.0, 1.0, 1.0, 0, InkDefinitionOf(ink).shortName, static_cast<int>(ink), 1};
}

std::vector<SeparationData> BuildSeparations(const VariantDefinition& definition) {
  std::vector<SeparationData> list;
  const std::vector<int> cmyk = {InkC, InkM, InkY, InkK};
  if (!definition.sevenColour) {
    SeparationData standard{0, SameInAll("CMYK"), {}, 0, definition.code + "_CMYK.ilt", cmyk};
    SeparationData dense{1, HighDensity(), {}, 1, definition.code + "_CMYK_HD.ilt", cmyk};
    for (int channel = 0; channel < 4; ++channel) {
      standard.tables.push_back(DirectTable(channel, static_cast<Ink>(channel), 1.0));
      dense.tables.push_back(DirectTable(channel, static_cast<Ink>(channel), 0.85));
    }
    list.push_back(standard);
    list.push_back(dense);
    return list;
  }
  // The light inks take the highlights of C and M: type 3 splits one input channel over two inks.
  SeparationData split{0, LightInksAutomatic(), {}, 0, definition.code + "_CMYK_LIGHT.ilt", cmyk};
  split.tables.push_back({0, 0.180, 1.000, 1.000, 1.000, 1.000, 3, "C", InkC, 1});
  split.tables.push_back({0, 0.000, 0.350, 0.850, 0.700, 0.300, 3, "C", InkLc, 1});
  split.tables.push_back({1, 0.180, 1.000, 1.000, 1.000, 1.000, 3, "M", InkM, 1});
  split.tables.push_back({1, 0.000, 0.350, 0.850, 0.700, 0.300, 3, "M", InkLm, 1});
  split.tables.push_back(DirectTable(2, InkY, 1.0));
  split.tables.push_back(DirectTable(3, InkK, 1.0));
  SeparationData plain{1, SameInAll("CMYK"), {}, 1, definition.code + "_CMYK.ilt", cmyk};
  for (int channel = 0; channel < 4; ++channel) plain.tables.push_back(DirectTable(channel, static_cast<Ink>(channel), 1.0));
  const Localized sixName =
      JoinWithPlus({SameInAll("CMYK"), InkDefinitionOf(InkLc).name, InkDefinitionOf(InkLm).name});
  SeparationData six{2, sixName, {}, 2, definition.code + "_CMYKLCLM.ilt", {InkC, InkM, InkY, InkK, InkLc, InkLm}};
  const Ink sixInks[] = {InkC, InkM, InkY, InkK, InkLc, InkLm};
  for (int channel = 0; channel < 6; ++channel) six.tables.push_back(DirectTable(channel, sixInks[channel], 1.0));
  list.push_back(split);
  list.push_back(plain);
  list.push_back(six);
  return list;
}

std::vector<VControlData> BuildVControls(const VariantDefinition& definition, Prng& prng) {
  std::vector<VControlData> list;
  // One per resolution, and one more for the amplitude-modulated screens.
  for (size_t i = 0; i <= definition.resolutions.size(); ++i) {
    const double shift = 0.02 * static_cast<double>(i);
    const std::array<double, 15> base = {0.000, 0.250 + shift, 0.507, 0.800, 1.000,   // small
                                         0.200, 0.550 + shift, 0.750, 0.950, 1.000,   // medium
                                         0.450, 0.850, 1.000, 1.000, 1.000};          // large
    VControlData d{static_cast<int>(i), {}};
    for (size_t v = 0; v < base.size(); ++v) {
      const bool fixed = base[v] == 0.0 || base[v] == 1.0;
      d.values[v] = fixed ? base[v] : Round3(base[v] + prng.Uniform(-0.01, 0.01));
    }
    list.push_back(d);
  }
  return list;
}

std::vector<PatternData> BuildPatterns(const VariantDefinition& definition) {
  std::vector<PatternData> list;
  for (int i = 0; i < 6; ++i) {
    const int size = i < 4 ? 256 : 128;
    list.push_back({i, size, size, definition.code + "_FM" + std::to_string(i + 1) + ".pat"});
  }
  return list;
}

std::array<std::string, 9> BuildCommands() {
  const std::string esc = "\x1B";
  const std::string uel = esc + "%-12345X";
  const std::string crlf = "\r\n";
  return {
      uel + "@PJL JOB NAME=\"DURAVIX\"" + crlf + "@PJL ENTER LANGUAGE=DRXRTL" + crlf,  // strInitialize
      esc + "E" + esc + "*t720R" + esc + "*r0F" + esc + "*r1A",                       // strPrintHeader
      esc + "*rC" + esc + "E" + uel + "@PJL EOJ" + crlf + uel,                         // strPrintTailer
      uel + "@PJL SET CUTTER=ON" + crlf,                                               // strCutHeader
      uel,                                                                             // strCutTailer
      esc + "&l0H" + "\x0C",                                                           // strPageFeed
      esc + "&l-2H",                                                                   // strPageRewind
      esc + "&l1C",                                                                    // strSheetCut
      std::string("\x18") + esc + "E" + uel + "@PJL RESET" + crlf,                     // strCancel
  };
}

std::vector<PrintChartData> BuildPrintCharts(const VariantDefinition& definition, const std::vector<SeparationData>& separations) {
  std::vector<PrintChartData> list;
  for (const SeparationData& separation : separations) {
    const std::string stem =
        definition.code + "_" + (separation.inputInks.size() == 6 ? "CMYKLCLM" : "CMYK") + "_" + std::to_string(separation.index);
    list.push_back({separation.printChartIndex, stem + "_Calibration.tif", stem + "_InkLimit.tif",
                    stem + "_TestPrint.tif"});
  }
  return list;
}

std::vector<InkVolumeData> BuildInkVolumes(const VariantDefinition& definition) {
  const double scale = definition.headType == "E4" ? 0.8 : (definition.headType == "E3" ? 1.2 : 1.0);
  const auto volume = [scale](std::initializer_list<double> drops) {
    std::string text;
    for (double drop : drops) {
      if (!text.empty()) text += ",";
      text += FormatReal2(drop * scale);
    }
    return text;
  };
  return {
      {0, {volume({12.0}), volume({6.0, 12.0, 18.0}), volume({5.5, 11.0, 16.5}), volume({12.5}),
           volume({6.5, 13.0, 19.5})}},
      {1, {volume({7.0}), volume({3.5, 7.0, 12.0}), volume({3.0, 6.5, 11.0}), volume({3.5, 7.5, 12.5}),
           volume({7.5}), volume({3.2, 6.8, 11.5})}},
      {2, {volume({5.0}), volume({2.5, 5.0, 8.5}), volume({2.2, 4.6, 8.0}), volume({2.8, 5.5, 9.0}),
           volume({5.5}), volume({2.4, 4.8, 8.2})}},
  };
}

// One print configuration a medium may get.
struct Recipe {
  int level;
  int resolution;
  int mode;
  bool feathered;
  std::vector<int> configs;
  int separation;
  int screen;
};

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
  return {
      {1, 0, 0, false, {0, 1}, 0, 1}, {1, 1, 1, false, {0, 1}, 0, 1}, {2, 1, 3, true, {0, 1}, 0, 1},
      {2, 2, 3, false, {0, 1}, 0, 1}, {2, 2, 4, true, {2}, 0, 1},     {3, 3, 4, true, {0, 1}, 0, 1},
      {3, 3, 5, true, {0, 1}, 1, 1},  {3, 3, 4, false, {0, 1}, 0, 8}, {4, 4, 6, true, {0, 1}, 1, 1},
      {4, 4, 7, true, {0}, 1, 1},     {4, 3, 6, true, {std::min(3, last) == 3 ? 3 : 1}, 0, 1},
      {2, 1, 2, false, {0}, 0, 1},
  };
}

// Coverage of the model's channels for one input channel of a separation at value v.
Coverage ChannelCoverage(const SeparationData& separation, int input, double v) {
  Coverage coverage{};
  const int ink = separation.inputInks[static_cast<size_t>(input)];
  const bool split = std::any_of(separation.tables.begin(), separation.tables.end(),
                                 [input](const SeparationTableData& t) { return t.inputChannel == input && t.type == 3; });
  if (split) {
    const double light = v < 0.35 ? v / 0.35 * 0.85 : std::max(0.3, 0.85 - (v - 0.35) / 0.65 * 0.55);
    const double dark = v < 0.18 ? 0.0 : (v - 0.18) / 0.82;
    coverage[ink == InkC ? 0 : 1] = dark;
    coverage[ink == InkC ? 4 : 5] = light;
    return coverage;
  }
  coverage[static_cast<size_t>(ink)] = v;  // C, M, Y, K, Lc, Lm are channels 0..5 of the model
  return coverage;
}

CalibrationData Calibrate(const PrinterModel& model, const SeparationData& separation, int input, Prng& prng) {
  CalibrationData d{};
  // The inks C, M, Y, K, Lc, Lm have the ink indexes 0 to 5, which are also the model's channels.
  const int ink = separation.inputInks[static_cast<size_t>(input)];
  d.outputLimit = prng.Between(92, 100);
  for (int step = 0; step <= 20; ++step) {
    const double v = step / 20.0;
    const Coverage coverage = ChannelCoverage(separation, input, v);
    double density = Round3(model.Density(coverage, ink) + prng.Uniform(-0.002, 0.002));
    if (step > 0) density = std::max(density, d.density[static_cast<size_t>(step - 1)] + 0.001);
    d.density[static_cast<size_t>(step)] = Round3(density);
    const Lab lab = model.ToLabAbsolute(coverage);
    d.lab[static_cast<size_t>(step)] = {Round3(lab.L + prng.Uniform(-0.15, 0.15)),
                                        Round3(lab.a + prng.Uniform(-0.15, 0.15)),
                                        Round3(lab.b + prng.Uniform(-0.15, 0.15))};
  }
  return d;
}

const ProfileDefinition* FindProfile(const std::string& inkSet, const std::string& medium, const Resolution& resolution) {
  for (const ProfileDefinition& profile : Profiles()) {
    if (profile.inkSet == inkSet && profile.medium == medium && profile.resolution.scan == resolution.scan &&
        profile.resolution.feed == resolution.feed) {
      return &profile;
    }
  }
  return nullptr;
}

MediumData BuildMedium(const VariantData& variant, const std::string& english, int position) {
  const VariantDefinition& definition = *variant.definition;
  const MediumDefinition& medium = MediumByName(english);
  const bool rigid = medium.kind == MediaKind::Rigid;
  const bool photo = english.find("Photo") != std::string::npos || english == "Canvas";
  Prng prng = Prng::ForName(definition.name + "/medium/" + english);
  MediumData d;
  d.name = medium.name;
  d.kind = medium.kind;
  d.thicknessMm = medium.thicknessMm;

  const InkSetDefinition& inkSet = InkSetByFolder(definition.inkSet);
  int permissionIndex = 1;
  const std::vector<Recipe> recipes = Recipes(definition);
  for (size_t r = 0; r < recipes.size(); ++r) {
    const Recipe& recipe = recipes[r];
    // Rigid media skip the 360 dpi draft; every medium keeps at least ten configurations.
    if (rigid && recipe.resolution == 0) continue;
    if ((position % 3 == 1) && r == 9) continue;
    PermissionData p{};
    p.level = recipe.level;
    p.index = permissionIndex++;
    p.inkConfigs = recipe.configs;
    p.resolution = std::min(recipe.resolution, static_cast<int>(variant.resolutions.size()) - 1);
    p.mode = recipe.mode;
    const ModeData& mode = variant.modes[static_cast<size_t>(p.mode)];
    p.passmask = mode.index * 2 + (recipe.feathered ? 1 : 0);
    p.direction = 65537;
    p.screen = recipe.screen;
    p.separation = recipe.separation;
    const SeparationData& separation = variant.separations[static_cast<size_t>(p.separation)];
    const int channels = static_cast<int>(separation.inputInks.size());
    if (p.screen == 8) {
      p.customScreen = (position % 2) == 0;
      p.lineCount = 60 + 10 * (position % 4);
      p.dotShape = 1 + position % 2;
      p.degrees = channels == 6 ? std::vector<double>{15.0, 75.0, 0.0, 45.0, 15.0, 75.0}
                                : std::vector<double>{15.0, 75.0, 0.0, 45.0};
      p.vcontrols = {static_cast<int>(variant.resolutions.size())};
    } else {
      p.vcontrols = {p.resolution};
      for (int channel = 0; channel < channels; ++channel) p.patterns.push_back((channel + p.resolution) % 6);
    }
    const Resolution& resolution = variant.resolutions[static_cast<size_t>(p.resolution)].resolution;
    const PrinterModel model(inkSet, medium, resolution);
    Prng measurement = Prng::ForName(definition.name + "/calibration/" + english, static_cast<uint64_t>(p.index));
    for (int input = 0; input < channels; ++input) p.calibration.push_back(Calibrate(model, separation, input, measurement));
    p.inkLimit = medium.inkLimit - (resolution.scan * resolution.feed > 720 * 1080 ? 20 : 0) - (channels == 6 ? 0 : 10);
    if (channels == 4) {
      if (const ProfileDefinition* profile = FindProfile(definition.inkSet, english, resolution)) p.printerProfile = profile->FileName();
    }
    const int passes = mode.passes;
    p.scanSpeed = std::clamp(1100 - 50 * passes, 250, variant.models[0].maxScanSpeed);
    if (!mode.bidirectional) p.scanSpeed = p.scanSpeed * 4 / 5;
    p.feedSpeed = std::clamp(40 - 2 * passes, 1, 50);
    p.visible = !(rigid && r == 11);
    p.recommended = false;
    p.realPassCount = passes;
    d.permissions.push_back(p);
  }
  // Quality levels: each lists its permission sets; the first visible set of a level is recommended.
  for (int level = 1; level <= 4; ++level) {
    QualityData q{level, QualityNames()[static_cast<size_t>(level - 1)], {}, true};
    for (PermissionData& p : d.permissions) {
      if (p.level != level) continue;
      if (p.visible && std::none_of(d.permissions.begin(), d.permissions.end(), [&](const PermissionData& o) {
            return o.level == level && o.recommended;
          })) {
        p.recommended = true;
      }
      q.permissions.push_back(p.index);
    }
    if (q.permissions.empty()) continue;
    // Photo media hide the draft level.
    q.visible = !(photo && level == 1);
    d.qualities.push_back(q);
  }
  d.defaultLevel = photo ? 3 : 2;
  d.dryTime = rigid ? 0 : prng.Between(2, 8) * 5;
  d.vacuumPower = rigid ? prng.Between(16, 20) * 5 : prng.Between(8, 14) * 5;
  d.headHeight = medium.thicknessMm < 0.5 ? 0 : (medium.thicknessMm < 3.5 ? 1 : 2);
  for (const ModelData& model : variant.models) {
    d.feedCalibration.push_back(model.maxLength > 0.0 || rigid ? 0.0 : Round3(prng.Uniform(-0.3, 0.3)));
  }
  d.preHeater = rigid ? 0 : 35;
  d.printHeater = rigid ? 0 : 40;
  d.dryHeater = 0;
  d.cutCount = rigid ? 0 : 1;
  d.cutVelocity = rigid ? 0 : 20;
  d.cutForce = rigid ? 0 : 50 + 10 * prng.Between(0, 8);
  d.cutOffset = 0.25;
  d.timeStamp = {prng.Between(2019, 2021), prng.Between(1, 12), prng.Between(1, 28), prng.Between(8, 18),
                 prng.Between(0, 59), prng.Between(0, 59), 0};
  d.visible = true;
  d.cutting = !rigid;
  d.updateNeeded = false;
  d.inputRoute = rigid ? 1 : 0;
  d.preHeaterEnable = d.preHeater > 0;
  d.printHeaterEnable = d.printHeater > 0;
  d.drierEnable = d.dryHeater > 0;
  const bool transparent = english == "Clear Vinyl" || english == "Backlit Film" || english == "Glass" ||
                           english == "Polycarbonate" || english == "Perforated Window Film";
  d.mediaAttribute = transparent ? 2 : (rigid ? 1 : 0);
  d.hideUnrecommended = true;
  d.normalCutForceRange = 0.5;
  d.deepCutForceRange = 50.0;
  d.deepCutForce = 170;
  d.overPrintCount = english == "Backlit Film" ? 2 : 1;
  d.useDensityCalibration = photo;
  return d;
}

}  // namespace

VariantData BuildVariant(const VariantDefinition& definition) {
  VariantData v;
  v.definition = &definition;
  Prng prng = Prng::ForName(definition.name);
  v.models = BuildModels(definition, prng);
  v.inks = BuildInks(definition);
  v.inkConfigs = BuildInkConfigs(definition);
  v.resolutions = BuildResolutions(definition);
  v.modes = BuildModes(definition);
  v.separations = BuildSeparations(definition);
  v.vcontrols = BuildVControls(definition, prng);
  v.patterns = BuildPatterns(definition);
  v.commands = BuildCommands();
  v.printCharts = BuildPrintCharts(definition, v.separations);
  v.inkVolumes = BuildInkVolumes(definition);
  v.firmwareUrl = FirmwareUrls();
  v.passMasks = BuildPassMasks(definition, v.modes);
  for (size_t i = 0; i < definition.media.size(); ++i) v.media.push_back(BuildMedium(v, definition.media[i], static_cast<int>(i)));
  return v;
}

}  // namespace payloadgen
