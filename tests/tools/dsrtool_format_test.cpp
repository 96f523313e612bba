// dsrtool format run as a program: it changes only the whitespace between elements, keeps the layout
// its file is in, so that formatting a file already in its form changes nothing, says with --check
// what it would change; and it serves git as a textconv that shows every edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Documents.h"
#include "support/PayloadFiles.h"
#include "support/TempFolder.h"
#include "tools/RunDsrtool.h"

namespace {

using dsrtooltest::Dsrtool;
using dsrtooltest::DsrtoolScript;
using dsrtooltest::Outcome;
using dsrtooltest::Quote;
using testing::HasSubstr;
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
TEST(DsrtoolFormat, KeepsTheLayoutOfTheFile) {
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

// Everything a document says is kept as written, in its place: the declaration and the version as
// written, a DOCTYPE, comments, processing instructions, attributes, elements the reader does not
// know, values the reader cannot parse, CDATA, references, blanks inside values and mixed content.
// Only the whitespace between elements changes, and formatting again changes nothing.
TEST(DsrtoolFormat, ChangesNothingButTheWhitespaceBetweenElements) {
  TempFolder folder;
  const std::string input =
      "<?xml version='1.0' encoding=\"utf-8\" standalone='yes'?>\n"
      "<!DOCTYPE DeviceSeries [ <!ELEMENT DeviceSeries ANY> <!-- inside -->\n ]>\n"
      "<?editor keep?><DeviceSeries strVersion=\"1.2.345.6\"   vendor = 'x'>"
      "<!-- before the media -->  <aMediaInfoList><MediaInfo extra=\"1\">\n"
      "      <!-- before nDryTime --><nDryTime>0,300</nDryTime>\n"
      "<bVisibleMedia>True</bVisibleMedia><nUnknown>  7 </nUnknown><strName>  </strName><strEmpty></strEmpty>"
      "<strCdata><![CDATA[ <raw> ]]></strCdata><strRef>&#x41;&amp;&#32;</strRef>"
      "<strMixed>text <b>bold</b>\n   kept  <i/></strMixed><?pi inside?></MediaInfo></aMediaInfoList></DeviceSeries><!-- after -->";
  const std::string indented =
      "<?xml version='1.0' encoding=\"utf-8\" standalone='yes'?>\n"
      "<!DOCTYPE DeviceSeries [ <!ELEMENT DeviceSeries ANY> <!-- inside -->\n ]>\n"
      "<?editor keep?>\n"
      "<DeviceSeries strVersion=\"1.2.345.6\"   vendor = 'x'>\n"
      "  <!-- before the media -->\n"
      "  <aMediaInfoList>\n"
      "    <MediaInfo extra=\"1\">\n"
      "      <!-- before nDryTime -->\n"
      "      <nDryTime>0,300</nDryTime>\n"
      "      <bVisibleMedia>True</bVisibleMedia>\n"
      "      <nUnknown>  7 </nUnknown>\n"
      "      <strName>  </strName>\n"
      "      <strEmpty></strEmpty>\n"
      "      <strCdata><![CDATA[ <raw> ]]></strCdata>\n"
      "      <strRef>&#x41;&amp;&#32;</strRef>\n"
      "      <strMixed>text <b>bold</b>\n   kept  <i/></strMixed>\n"
      "      <?pi inside?>\n"
      "    </MediaInfo>\n"
      "  </aMediaInfoList>\n"
      "</DeviceSeries>\n"
      "<!-- after -->\n";
  // Mostly compact, so compact: the line breaks of the top level stay, those between elements go.
  const std::string compact =
      "<?xml version='1.0' encoding=\"utf-8\" standalone='yes'?>\n"
      "<!DOCTYPE DeviceSeries [ <!ELEMENT DeviceSeries ANY> <!-- inside -->\n ]>\n"
      "<?editor keep?><DeviceSeries strVersion=\"1.2.345.6\"   vendor = 'x'>"
      "<!-- before the media --><aMediaInfoList><MediaInfo extra=\"1\">"
      "<!-- before nDryTime --><nDryTime>0,300</nDryTime>"
      "<bVisibleMedia>True</bVisibleMedia><nUnknown>  7 </nUnknown><strName>  </strName><strEmpty></strEmpty>"
      "<strCdata><![CDATA[ <raw> ]]></strCdata><strRef>&#x41;&amp;&#32;</strRef>"
      "<strMixed>text <b>bold</b>\n   kept  <i/></strMixed><?pi inside?></MediaInfo></aMediaInfoList></DeviceSeries><!-- after -->";
  const std::string file = folder.Write("kept.dsr", input);
  const Outcome asFound = Format(folder, {file});
  ASSERT_EQ(asFound.exitCode, 0) << asFound.err;
  EXPECT_EQ(asFound.out, compact);
  const Outcome asked = Format(folder, {file, "--indent=2"});
  ASSERT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_EQ(asked.out, indented);
  EXPECT_EQ(Format(folder, {folder.Write("indented.dsr", indented)}).out, indented);
  EXPECT_EQ(Format(folder, {folder.Write("compact.dsr", compact)}).out, compact);
  const Outcome inPlace = Format(folder, {"-i", "--indent=2", file});
  ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;
  EXPECT_EQ(ReadFile(file), indented);

  // A document that is not well-formed, or that the reader refuses, is refused and left alone.
  for (const std::string& refused : {std::string("<R><a></R>"), std::string("<!DOCTYPE R [<!ENTITY e \"x\">]><R>&e;</R>"),
                                     std::string("<R>&undeclared;</R>")}) {
    const std::string bad = folder.Write("bad.dsr", refused);
    const Outcome run = Format(folder, {"-i", bad});
    EXPECT_EQ(run.exitCode, 1) << refused;
    EXPECT_THAT(run.err, HasSubstr(bad + ":1:")) << refused;
    EXPECT_EQ(ReadFile(bad), refused);
  }

  // Deep nesting indented grows with the square of its depth: bounded as every output is.
  std::string deep = "<R>";
  for (int level = 0; level < 5000; ++level) deep += "<a>";
  for (int level = 0; level < 5000; ++level) deep += "</a>";
  deep += "</R>";
  const std::string nested = folder.Write("deep.dsr", deep);
  EXPECT_EQ(Format(folder, {nested}).out, deep);
  const Outcome indentedDeep = Format(folder, {"-i", "--indent=16", nested});
  EXPECT_EQ(indentedDeep.exitCode, 1);
  EXPECT_THAT(indentedDeep.err, HasSubstr(nested + ": output size limit exceeded: the formatted document would take "));
  EXPECT_EQ(ReadFile(nested), deep);
}

// Every delivered description is in its own layout (tabs, CR LF): formatting gives its own bytes.
// A comment, an unknown element and an attribute put into one, and its version changed, are kept
// by format -i, which only moves the comment onto a line of its own.
TEST(DsrtoolFormat, DeliveredDescriptionsFormatToThemselves) {
  TempFolder folder;
  std::vector<std::string> delivered;
  for (const std::string& variant : payloadtest::VariantNames()) {
    const std::string path = payloadtest::DeviceFile(variant, ".dsr").string();
    delivered.push_back(path);
    const Outcome run = Format(folder, {path});
    EXPECT_EQ(run.exitCode, 0) << variant << ": " << run.err;
    EXPECT_TRUE(run.out == ReadFile(path)) << variant << " changed by format; output of " << run.out.size() << " bytes";
  }
  std::vector<std::string> check = {"--check"};
  check.insert(check.end(), delivered.begin(), delivered.end());
  const Outcome checked = Format(folder, check);
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out, "");

  std::string edited = ReadFile(payloadtest::DeviceFile("Duravix v3 E3", ".dsr").string());
  const size_t version = edited.find("strVersion=\"3.3.1.0\"");
  ASSERT_NE(version, std::string::npos);
  edited.replace(version, 20, "strVersion=\"1.2.345.6\"");
  const size_t dryTime = edited.find("<nDryTime>");
  ASSERT_NE(dryTime, std::string::npos);
  const size_t lineStart = edited.rfind('\n', dryTime) + 1;
  const std::string indentation = edited.substr(lineStart, dryTime - lineStart);
  std::string expected = edited;
  edited.insert(dryTime, "<!-- tuned on site: 45 was too short -->");
  expected.insert(dryTime, "<!-- tuned on site: 45 was too short -->\r\n" + indentation);
  const size_t medium = edited.find("<MediaInfo>");
  ASSERT_NE(medium, std::string::npos);
  edited.replace(medium, 11, "<MediaInfo site=\"Lyon\">");
  expected.replace(expected.find("<MediaInfo>"), 11, "<MediaInfo site=\"Lyon\">");
  const std::string unknown = "\r\n" + indentation + "<nDryTimeExtra>0,300</nDryTimeExtra>";
  const size_t afterDryTime = edited.find("</nDryTime>") + 11;
  edited.insert(afterDryTime, unknown);
  expected.insert(expected.find("</nDryTime>") + 11, unknown);
  const std::string file = folder.Write("Duravix v3 E3.dsr", edited);
  const Outcome run = Format(folder, {"-i", file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadFile(file) == expected) << "format -i changed more than the comment's line";
}

// UTF-16 text of the ASCII `text`, in little- or big-endian order, with a byte order mark if asked.
std::string Utf16(const std::string& text, bool bigEndian, bool mark) {
  std::string out = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
  for (const char c : text) {
    out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return out;
}

struct LayoutCase {
  const char* name;
  std::string input;
  std::string expected;
};

class DsrtoolFormatLayout : public testing::TestWithParam<LayoutCase> {};

// The layout of a file is found from its element lines, whatever its first line or a comment say,
// and each file comes out byte for byte as expected, in its own encoding; formatting the result
// again changes nothing, and --check says whether the file changes.
TEST_P(DsrtoolFormatLayout, ComesOutAsExpected) {
  const LayoutCase& layout = GetParam();
  TempFolder folder;
  const std::string file = folder.Write("layout.dsr", layout.input);
  const Outcome run = Format(folder, {file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, layout.expected);
  const Outcome again = Format(folder, {folder.Write("expected.dsr", layout.expected)});
  EXPECT_EQ(again.out, layout.expected);
  const Outcome check = Format(folder, {"--check", file});
  EXPECT_EQ(check.exitCode, layout.input == layout.expected ? 0 : 1) << check.err;
  EXPECT_EQ(ReadFile(file), layout.input);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DsrtoolFormatLayout,
    testing::Values(
        LayoutCase{"CompactWithTheDeclarationOnItsOwnLine",
                   "<?xml version=\"1.0\"?>\n<R a=\"1\"><A><b>1</b></A><C/></R>\n",
                   "<?xml version=\"1.0\"?>\n<R a=\"1\"><A><b>1</b></A><C/></R>\n"},
        LayoutCase{"CompactOnOneLine", "<?xml version=\"1.0\"?><R><A><b>1</b></A>\n<C/></R>",
                   "<?xml version=\"1.0\"?><R><A><b>1</b></A><C/></R>"},
        LayoutCase{"OneElementALineWithoutIndentation",
                   "<?xml version=\"1.0\"?>\n<R>\n<A>\n<b>1</b>\n<c>2</c>\n</A>\n<C/>\n</R>\n",
                   "<?xml version=\"1.0\"?>\n<R>\n<A>\n<b>1</b>\n<c>2</c>\n</A>\n<C/>\n</R>\n"},
        LayoutCase{"BlanksAfterEachTag", "<R>  \n  <A> \t\n    <b>1</b>  \n  </A>  \n</R>  \n",
                   "<R>\n  <A>\n    <b>1</b>\n  </A>\n</R>\n"},
        LayoutCase{"LineFeedAfterTheDeclaration",
                   "<?xml version=\"1.0\"?>\n<R>\r\n\t<A>\r\n\t\t<b>1</b>\r\n\t</A>\r\n</R>\r\n",
                   "<?xml version=\"1.0\"?>\r\n<R>\r\n\t<A>\r\n\t\t<b>1</b>\r\n\t</A>\r\n</R>\r\n"},
        LayoutCase{"IndentedCommentFirst", "<R>\n        <!-- note -->\n  <A>\n    <b>1</b>\n  </A>\n  <C/>\n</R>\n",
                   "<R>\n  <!-- note -->\n  <A>\n    <b>1</b>\n  </A>\n  <C/>\n</R>\n"},
        LayoutCase{"MixedLineEndings", "<R>\r\n  <A>\n    <b>1</b>\r\n  </A>\r\n  <C/>\n</R>\r\n",
                   "<R>\r\n  <A>\r\n    <b>1</b>\r\n  </A>\r\n  <C/>\r\n</R>\r\n"},
        LayoutCase{"TrailingBlanks", "<R>\n  <A/>  \n  <B/>\n</R>\n\n  \n", "<R>\n  <A/>\n  <B/>\n</R>\n"},
        LayoutCase{"Utf16WithByteOrderMark",
                   Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<R>\r\n\t<A>\r\n\t\t  <b>1</b>\r\n\t</A>\r\n</R>\r\n", false, true),
                   Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<R>\r\n\t<A>\r\n\t\t<b>1</b>\r\n\t</A>\r\n</R>\r\n", false, true)},
        LayoutCase{"Utf16BigEndianWithoutMark", Utf16("<R>\n <A>\n  <b> 1 </b>\n </A>\n</R>", true, false),
                   Utf16("<R>\n <A>\n  <b> 1 </b>\n </A>\n</R>\n", true, false)},
        LayoutCase{"Utf8WithByteOrderMark",
                   "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<R>\n    <A>\n        <b>1</b>\n  </A>\n</R>\n",
                   "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<R>\n    <A>\n        <b>1</b>\n    </A>\n</R>\n"},
        // 0x5C, a backslash in ASCII, is the second byte of a character here.
        LayoutCase{"ShiftJis",
                   "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<R>\r\n <A>\x95\x5C</A>\r\n  <B n=\"\x83\x65\">\r\n"
                   "   <c>\x83\x58</c>\r\n  </B>\r\n</R>\r\n",
                   "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<R>\r\n  <A>\x95\x5C</A>\r\n  <B n=\"\x83\x65\">\r\n"
                   "    <c>\x83\x58</c>\r\n  </B>\r\n</R>\r\n"},
        LayoutCase{"MixedContentKeptAsItIs", "<R>\n  <p>text <b>bold</b>\n   more</p>\n    <q>  </q>\n  <r/>\n</R>\n",
                   "<R>\n  <p>text <b>bold</b>\n   more</p>\n  <q>  </q>\n  <r/>\n</R>\n"},
        LayoutCase{"SpacePreserved", "<R>\n  <p xml:space=\"preserve\">\n <b/>  <c/>\n</p>\n <q>\n <b/></q>\n  <r/>\n</R>\n",
                   "<R>\n  <p xml:space=\"preserve\">\n <b/>  <c/>\n</p>\n  <q>\n    <b/>\n  </q>\n  <r/>\n</R>\n"}),
    [](const testing::TestParamInfo<LayoutCase>& test) { return std::string(test.param.name); });

// --check writes nothing: it lists each file that formatting would change and exits 1 if there is
// one, 0 if there is none, as a hook or a CI step wants.
TEST(DsrtoolFormat, CheckListsTheFilesItWouldChange) {
  TempFolder folder;
  const std::string formatted = folder.Write("formatted.dsr", "<R>\n  <A/>\n</R>\n");
  const std::string loose = folder.Write("loose.dsr", "<R>\n  <A/>   \n</R>\n");
  const std::string broken = folder.Write("broken.dsr", "<R>");
  const Outcome clean = Format(folder, {"--check", formatted});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.out, "");
  const Outcome found = Format(folder, {"--check", formatted, loose});
  EXPECT_EQ(found.exitCode, 1) << found.err;
  EXPECT_EQ(found.out, loose + "\n");
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(Format(folder, {"--dry-run", "--indent=4", formatted}).out, formatted + "\n");
  const Outcome piped = DsrtoolScript(folder, "cat " + Quote(loose) + " | \"$DSRTOOL\" format --check -");
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_EQ(piped.out, "standard input\n");
  const Outcome bad = Format(folder, {"--check", formatted, broken});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_THAT(bad.err, HasSubstr(broken + ":1:"));
  const Outcome both = Format(folder, {"--check", "-i", loose});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(ReadFile(loose), "<R>\n  <A/>   \n</R>\n");
  EXPECT_EQ(ReadFile(formatted), "<R>\n  <A/>\n</R>\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"broken.dsr", "formatted.dsr", "loose.dsr"}));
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

// diff compares meaning, so an edit the reader ignores is no change; what either side holds that
// the reader ignores or reads otherwise than written is said on standard error after the changes,
// one line per side with the counts and the first place (where lint places it), and the exit
// status stays that of the meaning.
TEST(DsrtoolFormat, DiffSaysWhatTheReaderIgnores) {
  TempFolder folder;
  const std::string plain = folder.Write("plain.dsr", Delivered());
  std::string odd = Delivered();
  odd.replace(odd.find("<bVisibleMedia>false</bVisibleMedia>"), 36,
              "<bVisibleMedia>False</bVisibleMedia><bcuttingMedia>true</bcuttingMedia>");
  odd.replace(odd.find("<MediaInfo>"), 11, "<MediaInfo site=\"Lyon\">");
  const std::string file = folder.Write("odd.dsr", odd);
  const Outcome lint = Dsrtool(folder, {"lint", file});
  const std::string place = lint.out.substr(0, lint.out.find(": "));
  ASSERT_EQ(place.rfind(file + ":1:", 0), 0u) << lint.out;
  const std::string counts =
      ": 1 element the reader ignores, 1 attribute the reader ignores, 1 value the reader reads otherwise than written, first at ";

  const Outcome same = Dsrtool(folder, {"diff", file, file});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "A" + counts + place + " (dsrtool lint says more)\nB" + counts + place + " (dsrtool lint says more)\n");
  EXPECT_EQ(Dsrtool(folder, {"diff", plain, plain}).err, "");

  const std::string placeInInput = "standard input" + place.substr(file.size());
  const Outcome piped = DsrtoolScript(folder, "cat " + Quote(file) + " | \"$DSRTOOL\" diff --json - " + Quote(plain));
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, "[]\n");
  EXPECT_EQ(piped.err, "A" + counts + placeInInput + " (dsrtool lint says more)\n");

  const Outcome changed = Dsrtool(folder, {"diff", plain, folder.Write("hidden.dsr", odd.replace(odd.find(">true<"), 6, ">false<"))});
  EXPECT_EQ(changed.exitCode, 1) << changed.err;
  EXPECT_EQ(changed.out, "changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: true -> false\n");
  EXPECT_THAT(changed.err, HasSubstr("B" + counts));
}

// The README's git setup in a real repository: the textconv puts both sides in one layout, so that
// `git diff` shows every edit, one the reader ignores as well, and nothing for a change of layout;
// the diff driver says what a change means, under a header naming each file, and says on standard
// error what the reader ignores.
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
  testsupport::WriteFile(file, tabbed);
  ASSERT_EQ(DsrtoolScript(folder, git + "add -A && " + git + "commit -qm first").exitCode, 0);
  // The same document compact: no line differs in the textconv's form.
  ASSERT_EQ(DsrtoolScript(folder, "\"$DSRTOOL\" format " + Quote(folder.Path("delivered.dsr")) + " > " + Quote(file)).exitCode, 0);
  ASSERT_EQ(ReadFile(file).find('\n'), std::string::npos);
  const Outcome textconv = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(textconv.exitCode, 0) << textconv.err;
  EXPECT_EQ(textconv.out, "") << textconv.out;

  // A medium hidden: one line differs; through the diff driver, the path of the change.
  const std::string hide = "sed -i 's|<bVisibleMedia>true</bVisibleMedia>|<bVisibleMedia>false</bVisibleMedia>|' " + Quote(file);
  ASSERT_EQ(DsrtoolScript(folder, hide).err, "");
  const Outcome lines = DsrtoolScript(folder, git + "diff -U0");
  EXPECT_NE(lines.out.find("\n-      <bVisibleMedia>true</bVisibleMedia>\n+      <bVisibleMedia>false</bVisibleMedia>\n"), std::string::npos)
      << lines.out;
  const std::string driver = "git config diff.dsr.command 'f() { \"$DSRTOOL\" diff \"$2\" \"$5\"; test $? -le 1; }; f'";
  ASSERT_EQ(DsrtoolScript(folder, "cd " + Quote(repository) + " && " + driver).exitCode, 0);
  const Outcome meaning = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(meaning.exitCode, 0) << meaning.err;
  EXPECT_EQ(meaning.out, "changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: true -> false\n");
  EXPECT_EQ(meaning.err, "");
  ASSERT_EQ(DsrtoolScript(folder, "cd " + Quote(repository) + " && git config --unset diff.dsr.command").exitCode, 0);
  ASSERT_EQ(DsrtoolScript(folder, git + "commit -qam hidden").exitCode, 0);

  // Edits the reader ignores: a named field typed in the wrong case, with a value, and True for a
  // boolean that reads false either way. The line diff shows both; the meaning is the same, and the
  // diff driver says what the reader ignores.
  const std::string ignored = "sed -i -e 's|<bVisibleMedia>false</bVisibleMedia>|<bVisibleMedia>True</bVisibleMedia>|2'"
                              " -e 's|</bVisibleMedia>|&<bcuttingMedia>true</bcuttingMedia>|' " + Quote(file);
  ASSERT_EQ(DsrtoolScript(folder, ignored).err, "");
  const Outcome shown = DsrtoolScript(folder, git + "diff -U0");
  EXPECT_THAT(shown.out, HasSubstr("\n+      <bcuttingMedia>true</bcuttingMedia>\n"));
  EXPECT_THAT(shown.out, HasSubstr("\n-      <bVisibleMedia>false</bVisibleMedia>\n+      <bVisibleMedia>True</bVisibleMedia>\n"));
  ASSERT_EQ(DsrtoolScript(folder, "cd " + Quote(repository) + " && " + driver).exitCode, 0);
  const Outcome same = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_THAT(same.err, HasSubstr("B: 1 element the reader ignores, 1 value the reader reads otherwise than written, first at "));
  EXPECT_THAT(same.err, HasSubstr(" (dsrtool lint says more)\n"));
  ASSERT_EQ(DsrtoolScript(folder, git + "checkout -q -- Duravix.dsr").exitCode, 0);

  // The driver that names each file, as git diff does, with two files changed.
  const std::string second = repository + "/Second.dsr";
  testsupport::WriteFile(second, tabbed);
  ASSERT_EQ(DsrtoolScript(folder, git + "add -A && " + git + "commit -qm second").exitCode, 0);
  ASSERT_EQ(DsrtoolScript(folder, "sed -i 's|<bVisibleMedia>false</bVisibleMedia>|<bVisibleMedia>true</bVisibleMedia>|' " + Quote(file) +
                                      " " + Quote(second))
                .err,
            "");
  const std::string named =
      "git config diff.dsr.command 'f() { echo \"diff --dsr a/$1 b/$1\"; \"$DSRTOOL\" diff \"$2\" \"$5\"; test $? -le 1; }; f'";
  ASSERT_EQ(DsrtoolScript(folder, "cd " + Quote(repository) + " && " + named).exitCode, 0);
  const Outcome both = DsrtoolScript(folder, git + "diff");
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_EQ(both.out,
            "diff --dsr a/Duravix.dsr b/Duravix.dsr\n"
            "changed aMediaInfoList/MediaInfo[English=\"Glossy Vinyl\"]/bVisibleMedia: false -> true\n"
            "diff --dsr a/Second.dsr b/Second.dsr\n"
            "changed aMediaInfoList/MediaInfo[English=\"Matte Canvas\"]/bVisibleMedia: false -> true\n");
}

}  // namespace
