// dsrtool media: the media of each document.
#include "tools/dsrtool/commands/Command.h"

#include "xmlio/ElementValues.h"

namespace dsrtool::commands {
namespace {

// The media of `path`: "INDEX visible|hidden ENGLISH-NAME" lines, each after "PATH: " when the
// reporter prefixes its lines; or, for --json, one object per medium.
int Media(const std::string& path, FileReporter& reporter) {
  DeviceSeriesModel model;
  if (!ReadModel(path, model)) return kFailure;
  for (int32_t i = 0; i < model.aMediaInfoList.GetSize(); ++i) {
    const deviceseries::MediaInfo& media = model.aMediaInfoList[i];
    if (!reporter.IsJson()) {
      reporter.Line(path, std::to_string(i) + (media.bVisibleMedia ? " visible " : " hidden ") + Unambiguous(media.strMediaName[0]) + "\n");
      continue;
    }
    Json names = Json::object();
    for (int language = 0; language < xmlio::kLanguageCount; ++language) {
      names[xmlio::LanguageName(language)] = JsonText(media.strMediaName[static_cast<size_t>(language)]);
    }
    reporter.Object({{"file", JsonText(SourceName(path))}, {"index", i}, {"visible", media.bVisibleMedia}, {"name", std::move(names)}});
  }
  // Each file's lines go out before the next file is read, in turn with its messages.
  return reporter.Flush() ? kSuccess : Fail("standard output", "cannot write");
}

}  // namespace

extern const Subcommand kMedia = {"media", "dsrtool media FILE... [--json]", "List the media of each FILE: index, visible or hidden, English name",
    [](CLI::App& command, Arguments& arguments) {
      AddFiles(command, arguments);
      AddJson(command, arguments, "one JSON array: file, index, visibility and the name in every language");
    },
    [](Arguments& arguments) { return StandardInputOnce(arguments.files); },
    [](Arguments& arguments) {
      FileReporter reporter(arguments.json, arguments.files.size() > 1);
      const int status = ForEachFile(arguments.files, [&](const std::string& file) { return Media(file, reporter); });
      if (!reporter.Finish()) return Fail("standard output", "cannot write");
      return status;
    }};

}  // namespace dsrtool::commands
