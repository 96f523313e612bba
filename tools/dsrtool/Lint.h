// dsrtool lint: what the reader of device descriptions accepts but is almost certainly a mistake.
//
// The document is walked against the record tables the reader and writer use: element names in
// their positions, unknown or repeated named elements, the text of numbers and booleans. The model
// the reader makes of it is then checked for references that match no record, records that share
// an index, calibration the next update trims, media of one English name, and, when a folder of
// colour profiles is given, the profiles the permission sets name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dsrtool {

enum class LintSeverity { kError, kWarning };

const char* SeverityName(LintSeverity severity);

struct LintFinding {
  std::string file;
  // From 1; 0 when the finding has no place in the file (a file that cannot be opened).
  unsigned long line = 0;
  unsigned long column = 0;
  LintSeverity severity = LintSeverity::kError;
  // Names the element and says what was expected.
  std::string message;
};

// The findings on the document at `path`, in the order of their places in the file. A document the
// reader refuses gives the reader's error as an error finding (and, when it is well-formed XML, the
// findings of the walk, which often say better what is wrong). `profilesDir` is the RIP's Profiles
// folder, or nullptr when the profiles are not checked.
std::vector<LintFinding> LintFile(const std::string& path, const std::filesystem::path* profilesDir);

}  // namespace dsrtool
