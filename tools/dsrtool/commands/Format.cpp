// dsrtool format: a document laid out again, changing only the whitespace between its elements.
#include "tools/dsrtool/commands/Command.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "deviceseries/Limits.h"
#include "xmlio/LayoutFormatter.h"
#include "xmlio/RegularFile.h"

namespace dsrtool::commands {
namespace {

using xmlio::LayoutFormatter;
using xmlio::TextLayout;

// The bytes of a document: a stream's, or a regular file's read whole (into a block that is not
// first filled with zeros: a hundred megabytes are written once, not twice).
struct Contents {
  std::shared_ptr<const std::string> stream;
  std::unique_ptr<char[]> file;
  std::string_view bytes;
};

// Reads the regular file at `path` whole into `contents`; on failure prints the reason and returns
// false. Anything but a regular file is refused as the reader refuses it.
bool ReadWholeFile(const std::string& path, Contents& contents) {
  xmlio::RegularFile file;
  std::string reason;
  if (!file.Open(path, reason)) {
    Fail(path, "cannot load " + path + ": " + reason);
    return false;
  }
  const size_t expected = static_cast<size_t>(file.Size());
  contents.file.reset(new char[expected + 1]);
  size_t size = 0;
  for (size_t got = 0; size < expected; size += got) {
    if (!file.ReadAt(size, contents.file.get() + size, expected - size, got, reason)) {
      Fail(path, "cannot load " + path + ": " + reason);
      return false;
    }
    if (got == 0) break;
  }
  contents.bytes = std::string_view(contents.file.get(), size);
  return true;
}

// Compares what is written with `original`, keeping nothing.
class ComparingSink : public xmlio::OutputSink {
 public:
  explicit ComparingSink(std::string_view original) : original_(original) {}
  void Write(const char* data, size_t size) override {
    if (differs_) return;
    differs_ = size > original_.size() - at_ || std::memcmp(original_.data() + at_, data, size) != 0;
    at_ += size;
  }
  bool Differs() const { return differs_ || at_ != original_.size(); }

 private:
  std::string_view original_;
  size_t at_ = 0;
  bool differs_ = false;
};

// Writes to standard output as it goes.
class StandardOutputSink : public xmlio::OutputSink {
 public:
  void Write(const char* data, size_t size) override {
    if (std::fwrite(data, 1, size, stdout) != size) throw std::runtime_error("cannot write");
  }
};

// What format is asked to do with each file.
struct FormatRequest {
  std::string indent;  // --indent: N spaces or "tab"; empty for the file's own
  bool crlf = false;
  bool inPlace = false;
  bool force = false;
  bool check = false;
};

// Lays `path` out again, in its own layout or the one asked for: to standard output, onto the file
// itself with `inPlace`, or with `check` only saying (its name on standard output, exit status 1)
// whether that would change it.
int Format(const std::string& path, const FormatRequest& request) {
  if (request.inPlace && RefuseReadOnly(path, request.force) != kSuccess) return kFailure;
  const std::string name = SourceName(path);
  Contents contents;
  try {
    if (path == kStandardInput || IsStream(path)) {
      contents.stream = ReadStream(path);
      if (!contents.stream) return kFailure;
      contents.bytes = *contents.stream;
    } else if (!ReadWholeFile(path, contents)) {
      return kFailure;
    }
  } catch (const std::bad_alloc&) {
    return Fail(name, xmlio::kOutOfMemoryReading);
  }
  const std::string_view bytes = contents.bytes;
  LayoutFormatter formatter;
  try {
    std::string error;
    const ProgressLine progress("reading " + OneLine(name), bytes.size());
    if (!formatter.Scan(bytes, name, error)) return Fail(name, error);
  } catch (const std::bad_alloc&) {
    return Fail(name, xmlio::kOutOfMemoryReading);
  }
  TextLayout layout = formatter.FoundLayout();
  // Either option sets the whole layout, whatever the file's: one form for every input (git's
  // textconv needs that), two spaces and LF unless said otherwise.
  if (!request.indent.empty() || request.crlf) {
    layout.indented = true;
    layout.unit = request.indent == "tab" ? std::string("\t")
                                          : std::string(request.indent.empty() ? 2 : static_cast<size_t>(std::stoi(request.indent)), ' ');
    layout.lineBreak = request.crlf ? "\r\n" : "\n";
  }
  // Deep nesting indented grows with the square of its depth: bounded as every output is.
  const uint64_t size = formatter.SizeIn(layout);
  const uint64_t limit = deviceseries::OutputLimit(bytes.size());
  if (size > limit) {
    return Fail(name, "output size limit exceeded: the formatted document would take " + std::to_string(size) +
                          " bytes, more than " + std::to_string(limit) + " (16 per byte of the " +
                          std::to_string(bytes.size()) + " bytes read + 16777216)");
  }
  bool differs = true;
  if (request.check || request.inPlace) {
    ComparingSink compared(bytes);
    formatter.Write(layout, compared);
    differs = compared.Differs();
  }
  if (request.check) {
    if (differs && !WriteStandardOutput(OneLine(name) + "\n")) return Fail("standard output", "cannot write");
    return differs ? kFailure : kSuccess;
  }
  const ProgressLine progress("writing " + OneLine(request.inPlace ? name : std::string("standard output")), size);
  if (request.inPlace) {
    // A file already in its form is left untouched, its time stamp included.
    if (!differs) return kSuccess;
    try {
      xmlio::ReplacingFileSink sink(path);
      formatter.Write(layout, sink);
      sink.Commit();
    } catch (const xmlio::SaveError& error) {
      return Fail(path, error.what());
    }
    return kSuccess;
  }
  dsrtool::SetBinaryStandardOutput();
  try {
    StandardOutputSink out;
    formatter.Write(layout, out);
  } catch (const std::runtime_error&) {
    return Fail("standard output", "cannot write");
  }
  return std::fflush(stdout) == 0 ? kSuccess : Fail("standard output", "cannot write");
}

}  // namespace

extern const Subcommand kFormat = {"format", "dsrtool format FILE... [-i [--force] | --check] [--indent=N|tab] [--crlf]",
    "Lay each FILE out again, changing only the whitespace between elements: to standard output, onto FILE with -i",
    [](CLI::App& command, Arguments& arguments) {
      AddFiles(command, arguments);
      command.add_flag("-i,--in-place", arguments.inPlace, "rewrite each FILE itself, replacing it once the new one is complete");
      command.add_option("--indent", arguments.indentUnit, "one element a line, indented by N spaces or a tab a level");
      command.add_flag("--crlf", arguments.crlf, "one element a line, ending in CR LF");
      AddForce(command, arguments);
      command.add_flag("--check,--dry-run", arguments.check,
                       "write nothing; list each FILE that formatting would change and exit 1 if there is one");
    },
    [](Arguments& arguments) -> std::string {
      if (const std::string twice = StandardInputOnce(arguments.files); !twice.empty()) return twice;
      if (arguments.force && !arguments.inPlace) return "--force goes with -i";
      if (arguments.check && arguments.inPlace) return "--check and -i exclude each other";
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
      const FormatRequest request{arguments.indentUnit, arguments.crlf, arguments.inPlace, arguments.force, arguments.check};
      return ForEachFile(arguments.files, [&](const std::string& file) { return Format(file, request); });
    }};

}  // namespace dsrtool::commands
