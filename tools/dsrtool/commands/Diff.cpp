// dsrtool diff: what two documents mean differently.
#include "tools/dsrtool/commands/Command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>

#include "tools/dsrtool/ChangePages.h"
#include "tools/dsrtool/DocumentDiff.h"
#include "tools/dsrtool/Lint.h"
#include "xmlio/Dom.h"

namespace dsrtool::commands {
namespace {

// What a document says that the reader ignores or reads otherwise than written, as lint's walk of
// its elements finds it: counted by kind, and the first place.
struct IgnoredContent {
  size_t elements = 0;  // unknown-element, unknown-language, repeated-element
  size_t texts = 0;     // stray-text
  size_t attributes = 0;  // ignored-attribute
  size_t values = 0;    // not-a-number, not-a-boolean, out-of-range, truncated-value
  std::string first;    // NAME:LINE:COLUMN of the first
};

IgnoredContent FindIgnoredContent(const dsrtool::HeldReader& io, const std::string& path, const std::string* contents) {
  IgnoredContent found;
  const pugi::xml_document* document = io.Held();
  if (!document) return found;
  ptrdiff_t first = -1;
  dsrtool::WalkElements(document->child(io.RootElementName()), [&found, &first](const dsrtool::WalkFinding& finding) {
    const std::string_view rule = finding.rule;
    size_t* count = rule == "unknown-element" || rule == "unknown-language" || rule == "repeated-element" ? &found.elements
                    : rule == "stray-text"                                                                 ? &found.texts
                    : rule == "ignored-attribute"                                                          ? &found.attributes
                    : rule == "not-a-number" || rule == "not-a-boolean" || rule == "out-of-range" || rule == "truncated-value"
                        ? &found.values
                        : nullptr;
    if (!count) return;
    ++*count;
    if (finding.offset >= 0 && (first < 0 || finding.offset < first)) first = finding.offset;
  });
  if (first >= 0) {
    found.first = contents ? xmlio::DescribeOffsetInBuffer(SourceName(path), *contents, first) : xmlio::DescribeOffset(path, first);
  }
  return found;
}

// One line for standard error about what `side` holds that the reader ignores or reads otherwise,
// or nothing: "B: 2 elements the reader ignores, first at x.dsr:1201:5 (dsrtool lint says more)".
std::string IgnoredContentNote(const char* side, const IgnoredContent& found) {
  const auto counted = [](size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  std::string what;
  const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (found.elements) add(counted(found.elements, "element the reader ignores", "elements the reader ignores"));
  if (found.texts) add(counted(found.texts, "text the reader ignores", "texts the reader ignores"));
  if (found.attributes) add(counted(found.attributes, "attribute the reader ignores", "attributes the reader ignores"));
  if (found.values) {
    add(counted(found.values, "value the reader reads otherwise than written", "values the reader reads otherwise than written"));
  }
  if (what.empty()) return {};
  return std::string(side) + ": " + what + ", first at " + found.first + " (dsrtool lint says more)";
}

// Reads `path` as the installer does and writes it again into `written`, as the library's writer
// writes it, which is what diff compares. The model is released before returning; only the text is
// kept. `ignored`, when given, receives what the document holds that the reader ignores.
bool WrittenDocument(const std::string& path, std::string& written, std::vector<std::string>* mediaNames = nullptr,
                     IgnoredContent* ignored = nullptr) {
  DeviceSeriesModel model;
  int32_t version = 0;
  {
    dsrtool::HeldReader io(SourceName(path));
    std::shared_ptr<const std::string> stream;
    if (!ReadModel(path, io, model, &version, &stream)) return false;
    if (ignored) *ignored = FindIgnoredContent(io, path, stream.get());
  }
  if (mediaNames) {
    for (int32_t i = 0; i < model.aMediaInfoList.GetSize(); ++i) mediaNames->push_back(model.aMediaInfoList[i].strMediaName[0]);
  }
  DeviceSeriesIO2 io(path);
  xmlio::StringSink sink;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(std::filesystem::u8path(path), error);
  if (!error) sink.text.reserve(static_cast<size_t>(bytes + bytes / 8));
  if (!io.SaveTo(sink, model, xmlio::FormatVersionNumber(version))) {
    Fail(SourceName(path), io.LastError());
    return false;
  }
  written = std::move(sink.text);
  return true;
}

// Says on standard error, after the changes, what either side holds that the reader ignores: the
// comparison of meaning cannot show an edit there.
void NoteIgnoredContent(const IgnoredContent& before, const IgnoredContent& after) {
  std::fflush(stdout);
  for (const std::string& note : {IgnoredContentNote("A", before), IgnoredContentNote("B", after)}) {
    if (!note.empty()) std::fprintf(stderr, "%s\n", OneLine(note).c_str());
  }
}

// One difference as a line: "changed PATH: OLD -> NEW", "added PATH[: NEW]", "removed PATH[: OLD]".
std::string DifferenceInWords(const dsrtool::Change& change) {
  std::string line = std::string(dsrtool::KindName(change.kind)) + " " + Unambiguous(change.path);
  switch (change.kind) {
    case dsrtool::Change::Kind::kChanged:
    case dsrtool::Change::Kind::kMoved: line += ": " + ShownValue(change.oldValue) + " -> " + ShownValue(change.newValue); break;
    case dsrtool::Change::Kind::kAdded: if (change.newValue) line += ": " + ShownValue(change.newValue); break;
    case dsrtool::Change::Kind::kRemoved: if (change.oldValue) line += ": " + ShownValue(change.oldValue); break;
  }
  return line + "\n";
}

std::string DifferenceInJson(const dsrtool::Change& change) {
  return OneLineJson({{"path", JsonText(change.path)},
                      {"change", dsrtool::KindName(change.kind)},
                      {"old", JsonTextOrNull(change.oldValue)},
                      {"new", JsonTextOrNull(change.newValue)}});
}

// The media present in both lists (by English name; the n-th of a repeated name with the n-th) whose
// place among the others changed, as "moved" changes from the position in `before` to the one in
// `after` (as `media` numbers them). The RIP lists media in document order, so the order means
// something, but one medium inserted or taken out shifts every later one without moving it: the
// media kept in order are a longest run common to both lists, as a line diff keeps lines, and
// only the others moved.
std::vector<dsrtool::Change> MovedMedia(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::map<std::pair<std::string, size_t>, size_t> positionAfter;
  std::map<std::string, size_t> seen, countBefore, countAfter;
  for (const std::string& name : before) ++countBefore[name];
  for (size_t j = 0; j < after.size(); ++j) positionAfter[{after[j], seen[after[j]]++}] = j, ++countAfter[after[j]];
  seen.clear();
  // For each medium of `before` found in `after`: its position there.
  std::vector<std::pair<size_t, size_t>> common;  // (position before, position after)
  std::vector<size_t> occurrence(before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    occurrence[i] = seen[before[i]]++;
    const auto found = positionAfter.find({before[i], occurrence[i]});
    if (found != positionAfter.end()) common.emplace_back(i, found->second);
  }
  // The longest run whose positions after rise: patience sorting, O(n log n).
  std::vector<size_t> tails, previous(common.size(), SIZE_MAX), tailIndex;
  for (size_t k = 0; k < common.size(); ++k) {
    const size_t value = common[k].second;
    const size_t place = static_cast<size_t>(std::lower_bound(tails.begin(), tails.end(), value) - tails.begin());
    if (place > 0) previous[k] = tailIndex[place - 1];
    if (place == tails.size()) {
      tails.push_back(value);
      tailIndex.push_back(k);
    } else {
      tails[place] = value;
      tailIndex[place] = k;
    }
  }
  std::vector<bool> kept(common.size(), false);
  for (size_t k = tailIndex.empty() ? SIZE_MAX : tailIndex.back(); k != SIZE_MAX; k = previous[k]) kept[k] = true;
  std::vector<dsrtool::Change> moved;
  for (size_t k = 0; k < common.size(); ++k) {
    if (kept[k]) continue;
    const std::string& name = before[common[k].first];
    std::string path = "aMediaInfoList/MediaInfo[English=\"" + name + "\"]";
    if (std::max(countBefore[name], countAfter[name]) > 1) path += "[" + std::to_string(occurrence[common[k].first] + 1) + "]";
    moved.push_back({path, dsrtool::Change::Kind::kMoved, std::to_string(common[k].first), std::to_string(common[k].second)});
  }
  return moved;
}

// The record kind a change belongs to, for --stat: the element of the list entry at the top of its
// path (MediaInfo, InkInfo, ...), the record field of the root it lies in (commandSet), or
// DeviceSeries for the root's own values and its version.
std::string RecordKind(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return "DeviceSeries";
  const std::string first = path.substr(0, slash);
  const bool list = first.size() > 5 && first[0] == 'a' && first.compare(first.size() - 4, 4, "List") == 0;
  if (!list) return first;
  const std::string second = path.substr(slash + 1);
  return second.substr(0, second.find_first_of("[/"));
}

// Counts of the changes of one record kind, by kind of change.
struct KindTally {
  std::string kind;
  size_t counts[4] = {0, 0, 0, 0};  // added, removed, changed, moved
};

size_t TallyIndex(dsrtool::Change::Kind kind) {
  switch (kind) {
    case dsrtool::Change::Kind::kAdded: return 0;
    case dsrtool::Change::Kind::kRemoved: return 1;
    case dsrtool::Change::Kind::kChanged: return 2;
    case dsrtool::Change::Kind::kMoved: return 3;
  }
  return 2;
}

std::string StatInWords(const std::vector<KindTally>& tallies, size_t total) {
  static const char* const kNames[] = {"added", "removed", "changed", "moved"};
  size_t width = 0;
  for (const KindTally& tally : tallies) width = std::max(width, tally.kind.size());
  std::string out;
  for (const KindTally& tally : tallies) {
    std::string counts;
    for (size_t i = 0; i < 4; ++i) {
      if (tally.counts[i] > 0) counts += (counts.empty() ? "" : ", ") + std::to_string(tally.counts[i]) + " " + kNames[i];
    }
    out += " " + tally.kind + std::string(width - tally.kind.size(), ' ') + " | " + counts + "\n";
  }
  return out + " " + std::to_string(total) + (total == 1 ? " change" : " changes") + " in " + std::to_string(tallies.size()) +
         (tallies.size() == 1 ? " record kind\n" : " record kinds\n");
}

std::string StatInJson(const std::vector<KindTally>& tallies) {
  std::string out = "[";
  for (size_t t = 0; t < tallies.size(); ++t) {
    const KindTally& tally = tallies[t];
    out += std::string(t ? ",\n" : "\n") + OneLineJson({{"kind", JsonText(tally.kind)},
                                                          {"added", tally.counts[0]},
                                                          {"removed", tally.counts[1]},
                                                          {"changed", tally.counts[2]},
                                                          {"moved", tally.counts[3]}});
  }
  return out + (tallies.empty() ? "]\n" : "\n]\n");
}

// A line of the text output in the colour of its kind of change (ANSI escapes).
std::string Coloured(const dsrtool::Change& change, const std::string& line) {
  const char* colour = "";
  switch (change.kind) {
    case dsrtool::Change::Kind::kAdded: colour = "\033[32m"; break;    // green
    case dsrtool::Change::Kind::kRemoved: colour = "\033[31m"; break;  // red
    case dsrtool::Change::Kind::kChanged: colour = "\033[33m"; break;  // yellow
    case dsrtool::Change::Kind::kMoved: colour = "\033[36m"; break;    // cyan
  }
  return colour + line.substr(0, line.size() - 1) + "\033[0m\n";
}

// The difference in meaning of two documents, as diff(1) exits: 0 the same, 1 different, 2 trouble.
// Each document is read, written again into memory and released before the next is read, so only
// the two written texts are held at once; the differences are printed as they are found.
int Diff(const std::string& before, const std::string& after, bool json, bool stat) {
  std::string a, b;
  std::vector<std::string> mediaBefore, mediaAfter;
  IgnoredContent ignoredBefore, ignoredAfter;
  if (!WrittenDocument(before, a, &mediaBefore, &ignoredBefore) || !WrittenDocument(after, b, &mediaAfter, &ignoredAfter)) {
    return kUsageError;
  }
  // Colour only where a person reads it, and never when NO_COLOR asks for none.
  const char* noColour = std::getenv("NO_COLOR");
  const bool colour = !json && !stat && dsrtool::StandardOutputIsTerminal() && !(noColour && *noColour) &&
                      dsrtool::EnableTerminalColour();
  BufferedOutput out;
  size_t count = 0;
  std::vector<KindTally> tallies;
  const auto report = [&](const dsrtool::Change& change) {
    ++count;
    if (stat) {
      const std::string kind = RecordKind(change.path);
      auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const KindTally& t) { return t.kind == kind; });
      if (tally == tallies.end()) tally = tallies.insert(tallies.end(), KindTally{kind});
      ++tally->counts[TallyIndex(change.kind)];
    } else if (json) {
      out.Add(std::string(count > 1 ? ",\n" : "\n") + DifferenceInJson(change));
    } else {
      out.Add(colour ? Coloured(change, DifferenceInWords(change)) : DifferenceInWords(change));
    }
  };
  if (json && !stat) out.Add("[");
  try {
    const dsrtool::ProgressLine progress("comparing", a.size() + b.size());
    dsrtool::DiffWrittenDocuments(a, b, report);
    for (const dsrtool::Change& change : MovedMedia(mediaBefore, mediaAfter)) report(change);
  } catch (const std::exception& error) {
    // The texts come from the writer: this is a fault of the comparison, not of the documents.
    out.Flush();
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    Fail(before, memory ? std::string("out of memory while comparing the documents") : std::string("cannot compare: ") + error.what());
    return kUsageError;
  }
  if (stat) out.Add(json ? StatInJson(tallies) : count ? StatInWords(tallies, count) : std::string());
  else if (json) out.Add(count ? "\n]\n" : "]\n");
  if (!out.Flush()) {
    Fail("standard output", "cannot write");
    return kUsageError;
  }
  NoteIgnoredContent(ignoredBefore, ignoredAfter);
  return count == 0 ? kSuccess : kFailure;
}

// diff --html: the differences as one page on standard output; exits as diff does.
int DiffPage(const std::string& before, const std::string& after) {
  std::string a, b;
  IgnoredContent ignoredBefore, ignoredAfter;
  if (!WrittenDocument(before, a, nullptr, &ignoredBefore) || !WrittenDocument(after, b, nullptr, &ignoredAfter)) return kUsageError;
  std::vector<dsrtool::Change> changes;
  try {
    changes = dsrtool::DiffWrittenDocuments(a, b);
  } catch (const std::exception& error) {
    Fail(before, std::string("cannot compare: ") + error.what());
    return kUsageError;
  }
  if (!WriteStandardOutput(dsrtool::DiffPage(SourceName(before), SourceName(after), changes))) {
    Fail("standard output", "cannot write");
    return kUsageError;
  }
  NoteIgnoredContent(ignoredBefore, ignoredAfter);
  return changes.empty() ? kSuccess : kFailure;
}

}  // namespace

extern const Subcommand kDiff = {"diff", "dsrtool diff A B [--stat] [--json|--html]",
    "What A and B mean differently: version, records by their index, media by English name and place",
    [](CLI::App& command, Arguments& arguments) {
      command.add_option("A", arguments.before, "device description document")->required();
      command.add_option("B", arguments.after, "device description document")->required();
      command.add_flag("--stat", arguments.stat, "count the changes per record kind instead of listing them");
      AddJson(command, arguments, "one JSON array of {path, change, old, new} (with --stat: of {kind, added, removed, changed, moved})");
      command.add_flag("--html", arguments.html, "one HTML page: the changes by record, old -> new, additions and removals highlighted");
    },
    [](Arguments& arguments) {
      if (arguments.json && arguments.html) return std::string("--json and --html exclude each other");
      if (arguments.stat && arguments.html) return std::string("--stat and --html exclude each other");
      return StandardInputOnce({arguments.before, arguments.after});
    },
    [](Arguments& arguments) {
      return arguments.html ? DiffPage(arguments.before, arguments.after)
                            : Diff(arguments.before, arguments.after, arguments.json, arguments.stat);
    }};

}  // namespace dsrtool::commands
