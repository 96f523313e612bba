// dsrtool: checks, compares, rewrites, merges and lists device description documents (.dsr).
//
// Exit statuses: 0 success (diff: the documents mean the same); 1 a document that does not read or a
// write that fails (diff: the documents differ; lint: a finding of severity error); 2 a usage error
// (diff: a document that does not read). Commands that take several files handle each and exit
// with the worst status.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/dsrtool/Utf8Arguments.h"
#include "tools/dsrtool/commands/Command.h"
#include "xmlio/TemporaryFiles.h"

namespace {

using dsrtool::commands::Arguments;
using dsrtool::commands::kFailure;
using dsrtool::commands::kSuccess;
using dsrtool::commands::kUsageError;
using dsrtool::commands::OneLine;
using dsrtool::commands::Subcommand;

// The subcommands, in the order the help lists them. Each is defined in a file of its own under
// commands/; a new subcommand is that file and one row here.
const Subcommand* const kSubcommands[] = {
    &dsrtool::commands::kCheck, &dsrtool::commands::kDiff,  &dsrtool::commands::kLint,      &dsrtool::commands::kMedia,
    &dsrtool::commands::kMerge, &dsrtool::commands::kShow, &dsrtool::commands::kRoundtrip, &dsrtool::commands::kFormat,
};

// The number of single-character edits that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A usage error: what is wrong, one line of usage (the subcommand's when known), where to read more.
int UsageError(const std::string& what, const Subcommand* subcommand) {
  std::string usage = "dsrtool {";
  for (const Subcommand* known : kSubcommands) usage += std::string(known == kSubcommands[0] ? "" : "|") + known->name;
  usage += "} ...";
  if (subcommand) usage = subcommand->usage;
  std::cerr << OneLine("dsrtool: " + (subcommand ? std::string(subcommand->name) + ": " : std::string()) + what) << "\n"
            << "Usage: " << usage << "  (more: dsrtool " << (subcommand ? std::string(subcommand->name) + " " : std::string())
            << "--help)\n";
  return kUsageError;
}

// The subcommand named first on the command line, or nullptr; `unknown` receives a first word that
// names none.
const Subcommand* NamedSubcommand(int argc, char** argv, std::string& unknown) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') continue;
    for (const Subcommand* known : kSubcommands) {
      if (word == known->name) return known;
    }
    unknown = word;
    return nullptr;
  }
  return nullptr;
}

// The message for a first word that names no subcommand, with the nearest name when it is near.
std::string UnknownSubcommand(const std::string& word) {
  const char* suggestion = nullptr;
  size_t best = 3;  // farther than two edits is no longer a typo
  for (const Subcommand* known : kSubcommands) {
    const size_t distance = EditDistance(word, known->name);
    if (distance < best) best = distance, suggestion = known->name;
  }
  return "unknown subcommand \"" + word + "\"" + (suggestion ? "; did you mean \"" + std::string(suggestion) + "\"?" : "");
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C, a kill or a closed terminal during a save removes the save's temporary file.
  xmlio::RemoveTemporaryFilesOnInterrupt();
  dsrtool::Utf8Arguments utf8(argc, argv);
  argc = utf8.Count();
  argv = utf8.Values();
  std::string unknown;
  const Subcommand* named = NamedSubcommand(argc, argv, unknown);
  if (!unknown.empty()) return UsageError(UnknownSubcommand(unknown), nullptr);

  CLI::App app{"Checks, compares, rewrites, merges and lists device description documents (.dsr)."};
  app.set_version_flag("--version", "dsrtool " DSRTOOL_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 a document that does not read or a write that fails; 2 a usage error.\n"
      "diff exits 0 when the documents mean the same, 1 when they differ, 2 when one does not read.\n"
      "lint exits 1 when it finds an error (a document that does not read is one; with --werror a warning), else 0.\n"
      "Writing onto an input file needs --in-place; the file is then replaced only once the new\n"
      "document is complete (it keeps no layout of its own: compact, or --indent).");
  Arguments given;
  for (const Subcommand* subcommand : kSubcommands) subcommand->define(*app.add_subcommand(subcommand->name, subcommand->summary), given);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kSuccess;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return kSuccess;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what(), named);
  }
  for (const Subcommand* subcommand : kSubcommands) {
    if (!*app.get_subcommand(subcommand->name)) continue;
    if (const std::string wrong = subcommand->validate(given); !wrong.empty()) return UsageError(wrong, subcommand);
    try {
      return subcommand->run(given);
    } catch (const std::bad_alloc&) {
      // Every step that reads, merges or writes says which file ran out; this is what is left.
      std::cerr << "dsrtool: out of memory\n";
      return kFailure;
    }
  }
  return UsageError("a subcommand is required", nullptr);
}

