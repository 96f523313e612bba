// The fifty colour profiles: each opens in LittleCMS as a CMYK output profile with a Lab connection
// space, carries the tables of an output profile and a description naming its medium and
// resolution, and turns Lab colours into CMYK (and back) the way a printer profile should.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <type_traits>

#include "support/PayloadFiles.h"

namespace payloadtest {
namespace {

// Opens each .icc row of the package with LittleCMS and checks its header, its tags and the
// numbers its tables give for chosen Lab colours. Each test walks the rows from ProfileRows, and
// those that read a profile open it afresh. Handles sit in unique_ptrs, so an ASSERT that leaves a
// test early still closes them. The transform tests pair the profile with a built-in Lab profile
// and judge ink amounts as percentages. The last test reads folder names only.
struct ProfileCloser {
  void operator()(std::remove_pointer_t<cmsHPROFILE>* profile) const { cmsCloseProfile(profile); }
};
// Both LittleCMS handle types are void pointers, so only the deleter tells the two unique_ptr
// types apart. unique_ptr skips its deleter for a null handle, so a failed open or create needs no
// check here.
struct TransformDeleter {
  void operator()(std::remove_pointer_t<cmsHTRANSFORM>* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, ProfileCloser>;
using Transform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TransformDeleter>;

// A profile that cannot be opened comes back as an empty Profile, which the caller must assert on
// before using get().
Profile Open(const Row& row) {
  const std::string path = (ResourcesDir() / fs::u8path(row.file)).string();
  return Profile(cmsOpenProfileFromFile(path.c_str(), "r"));
}

std::vector<Row> ProfileRows() { return RowsWithExtension(".icc"); }

TEST(ColourProfiles, OpensAsCmykOutputProfileWithLabConnectionSpace) {
  for (const Row& row : ProfileRows()) {
    SCOPED_TRACE(row.file);
    const Profile profile = Open(row);
    ASSERT_TRUE(profile) << row.file;
    EXPECT_EQ(cmsGetDeviceClass(profile.get()), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(profile.get()), cmsSigLabData);
    // AToB tables lead from CMYK to Lab and BToA tables lead back. Number 0 serves the perceptual
    // intent and 1 the relative colorimetric one, the two intents that the transform tests ask
    // for.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigBToA0Tag, cmsSigAToB1Tag, cmsSigBToA1Tag, cmsSigGamutTag,
                                cmsSigMediaWhitePointTag, cmsSigProfileDescriptionTag, cmsSigCopyrightTag}) {
      EXPECT_TRUE(cmsIsTag(profile.get(), tag)) << std::hex << tag;
    }
    // The creation date is fixed, so that the package is the same on every run.
    struct tm created {};
    ASSERT_TRUE(cmsGetHeaderCreationDateTime(profile.get(), &created));
    EXPECT_EQ(created.tm_year + 1900, 2019);
  }
}

TEST(ColourProfiles, DescriptionNamesMediumAndResolution) {
  for (const Row& row : ProfileRows()) {
    SCOPED_TRACE(row.file);
    const Profile profile = Open(row);
    ASSERT_TRUE(profile);
    char description[256] = {};
    ASSERT_GT(cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", description, sizeof description), 0u);
    const std::string stem = fs::u8path(row.file).stem().string();  // "<medium> <scan>x<feed>"
    EXPECT_NE(std::string(description).find(stem), std::string::npos) << description;
  }
}

TEST(ColourProfiles, TransformsLabColoursToCmyk) {
  for (const Row& row : ProfileRows()) {
    SCOPED_TRACE(row.file);
    const Profile profile = Open(row);
    ASSERT_TRUE(profile);
    const Profile lab(cmsCreateLab4Profile(nullptr));
    const Transform toCmyk(
        cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(), TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0));
    ASSERT_TRUE(toCmyk);
    // The checks below pick colours by position: 0 is white, 1 mid grey, 2 dark grey, 3 cyan, 4
    // red and 5 yellow. A new colour belongs at the end, or the indexes must change with it.
    const cmsCIELab colours[] = {{100, 0, 0}, {50, 0, 0}, {15, 0, 0}, {55, -35, -45}, {50, 65, 10}, {85, -5, 80}};
    double cmyk[std::size(colours)][4] = {};
    cmsDoTransform(toCmyk.get(), colours, cmyk, std::size(colours));
    for (const auto& ink : cmyk) {
      for (double value : ink) {
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 100.0);
      }
    }
    const auto total = [](const double* ink) { return ink[0] + ink[1] + ink[2] + ink[3]; };
    EXPECT_LT(total(cmyk[0]), 5.0) << "white takes (almost) no ink";
    EXPECT_GT(total(cmyk[2]), total(cmyk[1])) << "dark grey takes more ink than mid grey";
    EXPECT_GT(cmyk[2][3], 40.0) << "dark grey takes much black";
    EXPECT_GT(cmyk[2][3], cmyk[1][3]) << "dark grey takes more black than mid grey";
    EXPECT_GT(cmyk[3][0], cmyk[3][1]) << "a cyan colour takes more cyan than magenta";
    EXPECT_GT(cmyk[4][1], cmyk[4][0]) << "a red colour takes more magenta than cyan";
    EXPECT_GT(cmyk[5][2], cmyk[5][1]) << "a yellow colour takes more yellow than magenta";
  }
}

TEST(ColourProfiles, RoundTripOfInGamutColoursIsClose) {
  for (const Row& row : ProfileRows()) {
    SCOPED_TRACE(row.file);
    const Profile profile = Open(row);
    ASSERT_TRUE(profile);
    const Profile lab(cmsCreateLab4Profile(nullptr));
    const Transform toCmyk(
        cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(), TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    // Both directions use the same intent, so the medium's white cancels out and the remaining
    // difference shows how well the two tables invert each other.
    const Transform toLab(
        cmsCreateTransform(profile.get(), TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(toCmyk);
    ASSERT_TRUE(toLab);
    const cmsCIELab colours[] = {{75, 0, 0}, {50, 0, 0}, {60, 10, 10}, {70, -10, 5}};
    for (const cmsCIELab& colour : colours) {
      double cmyk[4] = {};
      cmsCIELab back{};
      cmsDoTransform(toCmyk.get(), &colour, cmyk, 1);
      cmsDoTransform(toLab.get(), cmyk, &back, 1);
      // cmsDeltaE is the straight-line distance in Lab: {60, 10, 10} coming back as {61, 12, 12}
      // is the root of 1 + 4 + 4, which is 3.0 and just fails.
      EXPECT_LT(cmsDeltaE(&colour, &back), 3.0) << colour.L << " " << colour.a << " " << colour.b;
    }
    // Paper white and solid black from the forward table.
    const double white[4] = {0, 0, 0, 0};
    const double black[4] = {0, 0, 0, 100};
    cmsCIELab paper{}, solid{};
    cmsDoTransform(toLab.get(), white, &paper, 1);
    cmsDoTransform(toLab.get(), black, &solid, 1);
    EXPECT_GT(paper.L, 98.0);
    // Relative to the medium's white: dark media (kraft board, leather) leave solid black lighter.
    EXPECT_LT(solid.L, 45.0);
    EXPECT_LT(solid.L, paper.L - 50.0);
  }
}

TEST(ColourProfiles, FiftyInThreeInkSetFolders) {
  const std::vector<Row> rows = ProfileRows();
  EXPECT_EQ(rows.size(), 50u);
  int ostra = 0, ostra4 = 0, ostra3 = 0;
  for (const Row& row : rows) {
    const std::string folder = fs::u8path(row.file).parent_path().filename().string();
    ostra += folder == "Ostra CMYK";
    ostra4 += folder == "Ostra4 CMYK";
    ostra3 += folder == "Ostra3 CMYK";
  }
  // The three counts add up to the 50 rows expected above, so when all four checks hold no profile
  // lies in any other folder.
  EXPECT_EQ(ostra, 20);
  EXPECT_EQ(ostra4, 18);
  EXPECT_EQ(ostra3, 12);
}

}  // namespace
}  // namespace payloadtest
