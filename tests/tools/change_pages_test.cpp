// dsrtool diff --html and merge --report --html: the pages of what differs and of what an update
// does, escaped and valid HTML5, exiting as their text forms do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using dsrtooltest::Dsrtool;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;
using testsupport::MediumElement;
using testsupport::MinimalDocument;
using testsupport::TempFolder;

// The table row that holds `marker`.
std::string RowWith(const std::string& page, const std::string& marker) {
  // The first place `marker` occurs picks the row, so a marker that also stands earlier in the
  // page needs more context around it. The result starts at the nearest "<tr" before it and stops
  // short of "</tr>", which is why the expected rows below end with a cell. An absent marker gives
  // "", so the comparison fails and shows it.
  const size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const size_t start = page.rfind("<tr", at);
  return page.substr(start, page.find("</tr>", at) - start);
}

// Leaves page.html in `folder`, so a test that lists the folder's entries has to count it. tidy
// exits 1 on warnings and 2 on errors, so a mere warning fails here too.
void ExpectValidHtml(const TempFolder& folder, const std::string& page) {
  const std::string path = folder.Write("page.html", page);
  const Outcome run = dsrtooltest::Capture(folder, "tidy -q -e -utf8 " + Quote(path));
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
}

TEST(DiffPage, ChangesByRecordWithAdditionsAndRemovalsMarked) {
  TempFolder folder;
  // The names go into the XML already escaped: "&lt;img" in the second document is read as a
  // medium name starting with "<img", which the page has to escape again on its own.
  const std::string before = folder.Write("a.dsr", MinimalDocument(MediumElement("Glossy Vinyl", true) + MediumElement("Old &amp; Gone", true)));
  const std::string after = folder.Write(
      "b.dsr", MinimalDocument(MediumElement("Glossy Vinyl", false) + MediumElement("&lt;img src=x onerror=alert(1)&gt;", true)));
  const Outcome run = Dsrtool(folder, {"diff", before, after, "--html"});
  // Exit code 1 reports that differences were found; the empty standard error tells it from a
  // failed run.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& page = run.out;
  EXPECT_EQ(page.find("<img"), std::string::npos);
  const std::string changed = RowWith(page, "bVisibleMedia");
  EXPECT_EQ(changed, "<tr class=\"changed\"><td>bVisibleMedia</td><td>true</td><td>false</td>") << changed;
  EXPECT_NE(page.find("<h3><code>aMediaInfoList/MediaInfo[English=&quot;Glossy Vinyl&quot;]</code> (1)</h3>"), std::string::npos);
  EXPECT_NE(page.find("<h3><code>aMediaInfoList/MediaInfo[English=&quot;&lt;img src=x onerror=alert(1)&gt;&quot;]</code>"),
            std::string::npos);
  // The name is read as "Old & Gone" and escaped once for the page; a second escaping would give
  // "&amp;amp;".
  EXPECT_NE(page.find("<h3><code>aMediaInfoList/MediaInfo[English=&quot;Old &amp; Gone&quot;]</code> (1)</h3>"), std::string::npos);
  // The second medium of each document has a different name, so the pair shows as one record added
  // and one removed, not as a renamed one.
  EXPECT_NE(page.find("<tr class=\"added\"><td>(the record)</td>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"removed\"><td>(the record)</td>"), std::string::npos);
  ExpectValidHtml(folder, page);
}

TEST(DiffPage, SameMeaningExitsZero) {
  TempFolder folder;
  const std::string a = folder.Write("a.dsr", testsupport::TwoMediaDocument());
  const Outcome run = Dsrtool(folder, {"diff", a, a, "--html"});
  // Equal documents still get a complete page, only with exit code 0 instead of 1.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("The documents mean the same."), std::string::npos);
  ExpectValidHtml(folder, run.out);
}

TEST(MergePage, MediaCarriedOverVisibilityKeptCalibrationTrimmed) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", testsupport::InstalledDocument());
  const std::string package = folder.Write("package.dsr", testsupport::PackageDocument());
  const Outcome run = Dsrtool(folder, {"merge", "--report", "--html", installed, package});
  // Unlike diff, a merge report exits 0 although it lists changes.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& page = run.out;
  // The user's two own media, appended after the package's two.
  EXPECT_EQ(RowWith(page, "マイ・キャンバス"), "<tr class=\"added\"><td>マイ・キャンバス</td><td class=\"num\">1</td><td class=\"num\">2</td><td>visible</td>");
  // Positions count from 0: the film was at 2 and moves to 3, behind the package's media at 0 and
  // 1 and the canvas at 2.
  EXPECT_EQ(RowWith(page, "Shop Window Film"), "<tr class=\"added\"><td>Shop Window Film</td><td class=\"num\">2</td><td class=\"num\">3</td><td>hidden</td>");
  // Glossy Vinyl stays hidden as the user had it, though the package shows it.
  EXPECT_EQ(RowWith(page, "<td>Glossy Vinyl</td><td class=\"num\">0</td>"),
            "<tr class=\"changed\"><td>Glossy Vinyl</td><td class=\"num\">0</td><td>hidden</td><td>visible</td>");
  // The carried-over media had six calibration entries; the package's separation has four channels.
  const std::string trimmed = RowWith(page, "マイ・キャンバス (2)");
  // Six entries less four channels leaves two to drop, hence the cells 6, 2 and 4.
  EXPECT_NE(trimmed.find("<td class=\"num\">6</td><td class=\"num\">2</td><td class=\"num\">4</td>"), std::string::npos) << trimmed;
  EXPECT_NE(page.find("<h2>Values replaced</h2>"), std::string::npos);
  EXPECT_NE(page.find("Version stamped: <code>3.3.1.0</code>"), std::string::npos);
  ExpectValidHtml(folder, page);
}

TEST(MergePage, HtmlNeedsTheReportAndExcludesJson) {
  TempFolder folder;
  const std::string installed = folder.Write("installed.dsr", testsupport::InstalledDocument());
  const std::string package = folder.Write("package.dsr", testsupport::PackageDocument());
  // One case for each refusal: merge with --html but no --report, then --json together with --html
  // for merge and for diff.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"merge", "--html", installed, package, folder.Path("out.dsr")},
           {"merge", "--report", "--json", "--html", installed, package},
           {"diff", "--json", "--html", installed, package}}) {
    const Outcome run = Dsrtool(folder, arguments);
    // 2 stands for wrong usage, apart from the 1 that diff gives for differences.
    EXPECT_EQ(run.exitCode, 2) << arguments[1] << " " << arguments[2];
    EXPECT_EQ(run.out, "");
  }
  // No out.dsr was written by the refused merge. The captured output files don't show up either,
  // since Capture removes them after each run.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"installed.dsr", "package.dsr"}));
}

}  // namespace
