// dsrtool lint: what the reader accepts but is almost certainly a mistake.
#include "tools/dsrtool/commands/Command.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "tools/dsrtool/Lint.h"
#include "tools/dsrtool/ProfileCheck.h"
#include "xmlio/ReplacingFileSink.h"
#include <fstream>
#include <iterator>

namespace dsrtool::commands {
namespace {

constexpr char kLintUsage[] =
    "dsrtool lint FILE... [--profiles DIR] [--json] [--disable RULE,...] [--enable RULE,...] [--werror] [--max-findings N]";

// The rules a lint reports: every rule, less --disable (a list of ids, or "all"), plus --enable.
// Empty when a name is no rule; `wrong` then says which.
std::vector<bool> EnabledRules(const LintOptions& options, std::string& wrong) {
  const std::vector<dsrtool::LintRule>& rules = dsrtool::LintRules();
  std::vector<bool> enabled(rules.size(), true);
  const auto apply = [&](const std::vector<std::string>& ids, bool on) {
    for (const std::string& id : ids) {
      if (id == "all") {
        enabled.assign(rules.size(), on);
        continue;
      }
      const dsrtool::LintRule* rule = dsrtool::FindLintRule(id);
      if (!rule) {
        wrong = "no lint rule is called \"" + id + "\" (dsrtool lint --help lists them)";
        return;
      }
      enabled[static_cast<size_t>(rule - rules.data())] = on;
    }
  };
  apply(options.disable, false);
  if (wrong.empty()) apply(options.enable, true);
  return enabled;
}

// The lines of a text, asked for mostly in order: each is found from the last one asked for, so
// the findings of a file cost one pass over it.
class Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}

  // Line `line` (from 1) without its line break.
  std::string Line(unsigned long line) {
    if (line < line_) line_ = 1, at_ = 0;
    for (; line_ < line && at_ != std::string::npos; ++line_) {
      at_ = text_.find('\n', at_);
      if (at_ != std::string::npos) ++at_;
    }
    if (at_ == std::string::npos || at_ > text_.size()) return {};
    size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    if (end > at_ && text_[end - 1] == '\r') --end;
    return text_.substr(at_, end - at_);
  }

 private:
  const std::string& text_;
  unsigned long line_ = 1;
  size_t at_ = 0;
};

// The source line of a finding and a caret under its column (the column counts characters).
std::string CaretLines(const std::string& source, unsigned long column, bool colour) {
  std::string pad;
  unsigned long characters = 1;
  for (size_t i = 0; i < source.size() && characters < column; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if ((c & 0xC0) == 0x80) continue;
    pad += c == '\t' ? '\t' : ' ';
    ++characters;
  }
  return source + "\n" + pad + (colour ? "\033[1;32m^\033[0m" : "^") + "\n";
}

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Lints each file; prints "FILE:LINE:COLUMN: severity: message [rule]" lines (on a terminal with
// the source line, a caret under the column and colour, unless NO_COLOR is set), or with `json`
// one array of the findings of all files; then a summary line on standard error. Exits 1 when any
// finding is an error (with --werror, any finding).
int Lint(const std::vector<std::string>& files, const LintOptions& options) {
  std::string wrong;
  const std::vector<bool> enabled = EnabledRules(options, wrong);
  if (!wrong.empty()) {
    std::cerr << OneLine("dsrtool: lint: " + wrong) << "\nUsage: " << kLintUsage << "  (more: dsrtool lint --help)\n";
    return kUsageError;
  }
  const std::filesystem::path profilesDir = std::filesystem::u8path(options.profiles);
  const bool terminal = !options.json && dsrtool::StandardOutputIsTerminal();
  const char* noColour = std::getenv("NO_COLOR");
  const bool colour = terminal && !(noColour && *noColour);
  FileReporter out(options.json, false);
  size_t errors = 0, warnings = 0;
  // Past the limit findings are counted, not kept: they are the first ones of the files in order.
  const size_t limit = options.maxFindings == 0 ? SIZE_MAX : options.maxFindings;
  size_t kept = 0, notShown = 0;
  dsrtool::ProfileTally profiles;
  std::vector<std::vector<dsrtool::LintFinding>> all;
  // Lint places its findings in a file, so standard input or a stream is linted from a copy (see
  // StreamCopy); `readable` names the file each finding's line is read from.
  std::vector<std::string> readable = files;
  std::vector<std::unique_ptr<StreamCopy>> copies;  // kept until the source lines are shown
  for (size_t f = 0; f < files.size(); ++f) {
    std::unique_ptr<StreamCopy> copy;
    if (files[f] == kStandardInput || IsStream(files[f])) {
      std::shared_ptr<const std::string> contents = ReadStream(files[f]);
      std::string why;
      if (contents) copy = StreamCopy::Make(*contents, why);
      if (!copy) {
        if (contents) Fail(SourceName(files[f]), why);
        ++errors;
        all.emplace_back();
        continue;
      }
      readable[f] = copy->Path();
    }
    dsrtool::LintLeftOut leftOut;
    dsrtool::LintScope scope{enabled, limit == SIZE_MAX ? SIZE_MAX : limit - std::min(kept, limit), &leftOut};
    {
      const ProgressLine progress("linting " + OneLine(SourceName(files[f])), FileSize(readable[f]));
      all.push_back(dsrtool::LintFile(readable[f], options.profiles.empty() ? nullptr : &profilesDir, &profiles, scope));
    }
    for (const dsrtool::LintFinding& finding : all.back()) kept += finding.rule != "profile";
    notShown += leftOut.errors + leftOut.warnings;
    errors += leftOut.errors + (options.werror ? leftOut.warnings : 0);
    warnings += options.werror ? 0 : leftOut.warnings;
    if (!copy) continue;
    // The copy's name is nobody's: findings and messages name the input as every command does.
    for (dsrtool::LintFinding& finding : all.back()) {
      finding.file = SourceName(files[f]);
      for (size_t at = finding.message.find(copy->Path()); at != std::string::npos; at = finding.message.find(copy->Path(), at)) {
        finding.message.replace(at, copy->Path().size(), SourceName(files[f]));
      }
    }
    copies.push_back(std::move(copy));
  }
  // A folder without any of the profiles named is the wrong folder, not a fault of every set.
  const bool wrongFolder = !options.profiles.empty() && profiles.named > 0 && profiles.missing == profiles.named;
  size_t shown = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    std::string text;
    bool textRead = false;
    Lines lines(text);
    for (const dsrtool::LintFinding& finding : all[f]) {
      const dsrtool::LintRule* rule = dsrtool::FindLintRule(finding.rule);
      if (rule && !enabled[static_cast<size_t>(rule - dsrtool::LintRules().data())]) continue;
      if (wrongFolder && finding.rule == "profile") continue;
      const bool error = finding.severity == dsrtool::LintSeverity::kError || options.werror;
      ++(error ? errors : warnings);
      if (shown == limit) {
        ++notShown;
        continue;
      }
      ++shown;
      const char* severity = error ? "error" : "warning";
      if (options.json) {
        out.Object({{"file", JsonText(finding.file)},
                    {"line", finding.line},
                    {"column", finding.column},
                    {"severity", severity},
                    {"rule", JsonText(finding.rule)},
                    {"message", JsonText(finding.message)}});
        continue;
      }
      const std::string place = finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": ";
      const std::string message = OneLine(finding.message);
      if (colour) {
        out.Text("\033[1m" + OneLine(place) + "\033[0m" + (error ? "\033[1;31m" : "\033[1;35m") + severity + ":\033[0m " + message +
                " [\033[1m" + finding.rule + "\033[0m]\n");
      } else {
        out.Text(OneLine(place + severity + ": " + message + " [" + finding.rule + "]") + "\n");
      }
      if (terminal && finding.line > 0) {
        if (!textRead) {
          textRead = true;
          std::ifstream in(std::filesystem::u8path(readable[f]), std::ios::binary);
          text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string source = lines.Line(finding.line);
        if (!source.empty() && source.size() < 4096) out.Text(CaretLines(source, finding.column, colour));
      }
    }
  }
  if (options.json && notShown > 0) out.Object({{"notShown", notShown}});
  if (!out.Finish()) return Fail("standard output", "cannot write");
  std::cerr << (errors + warnings == 0 ? std::string("no errors or warnings")
                                       : Counted(errors, "error", "errors") + " and " + Counted(warnings, "warning", "warnings"))
            << " in " << Counted(files.size(), "file", "files")
            << (notShown > 0 ? " (" + std::to_string(notShown) + " more not shown; --max-findings 0 shows all)" : std::string()) << "\n";
  if (wrongFolder) {
    std::cerr << OneLine("dsrtool: lint: --profiles " + options.profiles + " holds none of the " +
                         Counted(static_cast<size_t>(profiles.named), "profile", "profiles") + " the documents name")
              << "\nUsage: " << kLintUsage << "  (more: dsrtool lint --help)\n";
    return kUsageError;
  }
  return errors > 0 ? kFailure : kSuccess;
}

}  // namespace

extern const Subcommand kLint = {"lint", kLintUsage,
    "Report what the reader accepts in each FILE but is almost certainly a mistake; exit 1 on an error",
    [](CLI::App& command, Arguments& arguments) {
      AddFiles(command, arguments);
      command.add_option("--profiles", arguments.lint.profiles, "the RIP's Profiles folder: check the colour profiles named");
      command.add_flag("--json", arguments.lint.json, "one JSON array of {file, line, column, severity, rule, message}");
      command.add_option("--disable", arguments.lint.disable, "rules not to report (ids, or all)")->delimiter(',');
      command.add_option("--enable", arguments.lint.enable, "rules to report after all (ids, or all)")->delimiter(',');
      command.add_flag("--werror", arguments.lint.werror, "count warnings as errors");
      command.add_option("--max-findings", arguments.lint.maxFindings, "show at most N findings, the first in the files, and count the rest (default 20; 0 for all)");
      std::string rules = "Rules:\n";
      for (const dsrtool::LintRule& rule : dsrtool::LintRules()) {
        rules += "  " + std::string(rule.id) + " (" + dsrtool::SeverityName(rule.severity) + "): " + rule.summary + "\n";
      }
      command.footer(rules);
    },
    [](Arguments& arguments) -> std::string {
      if (const std::string twice = StandardInputOnce(arguments.files); !twice.empty()) return twice;
      const std::string& profiles = arguments.lint.profiles;
      std::error_code error;
      if (!profiles.empty() && !std::filesystem::is_directory(std::filesystem::u8path(profiles), error)) {
        return "--profiles " + profiles + " is no folder";
      }
      return {};
    },
    [](Arguments& arguments) { return Lint(arguments.files, arguments.lint); }};

}  // namespace dsrtool::commands
