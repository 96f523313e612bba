#include "tools/dsrtool/Lint.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/InkInfo.h"
#include "deviceseries/RecordFormat.h"
#include "deviceseries/RecordTable.h"
#include "deviceseries/RecordVisit.h"
#include "deviceseries/SeparationInfo.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "tools/dsrtool/ProfileCheck.h"
#include "tools/dsrtool/TextOutput.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/Values.h"

namespace dsrtool {
namespace {

using deviceseries::DeviceSeriesModel;
using deviceseries::Field;
using deviceseries::ListRead;
using deviceseries::RecordTable;
using deviceseries::RecordVisit;
using deviceseries::Section;
using deviceseries::ValueKind;

constexpr LintSeverity kError = LintSeverity::kError;
constexpr LintSeverity kWarning = LintSeverity::kWarning;

const std::vector<LintRule> kRules = {
    {"unreadable", kError, "the document does not read; the reader's own reason, in the format's words"},
    {"missing-child", kError, "a child read by position is missing: every later one is read one place early, or the read fails"},
    {"misplaced-child", kError, "a child read by position has another name than the field it is read as"},
    {"unknown-element", kError, "an element the reader does not look for where it stands; it is ignored"},
    {"repeated-element", kError, "a field read by name given twice; only the last is read"},
    {"unknown-language", kError, "a child of a localized text that names no language; it is ignored"},
    {"array-length", kError, "a fixed array with more entries than it holds (the surplus is ignored) or fewer (the read fails)"},
    {"bad-escape", kError, "escaped text with a backslash not followed by x and two characters; the document does not read"},
    {"stray-text", kWarning, "text where elements are expected; it is ignored"},
    {"ignored-attribute", kWarning, "an attribute the reader does not read (any but the root's strVersion and a lamp's position); it is ignored"},
    {"not-a-number", kError, "an integer or real whose text is not wholly a number; the reader takes what it can"},
    {"out-of-range", kError, "a number beyond what its field holds"},
    {"not-a-boolean", kError, "a boolean other than true or false; it reads as false"},
    {"truncated-value", kWarning, "an integer kept in fewer bits than its value needs (a colour component of 300 reads as 44)"},
    {"ignored-lamp-power", kWarning, "a UVLampPower position other than 0 or 1 (the entry is ignored), or a power beyond 0 to 100 (read as 100)"},
    {"dropped-output-table", kWarning, "a usOutputTable given with an eType other than 1; it is not read and the next save writes it empty"},
    {"output-table-encoding", kWarning, "an eType 1 usOutputTable that is not the 684-character encoding of 512 bytes"},
    {"surplus-feed-calibration", kWarning, "more aflFeedCalibration values than ModelInfo records; the next save drops the surplus"},
    {"replaced-screen-angles", kWarning, "screen angles whose count differs from the separation's input channels; the reader replaces them"},
    {"dropped-screen-option", kWarning, "a screenOption on a permission set whose eScreen is not 8; it is not written again"},
    {"trimmed-calibration", kWarning, "more CalibrationInfo entries than the separation's input channels; the next update removes the surplus"},
    {"encoding-mismatch", kWarning, "text declared in one encoding whose bytes are plainly another; every name beyond ASCII turns to garbage"},
    {"comment-among-positional", kWarning, "a comment or processing instruction among children read by position; a reader that counts it shifts every later field"},
    {"dangling-reference", kError, "a reference by index that matches no record"},
    {"duplicate-index", kError, "a record whose index an earlier record of its list has; it is never found"},
    {"duplicate-media-name", kError, "two media of one English name; an update matches installed media by name"},
    {"profile", kError, "a colour profile a permission set names is missing, unreadable or does not fit the set"},
    {"profile-advice", kWarning, "a colour profile that is usable but probably not what was meant"},
};

// A finding placed at a node, located in the file once all are known.
struct Placed {
  ptrdiff_t offset;
  const LintRule* rule;
  std::string message;
  size_t serial = 0;  // from 1, in the order the findings were made
};

const LintRule* Rule(const char* id) {
  const LintRule* rule = FindLintRule(id);
  if (!rule) throw std::logic_error(std::string("no lint rule ") + id);
  return rule;
}

// The findings of one document as they are made. Those of rules not reported are not kept; with a
// limit only the first ones in the file are: once twice the limit (and a margin) are held, they are
// cut back to the limit, and the rest are counted. So a document with a fault every few bytes costs
// memory for the limit only, and time in proportion to its findings.
class Findings {
 public:
  explicit Findings(const LintScope& scope) : enabled_(scope.enabled), limit_(scope.maxFindings) {}
  // Keeps none: hands each finding to `each` as it is made, for a caller that only counts them.
  explicit Findings(std::function<void(const Placed&)> each) : limit_(0), each_(std::move(each)) {}

  // Keeps the finding (when its rule is reported and the limit leaves room); its serial number
  // finds it again, 0 when it was not kept at all.
  size_t push_back(Placed finding) {
    if (each_) {
      each_(finding);
      return 0;
    }
    if (!Reported(finding.rule)) return 0;
    finding.serial = ++serial_;
    if (std::strcmp(finding.rule->id, "profile") == 0) {
      unlimited_.push_back(std::move(finding));
      return serial_;
    }
    kept_.push_back(std::move(finding));
    if (kept_.size() > limit_ && kept_.size() - limit_ >= limit_ + kMargin) Cut();
    return serial_;
  }

  // Appends to the message of each finding still kept whose serial number `more` holds.
  void Extend(const std::unordered_map<size_t, std::string>& more) {
    if (more.empty()) return;
    for (Placed& finding : kept_) {
      const auto found = more.find(finding.serial);
      if (found != more.end()) finding.message += found->second;
    }
  }

  // The first findings up to the limit, and every one of the rule "profile".
  std::vector<Placed> Take() {
    Cut();
    for (Placed& finding : unlimited_) kept_.push_back(std::move(finding));
    unlimited_.clear();
    return std::move(kept_);
  }

  const LintLeftOut& LeftOut() const { return leftOut_; }

 private:
  static constexpr size_t kMargin = 1024;

  bool Reported(const LintRule* rule) const {
    const size_t at = static_cast<size_t>(rule - kRules.data());
    return enabled_.empty() || (at < enabled_.size() && enabled_[at]);
  }

  // Keeps the first `limit_` findings in the file (of one place, the first made), counts the rest.
  void Cut() {
    if (kept_.size() <= limit_) return;
    std::stable_sort(kept_.begin(), kept_.end(), [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    for (size_t i = limit_; i < kept_.size(); ++i) ++(kept_[i].rule->severity == kError ? leftOut_.errors : leftOut_.warnings);
    kept_.erase(kept_.begin() + static_cast<ptrdiff_t>(limit_), kept_.end());
  }

  std::vector<bool> enabled_;
  size_t limit_;
  size_t serial_ = 0;
  std::vector<Placed> kept_;
  std::vector<Placed> unlimited_;
  LintLeftOut leftOut_;
  std::function<void(const Placed&)> each_;
};

// A value a message quotes, in the form of the text outputs: a control character, an invisible
// character or a stray byte in it shows, and a backslash is doubled.
std::string Quoted(std::string_view text) { return "\"" + Unambiguous(text) + "\""; }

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

// Whether `name` is the name of entry `position` (from 0) of a list or array, without making it.
bool IsEntryName(const deviceseries::Shape& shape, size_t position, const char* name) {
  const char* base = shape.entryName ? shape.entryName : shape.table ? shape.table().element : "";
  const size_t length = std::strlen(base);
  if (std::strncmp(name, base, length) != 0) return false;
  if (!shape.numbered) return name[length] == '\0';
  // The decimal digits of `position`, compared from the last.
  const char* digits = name + length;
  size_t count = std::strlen(digits);
  if (count == 0 || (count > 1 && digits[0] == '0')) return false;
  for (size_t rest = position;; rest /= 10) {
    if (count == 0 || digits[--count] != static_cast<char>('0' + rest % 10)) return false;
    if (rest < 10) return count == 0;
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// The last child of `element` named `name` (the one the reader keeps), else `element`.
pugi::xml_node ChildOr(pugi::xml_node element, const char* name) {
  pugi::xml_node found = element;
  for (pugi::xml_node child = element.child(name); child; child = child.next_sibling(name)) found = child;
  return found;
}

// The element of entry `position` (from 0) of the list or array element `list` as the reader takes
// its entries (every child, or with `named` only the children of that name); `list` when there is
// no such entry.
pugi::xml_node EntryOf(pugi::xml_node list, size_t position, const char* named = nullptr) {
  size_t at = 0;
  for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
    if (named && std::strcmp(child.name(), named) != 0) continue;
    if (at++ == position) return child;
  }
  return list;
}

// Walks a document against the record tables, collecting the findings and, for every list of
// records, its entries' elements in the order the reader appends them (keyed by the element holding
// the list and the list's field), so that the model's records can be placed in the file.
class Walker {
 public:
  explicit Walker(Findings& findings) : findings_(findings) {}

  bool errors = false;

  void Walk(pugi::xml_node root) {
    stack_.push_back({root, &deviceseries::TableOf<DeviceSeriesModel>(), 0, nullptr});
    Attributes(root, "strVersion");
    Record(root, deviceseries::TableOf<DeviceSeriesModel>());
    stack_.pop_back();
  }

  // The entries' elements of the list `field` held by `parent`, as the reader appended them.
  const std::vector<pugi::xml_node>* Entries(pugi::xml_node parent, const Field* field) const {
    const auto found = lists_.find({parent.internal_object(), field});
    return found == lists_.end() ? nullptr : &found->second;
  }

 private:
  // One record being walked: its element, its table, its position in its list (from 1; 0 when it
  // is no list entry) and the field it is the value of.
  struct Frame {
    pugi::xml_node element;
    const RecordTable* table;
    size_t position;
    const char* field;
    // Where() of this record, made once: a label may look through every child of the record, and
    // a record of many faulty children names itself in every finding.
    mutable std::optional<std::string> where = {};
  };

  struct KeyHash {
    size_t operator()(const std::pair<const void*, const Field*>& key) const {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };

  void Add(pugi::xml_node node, const char* rule, std::string message) {
    const LintRule* found = Rule(rule);
    errors = errors || found->severity == kError;
    findings_.push_back({node.offset_debug(), found, std::move(message)});
  }

  // How the document identifies the record of `frame`: by its index field, by its English name (a
  // medium), by its position in its list, or by the field it is the value of.
  static std::string Label(const Frame& frame) {
    const std::string element = frame.table->element;
    if (element == "DeviceSeries") return {};
    std::string scratch;
    const char* index = frame.table->key;
    const Field* key = nullptr;
    for (const Field& field : *frame.table) key = index && std::strcmp(field.name, index) == 0 ? &field : key;
    if (key && frame.table->keyLanguage) {
      // A record keyed by a localized name (a medium) is known by its text in the key language.
      const std::string_view name = Trimmed(xmlio::NodeText(ChildOr(frame.element, index).child(frame.table->keyLanguage), scratch));
      if (!name.empty()) return (element == "MediaInfo" ? std::string("medium") : element) + " " + Quoted(name);
    } else if (key) {
      pugi::xml_node node;
      for (size_t i = 0; i < frame.table->positional; ++i) {
        if (std::strcmp((*frame.table)[i].name, index) == 0) {
          node = frame.element.first_child();
          for (size_t skip = 0; skip < i && node; ++skip) node = node.next_sibling();
        }
      }
      if (!node) node = ChildOr(frame.element, index);
      if (node && node != frame.element) return element + " " + index + "=" + std::string(Trimmed(xmlio::NodeText(node, scratch)));
    }
    if (frame.position > 0) return element + " " + std::to_string(frame.position);
    return frame.field ? frame.field : element;
  }

  // Where the innermost record is: its label and those of the records holding it.
  std::string Where() const {
    const std::string& where = stack_.empty() ? std::string() : WhereOf(stack_.size() - 1);
    return where.empty() ? "DeviceSeries" : where;
  }

  // The labels of the record of frame `depth` and of those holding it, made once per frame.
  const std::string& WhereOf(size_t depth) const {
    const Frame& frame = stack_[depth];
    if (!frame.where) {
      const std::string label = Label(frame);
      const std::string outer = depth > 0 ? WhereOf(depth - 1) : std::string();
      frame.where = label.empty() ? outer : outer.empty() ? label : label + " of " + outer;
    }
    return *frame.where;
  }

  void Record(pugi::xml_node element, const RecordTable& table) {
    pugi::xml_node child = element.first_child();
    size_t index = 0;
    bool shifted = false;
    for (; index < table.positional && child; ++index, child = child.next_sibling()) {
      const Field& field = table[index];
      if (shifted) continue;
      if (std::strcmp(child.name(), field.name) != 0 || child.type() != pugi::node_element) {
        // Every later position is read from the child after: the first misplaced one says it all.
        shifted = true;
        size_t children = 0;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) ++children;
        const std::string fails = children < table.required ? "; the document does not read" : "";
        if (index + 1 < table.positional && child.type() == pugi::node_element && std::strcmp(child.name(), table[index + 1].name) == 0) {
          Add(child, "missing-child",
              "missing " + std::string(field.name) + " (child " + std::to_string(index + 1) + " of " + Where() + "): " +
                  child.name() + " and every later child are read one place early" + fails);
        } else {
          Add(child, "misplaced-child",
              "expected " + std::string(field.name) + " as child " + std::to_string(index + 1) + " of " + Where() + ", found " +
                  Describe(child) + "; it is read as " + field.name + fails);
        }
        continue;
      }
      Value(element, child, field);
    }
    if (index < table.required) {
      if (!shifted) {
        // Placed where the missing child belongs: after the last one there is.
        Add(element.last_child() ? element.last_child() : element, "missing-child",
            "missing " + std::string(table[index].name) + " (child " + std::to_string(index + 1) + " of " + Where() + ", which has " +
                std::to_string(index) + " children); the document does not read");
      }
      return;
    }
    std::bitset<64> seen;
    for (; child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) {
        Add(child, "stray-text", "text in " + Where() + " where elements are expected; it is ignored");
        continue;
      }
      const Field* field = table.FindNamed(child.name());
      if (!field) {
        UnknownNamed(child, table);
        continue;
      }
      const size_t at = static_cast<size_t>(field - table.begin());
      if (seen.test(at)) {
        Add(child, "repeated-element", std::string(child.name()) + " given twice in " + Where() + "; only the last one is read");
      }
      seen.set(at);
      Value(element, child, *field);
    }
    RecordRules(element, table);
  }

  // The attributes of `element`, which the reader reads, other than `used` (the one attribute the
  // reader takes there, or none): the reader never looks at them.
  void Attributes(pugi::xml_node element, const char* used) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
      if (used && std::strcmp(attribute.name(), used) == 0) continue;
      const std::string where = Where();
      Add(element, "ignored-attribute",
          "attribute " + std::string(attribute.name()) + " of " + element.name() + (where == "DeviceSeries" ? "" : " in " + where) +
              " is not read; it is ignored");
    }
  }

  void UnknownNamed(pugi::xml_node child, const RecordTable& table) {
    const char* name = child.name();
    for (size_t i = 0; i < table.positional; ++i) {
      if (std::strcmp(table[i].name, name) == 0) {
        Add(child, "unknown-element",
            std::string(name) + " out of its place in " + Where() + " (it is child " + std::to_string(i + 1) + "); it is ignored here");
        return;
      }
    }
    Add(child, "unknown-element", "unknown element " + std::string(name) + " in " + Where() + "; it is ignored");
  }

  // The rules on a whole record that depend on more than one of its children.
  void RecordRules(pugi::xml_node element, const RecordTable& table) {
    const std::string_view name = table.element;
    if (name == "SeparationTable") {
      OutputTable(element, table);
    } else if (name == "UVLampPower") {
      for (const char* power : {"nForwardPower", "nBackwardPower"}) {
        const pugi::xml_node node = ChildOr(element, power);
        if (node == element) continue;
        std::string scratch;
        const std::string_view text = xmlio::NodeText(node, scratch);
        const int32_t value = xmlio::ParseInteger(text);
        if (value < 0 || value > 100) {
          Add(node, "ignored-lamp-power",
              std::string(power) + " in " + Where() + ": " + std::to_string(value) + " is beyond 0 to 100; the reader takes 100");
        }
      }
    }
  }

  // usOutputTable is read only when eType is 1, and then must be the 684-character encoding of the
  // 256 samples.
  void OutputTable(pugi::xml_node element, const RecordTable& table) {
    pugi::xml_node outputTable;
    for (size_t i = 0; i < table.positional; ++i) {
      if (table[i].shape.kind != ValueKind::kOutputTable) continue;
      outputTable = element.first_child();
      for (size_t skip = 0; skip < i && outputTable; ++skip) outputTable = outputTable.next_sibling();
    }
    if (!outputTable || std::strcmp(outputTable.name(), "usOutputTable") != 0) return;
    const pugi::xml_node type = ChildOr(element, "eType");
    std::string scratch;
    const int32_t eType = type == element ? 0 : xmlio::ParseInteger(xmlio::NodeText(type, scratch));
    const std::string_view text = Trimmed(xmlio::NodeText(outputTable, scratch));
    if (eType != 1) {
      if (!text.empty()) {
        Add(outputTable, "dropped-output-table",
            "usOutputTable in " + Where() + " holds " + std::to_string(text.size()) + " characters but eType is " +
                std::to_string(eType) + ", not 1: it is not read, and the next save writes it empty");
      }
      return;
    }
    if (!CanonicalOutputTable(text)) {
      // An empty table with eType 1 is most likely a wrong eType.
      Add(text.empty() && type != element ? type : outputTable, "output-table-encoding",
          "usOutputTable in " + Where() + " is " + (text.empty() ? std::string("empty") : std::to_string(text.size()) + " characters") +
              ", not the 684-character Base64 of 256 16-bit samples: the table read is not the one meant" +
              (text.empty() ? " (all zero)" : "") + ", and the next save writes it otherwise");
    }
  }

  static bool CanonicalOutputTable(std::string_view text) {
    if (text.size() != 684 || text[683] != '=' || text[682] == '=') return false;
    const auto value = [](char c) -> int {
      if (c >= 'A' && c <= 'Z') return c - 'A';
      if (c >= 'a' && c <= 'z') return c - 'a' + 26;
      if (c >= '0' && c <= '9') return c - '0' + 52;
      if (c == '+') return 62;
      if (c == '/') return 63;
      return -1;
    };
    for (size_t i = 0; i < 683; ++i) {
      if (value(text[i]) < 0) return false;
    }
    // The last group carries two bytes: the two low bits of its third character are padding.
    return (value(text[682]) & 3) == 0;
  }

  // Checks the text of a scalar of `shape` (or of its entries) held by `node`, the element of `what`.
  // Names a value in a message: its field, or an entry of a list or array. Made into words only
  // when there is a finding, so that a clean document costs no text.
  struct What {
    const char* field;
    const deviceseries::Shape* entries = nullptr;  // set for an entry of a list or array
    size_t position = 0;                           // from 0
  };

  std::string Words(const What& what) const {
    if (!what.entries) return std::string(what.field) + " in " + Where();
    return EntryName(*what.entries, what.position) + " (entry " + std::to_string(what.position + 1) + ") in " + what.field + " of " +
           Where();
  }

  void Scalar(pugi::xml_node node, ValueKind kind, const deviceseries::Shape& shape, const What& name) {
    const std::string_view text = xmlio::NodeText(node, scratch_);
    const auto what = [&] { return Words(name); };
    switch (kind) {
      case ValueKind::kInteger:
        switch (xmlio::CheckInteger(text)) {
          case xmlio::StrictValue::kValid:
            if (shape.bits < 32) {
              const int32_t value = xmlio::ParseInteger(text);
              const uint32_t mask = (1u << shape.bits) - 1u;
              if (value < 0 || static_cast<uint32_t>(value) > mask) {
                Add(node, "truncated-value",
                    what() + ": " + std::to_string(value) + " does not fit in " + std::to_string(shape.bits) + " bits; it reads as " +
                        std::to_string(static_cast<uint32_t>(value) & mask));
              }
            }
            break;
          case xmlio::StrictValue::kMalformed:
            Add(node, "not-a-number", what() + ": " + Quoted(text) + " is not a whole number (read as " +
                                          std::to_string(xmlio::ParseInteger(text)) + ")");
            break;
          case xmlio::StrictValue::kOutOfRange:
            Add(node, "out-of-range", what() + ": " + std::string(text) + " is beyond 32 bits (read as " +
                                          std::to_string(xmlio::ParseInteger(text)) + ")");
            break;
        }
        break;
      case ValueKind::kReal:
        switch (xmlio::CheckReal(text, shape.singlePrecision)) {
          case xmlio::StrictValue::kValid: break;
          case xmlio::StrictValue::kMalformed:
            Add(node, "not-a-number", what() + ": " + Quoted(text) + " is not a number (read as " +
                                          xmlio::FormatReal(xmlio::ParseReal(text)) + ")");
            break;
          case xmlio::StrictValue::kOutOfRange:
            Add(node, "out-of-range",
                what() + ": " + std::string(text) + " is beyond the range of " + (shape.singlePrecision ? "a 32-bit" : "a") + " real");
            break;
        }
        break;
      case ValueKind::kBoolean:
        if (!xmlio::IsBoolean(text)) {
          Add(node, "not-a-boolean", what() + ": " + Quoted(text) + " is neither true nor false (read as " +
                                         xmlio::FormatBoolean(xmlio::ParseBoolean(text)) + ")");
        }
        break;
      default: break;
    }
  }

  // Escaped text: every backslash starts \xHH; anything else fails the read.
  void Escaped(pugi::xml_node node, const What& what) {
    const std::string_view text = xmlio::NodeText(node, scratch_);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') continue;
      if (i + 1 < text.size() && text[i + 1] == 'x' && i + 3 < text.size()) {
        i += 3;
        continue;
      }
      Add(node, "bad-escape",
          Words(what) + ": " + Quoted(text.substr(i, 4)) + " at character " + std::to_string(i + 1) +
              " is no escape (a backslash must be followed by x and two hexadecimal digits); the document does not read");
      return;
    }
  }

  // Checks the element `node` of `field`, a child of `parent`.
  void Value(pugi::xml_node parent, pugi::xml_node node, const Field& field) {
    const deviceseries::Shape& shape = field.shape;
    Attributes(node, nullptr);
    switch (shape.kind) {
      case ValueKind::kInteger:
      case ValueKind::kReal:
      case ValueKind::kBoolean: Scalar(node, shape.kind, shape, What{field.name}); break;
      case ValueKind::kEscapedText: Escaped(node, What{field.name}); break;
      case ValueKind::kLocalizedString:
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
          bool language = false;
          for (int i = 0; i < xmlio::kLanguageCount && !language; ++i) language = std::strcmp(child.name(), xmlio::LanguageName(i)) == 0;
          if (!language) {
            Add(child, "unknown-language",
                std::string(field.name) + " in " + Where() + ": " + Describe(child) + " is no language; it is ignored");
          } else {
            Attributes(child, nullptr);
          }
        }
        break;
      case ValueKind::kRecord:
        stack_.push_back({node, field.Entries(), 0, field.name});
        Record(node, *field.Entries());
        stack_.pop_back();
        break;
      case ValueKind::kFixedArray: FixedArray(node, field); break;
      case ValueKind::kValueList:
      case ValueKind::kRecordList: {
        std::vector<pugi::xml_node>* entries = nullptr;
        if (shape.kind == ValueKind::kRecordList) {
          entries = &lists_[{parent.internal_object(), &field}];
          if (shape.listRead == ListRead::kReplace) entries->clear();
        }
        size_t position = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
          if (shape.listRead == ListRead::kNamedAppend && !IsEntryName(shape, position, child.name())) {
            Add(child, "unknown-element",
                "unknown element " + Describe(child) + " in " + field.name + " of " + Where() + "; only " + EntryName(shape, position) +
                    " entries are read");
            continue;
          }
          if (shape.entryAttribute && !LampPosition(child, field, position)) {
            ++position;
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

  // Whether the entry `child` of a list whose entries carry a position attribute has a usable one.
  bool LampPosition(pugi::xml_node child, const Field& field, size_t position) {
    const pugi::xml_attribute attribute = child.attribute(field.shape.entryAttribute);
    const int32_t value = attribute ? xmlio::ParseInteger(attribute.value()) : -1;
    if (value == 0 || value == 1) return true;
    Add(child, "ignored-lamp-power",
        EntryName(field.shape, position) + " " + std::to_string(position + 1) + " in " + field.name + " of " + Where() + ": " +
            (attribute ? "position " + Quoted(attribute.value()) + " is neither 0 nor 1" : std::string("it has no position")) +
            "; the reader ignores the entry");
    return false;
  }

  void FixedArray(pugi::xml_node node, const Field& field) {
    const deviceseries::Shape& shape = field.shape;
    const auto what = [&] { return std::string(field.name) + " in " + Where(); };
    size_t position = 0;
    bool shifted = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++position) {
      if (position >= shape.count) {
        Add(child, "array-length",
            what() + " holds more than " + std::to_string(shape.count) + " entries; the reader ignores " + Describe(child) +
                " and every one after it");
        return;
      }
      if (shifted) continue;
      if (child.type() != pugi::node_element || !IsEntryName(shape, position, child.name())) {
        const std::string expected = EntryName(shape, position);
        shifted = true;
        size_t children = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) ++children;
        const std::string fails = children < shape.count ? "; the document does not read" : "";
        if (shape.numbered && position + 1 < shape.count && EntryName(shape, position + 1) == child.name()) {
          Add(child, "missing-child",
              "missing " + expected + " (entry " + std::to_string(position + 1) + " of " + what() + "): " + child.name() +
                  " and every later entry are read one place early" + fails);
        } else {
          Add(child, "misplaced-child",
              "expected " + expected + " as entry " + std::to_string(position + 1) + " of " + what() + ", found " + Describe(child) +
                  "; it is read as " + expected + fails);
        }
        continue;
      }
      Entry(node, child, field, position);
    }
    if (position < shape.count && !shifted) {
      // Entries of one name cannot tell which is missing: the array is at fault.
      Add(shape.numbered && node.last_child() ? node.last_child() : node, "array-length",
          what() + " holds " + std::to_string(position) + " entries, " + std::to_string(shape.count) + " expected (" +
              EntryName(shape, position) + " is missing); the document does not read");
    }
  }

  // Checks the entry `child` at `position` of the array or list `field` (element `list`).
  void Entry(pugi::xml_node list, pugi::xml_node child, const Field& field, size_t position) {
    const deviceseries::Shape& shape = field.shape;
    if (shape.kind != ValueKind::kFixedArray && (child.type() != pugi::node_element || !IsEntryName(shape, position, child.name()))) {
      const std::string expected = EntryName(shape, position);
      Add(child, "misplaced-child",
          "expected " + expected + " as entry " + std::to_string(position + 1) + " of " + field.name + " in " + Where() + ", found " +
              Describe(child) + "; it is read as " + expected);
      return;
    }
    if (shape.entryKind == ValueKind::kRecord) {
      if (!shape.table) return;
      stack_.push_back({child, &shape.table(), position + 1, field.name});
      Attributes(child, shape.entryAttribute);
      Record(child, shape.table());
      stack_.pop_back();
    } else {
      Attributes(child, shape.entryAttribute);
      Scalar(child, shape.entryKind, shape, What{field.name, &shape, position});
    }
    (void)list;
  }

  Findings& findings_;
  std::vector<Frame> stack_;
  std::unordered_map<std::pair<const void*, const Field*>, std::vector<pugi::xml_node>, KeyHash> lists_;
  std::string scratch_;
};

// ------------------------------------------------------------------------------------------------
// What the text of the file shows and the tree does not: comments and processing instructions (the
// tree leaves them out) and the bytes of a declared 8-bit encoding.

// Finds comments and processing instructions among children that a reader takes by position. The
// reader of this system leaves them out of the tree; a reader on a DOM that keeps them counts them
// as children, which shifts every field after them.
class CommentWalker {
 public:
  explicit CommentWalker(Findings& findings) : findings_(findings) {}

  void Record(pugi::xml_node element, const RecordTable& table) {
    size_t index = 0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (IsComment(child)) {
        if (index < table.positional) {
          Add(child, What(child) + " among the children of " + element.name() + " read by position, before child " +
                         std::to_string(index + 1) + " (" + table[index].name + "): a reader that counts it as a child reads it as " +
                         table[index].name + " and every later field one place late");
        }
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      const Field* field = index < table.positional ? &table[index] : table.FindNamed(child.name());
      ++index;
      if (field) Value(child, *field);
    }
  }

 private:
  static bool IsComment(pugi::xml_node node) { return node.type() == pugi::node_comment || node.type() == pugi::node_pi; }
  static std::string What(pugi::xml_node node) { return node.type() == pugi::node_comment ? "a comment" : "a processing instruction"; }

  void Add(pugi::xml_node node, std::string message) {
    findings_.push_back({node.offset_debug(), Rule("comment-among-positional"), std::move(message)});
  }

  void Value(pugi::xml_node node, const Field& field) {
    const deviceseries::Shape& shape = field.shape;
    switch (shape.kind) {
      case ValueKind::kRecord: Record(node, *field.Entries()); break;
      case ValueKind::kFixedArray:
      case ValueKind::kValueList:
      case ValueKind::kRecordList:
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
          if (IsComment(child)) {
            if (shape.listRead != ListRead::kNamedAppend) {
              Add(child, What(child) + " among the entries of " + field.name +
                             ", which are read by position: a reader that counts it as a child reads it as an entry");
            }
          } else if (child.type() == pugi::node_element && shape.entryKind == ValueKind::kRecord && shape.table) {
            Record(child, shape.table());
          }
        }
        break;
      default: break;
    }
  }

  Findings& findings_;
};

bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  text.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(text.data(), size));
}

// Where the prolog's declaration ends (after "?>"), or 0 when the text has none.
size_t DeclarationEnd(std::string_view text) {
  if (text.rfind("<?xml", 0) != 0) return 0;
  const size_t end = text.find("?>");
  return end == std::string_view::npos ? 0 : end + 2;
}

void CommentFindings(const std::string& text, Findings& findings) {
  pugi::xml_document document;
  const unsigned options = pugi::parse_default | pugi::parse_embed_pcdata | pugi::parse_comments | pugi::parse_pi;
  if (!document.load_buffer(text.data(), text.size(), options)) return;
  const pugi::xml_node root = document.child("DeviceSeries");
  if (root) CommentWalker(findings).Record(root, deviceseries::TableOf<DeviceSeriesModel>());
}

// Whether the declaration at the start of a document names an 8-bit encoding.
bool Declares8Bit(std::string_view start, std::string& declared) {
  const size_t end = DeclarationEnd(start);
  if (end == 0) return false;
  const std::string_view declaration(start.data(), end);
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return false;
  const size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return false;
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return false;
  declared.assign(declaration.substr(open + 1, close - open - 1));
  std::string lower = declared;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "iso-8859-1" || lower == "windows-1252" || lower == "latin1" || lower == "iso8859-1";
}

// What a first pass over the bytes of a file tells: whether it holds a comment or a processing
// instruction after its declaration, or a byte beyond ASCII, and its first bytes (the declaration).
// Nearly every document has none of these, and is then not read whole a second time.
struct Glance {
  bool markup = false;
  // Set only when the declaration names an 8-bit encoding (`declared`): a byte beyond ASCII.
  bool beyondAscii = false;
  std::string declared;
};

Glance GlanceAt(const std::string& path) {
  Glance glance;
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return glance;
  std::vector<char> buffer(1 << 18);
  std::string carry;  // the last bytes of the previous piece, for marks that straddle two
  bool first = true;
  bool eightBit = false;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    std::string_view piece(buffer.data(), got);
    size_t from = 0;
    if (first) {
      eightBit = Declares8Bit(piece.substr(0, 512), glance.declared);
      from = DeclarationEnd(piece);
      first = false;
    }
    if (!glance.markup) {
      const std::string joined = carry + std::string(piece.substr(from, std::min<size_t>(3, got - from)));
      glance.markup = joined.find("<!") != std::string::npos || joined.find("<?") != std::string::npos ||
                      piece.find("<!--", from) != std::string_view::npos || piece.find("<?", from) != std::string_view::npos;
    }
    if (eightBit && !glance.beyondAscii) {
      for (size_t i = 0; i < got; ++i) {
        if (static_cast<unsigned char>(piece[i]) >= 0x80) {
          glance.beyondAscii = true;
          break;
        }
      }
    }
    carry.assign(piece.substr(got >= 3 ? got - 3 : 0));
  }
  return glance;
}

bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else return false;
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

// A document declared ISO-8859-1 or windows-1252 whose bytes are UTF-8 beyond ASCII: each such
// character reads as two or three others.
void EncodingFindings(const std::string& text, const std::string& declared, Findings& findings) {
  size_t first = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      first = i;
      break;
    }
  }
  if (first == std::string::npos || !ValidUtf8(text)) return;
  // The text that holds the first such character, and how many texts hold one.
  const size_t start = text.find_last_of("<>", first) + 1;
  const size_t stop = std::min(text.find_first_of("<>", first), start + 60);
  const std::string word = text.substr(start, stop - start);
  std::string garbled;
  for (const char c : word) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      garbled += c;
    } else {
      garbled += static_cast<char>(0xC0 | (byte >> 6));
      garbled += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  size_t texts = 0;
  bool inText = false;
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || c == '>') inText = false;
    else if (!inText && static_cast<unsigned char>(c) >= 0x80) inText = true, ++texts;
  }
  findings.push_back({static_cast<ptrdiff_t>(first), Rule("encoding-mismatch"),
                      "the document declares " + declared + " but its bytes are UTF-8: " + Quoted(word) + " reads as " +
                          Quoted(garbled) + (texts > 1 ? ", and so do " + std::to_string(texts - 1) + " more texts" : std::string()) +
                          "; declare UTF-8 instead"});
}

// ------------------------------------------------------------------------------------------------
// The checks on the model: references, shared indices, values the reader or the next save changes.

template <auto Member> const Field* FieldOf(const RecordTable& table) {
  return &table[table.IndexOfMember(deviceseries::MemberKey<Member>())];
}

// The element of entry `index` of the list `field` of `parent`, or `parent` when it is not known.
pugi::xml_node EntryNode(const Walker& walker, pugi::xml_node parent, const Field* field, int32_t index) {
  const std::vector<pugi::xml_node>* entries = walker.Entries(parent, field);
  if (!entries || index < 0 || static_cast<size_t>(index) >= entries->size()) return parent;
  return (*entries)[static_cast<size_t>(index)];
}

std::string Plural(size_t count, const char* one, const char* many) { return std::to_string(count) + " " + (count == 1 ? one : many); }

class ModelChecks {
 public:
  ModelChecks(const DeviceSeriesModel& model, const Walker& walker, pugi::xml_node root, Findings& findings)
      : model_(model), walker_(walker), root_(root), findings_(findings) {}

  void Run() {
    namespace ds = deviceseries;
    // First the records that references name, list by list; then every record's references.
    ds::VisitRecords(model_, [this](const auto&, const RecordVisit& at) { Index(at); });
    ds::VisitRecords(model_, *this);
    Report();
  }

  // The references and values of each kind of record, called by the visit of the model in
  // document order. An ink slot that holds no ink (deviceseries::HoldsInk) and a mode without ink
  // volumes (-1) make no reference.
  void operator()(const deviceseries::ModelInfo& record, const RecordVisit& at) {
    Slots(ListOf<&DeviceSeriesModel::aInkInfoList>(at), record.nDefaultInkIndex, Node(at), "nDefaultInkIndex", Owner{at});
  }

  void operator()(const deviceseries::InkConfigInfo& record, const RecordVisit& at) {
    Slots(ListOf<&DeviceSeriesModel::aInkInfoList>(at), record.nInkIndexList, Node(at), "nInkIndexList", Owner{at});
  }

  void operator()(const deviceseries::ModeInfo& record, const RecordVisit& at) {
    const pugi::xml_node node = Node(at);
    Slots(ListOf<&DeviceSeriesModel::aInkInfoList>(at), record.nInkIndexList, node, "nInkIndexList", Owner{at});
    if (record.nInkVolumeIndex != -1) {
      Reference(ListOf<&DeviceSeriesModel::aInkVolumeInfoList>(at), record.nInkVolumeIndex, ChildOr(node, "nInkVolumeIndex"),
                "nInkVolumeIndex", -1, Owner{at});
    }
  }

  void operator()(const deviceseries::SeparationInfo& separation, const RecordVisit& at) {
    const pugi::xml_node node = Node(at);
    Targets& inks = ListOf<&DeviceSeriesModel::aInkInfoList>(at);
    const pugi::xml_node channels = ChildOr(node, "anInputChannelInkIndexList");
    for (int32_t c = 0; c < separation.anInputChannelInkIndexList.GetSize(); ++c) {
      Reference(inks, separation.anInputChannelInkIndexList[c], channels == node ? node : EntryOf(channels, c, "nInkIndex"),
                "anInputChannelInkIndexList", c, Owner{at});
    }
    Reference(ListOf<&DeviceSeriesModel::aPrintChartFileInfoSetList>(at), separation.nPrintChartFileInfoIndex,
              ChildOr(node, "nPrintChartFileInfoIndex"), "nPrintChartFileInfoIndex", -1, Owner{at});
  }

  void operator()(const deviceseries::SeparationTable& table, const RecordVisit& at) {
    // A table without an ink of its own holds no reference.
    if (!deviceseries::HoldsInk(table.nInkIndex)) return;
    Reference(ListOf<&DeviceSeriesModel::aInkInfoList>(at), table.nInkIndex, ChildOr(Node(at), "nInkIndex"), "nInkIndex", -1, Owner{at});
  }

  void operator()(const deviceseries::MediaInfo& medium, const RecordVisit& at) {
    const pugi::xml_node mediumNode = Node(at);
    const int32_t m = at.position;
    const int32_t models = model_.aModelInfoList.GetSize();
    const auto named = englishNames_.emplace(medium.strMediaName[0], m);
    if (!named.second) {
      Add(mediumNode, "duplicate-media-name",
          "MediaInfo " + std::to_string(m + 1) + ": English name " + Quoted(medium.strMediaName[0]) + " is also the name of MediaInfo " +
              std::to_string(named.first->second + 1) + "; an update matches installed media by name");
    }
    if (medium.aflFeedCalibration.GetSize() > models) {
      const pugi::xml_node list = ChildOr(mediumNode, "aflFeedCalibration");
      Add(list == mediumNode ? mediumNode : EntryOf(list, static_cast<size_t>(models)), "surplus-feed-calibration",
          Label(at) + ": aflFeedCalibration holds " + Plural(static_cast<size_t>(medium.aflFeedCalibration.GetSize()), "value", "values") +
              " but the document has " + Plural(static_cast<size_t>(models), "ModelInfo", "ModelInfo records") + "; the next save drops " +
              std::to_string(medium.aflFeedCalibration.GetSize() - models));
    }
    // A medium without quality levels has nothing to choose from.
    if (medium.aQualityInfoList.GetSize() > 0) {
      pugi::xml_node level = mediumNode.first_child();
      for (int step = 0; step < 4 && level; ++step) level = level.next_sibling();
      Reference(ListOf<&deviceseries::MediaInfo::aQualityInfoList>(at), medium.nDefaultLevel, level ? level : mediumNode, "nDefaultLevel", -1,
                Owner{at});
    }
  }

  void operator()(const deviceseries::PermissionSet& set, const RecordVisit& at) {
    using M = DeviceSeriesModel;
    const pugi::xml_node node = Node(at);
    const auto owner = Owner{at};
    Reference(ListOf<&M::aSeparationInfoList>(at), set.nSeparationIndex, ChildOr(node, "nSeparationIndex"), "nSeparationIndex", -1, owner);
    Reference(ListOf<&M::aResolutionInfoList>(at), set.nResolutionIndex, ChildOr(node, "nResolutionIndex"), "nResolutionIndex", -1, owner);
    Reference(ListOf<&M::aModeInfoList>(at), set.nModeIndex, ChildOr(node, "nModeIndex"), "nModeIndex", -1, owner);
    // anInkConfigIndexList is read by position, the other two lists by name.
    pugi::xml_node configList = node.first_child();
    if (configList) configList = configList.next_sibling();
    Targets& configs = ListOf<&M::aInkConfigInfoList>(at);
    for (int32_t i = 0; i < set.anInkConfigIndexList.GetSize(); ++i) {
      Reference(configs, set.anInkConfigIndexList[i], configList ? EntryOf(configList, static_cast<size_t>(i)) : node, "anInkConfigIndexList", i,
                owner);
    }
    const pugi::xml_node vcontrolList = ChildOr(node, "anVControlIndexList");
    Targets& vcontrols = ListOf<&M::aVControlPointList>(at);
    for (int32_t i = 0; i < set.anVControlIndexList.GetSize(); ++i) {
      Reference(vcontrols, set.anVControlIndexList[i], vcontrolList == node ? node : EntryOf(vcontrolList, static_cast<size_t>(i)),
                "anVControlIndexList", i, owner);
    }
    const pugi::xml_node patternList = ChildOr(node, "anFMPatternIndexList");
    Targets& patterns = ListOf<&M::aPatternInfoList>(at);
    for (int32_t i = 0; i < set.anFMPatternIndexList.GetSize(); ++i) {
      Reference(patterns, set.anFMPatternIndexList[i], patternList == node ? node : EntryOf(patternList, static_cast<size_t>(i)),
                "anFMPatternIndexList", i, owner);
    }
    const deviceseries::SeparationInfo* separation = separationIndex_.Find(set.nSeparationIndex);
    const pugi::xml_node screen = ChildOr(node, "screenOption");
    if (screen != node && set.eScreen != 8) {
      Add(screen, "dropped-screen-option",
          Label(at) + ": screenOption is read, but eScreen is " + std::to_string(set.eScreen) + ", not 8, so the next save does not write it again");
    }
    if (!separation) return;
    const int32_t channels = separation->anInputChannelInkIndexList.GetSize();
    const pugi::xml_node degrees = screen == node ? screen : ChildOr(screen, "flDegrees");
    size_t given = 0;
    if (degrees != screen) {
      for (pugi::xml_node child = degrees.first_child(); child; child = child.next_sibling()) ++given;
      if (given != static_cast<size_t>(channels)) {
        const std::string replaced = channels == 4   ? "30, 45, 90, 60"
                                     : channels == 6 ? "15, 45, 90, 75, 45, 45"
                                                     : std::string();
        Add(degrees, "replaced-screen-angles",
            Label(at) + ": flDegrees holds " + Plural(given, "angle", "angles") + " but SeparationInfo nSeparationIndex=" +
                std::to_string(set.nSeparationIndex) + " has " + Plural(static_cast<size_t>(channels), "input channel", "input channels") +
                (replaced.empty() ? "; the reader cuts or pads the angles to " + std::to_string(channels)
                                  : "; the reader replaces them with " + replaced));
      }
    }
    // The update keeps one calibration entry per input channel of the separation.
    const int32_t have = set.aCalibrationInfoList.GetSize();
    if (have > channels) {
      const pugi::xml_node list = ChildOr(node, "aCalibrationInfoList");
      Add(list == node ? node : EntryOf(list, static_cast<size_t>(channels)), "trimmed-calibration",
          Label(at) + ": " + Plural(static_cast<size_t>(have), "CalibrationInfo entry", "CalibrationInfo entries") +
              ", but SeparationInfo nSeparationIndex=" + std::to_string(set.nSeparationIndex) + " has " +
              Plural(static_cast<size_t>(channels), "input channel", "input channels") + "; the next update removes " +
              std::to_string(have - channels));
    }
  }

  void operator()(const deviceseries::QualityInfo& quality, const RecordVisit& at) {
    const pugi::xml_node node = Node(at);
    pugi::xml_node list = node.first_child();
    for (int step = 0; step < 2 && list; ++step) list = list.next_sibling();
    Targets& permissions = ListOf<&deviceseries::MediaInfo::aPermissionSetList>(at);
    for (int32_t i = 0; i < quality.anPermissionIndexList.GetSize(); ++i) {
      Reference(permissions, quality.anPermissionIndexList[i], list ? EntryOf(list, static_cast<size_t>(i)) : node, "anPermissionIndexList", i,
                Owner{at});
    }
  }

  // Where the permission set `p` of medium `m` is.
  pugi::xml_node PermissionSetNode(int32_t m, int32_t p) const {
    using M = DeviceSeriesModel;
    const pugi::xml_node mediumNode = EntryNode(walker_, root_, FieldOf<&M::aMediaInfoList>(deviceseries::TableOf<M>()), m);
    return EntryNode(walker_, mediumNode,
                     FieldOf<&deviceseries::MediaInfo::aPermissionSetList>(deviceseries::TableOf<deviceseries::MediaInfo>()), p);
  }

  std::string MediumLabel(int32_t m) const {
    const std::string& name = model_.aMediaInfoList[m].strMediaName[0];
    return name.empty() ? "MediaInfo " + std::to_string(m + 1) : "medium " + Quoted(name);
  }

  std::string PermissionSetLabel(int32_t m, int32_t p) const {
    return "PermissionSet nPermissionIndex=" + std::to_string(model_.aMediaInfoList[m].aPermissionSetList[p].nPermissionIndex) + " of " +
           MediumLabel(m);
  }

 private:
  // The records of one list that references name by index.
  struct Targets {
    const char* element = "";
    const char* indexName = "";
    std::string scope;  // " of medium ..." for the lists of a medium
    bool checked = true;
    std::unordered_set<int32_t> indices;
    // The position of the first record of each index.
    std::unordered_map<int32_t, int32_t> first;
    // Indices that more than one record has: the references that name them.
    std::unordered_map<int32_t, size_t> shared;
    // References that match no record, by the index they name: the serial number of the first
    // one's finding (0 when it is not kept) and how many name it.
    std::map<int32_t, std::pair<size_t, size_t>> dangling;
  };

  // A record that repeats an earlier record's index, reported once all references are counted.
  struct Duplicate {
    Targets* targets;
    int32_t value;
    pugi::xml_node node;
    std::string message;
  };

  // Returns the finding's serial number (see Findings).
  size_t Add(pugi::xml_node node, const char* rule, std::string message) {
    return findings_.push_back({node.offset_debug(), Rule(rule), std::move(message)});
  }

  // How messages name the record of `at`, as the document identifies it: by its index, a medium by
  // its English name, else by its position from 1; then the records holding it.
  static std::string Label(const RecordVisit& at) {
    const std::string element = at.table.element;
    const std::string key = at.KeyText();
    std::string label;
    if (at.HasIndexKey()) label = element + " " + at.table.key + "=" + key;
    else if (!key.empty()) label = (element == "MediaInfo" ? std::string("medium") : element) + " " + Quoted(key);
    else label = element + " " + std::to_string(at.position + 1);
    if (at.parent && at.parent->parent) label += " of " + Label(*at.parent);
    return label;
  }

  // Names the record of `at` in a finding, made into words only when there is one.
  struct Owner {
    const RecordVisit& at;
    std::string operator()() const { return Label(at); }
  };

  // The element of the record of `at`.
  pugi::xml_node Node(const RecordVisit& at) const {
    return at.parent ? EntryNode(walker_, Node(*at.parent), at.field, at.position) : root_;
  }

  // The records of the list `field` of the record `holder`, made when first asked for. A list read by
  // name is optional: when the document leaves it empty (an older one) there is nothing to resolve
  // references against.
  Targets& TargetsOf(const RecordVisit& holder, const Field* field) {
    std::unique_ptr<Targets>& targets = targets_[{holder.record, field}];
    if (!targets) {
      targets = std::make_unique<Targets>();
      const RecordTable& entries = *field->Entries();
      targets->element = entries.element;
      targets->indexName = entries.key ? entries.key : "index";
      targets->scope = holder.parent ? " of " + Label(holder) : std::string();
      targets->checked = field->section != Section::kNamed;
    }
    return *targets;
  }

  // The targets of the list `List` held by the record of `at` or the nearest record holding it.
  template <auto List> Targets& ListOf(const RecordVisit& at) {
    using Holder = deviceseries::RecordOf<List>;
    static const Field* const field = FieldOf<List>(deviceseries::TableOf<Holder>());
    const RecordVisit* holder = &at;
    while (holder->table.type != deviceseries::TypeKey<Holder>()) holder = holder->parent;
    return TargetsOf(*holder, field);
  }

  // Counts the record of `at` among the targets of its list when references name it by index; a
  // record that repeats an earlier one's index is a duplicate.
  void Index(const RecordVisit& at) {
    if (!at.parent || !at.HasIndexKey()) return;
    Targets& targets = TargetsOf(*at.parent, at.field);
    targets.checked = true;
    const int32_t value = at.KeyIndex();
    const auto placed = targets.first.emplace(value, at.position);
    if (placed.second) {
      targets.indices.insert(value);
      return;
    }
    targets.shared.emplace(value, 0);
    duplicates_.push_back({&targets, value, Node(at),
                           std::string(targets.element) + " " + std::to_string(at.position + 1) + " of " + at.field->name + targets.scope +
                               ": " + targets.indexName + " " + std::to_string(value) + " is also the index of " + targets.element + " " +
                               std::to_string(placed.first->second + 1) + "; this record is never found"});
  }

  // A reference to `targets` by `value`, held by the element `node` of the field `field` (entry
  // `entry` from 0 of a list or array, -1 for a single value) of the record `owner()` names.
  template <class Owner>
  void Reference(Targets& targets, int32_t value, pugi::xml_node node, const char* field, int32_t entry, const Owner& owner) {
    if (!targets.checked) return;
    if (targets.indices.count(value)) {
      if (!targets.shared.empty()) {
        const auto shared = targets.shared.find(value);
        if (shared != targets.shared.end()) ++shared->second;
      }
      return;
    }
    const auto found = targets.dangling.find(value);
    if (found != targets.dangling.end()) {
      ++found->second.second;
      return;
    }
    const std::string where = entry < 0 ? std::string(field) : std::string(field) + " entry " + std::to_string(entry + 1);
    const size_t serial = Add(node, "dangling-reference",
                              owner() + ": " + where + " is " + std::to_string(value) + ", which matches no " + targets.element + " " +
                                  targets.indexName + targets.scope);
    targets.dangling.emplace(value, std::make_pair(serial, size_t{1}));
  }

  template <size_t N, class Owner>
  void Slots(Targets& inks, const std::array<int32_t, N>& slots, pugi::xml_node record, const char* field, const Owner& owner) {
    const pugi::xml_node array = ChildOr(record, field);
    for (size_t slot = 0; slot < N; ++slot) {
      if (!deviceseries::HoldsInk(slots[slot])) continue;
      Reference(inks, slots[slot], array == record ? record : EntryOf(array, slot), field, static_cast<int32_t>(slot), owner);
    }
  }

  // The findings that wait for every reference: duplicates with the references they take, and the
  // counts of dangling references folded into the first.
  void Report() {
    for (const Duplicate& duplicate : duplicates_) {
      const size_t references = duplicate.targets->shared[duplicate.value];
      Add(duplicate.node, "duplicate-index",
          duplicate.message + (references > 0 ? ", and " + Plural(references, "reference", "references") + " to " +
                                                     std::to_string(duplicate.value) + (references == 1 ? " now matches" : " now match") +
                                                     " two records"
                                               : std::string()));
    }
    // By the serial number of the first reference's finding: the findings kept are fewer than the
    // references when a limit cuts them.
    std::unordered_map<size_t, std::string> further;
    for (const auto& [list, targets] : targets_) {
      for (const auto& entry : targets->dangling) {
        const size_t more = entry.second.second - 1;
        if (more == 0 || entry.second.first == 0) continue;
        further[entry.second.first] =
            " (nor " + Plural(more, "other reference", "other references") + " to " + std::to_string(entry.first) + " further on)";
      }
    }
    findings_.Extend(further);
  }

  const DeviceSeriesModel& model_;
  const Walker& walker_;
  pugi::xml_node root_;
  Findings& findings_;
  const deviceseries::SeparationIndex separationIndex_{model_.aSeparationInfoList};
  // By the record holding the list and the list's field.
  std::map<std::pair<const void*, const Field*>, std::unique_ptr<Targets>> targets_;
  std::vector<Duplicate> duplicates_;
  std::unordered_map<std::string, int32_t> englishNames_;
};

// ------------------------------------------------------------------------------------------------
// The reader's own errors, in the format's words.

std::string FormatWords(std::string message) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"XMLIO reader reports lexically conforming but invalid structured xml file", "the root element is not DeviceSeries"},
      {"DeviceSeriesIO: Lacking version attribute", "DeviceSeries has no strVersion attribute"},
      {"decodeEscapedString(): unrecognized escape sequence", "escaped text holds a backslash not followed by x"},
      {"decodeEscapedString(): invalid source string", "escaped text ends within an escape (a backslash needs x and two hex digits)"},
      {"DeviceSeriesIO: ", ""},
      {"DeviceSeriesIO2: ", ""},
  };
  for (const auto& words : kWords) {
    const size_t at = message.find(words.first);
    if (at != std::string::npos) message.replace(at, std::strlen(words.first), words.second);
  }
  return message;
}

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

const std::vector<LintRule>& LintRules() { return kRules; }

const LintRule* FindLintRule(const std::string& id) {
  for (const LintRule& rule : kRules) {
    if (id == rule.id) return &rule;
  }
  return nullptr;
}

void WalkElements(pugi::xml_node root, const std::function<void(const WalkFinding&)>& each) {
  if (!root) return;
  Findings counted([&each](const Placed& finding) { each({finding.rule->id, finding.offset}); });
  Walker walker(counted);
  walker.Walk(root);
}

std::vector<LintFinding> LintFile(const std::string& path, const std::filesystem::path* profilesDir, ProfileTally* profiles,
                                  const LintScope& scope) {
  std::vector<LintFinding> out;
  HeldReader reader(path);
  DeviceSeriesModel model;
  const bool read = reader.Read(model);
  LintFinding readerError;
  if (!read) {
    readerError.file = path;
    readerError.rule = "unreadable";
    PlaceReaderError(path, reader.LastError().empty() ? "cannot be read" : reader.LastError(), readerError);
    readerError.message = FormatWords(readerError.message);
  }
  const pugi::xml_document* document = reader.Held();
  const pugi::xml_node root = document ? document->child(reader.RootElementName()) : pugi::xml_node();
  // An error of the reader without a place of its own (a root of another name, a root without its
  // version) belongs to the document's first element.
  const pugi::xml_node first = document ? document->document_element() : pugi::xml_node();
  if (!read && readerError.line == 0 && first) {
    const std::vector<xmlio::TextPosition> at = xmlio::LocateOffsets(path, {first.offset_debug()});
    readerError.line = at[0].line;
    readerError.column = at[0].column;
  }
  if (!root) {
    if (!read) out.push_back(std::move(readerError));
    if (scope.leftOut) *scope.leftOut = {};
    return out;
  }

  Findings placed(scope);
  Walker walker(placed);
  walker.Walk(root);
  // The walk names a missing child or a bad escape, the faults it shares with the reader, better
  // than the reader does; any other reason of the reader's is a mistake of its own.
  const bool walked = readerError.message.find("missing element") != std::string::npos ||
                      readerError.message.find("escaped text") != std::string::npos;
  if (!read && !(walker.errors && walked)) out.push_back(std::move(readerError));
  const Glance glance = GlanceAt(path);
  std::string text;
  if ((glance.markup || glance.beyondAscii) && ReadWhole(path, text)) {
    if (glance.markup) CommentFindings(text, placed);
    if (glance.beyondAscii) EncodingFindings(text, glance.declared, placed);
  }
  if (read) {
    ModelChecks checks(model, walker, root, placed);
    checks.Run();
    if (profilesDir) {
      for (const dsrprofiles::PermissionSetFinding& finding : dsrprofiles::CheckDescriptionProfiles(model, *profilesDir)) {
        if (profiles && finding.finding.problem == dsrprofiles::Problem::Missing) ++profiles->missing;
        placed.push_back({ChildOr(checks.PermissionSetNode(finding.media, finding.permissionSet), "strPrinterProfile").offset_debug(),
                          Rule(finding.finding.severity == dsrprofiles::Severity::Error ? "profile" : "profile-advice"),
                          checks.PermissionSetLabel(finding.media, finding.permissionSet) + ": " + finding.finding.message});
      }
      if (profiles) {
        deviceseries::VisitRecords(model, [profiles](const deviceseries::PermissionSet& set, const RecordVisit&) {
          if (!set.strPrinterProfile.empty()) ++profiles->named;
        });
      }
    }
  }

  std::vector<Placed> kept = placed.Take();
  LintLeftOut leftOut = placed.LeftOut();
  std::vector<ptrdiff_t> offsets;
  offsets.reserve(kept.size());
  for (const Placed& finding : kept) offsets.push_back(finding.offset);
  const std::vector<xmlio::TextPosition> positions = xmlio::LocateOffsets(path, offsets);
  for (size_t i = 0; i < kept.size(); ++i) {
    out.push_back({path, positions[i].line, positions[i].column, kept[i].rule->severity, kept[i].rule->id, std::move(kept[i].message)});
  }
  std::stable_sort(out.begin(), out.end(), [](const LintFinding& a, const LintFinding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // The reader's own error came besides the walk's findings: the limit holds for all of them.
  size_t others = 0;
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const LintFinding& finding) {
                             if (finding.rule == "profile") return false;
                             const LintRule* rule = FindLintRule(finding.rule);
                             const size_t at = static_cast<size_t>(rule - kRules.data());
                             if (!scope.enabled.empty() && !(at < scope.enabled.size() && scope.enabled[at])) return true;
                             if (others++ < scope.maxFindings) return false;
                             ++(finding.severity == kError ? leftOut.errors : leftOut.warnings);
                             return true;
                           }),
            out.end());
  if (scope.leftOut) *scope.leftOut = leftOut;
  return out;
}

}  // namespace dsrtool
