#include "tools/dsrtool/DocumentDiff.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/RecordTable.h"

#include "xmlio/Utf16.h"

namespace dsrtool {
namespace {

// One element of a written document, as views into its text. The writer's output is plain: no
// comments, no whitespace between elements, and an element holds either text or elements.
struct Node {
  std::string_view whole;       // from '<' to the end of its end tag
  std::string_view name;
  std::string_view attributes;  // what stands between the name and the end of the start tag
  std::string_view content;     // between the start and the end tag; empty for <name/>

  bool HasChildren() const { return !content.empty() && content.front() == '<'; }
};

[[noreturn]] void NotWritten(const char* what) {
  throw std::runtime_error(std::string("not a written document: ") + what);
}

// The end of the tag that starts at `text[pos]` ('<'): the offset just past its '>', with quoted
// attribute values skipped.
size_t TagEnd(std::string_view text, size_t pos) {
  char quote = 0;
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  NotWritten("a tag does not end");
}

// The element whose start tag begins at `text[pos]`.
Node ElementAt(std::string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != '<' || pos + 1 >= text.size() || text[pos + 1] == '/') NotWritten("no element where one was expected");
  const size_t startEnd = TagEnd(text, pos);
  size_t nameEnd = pos + 1;
  while (nameEnd < startEnd && text[nameEnd] != ' ' && text[nameEnd] != '/' && text[nameEnd] != '>') ++nameEnd;
  Node node;
  node.name = text.substr(pos + 1, nameEnd - pos - 1);
  const bool empty = text[startEnd - 2] == '/';
  node.attributes = text.substr(nameEnd, startEnd - (empty ? 2 : 1) - nameEnd);
  if (empty) {
    node.whole = text.substr(pos, startEnd - pos);
    return node;
  }
  // Find the matching end tag: every start tag in between opens one more level.
  size_t depth = 1;
  size_t at = startEnd;
  while (true) {
    const size_t open = text.find('<', at);
    if (open == std::string_view::npos || open + 1 >= text.size()) NotWritten("an element does not end");
    const size_t end = TagEnd(text, open);
    if (text[open + 1] == '/') {
      if (--depth == 0) {
        node.content = text.substr(startEnd, open - startEnd);
        node.whole = text.substr(pos, end - pos);
        return node;
      }
    } else if (text[end - 2] != '/' && text[open + 1] != '?' && text[open + 1] != '!') {
      ++depth;
    }
    at = end;
  }
}

std::vector<Node> Children(const Node& parent) {
  std::vector<Node> children;
  if (!parent.HasChildren()) return children;
  for (size_t at = 0; at < parent.content.size();) {
    children.push_back(ElementAt(parent.content, at));
    at += children.back().whole.size();
  }
  return children;
}

// The text of character data as written: the predefined entities and character references
// replaced by what they stand for.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(';', i);
    if (end == std::string_view::npos) NotWritten("an entity does not end");
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    if (entity == "amp") out.push_back('&');
    else if (entity == "lt") out.push_back('<');
    else if (entity == "gt") out.push_back('>');
    else if (entity == "quot") out.push_back('"');
    else if (entity == "apos") out.push_back('\'');
    else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      const std::string digits(entity.substr(hex ? 2 : 1));
      xmlio::AppendUtf8(static_cast<char32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)), out);
    } else {
      NotWritten("an unknown entity");
    }
    i = end;
  }
  return out;
}

// The attributes of a start tag as name and (still escaped) value, in order.
std::vector<std::pair<std::string_view, std::string_view>> Attributes(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  size_t i = 0;
  while (true) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t equals = text.find('=', i);
    if (equals == std::string_view::npos || equals + 1 >= text.size()) break;
    const char quote = text[equals + 1];
    const size_t close = text.find(quote, equals + 2);
    if (close == std::string_view::npos) NotWritten("an attribute does not end");
    attributes.emplace_back(text.substr(i, equals - i), text.substr(equals + 2, close - equals - 2));
    i = close + 1;
  }
  return attributes;
}

std::string Join(const std::string& prefix, std::string_view segment) {
  return prefix.empty() ? std::string(segment) : prefix + "/" + std::string(segment);
}

// The table of the records of each element name that is a list entry and has a key
// (RecordTable::key): the records of one name are told apart among their siblings by it.
const std::unordered_map<std::string_view, const deviceseries::RecordTable*>& KeyedTables() {
  static const std::unordered_map<std::string_view, const deviceseries::RecordTable*> keys = [] {
    std::unordered_map<std::string_view, const deviceseries::RecordTable*> map;
    std::vector<const deviceseries::RecordTable*> pending{&deviceseries::TableOf<deviceseries::DeviceSeriesModel>()};
    std::unordered_set<const deviceseries::RecordTable*> seen;
    while (!pending.empty()) {
      const deviceseries::RecordTable* table = pending.back();
      pending.pop_back();
      if (!seen.insert(table).second) continue;
      for (const deviceseries::Field& field : *table) {
        const deviceseries::RecordTable* nested = field.Entries();
        if (!nested) continue;
        pending.push_back(nested);
        if (field.shape.kind == deviceseries::ValueKind::kRecord || field.shape.entryName || !nested->key) continue;
        map.emplace(nested->element, nested);
      }
    }
    return map;
  }();
  return keys;
}

class Differ {
 public:
  explicit Differ(const std::function<void(const Change&)>& report) : report_(report) {}

  void Compare(const std::string& path, const Node& before, const Node& after) {
    if (before.whole == after.whole) return;
    if (before.attributes != after.attributes) CompareAttributes(path, before, after);
    const bool beforeHolds = before.HasChildren(), afterHolds = after.HasChildren();
    if (!beforeHolds && !afterHolds) {
      if (before.content != after.content) {
        Emit({path, Change::Kind::kChanged, Unescape(before.content), Unescape(after.content)});
      }
      return;
    }
    if (beforeHolds != afterHolds && (!before.content.empty() && !after.content.empty())) {
      // Text on one side, elements on the other: the writer never does this for one field.
      Emit({path, Change::Kind::kChanged, Value(before), Value(after)});
      return;
    }
    CompareChildren(path, Children(before), Children(after));
  }

 private:
  static std::optional<std::string> Value(const Node& node) {
    if (node.HasChildren()) return std::nullopt;
    return Unescape(node.content);
  }

  void CompareAttributes(const std::string& path, const Node& before, const Node& after) {
    const auto a = Attributes(before.attributes), b = Attributes(after.attributes);
    // The root's attributes (the version) are named alone.
    const auto attributePath = [&](std::string_view name) { return path.empty() ? std::string(name) : path + "/@" + std::string(name); };
    for (const auto& [name, value] : a) {
      bool found = false;
      for (const auto& [otherName, otherValue] : b) {
        if (otherName != name) continue;
        found = true;
        if (otherValue != value) Emit({attributePath(name), Change::Kind::kChanged, Unescape(value), Unescape(otherValue)});
        break;
      }
      if (!found) Emit({attributePath(name), Change::Kind::kRemoved, Unescape(value), std::nullopt});
    }
    for (const auto& [name, value] : b) {
      bool found = false;
      for (const auto& other : a) found = found || other.first == name;
      if (!found) Emit({attributePath(name), Change::Kind::kAdded, std::nullopt, Unescape(value)});
    }
  }

  // The key of one record, as it appears in a path, or empty when it has none: the text of its
  // table's key field, or for a localized name the text of the table's key language.
  static std::string Key(const Node& node, const deviceseries::RecordTable* table) {
    if (!table || !node.HasChildren()) return {};
    for (const Node& child : Children(node)) {
      if (child.name != table->key) continue;
      if (!table->keyLanguage) return child.HasChildren() ? std::string() : std::string(child.name) + "=" + Unescape(child.content);
      for (const Node& language : Children(child)) {
        if (language.name == table->keyLanguage && !language.HasChildren()) {
          return std::string(language.name) + "=\"" + Unescape(language.content) + "\"";
        }
      }
      return {};
    }
    return {};
  }

  void CompareChildren(const std::string& path, const std::vector<Node>& before, const std::vector<Node>& after) {
    // Siblings grouped by name, groups in order of first appearance (before's, then after's).
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, std::pair<std::vector<const Node*>, std::vector<const Node*>>> groups;
    for (const Node& node : before) {
      auto [it, fresh] = groups.try_emplace(node.name);
      if (fresh) names.push_back(node.name);
      it->second.first.push_back(&node);
    }
    for (const Node& node : after) {
      auto [it, fresh] = groups.try_emplace(node.name);
      if (fresh) names.push_back(node.name);
      it->second.second.push_back(&node);
    }
    for (const std::string_view name : names) {
      const auto& [a, b] = groups[name];
      CompareGroup(path, name, a, b);
    }
  }

  void CompareGroup(const std::string& path, std::string_view name, const std::vector<const Node*>& a, const std::vector<const Node*>& b) {
    // The siblings are told apart by their key when every one of them, on both sides, has one; a
    // key that occurs again gets its occurrence number.
    const auto keyed = KeyedTables().find(name);
    const deviceseries::RecordTable* keyTable = keyed == KeyedTables().end() ? nullptr : keyed->second;
    std::vector<std::string> keysA(a.size()), keysB(b.size());
    bool allKeyed = keyTable != nullptr;
    for (size_t i = 0; i < a.size() && allKeyed; ++i) allKeyed = !(keysA[i] = Key(*a[i], keyTable)).empty();
    for (size_t i = 0; i < b.size() && allKeyed; ++i) allKeyed = !(keysB[i] = Key(*b[i], keyTable)).empty();
    if (!allKeyed) {
      for (std::string& key : keysA) key.clear();
      for (std::string& key : keysB) key.clear();
    }
    std::unordered_map<std::string, std::pair<size_t, size_t>> counts;  // key: occurrences in a, in b
    for (const std::string& key : keysA) ++counts[key].first;
    for (const std::string& key : keysB) ++counts[key].second;

    const auto segment = [&](const std::string& key, size_t occurrence) {
      std::string text(name);
      const auto& [inA, inB] = counts[key];
      if (!key.empty()) text += "[" + key + "]";
      if (std::max(inA, inB) > 1) text += "[" + std::to_string(occurrence + 1) + "]";
      return Join(path, text);
    };

    // The n-th record with a key in `b`, for each key.
    std::unordered_map<std::string, std::vector<size_t>> inB;
    for (size_t i = 0; i < b.size(); ++i) inB[keysB[i]].push_back(i);
    std::vector<bool> matched(b.size(), false);
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < a.size(); ++i) {
      const size_t occurrence = seen[keysA[i]]++;
      const auto partners = inB.find(keysA[i]);
      if (partners != inB.end() && occurrence < partners->second.size()) {
        const size_t j = partners->second[occurrence];
        matched[j] = true;
        Compare(segment(keysA[i], occurrence), *a[i], *b[j]);
      } else {
        Emit({segment(keysA[i], occurrence), Change::Kind::kRemoved, Value(*a[i]), std::nullopt});
      }
    }
    std::unordered_map<std::string, size_t> seenB;
    for (size_t j = 0; j < b.size(); ++j) {
      const size_t occurrence = seenB[keysB[j]]++;
      if (!matched[j]) Emit({segment(keysB[j], occurrence), Change::Kind::kAdded, std::nullopt, Value(*b[j])});
    }
  }

  void Emit(Change&& change) { report_(change); }

  const std::function<void(const Change&)>& report_;
};

// The root element of a written document: after the declaration.
Node Root(std::string_view text) {
  size_t at = 0;
  if (text.substr(0, 2) == "<?") {
    at = text.find("?>");
    if (at == std::string_view::npos) NotWritten("the declaration does not end");
    at += 2;
  }
  while (at < text.size() && (text[at] == '\n' || text[at] == ' ' || text[at] == '\r' || text[at] == '\t')) ++at;
  return ElementAt(text, at);
}

}  // namespace

const char* KindName(Change::Kind kind) {
  switch (kind) {
    case Change::Kind::kAdded: return "added";
    case Change::Kind::kRemoved: return "removed";
    case Change::Kind::kChanged: return "changed";
    case Change::Kind::kMoved: return "moved";
  }
  return "changed";
}

void DiffWrittenDocuments(std::string_view before, std::string_view after, const std::function<void(const Change&)>& report) {
  Differ(report).Compare("", Root(before), Root(after));
}

std::vector<Change> DiffWrittenDocuments(std::string_view before, std::string_view after) {
  std::vector<Change> changes;
  DiffWrittenDocuments(before, after, [&changes](const Change& change) { changes.push_back(change); });
  return changes;
}

}  // namespace dsrtool
