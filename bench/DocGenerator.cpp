/*
 * Generates synthetic XML documents describing printers, inks, print modes and media, with
 * contents drawn from a seeded Random. TextOut turns calls into markup in a memory buffer, and
 * Flush hands that buffer to a file when there is one. The entry points write the root element and
 * the fixed lists first, then as many media as their arguments ask for. The constant tables are
 * tied together by position: ink, configuration, resolution and separation numbers in the output
 * are table indices, so reordering a table changes what the others refer to. Values come from
 * Random in call order, so an added, removed or moved draw shifts the later values of that stream.
 */
#include "bench/DocGenerator.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace bench {

// ---------------------------------------------------------------------------------------------
// TextOut

void TextOut::LineStart() {
  // Without indentation everything stays on one line, so neither line breaks nor spaces are added.
  if (!indent_) return;
  // The break goes before an element, not after it, and is left out while nothing has been
  // written, so the output doesn't begin with a blank line. flushed_ is tested too because the
  // buffer is also empty right after a flush.
  if (!buffer_.empty() || flushed_ != 0) buffer_.push_back('\n');
  buffer_.append(static_cast<size_t>(depth_) * 2, ' ');
}

// Writes a start tag and goes one level deeper; each call needs a matching Close with the same
// name. The attributes are copied as they are, so the caller supplies the leading space and does
// any escaping.
void TextOut::Open(const char* name, const std::string& attributes) {
  LineStart();
  buffer_.push_back('<');
  buffer_ += name;
  buffer_ += attributes;
  buffer_.push_back('>');
  ++depth_;
  // Lets Close tell an element without content from one that has children.
  lastWasOpen_ = true;
}

// Ends the innermost open element. The name isn't checked against the one given to Open, so a
// wrong name yields malformed XML without an error.
void TextOut::Close(const char* name) {
  // Lowered before LineStart so that the end tag lines up with its start tag and not with the
  // children.
  --depth_;
  if (lastWasOpen_) {
    // Nothing was written inside: an empty element, as a compact save writes it. Open never
    // flushes, so its '>' is still in the buffer.
    buffer_.back() = '/';
    // Together with the overwritten last character this turns "<a>" into "<a/>".
    buffer_.push_back('>');
  } else {
    LineStart();
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  // The parent now has a child, so its own Close must write a full end tag.
  lastWasOpen_ = false;
  MaybeFlush();
}

// Writes a leaf element on a line of its own, without touching the depth. Empty text gives the
// short form, the same shape that an Open followed directly by Close gives.
void TextOut::Text(const char* name, const std::string& text) {
  LineStart();
  buffer_.push_back('<');
  buffer_ += name;
  if (text.empty()) {
    buffer_ += "/>";
  } else {
    buffer_.push_back('>');
    for (const char c : text) {
      // These three characters are enough for element content. Quotes are left alone, so this
      // escaping wouldn't do for attribute values. Bytes of multi-byte UTF-8 characters match none
      // of the cases and pass through unchanged.
      switch (c) {
        case '&': buffer_ += "&amp;"; break;
        case '<': buffer_ += "&lt;"; break;
        case '>': buffer_ += "&gt;"; break;
        default: buffer_.push_back(c); break;
      }
    }
    buffer_ += "</";
    buffer_ += name;
    buffer_.push_back('>');
  }
  lastWasOpen_ = false;
  MaybeFlush();
}

void TextOut::Integer(const char* name, int64_t value) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion can't run
  // out of room and its error code needs no check.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the string has to be built from the range up to
  // result.ptr.
  Text(name, std::string(text, result.ptr));
}

void TextOut::Real(const char* name, double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  // Fixed notation of a very large double can need over 300 digits, more than the buffer holds;
  // that ends in an exception instead of a cut-off number.
  if (result.ec != std::errc()) throw std::runtime_error("real out of range");
  Text(name, std::string(text, result.ptr));
}

void TextOut::Flush() {
  // Without a file the text simply stays in the buffer, which is then the whole result.
  if (!file_ || buffer_.empty()) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) throw std::runtime_error("write failed");
  // Keeps count of what has left the buffer before it is cleared. After a short write the
  // exception comes first, so neither the count nor the buffer changes.
  flushed_ += buffer_.size();
  buffer_.clear();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Vocabulary

constexpr int kLanguages = 13;
using Texts = std::array<const char*, kLanguages>;

// Language element names in LocalizedString order.
constexpr Texts kLanguageNames = {"English", "Chinese_Simplified", "Chinese_Traditional", "French",
                                  "German",  "Italian",            "Japanese",            "Korean",
                                  "Portuguese", "Spanish",         "Russian",             "Turkish",
                                  "Arabic"};

// Media kinds with their names in the thirteen languages.
constexpr Texts kMediaKinds[] = {
    {"Glossy PVC", "光面PVC", "光面PVC", "PVC brillant", "PVC glänzend", "PVC lucido", "光沢塩ビ", "유광 PVC",
     "PVC brilhante", "PVC brillante", "Глянцевый ПВХ", "Parlak PVC", "PVC لامع"},
    {"Matte PVC", "哑光PVC", "啞光PVC", "PVC mat", "PVC matt", "PVC opaco", "マット塩ビ", "무광 PVC", "PVC fosco",
     "PVC mate", "Матовый ПВХ", "Mat PVC", "PVC مطفأ"},
    {"Backlit Film", "背光膜", "背光膜", "Film rétroéclairé", "Backlit-Folie", "Pellicola retroilluminata",
     "バックライトフィルム", "백라이트 필름", "Filme backlight", "Película retroiluminada", "Плёнка для подсветки",
     "Arkadan aydınlatmalı film", "فيلم إضاءة خلفية"},
    {"Canvas", "油画布", "油畫布", "Toile", "Leinwand", "Tela", "キャンバス", "캔버스", "Tela", "Lienzo", "Холст",
     "Kanvas", "قماش كانفاس"},
    {"Acrylic Sheet", "亚克力板", "壓克力板", "Plaque acrylique", "Acrylglasplatte", "Lastra acrilica", "アクリル板",
     "아크릴 판", "Chapa acrílica", "Lámina acrílica", "Акриловый лист", "Akrilik levha", "لوح أكريليك"},
    {"Aluminium Composite Panel", "铝塑板", "鋁塑板", "Panneau composite aluminium", "Aluminium-Verbundplatte",
     "Pannello composito in alluminio", "アルミ複合板", "알루미늄 복합 패널", "Painel composto de alumínio",
     "Panel compuesto de aluminio", "Алюминиевая композитная панель", "Alüminyum kompozit panel",
     "لوح ألمنيوم مركب"},
    {"Synthetic Leather", "合成革", "合成皮革", "Cuir synthétique", "Kunstleder", "Pelle sintetica", "合成皮革",
     "합성 피혁", "Couro sintético", "Cuero sintético", "Искусственная кожа", "Suni deri", "جلد صناعي"},
    {"Wallpaper", "墙纸", "壁紙", "Papier peint", "Tapete", "Carta da parati", "壁紙", "벽지", "Papel de parede",
     "Papel pintado", "Обои", "Duvar kağıdı", "ورق جدران"},
};
// Media numbers are reduced modulo this count, so the kinds repeat every eight media.
// WriteMediaInfo also tests for positions 4 and 5, the two rigid boards, so new kinds belong at
// the end.
constexpr int kMediaKindCount = sizeof kMediaKinds / sizeof kMediaKinds[0];

// Ordered from the lowest quality to the highest. WriteMediaInfo uses the first three to five
// rows, so the table must keep at least five.
constexpr Texts kQualityNames[] = {
    {"Draft", "草稿", "草稿", "Brouillon", "Entwurf", "Bozza", "ドラフト", "초안", "Rascunho", "Borrador", "Черновик",
     "Taslak", "مسودة"},
    {"Standard", "标准", "標準", "Standard", "Standard", "Standard", "標準", "표준", "Padrão", "Estándar",
     "Стандарт", "Standart", "قياسي"},
    {"Fine", "精细", "精細", "Fin", "Fein", "Fine", "高精細", "정밀", "Fino", "Fino", "Высокое", "İnce", "دقيق"},
    {"High Quality", "高品质", "高品質", "Haute qualité", "Hohe Qualität", "Alta qualità", "高画質", "고품질",
     "Alta qualidade", "Alta calidad", "Высокое качество", "Yüksek kalite", "جودة عالية"},
    {"Photo", "照片", "相片", "Photo", "Foto", "Foto", "写真", "사진", "Foto", "Foto", "Фото", "Fotoğraf", "صورة"},
};

// An ink as written to the ink list. The two colours are red, green and blue from 0 to 255, in the
// order in which Colour writes them.
struct Ink {
  const char* shortName;
  Texts longName;
  std::array<int, 3> light;
  std::array<int, 3> dark;
};

// The position here is the ink index used by kInkConfigurations, kSeparations and the Lab targets
// in WriteCalibration. Inks 0 to 3 are cyan, magenta, yellow and black, 4 and 5 the light inks, 6
// white and 7 clear.
const Ink kInks[] = {
    {"C", {"Cyan", "青色", "青色", "Cyan", "Cyan", "Ciano", "シアン", "시안", "Ciano", "Cian", "Голубой", "Camgöbeği", "سماوي"},
     {150, 220, 255}, {0, 160, 233}},
    {"M", {"Magenta", "品红", "洋紅", "Magenta", "Magenta", "Magenta", "マゼンタ", "마젠타", "Magenta", "Magenta",
           "Пурпурный", "Eflatun", "أرجواني"}, {255, 170, 210}, {228, 0, 127}},
    {"Y", {"Yellow", "黄色", "黃色", "Jaune", "Gelb", "Giallo", "イエロー", "옐로", "Amarelo", "Amarillo", "Жёлтый",
           "Sarı", "أصفر"}, {255, 250, 170}, {255, 241, 0}},
    {"K", {"Black", "黑色", "黑色", "Noir", "Schwarz", "Nero", "ブラック", "블랙", "Preto", "Negro", "Чёрный", "Siyah",
           "أسود"}, {128, 128, 128}, {0, 0, 0}},
    {"Lc", {"Light Cyan", "浅青色", "淺青色", "Cyan clair", "Hell-Cyan", "Ciano chiaro", "ライトシアン", "라이트 시안",
            "Ciano claro", "Cian claro", "Светло-голубой", "Açık camgöbeği", "سماوي فاتح"}, {200, 240, 255}, {120, 200, 240}},
    {"Lm", {"Light Magenta", "浅品红", "淺洋紅", "Magenta clair", "Hell-Magenta", "Magenta chiaro", "ライトマゼンタ",
            "라이트 마젠타", "Magenta claro", "Magenta claro", "Светло-пурпурный", "Açık eflatun", "أرجواني فاتح"},
     {255, 210, 235}, {240, 120, 180}},
    {"W", {"White", "白色", "白色", "Blanc", "Weiß", "Bianco", "ホワイト", "화이트", "Branco", "Blanco", "Белый", "Beyaz",
           "أبيض"}, {255, 255, 255}, {230, 230, 230}},
    {"Cl", {"Clear", "光油", "光油", "Vernis", "Lack", "Vernice", "クリア", "클리어", "Verniz", "Barniz", "Лак", "Vernik",
            "ورنيش"}, {245, 245, 245}, {210, 210, 210}},
};
constexpr int kInkCount = sizeof kInks / sizeof kInks[0];

// Ink configurations: name and the ink indices in their slots.
struct InkConfiguration {
  const char* name;
  // The name without its plus signs: "CMYK+W" goes with "CMYKW".
  const char* folder;
  std::vector<int> inks;
};
// The order matters to WritePermissionSet: entries 0 and 2 begin with the four inks of a
// four-channel separation, entries 1 and 3 with the six of a six-channel one.
const InkConfiguration kInkConfigurations[] = {
    {"CMYK", "CMYK", {0, 1, 2, 3}},
    {"CMYKLcLm", "CMYKLcLm", {0, 1, 2, 3, 4, 5}},
    {"CMYK+W", "CMYKW", {0, 1, 2, 3, 6}},
    {"CMYKLcLm+W+Cl", "CMYKLcLmWCl", {0, 1, 2, 3, 4, 5, 6, 7}},
};
constexpr int kInkConfigurationCount = sizeof kInkConfigurations / sizeof kInkConfigurations[0];

// A resolution in dots per inch across (scan) and along (feed) the media. The name also becomes
// part of the profile file names that WritePermissionSet builds.
struct Resolution {
  const char* name;
  double scan;
  double feed;
};
const Resolution kResolutions[] = {
    {"600x600 dpi", 600, 600}, {"600x900 dpi", 600, 900}, {"600x1200 dpi", 600, 1200},
    {"1200x1200 dpi", 1200, 1200}, {"1200x1800 dpi", 1200, 1800},
};
constexpr int kResolutionCount = sizeof kResolutions / sizeof kResolutions[0];

// Separations: 4 input channels (CMYK) or 6 (CMYKLcLm).
struct Separation {
  const char* name;
  std::vector<int> inputInks;
};
// Each entry must have four or six inks, because WritePermissionSet treats every size other than
// four as six when it picks the ink configurations.
const Separation kSeparations[] = {
    {"CMYK", {0, 1, 2, 3}},
    {"CMYK Light", {0, 1, 2, 3, 4, 5}},
    {"CMYK High Density", {0, 1, 2, 3}},
    {"CMYK Light Photo", {0, 1, 2, 3, 4, 5}},
};
constexpr int kSeparationCount = sizeof kSeparations / sizeof kSeparations[0];

// Sizes the name table in WriteModels and sets how many feed calibration values a medium gets, one
// for each model.
constexpr int kModelCount = 4;
// Twelve modes run through the six pass counts twice, the second time as bidirectional ones.
constexpr int kModeCount = 12;
constexpr int kVControlCount = 6;
constexpr int kPatternCount = 6;
// Only bounds the pass mask index drawn for a permission set.
constexpr int kPassmaskCount = 5;

// Element names for IndexArray, which writes 24 slots; the two sizes must stay equal.
constexpr const char* kIndexSlots[24] = {"value0",  "value1",  "value2",  "value3",  "value4",  "value5",
                                         "value6",  "value7",  "value8",  "value9",  "value10", "value11",
                                         "value12", "value13", "value14", "value15", "value16", "value17",
                                         "value18", "value19", "value20", "value21", "value22", "value23"};

std::string Number(int64_t value) { return std::to_string(value); }

// All thirteen languages: the texts of `texts` followed by `suffix`.
void Localized(TextOut& out, const char* name, const Texts& texts, const std::string& suffix = {}) {
  out.Open(name);
  // Needs all thirteen texts in every table row: a row with fewer would end in null pointers, from
  // which no std::string can be made.
  for (int i = 0; i < kLanguages; ++i) out.Text(kLanguageNames[i], std::string(texts[i]) + suffix);
  out.Close(name);
}

// The same text in every language.
void LocalizedSame(TextOut& out, const char* name, const std::string& text) {
  out.Open(name);
  for (int i = 0; i < kLanguages; ++i) out.Text(kLanguageNames[i], text);
  out.Close(name);
}

// Writes a fixed-length list of 24 integers, filling unused slots with -1. Four inks {0, 1, 2, 3}
// give value0 to value3 and then twenty times -1. Values beyond the 24th would be dropped. With
// slotName every slot has that same name; otherwise they are numbered.
void IndexArray(TextOut& out, const char* name, const std::vector<int>& values, const char* slotName = nullptr) {
  out.Open(name);
  for (size_t i = 0; i < 24; ++i) out.Integer(slotName ? slotName : kIndexSlots[i], i < values.size() ? values[i] : -1);
  out.Close(name);
}

void Colour(TextOut& out, const char* name, const std::array<int, 3>& rgb) {
  out.Open(name);
  out.Integer("R", rgb[0]);
  out.Integer("G", rgb[1]);
  out.Integer("B", rgb[2]);
  out.Close(name);
}

// Builds a string of random hexadecimal digits from the low four bits of one draw each, so 512
// digits use up 512 draws.
std::string Hex(Random& random, size_t digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(digits);
  for (size_t i = 0; i < digits; ++i) text.push_back(kDigits[random.Next() & 15]);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The fixed part of a document

void WriteModels(TextOut& out, Random& random) {
  static const char* const kNames[kModelCount] = {"UJ-1600", "UJ-1600W", "UJ-3200", "UJ-3200W"};
  out.Open("aModelInfoList");
  for (int m = 0; m < kModelCount; ++m) {
    const std::string name = kNames[m];
    const int heads = m < 2 ? 4 : 8;
    out.Open("ModelInfo");
    out.Text("strLongModelName", "Duravix " + name);
    out.Text("strMIBModelName", "DVX " + name);
    out.Text("strFolderName", "DVX_" + name);
    out.Real("dMaxWidth", m < 2 ? 1625.0 : 3250.0);
    out.Integer("nHeadNum", heads);
    // The two lists needn't be equally long: index 1 has four head positions but eight default
    // inks. IndexArray pads both to 24.
    std::vector<int> positions, defaults;
    for (int h = 0; h < heads; ++h) positions.push_back(h);
    for (int i = 0; i < (m % 2 ? 8 : 6); ++i) defaults.push_back(i);
    IndexArray(out, "nHeadPositionIndex", positions);
    IndexArray(out, "nDefaultInkIndex", defaults);
    out.Boolean("bCutFeature", m % 2 == 0);
    out.Integer("nHeaterFeature", 7);
    out.Integer("nHeadHeightMask", 3);
    out.Text("strStaticStatus", "@PJL INFO STATUS");
    out.Text("strStaticExtraStatus", "@PJL INFO CONFIG");
    out.Text("strActiveStatus", "@PJL INFO USTATUS");
    out.Text("strPPDFile", "DVX_" + name + ".ppd");
    out.Real("dCropMargin_mm", 10.0);
    out.Real("dCropSize_mm", 5.0);
    out.Real("dPageSpace_mm", 20.0);
    out.Real("dHWLeftMargin_mm", 5.0);
    out.Real("dHWRightMargin_mm", 5.0);
    out.Real("dHWTopMargin_mm", 0.0);
    out.Real("dHWBottomMargin_mm", 0.0);
    out.Text("strBMPFileName", "DVX_" + name + ".bmp");
    out.Integer("nMaxCutSpeed", 60);
    // The only random value in a model. It makes each model noticeably larger and moves the stream
    // on by 512 draws before the inks are written.
    out.Text("strExtension", Hex(random, 512));
    out.Integer("nMinimumPageInterval_mm", 0);
    out.Integer("nMaximumPageInterval_mm", 200);
    out.Integer("nMinimumScanSpeed", 250);
    out.Integer("nMaximumScanSpeed", 1000);
    out.Integer("nMinimumFeedSpeed", 1);
    out.Integer("nMaximumFeedSpeed", 50);
    out.Integer("nMinimumPreHeaterTemperature", 35);
    out.Integer("nMaximumPreHeaterTemperature", 50);
    out.Integer("nMinimumHeaterTemperature", 35);
    out.Integer("nMaximumHeaterTemperature", 50);
    out.Integer("nMinimumDrierTemperature", 35);
    out.Integer("nMaximumDrierTemperature", 55);
    out.Real("dMinimumFeedCalibration_mm", -2.0);
    out.Real("dMaximumFeedCalibration_mm", 2.0);
    out.Integer("nMinimumCutForce", 30);
    out.Integer("nMaximumCutForce", 300);
    out.Real("flMaximumCutOffset", 1.5);
    out.Integer("nGetMethodType", 1);
    out.Integer("nScanSpeedType", 0);
    out.Text("strDllName", "DvxPrinter.dll");
    out.Text("strDriverName", "Duravix " + name + " Driver");
    out.Integer("nNozzleCountPerHeadColumn", 320);
    out.Real("flNozzleResolution", 180.0);
    out.Integer("nMinimumReturnScanSpeed", 1000);
    out.Integer("nMaximumReturnScanSpeed", 1000);
    out.Real("dMaxLength", 50000.0);
    out.Boolean("bOverlapCutPerCutPath", false);
    out.Integer("nUVLampCount", 2);
    out.Boolean("bHBridgeFeature", m >= 2);
    out.Boolean("bHalfCutFeature", m % 2 == 0);
    out.Integer("nMinimumHalfCutForce", 1);
    out.Integer("nMaximumHalfCutForce", 80);
    out.Close("ModelInfo");
  }
  out.Close("aModelInfoList");
}

// Writes the inks and then the ink configurations that refer to them by index.
void WriteInks(TextOut& out, Random& random) {
  out.Open("aInkInfoList");
  for (int i = 0; i < kInkCount; ++i) {
    out.Open("InkInfo");
    out.Integer("nInkIndex", i);
    Localized(out, "strLongInkName", kInks[i].longName);
    out.Text("strShortInkName", kInks[i].shortName);
    Colour(out, "lightColor", kInks[i].light);
    Colour(out, "darkColor", kInks[i].dark);
    // Drawn in hundredths and divided, giving prices from 80.00 to 160.00 with no more than two
    // significant decimals.
    out.Real("flPrice", random.Between(8000, 16000) / 100.0);
    out.Integer("nCapacity", 1000);
    out.Close("InkInfo");
  }
  out.Close("aInkInfoList");

  out.Open("aInkConfigInfoList");
  for (int c = 0; c < kInkConfigurationCount; ++c) {
    out.Open("InkConfigInfo");
    out.Integer("nInkConfigIndex", c);
    LocalizedSame(out, "strInkConfigName", kInkConfigurations[c].name);
    out.Text("strFolderName", kInkConfigurations[c].folder);
    // Here the 24 slots share one element name, unlike the numbered slots that WriteModes uses for
    // the same kind of list.
    IndexArray(out, "nInkIndexList", kInkConfigurations[c].inks, "nInkIndex");
    out.Close("InkConfigInfo");
  }
  out.Close("aInkConfigInfoList");
}

void WriteResolutions(TextOut& out) {
  out.Open("aResolutionInfoList");
  for (int r = 0; r < kResolutionCount; ++r) {
    out.Open("ResolutionInfo");
    out.Integer("nResolutionIndex", r);
    LocalizedSame(out, "strResolutionName", kResolutions[r].name);
    out.Real("flScanResolution", kResolutions[r].scan);
    out.Real("flFeedResolution", kResolutions[r].feed);
    out.Close("ResolutionInfo");
  }
  out.Close("aResolutionInfoList");
}

// Writes modes by cycling through the configurations and pass counts with different periods, so
// the pairs vary without any random draw. Mode 7 takes configuration 7 % 4 = 3 and pass count 7 %
// 6 = 1, giving "CMYKLcLm+W+Cl 6 pass bidirectional".
void WriteModes(TextOut& out) {
  static const int kPasses[] = {4, 6, 8, 12, 16, 24};
  out.Open("aModeInfoList");
  for (int m = 0; m < kModeCount; ++m) {
    const InkConfiguration& inks = kInkConfigurations[m % kInkConfigurationCount];
    const int passes = kPasses[m % 6];
    out.Open("ModeInfo");
    out.Integer("nModeIndex", m);
    out.Text("strModeName", std::string(inks.name) + " " + Number(passes) + " pass" + (m >= 6 ? " bidirectional" : ""));
    out.Integer("nInkNum", static_cast<int64_t>(inks.inks.size()));
    IndexArray(out, "nInkIndexList", inks.inks);
    out.Integer("nBitsPerPixel", 2);
    // Dot type, dot size and ink volume index all follow m % 3 and so always change together. The
    // volume index matches the three entries that WriteDocument writes near its end.
    out.Integer("nDotType", m % 3);
    out.Text("strDotSize", m % 3 == 0 ? "SML" : m % 3 == 1 ? "ML" : "L");
    out.Integer("nInkVolumeIndex", m % 3);
    out.Text("strNozzleMask", "MASK_" + Number(passes) + "P.msk");
    out.Integer("nPassesPerLine", passes);
    out.Text("strPJLOption", "@PJL SET PASS=" + Number(passes));
    // More passes share the same 1200 dpi: 16 passes give 75, 24 give 50.
    out.Real("flFeedResolutionPerPass", 1200.0 / passes);
    out.Integer("nNozzleMaskCount", passes);
    out.Integer("nEmptyPathLength", 50);
    out.Integer("nAdditionalPrintingTime", 0);
    // Opening and closing at once writes an empty element, so the list is present but has no
    // entries.
    out.Open("aUVLampPowerList");
    out.Close("aUVLampPowerList");
    out.Close("ModeInfo");
  }
  out.Close("aModeInfoList");
}

// Writes each separation with one table for each of its input channels. The channel number is the
// position within the separation, while the ink index points into kInks.
void WriteSeparations(TextOut& out, Random& random) {
  out.Open("aSeparationInfoList");
  for (int s = 0; s < kSeparationCount; ++s) {
    const Separation& separation = kSeparations[s];
    out.Open("SeparationInfo");
    out.Integer("nSeparationIndex", s);
    LocalizedSame(out, "strSeparationName", separation.name);
    out.Integer("nOutputChannel", static_cast<int64_t>(separation.inputInks.size()));
    out.Open("aSeparationTableList");
    for (size_t c = 0; c < separation.inputInks.size(); ++c) {
      out.Open("SeparationTable");
      out.Integer("nInputChannelNum", static_cast<int64_t>(c));
      out.Text("usOutputTable", {});
      out.Real("dStart", 0.0);
      // Drawn in tenths, so the peak lies between 60.0 and 90.0 and stays below the maximum of
      // 100.
      out.Real("dPeak", random.Between(600, 900) / 10.0);
      out.Real("dMax", 100.0);
      out.Real("dEnd", 100.0);
      out.Real("dEndMax", 100.0);
      // The first four channels are the full-strength inks; the light ones that follow get type 0.
      out.Integer("eType", c < 4 ? 3 : 0);
      out.Text("strInputChannel", kInks[separation.inputInks[c]].shortName);
      out.Integer("nInkIndex", separation.inputInks[c]);
      out.Integer("nHeadCount", 1);
      out.Close("SeparationTable");
    }
    out.Close("aSeparationTableList");
    // Alternates between 0 and 1, both of which occur as nIndex in the print chart list of
    // WriteDocument.
    out.Integer("nPrintChartFileInfoIndex", s % 2);
    out.Text("strInkLimitTableFile", "InkLimit_" + Number(s) + ".tbl");
    out.Open("anInputChannelInkIndexList");
    // Repeats the inks of the tables above in the same order, as a plain list.
    for (const int ink : separation.inputInks) out.Integer("nInkIndex", ink);
    out.Close("anInputChannelInkIndexList");
    out.Close("SeparationInfo");
  }
  out.Close("aSeparationInfoList");
}

// Writes dot size curves and screening patterns, whose indices WritePermissionSet later draws from
// 0 up to one less than their counts.
void WriteControlPointsAndPatterns(TextOut& out, Random& random) {
  static const char* const kDots[3] = {"Small", "Medium", "Large"};
  static const char* const kParts[5] = {"Start", "Peak", "Max", "End", "EndMax"};
  out.Open("aVControlPointList");
  for (int v = 0; v < kVControlCount; ++v) {
    out.Open("VControlPoint");
    out.Integer("nVControlIndex", v);
    for (const char* dot : kDots) {
      // Each dot size starts between 0 and 10 and then rises by 5 to 30 for every further point.
      double level = random.Between(0, 100) / 10.0;
      for (const char* part : kParts) {
        const std::string name = std::string("d") + dot + part;
        out.Real(name.c_str(), level);
        // The cap keeps a curve within 100 and never lets it fall. Starting at 5 with the largest
        // steps gives 5, 35, 65, 95 and 100.
        level = std::min(100.0, level + random.Between(50, 300) / 10.0);
      }
    }
    out.Close("VControlPoint");
  }
  out.Close("aVControlPointList");

  out.Open("aPatternInfoList");
  for (int p = 0; p < kPatternCount; ++p) {
    out.Open("PatternInfo");
    out.Integer("nFMPatternIndex", p);
    // Shifting doubles the size: the scan size alternates between 256 and 512, and the feed size
    // cycles through 256, 512 and 1024. Pattern 5 is 512 by 1024.
    out.Integer("nScanPixelSize", 256 << (p % 2));
    out.Integer("nFeedPixelSize", 256 << (p % 3));
    out.Text("strPatternFile", "FM_" + Number(p) + ".pat");
    out.Close("PatternInfo");
  }
  out.Close("aPatternInfoList");
}

void WriteCommands(TextOut& out) {
  // Already in the escaped text form: control bytes as \xHH.
  static const char* const kCommands[9][2] = {
      {"strInitialize", "\\x1B%-12345X@PJL ENTER LANGUAGE=DVXRASTER\\x0D\\x0A"},
      {"strPrintHeader", "\\x1BE\\x1B*r1A"},
      {"strPrintTailer", "\\x1B*rC\\x0C"},
      {"strCutHeader", "\\x1B*c1K"},
      {"strCutTailer", "\\x1B*c0K"},
      {"strPageFeed", "\\x1B*b1F"},
      {"strPageRewind", "\\x1B*b1R"},
      {"strSheetCut", "\\x1B*c2K"},
      {"strCancel", "\\x1B%-12345X\\x1BE"},
  };
  out.Open("commandSet");
  // The first column is the element name. The escapes stay as visible backslash text because XML
  // 1.0 doesn't allow a character such as 0x1B in a document, not even as a character reference.
  for (const auto& command : kCommands) out.Text(command[0], command[1]);
  out.Close("commandSet");
}

// ---------------------------------------------------------------------------------------------
// Media

void WriteCalibration(TextOut& out, Random& random, int ink) {
  out.Open("CalibrationInfo");
  out.Integer("nOutputLimit", random.Between(80, 100));
  // Density rises along a gamma curve to the ink's maximum; lab moves from paper white towards the ink.
  const double maximum = random.Real(1.2, 2.4);
  // Must stay above zero: only then is the power 0 at step 0, so that the curves begin at paper
  // white.
  const double gamma = random.Real(0.6, 1.1);
  out.Open("density");
  for (int step = 0; step <= 20; ++step) {
    // The small noise makes the samples look measured. At step 0 it is all there is, so the first
    // density can be slightly negative, and neighbouring values may not rise strictly.
    out.Real("value", maximum * std::pow(step / 20.0, gamma) + random.Real(-0.004, 0.004));
  }
  out.Close("density");
  static const double kInkLab[8][3] = {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0},
                                       {75, -20, -25}, {70, 40, -5}, {95, 0, 2},  {93, 0, 1}};
  // The rows follow the order of kInks; the remainder keeps the access inside the table.
  const double* target = kInkLab[ink % 8];
  out.Open("lab");
  for (int step = 0; step <= 20; ++step) {
    // Goes from 0 at paper white to 1 at full ink.
    const double t = std::pow(step / 20.0, gamma);
    out.Open("value");
    // Interpolates from paper white (95, 0.5, -2) to the target. For black, {16, 0, 0}, step 20
    // gives 16, 0 and 0 apart from the noise. The plus sign in the last formula is the subtraction
    // of the white value -2.
    out.Real("l", 95.0 + (target[0] - 95.0) * t + random.Real(-0.2, 0.2));
    out.Real("a", 0.5 + (target[1] - 0.5) * t + random.Real(-0.2, 0.2));
    out.Real("b", -2.0 + (target[2] + 2.0) * t + random.Real(-0.2, 0.2));
    out.Close("value");
  }
  out.Close("lab");
  out.Close("CalibrationInfo");
}

// Writes one combination of resolution, mode, screen and separation for a medium. The separation
// is drawn first because its channel count decides the ink configurations, the number of screen
// angles and the number of calibrations, which have to agree.
void WritePermissionSet(TextOut& out, Random& random, int index, const std::string& mediaFile) {
  const int separation = random.Between(0, kSeparationCount - 1);
  const int channels = static_cast<int>(kSeparations[separation].inputInks.size());
  const int resolution = random.Between(0, kResolutionCount - 1);
  const int mode = random.Between(0, kModeCount - 1);
  // A few permission sets use a custom screen; their angles match the separation's channels.
  const bool customScreen = random.Between(0, 9) == 0;
  const bool visible = random.Between(0, 7) != 0;
  // A hidden set is never recommended, and then the second draw doesn't take place, so hidden and
  // visible sets use up different numbers of draws.
  const bool recommended = visible && random.Between(0, 3) == 0;

  out.Open("PermissionSet");
  out.Integer("nPermissionIndex", index);
  out.Open("anInkConfigIndexList");
  // Picks a configuration that contains the separation's inks: the plain one always, and in about
  // a third of the sets also the one with white, which for six channels adds clear as well.
  out.Integer("anInkConfigIndex", channels == 4 ? 0 : 1);
  if (random.Between(0, 2) == 0) out.Integer("anInkConfigIndex", channels == 4 ? 2 : 3);
  out.Close("anInkConfigIndexList");
  out.Integer("nResolutionIndex", resolution);
  out.Integer("nModeIndex", mode);
  out.Integer("nPassmaskIndex", random.Between(0, kPassmaskCount - 1));
  out.Integer("eDirection", 65537);
  // Value 8 comes together with the screenOption element below; sets with 1 or 2 leave that
  // element out.
  out.Integer("eScreen", customScreen ? 8 : random.Between(1, 2));
  if (customScreen) {
    out.Open("screenOption");
    out.Boolean("bUseCustomSetting", true);
    out.Integer("nLineCount", random.Between(40, 150));
    out.Integer("eDotShape", random.Between(1, 3));
    out.Open("flDegrees");
    // Angles are drawn in quarter degrees from 0 to 180, so 301 becomes 75.25. There is one
    // element for each channel, named flDegree0 onwards.
    for (int c = 0; c < channels; ++c) out.Real(("flDegree" + Number(c)).c_str(), random.Between(0, 180 * 4) / 4.0);
    out.Close("flDegrees");
    out.Close("screenOption");
  }
  out.Open("anVControlIndexList");
  // The count is drawn once, when the loop starts. Each index is drawn independently, so the same
  // one can occur twice.
  for (int v = random.Between(1, 3); v > 0; --v) out.Integer("anVControlIndex", random.Between(0, kVControlCount - 1));
  out.Close("anVControlIndexList");
  out.Open("anFMPatternIndexList");
  // May draw zero, which leaves the list empty.
  for (int p = random.Between(0, 2); p > 0; --p) out.Integer("anFMPatternIndex", random.Between(0, kPatternCount - 1));
  out.Close("anFMPatternIndexList");
  out.Integer("nSeparationIndex", separation);
  out.Open("aCalibrationInfoList");
  // The calibrations have no ink number of their own; they belong to the channels by position, so
  // this order must be that of the separation.
  for (int c = 0; c < channels; ++c) WriteCalibration(out, random, kSeparations[separation].inputInks[static_cast<size_t>(c)]);
  out.Close("aCalibrationInfoList");
  out.Integer("nInkLimit", random.Between(180, 320));
  // Medium 3 with resolution 1 and mode 7 gives "DVX_M3_600x900 dpi_M7.icc".
  out.Text("strPrinterProfile", mediaFile + "_" + kResolutions[resolution].name + "_M" + Number(mode) + ".icc");
  out.Integer("nScanSpeed", random.Between(250, 1000));
  out.Integer("nFeedSpeed", random.Between(1, 50));
  out.Boolean("bVisiblePermission", visible);
  // The element is written only when it differs from the visibility. As a recommended set is
  // always visible, that leaves one case, visible but not recommended, so the value written is
  // always false.
  if (recommended != visible) out.Boolean("bRecommended", recommended);
  out.Integer("nRealPassCount", random.Between(1, 24));
  out.Text("strNextPermissionIndex", {});
  out.Close("PermissionSet");
}

}  // namespace

// Writes one complete medium with 18 to 22 permission sets and the quality levels that share them
// out. The index must not be negative, since it selects the kind through a remainder. The models
// argument sets the number of feed calibration values.
void WriteMediaInfo(TextOut& out, Random& random, int index, int models) {
  const int kind = index % kMediaKindCount;
  char serial[16];
  // Pads to four digits, as in " #0007". Longer numbers are written in full, and any int fits into
  // the 16 bytes.
  std::snprintf(serial, sizeof serial, " #%04d", index);
  const std::string mediaFile = "DVX_M" + Number(index);
  const int permissionSets = random.Between(18, 22);

  out.Open("MediaInfo");
  Localized(out, "strMediaName", kMediaKinds[kind], serial);
  LocalizedSame(out, "strBaseMediaName", {});
  out.Open("aPermissionSetList");
  for (int p = 0; p < permissionSets; ++p) WritePermissionSet(out, random, p, mediaFile);
  out.Close("aPermissionSetList");
  out.Open("aQualityInfoList");
  // At most five, the number of rows in kQualityNames.
  const int levels = random.Between(3, 5);
  for (int level = 0; level < levels; ++level) {
    out.Open("QualityInfo");
    out.Integer("nQualityLevel", level);
    Localized(out, "strQualityName", kQualityNames[level]);
    out.Open("anPermissionIndexList");
    // Deals the permission sets out in turn, so that each belongs to exactly one level. With 20
    // sets and three levels, level 0 gets 0, 3 up to 18, level 1 gets 1, 4 up to 19, and level 2
    // gets 2, 5 up to 17. With at least 18 sets no level stays empty.
    for (int p = level; p < permissionSets; p += levels) out.Integer("anPermissionIndex", p);
    out.Close("anPermissionIndexList");
    out.Boolean("bVisibleQuality", true);
    out.Close("QualityInfo");
  }
  out.Close("aQualityInfoList");
  // The middle level: 1 of three, 2 of four or five.
  out.Integer("nDefaultLevel", levels / 2);
  out.Integer("nDryTime", random.Between(0, 60));
  out.Integer("nVacuumPower", random.Between(0, 5));
  out.Integer("eHeadHeight", random.Between(0, 2));
  out.Open("aflFeedCalibration");
  // Thousandths from -0.5 to 0.5, well inside the limits of -2 and 2 that WriteModels writes.
  for (int m = 0; m < models; ++m) out.Real("value", random.Between(-500, 500) / 1000.0);
  out.Close("aflFeedCalibration");
  // Kept in a variable because bDrierEnable further down depends on it. It is drawn before the two
  // heaters that precede it in the output, so drawing it in place would change their values for a
  // given seed.
  const int dryHeater = random.Between(0, 55);
  out.Integer("nPreHeater", random.Between(0, 50));
  out.Integer("nPrintHeater", random.Between(0, 50));
  out.Integer("nDryHeater", dryHeater);
  out.Integer("nCutCount", random.Between(1, 3));
  // Speed, force and offset stay within the limits in WriteModels: a speed of at most 60, a force
  // of 30 to 300 and an offset of up to 1.5.
  out.Integer("nCutVelocity", random.Between(10, 60));
  out.Integer("nCutForce", random.Between(30, 300));
  out.Real("flCutOffset", random.Between(0, 150) / 100.0);
  out.Open("TimeStamp");
  out.Integer("year", random.Between(2014, 2024));
  out.Integer("month", random.Between(1, 12));
  // Stops at 28 so that the date exists in every month.
  out.Integer("day", random.Between(1, 28));
  out.Integer("hour", random.Between(0, 23));
  out.Integer("minute", random.Between(0, 59));
  out.Integer("second", random.Between(0, 59));
  out.Integer("ms", random.Between(0, 999));
  out.Close("TimeStamp");
  out.Boolean("bVisibleMedia", random.Between(0, 9) != 0);
  // Kinds 4 and 5 are the acrylic sheet and the aluminium composite panel, which aren't marked as
  // cuttable.
  out.Boolean("bCuttingMedia", kind != 4 && kind != 5);
  out.Boolean("bUpdateNeeded", false);
  out.Integer("nInputRoute", random.Between(0, 1));
  out.Boolean("bPreHeaterEnable", true);
  out.Boolean("bPrinterHeaterEnable", true);
  // A dry heater temperature of 0 stands for switched off, and this flag has to agree with it.
  out.Boolean("bDrierEnable", dryHeater != 0);
  out.Integer("nMediaAttribute", random.Between(0, 3));
  out.Boolean("bHideUnrecommendedMode", true);
  out.Real("flNormalCutForceRange", 0.5);
  out.Real("flDeepCutForceRange", 50.0);
  out.Real("nDeepCutForce", random.Between(120, 220));
  out.Real("nHalfCutForce", random.Between(0, 80));
  out.Integer("nOverPrintCount", random.Between(1, 3));
  out.Boolean("bUseDensityCalibration", random.Between(0, 3) == 0);
  out.Close("MediaInfo");
}

namespace {

// The root's start, the fixed lists up to the separations, which `separations` writes.
template <class Separations>
void WriteFixedPart(TextOut& out, Random& random, Separations separations) {
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out.Open("DeviceSeries", " strVersion=\"3.3.0.0\"");
  WriteModels(out, random);
  WriteInks(out, random);
  WriteResolutions(out);
  WriteModes(out);
  // Runs at the place where the separations belong in the element order. The callbacks draw from
  // the same Random, so the number of draws they make affects the control points written next.
  separations();
  WriteControlPointsAndPatterns(out, random);
  WriteCommands(out);
}

// Closes the root that WriteFixedPart left open and writes out what is still buffered. The lists
// in between must be closed by then.
void WriteEnd(TextOut& out) {
  out.Close("DeviceSeries");
  out.Flush();
}

// The sixteen positional children of a MediaInfo after its name and permission sets, a time stamp
// and the visibility.
void WriteMediumRest(TextOut& out, Random& random) {
  // An empty list keeps the place of the quality levels, as the elements are identified by
  // position.
  out.Open("aQualityInfoList");
  out.Close("aQualityInfoList");
  // One range serves the whole group, so these values only fill their places and are less varied
  // than those of WriteMediaInfo.
  for (const char* name : {"nDefaultLevel", "nDryTime", "nVacuumPower", "eHeadHeight"}) out.Integer(name, random.Between(0, 2));
  out.Open("aflFeedCalibration");
  for (int m = 0; m < kModelCount; ++m) out.Real("value", random.Between(-500, 500) / 1000.0);
  out.Close("aflFeedCalibration");
  for (const char* name : {"nPreHeater", "nPrintHeater", "nDryHeater", "nCutCount", "nCutVelocity", "nCutForce"}) {
    out.Integer(name, random.Between(1, 50));
  }
  out.Real("flCutOffset", 0.5);
  out.Open("TimeStamp");
  for (const char* name : {"year", "month", "day", "hour", "minute", "second", "ms"}) out.Integer(name, random.Between(1, 28));
  out.Close("TimeStamp");
  out.Boolean("bVisibleMedia", random.Between(0, 9) != 0);
}

// A permission set of separation `separation` with `entries` calibration entries of four values.
void WriteLightPermissionSet(TextOut& out, Random& random, int index, int separation, int entries) {
  out.Open("PermissionSet");
  out.Integer("nPermissionIndex", index);
  out.Open("anInkConfigIndexList");
  out.Integer("anInkConfigIndex", 0);
  out.Close("anInkConfigIndexList");
  out.Integer("nResolutionIndex", random.Between(0, kResolutionCount - 1));
  out.Integer("nModeIndex", random.Between(0, kModeCount - 1));
  out.Integer("eScreen", random.Between(1, 2));
  out.Integer("nSeparationIndex", separation);
  out.Open("aCalibrationInfoList");
  // With zero entries the list becomes an empty element. The entries use no random draws, so their
  // number doesn't affect what follows.
  for (int e = 0; e < entries; ++e) {
    out.Open("CalibrationInfo");
    out.Integer("nOutputLimit", 100);
    out.Open("density");
    // A straight ramp from 0.0 to 2.0, with l falling from 95 to 75 beside it, instead of the
    // noisy curves of WriteCalibration.
    for (int v = 0; v < 21; ++v) out.Real("value", v / 10.0);
    out.Close("density");
    out.Open("lab");
    for (int v = 0; v < 21; ++v) {
      out.Open("value");
      out.Real("l", 95.0 - v);
      out.Real("a", 0.0);
      out.Real("b", 0.0);
      out.Close("value");
    }
    out.Close("lab");
    out.Close("CalibrationInfo");
  }
  out.Close("aCalibrationInfoList");
  out.Boolean("bVisiblePermission", true);
  out.Close("PermissionSet");
}

}  // namespace

// Writes a document with count separations in random order and count permission sets that each
// refer to a random one, which makes a reader look separations up by index. The count must not be
// negative; with zero both lists are empty.
void WriteLookupDocument(TextOut& out, int count, uint64_t seed) {
  Random random(seed);
  WriteFixedPart(out, random, [&] {
    std::vector<int> indexes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) indexes[static_cast<size_t>(i)] = i;
    // A Fisher-Yates shuffle: each position from the end is swapped with one at or before it.
    // Every index still occurs exactly once, so each reference has one match, but its position in
    // the list says nothing about its number.
    for (int i = count - 1; i > 0; --i) std::swap(indexes[static_cast<size_t>(i)], indexes[static_cast<size_t>(random.Between(0, i))]);
    out.Open("aSeparationInfoList");
    for (const int index : indexes) {
      out.Open("SeparationInfo");
      out.Integer("nSeparationIndex", index);
      // Four channels is what the calibration entries of the permission sets are measured against.
      out.Integer("nOutputChannel", 4);
      out.Open("aSeparationTableList");
      out.Close("aSeparationTableList");
      out.Open("anInputChannelInkIndexList");
      for (int ink = 0; ink < 4; ++ink) out.Integer("nInkIndex", ink);
      out.Close("anInputChannelInkIndexList");
      out.Close("SeparationInfo");
    }
    out.Close("aSeparationInfoList");
  });
  out.Open("aMediaInfoList");
  constexpr int kPerMedium = 20;
  // Puts the permission sets into media of 20, the last taking the rest: a count of 45 gives three
  // media with 20, 20 and 5.
  for (int first = 0, number = 0; first < count; first += kPerMedium, ++number) {
    out.Open("MediaInfo");
    Localized(out, "strMediaName", kMediaKinds[number % kMediaKindCount], " #" + Number(number));
    LocalizedSame(out, "strBaseMediaName", {});
    out.Open("aPermissionSetList");
    // Here p counts through the whole document, while the index written starts again at 0 in every
    // medium.
    for (int p = first; p < count && p < first + kPerMedium; ++p) {
      // Few permission sets carry calibration (it is large); one in 16 has one entry too many.
      WriteLightPermissionSet(out, random, p - first, random.Between(0, count - 1), random.Between(0, 15) == 0 ? 5 : 0);
    }
    out.Close("aPermissionSetList");
    WriteMediumRest(out, random);
    out.Close("MediaInfo");
  }
  out.Close("aMediaInfoList");
  WriteEnd(out);
}

// Writes count small media numbered from first onwards, with neither permission sets nor quality
// levels, so the size comes from the number of media. first must not be negative, because the
// number selects the kind by remainder.
void WriteManyMediaDocument(TextOut& out, int count, int first, uint64_t seed) {
  Random random(seed);
  WriteFixedPart(out, random, [&] { WriteSeparations(out, random); });
  out.Open("aMediaInfoList");
  // One stream serves all these media, so a medium's random values depend on its place after first
  // and not on its number, unlike in WriteDocument.
  for (int number = first; number < first + count; ++number) {
    out.Open("MediaInfo");
    Localized(out, "strMediaName", kMediaKinds[number % kMediaKindCount], " #" + Number(number));
    // Written as an empty element, without the thirteen language children that LocalizedSame would
    // add.
    out.Open("strBaseMediaName");
    out.Close("strBaseMediaName");
    out.Open("aPermissionSetList");
    out.Close("aPermissionSetList");
    WriteMediumRest(out, random);
    out.Close("MediaInfo");
  }
  out.Close("aMediaInfoList");
  WriteEnd(out);
}

// Writes a full document of roughly the target size and returns the number of media in it. Adding
// that number to firstMedia gives the start for a document that continues the numbering.
int WriteDocument(TextOut& out, const DocumentOptions& options) {
  Random random(options.seed);
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // The version goes into the attribute without escaping, so it must not contain quotes,
  // ampersands or angle brackets.
  out.Open("DeviceSeries", " strVersion=\"" + options.version + "\"");
  WriteModels(out, random);
  WriteInks(out, random);
  WriteResolutions(out);
  WriteModes(out);
  WriteSeparations(out, random);
  WriteControlPointsAndPatterns(out, random);
  WriteCommands(out);

  // What remains after the media: estimated generously so that the target is met, not passed by much.
  constexpr uint64_t kTail = 4096;
  int media = 0;
  out.Open("aMediaInfoList");
  // Writes at least one medium, even for a target of zero. The size is checked before each medium,
  // so the last one can carry the document past the target.
  while (media == 0 || out.Size() + kTail < options.targetBytes) {
    // Each medium has its own stream, so a medium's content depends only on the seed and its number.
    const int number = options.firstMedia + media;
    // The unsigned arithmetic wraps on overflow, which is well defined. Neighbouring media get
    // seeds that differ by one, and the added 1 keeps the result from being zero for seed 0 and
    // medium 0.
    Random mediaRandom(options.seed * 0x100000001B3ull + static_cast<uint64_t>(number) + 1);
    WriteMediaInfo(out, mediaRandom, number, kModelCount);
    ++media;
  }
  out.Close("aMediaInfoList");

  out.Open("aPrintChartFileInfoSetList");
  for (int c = 0; c < 4; ++c) {
    out.Open("PrintChartFileInfoSet");
    out.Integer("nIndex", c);
    out.Text("strCalibrationFileName", "Calibration_" + Number(c) + ".prn");
    out.Text("strInkLimitFileName", "InkLimit_" + Number(c) + ".prn");
    out.Text("strTestPrintFileName", "TestPrint_" + Number(c) + ".prn");
    out.Close("PrintChartFileInfoSet");
  }
  out.Close("aPrintChartFileInfoSetList");

  out.Open("aInkVolumeInfoList");
  // Rows shorter than six are filled with null pointers, which the loop below skips. Some entries
  // are comma-separated lists and are written as a single text.
  static const char* const kVolumes[3][6] = {
      {"4.20", "7.50", "12.00", "4.20,7.50,12.00", "6.00", "9.50"},
      {"7.50", "12.00", "7.50,12.00,18.00", "18.00", "10.00", nullptr},
      {"12.00", "18.00", "24.00", "12.00,18.00,24.00", "30.00", nullptr},
  };
  for (int v = 0; v < 3; ++v) {
    out.Open("InkVolumeInfo");
    out.Integer("nInkVolumeIndex", v);
    out.Open("astrInkVolumeList");
    for (const char* volume : kVolumes[v]) {
      if (volume) out.Text("strInkVolume_pl", volume);
    }
    out.Close("astrInkVolumeList");
    out.Close("InkVolumeInfo");
  }
  out.Close("aInkVolumeInfoList");

  out.Open("strFirmwareDownloadURL");
  for (int i = 0; i < kLanguages; ++i) {
    // Only position 6, Japanese, gets its own path; the other languages share the English one.
    out.Text(kLanguageNames[i], std::string("https://support.duravix.example/") + (i == 6 ? "ja" : "en") + "/firmware/uj/");
  }
  out.Close("strFirmwareDownloadURL");
  out.Close("DeviceSeries");
  // Ends the indented form with a line break, which LineStart wouldn't add because it only puts
  // breaks before elements.
  if (options.indent) out.Raw("\n");
  // Passes on the part still waiting in the buffer; without this call the end of the document
  // wouldn't reach the file.
  out.Flush();
  return media;
}

}  // namespace bench
