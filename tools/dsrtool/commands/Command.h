// What dsrtool's subcommands share: reading a document or a stream, the failure reporter (one line
// on standard error after the file's name), standard output, the per-file reporter of the text and
// JSON outputs, the option helpers and the Subcommand row of the command table.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "tools/dsrtool/JsonOutput.h"
#include "tools/dsrtool/Progress.h"
#include "tools/dsrtool/StandardOutput.h"
#include "tools/dsrtool/TextOutput.h"
#include "xmlio/ReplacingFileSink.h"
#include "xmlio/XmlWriter.h"

namespace dsrtool::commands {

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
std::string SourceName(const std::string& path);

// How text outputs and messages show a text (see TextOutput.h).
using dsrtool::OneLine;
using dsrtool::Unambiguous;

// A value of a change as the text outputs show it: (none) when a side has none, "" when it is empty.
std::string ShownValue(const std::optional<std::string>& value);

// Reports a failure as one line on stderr and gives the exit code 1. A reason that starts with the
// path already says where ("PATH:LINE:COLUMN: message") and is printed as it is.
int Fail(const std::string& path, const std::string& reason);

// True when `path` names something that is read as a stream rather than as a file: a pipe, a
// process substitution (/dev/fd/N), a device. Missing paths and folders are left to the reader,
// which names what is wrong with them.
bool IsStream(const std::string& path);

// The bytes of standard input or of the stream at `path`, read whole; on failure prints the reason
// and returns null.
std::shared_ptr<const std::string> ReadStream(const std::string& path);

// The size of the file at `path`, or 0 when it cannot be told.
uint64_t FileSize(const std::string& path);

// io.Read(model), with a progress line for a large document (see Progress.h).
bool ReadWithProgress(DeviceSeriesIO2& io, DeviceSeriesModel& model, const std::string& name, uint64_t bytes);

// What a save of `model` is shown as: the bytes the model was read from stand for the work.
std::unique_ptr<ProgressLine> WritingProgress(const std::string& name, const DeviceSeriesModel& model);

// Reads `path` as the installer does; on failure prints the reason and returns false. `version`,
// when given, receives the document's version number. `-` is standard input; a pipe or another
// stream is read whole first (see IsStream).
bool ReadModel(const std::string& path, DeviceSeriesModel& model, int32_t* version = nullptr);

// The same through `io`, a reader made for SourceName(path); `stream`, when given, receives the
// bytes of a stream read whole (null for a file).
bool ReadModel(const std::string& path, DeviceSeriesIO2& io, DeviceSeriesModel& model, int32_t* version = nullptr,
               std::shared_ptr<const std::string>* stream = nullptr);

// A usage error's message when standard input is named more than once among `paths` (it can be
// read only once), else empty.
std::string StandardInputOnce(const std::vector<std::string>& paths);

// Handles each file in turn; the exit status is the worst of them.
int ForEachFile(const std::vector<std::string>& files, const std::function<int(const std::string&)>& handle);

// True when both paths name one existing file (also through other spellings or hard links).
bool SameFile(const std::string& a, const std::string& b);

// Refuses to rewrite a read-only `path` in place (the failure status, with the reason), unless
// `force`; kSuccess when the rewrite may go on. A read-only file is one with the read-only
// attribute (on POSIX, without write permission for its owner), as the installer judges it.
int RefuseReadOnly(const std::string& path, bool force);

bool WriteStandardOutput(const std::string& text);

// Writes the document of `model` to standard output. It is made in memory first, so a document
// that cannot be written puts nothing out.
int SaveToStandardOutput(DeviceSeriesModel& model, std::string_view version, XmlWriter::Layout layout);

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

// What a command that handles several files puts on standard output: text lines (after "FILE: "
// where the lines of several files are put out together), or, for --json, one object per finding
// gathered into a single array, one object a line, written at the end.
class FileReporter {
 public:
  FileReporter(bool json, bool prefixed) : json_(json), prefixed_(prefixed) {}
  bool IsJson() const { return json_; }
  // A line of text about `file`, its line break included.
  void Line(const std::string& file, const std::string& line);
  // Text as it is.
  void Text(const std::string& text) { out_.Add(text); }
  // One JSON object, kept on one line of the array.
  void Object(const dsrtool::Json& object) { objects_.push_back(OneLineJson(object)); }
  // Writes out the text so far; false once a write has failed.
  bool Flush() { return out_.Flush(); }
  // Writes out the rest: the text, and the JSON array when the output is JSON.
  bool Finish();

 private:
  bool json_;
  bool prefixed_;
  BufferedOutput out_;
  std::vector<std::string> objects_;
};

// What the lint command is told besides the files.
struct LintOptions {
  std::string profiles;
  bool json = false;
  bool werror = false;
  std::vector<std::string> disable, enable;
  // The most findings shown, as a compiler's error limit; 0 shows all.
  size_t maxFindings = 20;
};

// --------------------------------------------------------------------------------------------
// The command line: one table of subcommands. Each defines its arguments and options on its CLI11
// subcommand, checks what CLI11 cannot (a usage error is a message), and runs. A new subcommand is
// one more file, defining its Subcommand, and one more row of the table in main.cpp.

// Everything the subcommands take; each uses its part.
struct Arguments {
  std::vector<std::string> files;
  std::string input, output, installed, package, before, after;
  std::string indentUnit;  // format's --indent: N spaces or "tab"
  bool json = false, indent = false, inPlace = false, report = false, crlf = false, html = false, verbose = false, force = false,
       stat = false, check = false;
  LintOptions lint;
  // show's --max-findings: a page, unlike a terminal, holds many findings, but not without end.
  size_t pageFindings = 1000;

  XmlWriter::Layout Layout() const { return indent ? XmlWriter::Layout::kIndented : XmlWriter::Layout::kCompact; }
};

// Option helpers shared by the subcommands, so the same option reads the same everywhere.
void AddFiles(CLI::App& command, Arguments& arguments);
void AddJson(CLI::App& command, Arguments& arguments, const char* what);
void AddIndent(CLI::App& command, Arguments& arguments);
void AddForce(CLI::App& command, Arguments& arguments);

struct Subcommand {
  const char* name;
  const char* usage;
  const char* summary;
  void (*define)(CLI::App& command, Arguments& arguments);
  // A usage error's message, or empty when the arguments make sense; may fill in defaults.
  std::string (*validate)(Arguments& arguments);
  int (*run)(Arguments& arguments);
};

// The subcommands, each defined in a file of its own.
extern const Subcommand kCheck;
extern const Subcommand kDiff;
extern const Subcommand kLint;
extern const Subcommand kMedia;
extern const Subcommand kMerge;
extern const Subcommand kShow;
extern const Subcommand kRoundtrip;
extern const Subcommand kFormat;

// A private copy of standard input (or another stream) in the temporary folder, for the commands
// that place what they find by line in a file (lint, show). The copy is made as every save is made
// (a fresh unguessable name, created exclusively, removed on an interrupt), and never put in place:
// it is removed when the copy ends. Nothing of another name in the folder stands in its way.
class StreamCopy {
 public:
  // The copy, or null with `error` naming the folder and saying why it cannot be made.
  static std::unique_ptr<StreamCopy> Make(const std::string& contents, std::string& error);
  const std::string& Path() const { return sink_->TemporaryPath(); }

 private:
  explicit StreamCopy(std::unique_ptr<xmlio::ReplacingFileSink> sink) : sink_(std::move(sink)) {}
  std::unique_ptr<xmlio::ReplacingFileSink> sink_;
};

}  // namespace dsrtool::commands
