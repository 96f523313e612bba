// The colour profile checks, on small profiles that LittleCMS builds here: each test profile asks
// for ink that falls with lightness (none from L* 85 up), so its largest total ink is that of L* 0
// and its paper white takes only what a test adds on purpose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tools/dsrtool/ProfileCheck.h"

namespace {

namespace fs = std::filesystem;
using dsrprofiles::Finding;
using dsrprofiles::Problem;
using dsrprofiles::Severity;
using testing::HasSubstr;

// Builds small ICC profiles in memory from a recipe, writes them to a temporary folder and
// compares the findings of the profile checks with what the recipe must cause. MakeProfile turns a
// recipe into bytes by sampling LabToInk and InkToLab into lookup tables. The first tests judge
// single files; the DescriptionProfiles fixture adds a device description whose permission sets
// name such files. The default recipe is a four-channel output profile with 300 % total ink, so a
// case states just what it changes.
struct ProfileRecipe {
  int channels = 4;
  double inkAtBlack = 300.0;          // total percent at L* 0, spread evenly over the channels
  double paperInk = 0.0;              // percent of the first channel everywhere, paper white included
  double colorimetricInkAtBlack = 0;  // > 0: the relative colorimetric intent gets a table of its own
  cmsProfileClassSignature deviceClass = cmsSigOutputClass;
  bool withLabToDevice = true;
  char platform[4] = {'M', 'S', 'F', 'T'};
};

// What LabToInk receives through its untyped cargo pointer. The values are fractions of full ink
// on one channel, not percent: 300 % over four channels is 0.75 each.
struct SamplerCargo {
  int channels;
  double perChannel;  // 0..1 at L* 0
  double paper;       // 0..1 on the first channel
};

cmsUInt16Number To16(double unit) {
  // Clamping comes first, so a sum above 1 saturates at 65535 instead of wrapping. 0.75 becomes
  // 49151.
  return static_cast<cmsUInt16Number>(std::lround(std::clamp(unit, 0.0, 1.0) * 65535.0));
}

// Lab (version 2 encoding, L* 100 at 0xFF00) to ink.
cmsInt32Number LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& c = *static_cast<const SamplerCargo*>(cargo);
  // 65280 is 0xFF00. The top grid point, 65535, therefore reads as about L* 100.4, which the clamp
  // below turns into no ink.
  const double lightness = in[0] * 100.0 / 65280.0;
  // Linear between the two ends: L* 0 gives 1, L* 42.5 gives 0.5, and L* 85 or lighter gives 0.
  const double share = std::clamp((85.0 - lightness) / 85.0, 0.0, 1.0);
  // The paper ink is added at every lightness, so it raises the total at L* 0 as well as on paper
  // white.
  for (int channel = 0; channel < c.channels; ++channel)
    out[channel] = To16(c.perChannel * share + (channel == 0 ? c.paper : 0.0));
  // Zero would tell LittleCMS to stop sampling.
  return TRUE;
}

// Ink to Lab: lighter with less ink; enough for a forward table.
cmsInt32Number InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  // The cargo is a plain int here, unlike in LabToInk, so each sampler must be passed with its own
  // kind of cargo.
  const int channels = *static_cast<const int*>(cargo);
  double total = 0;
  for (int channel = 0; channel < channels; ++channel) total += in[channel] / 65535.0;
  // Three full channels count as black: a total of 1.5 gives L* 50, and 3 or more gives L* 0.
  const cmsCIELab lab = {100.0 * (1.0 - std::min(1.0, total / 3.0)), 0.0, 0.0};
  cmsFloat2LabEncodedV2(out, &lab);
  return TRUE;
}

// Samples `sampler` on a grid of nine points per input: 9^3 = 729 nodes from Lab, 9^4 = 6561 from
// four inks. The cargo is used during the call alone. The returned pipeline owns its table, and
// the caller must free it.
cmsPipeline* Sampled(cmsUInt32Number inputs, cmsUInt32Number outputs, cmsSAMPLER16 sampler, void* cargo) {
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, inputs, outputs, nullptr);
  if (!pipeline || !clut || !cmsStageSampleCLut16bit(clut, sampler, cargo, 0) ||
      !cmsPipelineInsertStage(pipeline, cmsAT_END, clut)) {
    throw std::runtime_error("LittleCMS could not build a table");
  }
  return pipeline;
}

// The bytes of an ICC version 2.4 profile as `recipe` describes it.
std::string MakeProfile(const ProfileRecipe& recipe) {
  cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(h, 2.4);
  cmsSetDeviceClass(h, recipe.deviceClass);
  // Any count other than four is labelled as six-channel data, so a recipe may ask for 4 or 6
  // channels.
  cmsSetColorSpace(h, recipe.channels == 4 ? cmsSigCmykData : cmsSigMCH6Data);
  cmsSetPCS(h, cmsSigLabData);
  int channels = recipe.channels;
  cmsPipeline* forward = Sampled(static_cast<cmsUInt32Number>(channels), 3, InkToLab, &channels);
  // LittleCMS stores a copy of the pipeline in the profile, so it is freed right after writing.
  // From here on `ok` gathers the failures, so that the handle is closed before anything is
  // reported.
  bool ok = cmsWriteTag(h, cmsSigAToB0Tag, forward);
  cmsPipelineFree(forward);
  if (recipe.withLabToDevice) {
    // Converts percent to fractions: 330 % over six channels is 0.55 each, and 0.5 % of paper ink
    // is 0.005.
    SamplerCargo cargo{channels, recipe.inkAtBlack / 100.0 / channels, recipe.paperInk / 100.0};
    cmsPipeline* inverse = Sampled(3, static_cast<cmsUInt32Number>(channels), LabToInk, &cargo);
    ok = ok && cmsWriteTag(h, cmsSigBToA0Tag, inverse);
    cmsPipelineFree(inverse);
    if (recipe.colorimetricInkAtBlack > 0) {
      // Only the ink per channel changes; the paper ink stays in this table too.
      cargo.perChannel = recipe.colorimetricInkAtBlack / 100.0 / channels;
      cmsPipeline* colorimetric = Sampled(3, static_cast<cmsUInt32Number>(channels), LabToInk, &cargo);
      ok = ok && cmsWriteTag(h, cmsSigBToA1Tag, colorimetric);
      cmsPipelineFree(colorimetric);
    } else {
      // Without figures of its own the colorimetric intent shares the perceptual table, so both
      // intents give the same totals.
      ok = ok && cmsLinkTag(h, cmsSigBToA1Tag, cmsSigBToA0Tag);
    }
  }
  cmsUInt32Number size = 0;
  // With a null buffer the call just reports the size needed, which the second call then fills.
  ok = ok && cmsSaveProfileToMem(h, nullptr, &size);
  std::string bytes(size, '\0');
  ok = ok && cmsSaveProfileToMem(h, bytes.data(), &size);
  cmsCloseProfile(h);
  if (!ok) throw std::runtime_error("LittleCMS could not write a test profile");
  // Bytes 40 to 43 of an ICC header hold the platform signature. They are overwritten in the
  // finished bytes, so the recipe's value replaces whatever was saved there.
  std::copy(recipe.platform, recipe.platform + 4, bytes.begin() + 40);
  return bytes;
}

// A folder of its own below the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  // The test's name makes a leftover folder recognisable, and the random number keeps parallel or
  // repeated runs apart. Outside a running test there is no TestInfo, hence the fallback name.
  TemporaryFolder() {
    std::random_device random;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("dsr-profiles-" + std::string(test ? test->name() : "test") + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  // The overload with an error code does not throw for a failed removal, which would end the
  // program if it left a destructor.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, while the other object may still be using
  // it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Creates the parent folders first, so that a test can name a nested path directly. The stream is
// tested after the write, which catches a failed open as well.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Reduces findings to their kinds, so that one vector comparison checks number, kind and order.
std::vector<Problem> Problems(const std::vector<Finding>& findings) {
  std::vector<Problem> problems;
  for (const Finding& finding : findings) problems.push_back(finding.problem);
  return problems;
}

// Each case gives one profile together with the channel count and limit to judge it by. The
// expected problems are listed in the order in which the check reports them.
TEST(CheckProfile, JudgesEachPropertyOfAProfile) {
  // Lets a table entry change a default recipe in place, as an expression.
  const auto recipe = [](auto change) {
    ProfileRecipe s;
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    ProfileRecipe profile;
    // Empty means that the channel count is not checked.
    std::optional<int> channels;
    int inkLimit;
    std::vector<Problem> expected;
  };
  const Case cases[] = {
      {"within everything", ProfileRecipe{}, 4, 300, {}},
      {"limit above the largest total", ProfileRecipe{}, 4, 320, {}},
      {"limit below the largest total", ProfileRecipe{}, 4, 280, {Problem::InkLimit}},
      {"no limit given", ProfileRecipe{}, 4, 0, {}},
      {"channels not checked", ProfileRecipe{}, std::nullopt, 300, {}},
      {"separation with six channels", ProfileRecipe{}, 6, 300, {Problem::ChannelCount}},
      {"six-channel profile",
       recipe([](ProfileRecipe& s) {
         // The total is spread as 55 % per channel. The limit of 330 is met exactly, which is
         // allowed; the next case lowers it to 320 and fails.
         s.channels = 6;
         s.inkAtBlack = 330;
       }),
       6,
       330,
       {}},
      {"six-channel profile over its limit",
       recipe([](ProfileRecipe& s) {
         s.channels = 6;
         s.inkAtBlack = 330;
       }),
       6,
       320,
       {Problem::InkLimit}},
      {"paper white takes ink",
       recipe([](ProfileRecipe& s) {
         // The ink at black is lowered to 290 so that the added half percent stays under the
         // limit, at 290.5, and paper white is the one problem left.
         s.paperInk = 0.5;
         s.inkAtBlack = 290;
       }),
       4,
       300,
       {Problem::PaperWhiteInk}},
      {"made on a Macintosh",
       recipe([](ProfileRecipe& s) { std::copy_n("APPL", 4, s.platform); }),
       4,
       300,
       {Problem::Platform}},
      {"no platform", recipe([](ProfileRecipe& s) { std::fill_n(s.platform, 4, '\0'); }), 4, 300, {Problem::Platform}},
      {"colorimetric table over the limit",
       recipe([](ProfileRecipe& s) { s.colorimetricInkAtBlack = 360; }),
       4,
       300,
       {Problem::InkLimit}},
      {"input profile",
       recipe([](ProfileRecipe& s) { s.deviceClass = cmsSigInputClass; }),
       4,
       300,
       {Problem::NotOutputProfile}},
      {"no Lab-to-device table",
       recipe([](ProfileRecipe& s) { s.withLabToDevice = false; }),
       4,
       300,
       {Problem::NotOutputProfile}},
      {"everything wrong at once",
       recipe([](ProfileRecipe& s) {
         // The largest total is 301 % against a limit of 250, and four channels meet a separation
         // of three.
         s.paperInk = 1.0;
         std::copy_n("SGI ", 4, s.platform);
       }),
       3,
       250,
       {Problem::ChannelCount, Problem::InkLimit, Problem::PaperWhiteInk, Problem::Platform}},
  };
  // Must outlive `folder`, which refers to the path inside it.
  const TemporaryFolder scratch;
  const fs::path& folder = scratch.Path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / (std::string(c.name) + ".icc");
    WriteFile(path, MakeProfile(c.profile));
    const std::vector<Finding> findings = dsrprofiles::CheckProfile(path, c.channels, c.inkLimit);
    EXPECT_EQ(Problems(findings), c.expected);
    for (const Finding& finding : findings) {
      // Ink on paper white and a foreign platform are warnings; the other problems expected in
      // these cases are errors.
      const bool warning = finding.problem == Problem::PaperWhiteInk || finding.problem == Problem::Platform;
      EXPECT_EQ(finding.severity, warning ? Severity::Warning : Severity::Error) << finding.message;
      EXPECT_THAT(finding.message, HasSubstr(path.filename().string()));
    }
  }
}

TEST(CheckProfile, MessagesGiveTheFiguresFound) {
  const TemporaryFolder scratch;
  const fs::path& folder = scratch.Path();
  ProfileRecipe overInked;
  // The perceptual table reaches 302 % and the colorimetric one 362 %. Both exceed 250, yet one
  // ink finding is expected, for the larger of the two.
  overInked.paperInk = 2.0;
  overInked.colorimetricInkAtBlack = 360;
  std::copy_n("APPL", 4, overInked.platform);
  WriteFile(folder / "p.icc", MakeProfile(overInked));
  const std::vector<Finding> findings = dsrprofiles::CheckProfile(folder / "p.icc", 6, 250);
  // Fatal, since the findings are indexed below. Their order is channels, ink limit, paper white,
  // platform.
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_THAT(findings[0].message, HasSubstr("has 4 channels; the separation has 6"));
  // The worst intent is named, with the colour that takes the most ink (L* 0 adds the paper ink).
  EXPECT_THAT(findings[1].message, HasSubstr("362.0 % total ink (L* 0"));
  EXPECT_THAT(findings[1].message, HasSubstr("relative colorimetric"));
  EXPECT_THAT(findings[1].message, HasSubstr("nInkLimit is 250 %"));
  EXPECT_THAT(findings[2].message, HasSubstr("2.0 % total ink on paper white"));
  EXPECT_THAT(findings[3].message, HasSubstr("'APPL'"));
}

TEST(CheckProfile, MeasuresLargestTotalAndPaperWhite) {
  const TemporaryFolder scratch;
  const fs::path& folder = scratch.Path();
  ProfileRecipe recipe;
  recipe.inkAtBlack = 270;
  WriteFile(folder / "p.icc", MakeProfile(recipe));
  std::vector<Finding> findings;
  const std::optional<dsrprofiles::ProfileMeasurement> measured =
      dsrprofiles::MeasureProfile(folder / "p.icc", findings);
  ASSERT_TRUE(measured);
  EXPECT_TRUE(findings.empty());
  EXPECT_EQ(measured->channels, 4);
  // The tolerance covers rounding to 16 bits: 67.5 % per channel is stored as 44236 of 65535,
  // which makes the total about 269.999.
  EXPECT_NEAR(measured->largestTotalInk, 270.0, 0.01);
  EXPECT_EQ(measured->largestInkLab[0], 0.0);
  // Exactly zero is possible because L* 100 lies between the two lightest grid points, about 87.8
  // and 100.4, and both hold no ink.
  EXPECT_EQ(measured->paperWhiteInk, 0.0);
  // The four characters of the default platform, first character in the highest byte.
  EXPECT_EQ(measured->platform, 0x4D534654u);
}

TEST(CheckProfile, FilesThatAreNoProfile) {
  const TemporaryFolder scratch;
  const fs::path& folder = scratch.Path();
  const std::string good = MakeProfile(ProfileRecipe{});
  WriteFile(folder / "empty.icc", "");
  WriteFile(folder / "text.icc", "not a colour profile, only words");
  // 128 bytes is the length of the ICC header, so the tag table that should follow is absent.
  WriteFile(folder / "header only.icc", good.substr(0, 128));
  WriteFile(folder / "truncated.icc", good.substr(0, good.size() / 2));
  std::string wrongMagic = good;
  // Byte 36 starts the signature that marks a file as an ICC profile; the rest of the file is left
  // intact.
  wrongMagic[36] = 'x';
  WriteFile(folder / "wrong magic.icc", wrongMagic);
  // A directory with a profile's name exists but cannot be read as a file, which is reported apart
  // from a missing one.
  fs::create_directories(folder / "folder.icc");
  struct Case {
    const char* file;
    Problem expected;
  };
  const Case cases[] = {{"missing.icc", Problem::Missing},
                        {"folder.icc", Problem::Unreadable},
                        {"empty.icc", Problem::NotOutputProfile},
                        {"text.icc", Problem::NotOutputProfile},
                        {"header only.icc", Problem::NotOutputProfile},
                        {"truncated.icc", Problem::NotOutputProfile},
                        {"wrong magic.icc", Problem::NotOutputProfile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<Finding> findings = dsrprofiles::CheckProfile(folder / c.file, 4, 300);
    // A file that cannot be used gives a single finding; no channel or ink problems are added to
    // it.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].problem, c.expected) << findings[0].message;
    EXPECT_EQ(findings[0].severity, Severity::Error);
  }
}

// A description with one ink configuration (index 3, folder "Ink Ü") and one four-channel separation
// (index 2); each permission set added names a profile.
class DescriptionProfiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.Path();
    AddModel("Model");
    deviceseries::InkConfigInfo config;
    // The index differs from the list position, which is 0, so a lookup by position would not find
    // this entry. The same holds for separation 2 below.
    config.nInkConfigIndex = 3;
    // A letter outside ASCII makes the folder depend on correct conversion from UTF-8 to a path.
    config.strFolderName = u8"Ink \u00dc";
    model_.aInkConfigInfoList.Append(config);
    deviceseries::SeparationInfo separation;
    separation.nSeparationIndex = 2;
    // Four input channels, which is the count a profile must have to suit this separation.
    for (int32_t ink : {0, 1, 2, 3}) separation.anInputChannelInkIndexList.Append(ink);
    model_.aSeparationInfoList.Append(separation);
    // Two empty media, so that AddSet can address positions 0 and 1.
    model_.aMediaInfoList.Append(deviceseries::MediaInfo());
    model_.aMediaInfoList.Append(deviceseries::MediaInfo());
  }

  void AddModel(const std::string& folder) {
    deviceseries::ModelInfo info;
    info.strFolderName = folder;
    model_.aModelInfoList.Append(info);
  }

  // `media` is a position in the list, while `inkConfig` and `separation` are index values. The
  // defaults name the entries made in SetUp; other values make a set that refers to nothing.
  void AddSet(int32_t media, const std::string& profile, int32_t inkLimit, int32_t inkConfig = 3,
              int32_t separation = 2) {
    deviceseries::PermissionSet set;
    set.anInkConfigIndexList.Append(inkConfig);
    set.nSeparationIndex = separation;
    set.nInkLimit = inkLimit;
    set.strPrinterProfile = profile;
    model_.aMediaInfoList[media].aPermissionSetList.Append(set);
  }

  // The layout a profile is looked up in: model folder, ink configuration folder, file name.
  // Nothing is created here.
  fs::path ProfilePath(const std::string& modelFolder, const std::string& name) const {
    return folder_ / modelFolder / fs::u8path(u8"Ink \u00dc") / fs::u8path(name);
  }

  // With the default recipe the profile suits separation 2 and any limit from 300 up.
  void WriteProfile(const std::string& modelFolder, const std::string& name, const ProfileRecipe& recipe = {}) {
    WriteFile(ProfilePath(modelFolder, name), MakeProfile(recipe));
  }

  TemporaryFolder scratch_;
  fs::path folder_;
  deviceseries::DeviceSeriesModel model_;
};

TEST_F(DescriptionProfiles, LooksEachProfileUpWhereTheRipFindsIt) {
  WriteProfile("Model", "Good.icc");
  AddSet(0, "Good.icc", 300);
  AddSet(0, "", 100);  // names no profile: nothing to check
  // The same file that passes for medium 0 fails here, so the verdict belongs to the permission
  // set and not to the profile.
  AddSet(1, "Good.icc", 280);
  AddSet(1, "Absent.icc", 300);
  const std::vector<dsrprofiles::PermissionSetFinding> findings =
      dsrprofiles::CheckDescriptionProfiles(model_, folder_);
  // The good set and the unnamed one give nothing. The two findings follow the order of the media,
  // and permission sets are counted from 0 within each medium.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].media, 1);
  EXPECT_EQ(findings[0].permissionSet, 0);
  EXPECT_EQ(findings[0].finding.problem, Problem::InkLimit);
  EXPECT_EQ(findings[0].profile, ProfilePath("Model", "Good.icc"));
  EXPECT_EQ(findings[1].media, 1);
  EXPECT_EQ(findings[1].permissionSet, 1);
  EXPECT_EQ(findings[1].finding.problem, Problem::Missing);
  EXPECT_EQ(findings[1].profile, ProfilePath("Model", "Absent.icc"));
}

TEST_F(DescriptionProfiles, ChannelsComeFromTheSetsSeparation) {
  // The function is called on the spot to supply a changed recipe as an argument.
  WriteProfile("Model", "Six.icc", [] {
    ProfileRecipe recipe;
    recipe.channels = 6;
    return recipe;
  }());
  AddSet(0, "Six.icc", 300);
  AddSet(0, "Six.icc", 300, 3, 9);  // no separation 9: the channels are not checked
  const std::vector<dsrprofiles::PermissionSetFinding> findings =
      dsrprofiles::CheckDescriptionProfiles(model_, folder_);
  // Just the first set is reported, for six channels against four; its ink total of 300 is within
  // the limit.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].permissionSet, 0);
  EXPECT_EQ(findings[0].finding.problem, Problem::ChannelCount);
}

TEST_F(DescriptionProfiles, EveryModelFolderIsLookedIn) {
  AddModel("Other");
  AddModel("Model");  // the same folder again is looked in once
  WriteProfile("Model", "Good.icc");
  AddSet(0, "Good.icc", 300);
  const std::vector<dsrprofiles::PermissionSetFinding> findings =
      dsrprofiles::CheckDescriptionProfiles(model_, folder_);
  // Being present under "Model" is not enough: the profile is expected in "Other" too, and the
  // finding carries the path that was tried there.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].finding.problem, Problem::Missing);
  EXPECT_EQ(findings[0].profile, ProfilePath("Other", "Good.icc"));
}

TEST_F(DescriptionProfiles, ProfilesThatCannotBeLookedFor) {
  // A profile outside the folder must not be found through a path in the name.
  WriteProfile("Model", "Good.icc");
  // This path leaves the ink folder and comes back to it, so it leads to a file that exists. The
  // refusal must therefore come from the form of the name.
  AddSet(0, "../Ink \xc3\x9c/Good.icc", 300);
  AddSet(0, "..\\Good.icc", 300);
  AddSet(0, "..", 300);
  // On Windows this is relative to the current folder of drive C, although it contains no
  // separator.
  AddSet(0, "C:Good.icc", 300);
  AddSet(0, "Good.icc", 300, 7);  // no ink configuration 7
  // Built by hand because AddSet gives each set an ink configuration.
  deviceseries::PermissionSet noConfig;
  noConfig.strPrinterProfile = "Good.icc";
  model_.aMediaInfoList[1].aPermissionSetList.Append(noConfig);
  std::vector<dsrprofiles::PermissionSetFinding> findings = dsrprofiles::CheckDescriptionProfiles(model_, folder_);
  // Five sets in medium 0 and one in medium 1, reported in that order, which is why the messages
  // are looked for at positions 4 and 5.
  ASSERT_EQ(findings.size(), 6u);
  for (const dsrprofiles::PermissionSetFinding& found : findings) {
    EXPECT_EQ(found.finding.problem, Problem::Unlocatable) << found.finding.message;
    EXPECT_EQ(found.finding.severity, Severity::Error);
    // No file was settled on, so there is no path to give.
    EXPECT_TRUE(found.profile.empty());
  }
  EXPECT_THAT(findings[4].finding.message, HasSubstr("ink configuration 7 does not exist"));
  EXPECT_THAT(findings[5].finding.message, HasSubstr("names no ink configuration"));

  // Removes the only model. The faulty set of medium 1 is then replaced by a sound one, so that
  // the missing model is all that can be wrong with it.
  model_.aModelInfoList.RemoveAt(0);
  model_.aMediaInfoList[1].aPermissionSetList.RemoveAt(0);
  AddSet(1, "Good.icc", 300);
  findings = dsrprofiles::CheckDescriptionProfiles(model_, folder_);
  ASSERT_EQ(findings.size(), 6u);
  // This set still names ink configuration 7, so the missing model is reported in place of the
  // missing configuration.
  EXPECT_THAT(findings[4].finding.message, HasSubstr("no ModelInfo"));
  EXPECT_THAT(findings[5].finding.message, HasSubstr("no ModelInfo"));
}

}  // namespace
