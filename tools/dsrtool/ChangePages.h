// The HTML forms of dsrtool diff and merge --report: what two descriptions mean differently, and
// what an update does to a user's description, as pages in the style of the datasheet (HtmlWriter.h).
#pragma once

#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"
#include "tools/dsrtool/DocumentDiff.h"

namespace dsrtool {

// The page of `changes` from the document `before` to `after` (the names shown): a count per kind,
// then per record of the root (models, inks, each medium ...) a table of its changes, each with its
// path and its value old -> new; added and removed records are highlighted. No changes gives a page
// that says the documents mean the same.
std::string DiffPage(const std::string& before, const std::string& after, const std::vector<Change>& changes);

// What merging the installed description into the package's did (`merged` is the package's model
// after MergeInstalledMedia, `report` what it reported, `version` the version stamped): the media
// carried over, the visibility kept, the installed values the package's replaced (compared through
// the writer, as diff compares), the media the package brings new, and the calibration trimmed.
// Both models are written to compare them, which brings each medium's feed calibration to the number
// of models, as any save does. Throws std::runtime_error when a model cannot be written.
std::string MergePage(const std::string& installedName, const std::string& packageName, deviceseries::DeviceSeriesModel& installed,
                      deviceseries::DeviceSeriesModel& merged, const deviceseries::MergeReport& report, const std::string& version);

}  // namespace dsrtool
