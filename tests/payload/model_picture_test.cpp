// The model picture: a valid 24-bit Windows bitmap (BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up
// rows padded to four bytes) holding an actual drawing.
#include <gtest/gtest.h>

#include <set>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Reads the one `.bmp` of the table into a string, checks the header fields at their fixed offsets
// and then walks the pixel rows. U32 and U16 build little-endian values from single bytes, going
// through unsigned char so that bytes from 0x80 up are not sign-extended. Neither checks bounds,
// so the fatal size assertions must come before the reads they cover.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

TEST(ModelPicture, HeaderIsValid24BitBitmap) {
  const std::vector<Row> rows = RowsWithExtension(".bmp");
  ASSERT_EQ(rows.size(), 1u);
  const std::string bmp = ReadFile(ResourcesDir() / fs::u8path(rows[0].file));
  // 54 is 14 bytes of file header plus 40 of info header, which covers each header field read
  // below.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 2), bmp.size()) << "bfSize";
  EXPECT_EQ(U32(bmp, 6), 0u) << "reserved";
  const uint32_t offset = U32(bmp, 10);
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(U32(bmp, 14), 40u) << "BITMAPINFOHEADER";
  const auto width = static_cast<int32_t>(U32(bmp, 18));
  // Read as signed, since a negative height marks a top-down bitmap; such a value fails the lower
  // bound.
  const auto height = static_cast<int32_t>(U32(bmp, 22));
  EXPECT_GE(width, 200);
  EXPECT_LE(width, 1000);
  EXPECT_GE(height, 100) << "positive: bottom-up";
  EXPECT_LE(height, 1000);
  EXPECT_EQ(U16(bmp, 26), 1) << "planes";
  EXPECT_EQ(U16(bmp, 28), 24) << "bits per pixel";
  EXPECT_EQ(U32(bmp, 30), 0u) << "BI_RGB";
  // Rounds the row length up to a multiple of four: a width of 201 gives 603 bytes of pixels and a
  // stride of 604.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageSize = U32(bmp, 34);
  EXPECT_TRUE(imageSize == 0 || imageSize == stride * static_cast<uint32_t>(height));
  ASSERT_EQ(bmp.size(), offset + stride * static_cast<uint32_t>(height));

  // Row padding is zero, and the picture is a drawing, not a flat colour.
  std::set<uint32_t> colours;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + static_cast<size_t>(y) * stride;
    for (size_t pad = static_cast<size_t>(width) * 3; pad < stride; ++pad) EXPECT_EQ(bmp[row + pad], 0);
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = row + static_cast<size_t>(x) * 3;
      // Packs the three bytes of a pixel into one 24-bit key. Their order in the key does not
      // matter, since just the number of distinct keys is used.
      colours.insert(static_cast<uint32_t>(U16(bmp, at)) << 8 | static_cast<unsigned char>(bmp[at + 2]));
    }
  }
  EXPECT_GT(colours.size(), 100u);
}

}  // namespace
}  // namespace payloadtest
