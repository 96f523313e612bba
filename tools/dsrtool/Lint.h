// dsrtool lint: what the reader of device descriptions accepts but is almost certainly a mistake.
//
// The document is walked against the record tables the reader and writer use: element names in
// their positions, unknown or repeated named elements, the text of numbers and booleans, values the
// reader changes or the next save drops, comments where a reader that counts them as children would
// shift the fields. The model the reader makes of it is then checked for references that match no
// record, records that share an index, calibration the next update trims, media of one English
// name, and, when a folder of colour profiles is given, the profiles the permission sets name.
//
// Every finding carries a rule (LintRules() lists them), is placed at the element at fault and
// names records as the document identifies them: by their index field where they have one, else by
// their position counted from 1.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deviceseriesio/DeviceSeriesIO.h"

namespace dsrtool {

// A reader that keeps the parsed document after the read, so that a walk of its elements looks at
// the document the reader read; null before a read.
class HeldReader : public xmlio::DeviceSeriesIO2 {
 public:
  explicit HeldReader(const std::string& path) : xmlio::ICommonIO(path), DeviceSeriesIO2(path) {}
  const pugi::xml_document* Held() const { return holder_.Document(); }
};

enum class LintSeverity { kError, kWarning };

const char* SeverityName(LintSeverity severity);

struct LintRule {
  const char* id;
  LintSeverity severity;
  // One line: what the rule finds.
  const char* summary;
};

// Every rule, in the order the README lists them.
const std::vector<LintRule>& LintRules();

// The rule called `id`, or nullptr.
const LintRule* FindLintRule(const std::string& id);

struct LintFinding {
  std::string file;
  // From 1; 0 when the finding has no place in the file (a file that cannot be opened).
  unsigned long line = 0;
  unsigned long column = 0;
  LintSeverity severity = LintSeverity::kError;
  // The rule's id.
  std::string rule;
  // Names the element and says what was expected, or what the reader or the next save does.
  std::string message;
};

// What a lint of one file learned about the colour profiles it names.
struct ProfileTally {
  int named = 0;    // permission sets whose profile was looked for
  int missing = 0;  // of those, the profiles not found at all
};

// The findings a lint leaves out, by severity.
struct LintLeftOut {
  size_t errors = 0;
  size_t warnings = 0;
};

// Which findings a lint keeps. A hostile document can hold a fault in every few bytes, so the
// findings past a limit are counted, not kept: memory and output stay bounded whatever their number.
struct LintScope {
  // Per rule of LintRules(), whether it is reported; empty for every rule.
  std::vector<bool> enabled;
  // The most findings kept, the first ones in the file (the default keeps all). Findings of the
  // rule "profile" are kept besides (one per permission set at most), so that a caller that drops
  // them afterwards still has the first ones of the others.
  size_t maxFindings = SIZE_MAX;
  // Receives the number of findings left out.
  LintLeftOut* leftOut = nullptr;
};

// The findings on the document at `path`, in the order of their places in the file. A document the
// reader refuses gives the reader's error as an error finding, unless the walk of the document
// (when it is well-formed XML) has already said what is wrong. `profilesDir` is the RIP's Profiles
// folder, or nullptr when the profiles are not checked; `profiles`, when given, counts them.
std::vector<LintFinding> LintFile(const std::string& path, const std::filesystem::path* profilesDir,
                                  ProfileTally* profiles = nullptr, const LintScope& scope = {});

// What the walk of a document's elements against the record tables finds (no checks of the
// model): each finding's rule and the offset of its node (its offset_debug()), handed to `each` in
// the order of the walk and kept nowhere, so that a caller that counts them holds nothing per
// finding. `root` is the document's root element as the reader loaded it; an empty node gives none.
struct WalkFinding {
  const char* rule;
  ptrdiff_t offset;
};
void WalkElements(pugi::xml_node root, const std::function<void(const WalkFinding&)>& each);

}  // namespace dsrtool
