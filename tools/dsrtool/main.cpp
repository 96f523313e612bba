// dsrtool: checks, compares, rewrites, merges and lists device description documents (.dsr).
//
// Exit statuses: 0 success (diff: the documents mean the same); 1 a document that does not read or a
// write that fails (diff: the documents differ; lint: a finding of severity error); 2 a usage error
// (diff: a document that does not read). Commands that take several files handle each and exit
// with the worst status.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"
#include "tools/dsrtool/ChangePages.h"
#include "tools/dsrtool/Datasheet.h"
#include "deviceseries/RecordTable.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "installer/FileOperations.h"
#ifdef _WIN32
#include "installer/Win32Platform.h"
#else
#include "installer/PosixPlatform.h"
#endif
#include "tools/dsrtool/DocumentDiff.h"
#include "tools/dsrtool/Json.h"
#include "tools/dsrtool/Lint.h"
#include "tools/dsrtool/Progress.h"
#include "tools/dsrtool/StandardOutput.h"
#include "tools/dsrtool/Utf8Arguments.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/FileSystem.h"
#include "xmlio/ReplacingFileSink.h"
#include "xmlio/TemporaryFiles.h"

namespace {

using deviceseries::DeviceSeriesModel;
using xmlio::DeviceSeriesIO2;
using xmlio::XmlWriter;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// What `-` means where a command writes a document, and where it reads one.
constexpr char kStandardOutput[] = "-";
constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "standard input";

// The name messages give the document read from `path`.
std::string SourceName(const std::string& path) { return path == kStandardInput ? kStandardInputName : path; }

// The text with its control characters written as \xHH, so that a message stays on one line
// whatever file name or element text it quotes.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    } else {
      line += c;
    }
  }
  return line;
}

// The text as OneLine writes it, with each backslash doubled as well, so that a name that holds the
// characters "\x0A" and a name that holds a line feed print differently: the form of the text
// output of media, diff and merge --report.
std::string Unambiguous(const std::string& text) {
  std::string doubled;
  doubled.reserve(text.size());
  for (const char c : text) {
    doubled += c;
    if (c == '\\') doubled += c;
  }
  return OneLine(doubled);
}

// Reports a failure as one line on stderr and gives the exit code 1. A reason that starts with the
// path already says where ("PATH:LINE:COLUMN: message") and is printed as it is.
int Fail(const std::string& path, const std::string& reason) {
  const bool placed = reason.compare(0, path.size() + 1, path + ":") == 0;
  std::cerr << OneLine("dsrtool: " + (placed ? reason : path + ": " + reason)) << "\n";
  return kFailure;
}

// True when `path` names something that is read as a stream rather than as a file: a pipe, a
// process substitution (/dev/fd/N), a device. Missing paths and folders are left to the reader,
// which names what is wrong with them.
bool IsStream(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(std::filesystem::u8path(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

// Reads `stream` to its end into `contents`. A stream cannot be read twice, so it is held whole in
// memory, as a file's bytes are once loaded; running out of memory throws std::bad_alloc.
bool ReadToEnd(std::istream& stream, std::string& contents) {
  std::vector<char> piece(1 << 20);
  while (stream.read(piece.data(), static_cast<std::streamsize>(piece.size())) || stream.gcount() > 0) {
    contents.append(piece.data(), static_cast<size_t>(stream.gcount()));
  }
  return !stream.bad();
}

// The bytes of standard input or of the stream at `path`, read whole; on failure prints the reason
// and returns null.
std::shared_ptr<const std::string> ReadStream(const std::string& path) {
  auto contents = std::make_shared<std::string>();
  const std::string name = SourceName(path);
  try {
    bool read = false;
    if (path == kStandardInput) {
      dsrtool::SetBinaryStandardInput();
      read = ReadToEnd(std::cin, *contents);
    } else {
      std::ifstream stream(std::filesystem::u8path(path), std::ios::binary);
      if (!stream) {
        Fail(name, "cannot be opened");
        return nullptr;
      }
      read = ReadToEnd(stream, *contents);
    }
    if (!read) {
      Fail(name, "cannot be read");
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    Fail(name, xmlio::kOutOfMemoryReading);
    return nullptr;
  }
  return contents;
}

// The size of the file at `path`, or 0 when it cannot be told.
uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
  return error ? 0 : static_cast<uint64_t>(size);
}

// io.Read(model), with a progress line for a large document (see Progress.h).
bool ReadWithProgress(DeviceSeriesIO2& io, DeviceSeriesModel& model, const std::string& name, uint64_t bytes) {
  const dsrtool::ProgressLine progress("reading " + OneLine(name), bytes);
  return io.Read(model);
}

// What a save of `model` is shown as: the bytes the model was read from stand for the work.
std::unique_ptr<dsrtool::ProgressLine> WritingProgress(const std::string& name, const DeviceSeriesModel& model) {
  return std::make_unique<dsrtool::ProgressLine>("writing " + OneLine(name), model.nSourceBytes);
}

// Reads `path` as the installer does; on failure prints the reason and returns false. `version`,
// when given, receives the document's version number. `-` is standard input; a pipe or another
// stream is read whole first (see IsStream).
bool ReadModel(const std::string& path, DeviceSeriesModel& model, int32_t* version = nullptr) {
  DeviceSeriesIO2 io(SourceName(path));
  uint64_t bytes = 0;
  if (path == kStandardInput || IsStream(path)) {
    std::shared_ptr<const std::string> contents = ReadStream(path);
    if (!contents) return false;
    bytes = contents->size();
    io.SetContents(std::move(contents));
  } else {
    bytes = FileSize(path);
  }
  if (ReadWithProgress(io, model, SourceName(path), bytes)) {
    if (version) *version = io.GetVersionNumber();
    return true;
  }
  Fail(SourceName(path), io.LastError().empty() ? "cannot be read" : io.LastError());
  return false;
}

// A usage error's message when standard input is named more than once among `paths` (it can be
// read only once), else empty.
std::string StandardInputOnce(const std::vector<std::string>& paths) {
  return std::count(paths.begin(), paths.end(), kStandardInput) > 1 ? "standard input (-) can be read only once" : "";
}

// Handles each file in turn; the exit status is the worst of them.
int ForEachFile(const std::vector<std::string>& files, const std::function<int(const std::string&)>& handle) {
  int worst = kSuccess;
  for (const std::string& file : files) worst = std::max(worst, handle(file));
  return worst;
}

// True when both paths name one existing file (also through other spellings or hard links).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error) && !error;
}

// True when `path` is a file that may not be written (the read-only attribute; on POSIX, no write
// permission for its owner). A rewrite in place leaves such a file alone unless forced, as the
// installer leaves a read-only description alone.
bool IsReadOnly(const std::string& path) {
  const xmlio::WriteTarget target = xmlio::SystemFileSystem().Inspect(path);
  return target.kind == xmlio::WriteTarget::Kind::kFile && target.readOnly;
}

// Refuses to rewrite a read-only `path` in place (the failure status, with the reason), unless
// `force`; kSuccess when the rewrite may go on.
int RefuseReadOnly(const std::string& path, bool force) {
  if (force || !IsReadOnly(path)) return kSuccess;
  return Fail(path, "it is read-only; left unchanged (--force replaces it all the same)");
}

bool WriteStandardOutput(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// Writes the document of `model` to standard output. It is made in memory first, so a document
// that cannot be written puts nothing out.
int SaveToStandardOutput(DeviceSeriesModel& model, std::string_view version, XmlWriter::Layout layout) {
  DeviceSeriesIO2 io(kStandardOutput);
  io.SetLayout(layout);
  xmlio::StringSink document;
  auto progress = WritingProgress("standard output", model);
  const bool saved = io.SaveTo(document, model, version.empty() ? io.StampedVersion(0) : std::string(version));
  progress.reset();
  if (!saved) {
    return Fail("standard output", io.LastError());
  }
  dsrtool::SetBinaryStandardOutput();
  return WriteStandardOutput(document.text) ? kSuccess : Fail("standard output", "cannot write");
}

int Check(const std::string& path) {
  DeviceSeriesModel model;
  return ReadModel(path, model) ? kSuccess : kFailure;
}

// Rewrites `input` into `output` (a path, or "-"). A path keeps the version of a document already
// there (the input's own, when rewriting in place); standard output gets the own version.
int Roundtrip(const std::string& input, const std::string& output, XmlWriter::Layout layout, bool inPlace, bool force) {
  if (inPlace && RefuseReadOnly(input, force) != kSuccess) return kFailure;
  DeviceSeriesModel model;
  // The parsed input is released before writing: only the model is kept.
  if (!ReadModel(input, model)) return kFailure;
  if (output == kStandardOutput) return SaveToStandardOutput(model, {}, layout);
  DeviceSeriesIO2 io(output);
  io.SetLayout(layout);
  auto progress = WritingProgress(output, model);
  const bool written = io.Write(model);
  progress.reset();
  if (!written) return Fail(output, io.LastError());
  return kSuccess;
}

// --------------------------------------------------------------------------------------------
// format

// The layout of a document is judged from this many bytes at its start.
constexpr size_t kLayoutShownWithin = 1 << 16;

// How a document's text is laid out: compact, or a line per element with an indentation unit and a
// line break.
struct TextLayout {
  bool indented = false;
  std::string unit = "  ";
  std::string lineBreak = "\n";
};

// The layout `text` is written in, judged from its first lines (kLayoutShownWithin bytes): a tag followed by a line break
// means one element a line (CR LF when the break is one), and the leading blanks of the first
// indented line are one level. A document without such a break is compact. A document in UTF-16 is
// taken for compact: it is written again in UTF-8 in any case.
TextLayout FoundLayout(std::string_view text) {
  TextLayout layout;
  // The first tag that ends a line; npos is the largest size_t.
  const size_t lineEnd = std::min(text.find(">\n"), text.find(">\r\n"));
  if (lineEnd == std::string_view::npos) return layout;
  layout.indented = true;
  layout.lineBreak = text[lineEnd + 1] == '\r' ? "\r\n" : "\n";
  layout.unit.clear();
  // The first line that starts with blanks before a tag gives the unit; none means no indentation.
  for (size_t at = text.find('\n', lineEnd); at != std::string_view::npos && at < kLayoutShownWithin; at = text.find('\n', at + 1)) {
    const size_t start = at + 1;
    const size_t end = text.find_first_not_of(" \t", start);
    if (end == std::string_view::npos) break;
    if (end > start && text[end] == '<') {
      layout.unit = std::string(text.substr(start, end - start));
      break;
    }
  }
  return layout;
}

// Writes `path` again in its own layout (or the one asked for), keeping the document's own version:
// to standard output, or onto the file itself with `inPlace`.
int Format(const std::string& path, const std::string& indent, bool crlf, bool inPlace, bool force) {
  if (inPlace && RefuseReadOnly(path, force) != kSuccess) return kFailure;
  const std::string name = SourceName(path);
  DeviceSeriesModel model;
  int32_t version = 0;
  TextLayout layout;
  uint64_t bytes = 0;
  {
    DeviceSeriesIO2 io(name);
    if (path == kStandardInput || IsStream(path)) {
      std::shared_ptr<const std::string> contents = ReadStream(path);
      if (!contents) return kFailure;
      layout = FoundLayout(*contents);
      bytes = contents->size();
      io.SetContents(std::move(contents));
    } else {
      bytes = FileSize(path);
    }
    if (!ReadWithProgress(io, model, name, bytes)) {
      return Fail(name, io.LastError().empty() ? "cannot be read" : io.LastError());
    }
    version = io.GetVersionNumber();
    if (path != kStandardInput && !IsStream(path)) {
      // The file has been read as a document; its first lines show its layout.
      std::string head(kLayoutShownWithin, '\0');
      std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
      file.read(&head[0], static_cast<std::streamsize>(head.size()));
      head.resize(static_cast<size_t>(file.gcount()));
      layout = FoundLayout(head);
    }
  }
  // Either option sets the whole layout, whatever the file's: one form for every input (git's
  // textconv needs that), two spaces and LF unless said otherwise.
  if (!indent.empty() || crlf) {
    layout.indented = true;
    layout.unit = indent == "tab" ? std::string("\t") : std::string(indent.empty() ? 2 : static_cast<size_t>(std::stoi(indent)), ' ');
    layout.lineBreak = crlf ? "\r\n" : "\n";
  }
  DeviceSeriesIO2 io(path);
  io.SetLayout(layout.indented ? XmlWriter::Layout::kIndented : XmlWriter::Layout::kCompact);
  io.SetIndentation(layout.unit, layout.lineBreak);
  const std::string stamped = io.StampedVersion(version);
  auto progress = WritingProgress(inPlace ? path : "standard output", model);
  xmlio::StringSink document;
  const bool saved = inPlace ? io.Save(model, stamped) : io.SaveTo(document, model, stamped);
  progress.reset();
  if (inPlace) return saved ? kSuccess : Fail(path, io.LastError());
  if (!saved) return Fail("standard output", io.LastError());
  dsrtool::SetBinaryStandardOutput();
  return WriteStandardOutput(document.text) ? kSuccess : Fail("standard output", "cannot write");
}

// --------------------------------------------------------------------------------------------
// merge

std::string ShownValue(const std::optional<std::string>& value) {
  if (!value) return "(none)";
  return value->empty() ? "\"\"" : Unambiguous(*value);
}


std::string Quoted(const std::string& text) { return "\"" + Unambiguous(text) + "\""; }
const char* Shown(bool visible) { return visible ? "visible" : "hidden"; }

// A field of an installed medium whose value the package's definition of that medium replaces.
// `path` is relative to the medium ("nDryTime", "aPermissionSetList/PermissionSet[nPermissionIndex=1]/...");
// a side without the field, or where it holds elements, has no value.
struct ReplacedValue {
  int32_t installedIndex;
  int32_t mediumIndex;
  dsrtool::Change change;  // old: installed, new: merged
};

// One medium as the writer writes it: the form in which two media are compared field by field.
std::string WrittenMedium(const deviceseries::MediaInfo& medium) {
  xmlio::StringSink sink;
  XmlWriter writer(sink);
  deviceseries::RecordIO<deviceseries::MediaInfo>::Write(writer, medium);
  writer.Finish();
  return std::move(sink.text);
}

// What the merge reports, seen from the user's side: besides the steps of the merge itself, the
// fields of each installed medium that the package's medium of that name replaces (its visibility
// aside, which is carried over). The merged medium is compared, not the package's document alone:
// a calibration list the trim shortens is lost as well. Throws what the writer throws.
std::vector<ReplacedValue> ReplacedValues(const DeviceSeriesModel& installed, const DeviceSeriesModel& merged,
                                          const deviceseries::MergeReport& report) {
  std::vector<ReplacedValue> replaced;
  for (const auto& kept : report.visibilityKept) {
    const std::string before = WrittenMedium(installed.aMediaInfoList[kept.installedIndex]);
    const std::string after = WrittenMedium(merged.aMediaInfoList[kept.packageIndex]);
    if (before == after) continue;
    dsrtool::DiffWrittenDocuments(before, after, [&](const dsrtool::Change& change) {
      if (change.path != "bVisibleMedia") replaced.push_back({kept.installedIndex, kept.packageIndex, change});
    });
  }
  return replaced;
}

// How the merge leaves each package medium that installed media match, in the package's list order.
struct MatchedMedium {
  int32_t mediumIndex;
  std::vector<int32_t> installedIndexes;  // in installed order; the last one's visibility stays
  bool documentVisible;                   // what the package's document gives it
  size_t replacedValues = 0;
};

std::vector<MatchedMedium> MatchedMedia(const deviceseries::MergeReport& report, const std::vector<ReplacedValue>& replaced) {
  std::vector<MatchedMedium> matched;
  std::vector<const deviceseries::MergeReport::VisibilityKept*> kept;
  for (const auto& entry : report.visibilityKept) kept.push_back(&entry);
  std::stable_sort(kept.begin(), kept.end(), [](const auto* a, const auto* b) { return a->packageIndex < b->packageIndex; });
  for (const auto* entry : kept) {
    if (matched.empty() || matched.back().mediumIndex != entry->packageIndex) matched.push_back({entry->packageIndex, {}, entry->documentVisible});
    matched.back().installedIndexes.push_back(entry->installedIndex);
  }
  for (const ReplacedValue& value : replaced) {
    for (MatchedMedium& medium : matched) {
      if (medium.mediumIndex == value.mediumIndex) ++medium.replacedValues;
    }
  }
  return matched;
}

std::string ListedIndexes(const std::vector<int32_t>& indexes) {
  std::string list;
  for (size_t i = 0; i < indexes.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == indexes.size() ? " and " : ", ") + std::to_string(indexes[i]);
  }
  return list;
}

// "OLD -> NEW" for a replaced value; a record only one side has is named as such.
std::string ReplacementInWords(const dsrtool::Change& change) {
  switch (change.kind) {
    case dsrtool::Change::Kind::kChanged:
    case dsrtool::Change::Kind::kMoved: return ShownValue(change.oldValue) + " -> " + ShownValue(change.newValue);
    case dsrtool::Change::Kind::kRemoved: return change.oldValue ? ShownValue(change.oldValue) + " -> (none)" : "only the installed medium has it";
    case dsrtool::Change::Kind::kAdded: return change.newValue ? "(none) -> " + ShownValue(change.newValue) : "only the package's medium has it";
  }
  return {};
}

// The merge report in words: one line per fact, each medium named by its English name and its
// position in the media list (as `media` lists it). What the user loses comes first: visibility
// that differs from the package's document, and values the package replaces; then what is carried
// over and trimmed; media the merge leaves as the package has them are counted (listed when
// `verbose`).
std::string ReportInWords(const DeviceSeriesModel& merged, const deviceseries::MergeReport& report,
                          const std::vector<ReplacedValue>& replaced, const std::string& version, bool verbose) {
  const std::vector<MatchedMedium> matched = MatchedMedia(report, replaced);
  const auto named = [&](int32_t mediumIndex) {
    return Quoted(merged.aMediaInfoList[mediumIndex].strMediaName[0]) + " (medium " + std::to_string(mediumIndex) + ")";
  };
  std::string changed;
  size_t changes = 0;
  for (const MatchedMedium& medium : matched) {
    const bool visible = merged.aMediaInfoList[medium.mediumIndex].bVisibleMedia;
    if (visible == medium.documentVisible) continue;
    ++changes;
    changed += "  " + named(medium.mediumIndex) + ": " + Shown(visible) + " as installed (the package's document has it " +
               Shown(medium.documentVisible) + ")";
    if (medium.installedIndexes.size() > 1) {
      changed += "; installed media " + ListedIndexes(medium.installedIndexes) + " have this name, the last one decides";
    }
    changed += "\n";
  }
  std::string out = "visibility changed: " + std::to_string(changes) + "\n" + changed;

  size_t losingMedia = 0;
  for (const MatchedMedium& medium : matched) losingMedia += medium.replacedValues > 0 ? 1 : 0;
  out += "values the package replaces: " + std::to_string(replaced.size()) + " in " + std::to_string(losingMedia) + " media\n";
  for (const ReplacedValue& value : replaced) {
    const bool several = std::count_if(report.visibilityKept.begin(), report.visibilityKept.end(),
                                       [&](const auto& kept) { return kept.packageIndex == value.mediumIndex; }) > 1;
    out += "  " + Quoted(merged.aMediaInfoList[value.mediumIndex].strMediaName[0]) + " (medium " + std::to_string(value.mediumIndex) +
           (several ? ", installed medium " + std::to_string(value.installedIndex) : std::string()) + "): " + Unambiguous(value.change.path) +
           ": " + ReplacementInWords(value.change) + "\n";
  }

  out += "media carried over: " + std::to_string(report.appended.size()) + "\n";
  for (const auto& appended : report.appended) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[appended.mergedIndex];
    out += "  " + Quoted(medium.strMediaName[0]) + ": installed medium " + std::to_string(appended.installedIndex) +
           " appended as medium " + std::to_string(appended.mergedIndex) + ", " + Shown(medium.bVisibleMedia) + "\n";
  }
  out += "calibration entries trimmed: " + std::to_string(report.trimmed.size()) + " permission sets\n";
  for (const auto& trimmed : report.trimmed) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[trimmed.mediumIndex];
    out += "  " + Quoted(medium.strMediaName[0]) + " (medium " + std::to_string(trimmed.mediumIndex) + "), permission set " +
           std::to_string(trimmed.permissionSetIndex) + " (nPermissionIndex " +
           std::to_string(medium.aPermissionSetList[trimmed.permissionSetIndex].nPermissionIndex) + "): " +
           std::to_string(trimmed.before) + " entries, " + std::to_string(trimmed.before - trimmed.after) + " removed, " +
           std::to_string(trimmed.after) + " kept for the separation's input channels\n";
  }

  std::string unchanged;
  size_t same = 0;
  for (const MatchedMedium& medium : matched) {
    const bool visible = merged.aMediaInfoList[medium.mediumIndex].bVisibleMedia;
    if (visible != medium.documentVisible || medium.replacedValues > 0) continue;
    ++same;
    if (verbose) unchanged += "  " + named(medium.mediumIndex) + ": " + Shown(visible) + ", as installed\n";
  }
  out += "installed media left as the package has them: " + std::to_string(same) +
         (same > 0 && !verbose ? " (--verbose lists them)" : "") + "\n" + unchanged;
  out += "version stamped: " + version + " (the package's)\n";
  return out;
}

std::string ReportInJson(const DeviceSeriesModel& installed, const DeviceSeriesModel& merged, const deviceseries::MergeReport& report,
                         const std::vector<ReplacedValue>& replaced, const std::string& version) {
  using dsrtool::JsonBool;
  using dsrtool::JsonString;
  std::string out = "{\"visibilityKept\": [";
  const char* separator = "";
  for (const auto& kept : report.visibilityKept) {
    out += std::string(separator) + "\n  {\"name\": " + JsonString(merged.aMediaInfoList[kept.packageIndex].strMediaName[0]) +
           ", \"installedIndex\": " + std::to_string(kept.installedIndex) +
           ", \"mediumIndex\": " + std::to_string(kept.packageIndex) +
           ", \"visible\": " + JsonBool(installed.aMediaInfoList[kept.installedIndex].bVisibleMedia) +
           ", \"packageVisible\": " + JsonBool(kept.documentVisible) + "}";
    separator = ",";
  }
  out += "],\n\"valuesReplaced\": [";
  separator = "";
  for (const ReplacedValue& value : replaced) {
    out += std::string(separator) + "\n  {\"name\": " + JsonString(merged.aMediaInfoList[value.mediumIndex].strMediaName[0]) +
           ", \"installedIndex\": " + std::to_string(value.installedIndex) + ", \"mediumIndex\": " + std::to_string(value.mediumIndex) +
           ", \"path\": " + JsonString(value.change.path) + ", \"installed\": " + dsrtool::JsonValue(value.change.oldValue) +
           ", \"package\": " + dsrtool::JsonValue(value.change.newValue) + "}";
    separator = ",";
  }
  out += "],\n\"carriedOver\": [";
  separator = "";
  for (const auto& appended : report.appended) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[appended.mergedIndex];
    out += std::string(separator) + "\n  {\"name\": " + JsonString(medium.strMediaName[0]) +
           ", \"installedIndex\": " + std::to_string(appended.installedIndex) +
           ", \"mediumIndex\": " + std::to_string(appended.mergedIndex) + ", \"visible\": " + JsonBool(medium.bVisibleMedia) + "}";
    separator = ",";
  }
  out += "],\n\"calibrationTrimmed\": [";
  separator = "";
  for (const auto& trimmed : report.trimmed) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[trimmed.mediumIndex];
    out += std::string(separator) + "\n  {\"name\": " + JsonString(medium.strMediaName[0]) +
           ", \"mediumIndex\": " + std::to_string(trimmed.mediumIndex) +
           ", \"permissionSetIndex\": " + std::to_string(trimmed.permissionSetIndex) +
           ", \"nPermissionIndex\": " + std::to_string(medium.aPermissionSetList[trimmed.permissionSetIndex].nPermissionIndex) +
           ", \"before\": " + std::to_string(trimmed.before) + ", \"after\": " + std::to_string(trimmed.after) + "}";
    separator = ",";
  }
  out += "],\n\"version\": " + JsonString(version) + "}\n";
  return out;
}

enum class ReportForm { kNone, kWords, kJson, kHtml };

// The installer's platform on the system dsrtool runs on: an in-place merge keeps its backup through
// the installer's own file routines on it.
#ifdef _WIN32
using SystemPlatform = installer::Win32Platform;
#else
using SystemPlatform = installer::PosixPlatform;
#endif

// Replaces `target` with the merged document as the installer's update replaces an installed
// description: the new document is complete on disk first; when it holds `target`'s own bytes
// nothing is replaced (a second run keeps the backup of the user's version); otherwise `target`'s
// bytes are kept in `target`.bak by the installer's copy (the backup is replaced only once the copy
// is complete, a read-only backup is not replaced), and only then is `target` replaced. When the
// backup cannot be written, `target` stays as it is.
int MergeInPlace(const std::string& target, DeviceSeriesModel& merged, const std::string& version, XmlWriter::Layout layout,
                 bool force) {
  SystemPlatform platform;
  DeviceSeriesIO2 io(target);
  io.SetLayout(layout);
  try {
    xmlio::ReplacingFileSink sink(xmlio::SystemFileSystem(), target, {{}, !force, {}});
    auto progress = WritingProgress(target, merged);
    const bool saved = io.SaveTo(sink, merged, version);
    progress.reset();
    if (!saved) return Fail(target, io.LastError());
    sink.Complete();
    if (installer::SameFileContents(platform, sink.TemporaryPath(), target)) return kSuccess;
    const std::string backup = target + installer::kBackupSuffix;
    if (!installer::CopyFileReplacing(platform, target, backup)) {
      return Fail(target, "the backup " + backup + " cannot be written; left unchanged");
    }
    sink.Commit();
  } catch (const xmlio::SaveError& error) {
    return Fail(target, error.what());
  }
  return kSuccess;
}

// What installing PACKAGE over INSTALLED gives: the package's document with the user's media carried
// over and the calibration lists trimmed, stamped with the package's version as the installer's save
// stamps it. Written to `output` (a path, "-", or nothing); the report, when asked for, follows a
// successful write on standard output.
int Merge(const std::string& installedPath, const std::string& packagePath, const std::string& output,
          XmlWriter::Layout layout, ReportForm reportForm, bool verbose, bool inPlace, bool force) {
  if (inPlace && RefuseReadOnly(installedPath, force) != kSuccess) return kFailure;
  DeviceSeriesModel installed;
  DeviceSeriesModel package;
  int32_t packageVersion = 0;
  if (!ReadModel(installedPath, installed) || !ReadModel(packagePath, package, &packageVersion)) return kFailure;
  deviceseries::MergeReport report;
  std::vector<ReplacedValue> replaced;
  try {
    const dsrtool::ProgressLine progress("merging", installed.nSourceBytes + package.nSourceBytes);
    deviceseries::MergeInstalledMedia(installed, package, reportForm == ReportForm::kNone ? nullptr : &report);
    if (reportForm != ReportForm::kNone) replaced = ReplacedValues(installed, package, report);
  } catch (const std::bad_alloc&) {
    return Fail(output.empty() ? packagePath : output, "out of memory while merging the documents");
  } catch (const std::exception& error) {
    return Fail(output.empty() ? packagePath : output, error.what());
  }
  DeviceSeriesIO2 io(output);
  io.SetLayout(layout);
  const std::string version = io.StampedVersion(packageVersion);
  if (output == kStandardOutput) {
    if (const int status = SaveToStandardOutput(package, version, layout); status != kSuccess) return status;
  } else if (inPlace) {
    if (const int status = MergeInPlace(output, package, version, layout, force); status != kSuccess) return status;
  } else if (!output.empty()) {
    auto progress = WritingProgress(output, package);
    const bool saved = io.Save(package, version);
    progress.reset();
    if (!saved) return Fail(output, io.LastError());
  }
  if (reportForm == ReportForm::kNone) return kSuccess;
  std::string text;
  try {
    text = reportForm == ReportForm::kHtml ? dsrtool::MergePage(SourceName(installedPath), SourceName(packagePath), installed, package, report, version)
           : reportForm == ReportForm::kJson ? ReportInJson(installed, package, report, replaced, version)
                                             : ReportInWords(package, report, replaced, version, verbose);
  } catch (const std::exception& error) {
    return Fail(packagePath, std::string("cannot report: ") + error.what());
  }
  return WriteStandardOutput(text) ? kSuccess : Fail("standard output", "cannot write");
}

// --------------------------------------------------------------------------------------------
// media and diff

// The media of `path`: "INDEX visible|hidden ENGLISH-NAME" lines, each after "PATH: " when
// `prefix`; or, for --json, one object per medium appended to `objects`.
int Media(const std::string& path, bool json, bool prefix, std::vector<std::string>& objects) {
  DeviceSeriesModel model;
  if (!ReadModel(path, model)) return kFailure;
  std::string out;
  for (int32_t i = 0; i < model.aMediaInfoList.GetSize(); ++i) {
    const deviceseries::MediaInfo& media = model.aMediaInfoList[i];
    if (!json) {
      out += (prefix ? OneLine(SourceName(path)) + ": " : std::string()) + std::to_string(i) + (media.bVisibleMedia ? " visible " : " hidden ") +
             Unambiguous(media.strMediaName[0]) + "\n";
      continue;
    }
    std::string names;
    for (int language = 0; language < xmlio::kLanguageCount; ++language) {
      names += std::string(language ? ", " : "") + dsrtool::JsonString(xmlio::LanguageName(language)) + ": " +
               dsrtool::JsonString(media.strMediaName[static_cast<size_t>(language)]);
    }
    objects.push_back("{\"file\": " + dsrtool::JsonString(SourceName(path)) + ", \"index\": " + std::to_string(i) +
                      ", \"visible\": " + dsrtool::JsonBool(media.bVisibleMedia) + ", \"name\": {" + names + "}}");
  }
  return WriteStandardOutput(out) ? kSuccess : Fail("standard output", "cannot write");
}

// A JSON array of the objects, one a line.
std::string JsonArray(const std::vector<std::string>& objects) {
  if (objects.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < objects.size(); ++i) out += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
  return out + "]\n";
}

// `path` read and written again as a save writes it, stamped with its own version: what diff
// compares. The model is released before returning; only the text is kept.
bool WrittenDocument(const std::string& path, std::string& written, std::vector<std::string>* mediaNames = nullptr) {
  DeviceSeriesModel model;
  int32_t version = 0;
  if (!ReadModel(path, model, &version)) return false;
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


// Collects standard output and writes it out in large pieces.
class BufferedOutput {
 public:
  void Add(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= (1u << 16)) Flush();
  }
  // False once a write has failed.
  bool Flush() {
    if (!buffer_.empty()) ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
    buffer_.clear();
    return ok_ = ok_ && std::fflush(stdout) == 0;
  }

 private:
  std::string buffer_;
  bool ok_ = true;
};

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
  return "{\"path\": " + dsrtool::JsonString(change.path) + ", \"change\": \"" + dsrtool::KindName(change.kind) +
         "\", \"old\": " + dsrtool::JsonValue(change.oldValue) + ", \"new\": " + dsrtool::JsonValue(change.newValue) + "}";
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
    out += std::string(t ? ",\n" : "\n") + "{\"kind\": " + dsrtool::JsonString(tally.kind) + ", \"added\": " + std::to_string(tally.counts[0]) +
           ", \"removed\": " + std::to_string(tally.counts[1]) + ", \"changed\": " + std::to_string(tally.counts[2]) +
           ", \"moved\": " + std::to_string(tally.counts[3]) + "}";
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
  if (!WrittenDocument(before, a, &mediaBefore) || !WrittenDocument(after, b, &mediaAfter)) return kUsageError;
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
  return count == 0 ? kSuccess : kFailure;
}

// diff --html: the differences as one page on standard output; exits as diff does.
int DiffPage(const std::string& before, const std::string& after) {
  std::string a, b;
  if (!WrittenDocument(before, a) || !WrittenDocument(after, b)) return kUsageError;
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
  return changes.empty() ? kSuccess : kFailure;
}

// --------------------------------------------------------------------------------------------
// lint

constexpr char kLintUsage[] = "dsrtool lint FILE... [--profiles DIR] [--json] [--disable RULE,...] [--enable RULE,...] [--werror]";

// What the lint command is told besides the files.
struct LintOptions {
  std::string profiles;
  bool json = false;
  bool werror = false;
  std::vector<std::string> disable, enable;
};

// The rules a lint reports: every rule, less --disable (a list of ids, or "all"), plus --enable.
// Empty when a name is no rule; `wrong` then says which.
std::vector<bool> EnabledRules(const LintOptions& options, std::string& wrong) {
  const std::vector<dsrtool::LintRule>& rules = dsrtool::LintRules();
  std::vector<bool> enabled(rules.size(), true);
  const auto apply = [&](const std::vector<std::string>& ids, bool on) {
    for (const std::string& id : ids) {
      if (id == "all") {
        enabled.assign(rules.size(), on);
        continue;
      }
      const dsrtool::LintRule* rule = dsrtool::FindLintRule(id);
      if (!rule) {
        wrong = "no lint rule is called \"" + id + "\" (dsrtool lint --help lists them)";
        return;
      }
      enabled[static_cast<size_t>(rule - rules.data())] = on;
    }
  };
  apply(options.disable, false);
  if (wrong.empty()) apply(options.enable, true);
  return enabled;
}

// Line `line` (from 1) of `text`, without its line break.
std::string LineOf(const std::string& text, unsigned long line) {
  size_t at = 0;
  for (unsigned long i = 1; i < line && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at > text.size()) return {};
  size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  if (end > at && text[end - 1] == '\r') --end;
  return text.substr(at, end - at);
}

// The source line of a finding and a caret under its column (the column counts characters).
std::string CaretLines(const std::string& source, unsigned long column, bool colour) {
  std::string pad;
  unsigned long characters = 1;
  for (size_t i = 0; i < source.size() && characters < column; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if ((c & 0xC0) == 0x80) continue;
    pad += c == '\t' ? '\t' : ' ';
    ++characters;
  }
  return source + "\n" + pad + (colour ? "\033[1;32m^\033[0m" : "^") + "\n";
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Lints each file; prints "FILE:LINE:COLUMN: severity: message [rule]" lines (on a terminal with
// the source line, a caret under the column and colour, unless NO_COLOR is set), or with `json`
// one array of the findings of all files; then a summary line on standard error. Exits 1 when any
// finding is an error (with --werror, any finding).
// A private copy of standard input (or another stream) in the temporary folder, for lint. The copy
// is made as every save is made (a fresh unguessable name, created exclusively, removed on an
// interrupt), and never put in place: it is removed when the copy ends.
class StreamCopy {
 public:
  static std::unique_ptr<StreamCopy> Make(const std::string& contents) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return nullptr;
    try {
      auto copy = std::unique_ptr<StreamCopy>(new StreamCopy((folder / "dsrtool-standard-input.dsr").u8string()));
      copy->sink_.Write(contents.data(), contents.size());
      copy->sink_.Complete();
      return copy;
    } catch (const xmlio::SaveError&) {
      return nullptr;
    }
  }
  const std::string& Path() const { return sink_.TemporaryPath(); }

 private:
  explicit StreamCopy(const std::string& name) : sink_(name) {}
  xmlio::ReplacingFileSink sink_;
};

int Lint(const std::vector<std::string>& files, const LintOptions& options) {
  std::string wrong;
  const std::vector<bool> enabled = EnabledRules(options, wrong);
  if (!wrong.empty()) {
    std::cerr << OneLine("dsrtool: lint: " + wrong) << "\nUsage: " << kLintUsage << "  (more: dsrtool lint --help)\n";
    return kUsageError;
  }
  const std::filesystem::path profilesDir = std::filesystem::u8path(options.profiles);
  const bool terminal = !options.json && dsrtool::StandardOutputIsTerminal();
  const char* noColour = std::getenv("NO_COLOR");
  const bool colour = terminal && !(noColour && *noColour);
  std::vector<std::string> objects;
  BufferedOutput out;
  size_t errors = 0, warnings = 0;
  dsrtool::ProfileTally profiles;
  std::vector<std::vector<dsrtool::LintFinding>> all;
  // Lint places its findings in a file, so standard input or a stream is linted from a copy (see
  // StreamCopy); `readable` names the file each finding's line is read from.
  std::vector<std::string> readable = files;
  std::vector<std::unique_ptr<StreamCopy>> copies;  // kept until the source lines are shown
  for (size_t f = 0; f < files.size(); ++f) {
    std::unique_ptr<StreamCopy> copy;
    if (files[f] == kStandardInput || IsStream(files[f])) {
      std::shared_ptr<const std::string> contents = ReadStream(files[f]);
      if (contents) copy = StreamCopy::Make(*contents);
      if (!copy) {
        if (contents) Fail(SourceName(files[f]), "cannot be copied for lint to a temporary file");
        ++errors;
        all.emplace_back();
        continue;
      }
      readable[f] = copy->Path();
    }
    all.push_back(dsrtool::LintFile(readable[f], options.profiles.empty() ? nullptr : &profilesDir, &profiles));
    if (!copy) continue;
    // The copy's name is nobody's: findings and messages name the input as every command does.
    for (dsrtool::LintFinding& finding : all.back()) {
      finding.file = SourceName(files[f]);
      for (size_t at = finding.message.find(copy->Path()); at != std::string::npos; at = finding.message.find(copy->Path(), at)) {
        finding.message.replace(at, copy->Path().size(), SourceName(files[f]));
      }
    }
    copies.push_back(std::move(copy));
  }
  // A folder without any of the profiles named is the wrong folder, not a fault of every set.
  const bool wrongFolder = !options.profiles.empty() && profiles.named > 0 && profiles.missing == profiles.named;
  for (size_t f = 0; f < files.size(); ++f) {
    std::string text;
    bool textRead = false;
    for (const dsrtool::LintFinding& finding : all[f]) {
      const dsrtool::LintRule* rule = dsrtool::FindLintRule(finding.rule);
      if (rule && !enabled[static_cast<size_t>(rule - dsrtool::LintRules().data())]) continue;
      if (wrongFolder && finding.rule == "profile") continue;
      const bool error = finding.severity == dsrtool::LintSeverity::kError || options.werror;
      ++(error ? errors : warnings);
      const char* severity = error ? "error" : "warning";
      if (options.json) {
        objects.push_back("{\"file\": " + dsrtool::JsonString(finding.file) + ", \"line\": " + std::to_string(finding.line) +
                          ", \"column\": " + std::to_string(finding.column) + ", \"severity\": \"" + severity +
                          "\", \"rule\": \"" + finding.rule + "\", \"message\": " + dsrtool::JsonString(finding.message) + "}");
        continue;
      }
      const std::string place = finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": ";
      const std::string message = OneLine(finding.message);
      if (colour) {
        out.Add("\033[1m" + OneLine(place) + "\033[0m" + (error ? "\033[1;31m" : "\033[1;35m") + severity + ":\033[0m " + message +
                " [\033[1m" + finding.rule + "\033[0m]\n");
      } else {
        out.Add(OneLine(place + severity + ": " + message + " [" + finding.rule + "]") + "\n");
      }
      if (terminal && finding.line > 0) {
        if (!textRead) {
          textRead = true;
          std::ifstream in(std::filesystem::u8path(readable[f]), std::ios::binary);
          text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string source = LineOf(text, finding.line);
        if (!source.empty() && source.size() < 4096) out.Add(CaretLines(source, finding.column, colour));
      }
    }
  }
  if (options.json) out.Add(JsonArray(objects));
  if (!out.Flush()) return Fail("standard output", "cannot write");
  std::cerr << (errors + warnings == 0 ? std::string("no errors or warnings")
                                       : Counted(errors, "error", "errors") + " and " + Counted(warnings, "warning", "warnings"))
            << " in " << Counted(files.size(), "file", "files") << "\n";
  if (wrongFolder) {
    std::cerr << OneLine("dsrtool: lint: --profiles " + options.profiles + " holds none of the " +
                         Counted(static_cast<size_t>(profiles.named), "profile", "profiles") + " the documents name")
              << "\nUsage: " << kLintUsage << "  (more: dsrtool lint --help)\n";
    return kUsageError;
  }
  return errors > 0 ? kFailure : kSuccess;
}

// --------------------------------------------------------------------------------------------
// show

// The datasheet of `path` as an HTML page: to standard output, or into `output`, replaced only once
// the page is complete.
int Show(const std::string& path, const std::string& output, const std::string& profiles) {
  std::string page, error;
  if (!dsrtool::ShowDocument(path, profiles, page, error)) return Fail(path, error);
  if (output.empty() || output == kStandardOutput) {
    dsrtool::SetBinaryStandardOutput();
    return WriteStandardOutput(page) ? kSuccess : Fail("standard output", "cannot write");
  }
  return dsrtool::WritePage(page, output, error) ? kSuccess : Fail(output, error);
}

// --------------------------------------------------------------------------------------------
// The command line: one table of subcommands. Each defines its arguments and options on its CLI11
// subcommand, checks what CLI11 cannot (a usage error is a message), and runs. A new subcommand
// (lint, for one) is one more row and its functions.

// Everything the subcommands take; each uses its part.
struct Arguments {
  std::vector<std::string> files;
  std::string input, output, installed, package, before, after;
  std::string indentUnit;  // format's --indent: N spaces or "tab"
  bool json = false, indent = false, inPlace = false, report = false, crlf = false, html = false, verbose = false, force = false,
       stat = false;
  LintOptions lint;

  XmlWriter::Layout Layout() const { return indent ? XmlWriter::Layout::kIndented : XmlWriter::Layout::kCompact; }
};

// Option helpers shared by the subcommands, so the same option reads the same everywhere.
void AddFiles(CLI::App& command, Arguments& arguments) {
  command.add_option("FILE", arguments.files, "device description documents")->required();
}
void AddJson(CLI::App& command, Arguments& arguments, const char* what) { command.add_flag("--json", arguments.json, what); }
void AddIndent(CLI::App& command, Arguments& arguments) {
  command.add_flag("--indent", arguments.indent, "write an indented document (one element a line)");
}

void AddForce(CLI::App& command, Arguments& arguments) {
  command.add_flag("--force", arguments.force, "with --in-place, replace a read-only file too");
}

struct Subcommand {
  const char* name;
  const char* usage;
  const char* summary;
  void (*define)(CLI::App& command, Arguments& arguments);
  // A usage error's message, or empty when the arguments make sense; may fill in defaults.
  std::string (*validate)(Arguments& arguments);
  int (*run)(Arguments& arguments);
};

const Subcommand kSubcommands[] = {
    {"check", "dsrtool check FILE...", "Read each FILE as the installer does; exit 1 with the reason if one does not read",
     [](CLI::App& command, Arguments& arguments) { AddFiles(command, arguments); },
     [](Arguments& arguments) { return StandardInputOnce(arguments.files); },
     [](Arguments& arguments) { return ForEachFile(arguments.files, Check); }},

    {"diff", "dsrtool diff A B [--stat] [--json|--html]",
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
     }},

    {"lint", kLintUsage,
     "Report what the reader accepts in each FILE but is almost certainly a mistake; exit 1 on an error",
     [](CLI::App& command, Arguments& arguments) {
       AddFiles(command, arguments);
       command.add_option("--profiles", arguments.lint.profiles, "the RIP's Profiles folder: check the colour profiles named");
       command.add_flag("--json", arguments.lint.json, "one JSON array of {file, line, column, severity, rule, message}");
       command.add_option("--disable", arguments.lint.disable, "rules not to report (ids, or all)")->delimiter(',');
       command.add_option("--enable", arguments.lint.enable, "rules to report after all (ids, or all)")->delimiter(',');
       command.add_flag("--werror", arguments.lint.werror, "count warnings as errors");
       std::string rules = "Rules:\n";
       for (const dsrtool::LintRule& rule : dsrtool::LintRules()) {
         rules += "  " + std::string(rule.id) + " (" + dsrtool::SeverityName(rule.severity) + "): " + rule.summary + "\n";
       }
       command.footer(rules);
     },
     [](Arguments& arguments) -> std::string {
       if (const std::string twice = StandardInputOnce(arguments.files); !twice.empty()) return twice;
       const std::string& profiles = arguments.lint.profiles;
       std::error_code error;
       if (!profiles.empty() && !std::filesystem::is_directory(std::filesystem::u8path(profiles), error)) {
         return "--profiles " + profiles + " is no folder";
       }
       return {};
     },
     [](Arguments& arguments) { return Lint(arguments.files, arguments.lint); }},

    {"media", "dsrtool media FILE... [--json]", "List the media of each FILE: index, visible or hidden, English name",
     [](CLI::App& command, Arguments& arguments) {
       AddFiles(command, arguments);
       AddJson(command, arguments, "one JSON array: file, index, visibility and the name in every language");
     },
     [](Arguments& arguments) { return StandardInputOnce(arguments.files); },
     [](Arguments& arguments) {
       std::vector<std::string> objects;
       const int status = ForEachFile(arguments.files, [&](const std::string& file) {
         return Media(file, arguments.json, arguments.files.size() > 1, objects);
       });
       if (arguments.json && !WriteStandardOutput(JsonArray(objects))) return Fail("standard output", "cannot write");
       return status;
     }},

    {"merge", "dsrtool merge INSTALLED PACKAGE [OUT|-] [--report [--json|--html] [--verbose]] [--indent] [--in-place [--force]]",
     "Write to OUT what the installer makes of INSTALLED when it installs PACKAGE",
     [](CLI::App& command, Arguments& arguments) {
       command.add_option("INSTALLED", arguments.installed, "device description the RIP holds")->required();
       command.add_option("PACKAGE", arguments.package, "device description of the package")->required();
       command.add_option("OUT", arguments.output, "file to write, - for standard output (optional with --report or --in-place)");
       command.add_flag("--report", arguments.report,
                        "say what the update does: visibility changed, values replaced, media carried over, calibration trimmed, version");
       AddJson(command, arguments, "the report as one JSON object");
       command.add_flag("--html", arguments.html, "the report as one HTML page");
       command.add_flag("--verbose", arguments.verbose, "list in the report each installed medium left as the package has it");
       AddIndent(command, arguments);
       command.add_flag("--in-place", arguments.inPlace, "write the result onto INSTALLED, as the installer does (keeping INSTALLED.bak)");
       AddForce(command, arguments);
     },
     [](Arguments& arguments) -> std::string {
       if ((arguments.json || arguments.html) && !arguments.report) return arguments.json ? "--json goes with --report" : "--html goes with --report";
       if (arguments.json && arguments.html) return "--json and --html exclude each other";
       if (arguments.verbose && !arguments.report) return "--verbose goes with --report";
       if (arguments.force && !arguments.inPlace) return "--force goes with --in-place";
       if (const std::string twice = StandardInputOnce({arguments.installed, arguments.package}); !twice.empty()) return twice;
       if (arguments.inPlace) {
         if (arguments.installed == kStandardInput) return "--in-place needs INSTALLED to be a file, not standard input";
         if (!arguments.output.empty()) return "--in-place writes onto INSTALLED; give no OUT";
         arguments.output = arguments.installed;
         return {};
       }
       if (arguments.output.empty() && !arguments.report) return "OUT is required (or --report, or --in-place)";
       if (!arguments.output.empty() && (SameFile(arguments.installed, arguments.output) || SameFile(arguments.package, arguments.output))) {
         return "OUT is one of the inputs; writing onto INSTALLED needs --in-place";
       }
       if (arguments.output == kStandardOutput && arguments.report) return "the report and the document cannot both go to standard output";
       return {};
     },
     [](Arguments& arguments) {
       const ReportForm form = !arguments.report ? ReportForm::kNone
                               : arguments.json  ? ReportForm::kJson
                               : arguments.html  ? ReportForm::kHtml
                                                 : ReportForm::kWords;
       return Merge(arguments.installed, arguments.package, arguments.output, arguments.Layout(), form, arguments.verbose,
                    arguments.inPlace, arguments.force);
     }},

    {"show", "dsrtool show FILE [-o OUT.html] [--profiles DIR]",
     "Write FILE's datasheet, one self-contained HTML page: summary, media, permission matrices, calibration plots, findings",
     [](CLI::App& command, Arguments& arguments) {
       command.add_option("FILE", arguments.input, "device description document")->required();
       command.add_option("-o,--output", arguments.output, "the page to write (default: standard output)");
       command.add_option("--profiles", arguments.lint.profiles, "the RIP's Profiles folder: show each printer profile's gamut and total ink");
     },
     [](Arguments& arguments) -> std::string {
       if (arguments.input == kStandardInput || IsStream(arguments.input)) return "FILE must be a file: its findings are placed by line";
       std::error_code error;
       if (!arguments.lint.profiles.empty() && !std::filesystem::is_directory(std::filesystem::u8path(arguments.lint.profiles), error)) {
         return "--profiles " + arguments.lint.profiles + " is no folder";
       }
       if (!arguments.output.empty() && arguments.output != kStandardOutput && SameFile(arguments.input, arguments.output)) {
         return "OUT.html is FILE itself";
       }
       return {};
     },
     [](Arguments& arguments) { return Show(arguments.input, arguments.output, arguments.lint.profiles); }},

    {"roundtrip", "dsrtool roundtrip IN [OUT|-] [--indent] [--in-place [--force]]",
     "Read IN and save it to OUT (OUT keeps the version of a document already there)",
     [](CLI::App& command, Arguments& arguments) {
       command.add_option("IN", arguments.input, "device description to read")->required();
       command.add_option("OUT", arguments.output, "file to write, - for standard output");
       AddIndent(command, arguments);
       command.add_flag("--in-place", arguments.inPlace, "rewrite IN itself (then give no OUT)");
       AddForce(command, arguments);
     },
     [](Arguments& arguments) -> std::string {
       if (arguments.force && !arguments.inPlace) return "--force goes with --in-place";
       if (arguments.inPlace) {
         if (arguments.input == kStandardInput) return "--in-place needs IN to be a file, not standard input";
         if (!arguments.output.empty()) return "--in-place rewrites IN itself; give no OUT";
         arguments.output = arguments.input;
         return {};
       }
       if (arguments.output.empty()) return "OUT is required (or --in-place to rewrite IN)";
       if (SameFile(arguments.input, arguments.output)) return "OUT is IN itself; rewriting a file in place needs --in-place";
       return {};
     },
     [](Arguments& arguments) {
       return Roundtrip(arguments.input, arguments.output, arguments.Layout(), arguments.inPlace, arguments.force);
     }},

    {"format", "dsrtool format FILE... [-i [--force]] [--indent=N|tab] [--crlf]",
     "Write each FILE again, keeping its version and its layout: to standard output, or onto FILE with -i",
     [](CLI::App& command, Arguments& arguments) {
       AddFiles(command, arguments);
       command.add_flag("-i,--in-place", arguments.inPlace, "rewrite each FILE itself, replacing it once the new one is complete");
       command.add_option("--indent", arguments.indentUnit, "one element a line, indented by N spaces or a tab a level");
       command.add_flag("--crlf", arguments.crlf, "one element a line, ending in CR LF");
       AddForce(command, arguments);
     },
     [](Arguments& arguments) -> std::string {
       if (const std::string twice = StandardInputOnce(arguments.files); !twice.empty()) return twice;
       if (arguments.force && !arguments.inPlace) return "--force goes with -i";
       if (arguments.inPlace) {
         for (const std::string& file : arguments.files) {
           if (file == kStandardInput || IsStream(file)) return "-i needs files; " + SourceName(file) + " is not one";
         }
       }
       if (!arguments.indentUnit.empty() && arguments.indentUnit != "tab") {
         const std::string& n = arguments.indentUnit;
         if (n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) > 16) {
           return "--indent takes a number of spaces from 0 to 16, or tab";
         }
       }
       return {};
     },
     [](Arguments& arguments) {
       return ForEachFile(arguments.files, [&](const std::string& file) {
         return Format(file, arguments.indentUnit, arguments.crlf, arguments.inPlace, arguments.force);
       });
     }},
};

// The number of single-character edits that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A usage error: what is wrong, one line of usage (the subcommand's when known), where to read more.
int UsageError(const std::string& what, const Subcommand* subcommand) {
  std::string usage = "dsrtool {";
  for (const Subcommand& known : kSubcommands) usage += std::string(&known == kSubcommands ? "" : "|") + known.name;
  usage += "} ...";
  if (subcommand) usage = subcommand->usage;
  std::cerr << OneLine("dsrtool: " + (subcommand ? std::string(subcommand->name) + ": " : std::string()) + what) << "\n"
            << "Usage: " << usage << "  (more: dsrtool " << (subcommand ? std::string(subcommand->name) + " " : std::string())
            << "--help)\n";
  return kUsageError;
}

// The subcommand named first on the command line, or nullptr; `unknown` receives a first word that
// names none.
const Subcommand* NamedSubcommand(int argc, char** argv, std::string& unknown) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') continue;
    for (const Subcommand& known : kSubcommands) {
      if (word == known.name) return &known;
    }
    unknown = word;
    return nullptr;
  }
  return nullptr;
}

// The message for a first word that names no subcommand, with the nearest name when it is near.
std::string UnknownSubcommand(const std::string& word) {
  const char* suggestion = nullptr;
  size_t best = 3;  // farther than two edits is no longer a typo
  for (const Subcommand& known : kSubcommands) {
    const size_t distance = EditDistance(word, known.name);
    if (distance < best) best = distance, suggestion = known.name;
  }
  return "unknown subcommand \"" + word + "\"" + (suggestion ? "; did you mean \"" + std::string(suggestion) + "\"?" : "");
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C, a kill or a closed terminal during a save removes the save's temporary file.
  xmlio::RemoveTemporaryFilesOnInterrupt();
  dsrtool::Utf8Arguments utf8(argc, argv);
  argc = utf8.Count();
  argv = utf8.Values();
  std::string unknown;
  const Subcommand* named = NamedSubcommand(argc, argv, unknown);
  if (!unknown.empty()) return UsageError(UnknownSubcommand(unknown), nullptr);

  CLI::App app{"Checks, compares, rewrites, merges and lists device description documents (.dsr)."};
  app.set_version_flag("--version", "dsrtool " DSRTOOL_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 a document that does not read or a write that fails; 2 a usage error.\n"
      "diff exits 0 when the documents mean the same, 1 when they differ, 2 when one does not read.\n"
      "lint exits 1 when it finds an error (a document that does not read is one; with --werror a warning), else 0.\n"
      "Writing onto an input file needs --in-place; the file is then replaced only once the new\n"
      "document is complete (it keeps no layout of its own: compact, or --indent).");
  Arguments given;
  for (const Subcommand& subcommand : kSubcommands) subcommand.define(*app.add_subcommand(subcommand.name, subcommand.summary), given);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kSuccess;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return kSuccess;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what(), named);
  }
  for (const Subcommand& subcommand : kSubcommands) {
    if (!*app.get_subcommand(subcommand.name)) continue;
    if (const std::string wrong = subcommand.validate(given); !wrong.empty()) return UsageError(wrong, &subcommand);
    try {
      return subcommand.run(given);
    } catch (const std::bad_alloc&) {
      // Every step that reads, merges or writes says which file ran out; this is what is left.
      std::cerr << "dsrtool: out of memory\n";
      return kFailure;
    }
  }
  return UsageError("a subcommand is required", nullptr);
}
