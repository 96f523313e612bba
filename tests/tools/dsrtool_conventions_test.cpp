// dsrtool's conventions through the built program: --version, several files with the worst exit
// status, "-" for standard output, --indent, --in-place, media --json, did-you-mean, diff's exit
// statuses and output forms, and the merge report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Documents.h"
#include "support/HostileDocuments.h"
#include "tools/RunDsrtool.h"
#include "support/TempFolder.h"

namespace {

using testsupport::MediumElement;
using testsupport::MinimalDocument;
using testsupport::ReadFile;
using testsupport::TempFolder;

using dsrtooltest::Dsrtool;
using dsrtooltest::Outcome;

// The number itself is not pinned, so a release does not break the test: the output has to start
// with the program's name and hold at least one digit somewhere. The call rfind(text, 0) can only
// match at position 0, which makes it a prefix test; the other tests here use it the same way.
TEST(DsrtoolConventions, Version) {
  TempFolder folder;
  const Outcome run = Dsrtool(folder, {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("dsrtool ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find_first_of("0123456789"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(DsrtoolConventions, MistypedSubcommandGetsASuggestion) {
  struct Case {
    const char* typed;
    const char* suggested;  // nullptr: nothing is near enough
  };
  // The near misses cover a dropped letter ("chek", "dif", "roundtrp"), two letters swapped
  // ("mrege") and one too many ("medias"). The last entry is far from every subcommand and must
  // get no suggestion at all.
  const Case cases[] = {{"chek", "check"}, {"dif", "diff"},       {"mrege", "merge"},
                        {"roundtrp", "roundtrip"}, {"medias", "media"}, {"frobnicate", nullptr}};
  TempFolder folder;
  for (const Case& c : cases) {
    // x.dsr is not created. The error text compared below must name the subcommand, so the program
    // has to reject the name without complaining about the file first.
    const Outcome run = Dsrtool(folder, {c.typed, "x.dsr"});
    EXPECT_EQ(run.exitCode, 2) << c.typed;
    const std::string said = "dsrtool: unknown subcommand \"" + std::string(c.typed) + "\"";
    // Both expected texts end in a line break, which is what tests the nullptr case: a suggestion
    // after "frobnicate" would put a semicolon where the break is expected. Only the start of the
    // error output is compared, so further lines may follow.
    EXPECT_EQ(run.err.rfind(c.suggested ? said + "; did you mean \"" + c.suggested + "\"?\n" : said + "\n", 0), 0u) << run.err;
  }
}

// A file that fails must not stop the ones after it. Each run therefore places the unreadable file
// between readable ones, and the exit status is the highest that any single file gives: 0 for good
// and other, 1 as soon as bad is among them.
TEST(DsrtoolConventions, CheckAndMediaTakeSeveralFilesAndExitWithTheWorst) {
  TempFolder folder;
  const std::string good = folder.Write("good.dsr", testsupport::TwoMediaDocument());
  const std::string other = folder.Write("other.dsr", MinimalDocument(MediumElement("Mine", true)));
  const std::string bad = folder.Write("bad.dsr", "not a document");

  Outcome run = Dsrtool(folder, {"check", good, other});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Two of the four files fail, so exactly two error lines are expected: bad's at the very start,
  // then the missing file's after a line break. The second line also shows that the run went on
  // past bad to the end of the arguments.
  run = Dsrtool(folder, {"check", good, bad, other, folder.Path("missing.dsr")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.find("dsrtool: " + bad + ":"), 0u) << run.err;
  EXPECT_NE(run.err.find("\ndsrtool: " + folder.Path("missing.dsr") + ": "), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;

  run = Dsrtool(folder, {"media", good, bad, other});
  EXPECT_EQ(run.exitCode, 1);
  // With several files each line starts with its file's path and the index begins at 0 again for
  // each file; with one file there is no path, as the media calls in later tests expect. The
  // unreadable file adds nothing to standard output, so the lines of good and other follow each
  // other directly.
  EXPECT_EQ(run.out, good + ": 0 visible Glossy Vinyl\n" + good + ": 1 hidden Matte Canvas\n" + other + ": 0 visible Mine\n");
}

TEST(DsrtoolConventions, MediaJsonHasEveryLanguageAndTheVisibility) {
  TempFolder folder;
  std::string medium = MediumElement("Vinyl \"A\"", false);
  // Replacing zero characters is an insertion in front of the closing tag, so the medium has
  // German and Arabic beside its English name. If the tag were not in the element, find would give
  // npos and replace would throw std::out_of_range.
  medium.replace(medium.find("</strMediaName>"), 0, "<German>Folie</German><Arabic>\xD9\x81\xD9\x8A\xD9\x86\xD9\x8A\xD9\x84</Arabic>");
  const std::string path = folder.Write("media.dsr", MinimalDocument(medium));
  const Outcome run = Dsrtool(folder, {"media", "--json", path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // All thirteen languages appear in a fixed order. One the document does not give is an empty
  // string here, not the English text that a written document fills in. The quotes in the name are
  // escaped, while the Arabic text stays as plain UTF-8. The path is pasted in as it is, so the
  // expectation holds only for a folder path that needs no JSON escapes.
  EXPECT_EQ(run.out, "[\n{\"file\": \"" + path +
                         "\", \"index\": 0, \"visible\": false, \"name\": {\"English\": \"Vinyl \\\"A\\\"\", "
                         "\"Chinese_Simplified\": \"\", \"Chinese_Traditional\": \"\", \"French\": \"\", \"German\": \"Folie\", "
                         "\"Italian\": \"\", \"Japanese\": \"\", \"Korean\": \"\", \"Portuguese\": \"\", \"Spanish\": \"\", "
                         "\"Russian\": \"\", \"Turkish\": \"\", \"Arabic\": \"\xD9\x81\xD9\x8A\xD9\x86\xD9\x8A\xD9\x84\"}}\n]\n");
  // Without media the array closes on the same line, unlike the form above, which puts each record
  // on a line of its own.
  EXPECT_EQ(Dsrtool(folder, {"media", "--json", folder.Write("none.dsr", MinimalDocument())}).out, "[]\n");
}

TEST(DsrtoolConventions, DashWritesTheDocumentToStandardOutput) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", MinimalDocument(MediumElement("Mine", true), "3.2.0.0"));
  const std::string package = folder.Write("package.dsr", testsupport::TwoMediaDocument());
  const std::string viaFile = folder.Path("via-file.dsr");

  // The output written to a file is the reference for the run with "-", so the test does not
  // depend on what the document looks like, only on both ways giving the same bytes. The assertion
  // stops the test if there is no reference to compare with.
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", package, viaFile}).exitCode, 0);
  Outcome run = Dsrtool(folder, {"roundtrip", package, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(viaFile));

  // The same reference file is used again, so this merge also has to replace an output that
  // already exists. The two inputs have different versions and media, which makes the merged
  // document differ from the round trip left there before.
  ASSERT_EQ(Dsrtool(folder, {"merge", installed, package, viaFile}).exitCode, 0);
  run = Dsrtool(folder, {"merge", installed, package, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(viaFile));
  // Exactly the three files written by name are left: "-" was not taken for a file name, and a
  // merge whose output is not INSTALLED leaves no backup beside it.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"installed.dsr", "package.dsr", "via-file.dsr"}));

  // A document that cannot be written (it passes the output limit only when written) puts nothing out.
  const std::string unwritable = folder.Write("unwritable.dsr", testsupport::FeedCalibrationDocument(1000, 3000));
  run = Dsrtool(folder, {"roundtrip", unwritable, "-"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // The message tells this failure from one in reading, which would also give status 1 and an
  // empty output. The document has to read well and fail only while it is written, or the test
  // would say nothing about partial output.
  EXPECT_NE(run.err.find("output size limit exceeded"), std::string::npos) << run.err;
}

// The proof goes through a third document: in is written indented and compact, the indented one is
// read and written compact again, and both compact texts must be the same bytes. A blank that
// indentation added to a value, or one lost in reading it back, would show up as a difference.
TEST(DsrtoolConventions, IndentedDocumentReadsBackToTheSameModel) {
  TempFolder folder;
  // The second medium's name is a single blank. It looks like the whitespace that indentation puts
  // between elements, but it is a value and has to survive both the indenting and the reading
  // back.
  const std::string in = folder.Write("in.dsr", MinimalDocument(MediumElement("Glossy Vinyl", true, testsupport::PermissionSetElement(1)) +
                                                                 MediumElement(" ", false)));
  const std::string indented = folder.Path("indented.dsr"), compact = folder.Path("compact.dsr"), again = folder.Path("again.dsr");
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", "--indent", in, indented}).exitCode, 0);
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", in, compact}).exitCode, 0);
  ASSERT_EQ(Dsrtool(folder, {"roundtrip", indented, again}).exitCode, 0);
  EXPECT_EQ(ReadFile(again), ReadFile(compact));
  const std::string text = ReadFile(indented);
  // Two blanks are used per level. An empty list directly below the root is at level 1, hence two;
  // strMediaName is at level 3, inside aMediaInfoList and MediaInfo, hence six, and its English
  // text has eight. An element that holds only text stays on one line, so no whitespace gets into
  // the value.
  EXPECT_NE(text.find("\n  <aModelInfoList/>\n"), std::string::npos);
  EXPECT_NE(text.find("\n      <strMediaName>\n        <English>Glossy Vinyl</English>\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(Dsrtool(folder, {"diff", in, indented}).exitCode, 0);
  // Merging a document with itself changes nothing, so merge with --indent has to give the same
  // bytes as roundtrip with --indent. This ties the layout of the two subcommands together, and
  // covers --indent with standard output as well.
  EXPECT_EQ(Dsrtool(folder, {"merge", "--indent", in, in, "-"}).out, text);
}

// All the scenarios share one folder, and Entries() is compared with the full list of names twice
// on the way. A file added to the folder before one of those checks has to be added to its list
// too.
TEST(DsrtoolConventions, InPlaceRewritesTheInputAtomically) {
  TempFolder folder;
  // Tab-indented with CR LF line ends: the rewrite is compact and keeps the document's version.
  const std::string original = "<?xml version=\"1.0\"?>\r\n<DeviceSeries strVersion=\"6.6.13.0\">\r\n\t" +
                               testsupport::RequiredChildren(MediumElement("Vinyl", false)) + "\r\n</DeviceSeries>\r\n";
  const std::string file = folder.Write("doc.dsr", original);
  const Outcome run = Dsrtool(folder, {"roundtrip", "--in-place", file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string rewritten = ReadFile(file);
  // Both the CR LF ends and the tabs are whitespace between elements, which the reader drops, and
  // the compact form writes no line break at all, not even at the end. One missing '\n' check thus
  // covers the whole layout.
  EXPECT_EQ(rewritten.find('\n'), std::string::npos);
  EXPECT_NE(rewritten.find("strVersion=\"6.6.13.0\""), std::string::npos);
  EXPECT_EQ(Dsrtool(folder, {"media", file}).out, "0 hidden Vinyl\n");
  // No second file may remain next to the document: roundtrip --in-place keeps no backup, unlike
  // merge --in-place below, and nothing it may have used on the way is left behind.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"doc.dsr"});

  // merge --in-place writes onto INSTALLED, as the installer does, keeping the installed bytes in
  // INSTALLED.bak.
  const std::string userVersion = MinimalDocument(MediumElement("Glossy Vinyl", false) + MediumElement("Mine", true));
  const std::string installed = folder.Write("installed.dsr", userVersion);
  const std::string package = folder.Write("package.dsr", testsupport::TwoMediaDocument());
  ASSERT_EQ(Dsrtool(folder, {"merge", "--in-place", installed, package}).exitCode, 0);
  // The package gives the order and the media, the user the visibility. Glossy Vinyl is visible in
  // the package but stays hidden as installed, Matte Canvas comes hidden from the package, and
  // Mine, which the package lacks, is appended as index 2.
  EXPECT_EQ(Dsrtool(folder, {"media", installed}).out, "0 hidden Glossy Vinyl\n1 hidden Matte Canvas\n2 visible Mine\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"doc.dsr", "installed.dsr", "installed.dsr.bak", "package.dsr"}));
  EXPECT_EQ(ReadFile(installed + ".bak"), userVersion);

  // An INSTALLED that holds the package's own bytes holds nothing of the user's: it stays as it is,
  // and the backup keeps the user's version.
  const std::string plain = folder.Write("plain.dsr", testsupport::TwoMediaDocument());
  // The backup is put there beforehand, as an earlier merge would have left it. If the merge made
  // a new backup here, the package's bytes would replace the only copy of the user's version, and
  // the last comparison would fail.
  folder.Write("plain.dsr.bak", userVersion);
  ASSERT_EQ(Dsrtool(folder, {"merge", "--in-place", plain, package}).exitCode, 0);
  EXPECT_EQ(ReadFile(plain), testsupport::TwoMediaDocument());
  EXPECT_EQ(ReadFile(plain + ".bak"), userVersion);
  std::remove(plain.c_str());
  std::remove((plain + ".bak").c_str());
  std::remove((installed + ".bak").c_str());

  // A document that does not read leaves the file as it was.
  const std::string bad = folder.Write("bad.dsr", "<DeviceSeries/>");
  // Here the failure comes in reading, before anything may be written, so the comparison below has
  // to find the old bytes, neither a partly written document nor an empty file.
  EXPECT_EQ(Dsrtool(folder, {"roundtrip", "--in-place", bad}).exitCode, 1);
  EXPECT_EQ(ReadFile(bad), "<DeviceSeries/>");
}

// The statuses are those of diff(1): 0 for no difference, 1 for differences, 2 for trouble. An
// unreadable document thus gives 2 here, while check, media and roundtrip give 1 for it, because 1
// already means that the documents differ.
TEST(DsrtoolConventions, DiffExitsAsDiffDoes) {
  TempFolder folder;
  const std::string a = folder.Write("a.dsr", testsupport::TwoMediaDocument());
  const std::string b = folder.Write("b.dsr", MinimalDocument(MediumElement("Glossy Vinyl", false) + MediumElement("Mine", true), "3.3.1.0"));
  const std::string bad = folder.Write("bad.dsr", "<DeviceSeries/>");

  Outcome run = Dsrtool(folder, {"diff", a, a});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The plain form prints nothing when there is no difference, but the JSON form still prints an
  // empty array, so that a program reading it gets a valid document either way.
  EXPECT_EQ(Dsrtool(folder, {"diff", "--json", a, a}).out, "[]\n");

  run = Dsrtool(folder, {"diff", a, b});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The pair differs in four ways, one line each: the version, the visibility of the medium both
  // have, the medium only a has and the medium only b has. Whole records that are added or removed
  // have no value, so their lines end after the path; the JSON form below writes null for both.
  EXPECT_EQ(run.out,
            "changed strVersion: 3.3.0.0 -> 3.3.1.0\n"
            "changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: true -> false\n"
            "removed aMediaInfoList/MediaInfo[English=\"Matte Canvas\"]\n"
            "added aMediaInfoList/MediaInfo[English=\"Mine\"]\n");
  EXPECT_EQ(run.err, "");

  run = Dsrtool(folder, {"diff", "--json", a, b});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out,
            "[\n"
            "{\"path\": \"strVersion\", \"change\": \"changed\", \"old\": \"3.3.0.0\", \"new\": \"3.3.1.0\"},\n"
            "{\"path\": \"aMediaInfoList/MediaInfo[English=\\\"Glossy Vinyl\\\"]/bVisibleMedia\", \"change\": \"changed\", \"old\": \"true\", \"new\": \"false\"},\n"
            "{\"path\": \"aMediaInfoList/MediaInfo[English=\\\"Matte Canvas\\\"]\", \"change\": \"removed\", \"old\": null, \"new\": null},\n"
            "{\"path\": \"aMediaInfoList/MediaInfo[English=\\\"Mine\\\"]\", \"change\": \"added\", \"old\": null, \"new\": null}\n"
            "]\n");

  // The unreadable document is tried on both sides, since each side is read on its own, and then a
  // file that does not exist. Each time there is one error line and nothing on standard output, so
  // a caller cannot take a failure for an empty difference.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"diff", a, bad}, {"diff", bad, a}, {"diff", a, folder.Path("missing.dsr")}}) {
    run = Dsrtool(folder, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[2];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(DsrtoolConventions, MergeReportSaysWhatTheUpdateDoes) {
  TempFolder folder;
  // One calibration entry with 21 density values and 21 Lab values. Both strings are built in
  // lambdas called on the spot, which lets the whole element be a single const expression.
  const std::string calibration =
      "<CalibrationInfo><nOutputLimit>100</nOutputLimit><density>" + [] {
        std::string values;
        for (int i = 0; i < 21; ++i) values += "<value>1</value>";
        return values;
      }() + "</density><lab>" + [] {
        std::string values;
        for (int i = 0; i < 21; ++i) values += "<value><l>1</l><a>0</a><b>0</b></value>";
        return values;
      }() + "</lab></CalibrationInfo>";
  std::string fiveEntries;
  // Five entries are one more than the separation below has input channels, inks 1 to 4. The merge
  // keeps one entry per channel, so the report has to say 5 entries, 1 removed, 4 kept.
  for (int i = 0; i < 5; ++i) fiveEntries += calibration;
  // Both documents use the same lists. The permission set of Mine refers to separation 1, and the
  // number of entries to keep is taken from that separation's channels, so the indexes of the two
  // elements have to agree.
  const std::string lists = testsupport::ListsWith("", testsupport::SeparationElement(1, {1, 2, 3, 4}));
  const std::string installed = folder.Write(
      "installed.dsr", testsupport::DsrDocument(testsupport::RequiredChildren(
                           MediumElement("Glossy Vinyl", false) +
                           MediumElement("Mine", true, testsupport::PermissionSetElement(1, "<aCalibrationInfoList>" + fiveEntries + "</aCalibrationInfoList>")),
                           lists)));
  const std::string package = folder.Write(
      "package.dsr", testsupport::DsrDocument(testsupport::RequiredChildren(testsupport::MediumElement("Glossy Vinyl", true), lists), "3.3.1.0"));

  // Without an output file, --report only tells what the merge would do. The folder listing after
  // it shows that no merged document and no backup were written.
  Outcome run = Dsrtool(folder, {"merge", "--report", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "visibility changed: 1\n"
            "  \"Glossy Vinyl\" (medium 0): hidden as installed (the package's document has it visible)\n"
            "values the package replaces: 0 in 0 media\n"
            "media carried over: 1\n"
            "  \"Mine\": installed medium 1 appended as medium 1, visible\n"
            "calibration entries trimmed: 1 permission sets\n"
            "  \"Mine\" (medium 1), permission set 0 (nPermissionIndex 1): 5 entries, 1 removed, 4 kept for the separation's input channels\n"
            "installed media left as the package has them: 0\n"
            "version stamped: 3.3.1.0 (the package's)\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"installed.dsr", "package.dsr"}));

  const std::string out = folder.Path("merged.dsr");
  // With an output file the same merge is both reported and carried out. The media listing of out
  // then confirms what the report claims: Glossy Vinyl hidden at index 0 and Mine visible at index
  // 1.
  run = Dsrtool(folder, {"merge", "--report", "--json", installed, package, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"visibilityKept\": [\n"
            "  {\"name\": \"Glossy Vinyl\", \"installedIndex\": 0, \"mediumIndex\": 0, \"visible\": false, \"packageVisible\": true}],\n"
            "\"valuesReplaced\": [],\n"
            "\"carriedOver\": [\n"
            "  {\"name\": \"Mine\", \"installedIndex\": 1, \"mediumIndex\": 1, \"visible\": true}],\n"
            "\"calibrationTrimmed\": [\n"
            "  {\"name\": \"Mine\", \"mediumIndex\": 1, \"permissionSetIndex\": 0, \"nPermissionIndex\": 1, \"before\": 5, \"after\": 4}],\n"
            "\"version\": \"3.3.1.0\"}\n");
  EXPECT_EQ(Dsrtool(folder, {"media", out}).out, "0 hidden Glossy Vinyl\n1 visible Mine\n");

  // The report of a merge that changes nothing.
  run = Dsrtool(folder, {"merge", "--report", package, package});
  // The one medium of the package is counted as left alone, and the hint at --verbose appears
  // because there is something to list. In the first report of this test the count is 0 and the
  // hint is missing.
  EXPECT_EQ(run.out,
            "visibility changed: 0\nvalues the package replaces: 0 in 0 media\nmedia carried over: 0\n"
            "calibration entries trimmed: 0 permission sets\ninstalled media left as the package has them: 1 (--verbose lists them)\n"
            "version stamped: 3.3.1.0 (the package's)\n");
}

// The report of an update onto media the user has tuned: what the user loses comes first (the
// visibility that differs from what the package's document holds, and each value the package's
// definition replaces), media the update leaves as the package has them are one line, listed with
// --verbose. Two installed media of one name decide the visibility in turn; the report judges the
// result by the package's document, not by what the earlier one set.
TEST(DsrtoolConventions, MergeReportNamesWhatTheUserLoses) {
  TempFolder folder;
  const auto medium = [](const std::string& name, bool visible, int dryTime = 0) {
    std::string element = MediumElement(name, visible);
    const std::string dry = "<nDryTime>0</nDryTime>";
    // The default of 0 replaces the element with itself, so only calls that pass a dry time change
    // anything. The lambda's return type is deduced as std::string, so the reference replace
    // returns is copied before the local element goes away.
    return element.replace(element.find(dry), dry.size(), "<nDryTime>" + std::to_string(dryTime) + "</nDryTime>");
  };
  const std::string lists = testsupport::ListsWith("", "");
  // The places matter, since the report names them. Installed media 3 and 4 are both Paper,
  // visible then hidden; 5 and 6 are both Film, hidden then visible. In the package each name
  // occurs once, Paper as medium 3 and Film as medium 4, both visible.
  std::string installedMedia = medium("Glossy Vinyl", false, 45) + medium("Canvas", true) + medium("Banner", true) +
                               medium("Paper", true) + medium("Paper", false) + medium("Film", false) + medium("Film", true);
  std::string packageMedia = medium("Glossy Vinyl", true, 40) + medium("Canvas", true) + medium("Banner", false) +
                             medium("Paper", true) + medium("Film", true);
  // Twenty media that are the same on both sides give the report something to fold into one line.
  // They follow five others in the package, so "Other 0" is medium 5 and "Other 19" is medium 24.
  for (int i = 0; i < 20; ++i) {
    installedMedia += medium("Other " + std::to_string(i), true);
    packageMedia += medium("Other " + std::to_string(i), true);
  }
  const std::string installed = folder.Write("installed.dsr", testsupport::DsrDocument(testsupport::RequiredChildren(installedMedia, lists)));
  const std::string package = folder.Write("package.dsr", testsupport::DsrDocument(testsupport::RequiredChildren(packageMedia, lists), "3.3.1.0"));

  Outcome run = Dsrtool(folder, {"merge", "--report", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each of the package's 25 media is counted once as changed in visibility or left alone: 3 and
  // 22. The last Paper is hidden, which differs from the package, so Paper is among the 3. The
  // last Film is visible, as in the package, so Film joins Canvas and the twenty others in the 22.
  EXPECT_EQ(run.out,
            "visibility changed: 3\n"
            "  \"Glossy Vinyl\" (medium 0): hidden as installed (the package's document has it visible)\n"
            "  \"Banner\" (medium 2): visible as installed (the package's document has it hidden)\n"
            "  \"Paper\" (medium 3): hidden as installed (the package's document has it visible); installed media 3 and 4 have this name, the last one decides\n"
            "values the package replaces: 1 in 1 media\n"
            "  \"Glossy Vinyl\" (medium 0): nDryTime: 45 -> 40\n"
            "media carried over: 0\n"
            "calibration entries trimmed: 0 permission sets\n"
            "installed media left as the package has them: 22 (--verbose lists them)\n"
            "version stamped: 3.3.1.0 (the package's)\n");

  run = Dsrtool(folder, {"merge", "--report", "--verbose", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("installed media left as the package has them: 22\n"
                         "  \"Canvas\" (medium 1): visible, as installed\n"
                         "  \"Film\" (medium 4): visible, as installed\n"
                         "  \"Other 0\" (medium 5): visible, as installed\n"),
            std::string::npos)
      << run.out;
  // The last of the twenty is followed directly by the version line, so the list runs to its end
  // without being cut short.
  EXPECT_NE(run.out.find("  \"Other 19\" (medium 24): visible, as installed\nversion stamped"), std::string::npos) << run.out;

  run = Dsrtool(folder, {"merge", "--report", "--json", installed, package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"valuesReplaced\": [\n"
                         "  {\"name\": \"Glossy Vinyl\", \"installedIndex\": 0, \"mediumIndex\": 0, \"path\": \"nDryTime\", "
                         "\"installed\": \"45\", \"package\": \"40\"}],\n"),
            std::string::npos)
      << run.out;
  // Both installed Film media are reported against the package's document, which shows it.
  EXPECT_NE(run.out.find("{\"name\": \"Film\", \"installedIndex\": 5, \"mediumIndex\": 4, \"visible\": false, \"packageVisible\": true},\n"
                         "  {\"name\": \"Film\", \"installedIndex\": 6, \"mediumIndex\": 4, \"visible\": true, \"packageVisible\": true}"),
            std::string::npos)
      << run.out;

  // --verbose only has a meaning for the report. Given without --report it is a usage error with
  // status 2, even though the other arguments would make a valid merge.
  EXPECT_EQ(Dsrtool(folder, {"merge", "--verbose", installed, package, folder.Path("out.dsr")}).exitCode, 2);
}

// The media list is in the order the RIP shows it: a medium whose place among the others changed is
// moved (one inserted before the rest moves none of them). --stat counts the changes per record
// kind; a terminal gets colour, unless NO_COLOR is set.
TEST(DsrtoolConventions, DiffReportsMovedMediaCountsAndColours) {
  TempFolder folder;
  const std::string a = folder.Write("a.dsr", MinimalDocument(MediumElement("A", true) + MediumElement("B", true) +
                                                              MediumElement("C", true) + MediumElement("D", true)));
  // B, C and D each come one place earlier than in a, but their order among themselves is
  // unchanged, so only A counts as moved, from 0 to 3. A is also hidden here, which makes it a
  // changed and a moved medium at once.
  const std::string b = folder.Write("b.dsr", MinimalDocument(MediumElement("B", true) + MediumElement("C", true) + MediumElement("D", true) +
                                                              MediumElement("A", false) + MediumElement("E", true), "3.3.1.0"));
  const std::string inserted = folder.Write("inserted.dsr", MinimalDocument(MediumElement("E", true) + MediumElement("A", true) +
                                                                            MediumElement("B", true) + MediumElement("C", true) +
                                                                            MediumElement("D", true)));
  Outcome run = Dsrtool(folder, {"diff", a, b});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out,
            "changed strVersion: 3.3.0.0 -> 3.3.1.0\n"
            "changed aMediaInfoList/MediaInfo[English=\"A\"]/bVisibleMedia: true -> false\n"
            "added aMediaInfoList/MediaInfo[English=\"E\"]\n"
            "moved aMediaInfoList/MediaInfo[English=\"A\"]: 0 -> 3\n");
  run = Dsrtool(folder, {"diff", a, inserted});
  // E at the front shifts the index of all four other media, yet none is reported as moved.
  // Comparing bare indexes would give four false moves here.
  EXPECT_EQ(run.out, "added aMediaInfoList/MediaInfo[English=\"E\"]\n");
  run = Dsrtool(folder, {"diff", "--json", b, a});
  EXPECT_NE(run.out.find("{\"path\": \"aMediaInfoList/MediaInfo[English=\\\"A\\\"]\", \"change\": \"moved\", \"old\": \"3\", \"new\": \"0\"}"),
            std::string::npos)
      << run.out;

  run = Dsrtool(folder, {"diff", "--stat", a, b});
  EXPECT_EQ(run.exitCode, 1);
  // A counts twice in the MediaInfo line, as changed and as moved, so with E added and the version
  // changed the total is 4. The text form leaves out counts of zero and pads the kind names to the
  // longest one; the JSON form below gives all four counts for each kind.
  EXPECT_EQ(run.out, " DeviceSeries | 1 changed\n MediaInfo    | 1 added, 1 changed, 1 moved\n 4 changes in 2 record kinds\n");
  run = Dsrtool(folder, {"diff", "--stat", "--json", a, b});
  EXPECT_EQ(run.out,
            "[\n{\"kind\": \"DeviceSeries\", \"added\": 0, \"removed\": 0, \"changed\": 1, \"moved\": 0},\n"
            "{\"kind\": \"MediaInfo\", \"added\": 1, \"removed\": 0, \"changed\": 1, \"moved\": 1}\n]\n");
  run = Dsrtool(folder, {"diff", "--stat", a, a});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");

  // On a terminal (script(1) gives the command one) each line has its colour; redirected, as every
  // run above, or with NO_COLOR, there is none.
  const std::string onTerminal = "script -qec " + dsrtooltest::Quote("\"$DSRTOOL\" diff " + a + " " + b) + " /dev/null";
  run = dsrtooltest::DsrtoolScript(folder, onTerminal);
  // The colour starts before the kind and is reset at the end of the line, cyan for moved and
  // green for added. Parts of the output are searched for instead of comparing the whole, since a
  // terminal usually turns each line break into CR LF.
  EXPECT_NE(run.out.find("\033[36mmoved aMediaInfoList/MediaInfo[English=\"A\"]: 0 -> 3\033[0m"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\033[32madded "), std::string::npos) << run.out;
  run = dsrtooltest::DsrtoolScript(folder, "NO_COLOR=1 " + onTerminal);
  // The text is looked for first: without it, an output left empty by a failed run would also pass
  // the check that no escape character is there.
  EXPECT_NE(run.out.find("moved aMediaInfoList"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\033'), std::string::npos) << run.out;
}

// A file name that is not UTF-8 (a POSIX name is any bytes) still gives JSON every parser reads:
// its stray bytes are the text \xHH; valid UTF-8 in it stays as it is.
TEST(DsrtoolConventions, JsonReadsWhateverTheFileName) {
  TempFolder folder;
  // \xc3\xa4 is a complete two-byte character and has to stay. \xff cannot occur in UTF-8 at all,
  // and the last \xc3 begins a character that the dot after it does not continue, so both of these
  // are stray.
  const std::string file = folder.Write("M\xc3\xa4rz \xff\xc3.dsr", testsupport::TwoMediaDocument());
  // Python's own JSON parser is the judge here. The script prints the file field of the first
  // record after its last slash, so the folder's path does not matter, and it fails with an error
  // if the output is not valid JSON.
  const std::string parse = " | python3 -c 'import json, sys; print(json.load(sys.stdin)[0][\"file\"].rsplit(\"/\", 1)[1])'";
  Outcome run = dsrtooltest::DsrtoolScript(folder, "\"$DSRTOOL\" media --json " + dsrtooltest::Quote(file) + parse);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "M\xc3\xa4rz \\xFF\\xC3.dsr\n");
  // The file of the same name is overwritten with an element that is never closed, so lint has a
  // problem to report and with it a record that names the file. The exit status is not compared,
  // only the name that comes through.
  run = dsrtooltest::DsrtoolScript(folder, "\"$DSRTOOL\" lint --json " + dsrtooltest::Quote(folder.Write("M\xc3\xa4rz \xff\xc3.dsr", "<a>")) + parse);
  EXPECT_EQ(run.out, "M\xc3\xa4rz \\xFF\\xC3.dsr\n") << run.err;
}

}  // namespace
