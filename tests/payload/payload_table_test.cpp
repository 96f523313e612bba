// resources/payload.csv: the one list of the installer's 70 steps, checked against the PayloadTable
// (string ids, texts, BIN ids, order) and against the files of the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Checks the table in three layers: its raw text, its rows against expected values, and its file
// column against the package folder in both directions. The expected values come from kFixedSteps
// for the outer steps and from the two ExpectedProfile functions for the fifty profile steps
// between them. Rows are addressed by position, so the tests that index them first assert that
// there are seventy.
struct Expected {
  int step;
  const char* kind;
  int stringId;
  const char* text;
  int binId;
};

// Steps 1 to 15 and 66 to 70 as the PayloadTable gives them.
const Expected kFixedSteps[] = {
    {1, "payload", 22, "Duravix v3.bmp", 131},
    {2, "payload", 66, "Duravix v3 7k.rmt", 139},
    {3, "payload", 67, "Duravix v3 7k E4.rmt", 140},
    {4, "payload", 68, "Duravix v3.rmt", 141},
    {5, "payload", 69, "Duravix v3 E4.rmt", 142},
    {6, "payload", 70, "Duravix v3 E3.rmt", 185},
    {7, "payload", 85, "Duravix v3 7k.pmp", 135},
    {8, "payload", 86, "Duravix v3 7k E4.pmp", 136},
    {9, "payload", 87, "Duravix v3.pmp", 137},
    {10, "payload", 88, "Duravix v3 E4.pmp", 138},
    {11, "payload", 89, "Duravix v3 E3.pmp", 184},
    {12, "folder", 83, "Profiles\\Duravix v3", 0},
    {13, "folder", 58, "Profiles\\Duravix v3\\Ostra CMYK", 0},
    {14, "folder", 59, "Profiles\\Duravix v3\\Ostra4 CMYK", 0},
    {15, "folder", 60, "Profiles\\Duravix v3\\Ostra3 CMYK", 0},
    {66, "device_description", 43, "Duravix v3 7k E4.dsr", 132},
    {67, "device_description", 44, "Duravix v3.dsr", 133},
    {68, "device_description", 45, "Duravix v3 E4.dsr", 134},
    {69, "device_description", 46, "Duravix v3 E3.dsr", 183},
    {70, "device_description", 42, "Duravix v3 7k.dsr", 129},
};

// The BIN id of colour profile string 101 to 150, by the PayloadTable's ranges.
int ExpectedProfileBin(int stringId) {
  // The ranges are not contiguous: strings 101 to 117 give 143 to 159, then 118 jumps to 181 and
  // 119 resumes at 161. Each range adds the distance from its first string, so 125 gives 161 + 6 =
  // 167.
  if (stringId >= 101 && stringId <= 117) return 143 + stringId - 101;
  if (stringId == 118) return 181;
  if (stringId >= 119 && stringId <= 126) return 161 + stringId - 119;
  if (stringId == 127) return 182;
  if (stringId == 128) return 169;
  if (stringId == 129) return 170;
  if (stringId >= 130 && stringId <= 138) return 172 + stringId - 130;
  if (stringId >= 139 && stringId <= 150) return 186 + stringId - 139;
  // Not a BIN id of the table, so a string outside the ranges cannot match by accident.
  return -1;
}

// Tests upper bounds alone, so it holds just for strings 101 to 150: 101 to 120, 121 to 138 and
// 139 to 150 are the three folders.
const char* ExpectedProfileFolder(int stringId) {
  if (stringId <= 120) return "Ostra CMYK";
  if (stringId <= 138) return "Ostra4 CMYK";
  return "Ostra3 CMYK";
}

TEST(PayloadTable, HeaderAndLineEnds) {
  const std::string text = ReadFile(ResourcesDir() / "payload.csv");
  EXPECT_EQ(text.rfind("step,kind,string_id,text,bin_id,file\n", 0), 0u);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends only";
  // Fatal, because back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NO_THROW(CodePoints(text)) << "UTF-8";
  // The installer's build reads the table without a CSV quoting layer.
  EXPECT_EQ(text.find('"'), std::string::npos);
}

TEST(PayloadTable, SeventyStepsInOrder) {
  const std::vector<Row> rows = ReadPayloadTable();
  ASSERT_EQ(rows.size(), 70u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].step, static_cast<int>(i) + 1);
}

TEST(PayloadTable, FixedStepsMatchThePayloadTable) {
  const std::vector<Row> rows = ReadPayloadTable();
  ASSERT_EQ(rows.size(), 70u);
  for (const Expected& expected : kFixedSteps) {
    // Steps count from 1 and rows from 0, so step 66 is row 65.
    const Row& row = rows[static_cast<size_t>(expected.step - 1)];
    SCOPED_TRACE("step " + std::to_string(expected.step));
    EXPECT_EQ(row.kind, expected.kind);
    EXPECT_EQ(row.stringId, expected.stringId);
    EXPECT_EQ(row.text, expected.text);
    EXPECT_EQ(row.binId, expected.binId);
    if (row.kind == "folder") {
      // A folder step creates a directory and carries no file; its BIN id in the expected list is
      // 0.
      EXPECT_EQ(row.file, "");
    } else {
      EXPECT_EQ(row.file, std::string("payload/Device/") + expected.text);
    }
  }
}

TEST(PayloadTable, ProfileStepsCoverStrings101To150) {
  const std::vector<Row> rows = ReadPayloadTable();
  ASSERT_EQ(rows.size(), 70u);
  // Letters and blanks, then one blank and a resolution. "Gloss Film 720x1440.icc" matches; a
  // digit in the name part or a second blank before the resolution does not.
  const std::regex name(R"([A-Za-z][A-Za-z ]*[A-Za-z] [0-9]+x[0-9]+\.icc)");
  std::set<std::string> files;
  for (int stringId = 101; stringId <= 150; ++stringId) {
    // The profiles follow the fifteen leading steps: string 101 is row 15 and step 16, string 150
    // is row 64 and step 65.
    const Row& row = rows[static_cast<size_t>(stringId - 101 + 15)];
    SCOPED_TRACE("string " + std::to_string(stringId));
    EXPECT_EQ(row.step, stringId - 101 + 16);
    EXPECT_EQ(row.kind, "payload");
    EXPECT_EQ(row.stringId, stringId);
    EXPECT_EQ(row.binId, ExpectedProfileBin(stringId));
    const std::string prefix = std::string("Profiles\\Duravix v3\\") + ExpectedProfileFolder(stringId) + "\\";
    // Fatal, since substr below throws when the text is shorter than the prefix.
    ASSERT_EQ(row.text.rfind(prefix, 0), 0u) << row.text;
    const std::string fileName = row.text.substr(prefix.size());
    EXPECT_TRUE(std::regex_match(fileName, name)) << fileName;
    EXPECT_EQ(row.file, std::string("payload/Profiles/Duravix v3/") + ExpectedProfileFolder(stringId) + "/" + fileName);
    EXPECT_TRUE(files.insert(row.file).second) << "profile named twice: " << row.file;
  }
}

TEST(PayloadTable, BinIdsAreExactlyThoseOfThePayloadTable) {
  std::set<int> expected = {131, 139, 140, 141, 142, 185, 135, 136, 137, 138, 184, 132, 133, 134, 183, 129};
  for (int stringId = 101; stringId <= 150; ++stringId) expected.insert(ExpectedProfileBin(stringId));
  // Checks the expectation itself: 16 listed ids and 50 profile ids make 66 only if none of them
  // overlap.
  ASSERT_EQ(expected.size(), 66u);
  // A multiset keeps repeats. If one id replaced another, the count would still be 66, but the set
  // built from it would be smaller than expected.
  std::multiset<int> found;
  for (const Row& row : ReadPayloadTable()) {
    if (row.kind != "folder") found.insert(row.binId);
  }
  EXPECT_EQ(found.size(), 66u);
  EXPECT_EQ(std::set<int>(found.begin(), found.end()), expected);
  // 160 and 171 are the gaps that the profile ranges leave.
  EXPECT_EQ(found.count(160), 0u);
  EXPECT_EQ(found.count(171), 0u);
}

TEST(PayloadTable, EveryFileExistsAndEveryPayloadFileIsListed) {
  std::set<std::string> listed;
  for (const Row& row : ReadPayloadTable()) {
    if (row.file.empty()) continue;
    EXPECT_TRUE(fs::is_regular_file(ResourcesDir() / fs::u8path(row.file))) << row.file;
    EXPECT_GT(fs::file_size(ResourcesDir() / fs::u8path(row.file)), 0u) << row.file;
    listed.insert(row.file);
  }
  // Seventy steps less four folders; a file named by two steps would lower the count.
  EXPECT_EQ(listed.size(), 66u);
  // The other direction: a file lying in the package without a row fails. The relative path is
  // written with forward slashes, as the table spells it.
  for (const auto& entry : fs::recursive_directory_iterator(ResourcesDir() / "payload")) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(ResourcesDir()).generic_string();
    EXPECT_EQ(listed.count(relative), 1u) << "not in the table: " << relative;
  }
}

}  // namespace
}  // namespace payloadtest
