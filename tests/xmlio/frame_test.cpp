// The document frame: versions, finding the root, reading and writing files, version enforcement
// and the failures Read and Write turn into false.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/TempFolder.h"
#include "xmlio/CommonIO.h"

namespace {

using deviceseries::DeviceSeriesModel;
using testsupport::DsrDocument;
using testsupport::MinimalDocument;
using testsupport::ReadFile;
using testsupport::TempFolder;
using xmlio::DeviceSeriesIO;
using xmlio::DeviceSeriesIO2;
using xmlio::VersionRecord;

// Compares all four parts. The operator sits in this unnamed namespace, where argument-dependent
// lookup from inside gtest's templates does not find it, so the tests apply == themselves and hand
// gtest the bool.
bool operator==(const VersionRecord& a, const VersionRecord& b) {
  return a.major == b.major && a.minor == b.minor && a.build == b.build && a.revision == b.revision;
}

// Parsing stops at the first part that does not fit the four-integer pattern, and that part and
// those after it stay 0. No input is reported as an error.
TEST(Version, ParsesLikeScanfOfFourIntegers) {
  struct Case {
    const char* text;
    VersionRecord expected;
  };
  // Blanks are skipped before a number but not before a dot, so " 1. 2 .3" gives 1 and 2 and then
  // stops. In "1..2.3" the second number is missing, which leaves 1.0.0.0. A fifth part is
  // ignored, and a number too large for int is held at INT_MAX or INT_MIN instead of wrapping,
  // with the later parts still read.
  const Case cases[] = {
      {"3.3.0.0", {3, 3, 0, 0}},
      {"6.6.13.0", {6, 6, 13, 0}},
      {"1.2.345.6", {1, 2, 345, 6}},
      {"1.2", {1, 2, 0, 0}},
      {"7", {7, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"abc", {0, 0, 0, 0}},
      {" 1. 2 .3", {1, 2, 0, 0}},
      {"+1.-2.3.4", {1, -2, 3, 4}},
      {"1.2.3.4.5", {1, 2, 3, 4}},
      {"1..2.3", {1, 0, 0, 0}},
      {"1.2x.3.4", {1, 2, 0, 0}},
      {"99999999999.1.0.0", {INT_MAX, 1, 0, 0}},
      {"1.-99999999999.0.0", {1, INT_MIN, 0, 0}},
  };
  // The quotes around the text in the failure message make the empty string and leading blanks
  // visible.
  for (const Case& c : cases) EXPECT_TRUE(xmlio::ParseVersion(c.text) == c.expected) << '"' << c.text << '"';
}

TEST(Version, NumberFormKeepsTwoDigitsPerMinorPart) {
  struct Case {
    VersionRecord version;
    int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {{3, 3, 0, 0}, 3030000, "3.3.0.0"},
      {{6, 6, 13, 0}, 6061300, "6.6.13.0"},
      {{1, 2, 345, 6}, 1054506, "1.5.45.6"},
      {{0, 0, 0, 0}, 0, "0.0.0.0"},
      {{2147, 48, 36, 47}, INT_MAX, "2147.48.36.47"},
      // Majors of 2148 and more leave the 32-bit range: the low 32 bits are kept.
      {{2148, 0, 0, 0}, static_cast<int32_t>(2148000000u), "-2146.-96.-72.-96"},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, static_cast<int32_t>(static_cast<uint32_t>(
                                                 (int64_t{INT_MAX} * 1010101) & 0xFFFFFFFF)),
       nullptr},
      {{-1, 0, 0, 0}, -1000000, "-1.0.0.0"},
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, static_cast<int32_t>(static_cast<uint32_t>(
                                                 static_cast<uint64_t>(int64_t{INT_MIN} * 1010101) & 0xFFFFFFFF)),
       nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmlio::VersionNumber(c.version), c.number) << xmlio::FormatVersion(c.version);
    // Rows without a text check only the number; the rows with the extreme values leave out the
    // way back to text.
    if (c.text) {
      EXPECT_EQ(xmlio::FormatVersionNumber(c.number), c.text) << c.number;
    }
  }
  // FormatVersion prints the four parts as they stand, without the carry that the number form
  // causes: 345 stays 345 here but turns into 5.45 after a trip through VersionNumber.
  EXPECT_EQ(xmlio::FormatVersion({1, 2, 345, 6}), "1.2.345.6");
  EXPECT_EQ(xmlio::FormatVersion({-1, 0, INT_MAX, INT_MIN}), "-1.0.2147483647.-2147483648");
  // INT_MIN has no positive counterpart in 32 bits, so splitting it has to work on the negative
  // value directly: -2147483648 gives -2147, -48, -36 and -48.
  EXPECT_EQ(xmlio::FormatVersionNumber(INT_MIN), "-2147.-48.-36.-48");
}

// The strVersion a written file carries.
std::string WrittenVersion(const std::string& path) {
  const std::string text = ReadFile(path);
  // The searched text is 12 characters long, which is the 12 added below to reach the first
  // character of the value.
  const size_t start = text.find("strVersion=\"");
  // This text equals no expected version, so a file without the attribute shows up as a plain
  // mismatch.
  if (start == std::string::npos) return "(none)";
  const size_t end = text.find('"', start + 12);
  return text.substr(start + 12, end - start - 12);
}

TEST(Write, StampsTheVersionOfTheFileAlreadyThere) {
  struct Case {
    const char* what;
    std::string existing;  // empty: no file
    const char* ownVersion2;
    const char* ownVersion1;
  };
  const Case cases[] = {
      {"no file", "", "3.3.0.0", "1.0.0.0"},
      {"6.6.13.0", MinimalDocument({}, "6.6.13.0"), "6.6.13.0", "6.6.13.0"},
      {"parts of 100", MinimalDocument({}, "1.2.345.6"), "1.5.45.6", "1.5.45.6"},
      {"only the root", "<DeviceSeries strVersion=\"2.1\"/>", "2.1.0.0", "2.1.0.0"},
      {"not XML", "garbage", "3.3.0.0", "1.0.0.0"},
      {"no version", "<DeviceSeries/>", "3.3.0.0", "1.0.0.0"},
      {"other root", "<Other strVersion=\"5.0.0.0\"/>", "3.3.0.0", "1.0.0.0"},
      {"version 0", MinimalDocument({}, "0.0.0.0"), "3.3.0.0", "1.0.0.0"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.Path("out.dsr");
    for (int generation = 2; generation >= 1; --generation) {
      if (c.existing.empty()) {
        ::unlink(path.c_str());
      } else {
        folder.Write("out.dsr", c.existing);
      }
      DeviceSeriesModel model;
      const bool ok = generation == 2 ? DeviceSeriesIO2(path).Write(model) : DeviceSeriesIO(path).Write(model);
      ASSERT_TRUE(ok) << c.what;
      EXPECT_EQ(WrittenVersion(path), generation == 2 ? c.ownVersion2 : c.ownVersion1) << c.what << ", generation " << generation;
      // A successful write leaves the target as the folder's one entry, so no temporary file
      // remains.
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"}) << c.what;
    }
  }
}

// Enforcement restricts reading, not writing: 3.9 is newer than the 3.3 this class accepts under
// enforcement, yet the existing version is kept and the write succeeds.
TEST(Write, KeepsTheVersionUnderEnforcementToo) {
  TempFolder folder;
  const std::string path = folder.Write("out.dsr", MinimalDocument({}, "3.9.1.0"));
  DeviceSeriesIO2 io(path);
  io.SetVersionEnforcement(true);
  DeviceSeriesModel model;
  ASSERT_TRUE(io.Write(model));
  EXPECT_EQ(WrittenVersion(path), "3.9.1.0");
}

TEST(Write, FailureLeavesTheOldFileAndNoTemporary) {
  const std::string old = MinimalDocument({}, "6.6.13.0");
  struct Case {
    const char* what;
    // Runs in the fresh folder to put the obstacle in place. The lambdas capture nothing, which is
    // what lets them convert to a plain function pointer. An ASSERT inside one returns from the
    // lambda only, so the test itself would go on.
    void (*prepare)(const TempFolder& folder);
    std::string target;
  };
  const Case cases[] = {
      {"folder missing", [](const TempFolder&) {}, "missing/out.dsr"},
      {"target is a folder", [](const TempFolder& folder) { ::mkdir(folder.Path("out.dsr").c_str(), 0700); }, "out.dsr"},
      {"target is a pipe", [](const TempFolder& folder) { ::mkfifo(folder.Path("out.dsr").c_str(), 0600); }, "out.dsr"},
      {"target is a link",
       [](const TempFolder& folder) { ASSERT_EQ(::symlink(folder.Path("kept.dsr").c_str(), folder.Path("out.dsr").c_str()), 0); },
       "out.dsr"},
  };
  // A full disk and names taken under the temporary's are in file_output_test.cpp.
  for (const Case& c : cases) {
    TempFolder folder;
    // The link case points at the old file; elsewhere it sits beside the target.
    const char* const oldName = std::string(c.what) == "target is a link" ? "kept.dsr" : "other.dsr";
    // The old file has to exist before the failed write, so that its bytes can be compared
    // afterwards. In the link case it is the file the link leads to, which shows that nothing was
    // written through the link.
    folder.Write(oldName, old);
    c.prepare(folder);
    // Taken after prepare, so the planted folder, pipe or link is part of the expected listing and
    // its disappearance would be noticed as much as a leftover temporary.
    const std::vector<std::string> before = folder.Entries();
    DeviceSeriesModel model;
    model.aMediaInfoList.SetSize(3);
    DeviceSeriesIO2 io(folder.Path(c.target));
    EXPECT_FALSE(io.Write(model)) << c.what;
    EXPECT_FALSE(io.LastError().empty()) << c.what;
    EXPECT_EQ(ReadFile(folder.Path(oldName)), old) << c.what;
    EXPECT_EQ(folder.Entries(), before) << c.what;
  }
}

// A value that XML 1.0 cannot hold makes the whole write fail, instead of being dropped or
// altered, and the error gives the path of the element concerned.
TEST(Write, RefusesAValueXmlCannotCarryAndLeavesTheFileAlone) {
  struct Case {
    const char* what;
    void (*spoil)(DeviceSeriesModel&);
    // The path ends in a language name that goes with the array index spoiled: 0 is English, 3 is
    // French and 6 is Japanese.
    const char* field;
  };
  // The byte E9 alone is an unfinished UTF-8 sequence. The NUL case passes the length 3
  // explicitly, because building the string from the literal alone would stop at the NUL and leave
  // a harmless "a".
  const Case cases[] = {
      {"control character in a medium name",
       [](DeviceSeriesModel& model) { model.aMediaInfoList[0].strMediaName[0] = "Vinyl\x01"; },
       "/DeviceSeries/aMediaInfoList/MediaInfo/strMediaName/English"},
      {"invalid UTF-8 in a medium name",
       [](DeviceSeriesModel& model) { model.aMediaInfoList[0].strMediaName[3] = "caf\xE9"; },
       "/DeviceSeries/aMediaInfoList/MediaInfo/strMediaName/French"},
      {"NUL in the firmware address",
       [](DeviceSeriesModel& model) { model.strFirmwareDownloadURL[6] = std::string("a\0b", 3); },
       "/DeviceSeries/strFirmwareDownloadURL/Japanese"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string old = MinimalDocument({}, "6.6.13.0");
    const std::string path = folder.Write("out.dsr", old);
    DeviceSeriesModel model;
    // The list needs its one element before spoil runs, since two of the cases assign to element
    // 0.
    model.aMediaInfoList.SetSize(1);
    c.spoil(model);
    DeviceSeriesIO2 io(path);
    EXPECT_FALSE(io.Write(model)) << c.what;
    EXPECT_NE(io.LastError().find(c.field), std::string::npos) << c.what << ": " << io.LastError();
    EXPECT_EQ(ReadFile(path), old) << c.what;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"}) << c.what;
  }
}

// Text made only of blanks counts as data and must not be trimmed or taken for an empty element,
// on reading or on writing.
TEST(Write, WhitespaceOnlyTextSurvivesWriteReadWrite) {
  // A one-space command, CDATA spaces, a line feed by reference: each reads as written.
  const std::string document = DsrDocument(testsupport::RequiredChildren(
      testsupport::MediumElement("<![CDATA[  ]]>", true), testsupport::kEightEmptyLists,
      testsupport::CommandSetElement({"&#32;", "&#10;&#09;"})));
  TempFolder folder;
  DeviceSeriesModel model;
  DeviceSeriesIO2 in(folder.Write("in.dsr", document));
  ASSERT_TRUE(in.Read(model)) << in.LastError();
  EXPECT_EQ(model.commandSet.strInitialize, " ");
  EXPECT_EQ(model.commandSet.strPrintHeader, "\n\t");
  EXPECT_EQ(model.aMediaInfoList[0].strMediaName[0], "  ");
  // Neither first.dsr nor second.dsr exists before its write, so both are stamped with the
  // writer's own version and can be compared byte for byte.
  DeviceSeriesIO2 first(folder.Path("first.dsr"));
  ASSERT_TRUE(first.Write(model)) << first.LastError();
  DeviceSeriesModel again;
  DeviceSeriesIO2 reread(folder.Path("first.dsr"));
  ASSERT_TRUE(reread.Read(again)) << reread.LastError();
  EXPECT_EQ(again.commandSet.strInitialize, " ");
  EXPECT_EQ(again.aMediaInfoList[0].strMediaName[0], "  ");
  DeviceSeriesIO2 second(folder.Path("second.dsr"));
  ASSERT_TRUE(second.Write(again)) << second.LastError();
  // Equal bytes cover the whole document, including the values not checked one by one above: a
  // second round of reading and writing changes nothing more.
  EXPECT_EQ(ReadFile(folder.Path("second.dsr")), ReadFile(folder.Path("first.dsr")));
}

TEST(Write, ReadsOnlyTheRootStartTagOfTheFileItReplaces) {
  // The existing file is broken after its root start tag: its version still counts.
  TempFolder folder;
  const std::string path = folder.Write("out.dsr", "<?xml version=\"1.0\"?>\n<!-- old -->\n<DeviceSeries strVersion=\"5.4.3.2\"><broken");
  DeviceSeriesModel model;
  DeviceSeriesIO2 io(path);
  ASSERT_TRUE(io.Write(model)) << io.LastError();
  EXPECT_NE(ReadFile(path).find("strVersion=\"5.4.3.2\""), std::string::npos);
  // So does the version of a file in any encoding the reader reads, whatever name it is given by.
  for (const std::string declaration : {"<?xml version=\"1.0\" encoding=\"sjis\"?><!-- \x83\x7D\x83\x43 -->",
                                        "<?xml version=\"1.0\" encoding=\"latin1\"?><!-- caf\xE9 -->"}) {
    // The bytes in the comment ahead of the root are not valid UTF-8, so the version is found only
    // if the declared encoding is honoured while looking for the root. If the search failed, the
    // stamp would be 3.3.0.0.
    const std::string encoded = folder.Write("encoded.dsr", declaration + "<DeviceSeries strVersion=\"6.6.13.0\"/>");
    DeviceSeriesIO2 writer(encoded);
    ASSERT_TRUE(writer.Write(model)) << writer.LastError();
    EXPECT_NE(ReadFile(encoded).find("strVersion=\"6.6.13.0\""), std::string::npos) << declaration;
  }
}

TEST(Write, ReplacesTheFileWhole) {
  TempFolder folder;
  // The padding makes the old file far longer than the new one. Writing over it in place without
  // shortening it would leave a tail of spaces, which the check of the last characters would
  // catch.
  const std::string path = folder.Write("out.dsr", MinimalDocument({}, "4.0.0.0") + std::string(100000, ' '));
  DeviceSeriesModel model;
  DeviceSeriesIO2 io(path);
  ASSERT_TRUE(io.Write(model));
  EXPECT_TRUE(io.LastError().empty());
  const std::string written = ReadFile(path);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test that
  // does not search the rest of the text.
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceSeries strVersion=\"4.0.0.0\">", 0), 0u);
  // 15 is the length of the closing tag; nothing may follow it, not even a line feed.
  EXPECT_EQ(written.substr(written.size() - 15), "</DeviceSeries>");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"});
}

// Element and attribute names are compared with case. A missing version fails the read even with
// enforcement off, which is how these objects start, and even when the children are complete.
TEST(Read, ReportsWhyTheRootIsNotUsable) {
  struct Case {
    const char* what;
    std::string contents;
    const char* message;
  };
  const Case cases[] = {
      {"other root", "<DeviceList strVersion=\"3.3.0.0\"/>",
       "XMLIO reader reports lexically conforming but invalid structured xml file: found <DeviceList>, expected <DeviceSeries>"},
      {"root name in another case", "<deviceseries strVersion=\"3.3.0.0\"/>",
       "XMLIO reader reports lexically conforming but invalid structured xml file: found <deviceseries>, expected <DeviceSeries>"},
      {"no version", "<DeviceSeries>" + testsupport::RequiredChildren() + "</DeviceSeries>",
       "DeviceSeriesIO: Lacking version attribute"},
      {"version in another case", "<DeviceSeries strversion=\"3.3.0.0\"/>", "DeviceSeriesIO: Lacking version attribute"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    DeviceSeriesIO2 io(folder.Write("in.dsr", c.contents));
    DeviceSeriesModel model;
    EXPECT_FALSE(io.Read(model)) << c.what;
    // The whole message is compared, so changing the wording in the reader breaks this test.
    EXPECT_EQ(io.LastError(), c.message) << c.what;
  }
}

TEST(Read, SkipsCommentsAndInstructionsBeforeTheRoot) {
  TempFolder folder;
  const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- exported -->\n<?app mode=\"x\"?>\n"
                               "<DeviceSeries strVersion=\"3.3.1.2\">" +
                               testsupport::RequiredChildren(testsupport::MediumElement("Vinyl", true)) + "</DeviceSeries>";
  DeviceSeriesIO2 io(folder.Write("in.dsr", document));
  DeviceSeriesModel model;
  ASSERT_TRUE(io.Read(model)) << io.LastError();
  EXPECT_EQ(io.GetVersionNumber(), 3030102);
  EXPECT_EQ(model.aMediaInfoList.GetSize(), 1);
  EXPECT_TRUE(io.LastError().empty());
}

// A failed Read does not roll the model back, so a caller that needs all or nothing has to read
// into a separate model.
TEST(Read, KeepsWhatWasReadBeforeAFailure) {
  TempFolder folder;
  const std::string shortMedium = "<MediaInfo><strMediaName><English>Short</English></strMediaName></MediaInfo>";
  DeviceSeriesIO2 io(folder.Write(
      "in.dsr", MinimalDocument(testsupport::MediumElement("First", true) + testsupport::MediumElement("Second", false) +
                                shortMedium)));
  DeviceSeriesModel model;
  EXPECT_FALSE(io.Read(model));
  // The position in the path counts from 1, so [3] is the shortened medium, whereas the model's
  // list counts from 0.
  EXPECT_NE(io.LastError().find("/DeviceSeries/aMediaInfoList/MediaInfo[3]"), std::string::npos) << io.LastError();
  // The element that failed is not left half filled in the list; only the two complete ones before
  // it are there.
  ASSERT_EQ(model.aMediaInfoList.GetSize(), 2);
  EXPECT_EQ(model.aMediaInfoList[1].strMediaName[0], "Second");
}

// One object goes through a missing file, a malformed one and a good one. A failed load is not
// remembered, so each later Read tries the path again.
TEST(Read, RetriesAFailedLoad) {
  TempFolder folder;
  const std::string path = folder.Path("later.dsr");
  DeviceSeriesIO2 io(path);
  DeviceSeriesModel model;
  EXPECT_FALSE(io.Open());
  EXPECT_FALSE(io.Read(model));
  EXPECT_NE(io.LastError().find("File was not found"), std::string::npos) << io.LastError();
  folder.Write("later.dsr", "<DeviceSeries strVersion=\"3.3.0.0\"><broken>");
  EXPECT_FALSE(io.Read(model));
  folder.Write("later.dsr", testsupport::TwoMediaDocument());
  ASSERT_TRUE(io.Read(model)) << io.LastError();
  EXPECT_EQ(model.aMediaInfoList.GetSize(), 2);
}

TEST(Read, CopiesShareTheLoadedDocument) {
  TempFolder folder;
  const std::string path = folder.Write("in.dsr", testsupport::TwoMediaDocument());
  DeviceSeriesIO2 original(path);
  // Open must come before the file is overwritten, because it is what loads the document into
  // memory.
  ASSERT_TRUE(original.Open());
  // Once loaded, the document no longer depends on the file.
  folder.Write("in.dsr", "not a document any more");
  // A copy that loaded from the path again would meet the overwritten text and fail, so its
  // success shows that it uses the document already loaded.
  DeviceSeriesIO2 copy(original);
  DeviceSeriesModel fromCopy, fromOriginal;
  ASSERT_TRUE(copy.Read(fromCopy)) << copy.LastError();
  // The original reads in full after the copy has done so: reading does not use up the shared
  // document.
  ASSERT_TRUE(original.Read(fromOriginal)) << original.LastError();
  EXPECT_EQ(fromCopy.aMediaInfoList.GetSize(), 2);
  EXPECT_EQ(fromOriginal.aMediaInfoList.GetSize(), 2);
  // Starts with a path where no file exists; assignment replaces both the path and the loaded
  // document.
  DeviceSeriesIO2 assigned(folder.Path("other.dsr"));
  assigned = original;
  EXPECT_EQ(assigned.Path(), path);
  DeviceSeriesModel fromAssigned;
  EXPECT_TRUE(assigned.Read(fromAssigned));
}

TEST(Read, VersionEnforcement) {
  struct Case {
    const char* version;
    bool generation2;  // DeviceSeriesIO2, else DeviceSeriesIO
    bool enforce;
    bool reads;
    int check;  // CheckVersion
  };
  const Case cases[] = {
      // Off: every version reads.
      {"3.3.0.0", true, false, true, 0},
      {"3.4.0.0", true, false, true, 0},
      {"9.9.9.9", true, false, true, 0},
      {"0.1.0.0", true, false, true, 0},
      {"3.3.0.0", false, false, true, 0},
      // On, second generation: 3.3.x reads, newer fails, older goes to the first generation (1.0),
      // where 1.0.x reads, older reads too and anything newer than 1.0 fails.
      {"3.3.0.0", true, true, true, 0},
      {"3.3.7.1", true, true, true, 0},
      {"3.4.0.0", true, true, false, 1},
      {"4.0.0.0", true, true, false, 1},
      {"3.2.0.0", true, true, false, -1},
      {"2.0.0.0", true, true, false, -1},
      {"1.0.5.0", true, true, true, -1},
      {"0.9.0.0", true, true, true, -1},
      // On, first generation.
      {"1.0.0.0", false, true, true, 0},
      {"1.1.0.0", false, true, false, 1},
      {"0.5.0.0", false, true, true, -1},
      {"3.3.0.0", false, true, false, 1},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.Write("in.dsr", MinimalDocument(testsupport::MediumElement("Vinyl", true), c.version));
    const std::string label = std::string(c.version) + (c.generation2 ? " IO2" : " IO") + (c.enforce ? " enforced" : "");
    DeviceSeriesIO2 io2(path);
    DeviceSeriesIO io1(path);
    // Both generations are used through the first one's type, so the table also checks that a
    // second-generation object keeps its own rules when called that way.
    DeviceSeriesIO& io = c.generation2 ? static_cast<DeviceSeriesIO&>(io2) : io1;
    // Enforcement is off until a caller asks for it.
    EXPECT_FALSE(io.VersionEnforcement());
    io.SetVersionEnforcement(c.enforce);
    EXPECT_EQ(io.CheckVersion(), c.check) << label;
    EXPECT_EQ(io.GetVersionNumber(), xmlio::VersionNumber(xmlio::ParseVersion(c.version))) << label;
    DeviceSeriesModel model;
    EXPECT_EQ(io.Read(model), c.reads) << label << ": " << io.LastError();
    // A refused version is noticed before any content is read, so the model stays empty, unlike
    // after a failure further into the document.
    EXPECT_EQ(model.aMediaInfoList.GetSize(), c.reads ? 1 : 0) << label;
    if (!c.reads) {
      EXPECT_NE(io.LastError().find(c.version), std::string::npos) << label << ": " << io.LastError();
    }
  }
}

TEST(CheckVersion, IsZeroWhenNothingCanBeCompared) {
  TempFolder folder;
  for (const std::string& contents : {std::string("garbage"), std::string("<Other/>"), std::string("<DeviceSeries/>")}) {
    DeviceSeriesIO2 io(folder.Write("in.dsr", contents));
    // With enforcement off the result would be 0 for any file, so it has to be on for these checks
    // to mean something.
    io.SetVersionEnforcement(true);
    // A result of 0 therefore does not prove that the file is readable or its version right.
    EXPECT_EQ(io.CheckVersion(), 0) << contents;
    EXPECT_EQ(io.GetVersionNumber(), 0) << contents;
  }
  DeviceSeriesIO2 missing(folder.Path("missing.dsr"));
  missing.SetVersionEnforcement(true);
  EXPECT_EQ(missing.CheckVersion(), 0);
}

// The root gets the object's own version, not that of a file on disk. The path given to the
// objects names no file the test creates.
TEST(CreateRootElement, CarriesTheOwnVersion) {
  for (int generation = 1; generation <= 2; ++generation) {
    xmlio::StringSink sink;
    xmlio::XmlWriter writer(sink);
    DeviceSeriesIO first("unused");
    DeviceSeriesIO2 second("unused");
    (generation == 1 ? static_cast<xmlio::ICommonIO&>(first) : second).CreateRootElement(writer);
    // CreateRootElement leaves the element open for children, so the caller has to close it; with
    // nothing inside, it is written in the short "/>" form.
    writer.EndElement();
    writer.Finish();
    // The expected text has no XML declaration, so CreateRootElement writes only the element
    // itself.
    EXPECT_EQ(sink.text, generation == 1 ? "<DeviceSeries strVersion=\"1.0.0.0\"/>" : "<DeviceSeries strVersion=\"3.3.0.0\"/>");
  }
}

}  // namespace
