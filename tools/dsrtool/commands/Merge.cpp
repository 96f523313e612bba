// dsrtool merge: what the installer makes of an installed document when it installs a package.
#include "tools/dsrtool/commands/Command.h"

#include <algorithm>
#include <exception>
#include <new>

#include "deviceseries/MediaMerge.h"
#include "deviceseries/RecordTable.h"
#include "installer/DeviceDescriptionUpdate.h"
#include "installer/FileOperations.h"
#ifdef _WIN32
#include "installer/Win32Platform.h"
#else
#include "installer/PosixPlatform.h"
#endif
#include "tools/dsrtool/ChangePages.h"
#include "tools/dsrtool/DocumentDiff.h"
#include "xmlio/FileSystem.h"
#include "xmlio/ReplacingFileSink.h"

namespace dsrtool::commands {
namespace {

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
  out += "version stamped: " + Unambiguous(version) + " (the package's)\n";
  return out;
}

std::string ReportInJson(const DeviceSeriesModel& installed, const DeviceSeriesModel& merged, const deviceseries::MergeReport& report,
                         const std::vector<ReplacedValue>& replaced, const std::string& version) {
  // Each list one object a line, indented, its closing bracket after the last.
  const auto list = [](const std::vector<Json>& objects) {
    std::string out = "[";
    for (size_t i = 0; i < objects.size(); ++i) out += std::string(i ? "," : "") + "\n  " + OneLineJson(objects[i]);
    return out + "]";
  };
  std::vector<Json> kept, values, carried, trimmed;
  for (const auto& entry : report.visibilityKept) {
    kept.push_back({{"name", JsonText(merged.aMediaInfoList[entry.packageIndex].strMediaName[0])},
                    {"installedIndex", entry.installedIndex},
                    {"mediumIndex", entry.packageIndex},
                    {"visible", static_cast<bool>(installed.aMediaInfoList[entry.installedIndex].bVisibleMedia)},
                    {"packageVisible", static_cast<bool>(entry.documentVisible)}});
  }
  for (const ReplacedValue& value : replaced) {
    values.push_back({{"name", JsonText(merged.aMediaInfoList[value.mediumIndex].strMediaName[0])},
                      {"installedIndex", value.installedIndex},
                      {"mediumIndex", value.mediumIndex},
                      {"path", JsonText(value.change.path)},
                      {"installed", JsonTextOrNull(value.change.oldValue)},
                      {"package", JsonTextOrNull(value.change.newValue)}});
  }
  for (const auto& appended : report.appended) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[appended.mergedIndex];
    carried.push_back({{"name", JsonText(medium.strMediaName[0])},
                       {"installedIndex", appended.installedIndex},
                       {"mediumIndex", appended.mergedIndex},
                       {"visible", static_cast<bool>(medium.bVisibleMedia)}});
  }
  for (const auto& entry : report.trimmed) {
    const deviceseries::MediaInfo& medium = merged.aMediaInfoList[entry.mediumIndex];
    trimmed.push_back({{"name", JsonText(medium.strMediaName[0])},
                       {"mediumIndex", entry.mediumIndex},
                       {"permissionSetIndex", entry.permissionSetIndex},
                       {"nPermissionIndex", medium.aPermissionSetList[entry.permissionSetIndex].nPermissionIndex},
                       {"before", entry.before},
                       {"after", entry.after}});
  }
  return "{\"visibilityKept\": " + list(kept) + ",\n\"valuesReplaced\": " + list(values) + ",\n\"carriedOver\": " + list(carried) +
         ",\n\"calibrationTrimmed\": " + list(trimmed) + ",\n\"version\": " + OneLineJson(JsonText(version)) + "}\n";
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
// description: a `target` that holds the package's own bytes holds nothing of the user's and is
// left as it is, so the backup of the user's version is never replaced by the package's; otherwise
// the new document is complete on disk first; when it holds `target`'s own bytes
// nothing is replaced (a second run keeps the backup of the user's version); otherwise `target`'s
// bytes are kept in `target`.bak by the installer's copy (the backup is replaced only once the copy
// is complete, a read-only backup is not replaced), and only then is `target` replaced. When the
// backup cannot be written, `target` stays as it is.
int MergeInPlace(const std::string& target, const std::string& packagePath, DeviceSeriesModel& merged,
                 const std::string& version, XmlWriter::Layout layout, bool force) {
  SystemPlatform platform;
  if (packagePath != kStandardOutput && installer::SameFileContents(platform, packagePath, target)) return kSuccess;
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
    if (const int status = MergeInPlace(output, packagePath, package, version, layout, force); status != kSuccess) return status;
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

}  // namespace

extern const Subcommand kMerge = {"merge", "dsrtool merge INSTALLED PACKAGE [OUT|-] [--report [--json|--html] [--verbose]] [--indent] [--in-place [--force]]",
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
    }};

}  // namespace dsrtool::commands
