// dsrtool show: the datasheet of a document.
#include "tools/dsrtool/commands/Command.h"

#include "tools/dsrtool/Datasheet.h"

namespace dsrtool::commands {
namespace {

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

}  // namespace

extern const Subcommand kShow = {"show", "dsrtool show FILE [-o OUT.html] [--profiles DIR]",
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
    [](Arguments& arguments) { return Show(arguments.input, arguments.output, arguments.lint.profiles); }};

}  // namespace dsrtool::commands
