// What dsrtool's subcommands share (see Command.h).
#include "tools/dsrtool/commands/Command.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <system_error>

#include "xmlio/FileSystem.h"
#include "xmlio/ReplacingFileSink.h"

namespace dsrtool::commands {

// The name messages give the document read from `path`.
std::string SourceName(const std::string& path) { return path == kStandardInput ? kStandardInputName : path; }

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

namespace {

// Reads `stream` to its end into `contents`. A stream cannot be read twice, so it is held whole in
// memory, as a file's bytes are once loaded; running out of memory throws std::bad_alloc.
bool ReadToEnd(std::istream& stream, std::string& contents) {
  std::vector<char> piece(1 << 20);
  while (stream.read(piece.data(), static_cast<std::streamsize>(piece.size())) || stream.gcount() > 0) {
    contents.append(piece.data(), static_cast<size_t>(stream.gcount()));
  }
  return !stream.bad();
}

}  // namespace

// The bytes of standard input or of the stream at `path`, read whole; on failure prints the reason
// and returns null.
std::shared_ptr<const std::string> ReadStream(const std::string& path) {
  auto contents = std::make_shared<std::string>();
  const std::string name = SourceName(path);
  try {
    bool read = false;
    if (path == kStandardInput) {
      SetBinaryStandardInput();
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
  const ProgressLine progress("reading " + OneLine(name), bytes);
  return io.Read(model);
}

// What a save of `model` is shown as: the bytes the model was read from stand for the work.
std::unique_ptr<ProgressLine> WritingProgress(const std::string& name, const DeviceSeriesModel& model) {
  return std::make_unique<ProgressLine>("writing " + OneLine(name), model.nSourceBytes);
}

// Reads `path` as the installer does; on failure prints the reason and returns false. `version`,
// when given, receives the document's version number. `-` is standard input; a pipe or another
// stream is read whole first (see IsStream).
bool ReadModel(const std::string& path, DeviceSeriesModel& model, int32_t* version) {
  DeviceSeriesIO2 io(SourceName(path));
  return ReadModel(path, io, model, version);
}

bool ReadModel(const std::string& path, DeviceSeriesIO2& io, DeviceSeriesModel& model, int32_t* version,
               std::shared_ptr<const std::string>* stream) {
  uint64_t bytes = 0;
  if (path == kStandardInput || IsStream(path)) {
    std::shared_ptr<const std::string> contents = ReadStream(path);
    if (!contents) return false;
    bytes = contents->size();
    if (stream) *stream = contents;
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

namespace {

// True when `path` is a file that may not be written (the read-only attribute; on POSIX, no write
// permission for its owner). A rewrite in place leaves such a file alone unless forced, as the
// installer leaves a read-only description alone.
bool IsReadOnly(const std::string& path) {
  const xmlio::WriteTarget target = xmlio::SystemFileSystem().Inspect(path);
  return target.kind == xmlio::WriteTarget::Kind::kFile && target.readOnly;
}

}  // namespace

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
  SetBinaryStandardOutput();
  return WriteStandardOutput(document.text) ? kSuccess : Fail("standard output", "cannot write");
}

std::string ShownValue(const std::optional<std::string>& value) {
  if (!value) return "(none)";
  return value->empty() ? "\"\"" : Unambiguous(*value);
}

void FileReporter::Line(const std::string& file, const std::string& line) {
  out_.Add(prefixed_ ? OneLine(SourceName(file)) + ": " + line : line);
}

bool FileReporter::Finish() {
  if (json_) {
    // A JSON array of the objects, one a line.
    if (objects_.empty()) {
      out_.Add("[]\n");
    } else {
      out_.Add("[\n");
      for (size_t i = 0; i < objects_.size(); ++i) out_.Add(objects_[i] + (i + 1 < objects_.size() ? ",\n" : "\n"));
      out_.Add("]\n");
    }
  }
  return out_.Flush();
}

namespace {

// The temporary folder as the system names it; when that fails, the folder the environment names,
// with what is wrong with it.
std::filesystem::path TemporaryFolder(std::string& error) {
  std::error_code failure;
  std::filesystem::path folder = std::filesystem::temp_directory_path(failure);
  if (!failure) return folder;
  const char* named = nullptr;
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (!named) named = std::getenv(variable);
  }
  folder = std::filesystem::u8path(named ? named : "/tmp");
  std::error_code missing;
  const auto status = std::filesystem::status(folder, missing);
  error = "cannot be copied to the temporary folder " + folder.u8string() + ": " +
          (missing ? missing.message() : std::filesystem::exists(status) ? std::string("it is no folder") : failure.message());
  return {};
}

}  // namespace

// A fresh name of the folder, tried a few times, with the file created exclusively beside it: a
// folder, a link or another user's file under any fixed name is never in the way.
std::unique_ptr<StreamCopy> StreamCopy::Make(const std::string& contents, std::string& error) {
  const std::filesystem::path folder = TemporaryFolder(error);
  if (folder.empty()) return nullptr;
  std::string reason;
  for (int attempt = 0; attempt < 4; ++attempt) {
    try {
      auto sink = std::make_unique<xmlio::ReplacingFileSink>((folder / ("dsrtool-input-" + xmlio::RandomUniquePart() + ".dsr")).u8string());
      sink->Write(contents.data(), contents.size());
      sink->Complete();
      return std::unique_ptr<StreamCopy>(new StreamCopy(std::move(sink)));
    } catch (const xmlio::SaveError& failure) {
      // The reason without the name tried, which is nobody's.
      const std::string what = failure.what();
      const size_t at = what.rfind(": ");
      reason = at == std::string::npos ? what : what.substr(at + 2);
      if (failure.step() != xmlio::SaveError::Step::kTarget) break;
    }
  }
  error = "cannot be copied to the temporary folder " + folder.u8string() + ": " + reason;
  return nullptr;
}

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

}  // namespace dsrtool::commands
