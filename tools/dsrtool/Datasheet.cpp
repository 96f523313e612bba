/*
 * Turns a device description into one HTML page with tables, plots and lint findings. ShowDocument
 * runs the whole path: it reads the file into a model, lints it, has PlaceFindings tie each
 * finding to a medium or permission set by its place in the text, and passes everything to Page;
 * WritePage stores a finished page. Page appends its sections in order to a single string.
 * Profiles must be measured before the sections are written, because the matrix and the
 * calibration figures look the results up. Page keeps pointers into the model and the findings, so
 * both must outlive it unchanged.
 */
#include "tools/dsrtool/Datasheet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/InkInfo.h"
#include "deviceseries/OutputTable.h"
#include "deviceseries/RecordIndex.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "tools/dsrtool/Gamut.h"
#include "tools/dsrtool/HtmlWriter.h"
#include "tools/dsrtool/ProfileCheck.h"
#include "tools/dsrtool/SvgPlot.h"
#include "xmlio/CommonIO.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/ReplacingFileSink.h"

namespace dsrtool {

namespace fs = std::filesystem;
using deviceseries::DeviceSeriesModel;
using deviceseries::InkInfo;
using deviceseries::MediaInfo;
using deviceseries::PermissionSet;
using deviceseries::SeparationInfo;

namespace {

std::string E(std::string_view text) { return EscapeHtml(text); }
std::string Int(int64_t value) { return std::to_string(value); }
// Cell and NumCell insert their argument as it stands, so text from the document has to go through
// E first.
std::string Cell(const std::string& html) { return "<td>" + html + "</td>"; }
std::string NumCell(const std::string& text) { return "<td class=\"num\">" + text + "</td>"; }
const char* YesNo(bool value) { return value ? "yes" : "no"; }

// A text position: line, then column.
using Position = std::pair<unsigned long, unsigned long>;

// Where an element's text starts and where the next node after it starts.
struct Span {
  Position begin;
  Position end;
  // The end is exclusive, since the next node starts there. Pairs compare by line, then by column:
  // a span from (10, 5) to (20, 3) holds (12, 1) but not (20, 3).
  bool Holds(const Position& at) const { return begin <= at && at < end; }
};

// The offset at which the text after `node` begins: its next sibling's, or its parent's next, or
// none (the end of the file).
std::optional<ptrdiff_t> OffsetAfter(pugi::xml_node node) {
  // The last child of a list climbs to whatever follows the list. Its span thus also takes in the
  // closing tags in between, which have no node of their own.
  for (; node; node = node.parent()) {
    if (node.next_sibling()) return node.next_sibling().offset_debug();
  }
  return std::nullopt;
}

// Resolves the index fields by which records refer to one another. The finders return a pointer
// that has to be tested for null, as a document may name an index no record has; the name
// functions return a fallback text instead. Those names are not escaped.
class Lookup {
 public:
  // Each list by its index, built once: a page looks records up for every permission set and
  // channel. Where records share an index the first in list order is found, as the reader's own
  // users find it.
  explicit Lookup(const DeviceSeriesModel& model)
      : inks_(model.aInkInfoList),
        configs_(model.aInkConfigInfoList),
        resolutions_(model.aResolutionInfoList),
        modes_(model.aModeInfoList),
        separations_(model.aSeparationInfoList) {}

  const InkInfo* Ink(int32_t index) const { return inks_.Find(index); }
  const deviceseries::InkConfigInfo* InkConfig(int32_t index) const { return configs_.Find(index); }
  const deviceseries::ResolutionInfo* Resolution(int32_t index) const { return resolutions_.Find(index); }
  const deviceseries::ModeInfo* Mode(int32_t index) const { return modes_.Find(index); }
  const SeparationInfo* Separation(int32_t index) const { return separations_.Find(index); }

  // The ink's display colour for lines: its dark colour; grey for an ink the document lacks.
  std::string InkColour(int32_t index) const {
    const InkInfo* ink = Ink(index);
    return ink ? HexColour(ink->darkColor.R, ink->darkColor.G, ink->darkColor.B) : "#777777";
  }
  // The ink's short name, or "ink N" when the document has no such ink.
  std::string InkName(int32_t index) const {
    const InkInfo* ink = Ink(index);
    // An ink that exists but has an empty short name is shown by its number too.
    return ink && !ink->strShortInkName.empty() ? ink->strShortInkName : "ink " + Int(index);
  }
  std::string ResolutionName(int32_t index) const {
    const auto* resolution = Resolution(index);
    return resolution ? resolution->strResolutionName[0] : "resolution " + Int(index) + " (none such)";
  }
  std::string ModeName(int32_t index) const {
    const auto* mode = Mode(index);
    return mode ? mode->strModeName : "mode " + Int(index) + " (none such)";
  }

 private:
  deviceseries::RecordIndex<InkInfo> inks_;
  deviceseries::RecordIndex<deviceseries::InkConfigInfo> configs_;
  deviceseries::RecordIndex<deviceseries::ResolutionInfo> resolutions_;
  deviceseries::RecordIndex<deviceseries::ModeInfo> modes_;
  deviceseries::SeparationIndex separations_;
};

// A matrix of more cells than this is shown as a list, one row per permission set: a description
// whose every set has a resolution and mode of its own would otherwise make a page of sets squared.
constexpr size_t kLargestMatrix = 2500;

// Both display colours of an ink as swatches, then its short name (all escaped).
std::string Swatches(const Lookup& lookup, int32_t index) {
  const InkInfo* ink = lookup.Ink(index);
  // A missing ink still gets one blank swatch without a colour, so the entry stays recognisable as
  // an ink.
  if (!ink) return "<span class=\"sw\" title=\"no such ink\">&#160;</span>" + E(lookup.InkName(index));
  return "<span class=\"sw\" style=\"background:" + HexColour(ink->lightColor.R, ink->lightColor.G, ink->lightColor.B) +
         "\">&#160;</span><span class=\"sw\" style=\"background:" + HexColour(ink->darkColor.R, ink->darkColor.G, ink->darkColor.B) +
         "\">&#160;</span>" + E(lookup.InkName(index));
}

std::string FindingsList(const std::vector<const PlacedFinding*>& findings) {
  // No findings give an empty string, so callers can append the result without leaving an empty
  // box.
  if (findings.empty()) return {};
  std::string html = "<div class=\"findings\">";
  for (const PlacedFinding* placed : findings) {
    const LintFinding& f = placed->finding;
    // The severity name serves both as the style class and as the word shown.
    const char* severity = SeverityName(f.severity);
    html += "<div class=\"finding " + std::string(severity) + "\">line " + Int(static_cast<int64_t>(f.line)) + ":" +
            Int(static_cast<int64_t>(f.column)) + " " + severity + " <code>" + E(f.rule) + "</code>: " + E(f.message) + "</div>";
  }
  return html + "</div>";
}

// All thirteen names, folded away until asked for.
std::string AllNames(const xmlio::LocalizedString& names) {
  std::string html = "<details><summary>all " + Int(xmlio::kLanguageCount) + "</summary><table>";
  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    html += "<tr><th>" + E(xmlio::LanguageName(language)) + "</th><td>" + E(names[static_cast<size_t>(language)]) + "</td></tr>";
  }
  return html + "</table></details>";
}

// The English name, then all thirteen on demand.
std::string LocalizedDetails(const xmlio::LocalizedString& names) { return E(names[0]) + " " + AllNames(names); }

// What the page knows of one printer profile, measured once however many sets name it.
struct ProfileFacts {
  // The file that was found or, when no model folder has it, the last place tried.
  fs::path path;
  std::string why;  // why it could not be measured; empty when it was
  std::optional<dsrprofiles::ProfileMeasurement> measurement;
  // Missing when the measurement failed or no outlines could be made. GamutOutlines also receives
  // `why`, so with a measurement present the text there concerns the gamut.
  std::optional<std::vector<dsrprofiles::GamutOutline>> gamut;
  // The id of the profile's figure and the target of the links from the permission sets.
  std::string anchor;
};

// Makes one page and serves for a single Render, which moves the text out. The section methods
// append to out_, while the const helpers return pieces of HTML or values for them to place.
class Page {
 public:
  Page(const DeviceSeriesModel& model, const DatasheetOptions& options, const std::vector<PlacedFinding>& findings)
      : model_(model), options_(options), lookup_(model) {
    for (const PlacedFinding& finding : findings) {
      // A negative position means not placed. Media 2 with permission set -1 goes to medium 2
      // itself, and a negative medium goes to the list shown in the summary. The keys are list
      // positions, not permission numbers.
      if (finding.media < 0) {
        elsewhere_.push_back(&finding);
      } else if (finding.permissionSet < 0) {
        byMedium_[finding.media].push_back(&finding);
      } else {
        bySet_[{finding.media, finding.permissionSet}].push_back(&finding);
      }
    }
  }

  std::string Render() {
    // Two MiB up front (1 << 21 bytes), which spares repeated copying while the page grows; it is
    // no upper limit.
    out_.reserve(1 << 21);
    out_ += PageStart("Datasheet: " + options_.source);
    out_ += "<h1>Device description " + E(options_.source) + "</h1>\n";
    // Has to come before the sections: TotalInk and Profiles read the maps filled here, and
    // without them would find no profile for any set.
    if (!options_.profilesDir.empty()) MeasureProfiles();
    Contents();
    Summary();
    MediaTable();
    for (int32_t m = 0; m < model_.aMediaInfoList.GetSize(); ++m) Medium(m);
    if (!options_.profilesDir.empty()) Profiles();
    out_ += PageEnd();
    // out_ is a member, so it must be moved explicitly to avoid a copy of the whole page.
    return std::move(out_);
  }

 private:
  void Contents() {
    out_ += "<nav><p><a href=\"#summary\">Summary</a> · <a href=\"#media\">Media</a>";
    // Depends on the same condition as the section in Render, so the link appears only when its
    // target does.
    if (!options_.profilesDir.empty()) out_ += " · <a href=\"#profiles\">Printer profiles</a>";
    out_ += "</p><ol>";
    for (int32_t m = 0; m < model_.aMediaInfoList.GetSize(); ++m) {
      // The anchor uses the list position, which is unique even when two media share a name.
      out_ += "<li><a href=\"#m" + Int(m) + "\">" + E(model_.aMediaInfoList[m].strMediaName[0]) + "</a></li>";
    }
    out_ += "</ol></nav>\n";
  }

  void Summary() {
    out_ += "<section id=\"summary\"><h2>Summary</h2>\n<table><tr><th>Version</th><td>" + E(options_.version) +
            "</td></tr><tr><th>Records</th><td>" + Int(model_.aModelInfoList.GetSize()) + " models, " +
            Int(model_.aInkInfoList.GetSize()) + " inks, " + Int(model_.aMediaInfoList.GetSize()) + " media, " +
            Int(PermissionSetCount()) + " permission sets, " + Int(CalibrationCount()) + " calibration records</td></tr>";
    // The total includes the findings cut off before the page was made: 500 listed and 20 left out
    // read as 520 (the first 500 listed).
    out_ += "<tr><th>Lint findings</th><td>" + Int(FindingCount() + static_cast<int64_t>(options_.findingsLeftOut)) +
            (options_.findingsLeftOut > 0 ? " (the first " + Int(FindingCount()) + " listed)" : std::string()) + "</td></tr></table>\n";

    out_ += "<h3>Models</h3><table><tr><th>Model</th><th>MIB name</th><th>Folder</th><th>Max. width (mm)</th><th>Heads</th><th>UV lamps</th><th>Cutter</th></tr>";
    for (const auto& info : model_.aModelInfoList) {
      out_ += "<tr>" + Cell(E(info.strLongModelName)) + Cell(E(info.strMIBModelName)) + Cell(E(info.strFolderName)) +
              NumCell(Number(info.dMaxWidth, 3)) + NumCell(Int(info.nHeadNum)) + NumCell(Int(info.nUVLampCount)) +
              Cell(YesNo(info.bCutFeature)) + "</tr>";
    }
    out_ += "</table>\n<h3>Inks</h3><table><tr><th>Index</th><th>Ink</th><th>Name</th><th>Light colour</th><th>Dark colour</th><th>Price</th><th>Capacity</th></tr>";
    for (const InkInfo& ink : model_.aInkInfoList) {
      const std::string light = HexColour(ink.lightColor.R, ink.lightColor.G, ink.lightColor.B);
      const std::string dark = HexColour(ink.darkColor.R, ink.darkColor.G, ink.darkColor.B);
      out_ += "<tr>" + NumCell(Int(ink.nInkIndex)) + Cell(E(ink.strShortInkName)) + Cell(LocalizedDetails(ink.strLongInkName)) +
              Cell("<span class=\"sw\" style=\"background:" + light + "\">&#160;</span>" + light) +
              Cell("<span class=\"sw\" style=\"background:" + dark + "\">&#160;</span>" + dark) + NumCell(Number(ink.flPrice, 3)) +
              NumCell(Int(ink.nCapacity)) + "</tr>";
    }
    out_ += "</table>\n<h3>Ink configurations</h3><table><tr><th>Index</th><th>Name</th><th>Folder</th><th>Inks by slot</th></tr>";
    for (const auto& config : model_.aInkConfigInfoList) {
      std::string slots;
      for (size_t slot = 0; slot < config.nInkIndexList.size(); ++slot) {
        // Slots that hold no ink are skipped, so the swatches show the order of the inks but not
        // their slot numbers.
        if (!deviceseries::HoldsInk(config.nInkIndexList[slot])) continue;
        slots += (slots.empty() ? "" : " ") + Swatches(lookup_, config.nInkIndexList[slot]);
      }
      out_ += "<tr>" + NumCell(Int(config.nInkConfigIndex)) + Cell(LocalizedDetails(config.strInkConfigName)) +
              Cell(E(config.strFolderName)) + Cell(slots) + "</tr>";
    }
    out_ += "</table>\n<h3>Resolutions</h3><table><tr><th>Index</th><th>Name</th><th>Scan (dpi)</th><th>Feed (dpi)</th></tr>";
    for (const auto& resolution : model_.aResolutionInfoList) {
      out_ += "<tr>" + NumCell(Int(resolution.nResolutionIndex)) + Cell(LocalizedDetails(resolution.strResolutionName)) +
              NumCell(Number(resolution.flScanResolution, 3)) + NumCell(Number(resolution.flFeedResolution, 3)) + "</tr>";
    }
    out_ += "</table>\n<h3>Modes and UV lamps</h3><table><tr><th>Index</th><th>Mode</th><th>Inks</th><th>Bits per pixel</th><th>Dot size</th><th>Passes per line</th>"
            "<th>Lamp 0 forward / backward (%)</th><th>Lamp 1 forward / backward (%)</th></tr>";
    for (const auto& mode : model_.aModeInfoList) {
      std::string inks;
      // The count comes from the document, so it is held to 0 to 24 before it indexes the list: -1
      // shows no inks, and 30 reads 24 entries.
      for (int32_t i = 0; i < std::clamp<int32_t>(mode.nInkNum, 0, 24); ++i) {
        const int32_t ink = mode.nInkIndexList[static_cast<size_t>(i)];
        if (deviceseries::HoldsInk(ink)) inks += (inks.empty() ? "" : " ") + Swatches(lookup_, ink);
      }
      out_ += "<tr>" + NumCell(Int(mode.nModeIndex)) + Cell(E(mode.strModeName)) + Cell(inks) + NumCell(Int(mode.nBitsPerPixel)) +
              Cell(E(mode.strDotSize)) + NumCell(Int(mode.nPassesPerLine));
      // Writes one cell per lamp entry; the header has columns for lamps 0 and 1, so a change to
      // one needs the same change to the other.
      for (const auto& lamp : mode.aUVLampPowerList) out_ += NumCell(Int(lamp.nForwardPower) + " / " + Int(lamp.nBackwardPower));
      out_ += "</tr>";
    }
    out_ += "</table>\n<h3>Separations</h3><table><tr><th>Index</th><th>Name</th><th>Input channels (ink of each)</th><th>Output channels: input channel, ink, type, start / peak / max / end / end max</th></tr>";
    // The plots of these separations are drawn after the table is closed, because a figure cannot
    // stand between table rows.
    std::vector<const SeparationInfo*> withTables;
    for (const SeparationInfo& separation : model_.aSeparationInfoList) {
      std::string inputs;
      for (int32_t ink : separation.anInputChannelInkIndexList) inputs += (inputs.empty() ? "" : " ") + Swatches(lookup_, ink);
      std::string tables;
      bool outputTable = false;
      for (const auto& table : separation.aSeparationTableList) {
        // One table of type 1 is enough for the separation to get a plot; OutputTablePlot then
        // picks out the tables of that type again.
        outputTable = outputTable || table.eType == 1;
        tables += "<div>" + E(table.strInputChannel) + " (" + Int(table.nInputChannelNum) + ") → " +
                  (deviceseries::HoldsInk(table.nInkIndex) ? Swatches(lookup_, table.nInkIndex) : std::string("no ink")) +
                  ", type " + Int(table.eType) + ", " + Number(table.dStart, 3) + " / " + Number(table.dPeak, 3) + " / " +
                  Number(table.dMax, 3) + " / " + Number(table.dEnd, 3) + " / " + Number(table.dEndMax, 3) + "</div>";
      }
      if (outputTable) withTables.push_back(&separation);
      out_ += "<tr id=\"" + SeparationAnchor(separation) + "\">" + NumCell(Int(separation.nSeparationIndex)) +
              Cell(LocalizedDetails(separation.strSeparationName)) + Cell(inputs) + Cell(tables) + "</tr>";
    }
    out_ += "</table>\n";
    for (const SeparationInfo* separation : withTables) OutputTablePlot(*separation);
    if (!elsewhere_.empty()) out_ += "<h3>Findings outside the media</h3>" + FindingsList(elsewhere_);
    out_ += "</section>\n";
  }

  // A separation's anchor: its position in the list, which, unlike its index, no other one shares.
  std::string SeparationAnchor(const SeparationInfo& separation) const {
    // The distance from the first element is the position only when the reference is to an element
    // of the model's own list. A copy of the record would give a meaningless number.
    return "s" + Int(static_cast<int64_t>(&separation - &model_.aSeparationInfoList[0]));
  }

  // The output tables (type 1) of a separation as curves: output against input, every second sample.
  void OutputTablePlot(const SeparationInfo& separation) {
    Plot plot;
    plot.title = "Output tables of separation " + std::to_string(separation.nSeparationIndex);
    plot.x = {"Input (%)", 0, 100};
    plot.y = {"Output (12-bit)", 0, 4095};
    for (const auto& table : separation.aSeparationTableList) {
      if (table.eType != 1) continue;
      // A table without an input channel name is labelled with its ink's name instead.
      PlotSeries series{table.strInputChannel.empty() ? lookup_.InkName(table.nInkIndex) : table.strInputChannel,
                        lookup_.InkColour(table.nInkIndex), {}};
      const auto samples = deviceseries::SampleOutputTable(table.usOutputTable);
      // Takes steps of two but never skips the last sample: with 256 samples it goes 0, 2, ... 254
      // and then 255, which makes 129 points and brings the curve to its right end.
      for (size_t j = 0; j < samples.size(); j += (j + 2 < samples.size() ? 2 : 1)) {
        // Sample 255 is 100 % input, so sample 102 lies at 40 %.
        series.points.emplace_back(static_cast<double>(j) * 100.0 / 255.0, samples[j]);
      }
      plot.series.push_back(std::move(series));
    }
    out_ += "<figure class=\"otable\">" + RenderPlot(plot) + "</figure>\n";
  }

  void MediaTable() {
    out_ += "<section id=\"media\"><h2>Media</h2><table><tr><th>#</th><th>Shown</th><th>Name</th><th>Base medium</th><th>Permission sets</th>"
            "<th>Quality levels (default)</th><th>Dry time</th><th>Vacuum</th><th>Head height</th><th>Heaters: pre / print / dry</th>"
            "<th>Cutting</th><th>Feed calibration</th><th>Density calibration</th><th>Time stamp</th></tr>";
    for (int32_t m = 0; m < model_.aMediaInfoList.GetSize(); ++m) {
      const MediaInfo& media = model_.aMediaInfoList[m];
      std::string heaters;
      // The set value is shown even when the heater is off, with a mark beside it.
      const auto heater = [](int32_t value, bool on) { return Int(value) + (on ? "" : " (off)"); };
      heaters = heater(media.nPreHeater, media.bPreHeaterEnable) + " / " + heater(media.nPrintHeater, media.bPrinterHeaterEnable) +
                " / " + heater(media.nDryHeater, media.bDrierEnable);
      std::string feed;
      for (float value : media.aflFeedCalibration) feed += (feed.empty() ? "" : ", ") + Number(value, 3);
      char stamp[64];
      // Only digits and separators are written, so the stamp needs no escaping; snprintf keeps it
      // within the buffer.
      std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", media.TimeStamp.year, media.TimeStamp.month,
                    media.TimeStamp.day, media.TimeStamp.hour, media.TimeStamp.minute, media.TimeStamp.second);
      // The std::string in front makes the following + join text; two plain literals cannot be
      // added.
      out_ += std::string("<tr") + (media.bVisibleMedia ? "" : " class=\"hidden\"") + ">" + NumCell(Int(m)) +
              Cell(media.bVisibleMedia ? "visible" : "<span class=\"tag off\">hidden</span>") +
              Cell("<a class=\"n\" href=\"#m" + Int(m) + "\">" + E(media.strMediaName[0]) + "</a> " + AllNames(media.strMediaName)) +
              Cell(E(media.strBaseMediaName[0])) + NumCell(Int(media.aPermissionSetList.GetSize())) +
              NumCell(Int(media.aQualityInfoList.GetSize()) + " (" + Int(media.nDefaultLevel) + ")") + NumCell(Int(media.nDryTime)) +
              NumCell(Int(media.nVacuumPower)) + NumCell(Int(media.eHeadHeight)) + Cell(heaters) +
              Cell(media.bCuttingMedia ? "force " + Int(media.nCutForce) + ", speed " + Int(media.nCutVelocity) + ", " + Int(media.nCutCount) + "×" : "no") +
              Cell(feed) + Cell(YesNo(media.bUseDensityCalibration)) + Cell(stamp) + "</tr>";
    }
    out_ += "</table></section>\n";
  }

  // The quality level of each permission set number of the medium: the first in the medium's list
  // that lists the number.
  static std::map<int32_t, const deviceseries::QualityInfo*> QualityLevels(const MediaInfo& media) {
    std::map<int32_t, const deviceseries::QualityInfo*> levels;
    for (const auto& quality : media.aQualityInfoList) {
      // emplace leaves an existing entry alone, which is what makes the first level win. The
      // pointers lead into the medium's own list.
      for (int32_t index : quality.anPermissionIndexList) levels.emplace(index, &quality);
    }
    return levels;
  }

  // Returns finished HTML: the names are escaped here, so callers must not escape the result
  // again.
  std::string InkConfigNames(const PermissionSet& set) const {
    std::string names;
    for (int32_t index : set.anInkConfigIndexList) {
      const auto* config = lookup_.InkConfig(index);
      names += (names.empty() ? "" : ", ") + (config ? E(config->strInkConfigName[0]) : "ink configuration " + Int(index) + " (none such)");
    }
    // An empty list of configurations gets a text of its own, so the sentence around it still
    // reads.
    return names.empty() ? "no ink configuration" : names;
  }

  // Looks the set up by its address, so it must be the model's own record. Null means that no
  // profile was looked for, for instance because the set names none or no profile folder was
  // given.
  const ProfileFacts* ProfileOf(const PermissionSet& set) const {
    const auto found = profileOfSet_.find(&set);
    return found == profileOfSet_.end() ? nullptr : found->second;
  }

  // Has three results: nothing when no profile was looked for, a tag with the reason when it could
  // not be measured, and otherwise a link to the profile's figure.
  std::string TotalInk(const PermissionSet& set) const {
    const ProfileFacts* facts = ProfileOf(set);
    if (!facts) return {};
    if (!facts->measurement) return " <span class=\"tag off\">profile " + E(facts->why) + "</span>";
    const double total = facts->measurement->largestTotalInk;
    // An ink limit of 0 or less counts as no limit. Otherwise the total must exceed the limit by
    // more than the tolerance. Profiles makes the same test for its list of limits, and the two
    // should agree.
    const bool over = set.nInkLimit > 0 && total > set.nInkLimit + dsrprofiles::kInkTolerance;
    return std::string(" <a href=\"#") + facts->anchor + "\" class=\"tag" + (over ? " off" : "") + "\">total ink up to " +
           Number(total, 1) + " %" + (over ? ", over the limit" : "") + "</a>";
  }

  void Medium(int32_t m) {
    const MediaInfo& media = model_.aMediaInfoList[m];
    // Opens a section that is closed on two ways out: the early return for a medium without sets,
    // and the end of the method.
    out_ += "<section id=\"m" + Int(m) + "\" class=\"medium" + (media.bVisibleMedia ? "" : " hidden") + "\"><h2>Medium " + Int(m) +
            ": <span class=\"n\">" + E(media.strMediaName[0]) + "</span>" + (media.bVisibleMedia ? "" : " <span class=\"tag off\">hidden</span>") + "</h2>\n";
    if (const auto found = byMedium_.find(m); found != byMedium_.end()) out_ += FindingsList(found->second);
    // The matrix: a row per resolution and a column per mode the medium's sets use, in the order of
    // the document's lists; indices no record has come last.
    std::vector<int32_t> resolutions, modes;
    // Collects one entry per set, repeats included; `ordered` removes them.
    for (const PermissionSet& set : media.aPermissionSetList) {
      resolutions.push_back(set.nResolutionIndex);
      modes.push_back(set.nModeIndex);
    }
    // Sorts the indices into document order without repeats. With the list holding 5, 2, 9 and the
    // sets using 9, 2, 7, 5, 3, the numeric sort gives 2, 3, 5, 7, 9 and the second sort 5, 2, 9,
    // 3, 7.
    const auto ordered = [](std::vector<int32_t>& indices, const auto& list, auto member) {
      std::map<int32_t, int32_t> position;
      // Where records share an index, emplace keeps the first position, in line with the record
      // Lookup finds.
      for (int32_t i = 0; i < list.GetSize(); ++i) position.emplace(list[i].*member, i);
      // unique drops only equal neighbours, so the sort has to come first.
      std::sort(indices.begin(), indices.end());
      indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
      const auto at = [&](int32_t index) {
        const auto found = position.find(index);
        // An index without a record gets the position after the last one, which puts it behind all
        // known ones.
        return found == position.end() ? list.GetSize() : found->second;
      };
      // Unknown indices all compare equal here; the stable sort keeps them in the numeric order of
      // the first sort.
      std::stable_sort(indices.begin(), indices.end(), [&](int32_t a, int32_t b) { return at(a) < at(b); });
    };
    ordered(resolutions, model_.aResolutionInfoList, &deviceseries::ResolutionInfo::nResolutionIndex);
    ordered(modes, model_.aModeInfoList, &deviceseries::ModeInfo::nModeIndex);
    if (!media.aPermissionSetList.GetSize()) {
      out_ += "<p>No permission sets.</p></section>\n";
      return;
    }
    const auto levels = QualityLevels(media);
    // Several sets can share a resolution and mode, so each cell holds a list of set positions, in
    // list order.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> cells;
    for (int32_t p = 0; p < media.aPermissionSetList.GetSize(); ++p) {
      const PermissionSet& set = media.aPermissionSetList[p];
      cells[{set.nResolutionIndex, set.nModeIndex}].push_back(p);
    }
    // Counts cells, not sets: 50 by 50 is exactly 2500 and is still a matrix, while 60 by 50
    // becomes a list.
    if (resolutions.size() * modes.size() > kLargestMatrix) {
      out_ += "<h3>Permission sets</h3><p>Too many resolutions and modes for a matrix (" + Int(static_cast<int64_t>(resolutions.size())) +
              " × " + Int(static_cast<int64_t>(modes.size())) + "): one row per permission set.</p><table class=\"matrix\"><tr><th>Resolution</th><th>Mode</th><th>Permission set</th></tr>";
      for (int32_t p = 0; p < media.aPermissionSetList.GetSize(); ++p) {
        const PermissionSet& set = media.aPermissionSetList[p];
        // Uses the same entry as the matrix, so links and findings work alike in both forms.
        out_ += "<tr><th>" + E(lookup_.ResolutionName(set.nResolutionIndex)) + "</th><th>" + E(lookup_.ModeName(set.nModeIndex)) +
                "</th><td class=\"cell\">" + MatrixEntry(m, p, levels) + "</td></tr>";
      }
    } else {
      out_ += "<h3>Permission matrix</h3><table class=\"matrix\"><tr><th>Resolution \\ mode</th>";
      for (int32_t mode : modes) out_ += "<th>" + E(lookup_.ModeName(mode)) + "</th>";
      out_ += "</tr>";
      for (int32_t resolution : resolutions) {
        out_ += "<tr><th>" + E(lookup_.ResolutionName(resolution)) + "</th>";
        for (int32_t mode : modes) {
          out_ += "<td class=\"cell\">";
          // Many combinations have no set. Looking up with find leaves their cells empty without
          // adding entries to the map.
          if (const auto found = cells.find({resolution, mode}); found != cells.end()) {
            for (int32_t p : found->second) out_ += MatrixEntry(m, p, levels);
          }
          out_ += "</td>";
        }
        out_ += "</tr>";
      }
    }
    // Closes the table opened by whichever branch ran.
    out_ += "</table>\n<h3>Calibration</h3>\n";
    // Writes the figures whose ids the entries above link to, one for each set in the list.
    for (int32_t p = 0; p < media.aPermissionSetList.GetSize(); ++p) Calibration(m, p);
    out_ += "</section>\n";
  }

  // One permission set in its matrix cell: ink configuration, quality level, ink limit, profile,
  // visibility and recommendation.
  std::string MatrixEntry(int32_t m, int32_t p, const std::map<int32_t, const deviceseries::QualityInfo*>& levels) const {
    const MediaInfo& media = model_.aMediaInfoList[m];
    const PermissionSet& set = media.aPermissionSetList[p];
    // The quality level is found by the set's own permission number, unlike the findings further
    // down, which are found by list position.
    const auto level = levels.find(set.nPermissionIndex);
    const deviceseries::QualityInfo* quality = level == levels.end() ? nullptr : level->second;
    std::string classes = "ps";
    if (!set.bVisiblePermission) classes += " hidden";
    if (set.bRecommended) classes += " rec";
    // The link shows the permission number but leads to the list position, because numbers may
    // repeat within a medium and an id may not.
    std::string html = "<div class=\"" + classes + "\" data-permission=\"" + Int(set.nPermissionIndex) + "\"><a href=\"#m" + Int(m) +
                       "-p" + Int(p) + "\">#" + Int(set.nPermissionIndex) + "</a> " + InkConfigNames(set) + "<br>quality: " +
                       (quality ? E(quality->strQualityName[0]) + " (level " + Int(quality->nQualityLevel) + ")" : std::string("none")) +
                       "<br>ink limit: " + Int(set.nInkLimit) + " %<br>profile: " +
                       (set.strPrinterProfile.empty() ? std::string("none") : E(set.strPrinterProfile)) + TotalInk(set) + "<br>" +
                       (set.bVisiblePermission ? "<span class=\"tag\">visible</span>" : "<span class=\"tag off\">hidden</span>") +
                       (set.bRecommended ? " <span class=\"tag rec\">recommended</span>" : "");
    // Gives only the count; the findings themselves are listed under the set's calibration figure,
    // where the link leads.
    if (const auto found = bySet_.find({m, p}); found != bySet_.end()) {
      html += " <a class=\"tag off\" href=\"#m" + Int(m) + "-p" + Int(p) + "\">" + Int(static_cast<int64_t>(found->second.size())) + (found->second.size() == 1 ? " finding" : " findings") + "</a>";
    }
    return html + "</div>";
  }

  // The ink of calibration channel `channel` of the set: its separation's input channel ink.
  std::optional<int32_t> ChannelInk(const PermissionSet& set, int32_t channel) const {
    const SeparationInfo* separation = lookup_.Separation(set.nSeparationIndex);
    // Calibration entries and input channels are matched by position. A set can have more entries
    // than its separation has channels, and the surplus ones have no ink. The channel must not be
    // negative.
    if (!separation || channel >= separation->anInputChannelInkIndexList.GetSize()) return std::nullopt;
    return separation->anInputChannelInkIndexList[channel];
  }

  void Calibration(int32_t m, int32_t p) {
    const MediaInfo& media = model_.aMediaInfoList[m];
    const PermissionSet& set = media.aPermissionSetList[p];
    const SeparationInfo* separation = lookup_.Separation(set.nSeparationIndex);
    // This id is the target of the links in MatrixEntry, so both must build it from the same two
    // positions.
    out_ += "<figure class=\"cal\" id=\"m" + Int(m) + "-p" + Int(p) + "\" data-permission=\"" + Int(set.nPermissionIndex) +
            "\"><figcaption><b>Permission set " + Int(set.nPermissionIndex) + "</b>" +
            (set.bVisiblePermission ? "" : " <span class=\"tag off\">hidden</span>") + (set.bRecommended ? " <span class=\"tag rec\">recommended</span>" : "") +
            ": " + E(lookup_.ResolutionName(set.nResolutionIndex)) + " × " + E(lookup_.ModeName(set.nModeIndex)) + ", " +
            InkConfigNames(set) + ", separation " +
            (separation ? "<a href=\"#" + SeparationAnchor(*separation) + "\">" + E(separation->strSeparationName[0]) + "</a>"
                        : Int(set.nSeparationIndex) + " (none such)") +
            ", ink limit " + Int(set.nInkLimit) + " %" + TotalInk(set) + ", " + Int(set.aCalibrationInfoList.GetSize()) +
            " calibration records</figcaption>";
    Plot density, lab;
    density.title = "Density by tone";
    lab.title = "CIELAB a*/b* path";
    lab.square = true;
    // Gathers the values of all channels, so that one axis range fits every curve of a plot.
    std::vector<double> densities, chroma;
    for (int32_t c = 0; c < set.aCalibrationInfoList.GetSize(); ++c) {
      const auto& info = set.aCalibrationInfoList[c];
      const std::optional<int32_t> ink = ChannelInk(set, c);
      // Channels are numbered from 1 for the reader, so entry 0 without an ink reads "channel 1
      // (no ink)".
      const std::string label = ink ? lookup_.InkName(*ink) : "channel " + Int(c + 1) + " (no ink)";
      const std::string colour = ink ? lookup_.InkColour(*ink) : "#777777";
      PlotSeries line{label + " (limit " + Int(info.nOutputLimit) + ")", colour, {}}, path{label, colour, {}};
      for (size_t step = 0; step < info.density.size(); ++step) {
        // The steps are 5 % of tone apart, so step 4 lies at 20 %. The lab entries are read with
        // the same step number and must be at least as many as the densities.
        line.points.emplace_back(5.0 * static_cast<double>(step), info.density[step]);
        path.points.emplace_back(info.lab[step].a, info.lab[step].b);
        densities.push_back(info.density[step]);
        // The a* and b* values go into one list on purpose: the two axes share a range.
        chroma.push_back(info.lab[step].a);
        chroma.push_back(info.lab[step].b);
      }
      density.series.push_back(std::move(line));
      lab.series.push_back(std::move(path));
    }
    density.x = {"Tone (%)", 0, 100};
    density.y = FittedAxis("Density (D)", densities, 0, 0.5);
    lab.x = FittedAxis("a*", chroma, -20, 20);
    // The copy gives b* the range of a*, so distances along both axes can be compared; only the
    // title differs.
    lab.y = lab.x;
    lab.y.title = "b*";
    out_ += RenderPlot(density) + RenderPlot(lab);
    // The place to which the finding count in the matrix entry leads.
    if (const auto found = bySet_.find({m, p}); found != bySet_.end()) out_ += FindingsList(found->second);
    out_ += "</figure>\n";
  }

  // Finds and measures the profile of every permission set, once per file: in the first model
  // folder that holds it, below the set's first ink configuration's folder, as the RIP looks.
  void MeasureProfiles() {
    std::vector<std::string> folders;
    for (const auto& info : model_.aModelInfoList) {
      // Keeps each folder once and in model order, because the search below stops at the first
      // folder that has the file.
      if (std::find(folders.begin(), folders.end(), info.strFolderName) == folders.end()) folders.push_back(info.strFolderName);
    }
    for (const MediaInfo& media : model_.aMediaInfoList) {
      for (const PermissionSet& set : media.aPermissionSetList) {
        // Without a profile name or an ink configuration there is no path to build; such a set
        // gets no entry in profileOfSet_.
        if (set.strPrinterProfile.empty() || set.anInkConfigIndexList.GetSize() == 0) continue;
        // Only a plain file name is looked for. A name with a separator or colon, or one that is a
        // dot or two dots, would lead out of the configuration's folder, so its set is passed
        // over.
        if (set.strPrinterProfile.find_first_of("/\\:") != std::string::npos || set.strPrinterProfile == "." || set.strPrinterProfile == "..") continue;
        const auto* config = lookup_.InkConfig(set.anInkConfigIndexList[0]);
        if (!config || folders.empty()) continue;
        fs::path path;
        for (const std::string& folder : folders) {
          path = options_.profilesDir / fs::u8path(folder) / fs::u8path(config->strFolderName) / fs::u8path(set.strPrinterProfile);
          std::error_code error;
          // Leaves `path` at the first folder with the file. If none has it, `path` keeps the last
          // one tried, which then stands for the missing profile. With an error code passed in, a
          // failing check does not throw and the search goes on.
          if (fs::exists(path, error)) break;
        }
        // Sets that lead to the same path share one record, so the costly measurement runs once
        // per path.
        auto found = profiles_.find(path);
        if (found == profiles_.end()) {
          ProfileFacts facts;
          facts.path = path;
          // The size is read before the insertion, so the anchors run profile0, profile1 and so on
          // in the order the profiles are first met.
          facts.anchor = "profile" + Int(static_cast<int64_t>(profiles_.size()));
          std::vector<dsrprofiles::Finding> failures;
          facts.measurement = dsrprofiles::MeasureProfile(path, failures);
          if (facts.measurement) {
            // Tried only for a profile that could be measured.
            facts.gamut = dsrprofiles::GamutOutlines(path, facts.why);
          } else {
            std::error_code error;
            // Checks the file again, since the search above may have ended without finding it, and
            // so tells a missing file from one that could not be measured.
            facts.why = fs::exists(path, error) ? "cannot be measured" : "not found";
          }
          found = profiles_.emplace(path, std::move(facts)).first;
        }
        // The address stays valid when more profiles are added, because inserting into a std::map
        // does not move its elements.
        profileOfSet_[&set] = &found->second;
      }
    }
  }

  void Profiles() {
    out_ += "<section id=\"profiles\"><h2>Printer profiles</h2>\n";
    if (profiles_.empty()) out_ += "<p>No permission set names a profile that can be looked for.</p>";
    std::vector<const ProfileFacts*> ordered;
    for (const auto& [path, facts] : profiles_) ordered.push_back(&facts);
    // The map is ordered by path; this restores the order in which the profiles were first met.
    // Comparing the length first puts profile2 before profile10, which a plain text comparison
    // would not.
    std::sort(ordered.begin(), ordered.end(), [](const ProfileFacts* a, const ProfileFacts* b) { return a->anchor.size() != b->anchor.size() ? a->anchor.size() < b->anchor.size() : a->anchor < b->anchor; });
    for (const ProfileFacts* facts : ordered) {
      // Shown relative to the profile folder, so the caption names the model and ink configuration
      // folders and the file.
      std::string relative = facts->path.lexically_relative(options_.profilesDir).u8string();
      out_ += "<figure class=\"profile\" id=\"" + facts->anchor + "\"><figcaption><b>" + E(relative) + "</b>";
      if (!facts->measurement) {
        out_ += ": " + E(facts->why) + "</figcaption></figure>\n";
        continue;
      }
      out_ += ": " + Int(facts->measurement->channels) + " channels, total ink up to " + Number(facts->measurement->largestTotalInk, 1) +
              " % (at L* " + Number(facts->measurement->largestInkLab[0], 0) + " a* " + Number(facts->measurement->largestInkLab[1], 0) +
              " b* " + Number(facts->measurement->largestInkLab[2], 0) + "); used with ink limits ";
      // A std::set gives each limit once and in ascending order, however many permission sets
      // share it.
      std::set<int32_t> limits;
      for (const auto& [set, profile] : profileOfSet_) {
        // Comparing addresses is enough, as each path has a single ProfileFacts.
        if (profile == facts) limits.insert(set->nInkLimit);
      }
      std::string list;
      for (int32_t limit : limits) {
        // The same test as in TotalInk, made here for each distinct limit.
        const bool over = limit > 0 && facts->measurement->largestTotalInk > limit + dsrprofiles::kInkTolerance;
        list += (list.empty() ? "" : ", ") + Int(limit) + " %" + (over ? " <span class=\"tag off\">exceeded</span>" : "");
      }
      out_ += list + "</figcaption>";
      if (facts->gamut) {
        Plot plot;
        plot.title = "Gamut (relative colorimetric)";
        plot.square = true;
        std::vector<double> values;
        static const char* const kGreys[] = {"#333333", "#777777", "#aaaaaa"};
        size_t i = 0;
        for (const auto& outline : *facts->gamut) {
          // Braced initialisers are evaluated from left to right, so the last value sees the
          // raised counter and is true for the second outline alone. The first two outlines take
          // the first two greys, and all later ones the third.
          PlotSeries series{"L* " + Number(outline.lightness, 0), kGreys[std::min<size_t>(i++, 2)], outline.points, true, i == 2};
          for (const auto& [a, b] : outline.points) values.push_back(a), values.push_back(b);
          plot.series.push_back(std::move(series));
        }
        plot.x = FittedAxis("a*", values, -20, 20);
        // Both axes take the range fitted to the a* and b* values together, as in the calibration
        // plots.
        plot.y = plot.x;
        plot.y.title = "b*";
        out_ += RenderPlot(plot);
      } else {
        // Reached when the measurement succeeded but the outlines did not, so the reason comes
        // from GamutOutlines.
        out_ += "<p>No gamut: the profile " + E(facts->why) + ".</p>";
      }
      out_ += "</figure>\n";
    }
    out_ += "</section>\n";
  }

  int64_t PermissionSetCount() const {
    int64_t count = 0;
    for (const MediaInfo& media : model_.aMediaInfoList) count += media.aPermissionSetList.GetSize();
    return count;
  }
  int64_t CalibrationCount() const {
    int64_t count = 0;
    for (const MediaInfo& media : model_.aMediaInfoList) {
      for (const PermissionSet& set : media.aPermissionSetList) count += set.aCalibrationInfoList.GetSize();
    }
    return count;
  }
  int64_t FindingCount() const {
    // Counts what was handed to the page. Each finding went into exactly one of the three
    // containers, so none is counted twice.
    size_t count = elsewhere_.size();
    for (const auto& [m, list] : byMedium_) count += list.size();
    for (const auto& [key, list] : bySet_) count += list.size();
    return static_cast<int64_t>(count);
  }

  // The model and the options are held by reference, so the caller's objects must live as long as
  // the page.
  const DeviceSeriesModel& model_;
  const DatasheetOptions& options_;
  Lookup lookup_;
  std::string out_;
  std::vector<const PlacedFinding*> elsewhere_;
  std::map<int32_t, std::vector<const PlacedFinding*>> byMedium_;
  // The key is the medium's list position, then the set's position within that medium.
  std::map<std::pair<int32_t, int32_t>, std::vector<const PlacedFinding*>> bySet_;
  // Has to keep its elements in place, since profileOfSet_ points at them; a vector that grows
  // would not do.
  std::map<fs::path, ProfileFacts> profiles_;
  // Keyed by the record's address, because permission numbers can repeat across media and within
  // one.
  std::map<const PermissionSet*, const ProfileFacts*> profileOfSet_;
};

}  // namespace

// Finds each finding's record by comparing text positions. When the file cannot be loaded or the
// positions cannot be had, the findings come back unplaced rather than being lost, and the page
// lists them outside the media.
std::vector<PlacedFinding> PlaceFindings(const std::string& path, std::vector<LintFinding> findings) {
  std::vector<PlacedFinding> placed;
  placed.reserve(findings.size());
  // -1 for both positions means not placed, the state in which a finding stays until a record is
  // found to hold it.
  for (LintFinding& finding : findings) placed.push_back({std::move(finding), -1, -1});
  if (placed.empty()) return placed;
  pugi::xml_document document;
  if (!document.load_file(fs::u8path(path).c_str())) return placed;
  const pugi::xml_node mediaList = document.document_element().child("aMediaInfoList");
  // Each record's start and the start of what follows it, located in one pass over the file; the
  // records come in document order, each medium before its sets.
  struct Record {
    int32_t media, permissionSet;
    size_t medium;  // the position of its medium's record in `records`
    bool toEnd;     // nothing follows it: it reaches to the end of the file
  };
  // Holds two entries per record: for record i the start is at 2 * i and the end at 2 * i + 1. The
  // positions looked up later rely on this pairing.
  std::vector<ptrdiff_t> offsets;
  std::vector<Record> records;
  const auto add = [&](pugi::xml_node node, Record record) {
    const std::optional<ptrdiff_t> after = OffsetAfter(node);
    record.toEnd = !after;
    offsets.push_back(node.offset_debug());
    // When nothing follows, the record's own start fills the slot to keep the pairing; toEnd then
    // makes the span ignore it.
    offsets.push_back(after.value_or(node.offset_debug()));
    records.push_back(record);
  };
  int32_t m = 0;
  for (pugi::xml_node media : mediaList.children("MediaInfo")) {
    // Taken before the medium is added, so it is the medium's own place in `records`; its sets get
    // the same number.
    const size_t medium = records.size();
    add(media, {m, -1, medium, false});
    int32_t p = 0;
    // Counts the elements in file order, starting again for each medium; Page uses these numbers
    // as list positions in the model.
    for (pugi::xml_node set : media.child("aPermissionSetList").children("PermissionSet")) add(set, {m, p++, medium, false});
    ++m;
  }
  if (records.empty()) return placed;
  for (const ptrdiff_t offset : offsets) {
    // pugixml gives a negative offset when it cannot tell where a node lies. One such node ends
    // the placing for all findings.
    if (offset < 0) return placed;
  }
  const std::vector<xmlio::TextPosition> positions = xmlio::LocateOffsets(path, offsets);
  // The pairs are read by index below, so a result of another length cannot be used.
  if (positions.size() != offsets.size()) return placed;
  std::vector<Span> spans;
  spans.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const xmlio::TextPosition& begin = positions[2 * i];
    const xmlio::TextPosition& end = positions[2 * i + 1];
    // The largest possible line and column stand for the end of the file, as they sort after every
    // real place.
    spans.push_back({{begin.line, begin.column}, records[i].toEnd ? Position{~0ul, ~0ul} : Position{end.line, end.column}});
  }
  for (PlacedFinding& finding : placed) {
    const Position at{finding.finding.line, finding.finding.column};
    // The last record that starts at or before the place: when it does not hold the place, only its
    // medium still can (the sets of a medium lie within it, one after another).
    const auto after = std::upper_bound(spans.begin(), spans.end(), at, [](const Position& place, const Span& span) { return place < span.begin; });
    // The place lies before the first medium, so the finding stays unplaced. The binary search
    // needs the spans sorted by start, which document order gives.
    if (after == spans.begin()) continue;
    size_t i = static_cast<size_t>(after - spans.begin()) - 1;
    if (!spans[i].Holds(at)) i = records[i].medium;
    if (!spans[i].Holds(at)) continue;
    finding.media = records[i].media;
    // Is -1 when the record is a medium, which files the finding with the medium and not with a
    // set.
    finding.permissionSet = records[i].permissionSet;
  }
  return placed;
}

std::string DatasheetPage(const DeviceSeriesModel& model, const DatasheetOptions& options, const std::vector<PlacedFinding>& findings) {
  return Page(model, options, findings).Render();
}

// Reports failure through the return value and `error`, which stays untouched on success.
bool WritePage(const std::string& page, const std::string& output, std::string& error) {
  try {
    xmlio::ReplacingFileSink sink(output);
    sink.Write(page.data(), page.size());
    // Comes last, so a write that throws never reaches the commit.
    sink.Commit();
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

// The try block spans the whole body, so exceptions from reading, linting and rendering all end in
// the handlers below. `page` is assigned only once the new page is complete; every return of false
// sets `error`.
bool ShowDocument(const std::string& path, const std::string& profilesDir, std::string& page, std::string& error, size_t maxFindings) try {
  DeviceSeriesModel model;
  xmlio::DeviceSeriesIO2 io(path);
  if (!io.Read(model)) {
    // Falls back to a text with the path when the reader gives no message, so the caller does not
    // get an empty error.
    error = io.LastError().empty() ? path + ": cannot be read" : io.LastError();
    return false;
  }
  DatasheetOptions options;
  options.source = path;
  options.version = xmlio::FormatVersionNumber(io.GetVersionNumber());
  if (!profilesDir.empty()) options.profilesDir = fs::u8path(profilesDir);
  // The linter gets a null pointer where Page sees an empty path; both mean that no profile folder
  // was given.
  const fs::path* profiles = profilesDir.empty() ? nullptr : &options.profilesDir;
  LintLeftOut leftOut;
  LintScope scope;
  // 0 asks for all findings. As SIZE_MAX, the limit needs no special case in the comparison below.
  scope.maxFindings = maxFindings == 0 ? SIZE_MAX : maxFindings;
  scope.leftOut = &leftOut;
  std::vector<LintFinding> linted = LintFile(path, profiles, nullptr, scope);
  // The profile findings are kept besides the limit (see LintScope); the page holds to it all the same.
  if (linted.size() > scope.maxFindings) {
    // Findings cut here are counted as errors whatever their severity; only the sum is used
    // afterwards. With a limit of 100 and 103 findings, the count rises by 3 and 100 remain.
    for (size_t i = scope.maxFindings; i < linted.size(); ++i) ++leftOut.errors;
    linted.resize(scope.maxFindings);
  }
  options.findingsLeftOut = leftOut.errors + leftOut.warnings;
  // Kept in a local variable because the page holds pointers to its elements until it is rendered.
  const std::vector<PlacedFinding> findings = PlaceFindings(path, std::move(linted));
  page = DatasheetPage(model, options, findings);
  return true;
} catch (const std::bad_alloc&) {
  // std::bad_alloc derives from std::exception, so its handler has to stand before the general
  // one.
  error = "out of memory while making the page";
  return false;
} catch (const std::exception& failure) {
  error = std::string("cannot make the page: ") + failure.what();
  return false;
}

}  // namespace dsrtool
