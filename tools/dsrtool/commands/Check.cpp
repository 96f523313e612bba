// dsrtool check: reads each file as the installer does.
#include "tools/dsrtool/commands/Command.h"


namespace dsrtool::commands {
namespace {

// The model is dropped after the read; on failure ReadModel has already printed the reason.
int Check(const std::string& path) {
  DeviceSeriesModel model;
  return ReadModel(path, model) ? kSuccess : kFailure;
}

}  // namespace

// A repeated "-" is a usage error; a file that fails does not stop the ones after it.
extern const Subcommand kCheck = {"check", "dsrtool check FILE...", "Read each FILE as the installer does; exit 1 with the reason if one does not read",
    [](CLI::App& command, Arguments& arguments) { AddFiles(command, arguments); },
    [](Arguments& arguments) { return StandardInputOnce(arguments.files); },
    [](Arguments& arguments) { return ForEachFile(arguments.files, Check); }};

}  // namespace dsrtool::commands
