// dsrtool show: a device description as one self-contained HTML page, a datasheet to read instead
// of the XML: the summary of the shared records, the media, each medium's permission matrix, each
// permission set's calibration plotted, the gamut of the printer profiles when their folder is
// given, and the lint findings beside the records they name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "tools/dsrtool/Lint.h"

namespace dsrtool {

// A lint finding with the record whose element holds its place: a medium (its position in
// aMediaInfoList, from 0) and one of its permission sets (position in aPermissionSetList), or -1
// where the finding lies outside any.
struct PlacedFinding {
  LintFinding finding;
  int32_t media = -1;
  int32_t permissionSet = -1;
};

// Places each finding on the document at `path` in the innermost MediaInfo or PermissionSet element
// that holds its line and column. A file that is not well-formed XML places none (every finding
// keeps -1); the findings keep their order.
std::vector<PlacedFinding> PlaceFindings(const std::string& path, std::vector<LintFinding> findings);

struct DatasheetOptions {
  std::string source;   // the file's name as the page shows it
  std::string version;  // the document's version text
  // The RIP's Profiles folder, or empty: then no gamut and no total ink is shown.
  std::filesystem::path profilesDir;
  // Lint findings past the limit of ShowDocument: counted in the summary, not listed.
  size_t findingsLeftOut = 0;
};

// The whole page. Every text of the document is escaped; the page needs no script and fetches
// nothing. Calibration is drawn as lines of the 21 values each channel has; only output tables are
// thinned (every second of their 256 samples).
std::string DatasheetPage(const deviceseries::DeviceSeriesModel& model, const DatasheetOptions& options,
                          const std::vector<PlacedFinding>& findings);

// Writes `page` to the file `output`, which is replaced only once the new page is complete (a
// failure leaves any file there as it was). False, with `error` saying why, when that fails.
bool WritePage(const std::string& page, const std::string& output, std::string& error);

// The page of `dsrtool show`: reads the document at `path` (a file), lints it (with the profiles of
// `profilesDir` when it is not empty) and renders it into `page`. False, with `error` saying why,
// when the document does not read; lint findings do not fail it, they are shown: the first
// `maxFindings` of them (0: all), the rest counted.
bool ShowDocument(const std::string& path, const std::string& profilesDir, std::string& page, std::string& error,
                  size_t maxFindings = 0);

}  // namespace dsrtool
