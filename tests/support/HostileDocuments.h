// Small documents that ask the reader or the writer to build far more than they hold: each one
// passes a limit of deviceseries/Limits.h, and each is generated here rather than committed.
#pragma once

#include <string>
#include <vector>

#include "support/Documents.h"

namespace testsupport {

// `count` copies of `piece`.
inline std::string Repeat(const std::string& piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// A separation (index 0) with `channels` input channels, and one medium whose `permissionSets`
// permission sets all use it, each with `named` children after the positional ones: every set is
// given one screen angle per channel.
inline std::string ScreenAngleDocument(size_t channels, size_t permissionSets, const std::string& named = {}) {
  const std::string separation = "<SeparationInfo><nSeparationIndex>0</nSeparationIndex><anInputChannelInkIndexList>" +
                                 Repeat("<nInkIndex/>", channels) + "</anInputChannelInkIndexList></SeparationInfo>";
  const std::string permission = "<PermissionSet><a/><a/><a/><a/>" + named + "</PermissionSet>";
  return DsrDocument(
      RequiredChildren(MediumElement("Vinyl", true, Repeat(permission, permissionSets)), ListsWith({}, separation)));
}

// One separation holding `tables` separation tables of six empty children each: every table holds
// a whole output table in memory.
inline std::string SeparationTableDocument(size_t tables) {
  const std::string separation = "<SeparationInfo><aSeparationTableList>" +
                                 Repeat("<SeparationTable><a/><a/><a/><a/><a/><a/></SeparationTable>", tables) +
                                 "</aSeparationTableList></SeparationInfo>";
  return DsrDocument(RequiredChildren({}, ListsWith({}, separation)));
}

// `models` models of empty fields and `media` media without feed calibration values: a write gives
// every medium one value per model.
inline std::string FeedCalibrationDocument(size_t models, size_t media) {
  const std::string indexArray = "<a>" + Repeat("<a/>", 24) + "</a>";
  const std::string model = "<ModelInfo>" + Repeat("<a/>", 5) + indexArray + indexArray + Repeat("<a/>", 14) + "</ModelInfo>";
  std::string lists = kEightEmptyLists;
  lists.replace(lists.find("<aModelInfoList/>"), 17, "<aModelInfoList>" + Repeat(model, models) + "</aModelInfoList>");
  // A medium of its sixteen positional children, all empty.
  const std::string medium = "<m>" + Repeat("<a/>", 16) + "</m>";
  return DsrDocument(RequiredChildren(Repeat(medium, media), lists));
}

// A hostile document and the limit it passes.
struct HostileDocument {
  std::string what;
  std::string contents;
  // "model memory limit" when reading it fails, "output size limit" when only writing it does.
  std::string limit;
};

// One document of each shape, each a few hundred kilobytes.
inline std::vector<HostileDocument> HostileDocuments() {
  return {
      {"400 permission sets of a separation with 20,000 input channels", ScreenAngleDocument(20000, 400),
       "model memory limit"},
      {"4,000 empty separation tables", SeparationTableDocument(4000), "model memory limit"},
      {"1,000 models times 3,000 media of feed calibration", FeedCalibrationDocument(1000, 3000), "output size limit"},
      {"2,000 custom screens of 1,000 angles each", ScreenAngleDocument(1000, 2000, "<eScreen>8</eScreen>"),
       "output size limit"},
  };
}

}  // namespace testsupport
