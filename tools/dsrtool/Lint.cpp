#include "tools/dsrtool/Lint.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/RecordTable.h"
#include "deviceseries/SeparationInfo.h"
#include "tools/dsrtool/ProfileCheck.h"
#include "xmlio/DeviceSeriesIO.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/Values.h"

namespace dsrtool {
namespace {

using deviceseries::DeviceSeriesModel;
using deviceseries::Field;
using deviceseries::ListRead;
using deviceseries::RecordTable;
using deviceseries::Section;
using deviceseries::ValueKind;

// The reader that lints: it keeps the parsed document after the read, so that the walk and the
// model's checks look at the same document the reader read.
class HeldReader : public xmlio::DeviceSeriesIO2 {
 public:
  explicit HeldReader(const std::string& path) : xmlio::ICommonIO(path), DeviceSeriesIO2(path) {}
  const pugi::xml_document* Held() const { return holder_.Document(); }
};

// A finding placed at a node, located in the file once all are known.
struct Placed {
  ptrdiff_t offset;
  LintSeverity severity;
  std::string message;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// How a child is named in a message: its element name, or what it is when it is no element.
std::string Describe(pugi::xml_node node) {
  if (node.type() == pugi::node_element) return node.name();
  return "text " + Quoted(node.value());
}

// The element the entry at `position` (from 0) of a list or array is named by.
std::string EntryName(const deviceseries::Shape& shape, size_t position) {
  const char* name = shape.entryName ? shape.entryName : shape.table ? shape.table().element : "";
  return shape.numbered ? name + std::to_string(position) : std::string(name);
}

// Walks a document against the record tables, collecting the findings and, for every list of
// records, its entries' elements in the order the reader appends them (keyed by the element holding
// the list and the list's field), so that the model's records can be placed in the file.
class Walker {
 public:
  std::vector<Placed> findings;

  void Record(pugi::xml_node element, const RecordTable& table) {
    pugi::xml_node child = element.first_child();
    size_t index = 0;
    bool shifted = false;
    for (; index < table.positional && child; ++index, child = child.next_sibling()) {
      const Field& field = table[index];
      if (shifted) continue;
      if (std::strcmp(child.name(), field.name) != 0 || child.type() != pugi::node_element) {
        // Every later position is read from the child after: the first misplaced one says it all.
        Add(child, LintSeverity::kError,
            "expected " + std::string(field.name) + " as child " + std::to_string(index + 1) + " of " + element.name() +
                ", found " + Describe(child));
        shifted = true;
        continue;
      }
      Value(element, child, field);
    }
    if (index < table.required) {
      Add(element, LintSeverity::kError,
          "missing " + std::string(table[index].name) + " as child " + std::to_string(index + 1) + " of " + element.name() +
              " (it has " + std::to_string(index) + " children)");
      return;
    }
    std::bitset<64> seen;
    for (; child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) {
        Add(child, LintSeverity::kWarning, "text in " + std::string(element.name()) + " where elements are expected; it is ignored");
        continue;
      }
      const Field* field = table.FindNamed(child.name());
      if (!field) {
        Add(child, LintSeverity::kError, UnknownNamed(child.name(), element.name(), table));
        continue;
      }
      const size_t at = static_cast<size_t>(field - table.begin());
      if (seen.test(at)) {
        Add(child, LintSeverity::kError,
            std::string(child.name()) + " given twice in " + element.name() + "; the last one is read, the others are ignored");
      }
      seen.set(at);
      Value(element, child, *field);
    }
  }

  // The entries' elements of the list `field` held by `parent`, as the reader appended them.
  const std::vector<pugi::xml_node>* Entries(pugi::xml_node parent, const Field* field) const {
    const auto found = lists_.find({parent.internal_object(), field});
    return found == lists_.end() ? nullptr : &found->second;
  }

 private:
  struct KeyHash {
    size_t operator()(const std::pair<const void*, const Field*>& key) const {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };

  void Add(pugi::xml_node node, LintSeverity severity, std::string message) {
    findings.push_back({node.offset_debug(), severity, std::move(message)});
  }

  static std::string UnknownNamed(const char* name, const char* element, const RecordTable& table) {
    std::string message = "unknown element " + std::string(name) + " in " + element + "; the reader ignores it";
    for (size_t i = 0; i < table.positional; ++i) {
      if (std::strcmp(table[i].name, name) == 0) {
        return std::string(name) + " out of its place in " + element + " (child " + std::to_string(i + 1) +
               "); the reader ignores it here";
      }
    }
    return message;
  }

  // Checks the text of a scalar of kind `kind` held by `node`, the element of `what`.
  void Scalar(pugi::xml_node node, ValueKind kind, bool singlePrecision, const std::string& what) {
    const std::string_view text = xmlio::NodeText(node, scratch_);
    switch (kind) {
      case ValueKind::kInteger:
        switch (xmlio::CheckInteger(text)) {
          case xmlio::StrictValue::kValid: break;
          case xmlio::StrictValue::kMalformed:
            Add(node, LintSeverity::kError, what + ": " + Quoted(text) + " is not a whole number (read as " +
                                                std::to_string(xmlio::ParseInteger(text)) + ")");
            break;
          case xmlio::StrictValue::kOutOfRange:
            Add(node, LintSeverity::kError, what + ": " + std::string(text) + " is beyond 32 bits (read as " +
                                                std::to_string(xmlio::ParseInteger(text)) + ")");
            break;
        }
        break;
      case ValueKind::kReal:
        switch (xmlio::CheckReal(text, singlePrecision)) {
          case xmlio::StrictValue::kValid: break;
          case xmlio::StrictValue::kMalformed:
            Add(node, LintSeverity::kError, what + ": " + Quoted(text) + " is not a number (read as " +
                                                xmlio::FormatReal(xmlio::ParseReal(text)) + ")");
            break;
          case xmlio::StrictValue::kOutOfRange:
            Add(node, LintSeverity::kError,
                what + ": " + std::string(text) + " is beyond the range of " + (singlePrecision ? "a 32-bit" : "a") + " real");
            break;
        }
        break;
      case ValueKind::kBoolean:
        if (!xmlio::IsBoolean(text)) {
          Add(node, LintSeverity::kError, what + ": " + Quoted(text) + " is neither true nor false (read as " +
                                              xmlio::FormatBoolean(xmlio::ParseBoolean(text)) + ")");
        }
        break;
      default: break;
    }
  }

  // Checks the element `node` of `field`, a child of `parent`.
  void Value(pugi::xml_node parent, pugi::xml_node node, const Field& field) {
    const deviceseries::Shape& shape = field.shape;
    const std::string what = std::string(field.name) + " in " + parent.name();
    switch (shape.kind) {
      case ValueKind::kInteger:
      case ValueKind::kReal:
      case ValueKind::kBoolean: Scalar(node, shape.kind, shape.singlePrecision, what); break;
      case ValueKind::kLocalizedString:
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
          bool language = false;
          for (int i = 0; i < xmlio::kLanguageCount && !language; ++i) language = std::strcmp(child.name(), xmlio::LanguageName(i)) == 0;
          if (!language) Add(child, LintSeverity::kError, what + ": " + Describe(child) + " is no language; the reader ignores it");
        }
        break;
      case ValueKind::kRecord: Record(node, *field.Entries()); break;
      case ValueKind::kFixedArray: {
        size_t position = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++position) {
          if (position >= shape.count) {
            Add(child, LintSeverity::kError,
                what + " holds more than " + std::to_string(shape.count) + " entries; the reader ignores " + Describe(child));
            break;
          }
          Entry(node, child, field, position);
        }
        if (position < shape.count) {
          Add(node, LintSeverity::kError,
              what + " holds " + std::to_string(position) + " entries, " + std::to_string(shape.count) + " expected");
        }
        break;
      }
      case ValueKind::kValueList:
      case ValueKind::kRecordList: {
        std::vector<pugi::xml_node>* entries = nullptr;
        if (shape.kind == ValueKind::kRecordList) {
          entries = &lists_[{parent.internal_object(), &field}];
          if (shape.listRead == ListRead::kReplace) entries->clear();
        }
        size_t position = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
          if (shape.listRead == ListRead::kNamedAppend && EntryName(shape, position) != child.name()) {
            Add(child, LintSeverity::kError,
                "unknown element " + Describe(child) + " in " + field.name + "; only " + EntryName(shape, position) + " entries are read");
            continue;
          }
          if (entries) entries->push_back(child);
          Entry(node, child, field, position++);
        }
        break;
      }
      default: break;
    }
  }

  // Checks the entry `child` at `position` of the array or list `field` (element `list`).
  void Entry(pugi::xml_node list, pugi::xml_node child, const Field& field, size_t position) {
    const deviceseries::Shape& shape = field.shape;
    const std::string expected = EntryName(shape, position);
    if (expected != child.name() || child.type() != pugi::node_element) {
      Add(child, LintSeverity::kError,
          "expected " + expected + " as child " + std::to_string(position + 1) + " of " + list.name() + ", found " + Describe(child));
      return;
    }
    if (shape.entryKind == ValueKind::kRecord) {
      if (shape.table) Record(child, shape.table());
    } else {
      Scalar(child, shape.entryKind, shape.singlePrecision, expected + " in " + field.name);
    }
  }

  std::unordered_map<std::pair<const void*, const Field*>, std::vector<pugi::xml_node>, KeyHash> lists_;
  std::string scratch_;
};

template <auto Member> const Field* FieldOf(const RecordTable& table) {
  return &table[table.IndexOfMember(deviceseries::MemberKey<Member>())];
}

// The element of entry `index` of the list `field` of `parent`, or `parent` when it is not known.
pugi::xml_node EntryNode(const Walker& walker, pugi::xml_node parent, const Field* field, int32_t index) {
  const std::vector<pugi::xml_node>* entries = walker.Entries(parent, field);
  if (!entries || index < 0 || static_cast<size_t>(index) >= entries->size()) return parent;
  return (*entries)[static_cast<size_t>(index)];
}

// The last child of `element` named `name` (the one the reader keeps), else `element`.
pugi::xml_node ChildOr(pugi::xml_node element, const char* name) {
  pugi::xml_node found = element;
  for (pugi::xml_node child = element.child(name); child; child = child.next_sibling(name)) found = child;
  return found;
}

// The checks on the model: references, shared indices, calibration an update trims, media names.
class ModelChecks {
 public:
  ModelChecks(const DeviceSeriesModel& model, const Walker& walker, pugi::xml_node root, std::vector<Placed>& findings)
      : model_(model), walker_(walker), root_(root), findings_(findings) {}

  void Run() {
    using M = DeviceSeriesModel;
    const RecordTable& rootTable = deviceseries::TableOf<M>();
    const auto inks = Indices(model_.aInkInfoList, FieldOf<&M::aInkInfoList>(rootTable), &deviceseries::InkInfo::nInkIndex, "nInkIndex");
    const auto configs = Indices(model_.aInkConfigInfoList, FieldOf<&M::aInkConfigInfoList>(rootTable),
                                 &deviceseries::InkConfigInfo::nInkConfigIndex, "nInkConfigIndex");
    const auto resolutions = Indices(model_.aResolutionInfoList, FieldOf<&M::aResolutionInfoList>(rootTable),
                                     &deviceseries::ResolutionInfo::nResolutionIndex, "nResolutionIndex");
    const auto modes = Indices(model_.aModeInfoList, FieldOf<&M::aModeInfoList>(rootTable), &deviceseries::ModeInfo::nModeIndex, "nModeIndex");
    const Field* separationField = FieldOf<&M::aSeparationInfoList>(rootTable);
    const auto separations = Indices(model_.aSeparationInfoList, separationField, &deviceseries::SeparationInfo::nSeparationIndex,
                                     "nSeparationIndex");
    const auto vcontrols = Indices(model_.aVControlPointList, FieldOf<&M::aVControlPointList>(rootTable),
                                   &deviceseries::VControlPoint::nVControlIndex, "nVControlIndex");
    const auto patterns = Indices(model_.aPatternInfoList, FieldOf<&M::aPatternInfoList>(rootTable),
                                  &deviceseries::PatternInfo::nFMPatternIndex, "nFMPatternIndex");
    Indices(model_.aInkVolumeInfoList, FieldOf<&M::aInkVolumeInfoList>(rootTable), &deviceseries::InkVolumeInfo::nInkVolumeIndex,
            "nInkVolumeIndex");
    Indices(model_.aPrintChartFileInfoSetList, FieldOf<&M::aPrintChartFileInfoSetList>(rootTable),
            &deviceseries::PrintChartFileInfoSet::nIndex, "nIndex");

    for (int32_t s = 0; s < model_.aSeparationInfoList.GetSize(); ++s) {
      const deviceseries::SeparationInfo& separation = model_.aSeparationInfoList[s];
      const pugi::xml_node node = EntryNode(walker_, root_, separationField, s);
      for (const int32_t ink : separation.anInputChannelInkIndexList) {
        Reference(inks, ink, ChildOr(node, "anInputChannelInkIndexList"), "SeparationInfo " + std::to_string(separation.nSeparationIndex),
                  "anInputChannelInkIndexList", "InkInfo");
      }
    }

    const deviceseries::SeparationIndex separationIndex(model_.aSeparationInfoList);
    const Field* mediaField = FieldOf<&M::aMediaInfoList>(rootTable);
    const RecordTable& mediaTable = deviceseries::TableOf<deviceseries::MediaInfo>();
    const Field* setField = FieldOf<&deviceseries::MediaInfo::aPermissionSetList>(mediaTable);
    const Field* qualityField = FieldOf<&deviceseries::MediaInfo::aQualityInfoList>(mediaTable);
    std::unordered_map<std::string, int32_t> englishNames;
    for (int32_t m = 0; m < model_.aMediaInfoList.GetSize(); ++m) {
      const deviceseries::MediaInfo& medium = model_.aMediaInfoList[m];
      const pugi::xml_node mediumNode = EntryNode(walker_, root_, mediaField, m);
      const std::string mediumName = "medium " + std::to_string(m) + " " + Quoted(medium.strMediaName[0]);
      const auto named = englishNames.emplace(medium.strMediaName[0], m);
      if (!named.second) {
        Add(mediumNode, LintSeverity::kError,
            "MediaInfo " + std::to_string(m) + ": English name " + Quoted(medium.strMediaName[0]) + " is also the name of medium " +
                std::to_string(named.first->second) + "; an update matches installed media by name");
      }
      const auto permissions = Indices(medium.aPermissionSetList, setField, &deviceseries::PermissionSet::nPermissionIndex,
                                       "nPermissionIndex", mediumNode);
      Indices(medium.aQualityInfoList, qualityField, &deviceseries::QualityInfo::nQualityLevel, "nQualityLevel", mediumNode);
      for (int32_t p = 0; p < medium.aPermissionSetList.GetSize(); ++p) {
        const deviceseries::PermissionSet& set = medium.aPermissionSetList[p];
        const pugi::xml_node node = EntryNode(walker_, mediumNode, setField, p);
        const std::string owner = "PermissionSet " + std::to_string(set.nPermissionIndex) + " of " + mediumName;
        Reference(separations, set.nSeparationIndex, ChildOr(node, "nSeparationIndex"), owner, "nSeparationIndex", "SeparationInfo");
        Reference(resolutions, set.nResolutionIndex, ChildOr(node, "nResolutionIndex"), owner, "nResolutionIndex", "ResolutionInfo");
        Reference(modes, set.nModeIndex, ChildOr(node, "nModeIndex"), owner, "nModeIndex", "ModeInfo");
        for (const int32_t config : set.anInkConfigIndexList) {
          Reference(configs, config, ChildOr(node, "anInkConfigIndexList"), owner, "anInkConfigIndexList", "InkConfigInfo");
        }
        for (const int32_t vcontrol : set.anVControlIndexList) {
          Reference(vcontrols, vcontrol, ChildOr(node, "anVControlIndexList"), owner, "anVControlIndexList", "VControlPoint");
        }
        for (const int32_t pattern : set.anFMPatternIndexList) {
          Reference(patterns, pattern, ChildOr(node, "anFMPatternIndexList"), owner, "anFMPatternIndexList", "PatternInfo");
        }
        // The update keeps one calibration entry per input channel of the separation (TrimCalibration).
        if (const deviceseries::SeparationInfo* separation = separationIndex.Find(set.nSeparationIndex)) {
          const int32_t want = separation->anInputChannelInkIndexList.GetSize();
          const int32_t have = set.aCalibrationInfoList.GetSize();
          if (have > want) {
            Add(ChildOr(node, "aCalibrationInfoList"), LintSeverity::kWarning,
                owner + ": " + std::to_string(have) + " CalibrationInfo entries, but SeparationInfo " +
                    std::to_string(set.nSeparationIndex) + " has " + std::to_string(want) + " input channels; the next update removes " +
                    std::to_string(have - want));
          }
        }
      }
      for (int32_t q = 0; q < medium.aQualityInfoList.GetSize(); ++q) {
        const deviceseries::QualityInfo& quality = medium.aQualityInfoList[q];
        const pugi::xml_node node = EntryNode(walker_, mediumNode, qualityField, q);
        for (const int32_t permission : quality.anPermissionIndexList) {
          Reference(permissions, permission, ChildOr(node, "anPermissionIndexList"),
                    "QualityInfo " + std::to_string(quality.nQualityLevel) + " of " + mediumName, "anPermissionIndexList",
                    "PermissionSet of the medium");
        }
      }
    }
  }

  // Where the permission set `p` of medium `m` is.
  pugi::xml_node PermissionSetNode(int32_t m, int32_t p) const {
    using M = DeviceSeriesModel;
    const pugi::xml_node mediumNode = EntryNode(walker_, root_, FieldOf<&M::aMediaInfoList>(deviceseries::TableOf<M>()), m);
    return EntryNode(walker_, mediumNode,
                     FieldOf<&deviceseries::MediaInfo::aPermissionSetList>(deviceseries::TableOf<deviceseries::MediaInfo>()), p);
  }

 private:
  void Add(pugi::xml_node node, LintSeverity severity, std::string message) {
    findings_.push_back({node.offset_debug(), severity, std::move(message)});
  }

  // The indices of `records` (the list `field` of `parent`, the root by default); a record whose
  // index an earlier one has is reported, since every lookup finds the earlier one.
  template <class R>
  std::unordered_set<int32_t> Indices(const deviceseries::RecordArray<R>& records, const Field* field, int32_t R::*index,
                                      const char* indexName, pugi::xml_node parent = {}) {
    if (!parent) parent = root_;
    const char* element = deviceseries::TableOf<R>().element;
    std::unordered_map<int32_t, int32_t> first;
    for (int32_t i = 0; i < records.GetSize(); ++i) {
      const int32_t value = records[i].*index;
      const auto placed = first.emplace(value, i);
      if (!placed.second) {
        Add(EntryNode(walker_, parent, field, i), LintSeverity::kError,
            std::string(element) + " " + std::to_string(i) + " in " + field->name + ": " + indexName + " " + std::to_string(value) +
                " is also the index of " + element + " " + std::to_string(placed.first->second) + "; this record is never found");
      }
    }
    std::unordered_set<int32_t> indices;
    for (const auto& entry : first) indices.insert(entry.first);
    return indices;
  }

  void Reference(const std::unordered_set<int32_t>& indices, int32_t value, pugi::xml_node node, const std::string& owner,
                 const char* what, const char* target) {
    if (indices.count(value)) return;
    Add(node, LintSeverity::kError, owner + ": " + what + " " + std::to_string(value) + " matches no " + target);
  }

  const DeviceSeriesModel& model_;
  const Walker& walker_;
  pugi::xml_node root_;
  std::vector<Placed>& findings_;
};

// Splits "PATH:LINE:COLUMN: message" (the reader's placed errors) into its parts.
void PlaceReaderError(const std::string& path, const std::string& error, LintFinding& finding) {
  finding.message = error;
  if (error.compare(0, path.size() + 1, path + ":") != 0) return;
  size_t at = path.size() + 1;
  unsigned long numbers[2] = {0, 0};
  for (unsigned long& number : numbers) {
    const size_t start = at;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9' && at - start < 12) number = number * 10 + (error[at++] - '0');
    if (at == start || at >= error.size() || error[at] != ':') {
      finding.message = error.substr(path.size() + 1);
      finding.line = finding.column = 0;
      return;
    }
    ++at;
  }
  finding.line = numbers[0];
  finding.column = numbers[1];
  finding.message = error.substr(at + (at < error.size() && error[at] == ' ' ? 1 : 0));
}

}  // namespace

const char* SeverityName(LintSeverity severity) { return severity == LintSeverity::kError ? "error" : "warning"; }

std::vector<LintFinding> LintFile(const std::string& path, const std::filesystem::path* profilesDir) {
  std::vector<LintFinding> out;
  HeldReader reader(path);
  DeviceSeriesModel model;
  const bool read = reader.Read(model);
  if (!read) {
    LintFinding finding;
    finding.file = path;
    PlaceReaderError(path, reader.LastError().empty() ? "cannot be read" : reader.LastError(), finding);
    out.push_back(std::move(finding));
  }
  const pugi::xml_document* document = reader.Held();
  const pugi::xml_node root = document ? document->child(reader.RootElementName()) : pugi::xml_node();
  if (!root) return out;

  Walker walker;
  walker.Record(root, deviceseries::TableOf<DeviceSeriesModel>());
  std::vector<Placed> placed = std::move(walker.findings);
  if (read) {
    ModelChecks checks(model, walker, root, placed);
    checks.Run();
    if (profilesDir) {
      for (const dsrprofiles::PermissionSetFinding& finding : dsrprofiles::CheckDescriptionProfiles(model, *profilesDir)) {
        placed.push_back({ChildOr(checks.PermissionSetNode(finding.media, finding.permissionSet), "strPrinterProfile").offset_debug(),
                          finding.finding.severity == dsrprofiles::Severity::Error ? LintSeverity::kError : LintSeverity::kWarning,
                          "medium " + std::to_string(finding.media) + ", PermissionSet " + std::to_string(finding.permissionSet) +
                              ": " + finding.finding.message});
      }
    }
  }

  std::vector<ptrdiff_t> offsets;
  offsets.reserve(placed.size());
  for (const Placed& finding : placed) offsets.push_back(finding.offset);
  const std::vector<xmlio::TextPosition> positions = xmlio::LocateOffsets(path, offsets);
  for (size_t i = 0; i < placed.size(); ++i) {
    out.push_back({path, positions[i].line, positions[i].column, placed[i].severity, std::move(placed[i].message)});
  }
  std::stable_sort(out.begin(), out.end(), [](const LintFinding& a, const LintFinding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return out;
}

}  // namespace dsrtool
