// The comparison behind `dsrtool diff`: crafted pairs of documents, each read and written as the
// command does, and the differences in meaning they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/dsrtool/DocumentDiff.h"

namespace {

using testsupport::DsrDocument;
using testsupport::MediumElement;
using testsupport::MinimalDocument;

// The document read and written again as a save writes it, stamped with its own version.
std::string Written(const std::string& document) {
  testsupport::TempFolder folder;
  const std::string path = folder.Write("doc.dsr", document);
  deviceseries::DeviceSeriesModel model;
  xmlio::DeviceSeriesIO2 io(path);
  EXPECT_TRUE(io.Read(model)) << io.LastError();
  xmlio::StringSink sink;
  EXPECT_TRUE(io.SaveTo(sink, model, xmlio::FormatVersionNumber(io.GetVersionNumber()))) << io.LastError();
  return sink.text;
}

// "KIND PATH: OLD -> NEW", with (none) for a missing value.
std::vector<std::string> Differences(const std::string& before, const std::string& after) {
  std::vector<std::string> lines;
  for (const dsrtool::Change& change : dsrtool::DiffWrittenDocuments(Written(before), Written(after))) {
    lines.push_back(std::string(dsrtool::KindName(change.kind)) + " " + change.path + ": " +
                    change.oldValue.value_or("(none)") + " -> " + change.newValue.value_or("(none)"));
  }
  return lines;
}

std::string Inks(const std::string& inks) {
  return DsrDocument(testsupport::RequiredChildren({}, testsupport::ListsWith(inks, "")));
}

std::string InkWithPrice(int index, const std::string& shortName, const std::string& price) {
  std::string ink = testsupport::InkElement(index, shortName);
  return ink.insert(ink.size() - std::string("</InkInfo>").size(), "<flPrice>" + price + "</flPrice>");
}

// A medium with one permission set (index 1) on separation `separation`, given extra named children.
std::string MediumWith(const std::string& name, bool visible, const std::string& permissionSets, const std::string& named = "") {
  std::string medium = MediumElement(name, visible, permissionSets);
  return medium.insert(medium.size() - std::string("</MediaInfo>").size(), named);
}

// A medium named Vinyl holding the quality levels `qualities`.
std::string MediumQualities(const std::string& qualities) {
  std::string medium = MediumElement("Vinyl", true);
  return medium.replace(medium.find("<aQualityInfoList/>"), 19, "<aQualityInfoList>" + qualities + "</aQualityInfoList>");
}

TEST(DocumentDiff, CraftedPairs) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::vector<std::string> differences;
  };
  const std::string two = MinimalDocument(MediumElement("Glossy Vinyl", true) + MediumElement("Matte Canvas", false));
  const Case cases[] = {
      {"the same document", two, two, {}},
      // What a reader fills in and a writer adds is no difference: a missing optional field against
      // its default written out, a real without decimals, blanks around an integer, whitespace
      // between elements, a LocalizedString with English only against all thirteen languages.
      {"defaults spelled out",
       MinimalDocument(MediumWith("Vinyl", true, "")),
       MinimalDocument(MediumWith("Vinyl", true, "", "<bCuttingMedia>true</bCuttingMedia><nOverPrintCount> 1</nOverPrintCount>")),
       {}},
      {"number forms", Inks(InkWithPrice(3, "C", "12.5")), Inks(InkWithPrice(3, "C", "12.500")), {}},
      {"indented", two,
       "<?xml version=\"1.0\"?>\n" + [&] {
         std::string indented = two.substr(two.find("?>") + 2);
         for (size_t at = 0; (at = indented.find("><", at)) != std::string::npos; at += 3) indented.insert(at + 1, "\n  ");
         return indented;
       }(),
       {}},
      {"version", MinimalDocument({}, "3.3.0.0"), MinimalDocument({}, "3.3.1.0"), {"changed strVersion: 3.3.0.0 -> 3.3.1.0"}},
      {"version spelled otherwise", MinimalDocument({}, "3.3.0.0"), MinimalDocument({}, "3.3.0.00"), {}},
      {"visibility", two, MinimalDocument(MediumElement("Glossy Vinyl", false) + MediumElement("Matte Canvas", false)),
       {"changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: true -> false"}},
      // Media are matched by their English name, not their place in the list.
      {"media reordered", two, MinimalDocument(MediumElement("Matte Canvas", false) + MediumElement("Glossy Vinyl", true)), {}},
      {"medium added and removed", two, MinimalDocument(MediumElement("Glossy Vinyl", true) + MediumElement("Mine", true)),
       {"removed aMediaInfoList/MediaInfo[English=\"Matte Canvas\"]: (none) -> (none)",
        "added aMediaInfoList/MediaInfo[English=\"Mine\"]: (none) -> (none)"}},
      {"two media of one name", MinimalDocument(MediumElement("Twin", true) + MediumElement("Twin", true)),
       MinimalDocument(MediumElement("Twin", true) + MediumElement("Twin", false)),
       {"changed aMediaInfoList/MediaInfo[English=\"Twin\"][2]/bVisibleMedia: true -> false"}},
      {"a setting deep in a medium",
       MinimalDocument(MediumElement("Vinyl", true, testsupport::PermissionSetElement(1))),
       MinimalDocument(MediumElement("Vinyl", true, testsupport::PermissionSetElement(2))),
       {"changed aMediaInfoList/MediaInfo[English=\"Vinyl\"]/aPermissionSetList/PermissionSet[nPermissionIndex=1]/nSeparationIndex: 1 -> 2"}},
      // Records with an index are matched by it: reordering is no difference, a new index is an
      // added record, a changed field is named under its record's index.
      {"records reordered", Inks(InkWithPrice(1, "C", "1") + InkWithPrice(2, "M", "2")),
       Inks(InkWithPrice(2, "M", "2") + InkWithPrice(1, "C", "1")), {}},
      {"record changed, added, removed", Inks(InkWithPrice(1, "C", "1") + InkWithPrice(2, "M", "2")),
       Inks(InkWithPrice(1, "C", "1.5") + InkWithPrice(3, "Y", "2")),
       {"changed aInkInfoList/InkInfo[nInkIndex=1]/flPrice: 1.000 -> 1.500",
        "removed aInkInfoList/InkInfo[nInkIndex=2]: (none) -> (none)",
        "added aInkInfoList/InkInfo[nInkIndex=3]: (none) -> (none)"}},
      {"two records of one index", Inks(InkWithPrice(1, "C", "1") + InkWithPrice(1, "M", "2")),
       Inks(InkWithPrice(1, "C", "1") + InkWithPrice(1, "K", "2")),
       {"changed aInkInfoList/InkInfo[nInkIndex=1][2]/strShortInkName: M -> K"}},
      {"a language of a name", Inks(testsupport::InkElement(1, "C")),
       [] {
         std::string ink = testsupport::InkElement(1, "C");
         ink.replace(ink.find("<strLongInkName/>"), 17, "<strLongInkName><English>Cyan</English><German>Zyan</German></strLongInkName>");
         return Inks(ink);
       }(),
       {"changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/English:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Chinese_Simplified:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Chinese_Traditional:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/French:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/German:  -> Zyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Italian:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Japanese:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Korean:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Portuguese:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Spanish:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Russian:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Turkish:  -> Cyan",
        "changed aInkInfoList/InkInfo[nInkIndex=1]/strLongInkName/Arabic:  -> Cyan"}},
      {"a printer command", DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, testsupport::CommandSetElement({"\\x1B@"}))),
       DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, testsupport::CommandSetElement({"\\x1BE"}))),
       {"changed commandSet/strInitialize: \\x1B@ -> \\x1BE"}},
      // Quality levels are matched by their level, the key their table names.
      {"quality levels reordered and changed",
       MinimalDocument(MediumQualities("<QualityInfo><nQualityLevel>1</nQualityLevel><strQualityName/><anPermissionIndexList/>"
                                       "</QualityInfo><QualityInfo><nQualityLevel>2</nQualityLevel><strQualityName/>"
                                       "<anPermissionIndexList/></QualityInfo>")),
       MinimalDocument(MediumQualities("<QualityInfo><nQualityLevel>2</nQualityLevel><strQualityName/><anPermissionIndexList/>"
                                       "<bVisibleQuality>false</bVisibleQuality></QualityInfo><QualityInfo><nQualityLevel>1"
                                       "</nQualityLevel><strQualityName/><anPermissionIndexList/></QualityInfo>")),
       {"changed aMediaInfoList/MediaInfo[English=\"Vinyl\"]/aQualityInfoList/QualityInfo[nQualityLevel=2]/bVisibleQuality: true -> false"}},
      {"markup in a value", MinimalDocument(MediumElement("A &amp; B", true)), MinimalDocument(MediumElement("A &amp; B", false)),
       {"changed aMediaInfoList/MediaInfo[English=\"A & B\"]/bVisibleMedia: true -> false"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Differences(c.before, c.after), c.differences) << c.what;
  }
}

// Entries without an index are matched by position: past the shorter side they are added or
// removed, with their values.
TEST(DocumentDiff, ValuesByPosition) {
  const auto separation = [](const std::vector<int>& inks) {
    return DsrDocument(testsupport::RequiredChildren({}, testsupport::ListsWith("", testsupport::SeparationElement(0, inks))));
  };
  EXPECT_EQ(Differences(separation({1, 2, 3, 4}), separation({1, 2, 5})),
            (std::vector<std::string>{
                "changed aSeparationInfoList/SeparationInfo[nSeparationIndex=0]/anInputChannelInkIndexList/nInkIndex[3]: 3 -> 5",
                "removed aSeparationInfoList/SeparationInfo[nSeparationIndex=0]/anInputChannelInkIndexList/nInkIndex[4]: 4 -> (none)"}));
}

// What the writer drops or adds for both sides alike is no difference: every medium is written with
// one feed calibration value per model, so surplus values do not count.
TEST(DocumentDiff, WhatTheWriterDropsIsNoDifference) {
  const std::string before = MinimalDocument(MediumElement("Vinyl", true, "", "<value>1.5</value><value>2</value>"));
  const std::string after = MinimalDocument(MediumElement("Vinyl", true, "", "<value>7</value>"));
  EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
}

TEST(DocumentDiff, RefusesWhatIsNotAWrittenDocument) {
  for (const char* text : {"", "no markup", "<DeviceSeries strVersion=\"1\">", "<a><b></a"}) {
    EXPECT_THROW(dsrtool::DiffWrittenDocuments(text, "<DeviceSeries/>"), std::runtime_error) << text;
  }
}

}  // namespace
