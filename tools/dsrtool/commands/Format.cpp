// dsrtool format: a document written again in its own layout and version.
#include "tools/dsrtool/commands/Command.h"

#include <fstream>

namespace dsrtool::commands {
namespace {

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

}  // namespace

extern const Subcommand kFormat = {"format", "dsrtool format FILE... [-i [--force]] [--indent=N|tab] [--crlf]",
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
    }};

}  // namespace dsrtool::commands
