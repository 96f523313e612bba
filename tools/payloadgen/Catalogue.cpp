/*
 * Fixed tables describe media, inks, ink sets, profiles and printer variants, and the installer's
 * rows are derived from them. Each table is a function-local static, built on first call and then
 * shared by reference, so callers need no set-up order. PayloadRows() draws on Profiles(), which
 * asks MediumByName() whether a medium is rigid; Variants() takes its media from MediaCatalogue()
 * and its ink names from InkDefinitionOf(). Tables refer to each other by exact English or folder
 * name, and the order of entries matters because ids, steps and indices come from it.
 */
#include "Catalogue.h"

#include <stdexcept>

namespace payloadgen {

// The header's extern declarations give these constants external linkage; a namespace-scope const
// defined without them would be private to this source file.
const char* const kDeviceFolder = "payload/Device";
const char* const kProfileRoot = "payload/Profiles/Duravix v3";
// The same family folder as kProfileRoot, but in the installer's spelling: backslashes and no
// "payload" prefix. PayloadRows() puts this one in a row's text and the other in its file, so the
// two must change together.
const char* const kProfileRootText = "Profiles\\Duravix v3";
const char* const kFamilyFolder = "Duravix v3";
const char* const kDocumentVersion = "3.3.1.0";

// Serves terms that stay untranslated, such as "CMYK", so they can be joined with translated names
// by JoinWithPlus().
Localized SameInAll(const std::string& text) {
  Localized result;
  result.fill(text);
  return result;
}

// Joins within one language at a time, so {"CMYK", White} gives "CMYK + White" in English and
// "CMYK + Weiß" in German. The separator goes before each part but the first; a single part comes
// back unchanged and an empty list gives empty texts.
Localized JoinWithPlus(const std::vector<Localized>& parts) {
  Localized result;
  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) result[language] += " + ";
      result[language] += parts[i][language];
    }
  }
  return result;
}

Localized FirmwareUrls() {
  // Codes stand in the language order of Localized: index 1 is simplified Chinese, index 3 French.
  // The array is sized by kLanguageCount, so a language added there needs a code here too; a
  // missing entry would be a null pointer, which the string concatenation below cannot take.
  static const char* const kCodes[xmlio::kLanguageCount] = {"en", "zh-cn", "zh-tw", "fr", "de", "it", "ja",
                                                     "ko", "pt",    "es",    "ru", "tr", "ar"};
  Localized urls;
  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    urls[language] = std::string("https://support.duravix.example/") + kCodes[language] + "/firmware/v3/";
  }
  return urls;
}

// Each row follows the field order of MediumDefinition: names, kind, thickness, paper reflectance,
// surface, dot gain, spread, ink limit. The English name is the key used by Profiles() and by the
// exclusion lists in Variants(), so a renamed medium must be renamed there as well. Row order
// carries over into each variant's media list.
const std::vector<MediumDefinition>& MediaCatalogue() {
  using K = MediaKind;
  // English, Chinese (simplified), Chinese (traditional), French, German, Italian, Japanese, Korean,
  // Portuguese, Spanish, Russian, Turkish, Arabic.
  static const std::vector<MediumDefinition> media = {
      {{"Glossy Vinyl", "光面乙烯基", "光面乙烯基", "Vinyle brillant", "Glänzendes Vinyl", "Vinile lucido",
        "光沢塩ビ", "유광 비닐", "Vinil brilhante", "Vinilo brillante", "Глянцевый винил", "Parlak vinil",
        "فينيل لامع"},
       K::Roll, 0.10, {0.88, 0.90, 0.93}, 0.004, 0.14, 1.00, 300},
      {{"Matte Vinyl", "哑光乙烯基", "霧面乙烯基", "Vinyle mat", "Mattes Vinyl", "Vinile opaco", "マット塩ビ",
        "무광 비닐", "Vinil fosco", "Vinilo mate", "Матовый винил", "Mat vinil", "فينيل مطفأ"},
       K::Roll, 0.10, {0.86, 0.87, 0.88}, 0.025, 0.16, 0.93, 290},
      {{"Clear Vinyl", "透明乙烯基", "透明乙烯基", "Vinyle transparent", "Transparentes Vinyl",
        "Vinile trasparente", "透明塩ビ", "투명 비닐", "Vinil transparente", "Vinilo transparente",
        "Прозрачный винил", "Şeffaf vinil", "فينيل شفاف"},
       K::Roll, 0.08, {0.80, 0.81, 0.82}, 0.006, 0.12, 0.96, 260},
      {{"Backlit Film", "背光灯箱片", "背光燈箱片", "Film rétroéclairé", "Backlit-Folie",
        "Pellicola retroilluminata", "バックライトフィルム", "백릿 필름", "Filme backlight",
        "Película retroiluminada", "Бэклит-плёнка", "Arkadan aydınlatmalı film", "فيلم إضاءة خلفية"},
       K::Roll, 0.18, {0.83, 0.85, 0.87}, 0.008, 0.10, 1.05, 320},
      {{"Frontlit Banner", "正喷灯布", "正噴燈布", "Bâche frontlit", "Frontlit-Banner", "Banner frontlit",
        "フロントリットバナー", "프론트릿 배너", "Lona frontlight", "Lona frontlit", "Баннер фронтлит",
        "Önden aydınlatmalı branda", "بانر إضاءة أمامية"},
       K::Roll, 0.40, {0.84, 0.85, 0.85}, 0.020, 0.20, 0.92, 280},
      {{"Blockout Banner", "遮光灯布", "遮光燈布", "Bâche occultante", "Blockout-Banner", "Banner blockout",
        "ブロックアウトバナー", "블록아웃 배너", "Lona blackout", "Lona blackout", "Баннер блэкаут",
        "Işık geçirmez branda", "بانر معتم"},
       K::Roll, 0.45, {0.87, 0.88, 0.88}, 0.018, 0.19, 0.93, 280},
      {{"Mesh Banner", "网格布", "網格布", "Bâche micro-perforée", "Mesh-Banner", "Banner mesh",
        "メッシュターポリン", "메쉬 배너", "Lona mesh", "Lona microperforada", "Баннерная сетка", "File branda",
        "بانر شبكي"},
       K::Roll, 0.35, {0.70, 0.71, 0.71}, 0.030, 0.22, 0.85, 260},
      {{"Canvas", "油画布", "油畫布", "Toile", "Leinwand", "Tela", "キャンバス", "캔버스", "Tela", "Lienzo",
        "Холст", "Kanvas", "قماش كانفاس"},
       K::Roll, 0.38, {0.85, 0.84, 0.80}, 0.030, 0.21, 0.90, 270},
      {{"Glossy Photo Paper", "高光相纸", "高光相紙", "Papier photo brillant", "Glänzendes Fotopapier",
        "Carta fotografica lucida", "光沢写真用紙", "유광 인화지", "Papel fotográfico brilhante",
        "Papel fotográfico brillante", "Глянцевая фотобумага", "Parlak fotoğraf kâğıdı", "ورق صور لامع"},
       K::Roll, 0.26, {0.91, 0.92, 0.95}, 0.003, 0.11, 1.06, 280},
      {{"Satin Photo Paper", "绒面相纸", "絨面相紙", "Papier photo satiné", "Seidenmattes Fotopapier",
        "Carta fotografica satinata", "サテン写真用紙", "새틴 인화지", "Papel fotográfico acetinado",
        "Papel fotográfico satinado", "Сатиновая фотобумага", "Saten fotoğraf kâğıdı", "ورق صور ساتان"},
       K::Roll, 0.26, {0.90, 0.91, 0.93}, 0.010, 0.12, 1.02, 280},
      {{"Poster Paper", "海报纸", "海報紙", "Papier affiche", "Plakatpapier", "Carta per poster",
        "ポスター用紙", "포스터 용지", "Papel para pôster", "Papel para póster", "Бумага для плакатов",
        "Poster kâğıdı", "ورق ملصقات"},
       K::Roll, 0.15, {0.87, 0.88, 0.89}, 0.030, 0.18, 0.90, 250},
      {{"Wallpaper", "墙纸", "壁紙", "Papier peint", "Tapete", "Carta da parati", "壁紙", "벽지",
        "Papel de parede", "Papel pintado", "Обои", "Duvar kâğıdı", "ورق جدران"},
       K::Roll, 0.30, {0.86, 0.85, 0.82}, 0.035, 0.20, 0.88, 250},
      {{"Acrylic", "亚克力板", "壓克力板", "Acrylique", "Acrylglas", "Acrilico", "アクリル板", "아크릴",
        "Acrílico", "Acrílico", "Акрил", "Akrilik", "أكريليك"},
       K::Rigid, 3.0, {0.88, 0.89, 0.91}, 0.005, 0.10, 0.98, 300},
      {{"PVC Foam Board", "PVC发泡板", "PVC發泡板", "Plaque PVC expansé", "PVC-Hartschaumplatte",
        "Pannello in PVC espanso", "発泡塩ビ板", "PVC 폼보드", "Placa de PVC expandido",
        "Placa de PVC espumado", "Вспененный ПВХ", "PVC köpük levha", "لوح PVC رغوي"},
       K::Rigid, 5.0, {0.87, 0.88, 0.89}, 0.015, 0.15, 0.95, 290},
      {{"Aluminium Composite", "铝塑板", "鋁塑板", "Composite aluminium", "Aluminium-Verbundplatte",
        "Pannello composito in alluminio", "アルミ複合板", "알루미늄 복합판", "Painel de alumínio composto",
        "Panel de aluminio compuesto", "Алюминиевая композитная панель", "Alüminyum kompozit panel",
        "ألواح ألومنيوم مركبة"},
       K::Rigid, 3.0, {0.86, 0.87, 0.89}, 0.010, 0.12, 0.97, 300},
      {{"Glass", "玻璃", "玻璃", "Verre", "Glas", "Vetro", "ガラス", "유리", "Vidro", "Vidrio", "Стекло", "Cam",
        "زجاج"},
       K::Rigid, 4.0, {0.78, 0.80, 0.80}, 0.006, 0.09, 0.94, 260},
      {{"Wood", "木板", "木板", "Bois", "Holz", "Legno", "木材", "목재", "Madeira", "Madera", "Дерево", "Ahşap",
        "خشب"},
       K::Rigid, 12.0, {0.72, 0.62, 0.45}, 0.030, 0.24, 0.88, 260},
      {{"Leather", "皮革", "皮革", "Cuir", "Leder", "Pelle", "皮革", "가죽", "Couro", "Cuero", "Кожа", "Deri",
        "جلد"},
       K::Roll, 1.2, {0.60, 0.52, 0.42}, 0.040, 0.22, 0.86, 250},
      {{"Polycarbonate", "聚碳酸酯板", "聚碳酸酯板", "Polycarbonate", "Polycarbonat", "Policarbonato",
        "ポリカーボネート", "폴리카보네이트", "Policarbonato", "Policarbonato", "Поликарбонат", "Polikarbonat",
        "بولي كربونات"},
       K::Rigid, 2.0, {0.85, 0.86, 0.88}, 0.007, 0.11, 0.96, 280},
      {{"Ceramic Tile", "瓷砖", "磁磚", "Carreau céramique", "Keramikfliese", "Piastrella in ceramica",
        "セラミックタイル", "세라믹 타일", "Azulejo cerâmico", "Azulejo cerámico", "Керамическая плитка",
        "Seramik karo", "بلاط سيراميك"},
       K::Rigid, 8.0, {0.86, 0.86, 0.85}, 0.008, 0.12, 0.95, 280},
      {{"Corrugated Board", "瓦楞纸板", "瓦楞紙板", "Carton ondulé", "Wellpappe", "Cartone ondulato",
        "段ボール", "골판지", "Papelão ondulado", "Cartón ondulado", "Гофрокартон", "Oluklu mukavva",
        "كرتون مموج"},
       K::Rigid, 4.0, {0.62, 0.52, 0.38}, 0.030, 0.26, 0.84, 240},
      {{"Magnetic Sheet", "磁性片", "磁性片", "Feuille magnétique", "Magnetfolie", "Foglio magnetico",
        "マグネットシート", "자석 시트", "Manta magnética", "Lámina magnética", "Магнитный винил",
        "Mıknatıslı levha", "صفائح مغناطيسية"},
       K::Roll, 0.75, {0.85, 0.86, 0.87}, 0.020, 0.17, 0.93, 270},
      {{"Polyester Textile", "涤纶布", "滌綸布", "Textile polyester", "Polyestergewebe",
        "Tessuto in poliestere", "ポリエステル布", "폴리에스터 원단", "Tecido de poliéster",
        "Tejido de poliéster", "Полиэстеровая ткань", "Polyester kumaş", "قماش بوليستر"},
       K::Roll, 0.25, {0.88, 0.89, 0.91}, 0.030, 0.25, 0.85, 260},
      {{"Perforated Window Film", "单向透视膜", "單向透視膜", "Film micro-perforé pour vitrage",
        "Lochfolie für Fenster", "Pellicola microforata per vetrine", "窓用穴あきフィルム", "타공 윈도우 필름",
        "Película perfurada para vidros", "Vinilo microperforado para ventanas",
        "Перфорированная плёнка для окон", "Delikli cam filmi", "فيلم نوافذ مثقب"},
       K::Roll, 0.16, {0.86, 0.87, 0.89}, 0.012, 0.15, 0.95, 270},
      {{"Floor Graphics Film", "地贴膜", "地貼膜", "Film pour marquage au sol", "Fußbodenfolie",
        "Pellicola calpestabile", "床面用フィルム", "바닥 그래픽 필름", "Filme para piso", "Vinilo para suelos",
        "Напольная плёнка", "Zemin grafiği filmi", "فيلم رسومات أرضية"},
       K::Roll, 0.20, {0.87, 0.88, 0.90}, 0.020, 0.15, 0.94, 280},
  };
  return media;
}

// Compares the whole English name, case included; translations are not searched. The result refers
// into the static catalogue and stays valid for the life of the program. Profiles() calls this
// while it builds its list, so a medium misspelled there surfaces as this exception on the first
// use of the profiles.
const MediumDefinition& MediumByName(const std::string& english) {
  for (const MediumDefinition& medium : MediaCatalogue()) {
    if (medium.name[0] == english) return medium;
  }
  throw std::runtime_error("unknown medium " + english);
}

// The enumeration value is the array index, so rows must stand in the order of Ink: InkLc is 4 and
// finds "Lc", InkW is 6 and finds "W". An ink added to the enumeration needs its row at the same
// position, because a short list still compiles and leaves the last entries zeroed.
const InkDefinition& InkDefinitionOf(Ink ink) {
  static const std::array<InkDefinition, kInkCount> inks = {{
      {"C",
       {"Cyan", "青色", "青色", "Cyan", "Cyan", "Ciano", "シアン", "시안", "Ciano", "Cian", "Голубой",
        "Camgöbeği", "سماوي"},
       {120, 210, 240}, {0, 150, 220}, 89.5, 1000},
      {"M",
       {"Magenta", "品红", "洋紅", "Magenta", "Magenta", "Magenta", "マゼンタ", "마젠타", "Magenta", "Magenta",
        "Пурпурный", "Macenta", "ماجنتا"},
       {240, 130, 190}, {220, 0, 120}, 89.5, 1000},
      {"Y",
       {"Yellow", "黄色", "黃色", "Jaune", "Gelb", "Giallo", "イエロー", "옐로", "Amarelo", "Amarillo", "Жёлтый",
        "Sarı", "أصفر"},
       {255, 245, 140}, {250, 225, 0}, 89.5, 1000},
      {"K",
       {"Black", "黑色", "黑色", "Noir", "Schwarz", "Nero", "ブラック", "블랙", "Preto", "Negro", "Чёрный",
        "Siyah", "أسود"},
       {110, 110, 110}, {20, 20, 20}, 89.5, 1000},
      {"Lc",
       {"Light Cyan", "浅青色", "淺青色", "Cyan clair", "Hell-Cyan", "Ciano chiaro", "ライトシアン",
        "라이트 시안", "Ciano claro", "Cian claro", "Светло-голубой", "Açık camgöbeği", "سماوي فاتح"},
       {200, 235, 250}, {120, 200, 235}, 92.0, 1000},
      {"Lm",
       {"Light Magenta", "浅品红", "淺洋紅", "Magenta clair", "Hell-Magenta", "Magenta chiaro",
        "ライトマゼンタ", "라이트 마젠타", "Magenta claro", "Magenta claro", "Светло-пурпурный",
        "Açık macenta", "ماجنتا فاتح"},
       {250, 205, 230}, {235, 130, 190}, 92.0, 1000},
      {"W",
       {"White", "白色", "白色", "Blanc", "Weiß", "Bianco", "ホワイト", "화이트", "Branco", "Blanco", "Белый",
        "Beyaz", "أبيض"},
       {255, 255, 255}, {235, 235, 235}, 129.0, 1000},
      {"V",
       {"Varnish", "光油", "光油", "Vernis", "Lack", "Vernice", "ニス", "바니시", "Verniz", "Barniz", "Лак",
        "Vernik", "ورنيش"},
       {245, 245, 235}, {225, 225, 205}, 109.0, 1000},
  }};
  // at() checks the index, so kInkCount or another value past the end throws std::out_of_range
  // instead of reading beyond the table.
  return inks.at(static_cast<size_t>(ink));
}

// Density rows run in the order of the first six Ink values, which lets a colour ink index them
// directly; white and varnish have no row. Within a row the bands are red, green, blue: cyan of
// "Ostra CMYK" has 1.60 in red, where it absorbs most, and 0.04 in blue.
const std::vector<InkSetDefinition>& InkSets() {
  // Solid densities in the red, green and blue bands of C, M, Y, K, Lc, Lm.
  static const std::vector<InkSetDefinition> sets = {
      {"Ostra CMYK", 0x4F535431u /* OST1 */,
       {{{1.60, 0.42, 0.04}, {0.12, 1.38, 0.62}, {0.04, 0.10, 1.20}, {1.72, 1.68, 1.62}, {0.45, 0.12, 0.02},
         {0.03, 0.39, 0.17}}}},
      {"Ostra4 CMYK", 0x4F535434u /* OST4 */,
       {{{1.68, 0.40, 0.03}, {0.10, 1.46, 0.58}, {0.03, 0.09, 1.28}, {1.85, 1.80, 1.74}, {0.47, 0.11, 0.01},
         {0.03, 0.41, 0.16}}}},
      {"Ostra3 CMYK", 0x4F535433u /* OST3 */,
       {{{1.50, 0.46, 0.06}, {0.14, 1.28, 0.68}, {0.05, 0.12, 1.12}, {1.62, 1.58, 1.52}, {0.42, 0.13, 0.02},
         {0.04, 0.36, 0.19}}}},
  };
  return sets;
}

// The key is the full folder name, as held in VariantDefinition::inkSet and
// ProfileDefinition::inkSet. Profiles() and Variants() write those names as plain strings without
// looking them up here, so a changed folder name has to be carried into both by hand.
const InkSetDefinition& InkSetByFolder(const std::string& folder) {
  for (const InkSetDefinition& set : InkSets()) {
    if (set.folder == folder) return set;
  }
  throw std::runtime_error("unknown ink set " + folder);
}

// Scan comes first and feed second: {720, 1440} gives "720x1440". Profile file names are built
// from this text, so changing the format renames every profile.
std::string ResolutionTag(const Resolution& resolution) {
  return std::to_string(resolution.scan) + "x" + std::to_string(resolution.feed);
}

// The ink set is not part of the name. "Glossy Vinyl 720x720.icc" exists for all three ink sets,
// and only the folder in front of it tells them apart.
std::string ProfileDefinition::FileName() const { return medium + " " + ResolutionTag(resolution) + ".icc"; }

namespace {

// The BIN id of a profile's string id (the PayloadTable leaves out 160 and 171).
int ProfileBinId(int stringId) {
  // The tests run upwards and each relies on the earlier ones having returned, so their order
  // matters. String ids 101 to 117 map to 143 to 159.
  if (stringId <= 117) return 143 + (stringId - 101);
  // The first id out of sequence: 118, the 720x1440 profile of PVC Foam Board for "Ostra CMYK",
  // has 181, and the run then resumes at 161 for 119. String ids 119 to 126 reach 168.
  if (stringId == 118) return 181;
  if (stringId <= 126) return 161 + (stringId - 119);
  // Another single exception, 127 to 182, after which 128 and 129 continue the earlier run with
  // 169 and 170.
  if (stringId == 127) return 182;
  if (stringId == 128) return 169;
  if (stringId == 129) return 170;
  // 130 to 138 map to 172 to 180, which ends just before the 181 given to string id 118.
  if (stringId <= 138) return 172 + (stringId - 130);
  // 139 to 150 map to 186 to 197. The gap from 183 to 185 is taken by the three "Duravix v3 E3"
  // device files in PayloadRows(), so no BIN id is used twice.
  return 186 + (stringId - 139);
}

}  // namespace

// String ids are counted out in list order, two per medium, so inserting or moving a medium shifts
// the ids of all that follow and, through ProfileBinId(), their BIN ids. "Ostra CMYK" takes 101 to
// 120, "Ostra4 CMYK" 121 to 138 and "Ostra3 CMYK" 139 to 150.
const std::vector<ProfileDefinition>& Profiles() {
  static const std::vector<ProfileDefinition> profiles = [] {
    const std::vector<std::pair<std::string, std::vector<std::string>>> folders = {
        {"Ostra CMYK",
         {"Glossy Vinyl", "Matte Vinyl", "Backlit Film", "Frontlit Banner", "Canvas", "Glossy Photo Paper",
          "Wallpaper", "Acrylic", "PVC Foam Board", "Aluminium Composite"}},
        {"Ostra4 CMYK",
         {"Glossy Vinyl", "Matte Vinyl", "Clear Vinyl", "Blockout Banner", "Satin Photo Paper", "Leather",
          "Acrylic", "Glass", "Wood"}},
        {"Ostra3 CMYK",
         {"Glossy Vinyl", "Matte Vinyl", "Frontlit Banner", "Poster Paper", "PVC Foam Board", "Corrugated Board"}},
    };
    std::vector<ProfileDefinition> list;
    int stringId = 101;
    for (const auto& [folder, media] : folders) {
      for (const std::string& medium : media) {
        // Roll media are profiled at 720 x 720 and 720 x 1440 dpi, rigid media at 720 x 1080 and 720 x 1440.
        const bool rigid = MediumByName(medium).kind == MediaKind::Rigid;
        for (const Resolution resolution : {Resolution{720, rigid ? 1080 : 720}, Resolution{720, 1440}}) {
          // The id is raised only after the row is stored, so string id and BIN id belong
          // together. Acrylic in "Ostra CMYK", for instance, gets 115 for 720x1080 and 116 for
          // 720x1440.
          list.push_back({folder, medium, resolution, stringId, ProfileBinId(stringId)});
          ++stringId;
        }
      }
    }
    // Ten, nine and six media at two resolutions each make fifty. The check catches an added or
    // dropped medium, but not a reordered one, which would keep the count and still move the ids.
    if (list.size() != 50) throw std::logic_error("the package holds fifty profiles");
    return list;
  }();
  return profiles;
}

// The shared pieces below, such as ink configurations, resolutions and slots, are copied into each
// variant, so editing one changes every variant that names it.
const std::vector<VariantDefinition>& Variants() {
  static const std::vector<VariantDefinition> variants = [] {
    const InkConfigDefinition cmyk{SameInAll("CMYK"), {InkC, InkM, InkY, InkK}};
    const Localized white = InkDefinitionOf(InkW).name;
    const Localized varnish = InkDefinitionOf(InkV).name;
    const Localized lightCyan = InkDefinitionOf(InkLc).name;
    const Localized lightMagenta = InkDefinitionOf(InkLm).name;
    const Localized cmykText = SameInAll("CMYK");
    // The name parts and the ink list are written separately and must agree: CMYK first, then the
    // light inks, then white, then varnish.
    const InkConfigDefinition cmykWhite{JoinWithPlus({cmykText, white}), {InkC, InkM, InkY, InkK, InkW}};
    const InkConfigDefinition cmykWhiteVarnish{JoinWithPlus({cmykText, white, varnish}),
                                         {InkC, InkM, InkY, InkK, InkW, InkV}};
    const InkConfigDefinition cmykVarnish{JoinWithPlus({cmykText, varnish}), {InkC, InkM, InkY, InkK, InkV}};
    const InkConfigDefinition cmykLight{JoinWithPlus({cmykText, lightCyan, lightMagenta}),
                                  {InkC, InkM, InkY, InkK, InkLc, InkLm}};
    const InkConfigDefinition cmykLightWhite{JoinWithPlus({cmykText, lightCyan, lightMagenta, white}),
                                       {InkC, InkM, InkY, InkK, InkLc, InkLm, InkW}};
    // The ink list equals that of plain CMYK; only the name tells the two configurations apart.
    const InkConfigDefinition cmykDouble{SameInAll("CMYK x2"), {InkC, InkM, InkY, InkK}};

    // Both lists contain 720x720, 720x1080 and 720x1440, the resolutions at which profiles exist.
    // 360x720 and 1440x1440 have no profile of their own.
    const std::vector<Resolution> five = {{360, 720}, {720, 720}, {720, 1080}, {720, 1440}, {1440, 1440}};
    const std::vector<Resolution> four = {{360, 720}, {720, 720}, {720, 1080}, {720, 1440}};

    std::vector<std::string> all;
    for (const MediumDefinition& medium : MediaCatalogue()) all.push_back(medium.name[0]);
    // Keeps catalogue order and compares text, not pointers, since one side is a std::string. A
    // name that matches no medium excludes nothing and raises no error, so spelling has to follow
    // the catalogue exactly.
    const auto without = [&all](std::initializer_list<const char*> excluded) {
      std::vector<std::string> kept;
      for (const std::string& name : all) {
        bool skip = false;
        for (const char* other : excluded) skip = skip || name == other;
        if (!skip) kept.push_back(name);
      }
      return kept;
    };

    // Position here is the head channel, not the ink index: white sits in slot 4 although InkW is
    // 6. The seven-slot layout gives up varnish for the light inks, and a variant's configurations
    // may use only inks that have a slot.
    const std::vector<Ink> sixSlots = {InkC, InkM, InkY, InkK, InkW, InkV};
    const std::vector<Ink> sevenSlots = {InkC, InkM, InkY, InkK, InkLc, InkLm, InkW};
    // Rows are positional, and neighbouring strings or numbers would swap without a compile error;
    // the last two texts are the required and then the recommended firmware. A variant must not
    // exclude a medium that Profiles() lists for its ink set, and none does. Variants with the
    // same ink set share its profiles, as "Duravix v3" and "Duravix v3 7k" do.
    return std::vector<VariantDefinition>{
        {"Duravix v3", "DRXV3", "Ostra CMYK", false, "DH-2", 256, 180.0, sixSlots,
         {cmyk, cmykWhite, cmykWhiteVarnish, cmykVarnish}, five,
         {{"1600", 1625.0, 0.0, 1}, {"2500F", 2513.0, 1310.0, 1}, {"3200", 3220.0, 0.0, 2}},
         without({"Floor Graphics Film"}), "2.10", "2.34"},
        {"Duravix v3 7k", "DRXV37K", "Ostra CMYK", true, "DH-2", 256, 180.0, sevenSlots,
         {cmyk, cmykLight, cmykLightWhite, cmykWhite}, five,
         {{"1600", 1625.0, 0.0, 1}, {"2500F", 2513.0, 1310.0, 1}},
         without({"Corrugated Board", "Magnetic Sheet", "Floor Graphics Film"}), "2.10", "2.34"},
        {"Duravix v3 7k E4", "DRXV37KE4", "Ostra4 CMYK", true, "E4", 320, 300.0, sevenSlots,
         {cmyk, cmykLight, cmykLightWhite, cmykWhite}, five,
         {{"1600", 1625.0, 0.0, 1}, {"3200", 3220.0, 0.0, 2}},
         without({"Corrugated Board", "Magnetic Sheet", "Mesh Banner", "Ceramic Tile"}), "3.02", ""},
        {"Duravix v3 E4", "DRXV3E4", "Ostra4 CMYK", false, "E4", 320, 300.0, sixSlots,
         {cmyk, cmykWhite, cmykWhiteVarnish, cmykVarnish}, five,
         {{"1600", 1625.0, 0.0, 1}, {"2500F", 2513.0, 1310.0, 1}, {"3200", 3220.0, 0.0, 2}},
         without({"Glossy Photo Paper", "Poster Paper"}), "3.02", "3.10"},
        {"Duravix v3 E3", "DRXV3E3", "Ostra3 CMYK", false, "E3", 192, 150.0, {InkC, InkM, InkY, InkK, InkW},
         {cmyk, cmykWhite, cmykDouble}, four,
         {{"1600", 1625.0, 0.0, 1}, {"2500F", 2513.0, 1310.0, 1}},
         without({"Glass", "Ceramic Tile", "Leather", "Polycarbonate", "Perforated Window Film"}), "1.85",
         "1.92"},
    };
  }();
  return variants;
}

// Needs the complete name: "Duravix v3" finds only the variant called exactly that, not "Duravix
// v3 7k", which begins the same way.
const VariantDefinition& VariantByName(const std::string& name) {
  for (const VariantDefinition& variant : Variants()) {
    if (variant.name == name) return variant;
  }
  throw std::runtime_error("unknown variant " + name);
}

// Builds a fresh list on each call. Steps count from 1 in the order rows are added: 11 device
// files, 4 folders, 50 profiles and 5 device descriptions, 70 in all.
std::vector<PayloadRow> PayloadRows() {
  const std::string device = std::string(kDeviceFolder) + "/";
  std::vector<PayloadRow> rows;
  int step = 1;
  // Captures by reference, so all the blocks below advance the same step counter and append to the
  // same list.
  const auto payload = [&](int stringId, const std::string& name, int binId) {
    rows.push_back({step++, "payload", stringId, name, binId, device + name});
  };
  payload(22, "Duravix v3.bmp", 131);
  payload(66, "Duravix v3 7k.rmt", 139);
  payload(67, "Duravix v3 7k E4.rmt", 140);
  payload(68, "Duravix v3.rmt", 141);
  payload(69, "Duravix v3 E4.rmt", 142);
  payload(70, "Duravix v3 E3.rmt", 185);
  payload(85, "Duravix v3 7k.pmp", 135);
  payload(86, "Duravix v3 7k E4.pmp", 136);
  payload(87, "Duravix v3.pmp", 137);
  payload(88, "Duravix v3 E4.pmp", 138);
  payload(89, "Duravix v3 E3.pmp", 184);
  const std::string root = kProfileRootText;
  // Parents come before children: the root folder is step 12, the ink set folders are 13 to 15,
  // and the profiles that go into them follow from 16.
  rows.push_back({step++, "folder", 83, root, 0, ""});
  rows.push_back({step++, "folder", 58, root + "\\Ostra CMYK", 0, ""});
  rows.push_back({step++, "folder", 59, root + "\\Ostra4 CMYK", 0, ""});
  rows.push_back({step++, "folder", 60, root + "\\Ostra3 CMYK", 0, ""});
  for (const ProfileDefinition& profile : Profiles()) {
    // Text and file name the same profile in two notations. The first profile gives step 16,
    // string id 101, BIN id 143, a text ending in "\Ostra CMYK\Glossy Vinyl 720x720.icc" and a
    // file ending in "/Ostra CMYK/Glossy Vinyl 720x720.icc".
    rows.push_back({step++, "payload", profile.stringId, root + "\\" + profile.inkSet + "\\" + profile.FileName(),
                    profile.binId, std::string(kProfileRoot) + "/" + profile.inkSet + "/" + profile.FileName()});
  }
  // Differs from the payload helper only in the kind, which is what marks these rows as device
  // descriptions.
  const auto description = [&](int stringId, const std::string& name, int binId) {
    rows.push_back({step++, "device_description", stringId, name, binId, device + name});
  };
  description(43, "Duravix v3 7k E4.dsr", 132);
  description(44, "Duravix v3.dsr", 133);
  description(45, "Duravix v3 E4.dsr", 134);
  description(46, "Duravix v3 E3.dsr", 183);
  // Last in the table at step 70 although its string id is the lowest of the five; row order is
  // fixed by these calls, not by id, so the rows must not be sorted.
  description(42, "Duravix v3 7k.dsr", 129);
  return rows;
}

}  // namespace payloadgen
