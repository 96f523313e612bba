// dsrtool format run as a program: it keeps a document's version and the layout its file is in, so
// that formatting a file already in its form changes nothing; and it serves git as a textconv.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Documents.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using dsrtooltest::Dsrtool;
using dsrtooltest::DsrtoolScript;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;
using testsupport::ReadFile;
using testsupport::TempFolder;

// A document of version 3.3.1.0 with two media.
std::string Delivered() {
  return testsupport::MinimalDocument(testsupport::MediumElement("Glossy Vinyl", true) + testsupport::MediumElement("Matte Canvas", false),
                                      "3.3.1.0");
}

// `indented` (two spaces a level, LF) with each level as `unit` and each line ending in `lineBreak`.
std::string Relaid(const std::string& indented, const std::string& unit, const std::string& lineBreak) {
  std::string out;
  size_t start = 0;
  while (start < indented.size()) {
    size_t end = indented.find('\n', start);
    if (end == std::string::npos) end = indented.size();
    size_t blanks = start;
    while (blanks < end && indented[blanks] == ' ') ++blanks;
    for (size_t level = 0; level < (blanks - start) / 2; ++level) out += unit;
    out += indented.substr(blanks, end - blanks);
    if (end < indented.size()) out += lineBreak;
    start = end + 1;
  }
  return out;
}

Outcome Format(const TempFolder& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"format"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return Dsrtool(folder, arguments);
}

// Each layout a file may be in is found and kept; the options choose another.
TEST(DsrtoolFormat, KeepsTheVersionAndTheLayoutOfTheFile) {
  TempFolder folder;
  const std::string delivered = folder.Write("delivered.dsr", Delivered());
  const Outcome compact = Format(folder, {delivered});
  ASSERT_EQ(compact.exitCode, 0) << compact.err;
  EXPECT_NE(compact.out.find("strVersion=\"3.3.1.0\""), std::string::npos) << compact.out;
  EXPECT_EQ(compact.out.find('\n'), std::string::npos);
  const Outcome spaces = Format(folder, {delivered, "--indent=2"});
  ASSERT_EQ(spaces.exitCode, 0) << spaces.err;
  ASSERT_NE(spaces.out.find("\n  <aInkInfoList"), std::string::npos) << spaces.out;

  struct Layout {
    const char* what;
    std::string text;
    std::vector<std::string> options;  // what makes it from the compact file
  };
  const std::vector<Layout> layouts = {
      {"compact", compact.out, {}},
      {"two spaces, LF", spaces.out, {"--indent=2"}},
      {"four spaces, LF", Relaid(spaces.out, "    ", "\n"), {"--indent=4"}},
      {"tab, CR LF", Relaid(spaces.out, "\t", "\r\n"), {"--indent=tab", "--crlf"}},
      {"two spaces, CR LF", Relaid(spaces.out, "  ", "\r\n"), {"--crlf"}},
      {"no indentation, LF", Relaid(spaces.out, "", "\n"), {"--indent=0"}},
  };
  for (const Layout& layout : layouts) {
    const std::string file = folder.Write("layout.dsr", layout.text);
    const Outcome kept = Format(folder, {file});
    EXPECT_EQ(kept.exitCode, 0) << layout.what << ": " << kept.err;
    EXPECT_EQ(kept.out, layout.text) << layout.what;
    std::vector<std::string> options = {delivered};
    options.insert(options.end(), layout.options.begin(), layout.options.end());
    EXPECT_EQ(Format(folder, options).out, layout.text) << layout.what;
    // From standard input, the same.
    EXPECT_EQ(DsrtoolScript(folder, "cat " + Quote(file) + " | \"$DSRTOOL\" format -").out, layout.text) << layout.what;
  }

  // A file in a layout of its own with a few lines off it: only those lines change.
  const std::string tabbed = Relaid(spaces.out, "\t", "\r\n");
  std::string edited = tabbed;
  edited.replace(edited.find("\t<aInkInfoList"), 1, "   ");
  edited.replace(edited.find("\t\t\t<bVisibleMedia>"), 3, "\t\t\t\t");
  edited.replace(edited.find("\r\n</DeviceSeries>"), 2, "\n");
  EXPECT_EQ(Format(folder, {folder.Write("edited.dsr", edited)}).out, tabbed);
}

// -i rewrites each file only once the new document is complete; what cannot be formatted is left
// as it is, and what makes no sense is a usage error.
TEST(DsrtoolFormat, InPlaceRewritesEachFileAndLeavesBadOnesAlone) {
  TempFolder folder;
  const std::string delivered = folder.Write("delivered.dsr", Delivered());
  const std::string wanted = Format(folder, {delivered, "--indent=tab", "--crlf"}).out;
  const std::string first = folder.Write("first.dsr", Delivered());
  const std::string bad = folder.Write("bad.dsr", "<DeviceSeries strVersion=\"3.3.1.0\">");
  const std::string second = folder.Write("second.dsr", Delivered());
  const Outcome run = Format(folder, {"-i", "--indent=tab", "--crlf", first, bad, second});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("dsrtool: " + bad + ":", 0), 0u) << run.err;
  EXPECT_EQ(ReadFile(first), wanted);
  EXPECT_EQ(ReadFile(second), wanted);
  EXPECT_EQ(ReadFile(bad), "<DeviceSeries strVersion=\"3.3.1.0\">");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.dsr", "delivered.dsr", "first.dsr", "second.dsr"}));

  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-i", "-"}, {"-", "-"}, {delivered, "--indent=x"}, {delivered, "--indent=17"}, {delivered, "--indent=-1"}}) {
    const Outcome wrong = Format(folder, options);
    EXPECT_EQ(wrong.exitCode, 2) << options[0] << " " << options[1] << ": " << wrong.err;
    EXPECT_EQ(wrong.out, "");
  }
  EXPECT_EQ(ReadFile(delivered), Delivered());
}

// The README's git setup in a real repository: `git diff` of a description shows what changed in
// meaning through the diff driver, and the textconv puts both sides in one form.
TEST(DsrtoolFormat, ServesGitAsDiffDriverAndTextconv) {
  TempFolder folder;
  const std::string repository = folder.Path("repository");
  const std::string tabbed = Relaid(Format(folder, {folder.Write("delivered.dsr", Delivered()), "--indent=2"}).out, "\t", "\r\n");
  const std::string git = "git -C " + Quote(repository) + " -c user.name=t -c user.email=t@example.invalid ";
  const std::string setup = "set -e; git init -q " + Quote(repository) + "; cd " + Quote(repository) +
                            "; echo '*.dsr diff=dsr' > .gitattributes"
                            "; git config diff.dsr.textconv \"$DSRTOOL format --indent=2\"";
  ASSERT_EQ(DsrtoolScript(folder, setup).exitCode, 0);
  const std::string file = repository + "/Duravix.dsr";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(tabbed.data(), 1, tabbed.size(), out);
    std::fclose(out);
  }
  ASSERT_EQ(DsrtoolScript(folder, git + "add -A && " + git + "commit -qm first").exitCode, 0);
  // The same document compact: no line differs in the textconv's form.
  ASSERT_EQ(DsrtoolScript(folder, "\"$DSRTOOL\" format " + Quote(folder.Path("delivered.dsr")) + " > " + Quote(file)).exitCode, 0);
  ASSERT_EQ(ReadFile(file).find('\n'), std::string::npos);
  const Outcome textconv = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(textconv.exitCode, 0) << textconv.err;
  EXPECT_EQ(textconv.out, "") << textconv.out;

  // A medium hidden: one line differs; through the diff driver, the path of the change.
  const std::string hidden = DsrtoolScript(folder, "sed 's|<bVisibleMedia>true</bVisibleMedia>|<bVisibleMedia>false</bVisibleMedia>|' " +
                                                       Quote(file) + " > " + Quote(file + ".new") + " && mv " + Quote(file + ".new") +
                                                       " " + Quote(file))
                                 .err;
  EXPECT_EQ(hidden, "");
  const Outcome lines = DsrtoolScript(folder, git + "diff -U0");
  EXPECT_NE(lines.out.find("\n-      <bVisibleMedia>true</bVisibleMedia>\n+      <bVisibleMedia>false</bVisibleMedia>\n"), std::string::npos)
      << lines.out;
  const std::string driver = "git config diff.dsr.command 'f() { \"$DSRTOOL\" diff \"$2\" \"$5\"; test $? -le 1; }; f'";
  ASSERT_EQ(DsrtoolScript(folder, "cd " + Quote(repository) + " && " + driver).exitCode, 0);
  const Outcome meaning = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(meaning.exitCode, 0) << meaning.err;
  EXPECT_EQ(meaning.out, "changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: true -> false\n");
}

}  // namespace
