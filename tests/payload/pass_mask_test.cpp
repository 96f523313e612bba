// The five pass-mask documents: a little-endian binary with the header and records described in
// resources/README.md, each mask a partition of its cell over its passes, and every pass mask that
// a permission set names present with the pass count of the set's print mode.
#include <gtest/gtest.h>

#include <map>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Walks the binary pass-mask file record by record, using Le for its little-endian fields, and
// then checks the device description against what was found. The header gives the record count and
// the first record's offset, and each record's size follows from its own pass count and plane
// size. The masks collected by index on the way are what the permission sets are looked up in
// afterwards. Le reads through at(), so an offset past the end throws instead of reading outside
// the string.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b.at(at + static_cast<size_t>(i)));
  return value;
}

struct Mask {
  uint32_t passes;
  uint32_t flags;
};

class PassMaskDocument : public testing::TestWithParam<std::string> {};

TEST_P(PassMaskDocument, HeaderRecordsAndConsistencyWithTheDeviceDescription) {
  const std::string pmp = ReadFile(DeviceFile(GetParam(), ".pmp"));
  ASSERT_GE(pmp.size(), 64u);
  EXPECT_EQ(pmp.substr(0, 4), "DXPM");
  EXPECT_EQ(Le(pmp, 4, 2), 1u) << "major version";
  EXPECT_EQ(Le(pmp, 6, 2), 0u) << "minor version";
  EXPECT_EQ(Le(pmp, 8, 4), 64u) << "header size";
  const uint32_t count = Le(pmp, 12, 4);
  const uint32_t nozzles = Le(pmp, 16, 4);
  const uint32_t nozzleResolution = Le(pmp, 20, 4);
  EXPECT_EQ(Le(pmp, 28, 4), pmp.size()) << "file size";
  // The name is taken from byte 32 up to its first zero byte.
  EXPECT_EQ(std::string(pmp.c_str() + 32), GetParam()) << "device series name";

  std::map<uint32_t, Mask> masks;
  size_t at = Le(pmp, 24, 4);
  for (uint32_t record = 0; record < count; ++record) {
    // The fixed 48 bytes of a record must fit before its fields are read; the planes are checked
    // once their size is known.
    ASSERT_LE(at + 48, pmp.size());
    const uint32_t index = Le(pmp, at, 4);
    const uint32_t passes = Le(pmp, at + 4, 2);
    const uint32_t flags = Le(pmp, at + 6, 2);
    const uint32_t width = Le(pmp, at + 8, 2);
    const uint32_t height = Le(pmp, at + 10, 2);
    const uint32_t planeBytes = Le(pmp, at + 12, 4);
    SCOPED_TRACE("mask " + std::to_string(index) + " " + std::string(pmp.c_str() + at + 16));
    EXPECT_GE(passes, 1u);
    // Just the two lowest bits may be set: 3 passes, 4 fails.
    EXPECT_EQ(flags & ~3u, 0u);
    // One bit per cell, rounded up to whole bytes: a 5 by 5 cell has 25 bits and needs 4 bytes.
    EXPECT_EQ(planeBytes, (width * height + 7) / 8);
    ASSERT_LE(at + 48 + static_cast<size_t>(passes) * planeBytes, pmp.size());
    // Every cell is printed in exactly one pass.
    for (uint32_t cell = 0; cell < width * height; ++cell) {
      // Counts the passes that print this cell: 0 would be a gap, 2 a double print.
      int printed = 0;
      for (uint32_t pass = 0; pass < passes; ++pass) {
        // The planes follow one another after the fixed part, lowest bit first: cell 10 is bit 2
        // of byte 1 in its plane.
        const auto byte = static_cast<unsigned char>(pmp[at + 48 + pass * planeBytes + cell / 8]);
        printed += (byte >> (cell % 8)) & 1;
      }
      ASSERT_EQ(printed, 1) << "cell " << cell;
    }
    // emplace leaves an existing entry alone and reports false, which exposes a repeated index.
    EXPECT_TRUE(masks.emplace(index, Mask{passes, flags}).second) << "index repeated";
    at += 48 + static_cast<size_t>(passes) * planeBytes;
  }
  EXPECT_EQ(at, pmp.size()) << "records fill the file";

  pugi::xml_document device;
  ASSERT_TRUE(device.load_file(DeviceFile(GetParam(), ".dsr").c_str()));
  pugi::xml_node root = device.document_element();
  for (pugi::xml_node model : Elements(root.child("aModelInfoList"))) {
    EXPECT_EQ(IntOf(model, "nNozzleCountPerHeadColumn"), static_cast<int>(nozzles));
    EXPECT_EQ(ParseReal(model.child_value("flNozzleResolution")), static_cast<double>(nozzleResolution));
  }
  std::map<int, int> passesOfMode;
  for (pugi::xml_node mode : Elements(root.child("aModeInfoList"))) {
    passesOfMode[IntOf(mode, "nModeIndex")] = IntOf(mode, "nPassesPerLine");
  }
  int sets = 0;
  for (const pugi::xpath_node& found : root.select_nodes("aMediaInfoList/MediaInfo/aPermissionSetList/PermissionSet")) {
    pugi::xml_node set = found.node();
    const auto mask = masks.find(static_cast<uint32_t>(IntOf(set, "nPassmaskIndex")));
    ASSERT_NE(mask, masks.end()) << "pass mask " << IntOf(set, "nPassmaskIndex");
    // at() throws for a mode index that the mode list lacks, which also fails the test.
    EXPECT_EQ(static_cast<int>(mask->second.passes), passesOfMode.at(IntOf(set, "nModeIndex")));
    ++sets;
  }
  // Without any permission set the loop above would pass having checked nothing.
  EXPECT_GT(sets, 0);
}

INSTANTIATE_TEST_SUITE_P(Package, PassMaskDocument, testing::ValuesIn(VariantNames()),
                         [](const testing::TestParamInfo<std::string>& p) { return Identifier(p.param); });

}  // namespace
}  // namespace payloadtest
