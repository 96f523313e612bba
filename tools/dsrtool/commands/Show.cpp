// dsrtool show: the datasheet of a document.
#include "tools/dsrtool/commands/Command.h"

#include "tools/dsrtool/Datasheet.h"

namespace dsrtool::commands {
namespace {

// Every occurrence of `from` in `text` replaced by `to`.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

// The datasheet of `path` as an HTML page: to standard output, or into `output`, replaced only once
// the page is complete. Findings are placed by line in a file, so standard input or a stream is shown
// from a private copy, and the page and messages name it as every command does.
int Show(const std::string& path, const std::string& output, const std::string& profiles, size_t maxFindings) {
  std::string page, error;
  std::unique_ptr<StreamCopy> copy;
  if (path == kStandardInput || IsStream(path)) {
    const std::shared_ptr<const std::string> contents = ReadStream(path);
    if (!contents) return kFailure;
    std::string why;
    copy = StreamCopy::Make(*contents, why);
    if (!copy) return Fail(SourceName(path), why);
  }
  bool shown = false;
  {
    const ProgressLine progress("showing " + OneLine(SourceName(path)), FileSize(copy ? copy->Path() : path));
    shown = dsrtool::ShowDocument(copy ? copy->Path() : path, profiles, page, error, maxFindings);
  }
  if (copy) {
    ReplaceAll(page, copy->Path(), SourceName(path));
    ReplaceAll(error, copy->Path(), SourceName(path));
  }
  if (!shown) return Fail(SourceName(path), error);
  if (output.empty() || output == kStandardOutput) {
    dsrtool::SetBinaryStandardOutput();
    return WriteStandardOutput(page) ? kSuccess : Fail("standard output", "cannot write");
  }
  return dsrtool::WritePage(page, output, error) ? kSuccess : Fail(output, error);
}

}  // namespace

extern const Subcommand kShow = {"show", "dsrtool show FILE|- [-o OUT.html] [--profiles DIR] [--max-findings N]",
    "Write FILE's datasheet, one self-contained HTML page: summary, media, permission matrices, calibration plots, findings",
    [](CLI::App& command, Arguments& arguments) {
      command.add_option("FILE", arguments.input, "device description document (- for standard input)")->required();
      command.add_option("-o,--output", arguments.output, "the page to write (default: standard output)");
      command.add_option("--profiles", arguments.lint.profiles, "the RIP's Profiles folder: show each printer profile's gamut and total ink");
      command.add_option("--max-findings", arguments.pageFindings, "list at most N lint findings, the first in the file, and count the rest (default 1000; 0 for all)");
    },
    [](Arguments& arguments) -> std::string {
      std::error_code error;
      if (!arguments.lint.profiles.empty() && !std::filesystem::is_directory(std::filesystem::u8path(arguments.lint.profiles), error)) {
        return "--profiles " + arguments.lint.profiles + " is no folder";
      }
      if (!arguments.output.empty() && arguments.output != kStandardOutput && SameFile(arguments.input, arguments.output)) {
        return "OUT.html is FILE itself";
      }
      return {};
    },
    [](Arguments& arguments) { return Show(arguments.input, arguments.output, arguments.lint.profiles, arguments.pageFindings); }};

}  // namespace dsrtool::commands
