// The difference in meaning between two device descriptions, found by comparing what the writer
// makes of each: both models are written by the one writer of the format, so field names, order,
// number formats and the defaults a reader fills in are the same on both sides, and only what the
// documents mean differently remains.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dsrtool {

// One difference. `path` is relative to the root: "strVersion", "commandSet/strInitialize",
// "aInkInfoList/InkInfo[nInkIndex=3]/flPrice", "aMediaInfoList/MediaInfo[English=\"Vinyl\"]/bVisibleMedia".
// Records are matched by the key their record table names (an index, a medium's English name),
// everything else by position among the siblings of its name ("CalibrationInfo[2]", 1-based; the
// position is left out when there is only one). A second record with the same key gets "[2]" after
// the key.
struct Change {
  // kMoved is never given by the comparison below, which matches records by key wherever they
  // stand: tools that compare the order of a list (diff's media) add it on top.
  enum class Kind { kAdded, kRemoved, kChanged, kMoved };
  std::string path;
  Kind kind;
  // The value on each side: the text of a value element or attribute; none for a side where the
  // element is missing or holds elements of its own.
  std::optional<std::string> oldValue;
  std::optional<std::string> newValue;
};

// "added", "removed", "changed" or "moved".
const char* KindName(Change::Kind kind);

// The differences between two documents as DeviceSeriesIO::SaveTo writes them (compact layout),
// in document order of `before`, each element's additions after what it changed and removed.
// Equal documents give an empty list. Throws std::runtime_error when a text is not such a document.
std::vector<Change> DiffWrittenDocuments(std::string_view before, std::string_view after);

// The same, each difference handed to `report` as it is found (nothing is collected).
void DiffWrittenDocuments(std::string_view before, std::string_view after, const std::function<void(const Change&)>& report);

}  // namespace dsrtool
