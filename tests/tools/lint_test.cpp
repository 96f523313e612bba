// dsrtool lint: one table per rule, each case a small document that shows one mistake the reader
// accepts, and the delivered descriptions, which must lint without an error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"
#include "tools/dsrtool/Datasheet.h"
#include "tools/dsrtool/Lint.h"

namespace {

using dsrtool::LintFinding;
using dsrtool::LintSeverity;

// Writes the text as lint.dsr in the caller's folder and lints that file. The null second argument
// leaves the profiles out. The file name is the same on each call, so a test that needs two
// documents side by side writes them itself with folder.Write, as the command line tests do.
std::vector<LintFinding> LintText(const testsupport::TempFolder& folder, const std::string& contents) {
  return dsrtool::LintFile(folder.Write("lint.dsr", contents), nullptr);
}

// Gives one "line:column: severity: message" line for each finding, and an empty string for an
// empty list. Comparing the result with "" therefore asserts that there is no finding and prints
// the unexpected ones when the check fails. The rule's id is not part of the text.
std::string Show(const std::vector<LintFinding>& findings) {
  std::string out;
  for (const LintFinding& finding : findings) {
    out += std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " + dsrtool::SeverityName(finding.severity) +
           ": " + finding.message + "\n";
  }
  return out;
}

// `text` with the first `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // ASSERT_NE would return without a value, which a function returning a string cannot do, so this
  // only records the failure. The text then goes on unedited, and the guard on the next line keeps
  // replace from throwing std::out_of_range at npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One row of the tables given to ExpectFindings. The text in what appears in the trace of a
// failure, and message is searched for as a plain substring, so it must be specific enough not to
// match a finding the case does not mean.
struct Case {
  const char* what;
  std::string document;
  LintSeverity severity;
  std::string message;  // a part of the finding's message
};

// Each case must give a finding of its severity whose message holds the expected text, placed in
// the file (line and column known).
void ExpectFindings(const std::vector<Case>& cases) {
  const testsupport::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LintFinding> findings = LintText(folder, c.document);
    bool found = false;
    for (const LintFinding& finding : findings) {
      // Findings that do not hold the text are passed over, so a case may give others besides the
      // one it names. When several hold it, each must have the severity and a position. The exact
      // number of findings is checked in OneFindingAtTheFault.
      if (finding.message.find(c.message) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(finding.severity, c.severity) << finding.message;
      EXPECT_GT(finding.line, 0u) << finding.message;
      EXPECT_GT(finding.column, 0u) << finding.message;
    }
    EXPECT_TRUE(found) << "no finding holding \"" << c.message << "\" among:\n" << Show(findings);
  }
}

// The medium that the faulty documents are derived from. Edited takes its text by value, so this
// string stays as it is. The tests search it for literal elements such as <nDryTime>0</nDryTime>
// and <bVisibleMedia>true</bVisibleMedia>. If MediumElement wrote another default or spacing,
// those edits would fail with the text they could not find.
const std::string kMedium = testsupport::MediumElement("Glossy Vinyl", true);

std::string WithMedium(const std::string& medium) { return testsupport::MinimalDocument(medium); }

// The baseline for the tables below: the unedited documents give no finding, so what lint reports
// on an edited one comes from the edit.
TEST(Lint, CleanDocumentsGiveNoFinding) {
  const testsupport::TempFolder folder;
  for (const std::string& document : {testsupport::MinimalDocument(), WithMedium(kMedium), testsupport::TwoMediaDocument()}) {
    EXPECT_EQ(Show(LintText(folder, document)), "");
  }
}

TEST(Lint, ElementsOutOfTheirPlaceUnknownOrRepeated) {
  // Children and list entries are counted from 1 in the messages. In the medium named Short,
  // strMediaName is child 1 and strBaseMediaName child 2, so the absent aPermissionSetList is
  // child 3. A positional child left out and one misspelt must give different messages: after an
  // omission the later children move up one place, while a wrong name leaves them where they were.
  ExpectFindings({
      {"a positional field left out", WithMedium(Edited(kMedium, "<nDryTime>0</nDryTime>", "")), LintSeverity::kError,
       "missing nDryTime (child 6 of medium \"Glossy Vinyl\"): nVacuumPower and every later child are read one place early"},
      {"a misspelt positional field", WithMedium(Edited(kMedium, "<nDryTime>0</nDryTime>", "<nDryTme>0</nDryTme>")),
       LintSeverity::kError, "expected nDryTime as child 6 of medium \"Glossy Vinyl\", found nDryTme"},
      {"a required field missing",
       WithMedium("<MediaInfo><strMediaName><English>Short</English></strMediaName><strBaseMediaName/></MediaInfo>"),
       LintSeverity::kError, "missing aPermissionSetList (child 3 of medium \"Short\", which has 2 children); the document does not read"},
      {"a misspelt named field",
       WithMedium(Edited(kMedium, "</MediaInfo>", "<bCutingMedia>false</bCutingMedia></MediaInfo>")), LintSeverity::kError,
       "unknown element bCutingMedia in medium \"Glossy Vinyl\""},
      {"a named field given twice",
       WithMedium(Edited(kMedium, "</MediaInfo>", "<bVisibleMedia>false</bVisibleMedia></MediaInfo>")), LintSeverity::kError,
       "bVisibleMedia given twice in medium \"Glossy Vinyl\""},
      {"a list entry misnamed", WithMedium(Edited(Edited(kMedium, "<MediaInfo>", "<MediaInf>"), "</MediaInfo>", "</MediaInf>")),
       LintSeverity::kError, "expected MediaInfo as entry 1 of aMediaInfoList in DeviceSeries, found MediaInf"},
      {"an unknown language", WithMedium(Edited(Edited(kMedium, "<English>", "<Engl>"), "</English>", "</Engl>")), LintSeverity::kError,
       "Engl is no language"},
      {"an attribute of the root", Edited(WithMedium(kMedium), "<DeviceSeries ", "<DeviceSeries vendor=\"x\" "), LintSeverity::kWarning,
       "attribute vendor of DeviceSeries is not read; it is ignored"},
      {"an attribute of a record", WithMedium(Edited(kMedium, "<MediaInfo>", "<MediaInfo site=\"Lyon\">")), LintSeverity::kWarning,
       "attribute site of MediaInfo in medium \"Glossy Vinyl\" is not read"},
      {"an attribute of a value", WithMedium(Edited(kMedium, "<nDryTime>", "<nDryTime unit=\"s\">")), LintSeverity::kWarning,
       "attribute unit of nDryTime in medium \"Glossy Vinyl\" is not read"},
      {"an attribute of a language", WithMedium(Edited(kMedium, "<English>", "<English xml:lang=\"en\">")), LintSeverity::kWarning,
       "attribute xml:lang of English in medium \"Glossy Vinyl\" is not read"},
  });
}

TEST(Lint, ValuesThatAreNotWhollyTheirKind) {
  const auto field = [](const char* name, const char* from, const char* to) {
    // Matches the element together with both tags, because a bare "0" or "true" would hit the
    // first such text anywhere in the medium. The from value must be exactly what kMedium holds,
    // otherwise Edited reports a failure.
    return WithMedium(Edited(kMedium, std::string("<") + name + ">" + from + "</" + name + ">",
                             std::string("<") + name + ">" + to + "</" + name + ">"));
  };
  // The "read as" part pins what the reader makes of the text: the leading number counts and the
  // rest is dropped, so 2.5 reads as 2, 1625,5 as 1625.000 and a word as 0. 4294967296 is 2 to the
  // power 32 and must read as the largest 32-bit integer, not wrap to 0. The byte order mark and
  // the following "0" are separate literals because a hexadecimal escape would otherwise take the
  // digit in.
  ExpectFindings({
      {"a word for an integer", field("nDryTime", "0", "three"), LintSeverity::kError, "\"three\" is not a whole number (read as 0)"},
      {"a decimal for an integer", field("nDryTime", "0", "2.5"), LintSeverity::kError, "\"2.5\" is not a whole number (read as 2)"},
      {"an empty integer", field("nDryTime", "0", ""), LintSeverity::kError, "\"\" is not a whole number"},
      // What a number's text holds that cannot be seen is written out, as the text outputs write it.
      {"a byte order mark before an integer", field("nDryTime", "0", "\xEF\xBB\xBF" "0"), LintSeverity::kError,
       "\"\\u{FEFF}0\" is not a whole number (read as 0)"},
      {"a C1 control and a backslash in an integer", field("nDryTime", "0", "1\xC2\x85\\2"), LintSeverity::kError,
       "\"1\\x85\\\\2\" is not a whole number (read as 1)"},
      {"an integer beyond 32 bits", field("nDryTime", "0", "4294967296"), LintSeverity::kError,
       "4294967296 is beyond 32 bits (read as 2147483647)"},
      {"a negative integer beyond 32 bits", field("nDryTime", "0", "-2147483649"), LintSeverity::kError, "beyond 32 bits"},
      {"a decimal comma", field("flCutOffset", "0", "1625,5"), LintSeverity::kError, "\"1625,5\" is not a number (read as 1625.000)"},
      {"a real beyond the float range", field("flCutOffset", "0", "1e39"), LintSeverity::kError,
       "beyond the range of a 32-bit real"},
      {"a capitalised boolean", field("bVisibleMedia", "true", "True"), LintSeverity::kError,
       "\"True\" is neither true nor false (read as false)"},
      {"a numeric boolean", field("bVisibleMedia", "true", "1"), LintSeverity::kError, "neither true nor false"},
      {"a word in a list of reals", WithMedium(testsupport::MediumElement("Glossy Vinyl", true, {}, "<value>x</value>")),
       LintSeverity::kError, "value (entry 1) in aflFeedCalibration of medium \"Glossy Vinyl\": \"x\" is not a number"},
  });
  // The bounds themselves and the ordinary forms are values.
  const testsupport::TempFolder folder;
  // The two ends of the 32-bit range, a number with blanks around it and one with a plus sign. The
  // first value beyond the lower end, -2147483649, is an error in the table above.
  for (const char* integer : {"2147483647", "-2147483648", " 7 ", "+3"}) {
    EXPECT_EQ(Show(LintText(folder, field("nDryTime", "0", integer))), "") << integer;
  }
  // A missing digit before or after the point and an exponent are accepted. The long number is the
  // largest finite 32-bit real written out in full, so the range check has to let the limit itself
  // through while 1e39 fails.
  for (const char* real : {"-0.5", "1.5e3", ".5", "3.", "340282346638528859811704183484516925440"}) {
    EXPECT_EQ(Show(LintText(folder, field("flCutOffset", "0", real))), "") << real;
  }
}

// A model whose every reference matches a record (ink slots empty): ink 1, ink configuration 0, resolution 0, mode 0,
// separation 0 (input channel: ink 1), V control point 0, pattern 0, and one medium with permission
// set 1 and a quality level naming it.
deviceseries::DeviceSeriesModel ReferencedModel() {
  deviceseries::DeviceSeriesModel model;
  deviceseries::InkInfo ink;
  // The only ink has index 1, not 0, so a reference to ink 0 dangles.
  // EveryKindOfReferenceIsResolved uses this for a separation table's ink.
  ink.nInkIndex = 1;
  model.aInkInfoList.Append(ink);
  // Ink slots left empty, as the delivered descriptions mark them.
  deviceseries::InkConfigInfo config;
  // Each slot is set to -1, the one value that stands for no ink. A slot holding 0 would count as
  // a reference to an ink the model does not have.
  config.nInkIndexList.fill(-1);
  model.aInkConfigInfoList.Append(config);
  // Records appended as they are constructed carry index 0, and the references of the permission
  // set below that are not set here point at 0 as well. That is how the resolution, the mode and
  // the separation match without being named.
  model.aResolutionInfoList.Append(deviceseries::ResolutionInfo{});
  deviceseries::ModeInfo mode;
  mode.nInkIndexList.fill(-1);
  model.aModeInfoList.Append(mode);
  deviceseries::SeparationInfo separation;
  // One input channel, which has to agree with the single CalibrationInfo of the permission set
  // further down. It is also the model's only reference to ink 1, and the duplicate ink case
  // counts on that with its "1 reference to 1".
  separation.anInputChannelInkIndexList.Append(1);
  model.aSeparationInfoList.Append(separation);
  model.aVControlPointList.Append(deviceseries::VControlPoint{});
  model.aPatternInfoList.Append(deviceseries::PatternInfo{});
  deviceseries::MediaInfo medium;
  medium.strMediaName[0] = "Glossy Vinyl";
  deviceseries::PermissionSet set;
  set.nPermissionIndex = 1;
  set.anInkConfigIndexList.Append(0);
  set.anVControlIndexList.Append(0);
  set.anFMPatternIndexList.Append(0);
  // One entry for the one input channel of separation 0. A second entry is what
  // CalibrationTheUpdateTrimsAndMediaOfOneName appends to get its warning.
  set.aCalibrationInfoList.Append(deviceseries::CalibrationInfo{});
  medium.aPermissionSetList.Append(set);
  deviceseries::QualityInfo quality;
  // Names the permission set by its nPermissionIndex of 1, not by its place in the list, which is
  // 0.
  quality.anPermissionIndexList.Append(1);
  medium.aQualityInfoList.Append(quality);
  model.aMediaInfoList.Append(medium);
  return model;
}

// Builds a fresh ReferencedModel, applies the edit, writes it with the real writer and returns the
// file's text. Each call has its own model and folder, so the cases of a table cannot affect one
// another. Faults that a model can hold are made in the edit; others are put into the returned
// text with Edited.
std::string Written(const std::function<void(deviceseries::DeviceSeriesModel&)>& edit) {
  deviceseries::DeviceSeriesModel model = ReferencedModel();
  edit(model);
  const testsupport::TempFolder folder;
  xmlio::DeviceSeriesIO2 io(folder.Path("model.dsr"));
  io.SetLayout(xmlio::XmlWriter::Layout::kIndented);
  EXPECT_TRUE(io.Write(model)) << io.LastError();
  return testsupport::ReadFile(folder.Path("model.dsr"));
}

// Returns a reference into the model, so an assignment through it changes what Written then
// writes. It relies on ReferencedModel giving the model one medium with one permission set.
deviceseries::PermissionSet& FirstSet(deviceseries::DeviceSeriesModel& model) { return model.aMediaInfoList[0].aPermissionSetList[0]; }

// An ink slot holds no ink only at -1; any other value names an ink, so lint and the datasheet agree
// on every slot: -1 is passed over by both, -2 (like 7) is a reference to an ink the document lacks,
// a finding for lint and a swatch of "no such ink" on the page.
TEST(Lint, AnEmptyInkSlotIsTheSameToLintAndShow) {
  struct SlotCase {
    int32_t slot;
    // True where the datasheet shows the slot as an ink, whether or not a record for that ink
    // exists.
    bool holdsInk;
  };
  for (const SlotCase& c : {SlotCase{-1, false}, SlotCase{-2, true}, SlotCase{7, true}, SlotCase{1, true}}) {
    SCOPED_TRACE(c.slot);
    deviceseries::DeviceSeriesModel model = ReferencedModel();
    // Index 3 of the array is the fourth slot, hence "entry 4" in the expected message.
    model.aInkConfigInfoList[0].nInkIndexList[3] = c.slot;
    const testsupport::TempFolder folder;
    xmlio::DeviceSeriesIO2 io(folder.Path("slot.dsr"));
    ASSERT_TRUE(io.Write(model)) << io.LastError();
    const std::vector<LintFinding> findings = dsrtool::LintFile(folder.Path("slot.dsr"), nullptr);
    // The model's only ink is 1. So -2 and 7 hold an ink but match no record, 1 matches, and -1
    // holds none and cannot dangle.
    const bool dangling = c.holdsInk && c.slot != 1;
    EXPECT_EQ(findings.size(), dangling ? 1u : 0u) << Show(findings);
    if (dangling && !findings.empty()) {
      EXPECT_THAT(findings[0].message, testing::HasSubstr("nInkIndexList entry 4 is " + std::to_string(c.slot) + ", which matches no InkInfo"));
    }
    dsrtool::DatasheetOptions options;
    options.source = "slot.dsr";
    // The page is made from the model in memory, while the findings came from the written file.
    // The two sides have to agree on the slot although they get it by different ways.
    const std::string page = dsrtool::DatasheetPage(model, options, {});
    const size_t row = page.find("<h3>Ink configurations</h3>");
    ASSERT_NE(row, std::string::npos);
    // Cuts the page down to the ink configurations, from their heading up to the next one. Without
    // this, swatches and ink names elsewhere on the page could satisfy or spoil the checks below.
    const std::string configurations = page.substr(row, page.find("<h3>Resolutions</h3>", row) - row);
    EXPECT_EQ(configurations.find("no such ink") != std::string::npos, dangling) << configurations;
    // The "<" after the number ends the match at the end of the cell's text, so that "ink 1"
    // cannot be found in the text of an ink 10, for example.
    EXPECT_EQ(configurations.find("ink " + std::to_string(c.slot) + "<") != std::string::npos, c.holdsInk) << configurations;
    EXPECT_EQ(configurations.find("class=\"sw\"") != std::string::npos, c.holdsInk) << configurations;
  }
}

TEST(Lint, ReferencesThatMatchNoRecord) {
  const testsupport::TempFolder folder;
  // The unedited model must lint without a finding. Only then can a finding in the cases below be
  // put down to the one reference that each of them changes.
  EXPECT_EQ(Show(LintText(folder, Written([](deviceseries::DeviceSeriesModel&) {}))), "");
  // Entries count from 1. An index appended to a list that already has one becomes entry 2, while
  // one assigned at [0] stays entry 1. An index that occurs twice is reported at the later record,
  // since a lookup stops at the first, and the message counts the references that have become
  // ambiguous.
  ExpectFindings({
      {"separation", Written([](auto& m) { FirstSet(m).nSeparationIndex = 4; }), LintSeverity::kError,
       "PermissionSet nPermissionIndex=1 of medium \"Glossy Vinyl\": nSeparationIndex is 4, which matches no SeparationInfo"},
      {"resolution", Written([](auto& m) { FirstSet(m).nResolutionIndex = 5; }), LintSeverity::kError,
       "nResolutionIndex is 5, which matches no ResolutionInfo"},
      {"mode", Written([](auto& m) { FirstSet(m).nModeIndex = 6; }), LintSeverity::kError, "nModeIndex is 6, which matches no ModeInfo"},
      {"ink configuration", Written([](auto& m) { FirstSet(m).anInkConfigIndexList.Append(7); }), LintSeverity::kError,
       "anInkConfigIndexList entry 2 is 7, which matches no InkConfigInfo"},
      {"V control point", Written([](auto& m) { FirstSet(m).anVControlIndexList[0] = 8; }), LintSeverity::kError,
       "anVControlIndexList entry 1 is 8, which matches no VControlPoint"},
      {"pattern", Written([](auto& m) { FirstSet(m).anFMPatternIndexList[0] = 9; }), LintSeverity::kError,
       "anFMPatternIndexList entry 1 is 9, which matches no PatternInfo"},
      {"quality level", Written([](auto& m) { m.aMediaInfoList[0].aQualityInfoList[0].anPermissionIndexList.Append(2); }),
       LintSeverity::kError, "QualityInfo nQualityLevel=0 of medium \"Glossy Vinyl\": anPermissionIndexList entry 2 is 2, which matches no PermissionSet nPermissionIndex of medium \"Glossy Vinyl\""},
      {"separation's ink", Written([](auto& m) { m.aSeparationInfoList[0].anInputChannelInkIndexList.Append(3); }),
       LintSeverity::kError, "SeparationInfo nSeparationIndex=0: anInputChannelInkIndexList entry 2 is 3, which matches no InkInfo"},
      {"two inks of one index", Written([](auto& m) { m.aInkInfoList.Append(m.aInkInfoList[0]); }), LintSeverity::kError,
       "InkInfo 2 of aInkInfoList: nInkIndex 1 is also the index of InkInfo 1; this record is never found, and 1 reference to 1 now matches two records"},
      {"two permission sets of one index", Written([](auto& m) { m.aMediaInfoList[0].aPermissionSetList.Append(FirstSet(m)); }),
       LintSeverity::kError, "PermissionSet 2 of aPermissionSetList of medium \"Glossy Vinyl\": nPermissionIndex 1 is also the index of PermissionSet 1"},
  });
}

TEST(Lint, CalibrationTheUpdateTrimsAndMediaOfOneName) {
  // In the first case the permission set ends up with 2 calibration entries against 1 input
  // channel, so 1 is surplus. This is only a warning. Two media with one English name are an
  // error, and the copied medium keeps strMediaName[0], the English name, unchanged.
  ExpectFindings({
      {"calibration beyond the input channels",
       Written([](auto& m) { FirstSet(m).aCalibrationInfoList.Append(deviceseries::CalibrationInfo{}); }), LintSeverity::kWarning,
       "2 CalibrationInfo entries, but SeparationInfo nSeparationIndex=0 has 1 input channel; the next update removes 1"},
      {"two media of one English name", Written([](auto& m) { m.aMediaInfoList.Append(m.aMediaInfoList[0]); }),
       LintSeverity::kError, "MediaInfo 2: English name \"Glossy Vinyl\" is also the name of MediaInfo 1"},
  });
}

TEST(Lint, ProfilesArePlacedAtTheirPermissionSet) {
  const testsupport::TempFolder folder;
  // The profile is named in the document but the Profiles folder is created empty, so it cannot be
  // found. The library reports this as findings; the command refuses such a folder as a usage
  // error, which CommandLineOptions checks.
  const std::string path = folder.Write("profiled.dsr", Written([](auto& m) { FirstSet(m).strPrinterProfile = "Missing.icc"; }));
  const std::filesystem::path profiles = folder.Path("Profiles");
  std::filesystem::create_directories(profiles);
  const std::vector<LintFinding> findings = dsrtool::LintFile(path, &profiles);
  // Stops the test here when there is no finding, because the lines below read findings[0].
  ASSERT_FALSE(findings.empty());
  EXPECT_NE(findings[0].message.find("PermissionSet nPermissionIndex=1 of medium \"Glossy Vinyl\": "), std::string::npos) << Show(findings);
  EXPECT_GT(findings[0].line, 1u);
}

TEST(Lint, ADocumentTheReaderRefusesIsAnErrorInPlace) {
  const testsupport::TempFolder folder;
  const std::vector<LintFinding> findings = LintText(folder, "<DeviceSeries strVersion=\"3.3.0.0\">\n<aModelInfoList>");
  ASSERT_EQ(findings.size(), 1u) << Show(findings);
  EXPECT_EQ(findings[0].severity, LintSeverity::kError);
  EXPECT_EQ(findings[0].line, 2u);
}

// The rule of every finding a case expects is the one it names, with that rule's severity.
struct RuleCase {
  const char* what;
  std::string document;
  const char* rule;
  std::string message;  // a part of the finding's message
};

// Works like ExpectFindings, but a case names a rule and the severity is looked up in the rule
// table. Changing a rule's severity there needs no change in these cases.
void ExpectRules(const std::vector<RuleCase>& cases) {
  const testsupport::TempFolder folder;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const dsrtool::LintRule* rule = dsrtool::FindLintRule(c.rule);
    // Guards the use of rule->severity below and catches a misspelt id in the table. ASSERT leaves
    // this function, so the cases after it are not run.
    ASSERT_NE(rule, nullptr) << c.rule;
    const std::vector<LintFinding> findings = LintText(folder, c.document);
    bool found = false;
    for (const LintFinding& finding : findings) {
      if (finding.message.find(c.message) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(finding.rule, c.rule) << finding.message;
      EXPECT_EQ(finding.severity, rule->severity) << finding.message;
      EXPECT_GT(finding.line, 0u) << finding.message;
    }
    EXPECT_TRUE(found) << "no finding holding \"" << c.message << "\" among:\n" << Show(findings);
  }
}

// A separation table with only its type set. Its ink index stays at the default, which lint
// accepts: the table of type 1 at the end of ValuesTheReaderOrTheNextSaveChanges gives no finding.
deviceseries::SeparationTable TableOfType(int32_t eType) {
  deviceseries::SeparationTable table;
  table.eType = eType;
  return table;
}

TEST(Lint, EveryKindOfReferenceIsResolved) {
  ExpectRules({
      {"a separation table's ink",
       Written([](auto& m) {
         deviceseries::SeparationTable table;
         // No InkInfo has index 0 in this model, so the value has to be reported.
         table.nInkIndex = 0;
         m.aSeparationInfoList[0].aSeparationTableList.Append(table);
       }),
       "dangling-reference", "SeparationTable 1 of SeparationInfo nSeparationIndex=0: nInkIndex is 0, which matches no InkInfo"},
      {"an ink configuration's slot", Written([](auto& m) { m.aInkConfigInfoList[0].nInkIndexList[3] = 9; }), "dangling-reference",
       "InkConfigInfo nInkConfigIndex=0: nInkIndexList entry 4 is 9, which matches no InkInfo"},
      {"a mode's slot", Written([](auto& m) { m.aModeInfoList[0].nInkIndexList[0] = 2; }), "dangling-reference",
       "ModeInfo nModeIndex=0: nInkIndexList entry 1 is 2"},
      {"a mode's ink volume",
       Written([](auto& m) {
         // The list must hold a record before an index can dangle, because references into an
         // absent list are not resolved. The print chart case below appends a set for the same
         // reason.
         m.aInkVolumeInfoList.Append(deviceseries::InkVolumeInfo{});
         m.aModeInfoList[0].nInkVolumeIndex = 2;
       }),
       "dangling-reference", "ModeInfo nModeIndex=0: nInkVolumeIndex is 2, which matches no InkVolumeInfo"},
      {"a model's default ink",
       Written([](auto& m) {
         deviceseries::ModelInfo model;
         // Empties all slots first, so that only the one set next can be reported. Index 5 is
         // entry 6 in the message.
         model.nDefaultInkIndex.fill(-1);
         model.nDefaultInkIndex[5] = 4;
         m.aModelInfoList.Append(model);
       }),
       "dangling-reference", "ModelInfo 1: nDefaultInkIndex entry 6 is 4, which matches no InkInfo"},
      {"a separation's print chart",
       Written([](auto& m) {
         m.aPrintChartFileInfoSetList.Append(deviceseries::PrintChartFileInfoSet{});
         m.aSeparationInfoList[0].nPrintChartFileInfoIndex = 3;
       }),
       "dangling-reference", "nPrintChartFileInfoIndex is 3, which matches no PrintChartFileInfoSet"},
      {"a medium's default level", Written([](auto& m) { m.aMediaInfoList[0].nDefaultLevel = 2; }), "dangling-reference",
       "medium \"Glossy Vinyl\": nDefaultLevel is 2, which matches no QualityInfo nQualityLevel"},
  });
  // -1 in an ink slot or as the ink volume is no reference; a list the document lacks (an older
  // document) is not resolved against.
  const testsupport::TempFolder folder;
  // The print chart index 5 gives no finding because this model has no PrintChartFileInfoSet at
  // all. In the table above, index 3 was an error as soon as one set existed.
  EXPECT_EQ(Show(LintText(folder, Written([](auto& m) {
              m.aModeInfoList[0].nInkVolumeIndex = -1;
              m.aSeparationInfoList[0].nPrintChartFileInfoIndex = 5;
            }))),
            "");
}

TEST(Lint, ValuesTheReaderOrTheNextSaveChanges) {
  // Gives the second lamp a power so that the writer puts out a lamp list with position="1" in it.
  // The cases below then damage either that position or that power in the text.
  const auto lamps = [](auto& m) { m.aModeInfoList[0].aUVLampPowerList[1].nForwardPower = 80; };
  // The expected numbers follow from how the values are stored. 300 kept in 8 bits is 300 - 256 =
  // 44. A table of 256 16-bit samples is 512 bytes, and Base64 turns each started group of 3 bytes
  // into 4 characters: 171 groups give 684, the last one ending in a single "=". Taking out four
  // letters leaves the 680 the message names. A lamp power of 120 is not wrapped but limited to
  // 100.
  ExpectRules({
      {"a colour component beyond 8 bits", Edited(Written([](auto&) {}), "<R>0</R>", "<R>300</R>"), "truncated-value",
       "R in lightColor of InkInfo nInkIndex=1: 300 does not fit in 8 bits; it reads as 44"},
      {"a lamp position other than 0 or 1", Edited(Written(lamps), "position=\"1\"", "position=\"2\""), "ignored-lamp-power",
       "position \"2\" is neither 0 nor 1; the reader ignores the entry"},
      {"a lamp power beyond 100", Edited(Written(lamps), "<nForwardPower>80</nForwardPower>", "<nForwardPower>120</nForwardPower>"),
       "ignored-lamp-power", "nForwardPower in UVLampPower 2 of ModeInfo nModeIndex=0: 120 is beyond 0 to 100; the reader takes 100"},
      {"an output table of eType 3",
       Edited(Written([](auto& m) { m.aSeparationInfoList[0].aSeparationTableList.Append(TableOfType(3)); }), "<usOutputTable/>",
              "<usOutputTable>AAAA</usOutputTable>"),
       "dropped-output-table", "eType is 3, not 1: it is not read, and the next save writes it empty"},
      {"an output table of eType 1 cut short",
       Edited(Written([](auto& m) { m.aSeparationInfoList[0].aSeparationTableList.Append(TableOfType(1)); }), "AAAA=<", "=<"),
       "output-table-encoding", "680 characters, not the 684-character Base64 of 256 16-bit samples"},
      {"more feed calibration than models",
       Edited(Written([](auto&) {}), "<aflFeedCalibration/>", "<aflFeedCalibration><value>1.000</value></aflFeedCalibration>"),
       "surplus-feed-calibration", "aflFeedCalibration holds 1 value but the document has 0 ModelInfo records; the next save drops 1"},
      {"screen angles of another count",
       Written([](auto& m) {
         // 8 is the eScreen value with which a screen option is written. With another value the
         // angles would not reach the document, and there would be nothing to compare with the
         // channel count.
         FirstSet(m).eScreen = 8;
         FirstSet(m).screenOption.flDegrees.Append(15.0f);
         FirstSet(m).screenOption.flDegrees.Append(45.0f);
       }),
       "replaced-screen-angles", "flDegrees holds 2 angles but SeparationInfo nSeparationIndex=0 has 1 input channel"},
      {"a screen option the next save drops",
       Edited(Written([](auto& m) { FirstSet(m).eScreen = 8; }), "<eScreen>8</eScreen>", "<eScreen>65569</eScreen>"),
       "dropped-screen-option", "screenOption is read, but eScreen is 65569, not 8, so the next save does not write it again"},
  });
  // The written forms are clean: a lamp list of both positions, an eType 1 table, a screen option
  // whose angles fit.
  const testsupport::TempFolder folder;
  EXPECT_EQ(Show(LintText(folder, Written([&lamps](auto& m) {
              lamps(m);
              m.aSeparationInfoList[0].aSeparationTableList.Append(TableOfType(1));
              // eScreen 8 again, now with one angle for the one input channel, so neither the
              // option nor its angles give a finding.
              FirstSet(m).eScreen = 8;
              FirstSet(m).screenOption.flDegrees.Append(15.0f);
            }))),
            "");
}

TEST(Lint, TextTheTreeDoesNotShow) {
  // Only the declaration changes; the bytes stay UTF-8. Read as ISO-8859-1, the two bytes C3 A9 of
  // the accented letter become two characters, which written as UTF-8 are C3 83 and C2 A9. That is
  // the garbled name the first case expects in the message.
  const std::string latin1 = Edited(WithMedium(testsupport::MediumElement("Caf\xC3\xA9 Vinyl", true)), "encoding=\"UTF-8\"",
                                    "encoding=\"ISO-8859-1\"");
  ExpectRules({
      {"UTF-8 bytes declared ISO-8859-1", latin1, "encoding-mismatch",
       "the document declares ISO-8859-1 but its bytes are UTF-8: \"Caf\xC3\xA9 Vinyl\" reads as \"Caf\xC3\x83\xC2\xA9 Vinyl\""},
      {"a comment among positional children", WithMedium(Edited(kMedium, "<nDryTime>", "<!-- dry --><nDryTime>")),
       "comment-among-positional", "a comment among the children of MediaInfo read by position, before child 6 (nDryTime)"},
      {"a processing instruction among an array's entries",
       Edited(Written([](auto&) {}), "<value0>-1</value0>", "<?note?><value0>-1</value0>"), "comment-among-positional",
       "a processing instruction among the entries of nInkIndexList"},
  });
  // Comments where names are matched, and plain Latin-1 bytes declared as such, are fine.
  const testsupport::TempFolder folder;
  // bVisibleMedia is found by its name and not by its place, so a comment in front of it cannot be
  // confused with a child. The same comment before nDryTime is reported above.
  EXPECT_EQ(Show(LintText(folder, WithMedium(Edited(kMedium, "<bVisibleMedia>", "<!-- shown --><bVisibleMedia>")))), "");
  // The single byte E9 is the accented letter in ISO-8859-1 and, ending the name as it does here,
  // no valid UTF-8. The declaration is therefore right and must not be reported.
  EXPECT_EQ(Show(LintText(folder, Edited(WithMedium(testsupport::MediumElement("Caf\xE9", true)), "encoding=\"UTF-8\"",
                                         "encoding=\"ISO-8859-1\""))),
            "");
}

// Each mistake gives one finding, at the element at fault, naming what is missing.
TEST(Lint, OneFindingAtTheFault) {
  const testsupport::TempFolder folder;
  // Lints the document, expects exactly one finding and returns it. With none it returns an empty
  // LintFinding, so the caller's comparisons fail with a message and do not index into an empty
  // list.
  const auto only = [&folder](const std::string& document) {
    const std::vector<LintFinding> findings = LintText(folder, document);
    EXPECT_EQ(findings.size(), 1u) << Show(findings);
    return findings.empty() ? LintFinding{} : findings[0];
  };
  // A slot left out of an index array: the slot is named, and the read failing is folded in.
  const LintFinding slot = only(Edited(Written([](auto&) {}), "<value11>-1</value11>", ""));
  // The twelve slots run from value0 to value11, so value11 is entry 12. Leaving it out also makes
  // the document unreadable, and that must appear within this message, not as a second finding.
  EXPECT_NE(slot.message.find("missing value11 (entry 12 of nInkIndexList in ModeInfo nModeIndex=0)"), std::string::npos)
      << slot.message;
  EXPECT_NE(slot.message.find("the document does not read"), std::string::npos) << slot.message;
  // A command left out: the one missing is named, not the last.
  const LintFinding command =
      only(testsupport::DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, testsupport::CommandSetElement({}, 8))));
  EXPECT_EQ(command.rule, "missing-child");
  EXPECT_NE(command.message.find("missing strCancel"), std::string::npos) << command.message;
  // A surplus CalibrationInfo: placed at the entry the update removes, not at its list.
  const std::string twoCalibrations = Written([](auto& m) { FirstSet(m).aCalibrationInfoList.Append(deviceseries::CalibrationInfo{}); });
  const LintFinding surplus = only(twoCalibrations);
  // Searching from one character past the first match finds the second <CalibrationInfo>, the
  // surplus one. The line breaks in front of it, plus one, give the line the finding must have.
  const size_t second = twoCalibrations.find("<CalibrationInfo>", twoCalibrations.find("<CalibrationInfo>") + 1);
  EXPECT_EQ(surplus.line, static_cast<unsigned long>(std::count(twoCalibrations.begin(), twoCalibrations.begin() + second, '\n') + 1));
  // A duplicated index: one error, the references it takes folded in.
  const LintFinding duplicate = only(Written([](auto& m) { m.aSeparationInfoList.Append(m.aSeparationInfoList[0]); }));
  EXPECT_EQ(duplicate.rule, "duplicate-index");
  // The one reference to separation 0 comes from the permission set. It is counted in the
  // duplicate's message and does not give a finding of its own.
  EXPECT_NE(duplicate.message.find("and 1 reference to 0 now matches two records"), std::string::npos) << duplicate.message;
  // One missing record that many references name: one error, the others folded in.
  const LintFinding missing = only(Written([](auto& m) {
    // Adds the same missing ink five times after the valid entry 1, so they are entries 2 to 6.
    // The message names entry 2 and counts the four that follow.
    for (int i = 0; i < 5; ++i) m.aSeparationInfoList[0].anInputChannelInkIndexList.Append(7);
  }));
  EXPECT_NE(missing.message.find("anInputChannelInkIndexList entry 2 is 7, which matches no InkInfo nInkIndex (nor 4 other references to 7 further on)"),
            std::string::npos)
      << missing.message;
  // A bad escape: found by the walk, at its element, once.
  const LintFinding escape = only(
      testsupport::DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, testsupport::CommandSetElement({"\\x1BE", "\\q"}))));
  EXPECT_EQ(escape.rule, "bad-escape");
  // The document holds a single backslash before the q. The message writes a backslash doubled,
  // and the C++ literal doubles each of those again. The first command, which has a valid
  // hexadecimal escape, must not be reported.
  EXPECT_NE(escape.message.find("strPrintHeader in commandSet: \"\\\\q\" at character 1 is no escape"), std::string::npos) << escape.message;
  // The reader's own error, where the walk has nothing to say, in the format's words and placed.
  for (const testsupport::BadDocument& bad : testsupport::BadDocuments()) {
    SCOPED_TRACE(bad.what);
    for (const LintFinding& finding : LintText(folder, bad.contents)) {
      EXPECT_GT(finding.line, 0u) << finding.message;
      // Names of the program's own classes and functions. A user reading a lint message should see
      // the format's terms, so none of these may come through from the reader's error text.
      for (const char* ours : {"XMLIO", "DeviceSeriesIO", "decodeEscapedString"}) {
        EXPECT_EQ(finding.message.find(ours), std::string::npos) << finding.message;
      }
    }
  }
}

// Every delivered description lints without an error, also with its profiles.
TEST(Lint, DeliveredDescriptionsHaveNoError) {
  const std::filesystem::path payload = std::filesystem::path(DURAVIX_SOURCE_DIR) / "resources" / "payload";
  const std::filesystem::path profiles = payload / "Profiles";
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(payload / "Device")) {
    if (entry.path().extension() != ".dsr") continue;
    ++documents;
    // Lints each description twice, first without and then with the profiles. The cast gives the
    // null pointer the same type as &profiles, which the braced list needs for its element type to
    // be deduced.
    for (const std::filesystem::path* folder : {static_cast<const std::filesystem::path*>(nullptr), &profiles}) {
      for (const LintFinding& finding : dsrtool::LintFile(entry.path().u8string(), folder)) {
        // Only errors fail here; a delivered description may have warnings.
        EXPECT_NE(finding.severity, LintSeverity::kError) << finding.file << ":" << finding.line << ": " << finding.message;
      }
    }
  }
  // Without this the test would pass when the folder holds no .dsr file, having checked nothing.
  EXPECT_GT(documents, 0);
}

// One authoring mistake injected into a delivered description: the edit returns the offset where
// it made it, the rule must report it within three lines of there.
struct Injection {
  const char* what;
  // Changes the text in place and returns an offset into the changed text.
  // RecallOnADeliveredDescription turns that offset into the line the finding is expected near.
  std::function<size_t(std::string&)> edit;
  const char* rule;
};

// Where the `occurrence`th (from 1) `anchor` starts.
size_t After(const std::string& text, const char* anchor, int occurrence) {
  // Returns where the anchor begins, not where it ends. A search started there can match the
  // anchor itself, and the dMaxWidth injection needs that, since its anchor is also the text it
  // replaces.
  size_t at = 0;
  for (int i = 0; i < occurrence; ++i) {
    // Starts one character past the previous match, so each round finds the next occurrence. For
    // occurrence 2 the first search begins at 0 and the second just behind the first hit.
    at = text.find(anchor, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) throw std::runtime_error(std::string("no ") + anchor);
  }
  return at;
}

// The text of the first `element` after the anchor becomes `value`.
std::function<size_t(std::string&)> SetText(const char* anchor, int occurrence, const char* element, std::string value) {
  // The anchor and element pointers are captured as pointers and used only when the edit runs,
  // after SetText has returned. They must outlive the lambda, which the string literals passed in
  // this file do.
  return [=](std::string& text) {
    const std::string open = "<" + std::string(element) + ">";
    // Moves past the opening tag to the first character of the value. The replacement starts
    // there, so the offset returned is still right for the changed text.
    const size_t start = text.find(open, After(text, anchor, occurrence)) + open.size();
    text.replace(start, text.find("</" + std::string(element) + ">", start) - start, value);
    return start;
  };
}

// The first `from` after the anchor becomes `to`.
std::function<size_t(std::string&)> Replace(const char* anchor, int occurrence, std::string from, std::string to) {
  // Can also insert: when to is from with something before or after it, the original text is kept.
  // The injections add comments, a second nInkLimit and a screen option in this way.
  return [=](std::string& text) {
    const size_t at = text.find(from, After(text, anchor, occurrence));
    text.replace(at, from.size(), to);
    return at;
  };
}

// The first `element` after the anchor is left out.
std::function<size_t(std::string&)> Remove(const char* anchor, int occurrence, const char* element) {
  return [=](std::string& text) {
    const size_t start = text.find("<" + std::string(element) + ">", After(text, anchor, occurrence));
    const std::string close = "</" + std::string(element) + ">";
    // Erases the element with both of its tags. Nothing before start changes, so the offset now
    // points at what followed the element, where the gap is.
    text.erase(start, text.find(close, start) + close.size() - start);
    return start;
  };
}

// The first `element` after the anchor is renamed `name`.
std::function<size_t(std::string&)> Rename(const char* anchor, int occurrence, const char* element, const char* name) {
  return [=](std::string& text) {
    const size_t start = text.find("<" + std::string(element) + ">", After(text, anchor, occurrence));
    const std::string close = "</" + std::string(element) + ">";
    const size_t end = text.find(close, start);
    // The closing tag is replaced before the opening one. In the other order a name of different
    // length would shift the text and make end point at the wrong place. The 2 added to the
    // element's length below stands for the angle brackets, so "English" replaces 9 characters.
    text.replace(end, close.size(), "</" + std::string(name) + ">");
    text.replace(start, std::strlen(element) + 2, "<" + std::string(name) + ">");
    return start;
  };
}

// The line of an offset, counted from 1 as in the findings: the line breaks before it, plus one.
// The offset must not lie beyond the end of the text, because it is turned into an iterator.
unsigned long LineAt(const std::string& text, size_t offset) {
  return static_cast<unsigned long>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n') + 1);
}

// Each mistake injected alone into a delivered description is reported near its line with its
// rule's severity; the description itself, and legitimate variants of it, give no finding.
TEST(Lint, RecallOnADeliveredDescription) {
  const std::string delivered =
      testsupport::ReadFile(std::filesystem::path(DURAVIX_SOURCE_DIR) / "resources" / "payload" / "Device" / "Duravix v3 E3.dsr");
  const std::string screen = "<screenOption><bUseCustomSetting>false</bUseCustomSetting></screenOption>";
  // The indices fit the delivered records. Values such as 5, 7, 9 and 99 belong to no record of
  // the kind referred to, while the 0 or 1 given to a second record is already taken by an earlier
  // one. A change to the delivered description can therefore require other values, anchors or
  // occurrences here.
  const std::vector<Injection> injections = {
      {"ModelInfo: a default ink that is no ink", SetText("<nDefaultInkIndex>", 1, "value0", "5"), "dangling-reference"},
      {"ModelInfo: a slot left out", Remove("<nDefaultInkIndex>", 1, "value11"), "missing-child"},
      {"ModelInfo: a word for a width", Replace("<dMaxWidth>", 1, "<dMaxWidth>", "<dMaxWidth>x"), "not-a-number"},
      {"InkInfo: a colour component of 300", SetText("<lightColor>", 1, "R", "300"), "truncated-value"},
      {"InkInfo: an index given twice", SetText("<InkInfo>", 2, "nInkIndex", "0"), "duplicate-index"},
      {"InkInfo: a language misspelt", Rename("<strLongInkName>", 1, "English", "Englsh"), "unknown-language"},
      {"InkConfigInfo: a slot of no ink", SetText("<nInkIndexList>", 1, "nInkIndex", "5"), "dangling-reference"},
      {"InkConfigInfo: a positional field misspelt", Rename("<InkConfigInfo>", 1, "strFolderName", "strFolder"), "misplaced-child"},
      {"ResolutionInfo: a field left out", Remove("<ResolutionInfo>", 1, "flFeedResolution"), "missing-child"},
      {"ModeInfo: an ink volume that is none", SetText("<ModeInfo>", 1, "nInkVolumeIndex", "7"), "dangling-reference"},
      {"ModeInfo: a slot of no ink", SetText("<ModeInfo>", 1, "value0", "5"), "dangling-reference"},
      {"ModeInfo: a named field misspelt", Rename("<ModeInfo>", 1, "strNozzleMask", "strNozleMask"), "unknown-element"},
      {"ModeInfo: a lamp position of 2",
       Replace("<ModeInfo>", 1, "<aUVLampPowerList/>",
               "<aUVLampPowerList><UVLampPower position=\"2\"><nForwardPower>80</nForwardPower></UVLampPower></aUVLampPowerList>"),
       "ignored-lamp-power"},
      {"ModeInfo: a lamp power of 120",
       Replace("<ModeInfo>", 1, "<aUVLampPowerList/>",
               "<aUVLampPowerList><UVLampPower position=\"0\"><nForwardPower>120</nForwardPower></UVLampPower></aUVLampPowerList>"),
       "ignored-lamp-power"},
      {"SeparationInfo: a print chart that is none", SetText("<SeparationInfo>", 1, "nPrintChartFileInfoIndex", "9"), "dangling-reference"},
      {"SeparationInfo: an input channel of no ink", SetText("<anInputChannelInkIndexList>", 1, "nInkIndex", "5"), "dangling-reference"},
      {"SeparationTable: an ink that is none", SetText("<SeparationTable>", 1, "nInkIndex", "5"), "dangling-reference"},
      {"SeparationTable: an output table with eType 0",
       Replace("<SeparationTable>", 1, "<usOutputTable/>", "<usOutputTable>AAAA</usOutputTable>"), "dropped-output-table"},
      {"SeparationTable: eType 1 without its table", SetText("<SeparationTable>", 1, "eType", "1"), "output-table-encoding"},
      {"VControlPoint: a word for a real", SetText("<VControlPoint>", 1, "dSmallStart", "0.5x"), "not-a-number"},
      {"PatternInfo: a positional field misspelt", Rename("<PatternInfo>", 1, "strPatternFile", "strPaternFile"), "misplaced-child"},
      {"commandSet: a command left out", Remove("<commandSet>", 1, "strSheetCut"), "missing-child"},
      {"commandSet: a bad escape", SetText("<commandSet>", 1, "strCancel", "\\q"), "bad-escape"},
      {"MediaInfo: a default level that is none", SetText("<MediaInfo>", 1, "nDefaultLevel", "9"), "dangling-reference"},
      {"MediaInfo: feed calibration beyond the models",
       Replace("<MediaInfo>", 1, "<aflFeedCalibration>", "<aflFeedCalibration><value>0.000</value>"), "surplus-feed-calibration"},
      {"MediaInfo: a capitalised boolean", SetText("<MediaInfo>", 1, "bVisibleMedia", "True"), "not-a-boolean"},
      {"MediaInfo: a month of 300", SetText("<TimeStamp>", 1, "month", "300"), "truncated-value"},
      {"MediaInfo: a comment among positional children", Replace("<MediaInfo>", 1, "<nDryTime>", "<!-- dry --><nDryTime>"),
       "comment-among-positional"},
      {"PermissionSet: a separation that is none", SetText("<PermissionSet>", 1, "nSeparationIndex", "9"), "dangling-reference"},
      {"PermissionSet: an ink configuration that is none", SetText("<anInkConfigIndexList>", 1, "anInkConfigIndex", "9"),
       "dangling-reference"},
      {"PermissionSet: a V control point that is none", SetText("<anVControlIndexList>", 1, "anVControlIndex", "9"), "dangling-reference"},
      {"PermissionSet: a screen option with eScreen 1", Replace("<PermissionSet>", 1, "<eScreen>1</eScreen>", "<eScreen>1</eScreen>" + screen),
       "dropped-screen-option"},
      {"PermissionSet: two angles for four channels",
       Replace("<PermissionSet>", 1, "<eScreen>1</eScreen>",
               "<eScreen>8</eScreen><screenOption><flDegrees><flDegree0>15.000</flDegree0><flDegree1>45.000</flDegree1></flDegrees>"
               "</screenOption>"),
       "replaced-screen-angles"},
      {"PermissionSet: a field given twice", Replace("<PermissionSet>", 1, "<nInkLimit>", "<nInkLimit>0</nInkLimit><nInkLimit>"),
       "repeated-element"},
      {"CalibrationInfo: a density value left out", Remove("<density>", 1, "value"), "array-length"},
      {"QualityInfo: a permission set that is none", SetText("<anPermissionIndexList>", 1, "anPermissionIndex", "99"), "dangling-reference"},
      {"QualityInfo: a level given twice", SetText("<QualityInfo>", 2, "nQualityLevel", "1"), "duplicate-index"},
      {"PrintChartFileInfoSet: an index given twice", SetText("<PrintChartFileInfoSet>", 2, "nIndex", "0"), "duplicate-index"},
      {"InkVolumeInfo: a list misspelt", Rename("<InkVolumeInfo>", 1, "astrInkVolumeList", "astrInkVolumes"), "unknown-element"},
      {"the declaration: ISO-8859-1 on UTF-8 bytes",
       [](std::string& text) {
         // 16 is the length of encoding="UTF-8" with its quotes. Only the declaration is changed,
         // so the bytes no longer match it.
         text.replace(text.find("encoding=\"UTF-8\""), 16, "encoding=\"ISO-8859-1\"");
         for (size_t i = 0; i < text.size(); ++i) {
           // The mismatch shows at the first character outside ASCII and not at the declaration,
           // so that is the place returned. The cast matters where char is signed: such bytes
           // would be negative there and the comparison would not find them.
           if (static_cast<unsigned char>(text[i]) >= 0x80) return i;
         }
         return std::string::npos;
       },
       "encoding-mismatch"},
  };
  const testsupport::TempFolder folder;
  // The description must be free of findings, warnings included, before anything is injected. The
  // limit of two findings in the loop below depends on it.
  EXPECT_EQ(Show(LintText(folder, delivered)), "");
  for (const Injection& injection : injections) {
    SCOPED_TRACE(injection.what);
    // Each injection works on a new copy of the description, so mistakes do not add up.
    std::string text = delivered;
    // LineAt takes the text by reference, so it counts the lines after the edit has run, in the
    // same text that is linted next. With a parameter taken by value, the copy could be made
    // before the edit.
    const unsigned long line = LineAt(text, injection.edit(text));
    const std::vector<LintFinding> findings = LintText(folder, text);
    const dsrtool::LintRule* rule = dsrtool::FindLintRule(injection.rule);
    ASSERT_NE(rule, nullptr);
    bool found = false;
    for (const LintFinding& finding : findings) {
      if (finding.rule != injection.rule) continue;
      found = found || (finding.line + 3 >= line && finding.line <= line + 3 && finding.severity == rule->severity);
    }
    EXPECT_TRUE(found) << "no " << injection.rule << " near line " << line << " among:\n" << Show(findings);
    // Leaves room for one further finding that the same mistake brings about. More than that would
    // bury the fault under its consequences.
    EXPECT_LE(findings.size(), 2u) << Show(findings);
  }
  // Legitimate variants: written indented by this system, with comments where names are matched,
  // with an eType 1 table, with lamp powers.
  const std::vector<std::pair<const char*, std::function<size_t(std::string&)>>> variants = {
      {"a comment among named children", Replace("<MediaInfo>", 1, "<bVisibleMedia>", "<!-- shown --><bVisibleMedia>")},
      {"lamp powers of both positions",
       Replace("<ModeInfo>", 1, "<aUVLampPowerList/>",
               "<aUVLampPowerList><UVLampPower position=\"0\"><nForwardPower>80</nForwardPower><nBackwardPower>100</nBackwardPower>"
               "</UVLampPower><UVLampPower position=\"1\"><nForwardPower>100</nForwardPower><nBackwardPower>100</nBackwardPower>"
               "</UVLampPower></aUVLampPowerList>")},
      {"an eType 1 table", [](std::string& text) {
         // Two edits in a row: the type becomes 1, then the empty table is filled. 683 letters A
         // and one "=" are the 684 characters of 512 zero bytes, that is 256 samples of 0, which
         // is the length a table of type 1 must have.
         SetText("<SeparationTable>", 1, "eType", "1")(text);
         return Replace("<SeparationTable>", 1, "<usOutputTable/>", "<usOutputTable>" + std::string(683, 'A') + "=</usOutputTable>")(text);
       }},
  };
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.first);
    std::string text = delivered;
    // The returned offset is not needed here, as no finding is expected whose line could be
    // compared.
    variant.second(text);
    EXPECT_EQ(Show(LintText(folder, text)), "");
  }
}

// The values a message quotes show what a terminal would not: a byte order mark and a
// bidirectional override in a number are written out, in the text output and in the message of
// --json alike (the message is one text).
TEST(Lint, CommandLineMessagesWriteOutWhatCannotBeSeen) {
  const testsupport::TempFolder folder;
  // The bytes are U+FEFF and U+202E in UTF-8. They are kept apart from the "30" in the source so
  // that the digits do not become part of the last hexadecimal escape.
  const std::string bad = folder.Write(
      "bad.dsr", WithMedium(Edited(kMedium, "<nDryTime>0</nDryTime>", "<nDryTime>\xEF\xBB\xBF\xE2\x80\xAE" "30</nDryTime>")));
  const dsrtooltest::Outcome text = dsrtooltest::Dsrtool(folder, {"lint", bad});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_THAT(text.out, testing::HasSubstr(": error: nDryTime in medium \"Glossy Vinyl\": \"\\u{FEFF}\\u{202E}30\" is not a whole number "
                                           "(read as 0) [not-a-number]\n"));
  const dsrtooltest::Outcome json = dsrtooltest::Dsrtool(folder, {"lint", "--json", bad});
  EXPECT_THAT(json.out, testing::HasSubstr("\"message\": \"nDryTime in medium \\\"Glossy Vinyl\\\": \\\"\\\\u{FEFF}\\\\u{202E}30\\\""));
}

// The command: text lines, JSON, and the exit status of the worst file.
TEST(Lint, CommandLine) {
  const testsupport::TempFolder folder;
  const std::string good = folder.Write("good.dsr", WithMedium(kMedium));
  const std::string bad = folder.Write("bad.dsr", WithMedium(Edited(kMedium, "<nDryTime>0</nDryTime>", "<nDryTime>three</nDryTime>")));
  const dsrtooltest::Outcome clean = dsrtooltest::Dsrtool(folder, {"lint", good});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.out, "");
  // The file without findings comes first and adds no line, so the output must begin with the name
  // of the second one. One file with an error is enough for exit status 1.
  const dsrtooltest::Outcome text = dsrtooltest::Dsrtool(folder, {"lint", good, bad});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_EQ(text.out.rfind(bad + ":1:", 0), 0u) << text.out;
  EXPECT_NE(text.out.find(": error: nDryTime in medium \"Glossy Vinyl\": \"three\" is not a whole number (read as 0) [not-a-number]\n"), std::string::npos) << text.out;
  const dsrtooltest::Outcome json = dsrtooltest::Dsrtool(folder, {"lint", "--json", bad});
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_EQ(json.out.rfind("[\n{\"file\": \"" + bad + "\", \"line\": 1, \"column\": ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"severity\": \"error\", \"rule\": \"not-a-number\", \"message\": \"nDryTime in medium \\\"Glossy Vinyl\\\": \\\"three\\\""), std::string::npos) << json.out;
  // A file without findings still gives a valid JSON array, while the text form prints nothing.
  EXPECT_EQ(dsrtooltest::Dsrtool(folder, {"lint", "--json", good}).out, "[]\n");
  // No file named is a usage error. It has status 2, to keep it apart from status 1 for a document
  // with errors.
  EXPECT_EQ(dsrtooltest::Dsrtool(folder, {"lint"}).exitCode, 2);
}

// The options: rules disabled and enabled again, warnings as errors, the summary on standard error,
// the plain form when output is not a terminal, and a profiles folder that cannot be the one meant.
TEST(Lint, CommandLineOptions) {
  const testsupport::TempFolder folder;
  // One warning (a comment among positional children) and one error (a word for an integer).
  const std::string both = folder.Write(
      "both.dsr", WithMedium(Edited(Edited(kMedium, "<nDryTime>0</nDryTime>", "<nDryTime>three</nDryTime>"), "<nCutCount>",
                                    "<!-- cut --><nCutCount>")));
  const dsrtooltest::Outcome plain = dsrtooltest::Dsrtool(folder, {"lint", both});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.out.find(": warning: a comment among the children of MediaInfo read by position"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find(" [comment-among-positional]\n"), std::string::npos) << plain.out;
  // The output of the run is captured and not shown on a terminal, so it must hold neither the
  // caret line nor the escape character that starts a colour sequence.
  EXPECT_EQ(plain.out.find('^'), std::string::npos) << "no caret when output is not a terminal:\n" << plain.out;
  EXPECT_EQ(plain.out.find('\033'), std::string::npos) << "no colour when output is not a terminal";
  EXPECT_EQ(plain.err, "1 error and 1 warning in 1 file\n");

  // With the error's rule disabled only the warning is left, and a warning alone gives exit status
  // 0.
  const dsrtooltest::Outcome noError = dsrtooltest::Dsrtool(folder, {"lint", "--disable", "not-a-number", both});
  EXPECT_EQ(noError.exitCode, 0) << noError.out;
  EXPECT_EQ(noError.err, "0 errors and 1 warning in 1 file\n");
  // The same single warning now fails the run. It is printed as an error and counted as one in the
  // summary, so the count of warnings drops to 0.
  const dsrtooltest::Outcome werror = dsrtooltest::Dsrtool(folder, {"lint", "--werror", "--disable", "not-a-number", both});
  EXPECT_EQ(werror.exitCode, 1);
  EXPECT_NE(werror.out.find(": error: a comment among"), std::string::npos) << werror.out;
  EXPECT_EQ(werror.err, "1 error and 0 warnings in 1 file\n");
  // Disabling all rules and then enabling one leaves just that rule, which is the way to run a
  // single check.
  const dsrtooltest::Outcome onlyOne = dsrtooltest::Dsrtool(folder, {"lint", "--disable", "all", "--enable", "comment-among-positional", both});
  EXPECT_EQ(onlyOne.exitCode, 0);
  EXPECT_EQ(onlyOne.err, "0 errors and 1 warning in 1 file\n");
  const dsrtooltest::Outcome none = dsrtooltest::Dsrtool(folder, {"lint", "--disable", "not-a-number,comment-among-positional", both});
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "no errors or warnings in 1 file\n");
  const dsrtooltest::Outcome unknown = dsrtooltest::Dsrtool(folder, {"lint", "--disable", "no-such-rule", both});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("no lint rule is called \"no-such-rule\""), std::string::npos) << unknown.err;

  // A profiles folder that is not there, or holds none of the profiles named: one usage error.
  const std::string profiled = folder.Write("profiled.dsr", Written([](auto& m) {
    deviceseries::ModelInfo model;
    model.strFolderName = "Model";
    model.nDefaultInkIndex.fill(-1);
    m.aModelInfoList.Append(model);
    m.aInkConfigInfoList[0].strFolderName = "Config";
    FirstSet(m).strPrinterProfile = "One.icc";
    // Copies the set with its profile name and gives the copy index 2, so that the two do not
    // clash as duplicates. The error for the empty folder then counts 2 profiles, one for each
    // set, although both hold the name One.icc.
    m.aMediaInfoList[0].aPermissionSetList.Append(FirstSet(m));
    m.aMediaInfoList[0].aPermissionSetList[1].nPermissionIndex = 2;
  }));
  const dsrtooltest::Outcome absent = dsrtooltest::Dsrtool(folder, {"lint", "--profiles", folder.Path("Nowhere"), profiled});
  EXPECT_EQ(absent.exitCode, 2);
  EXPECT_NE(absent.err.find("is no folder"), std::string::npos) << absent.err;
  // A wrong profiles folder must not print any finding, since each profile would be reported as
  // missing for a reason that lies in the command line and not in the document.
  EXPECT_EQ(absent.out, "");
  std::filesystem::create_directories(folder.Path("Empty"));
  const dsrtooltest::Outcome empty = dsrtooltest::Dsrtool(folder, {"lint", "--profiles", folder.Path("Empty"), profiled});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(empty.err.find("holds none of the 2 profiles the documents name"), std::string::npos) << empty.err;
}

// A medium with `count` faults among its named children, alternating an unknown element (an error)
// and stray text (a warning), in the document with the medium of kMedium.
std::string WithFaults(size_t count) {
  std::string faults;
  // Faults at even positions are errors and those at odd ones warnings, beginning with an error. A
  // count of n gives (n + 1) / 2 errors and n / 2 warnings: 3001 gives 1501 and 1500, 20 gives 10
  // and 10.
  for (size_t i = 0; i < count; ++i) faults += i % 2 == 0 ? "<zUnknown/>" : "stray<!---->";
  return WithMedium(Edited(kMedium, "</MediaInfo>", faults + "</MediaInfo>"));
}

// Past the limit findings are counted, not kept: the first ones in the file are kept, wherever the
// limit cuts (the library cuts its list back whenever it holds twice the limit and a margin).
TEST(Lint, FindingsPastTheLimitAreCountedNotKept) {
  const testsupport::TempFolder folder;
  const std::string path = folder.Write("many.dsr", WithFaults(3001));
  const std::vector<LintFinding> all = dsrtool::LintFile(path, nullptr);
  // The full list is the reference for the limits below, so the test stops if it does not have one
  // finding for each fault.
  ASSERT_EQ(all.size(), 3001u);
  // Covers nothing kept, a few, about half, one less than all, exactly all and more than there
  // are. A limit of 0 keeps nothing here, unlike --max-findings 0 of the command, which shows
  // everything.
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{5}, size_t{1500}, size_t{3000}, size_t{3001}, size_t{5000}}) {
    SCOPED_TRACE(limit);
    dsrtool::LintLeftOut leftOut;
    // The empty first member leaves every rule on, as the counts below confirm. The last one
    // receives the numbers of errors and warnings that were not kept.
    const std::vector<LintFinding> kept = dsrtool::LintFile(path, nullptr, nullptr, {{}, limit, &leftOut});
    const size_t expected = std::min(limit, all.size());
    ASSERT_EQ(kept.size(), expected);
    // What is kept must be the beginning of the full list in the same order, not just the right
    // number of findings.
    EXPECT_EQ(Show(kept), Show(std::vector<LintFinding>(all.begin(), all.begin() + static_cast<ptrdiff_t>(expected))));
    // Errors are the even faults, warnings the odd ones.
    EXPECT_EQ(leftOut.errors, 1501 - (expected + 1) / 2);
    EXPECT_EQ(leftOut.warnings, 1500 - expected / 2);
  }
  // Findings of rules not reported take no place.
  std::vector<bool> enabled(dsrtool::LintRules().size(), true);
  // The flags follow the order of LintRules, and FindLintRule returns a pointer into that table,
  // so the difference of the two pointers is the rule's position.
  enabled[static_cast<size_t>(dsrtool::FindLintRule("unknown-element") - dsrtool::LintRules().data())] = false;
  dsrtool::LintLeftOut leftOut;
  const std::vector<LintFinding> warnings = dsrtool::LintFile(path, nullptr, nullptr, {enabled, 3, &leftOut});
  ASSERT_EQ(warnings.size(), 3u);
  for (const LintFinding& finding : warnings) EXPECT_EQ(finding.rule, "stray-text");
  // The disabled rule gives all the errors of this document. They neither use up the limit of 3
  // nor count as left out, so what remains is 1500 - 3 = 1497 warnings.
  EXPECT_EQ(leftOut.errors, 0u);
  EXPECT_EQ(leftOut.warnings, 1497u);
}

// The command shows the first --max-findings (default 20) findings of the files in order, and says
// how many more there are: in the summary line and as the JSON array's last object. The counts and
// the exit status are those of every finding.
TEST(Lint, CommandLineMaxFindings) {
  using ::testing::HasSubstr;
  const testsupport::TempFolder folder;
  const std::string twenty = folder.Write("twenty.dsr", WithFaults(20));
  const std::string thirty = folder.Write("thirty.dsr", WithFaults(30));
  const auto lines = [](const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); };

  dsrtooltest::Outcome run = dsrtooltest::Dsrtool(folder, {"lint", "--max-findings", "5", twenty});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(lines(run.out), 5u) << run.out;
  EXPECT_EQ(run.err, "10 errors and 10 warnings in 1 file (15 more not shown; --max-findings 0 shows all)\n");
  // Exactly as many findings as the default limit: all are shown, and the summary must not speak
  // of any more.
  run = dsrtooltest::Dsrtool(folder, {"lint", twenty});
  EXPECT_EQ(lines(run.out), 20u);
  EXPECT_EQ(run.err, "10 errors and 10 warnings in 1 file\n");
  run = dsrtooltest::Dsrtool(folder, {"lint", thirty});
  EXPECT_EQ(lines(run.out), 20u);
  EXPECT_THAT(run.err, HasSubstr("15 errors and 15 warnings in 1 file (10 more not shown;"));
  run = dsrtooltest::Dsrtool(folder, {"lint", "--max-findings", "0", thirty});
  EXPECT_EQ(lines(run.out), 30u);
  EXPECT_EQ(run.err, "15 errors and 15 warnings in 1 file\n");

  // Across files the limit holds for all of them together; --werror counts the warnings left out
  // as errors too, and only warnings left out still fail the run.
  run = dsrtooltest::Dsrtool(folder, {"lint", "--max-findings", "25", twenty, thirty});
  // The first file uses 20 of the 25 places and the second gets the other 5. The summary still
  // counts all 50 findings, 10 + 15 of each severity.
  EXPECT_EQ(lines(run.out), 25u);
  EXPECT_THAT(run.out, HasSubstr(thirty + ":1:"));
  EXPECT_THAT(run.err, HasSubstr("25 errors and 25 warnings in 2 files (25 more not shown;"));
  // With unknown-element disabled, 10 warnings are left and --werror turns them into errors. One
  // is shown and 9 are not, and the summary counts all 10.
  run = dsrtooltest::Dsrtool(folder, {"lint", "--werror", "--max-findings", "1", "--disable", "unknown-element", twenty});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("10 errors and 0 warnings in 1 file (9 more not shown;"));

  run = dsrtooltest::Dsrtool(folder, {"lint", "--json", "--max-findings", "2", twenty});
  // The five lines are the opening bracket, two findings, the object with the number not shown and
  // the closing bracket. 18 is the 20 findings less the 2 listed.
  EXPECT_EQ(lines(run.out), 5u) << run.out;
  EXPECT_THAT(run.out, HasSubstr("\"rule\": \"stray-text\""));
  EXPECT_THAT(run.out, HasSubstr(",\n{\"notShown\": 18}\n]\n"));
  EXPECT_EQ(dsrtooltest::Dsrtool(folder, {"lint", "--max-findings", "many", twenty}).exitCode, 2);

  // show lists the first 1000 (--max-findings) and counts the rest on the page.
  run = dsrtooltest::Dsrtool(folder, {"show", "--max-findings", "3", thirty});
  // The document has lint errors, but show still ends with 0: it lists the findings on the page
  // and does not judge the file by them.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("<th>Lint findings</th><td>30 (the first 3 listed)</td>"));
  run = dsrtooltest::Dsrtool(folder, {"show", thirty});
  EXPECT_THAT(run.out, HasSubstr("<th>Lint findings</th><td>30</td>"));
}

// Standard input is copied under a fresh name of its own, created exclusively: whatever stands
// under any fixed name in the temporary folder is not in its way, and is left as it was. A folder
// that cannot take the copy is named with the reason.
TEST(Lint, StandardInputCopyIsPrivate) {
  using ::testing::HasSubstr;
  const testsupport::TempFolder folder;
  const std::string document = folder.Write("doc.dsr", WithFaults(2));
  const std::string temporary = folder.Path("tmp");
  // Takes up two fixed names before the run, one with a folder and one with a link whose target
  // does not exist. Opening the first for writing would fail, and writing through the second would
  // create a file somewhere else.
  std::filesystem::create_directories(temporary + "/dsrtool-standard-input.dsr");
  std::filesystem::create_symlink(folder.Path("nowhere"), temporary + "/dsrtool-input.dsr");
  // Put in front of a command in the shell, this sets TMPDIR for that one run only, so the test's
  // own environment stays as it was.
  const std::string in = "TMPDIR=" + dsrtooltest::Quote(temporary) + " ";
  dsrtooltest::Outcome run = dsrtooltest::DsrtoolScript(folder, in + "\"$DSRTOOL\" lint - < " + dsrtooltest::Quote(document));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The finding names its source as standard input, so the name of the temporary copy does not
  // reach the user.
  EXPECT_THAT(run.out, HasSubstr("standard input:1:"));
  EXPECT_EQ(run.err, "1 error and 1 warning in 1 file\n");
  run = dsrtooltest::DsrtoolScript(folder, in + "\"$DSRTOOL\" show - < " + dsrtooltest::Quote(document));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("<th>Lint findings</th><td>2</td>"));
  // Only what was planted is left.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temporary)) ++entries;
  // The folder and the link are still there, and nothing else is. So both the lint and the show
  // run have removed their copies.
  EXPECT_EQ(entries, 2u);

  const std::string aFile = folder.Write("a-file", "");
  // Two ways a temporary folder cannot be used: it does not exist, or its path leads to a regular
  // file. The first pair has its type written out so that the element type of the braced list can
  // be deduced.
  for (const auto& [tmpdir, reason] : {std::pair<std::string, std::string>{folder.Path("missing"), "No such file or directory"},
                                       {aFile, "it is no folder"}}) {
    for (const std::string command : {"lint", "show"}) {
      SCOPED_TRACE(command + " with TMPDIR " + tmpdir);
      run = dsrtooltest::DsrtoolScript(folder, "TMPDIR=" + dsrtooltest::Quote(tmpdir) + " \"$DSRTOOL\" " + command + " - < " +
                                                   dsrtooltest::Quote(document));
      // Status 1, not 2: the command line itself is right, but the input could not be taken in.
      // Nothing may reach standard output, where a caller could mistake it for a result.
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_THAT(run.err, HasSubstr("dsrtool: standard input: cannot be copied to the temporary folder " + tmpdir + ": " + reason + "\n"));
    }
  }
}

// The README's table of rules is the rules the command has, with their severities.
TEST(Lint, TheReadmeListsEveryRule) {
  const std::string readme = testsupport::ReadFile(std::filesystem::path(DURAVIX_SOURCE_DIR) / "README.md");
  for (const dsrtool::LintRule& rule : dsrtool::LintRules()) {
    // Looks for the start of the table row literally, the id in backquotes and then the severity.
    // A rule that is added, renamed or given another severity therefore needs its row in the
    // README changed with it, spacing included.
    EXPECT_NE(readme.find("| `" + std::string(rule.id) + "` | " + dsrtool::SeverityName(rule.severity) + " |"), std::string::npos)
        << rule.id;
  }
}

}  // namespace
