// dsrtool roundtrip: the library's save of a document, as the installer does it.
#include "tools/dsrtool/commands/Command.h"


namespace dsrtool::commands {
namespace {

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

}  // namespace

extern const Subcommand kRoundtrip = {"roundtrip", "dsrtool roundtrip IN [OUT|-] [--indent] [--in-place [--force]]",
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
    }};

}  // namespace dsrtool::commands
