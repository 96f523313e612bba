// dsrtool show: the escaping of document text, the parts of the page (matrix cells, one calibration
// figure per permission set, findings beside their records), validity as HTML5 (tidy), and the
// command's files and exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"
#include "tools/dsrtool/Datasheet.h"
#include "tools/dsrtool/HtmlWriter.h"

namespace {

using dsrtooltest::Dsrtool;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;
using testsupport::ReadFile;
using testsupport::TempFolder;

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// The markup from the element that holds `marker` up to the end of that element's `closing` tag.
std::string Around(const std::string& page, const std::string& opening, const std::string& marker, const std::string& closing) {
  const size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const size_t start = page.rfind(opening, at);
  const size_t end = page.find(closing, at);
  return start == std::string::npos || end == std::string::npos ? std::string() : page.substr(start, end - start);
}

TEST(EscapeHtml, MarkupQuotesAndBytesBecomeText) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry's \"best\"", "Tom &amp; Jerry&#39;s &quot;best&quot;"},
      {"&amp;", "&amp;amp;"},
      // UTF-8 passes unchanged, in every plane.
      {"Glänzend 光沢 Мой холст قماشي 𠀀", "Glänzend 光沢 Мой холст قماشي 𠀀"},
      // Control bytes show as their pictures, DEL too: a name with a tab or a zero byte stays visible.
      {std::string("a\tb\x01", 4) + std::string(1, '\0') + "\x7F", "a\xE2\x90\x89" "b\xE2\x90\x81\xE2\x90\x80\xE2\x90\xA1"},
      // C1 controls and noncharacters, which HTML forbids.
      {"x\xC2\x85y\xEF\xBF\xBE", "x[U+0085]y[U+FFFE]"},
      // Bytes that are no UTF-8: a lone continuation, a truncated sequence, an overlong slash, a surrogate.
      {"\x80", "\xEF\xBF\xBD"},
      {"a\xE5\x85", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(dsrtool::EscapeHtml(c.in), c.out) << c.in;
}

TEST(EscapeHtml, NumbersInOneForm) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{0.0, 3, "0"}, {-0.0001, 3, "0"}, {1.5, 3, "1.5"}, {2.0, 1, "2"}, {-12.345, 1, "-12.3"},
               {1e300, 1, "1e+300"}, {std::nan(""), 1, "NaN"}, {-HUGE_VAL, 1, "-inf"}};
  for (const auto& c : cases) EXPECT_EQ(dsrtool::Number(c.value, c.decimals), c.text) << c.value;
}

// A description with a hostile medium name, names with quotes, ampersands and other scripts; two
// resolutions and two modes; four permission sets (two in one matrix cell, one hidden); and a
// permission set with one calibration entry more than its separation has channels (a lint finding).
deviceseries::DeviceSeriesModel FixtureModel() {
  using namespace deviceseries;
  DeviceSeriesModel model;
  InkInfo cyan;
  cyan.nInkIndex = 0;
  cyan.strShortInkName = "C";
  cyan.strLongInkName[0] = "Cyan";
  cyan.darkColor = {0x00, 0x96, 0xdc};
  cyan.lightColor = {0x78, 0xd2, 0xf0};
  InkInfo white = cyan;
  white.nInkIndex = 1;
  white.strShortInkName = "W<b>";
  white.darkColor = {0xff, 0xff, 0xff};
  model.aInkInfoList.Append(cyan);
  model.aInkInfoList.Append(white);
  InkConfigInfo config;
  config.nInkConfigIndex = 0;
  config.strInkConfigName[0] = "C & \"W\"";
  config.strFolderName = "CW";
  config.nInkIndexList.fill(-1);
  config.nInkIndexList[0] = 0;
  config.nInkIndexList[1] = 1;
  model.aInkConfigInfoList.Append(config);
  for (int32_t i = 0; i < 2; ++i) {
    ResolutionInfo resolution;
    resolution.nResolutionIndex = i;
    resolution.strResolutionName[0] = i == 0 ? "720 x 720 dpi" : "720 x 1440 dpi";
    model.aResolutionInfoList.Append(resolution);
    ModeInfo mode;
    mode.nModeIndex = i;
    mode.strModeName = i == 0 ? "4 Pass <Bi-Dir>" : "8 Pass";
    model.aModeInfoList.Append(mode);
  }
  SeparationInfo separation;
  separation.nSeparationIndex = 1;
  separation.strSeparationName[0] = "C+W";
  separation.anInputChannelInkIndexList.Append(0);
  separation.anInputChannelInkIndexList.Append(1);
  model.aSeparationInfoList.Append(separation);

  const auto set = [](int32_t number, int32_t resolution, int32_t mode, bool visible, int32_t channels) {
    PermissionSet permission;
    permission.nPermissionIndex = number;
    permission.anInkConfigIndexList.Append(0);
    permission.nResolutionIndex = resolution;
    permission.nModeIndex = mode;
    permission.nSeparationIndex = 1;
    permission.nInkLimit = 280;
    permission.strPrinterProfile = "Vinyl \"<720>\".icc";
    permission.bVisiblePermission = visible;
    permission.bRecommended = visible && number == 1;
    for (int32_t c = 0; c < channels; ++c) {
      CalibrationInfo info;
      info.nOutputLimit = 95;
      for (size_t step = 0; step < info.density.size(); ++step) {
        info.density[step] = 0.05f + 0.06f * static_cast<float>(step) * static_cast<float>(c + 1);
        info.lab[step] = {95.0f - 3.0f * static_cast<float>(step), -2.0f * static_cast<float>(step), 1.0f * static_cast<float>(step)};
      }
      permission.aCalibrationInfoList.Append(info);
    }
    return permission;
  };
  MediaInfo hostile;
  hostile.strMediaName[0] = "<script>alert(1)</script>";
  hostile.strMediaName[6] = "光沢 & 'quotes'";
  hostile.aPermissionSetList.Append(set(1, 0, 0, true, 2));
  hostile.aPermissionSetList.Append(set(2, 1, 1, false, 2));
  hostile.aPermissionSetList.Append(set(3, 0, 0, true, 3));
  QualityInfo quality;
  quality.nQualityLevel = 2;
  quality.strQualityName[0] = "Standard & <fast>";
  quality.anPermissionIndexList.Append(1);
  quality.anPermissionIndexList.Append(3);
  hostile.aQualityInfoList.Append(quality);
  model.aMediaInfoList.Append(hostile);
  MediaInfo quoted;
  quoted.strMediaName[0] = "Tom & Jerry's \"best\"";
  quoted.bVisibleMedia = false;
  quoted.aPermissionSetList.Append(set(1, 1, 0, true, 2));
  model.aMediaInfoList.Append(quoted);
  return model;
}

class Datasheet : public ::testing::Test {
 protected:
  void SetUp() override {
    deviceseries::DeviceSeriesModel model = FixtureModel();
    document_ = folder_.Write("fixture.dsr", testsupport::WrittenDocument(model));
    const Outcome run = Dsrtool(folder_, {"show", document_, "-o", folder_.Path("page.html")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    page_ = ReadFile(folder_.Path("page.html"));
  }

  TempFolder folder_;
  std::string document_;
  std::string page_;
};

TEST_F(Datasheet, DocumentTextIsEscapedEverywhere) {
  EXPECT_EQ(page_.find("<script"), std::string::npos);
  EXPECT_EQ(page_.find("<fast>"), std::string::npos);
  EXPECT_EQ(page_.find("<Bi-Dir>"), std::string::npos);
  EXPECT_EQ(page_.find("W<b>"), std::string::npos);
  // The name is text in the media table, the contents, its section heading and the page's findings.
  EXPECT_GE(Count(page_, "&lt;script&gt;alert(1)&lt;/script&gt;"), 3u);
  EXPECT_NE(page_.find("Tom &amp; Jerry&#39;s &quot;best&quot;"), std::string::npos);
  EXPECT_NE(page_.find("光沢 &amp; &#39;quotes&#39;"), std::string::npos);
  EXPECT_NE(page_.find("Vinyl &quot;&lt;720&gt;&quot;.icc"), std::string::npos);
  EXPECT_NE(page_.find("Standard &amp; &lt;fast&gt; (level 2)"), std::string::npos);
  EXPECT_NE(page_.find("C &amp; &quot;W&quot;"), std::string::npos);
}

TEST_F(Datasheet, MatrixHasACellEntryPerPermissionSet) {
  EXPECT_EQ(Count(page_, "<table class=\"matrix\">"), 2u);
  EXPECT_EQ(Count(page_, "<div class=\"ps"), 4u);
  // Sets 1 and 3 share resolution 0 x mode 0: one cell holds both; set 2 sits in another, hidden.
  const std::string cell = Around(page_, "<td class=\"cell\">", "data-permission=\"3\"", "</td>");
  EXPECT_NE(cell.find("<div class=\"ps rec\" data-permission=\"1\">"), std::string::npos) << cell;
  EXPECT_EQ(cell.find("data-permission=\"2\""), std::string::npos) << cell;
  const std::string hidden = Around(page_, "<div class=\"ps", "data-permission=\"2\"", "</div>");
  EXPECT_EQ(hidden.rfind("<div class=\"ps hidden\"", 0), 0u) << hidden;
  EXPECT_NE(hidden.find(">hidden<"), std::string::npos);
  // Each entry names its ink configuration, quality level, ink limit and profile.
  const std::string first = Around(page_, "<div class=\"ps", "data-permission=\"1\"", "</div>");
  for (const char* fact : {"C &amp; &quot;W&quot;", "quality: Standard", "ink limit: 280 %", "profile: Vinyl", "recommended"}) {
    EXPECT_NE(first.find(fact), std::string::npos) << fact << " in " << first;
  }
  EXPECT_NE(page_.find("<th>720 x 1440 dpi</th>"), std::string::npos);
  EXPECT_NE(page_.find("<th>4 Pass &lt;Bi-Dir&gt;</th>"), std::string::npos);
}

TEST_F(Datasheet, OneCalibrationFigurePerPermissionSetWithAPlotPerView) {
  EXPECT_EQ(Count(page_, "<figure class=\"cal\""), 4u);
  EXPECT_EQ(Count(page_, "<svg "), 8u);
  // A line per channel in its ink's dark colour, a white ink over a grey edge, and the legend.
  const std::string figure = Around(page_, "<figure class=\"cal\"", "id=\"m0-p2\"", "</figure>");
  EXPECT_EQ(Count(figure, "stroke=\"#0096dc\" stroke-width=\"1.5\""), 2u) << figure;
  EXPECT_EQ(Count(figure, "stroke=\"#ffffff\" stroke-width=\"1.5\""), 2u);
  EXPECT_EQ(Count(figure, "stroke=\"#777777\" stroke-width=\"1.5\""), 2u) << "the third channel has no ink";
  for (const char* text : {"Density (D)", "Tone (%)", "a*", "b*", ">C (limit 95)<", ">W&lt;b&gt; (limit 95)<", "channel 3 (no ink)"}) {
    EXPECT_NE(figure.find(text), std::string::npos) << text;
  }
  // 21 points per line: 0 % to 100 % in steps of 5.
  const size_t points = figure.find("<polyline points=\"");
  ASSERT_NE(points, std::string::npos);
  const std::string line = figure.substr(points, figure.find('"', points + 18) - points);
  EXPECT_EQ(Count(line, ","), 21u) << line;
}

TEST_F(Datasheet, FindingsStandBesideTheirPermissionSet) {
  // Set 3 of the first medium has three calibration entries for two channels.
  const std::string figure = Around(page_, "<figure class=\"cal\"", "id=\"m0-p2\"", "</figure>");
  EXPECT_NE(figure.find("<code>trimmed-calibration</code>"), std::string::npos) << figure;
  EXPECT_EQ(Count(page_, "<code>trimmed-calibration</code>"), 1u);
  EXPECT_NE(Around(page_, "<div class=\"ps", "data-permission=\"3\"", "</div>").find(">1 finding</a>"), std::string::npos);
}

// tidy exits 0 only when it has neither an error nor a warning to report.
void ExpectValidHtml(const TempFolder& folder, const std::string& page) {
  const Outcome run = dsrtooltest::Capture(folder, "tidy -q -e -utf8 " + Quote(page));
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
}

TEST_F(Datasheet, PageIsValidHtml5) { ExpectValidHtml(folder_, folder_.Path("page.html")); }

TEST(DatasheetOfDelivered, PageIsValidHtml5WithTheProfiles) {
  TempFolder folder;
  const std::string payload = std::string(DURAVIX_SOURCE_DIR) + "/resources/payload";
  const Outcome run = Dsrtool(folder, {"show", payload + "/Device/Duravix v3 E4.dsr", "--profiles", payload + "/Profiles",
                                       "-o", folder.Path("page.html")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string page = ReadFile(folder.Path("page.html"));
  EXPECT_GT(Count(page, "<figure class=\"profile\""), 0u);
  EXPECT_EQ(page.find("not found"), std::string::npos);
  // Nothing outside the page is referred to.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href=\"http"), std::string::npos);
  ExpectValidHtml(folder, folder.Path("page.html"));
}

TEST_F(Datasheet, StandardOutputGetsTheSamePage) {
  const Outcome run = Dsrtool(folder_, {"show", document_});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, page_);
}

// Standard input is shown from a private copy: the same page, naming "standard input", and the copy
// gone afterwards. A document that does not read is named the same way.
TEST_F(Datasheet, StandardInputGetsThePageUnderItsName) {
  std::string expected = page_;
  for (size_t at = expected.find(document_); at != std::string::npos; at = expected.find(document_, at)) {
    expected.replace(at, document_.size(), "standard input");
  }
  Outcome run = dsrtooltest::DsrtoolScript(folder_, "\"$DSRTOOL\" show - < " + Quote(document_));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.out.find("dsrtool-standard-input"), std::string::npos);
  const std::string broken = folder_.Write("broken.dsr", testsupport::MinimalDocument().substr(0, 150));
  run = dsrtooltest::DsrtoolScript(folder_, "cat " + Quote(broken) + " | \"$DSRTOOL\" show -");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind("dsrtool: standard input:", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("dsrtool-standard-input"), std::string::npos) << run.err;
}

// A document that does not read: exit 1 with the reason, and a page already there stays as it was.
TEST_F(Datasheet, BadInputLeavesThePageThere) {
  const std::string broken = folder_.Write("broken.dsr", testsupport::MinimalDocument().substr(0, 150));
  for (const std::string& input : {broken, folder_.Path("missing.dsr")}) {
    const Outcome run = Dsrtool(folder_, {"show", input, "-o", folder_.Path("page.html")});
    EXPECT_EQ(run.exitCode, 1) << input;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("dsrtool: ", 0), 0u) << run.err;
    EXPECT_EQ(ReadFile(folder_.Path("page.html")), page_);
  }
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"broken.dsr", "fixture.dsr", "page.html"}));
}

TEST_F(Datasheet, UsageErrors) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"show"}, {"show", "-", "-"}, {"show", document_, "--profiles", folder_.Path("none")}, {"show", document_, "-o", document_}}) {
    const Outcome run = Dsrtool(folder_, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.back();
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadFile(document_).rfind("<?xml", 0), 0u);
}

// Descriptions an author would not write but a reader accepts: a medium whose every permission set
// has a resolution and mode of its own (a list instead of a matrix of sets squared), two separations
// of one index (anchors stay unique), references to nothing, and values no measurement gives.
TEST(DatasheetOfOddDocuments, StaysOneValidPageOfEveryFact) {
  using namespace deviceseries;
  DeviceSeriesModel model = FixtureModel();
  model.aSeparationInfoList.Append(model.aSeparationInfoList[0]);
  // An output table in use (eType 1): a ramp, drawn as its curve from every second sample.
  SeparationTable table;
  table.eType = 1;
  table.nInkIndex = 0;
  table.strInputChannel = "C";
  for (size_t i = 0; i < table.usOutputTable.size(); ++i) table.usOutputTable[i] = static_cast<uint16_t>(i);
  model.aSeparationInfoList[1].aSeparationTableList.Append(table);
  MediaInfo many;
  many.strMediaName[0] = "Many";
  for (int32_t i = 0; i < 60; ++i) {
    PermissionSet set = model.aMediaInfoList[0].aPermissionSetList[0];
    set.nPermissionIndex = i;
    set.nResolutionIndex = 100 + i;
    set.nModeIndex = 200 + i;
    set.nSeparationIndex = i == 0 ? 99 : 1;
    set.anInkConfigIndexList.Append(42);
    set.aCalibrationInfoList[0].density[3] = std::nanf("");
    set.aCalibrationInfoList[0].density[4] = HUGE_VALF;
    set.aCalibrationInfoList[0].lab[5].a = -3e38f;
    many.aPermissionSetList.Append(set);
  }
  model.aMediaInfoList.Append(many);
  TempFolder folder;
  dsrtool::DatasheetOptions options;
  options.source = "odd.dsr";
  const std::string page = dsrtool::DatasheetPage(model, options, {});
  // 60 x 60 cells would be too many: one row per set, each still with its entry and its figure.
  EXPECT_NE(page.find("one row per permission set"), std::string::npos);
  EXPECT_EQ(Count(page, "<div class=\"ps"), 4u + 60u);
  EXPECT_EQ(Count(page, "<figure class=\"cal\""), 4u + 60u);
  EXPECT_NE(page.find("resolution 159 (none such)"), std::string::npos);
  EXPECT_NE(page.find("ink configuration 42 (none such)"), std::string::npos);
  EXPECT_NE(page.find("separation 99 (none such)"), std::string::npos);
  EXPECT_EQ(page.find("NaN"), std::string::npos);
  const std::string curve = Around(page, "<figure class=\"otable\">", "Output tables of separation 1", "</figure>");
  const size_t points = curve.find("<polyline points=\"");
  ASSERT_NE(points, std::string::npos) << curve;
  const std::string line = curve.substr(points, curve.find('"', points + 18) - points);
  EXPECT_EQ(Count(line, ","), 129u) << line;
  EXPECT_NE(curve.find("Output (12-bit)"), std::string::npos);
  EXPECT_EQ(page.find("inf\""), std::string::npos);
  ExpectValidHtml(folder, folder.Write("odd.html", page));
}

}  // namespace
