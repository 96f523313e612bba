// dsrtool run as a program: exit codes, what it prints, and the files it writes or leaves alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/Encodings.h"
#include "support/MalformedDocuments.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempFolder;

using dsrtooltest::Dsrtool;
using dsrtooltest::DsrtoolScript;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;

bool IsOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// The strVersion of a written file.
std::string VersionOf(const std::string& path) {
  const std::string text = ReadFile(path);
  const size_t start = text.find("strVersion=\"");
  if (start == std::string::npos) return "(none)";
  return text.substr(start + 12, text.find('"', start + 12) - start - 12);
}

TEST(Dsrtool, HelpExitsZero) {
  TempFolder folder;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"check", "--help"}, {"roundtrip", "-h"}}) {
    const Outcome run = Dsrtool(folder, arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments[0];
    EXPECT_NE(run.out.find("Usage"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  const Outcome run = Dsrtool(folder, {"--help"});
  for (const char* subcommand : {"check", "roundtrip", "merge", "media"}) EXPECT_NE(run.out.find(subcommand), std::string::npos);
}

// A usage error: exit 2, nothing on standard output, and on stderr two lines: what is wrong, then
// one line of usage that points to --help. Nothing is written.
TEST(Dsrtool, BadArgumentsExitTwoWithUsage) {
  TempFolder folder;
  const std::string document = testsupport::MinimalDocument();
  const std::string file = folder.Write("ok.dsr", document);
  const std::string other = folder.Write("other.dsr", document);
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frob"}, {"check"}, {"roundtrip", file}, {"merge", file, file}, {"media"}, {"--bogus"}, {"check", "--x", file},
      {"diff", file}, {"diff", file, file, file}, {"check", "--json", file},
      // Writing onto an input needs --in-place, and --in-place takes no OUT.
      {"roundtrip", file, file}, {"roundtrip", file, folder.Path(".") + "/ok.dsr"}, {"roundtrip", "--in-place", file, other},
      {"merge", file, other, file}, {"merge", file, other, other}, {"merge", "--in-place", file, other, other},
      // The report's JSON needs the report; the report and a document cannot share standard output.
      {"merge", "--json", file, other, folder.Path("out.dsr")}, {"merge", "--report", file, other, "-"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const Outcome run = Dsrtool(folder, arguments);
    std::string label = "(none)";
    if (!arguments.empty()) label = arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
    EXPECT_EQ(run.exitCode, 2) << label;
    EXPECT_EQ(run.out, "") << label;
    const size_t firstLineEnd = run.err.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << label;
    EXPECT_EQ(run.err.rfind("dsrtool: ", 0), 0u) << label << ": " << run.err;
    const std::string usage = run.err.substr(firstLineEnd + 1);
    EXPECT_EQ(usage.rfind("Usage: dsrtool ", 0), 0u) << label << ": " << run.err;
    EXPECT_TRUE(IsOneLine(usage)) << label << ": " << run.err;
    EXPECT_NE(usage.find("--help"), std::string::npos) << label << ": " << run.err;
    EXPECT_EQ(ReadFile(file), document) << label;
    EXPECT_EQ(ReadFile(other), document) << label;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"ok.dsr", "other.dsr"})) << label;
  }
}

TEST(Dsrtool, CheckAcceptsAGoodDocument) {
  TempFolder folder;
  const Outcome run = Dsrtool(folder, {"check", folder.Write("ok.dsr", testsupport::TwoMediaDocument())});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(Dsrtool, BadDocumentsFailWithOneLineAndWriteNothing) {
  TempFolder folder;
  const std::string existing = testsupport::MinimalDocument({}, "6.6.13.0");
  for (const testsupport::BadDocument& bad : testsupport::BadDocuments()) {
    const std::string path = folder.Write("bad.dsr", bad.contents);
    const Outcome check = Dsrtool(folder, {"check", path});
    EXPECT_EQ(check.exitCode, 1) << bad.what;
    EXPECT_TRUE(IsOneLine(check.err)) << bad.what << ": " << check.err;
    EXPECT_NE(check.err.find(bad.reason), std::string::npos) << bad.what << ": " << check.err;
    EXPECT_EQ(check.err.rfind("dsrtool: " + path + ":", 0), 0u) << check.err;
    EXPECT_EQ(check.out, "") << bad.what;

    const Outcome media = Dsrtool(folder, {"media", path});
    EXPECT_EQ(media.exitCode, 1) << bad.what;
    EXPECT_TRUE(IsOneLine(media.err)) << bad.what << ": " << media.err;
    EXPECT_EQ(media.out, "") << bad.what;

    const std::string fresh = folder.Path("fresh.dsr");
    const Outcome roundtrip = Dsrtool(folder, {"roundtrip", path, fresh});
    EXPECT_EQ(roundtrip.exitCode, 1) << bad.what;
    EXPECT_TRUE(IsOneLine(roundtrip.err)) << bad.what << ": " << roundtrip.err;
    EXPECT_FALSE(FileExists(fresh)) << bad.what;

    const std::string kept = folder.Write("kept.dsr", existing);
    EXPECT_EQ(Dsrtool(folder, {"roundtrip", path, kept}).exitCode, 1) << bad.what;
    EXPECT_EQ(ReadFile(kept), existing) << bad.what;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.dsr", "kept.dsr"})) << bad.what;
  }
}

TEST(Dsrtool, MalformedDocumentsFailEverywhereAndLeaveFilesAlone) {
  TempFolder folder;
  const std::string good = folder.Write("good.dsr", testsupport::TwoMediaDocument());
  const std::string existing = testsupport::MinimalDocument({}, "6.6.13.0");
  const std::string kept = folder.Write("kept.dsr", existing);
  const std::string fresh = folder.Path("fresh.dsr");
  for (const testsupport::MalformedDocument& row : testsupport::MalformedDocuments()) {
    const std::string bad = folder.Write("bad.dsr", row.contents);
    const std::vector<std::vector<std::string>> runs = {
        {"check", bad},          {"media", bad},
        {"roundtrip", bad, fresh}, {"roundtrip", bad, kept},
        {"merge", bad, good, fresh}, {"merge", good, bad, fresh},
        {"merge", bad, good, kept},
    };
    for (const std::vector<std::string>& arguments : runs) {
      const Outcome run = Dsrtool(folder, arguments);
      const std::string label = row.what + " / " + arguments[0];
      EXPECT_EQ(run.exitCode, 1) << label << ": " << run.err;
      EXPECT_TRUE(IsOneLine(run.err)) << label << ": " << run.err;
      EXPECT_EQ(run.err.rfind("dsrtool: " + bad + ":", 0), 0u) << label << ": " << run.err;
      EXPECT_NE(run.err.find(row.reason), std::string::npos) << label << ": " << run.err;
      EXPECT_EQ(run.out, "") << label;
      EXPECT_EQ(ReadFile(kept), existing) << label;
      EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.dsr", "good.dsr", "kept.dsr"})) << label;
    }
  }
}

TEST(Dsrtool, CheckReportsAMissingFileOnOneLine) {
  TempFolder folder;
  for (const std::string& name : {std::string("missing.dsr"), std::string("two\nlines.dsr")}) {
    const Outcome run = Dsrtool(folder, {"check", folder.Path(name)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("File was not found"), std::string::npos) << run.err;
  }
}

TEST(Dsrtool, RoundtripKeepsTheVersionOfTheFileItReplaces) {
  struct Case {
    const char* what;
    std::string existing;  // empty: no file at OUT
    const char* version;
  };
  const Case cases[] = {
      {"no file", "", "3.3.0.0"},
      {"6.6.13.0", testsupport::MinimalDocument({}, "6.6.13.0"), "6.6.13.0"},
      {"not a document", "junk", "3.3.0.0"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // The version of the input does not travel.
    const std::string in = folder.Write("in.dsr", testsupport::MinimalDocument(
                                                      testsupport::MediumElement("Glossy Vinyl", true), "5.1.0.0"));
    const std::string out = folder.Path("out.dsr");
    if (!c.existing.empty()) folder.Write("out.dsr", c.existing);
    const Outcome run = Dsrtool(folder, {"roundtrip", in, out});
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(VersionOf(out), c.version) << c.what;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.dsr", "out.dsr"})) << c.what;

    xmlio::DeviceSeriesIO2 io(out);
    deviceseries::DeviceSeriesModel model;
    ASSERT_TRUE(io.Read(model)) << io.LastError();
    ASSERT_EQ(model.aMediaInfoList.GetSize(), 1);
    EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], "Glossy Vinyl");

    // Written once, the document rewrites to the same bytes.
    const std::string again = folder.Path("again.dsr");
    ASSERT_EQ(Dsrtool(folder, {"roundtrip", out, again}).exitCode, 0);
    if (std::string(c.version) == "3.3.0.0") {
      EXPECT_EQ(ReadFile(again), ReadFile(out)) << c.what;
    }
  }
}

TEST(Dsrtool, RoundtripFailsCleanlyWhenItCannotWrite) {
  TempFolder folder;
  const std::string in = folder.Write("in.dsr", testsupport::TwoMediaDocument());
  const Outcome run = Dsrtool(folder, {"roundtrip", in, folder.Path("no/such/folder/out.dsr")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"in.dsr"});
}

// roundtrip and merge write OUT only when it is a regular file or nothing: a folder, a pipe, a device
// or a link there is refused before anything is written, with one line naming OUT; nothing changes.
TEST(Dsrtool, RefusesAnOutputThatIsNotARegularFile) {
  struct Case {
    const char* what;
    int (*make)(const std::string& out, const TempFolder& folder);  // 0 when made
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const std::string& out, const TempFolder&) { return ::mkdir(out.c_str(), 0700); }, "it is a folder"},
      {"pipe", [](const std::string& out, const TempFolder&) { return ::mkfifo(out.c_str(), 0600); }, "it is a pipe, not a regular file"},
      // A device node of our own in the test's folder (the numbers of /dev/null), never a system one.
      {"character device", [](const std::string& out, const TempFolder&) { return ::mknod(out.c_str(), S_IFCHR | 0600, makedev(1, 3)); },
       "it is a device, not a regular file"},
      {"link to a document",
       [](const std::string& out, const TempFolder& folder) { return ::symlink(folder.Path("target.dsr").c_str(), out.c_str()); },
       "it is a symbolic link; give the path of the file it points to"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string in = folder.Write("in.dsr", testsupport::TwoMediaDocument());
    const std::string target = testsupport::MinimalDocument({}, "6.6.13.0");
    folder.Write("target.dsr", target);
    const std::string out = folder.Path("out.dsr");
    if (c.make(out, folder) != 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
      continue;
    }
    const std::vector<std::string> before = folder.Entries();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"roundtrip", in, out}, {"merge", in, in, out}}) {
      const Outcome run = Dsrtool(folder, arguments);
      EXPECT_EQ(run.exitCode, 1) << c.what << ", " << arguments[0];
      EXPECT_EQ(run.err, "dsrtool: " + out + ": cannot save " + out + ": " + c.reason + "\n") << c.what;
      EXPECT_EQ(folder.Entries(), before) << c.what;
      EXPECT_EQ(ReadFile(folder.Path("target.dsr")), target) << c.what;
    }
    struct stat status;
    ASSERT_EQ(::lstat(out.c_str(), &status), 0);
    EXPECT_FALSE(S_ISREG(status.st_mode)) << c.what;
  }
}

TEST(Dsrtool, ReplacedOutputKeepsItsPermissions) {
  TempFolder folder;
  const std::string in = folder.Write("in.dsr", testsupport::TwoMediaDocument());
  const std::string out = folder.Write("out.dsr", testsupport::MinimalDocument());
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  const Outcome run = Dsrtool(folder, {"roundtrip", in, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat status;
  ASSERT_EQ(::lstat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode, S_IFREG | 0640);
  EXPECT_EQ(Dsrtool(folder, {"media", out}).out, "0 visible Glossy Vinyl\n1 hidden Matte Canvas\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.dsr", "out.dsr"}));
}

TEST(Dsrtool, MediaListsEveryMedium) {
  TempFolder folder;
  struct Case {
    std::string document;
    std::string listing;
  };
  const Case cases[] = {
      {testsupport::TwoMediaDocument(), "0 visible Glossy Vinyl\n1 hidden Matte Canvas\n"},
      {testsupport::MinimalDocument(), ""},
      {testsupport::MinimalDocument(testsupport::MediumElement("Gl\xC3\xA4nzend &amp; matt", true)),
       "0 visible Gl\xC3\xA4nzend & matt\n"},
      {testsupport::MinimalDocument(testsupport::MediumElement("Two&#10;lines", false)), "0 hidden Two\\x0Alines\n"},
      // The characters \x0A themselves are not the line feed above, and a backslash is doubled.
      {testsupport::MinimalDocument(testsupport::MediumElement("Two\\x0Alines", false)), "0 hidden Two\\\\x0Alines\n"},
      {testsupport::MinimalDocument(testsupport::MediumElement("C:\\Media\\\\", true)), "0 visible C:\\\\Media\\\\\\\\\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Dsrtool(folder, {"media", folder.Write("media.dsr", c.document)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.listing);
    EXPECT_EQ(run.err, "");
  }
}

TEST(Dsrtool, ReadsEveryEncodingOfAWindowsParserAndWritesUtf8) {
  TempFolder folder;
  const std::string package = folder.Write("package.dsr", testsupport::MinimalDocument(testsupport::MediumElement("Glossy Vinyl", true)));
  for (const testsupport::EncodedName& name : testsupport::EncodedNames()) {
    SCOPED_TRACE(name.encoding);
    const std::string input = folder.Write("encoded.dsr", testsupport::DocumentIn(name, false));
    const std::string utf8 = name.utf8;
    EXPECT_EQ(Dsrtool(folder, {"media", input}).out, "0 hidden " + utf8 + "\n");
    const Outcome json = Dsrtool(folder, {"media", "--json", input});
    EXPECT_NE(json.out.find("\"English\": \"" + utf8 + "\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"Arabic\": \"\""), std::string::npos) << "a language the document leaves out";

    const std::string written = folder.Path("written.dsr");
    ASSERT_EQ(Dsrtool(folder, {"roundtrip", input, written}).exitCode, 0);
    const std::string text = ReadFile(written);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(text.find("<English>" + utf8 + "</English>"), std::string::npos);

    const std::string merged = folder.Path("merged.dsr");
    ASSERT_EQ(Dsrtool(folder, {"merge", input, package, merged}).exitCode, 0);
    EXPECT_EQ(Dsrtool(folder, {"media", merged}).out, "0 visible Glossy Vinyl\n1 hidden " + utf8 + "\n");
    std::remove(written.c_str());
    std::remove(merged.c_str());
  }
}

// A user's description: the package's Glossy Vinyl hidden, and a medium of their own.
std::string InstalledWithAMediumOfTheirOwn() {
  return testsupport::MinimalDocument(testsupport::MediumElement("Glossy Vinyl", false) + testsupport::MediumElement("Mine", true),
                                      "3.2.0.0");
}

// The package's description: Glossy Vinyl and Matte Canvas.
std::string PackageWithTwoMedia() {
  return testsupport::MinimalDocument(testsupport::MediumElement("Glossy Vinyl", true) + testsupport::MediumElement("Matte Canvas", true),
                                      "3.3.1.0");
}

TEST(Dsrtool, MergePreviewsTheUpdate) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", InstalledWithAMediumOfTheirOwn());
  const std::string package = folder.Write("package.dsr", PackageWithTwoMedia());
  const std::string out = folder.Path("merged.dsr");

  const Outcome run = Dsrtool(folder, {"merge", installed, package, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(VersionOf(out), "3.3.1.0");
  EXPECT_EQ(Dsrtool(folder, {"media", out}).out, "0 hidden Glossy Vinyl\n1 visible Matte Canvas\n2 visible Mine\n");

  for (const auto& inputs : {std::pair{folder.Write("bad.dsr", "<DeviceSeries/>"), package}, std::pair{installed, folder.Path("missing.dsr")}}) {
    const std::string failedOut = folder.Path("failed.dsr");
    const Outcome failed = Dsrtool(folder, {"merge", inputs.first, inputs.second, failedOut});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(IsOneLine(failed.err)) << failed.err;
    EXPECT_FALSE(FileExists(failedOut));
  }
}

// An in-place merge keeps the installed bytes in INSTALLED.bak exactly as the installer's update
// does: taken right before the replacement, replaced by a later update, and left alone by a run whose
// merge gives the installed bytes again (the backup then keeps the user's own version).
TEST(Dsrtool, MergeInPlaceKeepsABackupAsTheInstallerDoes) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", InstalledWithAMediumOfTheirOwn());
  const std::string package = folder.Write("package.dsr", PackageWithTwoMedia());
  const std::string backup = installed + ".bak";
  // Both as the writer writes them (every language of a name given), so that a merge onto its own
  // result gives the same bytes again.
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", "--in-place", package}).exitCode, 0);
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", "--in-place", installed}).exitCode, 0);
  const std::string userVersion = ReadFile(installed);

  Outcome run = Dsrtool(folder, {"merge", "--in-place", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(backup), userVersion);
  const std::string merged = ReadFile(installed);
  EXPECT_EQ(Dsrtool(folder, {"media", installed}).out, "0 hidden Glossy Vinyl\n1 visible Matte Canvas\n2 visible Mine\n");

  // Again: the merge gives the same bytes, so neither the description nor its backup changes.
  run = Dsrtool(folder, {"merge", "--in-place", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(installed), merged);
  EXPECT_EQ(ReadFile(backup), userVersion);

  // A different update replaces the backup with the bytes it replaces.
  folder.Write("installed.dsr", testsupport::TwoMediaDocument());
  run = Dsrtool(folder, {"merge", "--in-place", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(backup), testsupport::TwoMediaDocument());
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"installed.dsr", "installed.dsr.bak", "package.dsr"}));

  // A backup that cannot be written leaves the description as it was.
  const std::string before = folder.Write("installed.dsr", userVersion);
  ASSERT_EQ(::chmod(backup.c_str(), 0444), 0);
  run = Dsrtool(folder, {"merge", "--in-place", installed, package});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("installed.dsr.bak cannot be written"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(installed), userVersion);
  EXPECT_EQ(ReadFile(backup), testsupport::TwoMediaDocument());
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"installed.dsr", "installed.dsr.bak", "package.dsr"}));
}

// Every rewrite in place leaves a read-only file alone with the reason (as the installer does),
// unless --force; forced, the file keeps its permissions.
TEST(Dsrtool, InPlaceRefusesAReadOnlyFileUnlessForced) {
  TempFolder folder;
  const std::string package = folder.Write("package.dsr", PackageWithTwoMedia());
  const std::string file = folder.Path("held.dsr");
  const std::vector<std::vector<std::string>> commands = {
      {"merge", "--in-place", file, package}, {"roundtrip", "--in-place", file}, {"format", "-i", "--indent=2", file}};
  for (const std::vector<std::string>& command : commands) {
    const std::string original = InstalledWithAMediumOfTheirOwn() + "\n";
    folder.Write("held.dsr", original);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    Outcome run = Dsrtool(folder, command);
    EXPECT_EQ(run.exitCode, 1) << command[0];
    EXPECT_EQ(run.err, "dsrtool: " + file + ": it is read-only; left unchanged (--force replaces it all the same)\n");
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"held.dsr", "package.dsr"})) << command[0];

    std::vector<std::string> forced = command;
    forced.push_back("--force");
    run = Dsrtool(folder, forced);
    EXPECT_EQ(run.exitCode, 0) << command[0] << run.err;
    EXPECT_NE(ReadFile(file), original) << command[0];
    struct stat status;
    ASSERT_EQ(::lstat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode, S_IFREG | 0444) << command[0];
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    std::remove((file + ".bak").c_str());

    // --force only goes with a rewrite in place.
    std::vector<std::string> misplaced = {command[0], "--force", file};
    if (command[0] == "merge") misplaced = {"merge", "--force", file, package, folder.Path("out.dsr")};
    if (command[0] == "roundtrip") misplaced.push_back(folder.Path("out.dsr"));
    EXPECT_EQ(Dsrtool(folder, misplaced).exitCode, 2) << command[0];
  }
}

// `-` reads standard input wherever a command reads a document, and a pipe or a process
// substitution named as a file is read as well: each gives what the file itself gives.
TEST(Dsrtool, ReadsStandardInputPipesAndProcessSubstitutions) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", InstalledWithAMediumOfTheirOwn());
  const std::string package = folder.Write("package.dsr", PackageWithTwoMedia());
  struct Row {
    std::vector<std::string> arguments;  // "@" stands for the document fed in, `feed`
    std::string feed;
  };
  const std::vector<Row> rows = {
      {{"check", "@"}, package},
      {{"media", "@", package}, installed},
      {{"diff", "@", package}, installed},
      {{"diff", installed, "@"}, package},
      {{"diff", "@", package, "--json"}, package},
      {{"merge", "@", package, "--report"}, installed},
      {{"merge", installed, "@", "--report", "--json"}, package},
      {{"merge", installed, "@", "-"}, package},
      {{"roundtrip", "@", "-"}, installed},
  };
  for (const Row& row : rows) {
    std::vector<std::string> direct = row.arguments;
    std::string piped = "cat " + Quote(row.feed) + " | \"$DSRTOOL\"";
    std::string substituted = "\"$DSRTOOL\"";
    std::string redirected = "\"$DSRTOOL\"";
    for (std::string& argument : direct) {
      const bool fed = argument == "@";
      if (fed) argument = row.feed;
      piped += " " + (fed ? std::string("-") : Quote(argument));
      substituted += " " + (fed ? "<(cat " + Quote(row.feed) + ")" : Quote(argument));
      redirected += " " + (fed ? std::string("-") : Quote(argument));
    }
    redirected += " <" + Quote(row.feed);
    const Outcome expected = Dsrtool(folder, direct);
    ASSERT_EQ(expected.err, "") << direct[0];
    for (const std::string& script : {piped, substituted, redirected}) {
      const Outcome run = DsrtoolScript(folder, script);
      EXPECT_EQ(run.exitCode, expected.exitCode) << script << ": " << run.err;
      // media names the file; the rest print the same either way.
      if (direct[0] == "media") {
        EXPECT_NE(run.out.find(": 1 visible Mine\n"), std::string::npos) << script << ": " << run.out;
        EXPECT_EQ(run.out.find("standard input: ") != std::string::npos, script != substituted) << run.out;
      } else {
        EXPECT_EQ(run.out, expected.out) << script;
      }
      EXPECT_EQ(run.err, "") << script;
    }
  }
  // Written from standard input to a file, the document is what the file itself gives.
  const std::string fromFile = folder.Path("from-file.dsr"), fromInput = folder.Path("from-input.dsr");
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", package, fromFile}).exitCode, 0);
  ASSERT_EQ(DsrtoolScript(folder, "\"$DSRTOOL\" roundtrip - " + Quote(fromInput) + " <" + Quote(package)).exitCode, 0);
  EXPECT_EQ(ReadFile(fromInput), ReadFile(fromFile));
}

// lint places its findings by line and column in standard input as in a file, naming it "standard
// input", and leaves no copy of it behind (the copy it reads lies in TMPDIR while it runs).
TEST(Dsrtool, LintReadsStandardInputAsAFile) {
  TempFolder folder;
  std::vector<std::string> documents = {testsupport::TwoMediaDocument()};
  for (const testsupport::MalformedDocument& row : testsupport::MalformedDocuments()) {
    if (documents.size() < 4) documents.push_back(row.contents);
  }
  for (const std::string& document : documents) {
    const std::string file = folder.Write("doc.dsr", document);
    const Outcome fromFile = Dsrtool(folder, {"lint", file});
    std::string expected = fromFile.out;
    for (size_t at = expected.find(file); at != std::string::npos; at = expected.find(file, at)) expected.replace(at, file.size(), "standard input");
    for (const std::string& script : {"cat " + Quote(file) + " | TMPDIR=" + Quote(folder.Path()) + " \"$DSRTOOL\" lint -",
                                      "TMPDIR=" + Quote(folder.Path()) + " \"$DSRTOOL\" lint --json - <" + Quote(file)}) {
      const Outcome run = DsrtoolScript(folder, script);
      EXPECT_EQ(run.exitCode, fromFile.exitCode) << script << run.err;
      EXPECT_EQ(run.err, fromFile.err) << script;
      if (script.find("--json") == std::string::npos) {
        EXPECT_EQ(run.out, expected) << script;
      } else if (fromFile.exitCode != 0) {
        EXPECT_NE(run.out.find("{\"file\": \"standard input\", \"line\": "), std::string::npos) << run.out;
      }
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"doc.dsr"}) << script;
    }
  }
  EXPECT_EQ(DsrtoolScript(folder, "\"$DSRTOOL\" lint - - </dev/null").exitCode, 2);
}

// A document on standard input that does not read fails as the same file fails, named "standard
// input" with the line and column where they are known; nothing is written.
TEST(Dsrtool, StandardInputFailsAsAFileFailsNamedStandardInput) {
  TempFolder folder;
  const std::string good = folder.Write("good.dsr", testsupport::TwoMediaDocument());
  const std::string fresh = folder.Path("fresh.dsr");
  const std::vector<testsupport::MalformedDocument> rows = testsupport::MalformedDocuments();
  for (const testsupport::MalformedDocument& row : rows) {
    const std::string bad = folder.Write("bad.dsr", row.contents);
    const Outcome fromFile = Dsrtool(folder, {"check", bad});
    ASSERT_EQ(fromFile.err.rfind("dsrtool: " + bad, 0), 0u) << fromFile.err;
    const std::string expected = "dsrtool: standard input" + fromFile.err.substr(9 + bad.size());
    std::vector<std::string> commands = {"check -"};
    // Every command reads through the same path; two more on the first row show it.
    if (&row == &rows.front()) {
      commands.push_back("merge - " + Quote(good) + " " + Quote(fresh));
      commands.push_back("roundtrip - " + Quote(fresh));
    }
    for (const std::string& command : commands) {
      const Outcome run = DsrtoolScript(folder, "cat " + Quote(bad) + " | \"$DSRTOOL\" " + command);
      EXPECT_EQ(run.exitCode, 1) << row.what << " / " << command;
      EXPECT_EQ(run.err, expected) << row.what << " / " << command;
      EXPECT_FALSE(FileExists(fresh)) << row.what << " / " << command;
    }
  }
  const Outcome empty = Dsrtool(folder, {"check", "-"});  // standard input is /dev/null
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(IsOneLine(empty.err)) << empty.err;
  EXPECT_EQ(empty.err.rfind("dsrtool: standard input", 0), 0u) << empty.err;
  const Outcome missing = Dsrtool(folder, {"diff", folder.Path("missing.dsr"), "-"});
  EXPECT_EQ(missing.exitCode, 2);

  // Standard input can be read once, and is not a file to rewrite.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"diff", "-", "-"}, {"check", good, "-", "-"}, {"media", "-", "-"}, {"merge", "-", "-", fresh},
        {"merge", "-", good, "--in-place"}, {"roundtrip", "-", "--in-place"}}) {
    const Outcome run = DsrtoolScript(folder, "\"$DSRTOOL\" " + [&] {
      std::string line;
      for (const std::string& argument : arguments) line += Quote(argument) + " ";
      return line;
    }() + "<" + Quote(good));
    EXPECT_EQ(run.exitCode, 2) << arguments[0] << ": " << run.err;
    EXPECT_NE(run.err.find("standard input"), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(fresh));
  }
  EXPECT_EQ(ReadFile(good), testsupport::TwoMediaDocument());
}

// diff and merge --report write a backslash as \\ and a control character as \xHH, so that two
// names that differ never print the same; --json keeps the text as it is.
TEST(Dsrtool, TextOutputTellsABackslashFromAnEscape) {
  TempFolder folder;
  const std::string escaped = folder.Write("escaped.dsr", testsupport::MinimalDocument(testsupport::MediumElement("A\\x0AB", true)));
  const std::string feed = folder.Write("feed.dsr", testsupport::MinimalDocument(testsupport::MediumElement("A&#10;B", true)));

  const Outcome diff = Dsrtool(folder, {"diff", escaped, feed});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  EXPECT_EQ(diff.out,
            "removed aMediaInfoList/MediaInfo[English=\"A\\\\x0AB\"]\n"
            "added aMediaInfoList/MediaInfo[English=\"A\\x0AB\"]\n");
  const Outcome json = Dsrtool(folder, {"diff", escaped, feed, "--json"});
  EXPECT_NE(json.out.find("English=\\\"A\\\\x0AB\\\"]"), std::string::npos) << json.out;

  // A printer command holds its escapes as text: they print with the backslash doubled.
  std::string command = testsupport::CommandSetElement({"\\x1B@"});
  const std::string commandBefore = folder.Write(
      "command-before.dsr", testsupport::DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, command)));
  command = testsupport::CommandSetElement({"\\x1BE"});
  const std::string commandAfter = folder.Write(
      "command-after.dsr", testsupport::DsrDocument(testsupport::RequiredChildren({}, testsupport::kEightEmptyLists, command)));
  EXPECT_EQ(Dsrtool(folder, {"diff", commandBefore, commandAfter}).out,
            "changed commandSet/strInitialize: \\\\x1B@ -> \\\\x1BE\n");

  // The user's own media are carried over and named in the report.
  const std::string package = folder.Write("package.dsr", testsupport::MinimalDocument(testsupport::MediumElement("Glossy", true)));
  const std::string installed = folder.Write(
      "installed.dsr", testsupport::MinimalDocument(testsupport::MediumElement("A\\x0AB", true) + testsupport::MediumElement("A&#10;B", false)));
  const Outcome report = Dsrtool(folder, {"merge", installed, package, "--report"});
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_NE(report.out.find("  \"A\\\\x0AB\": installed medium 0 appended as medium 1, visible\n"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("  \"A\\x0AB\": installed medium 1 appended as medium 2, hidden\n"), std::string::npos) << report.out;
}

// A name with characters a terminal shows as nothing, or that turn the line around, prints them
// written out: a C1 control as \xHH, a byte order mark, a zero-width space or a bidirectional
// override as \u{HHHH}; é stays é. --json gives the name as it is. A file name's byte that is no
// UTF-8 prints as \NNN (octal), so it is not taken for the C1 control of the same number.
TEST(Dsrtool, TextOutputShowsWhatCannotBeSeen) {
  TempFolder folder;
  const std::string name = "\xEF\xBB\xBFGl\xC2\x85ossy\xE2\x80\x8B \xE2\x80\xAEVinyl\xC3\xA9";
  const std::string shown = "\\u{FEFF}Gl\\x85ossy\\u{200B} \\u{202E}Vinyl\xC3\xA9";
  const std::string hidden = folder.Write("hidden.dsr", testsupport::MinimalDocument(testsupport::MediumElement(name, true)));
  const std::string plain = folder.Write("plain.dsr", testsupport::MinimalDocument(testsupport::MediumElement("Glossy", true)));

  const Outcome media = Dsrtool(folder, {"media", hidden});
  EXPECT_EQ(media.exitCode, 0) << media.err;
  EXPECT_EQ(media.out, "0 visible " + shown + "\n");
  const Outcome json = Dsrtool(folder, {"media", "--json", hidden});
  EXPECT_THAT(json.out, testing::HasSubstr("\"" + name + "\"")) << json.out;

  const Outcome diff = Dsrtool(folder, {"diff", plain, hidden});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  EXPECT_EQ(diff.out,
            "removed aMediaInfoList/MediaInfo[English=\"Glossy\"]\n"
            "added aMediaInfoList/MediaInfo[English=\"" + shown + "\"]\n");
  EXPECT_THAT(Dsrtool(folder, {"diff", "--json", plain, hidden}).out, testing::HasSubstr("English=\\\"" + name + "\\\"]"));

  const Outcome report = Dsrtool(folder, {"merge", hidden, plain, "--report"});
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_THAT(report.out, testing::HasSubstr("  \"" + shown + "\": installed medium 0 appended as medium 1, visible\n"));

  const std::string stray = folder.Write("A\x85" "B.dsr", testsupport::MinimalDocument(testsupport::MediumElement("Glossy", true)));
  const std::string c1 = folder.Write("A\xC2\x85" "B.dsr", testsupport::MinimalDocument(testsupport::MediumElement("Glossy", true)));
  const Outcome both = Dsrtool(folder, {"media", stray, c1});
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_THAT(both.out, testing::HasSubstr("A\\205B.dsr: 0 visible Glossy\n"));
  EXPECT_THAT(both.out, testing::HasSubstr("A\\x85B.dsr: 0 visible Glossy\n"));
}

}  // namespace
