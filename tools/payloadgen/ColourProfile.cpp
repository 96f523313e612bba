// A colour profile: an ICC version 2.4 output profile (CMYK data, Lab connection space) with the
// A2B, B2A and gamut tables sampled from the printer model of its ink set, medium and resolution,
// separating within the ink limit of the permission sets that name it. LittleCMS builds and
// serialises it; the header then gets a fixed creation date, so that the bytes never change, and the
// Microsoft platform, which LittleCMS only writes when it runs on Windows.
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "Documents.h"
#include "PrinterModel.h"

namespace payloadgen {

namespace {

constexpr cmsUInt32Number kForwardGrid = 11;  // CMYK -> Lab
constexpr cmsUInt32Number kInverseGrid = 21;  // Lab -> CMYK
constexpr cmsUInt32Number kGamutGrid = 17;    // Lab -> out-of-gamut amount
constexpr double kGamutTolerance = 3.0;       // delta E still counted as inside

// The fixed creation date written into every profile header: 2019-04-15 09:30:00.
constexpr uint16_t kCreated[6] = {2019, 4, 15, 9, 30, 0};
constexpr char kPlatform[4] = {'M', 'S', 'F', 'T'};

// What the Lab-to-CMYK samplers need: the printer model and the ink limit (total coverage, 0..4).
struct Separation {
  const PrinterModel& model;
  double inkLimit;
};

// The Lab-to-CMYK table's lightness axis. The version 2 Lab encoding puts L* 100 at 0xFF00, between
// the last two nodes of an evenly spaced grid, so paper white would take a share of the ink of the
// light grey below it. A curve in front of the grid stretches L* 0..100 onto the whole axis (lighter
// than paper clamps to paper): paper white lands on the last node, which takes no ink. 258 entries
// put 0xFF00 exactly on entry 256 (every 255th code), and a* and b* get the identity on the same entries.
constexpr int kCurveEntries = 258;
constexpr double kEncodedWhite = 65280.0;  // L* 100 in the version 2 encoding

cmsUInt16Number To16(double unit) {
  const double clamped = std::min(1.0, std::max(0.0, unit));
  return static_cast<cmsUInt16Number>(std::lround(clamped * 65535.0));
}

Lab DecodeV2(const cmsUInt16Number in[]) {
  cmsCIELab lab;
  cmsLabEncoded2FloatV2(&lab, in);
  return {lab.L, lab.a, lab.b};
}

cmsInt32Number SampleForward(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& model = *static_cast<const PrinterModel*>(cargo);
  const Coverage coverage = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0, 0.0, 0.0};
  const Lab lab = model.ToLabRelative(coverage);
  const cmsCIELab encoded = {lab.L, lab.a, lab.b};
  cmsFloat2LabEncodedV2(out, &encoded);
  return TRUE;
}

// A node of the Lab-to-CMYK grid behind the lightness curve: its L* axis runs 0..100 evenly.
cmsInt32Number SampleInverse(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& separation = *static_cast<const Separation*>(cargo);
  Lab target = DecodeV2(in);
  target.L = in[0] * 100.0 / 65535.0;
  const std::array<double, 4> cmyk = separation.model.Separate(target, separation.inkLimit);
  for (int i = 0; i < 4; ++i) out[i] = To16(cmyk[static_cast<size_t>(i)]);
  // Rounding each channel to 16 bits can add up to two codes to a total at the limit: take them off
  // the largest of C, M and Y, so that no node (nor any mix of nodes) exceeds the limit.
  const auto limit = static_cast<long>(std::floor(separation.inkLimit * 65535.0));
  while (static_cast<long>(out[0]) + out[1] + out[2] + out[3] > limit) {
    cmsUInt16Number* largest = std::max_element(out, out + 3);
    if (*largest == 0) break;
    --*largest;
  }
  return TRUE;
}

cmsInt32Number SampleGamut(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& separation = *static_cast<const Separation*>(cargo);
  const PrinterModel& model = separation.model;
  const Lab target = DecodeV2(in);
  const std::array<double, 4> cmyk = model.Separate(target, separation.inkLimit);
  const Lab reached = model.ToLabRelative({cmyk[0], cmyk[1], cmyk[2], cmyk[3], 0.0, 0.0});
  const double excess = DeltaE(reached, target) - kGamutTolerance;
  // 0 inside the gamut; outside, the distance beyond the tolerance (full scale at 50 delta E).
  out[0] = excess <= 0.0 ? 0 : To16(excess / 50.0);
  return TRUE;
}

struct ContextDeleter {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct ProfileDeleter {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct PipelineDeleter {
  void operator()(cmsPipeline* pipeline) const { cmsPipelineFree(pipeline); }
};
struct MluDeleter {
  void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};
struct CurveDeleter {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

using PipelinePtr = std::unique_ptr<cmsPipeline, PipelineDeleter>;
using MluPtr = std::unique_ptr<cmsMLU, MluDeleter>;

PipelinePtr SampledPipeline(cmsContext context, cmsUInt32Number grid, cmsUInt32Number inputs, cmsUInt32Number outputs,
                            cmsSAMPLER16 sampler, const void* cargo) {
  PipelinePtr pipeline(cmsPipelineAlloc(context, inputs, outputs));
  cmsStage* clut = cmsStageAllocCLut16bit(context, grid, inputs, outputs, nullptr);
  if (!pipeline || !clut) throw std::runtime_error("LittleCMS could not allocate a table");
  if (!cmsStageSampleCLut16bit(clut, sampler, const_cast<void*>(cargo), 0) ||
      !cmsPipelineInsertStage(pipeline.get(), cmsAT_END, clut)) {
    throw std::runtime_error("LittleCMS could not fill a table");
  }
  return pipeline;
}

// Puts the lightness curve (and identity curves for a* and b*) in front of a Lab-input table.
void InsertLightnessCurve(cmsContext context, cmsPipeline* pipeline) {
  std::array<std::array<cmsUInt16Number, kCurveEntries>, 3> tables{};
  for (int j = 0; j < kCurveEntries; ++j) {
    const double encoded = 255.0 * j;
    tables[0][static_cast<size_t>(j)] = To16(encoded / kEncodedWhite);
    tables[1][static_cast<size_t>(j)] = tables[2][static_cast<size_t>(j)] = static_cast<cmsUInt16Number>(255 * j);
  }
  std::unique_ptr<cmsToneCurve, CurveDeleter> curves[3];
  cmsToneCurve* raw[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    curves[i].reset(cmsBuildTabulatedToneCurve16(context, kCurveEntries, tables[i].data()));
    if (!curves[i]) throw std::runtime_error("LittleCMS could not allocate a curve");
    raw[i] = curves[i].get();
  }
  cmsStage* stage = cmsStageAllocToneCurves(context, 3, raw);
  if (!stage || !cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, stage)) {
    throw std::runtime_error("LittleCMS could not add the lightness curve");
  }
}

MluPtr Text(cmsContext context, const std::string& text) {
  MluPtr mlu(cmsMLUalloc(context, 1));
  if (!mlu || !cmsMLUsetASCII(mlu.get(), "en", "US", text.c_str())) throw std::runtime_error("LittleCMS text");
  return mlu;
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("LittleCMS failed to write ") + what);
}

}  // namespace

int ProfileInkLimit(const ProfileDefinition& profile, const std::map<std::string, VariantData>& variants) {
  int limit = 0;
  bool named = false;
  for (const auto& entry : variants) {
    const deviceseries::DeviceSeriesModel& description = entry.second.description;
    for (const deviceseries::MediaInfo& media : description.aMediaInfoList) {
      for (const deviceseries::PermissionSet& set : media.aPermissionSetList) {
        if (set.strPrinterProfile != profile.FileName() || set.anInkConfigIndexList.GetSize() == 0) continue;
        // The RIP looks the profile up in the folder of the set's first ink configuration.
        for (const deviceseries::InkConfigInfo& config : description.aInkConfigInfoList) {
          if (config.nInkConfigIndex != set.anInkConfigIndexList[0]) continue;
          if (config.strFolderName == profile.inkSet) {
            limit = named ? std::min(limit, set.nInkLimit) : set.nInkLimit;
            named = true;
          }
          break;
        }
      }
    }
  }
  if (!named) {
    throw std::logic_error("no permission set names the profile " + profile.inkSet + "/" + profile.FileName());
  }
  return limit;
}

std::string WriteColourProfile(const ProfileDefinition& profile, int inkLimit) {
  const InkSetDefinition& inkSet = InkSetByFolder(profile.inkSet);
  const PrinterModel model(inkSet, MediumByName(profile.medium), profile.resolution);
  const Separation separation{model, inkLimit / 100.0};

  std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> context(cmsCreateContext(nullptr, nullptr));
  std::unique_ptr<void, ProfileDeleter> handle(cmsCreateProfilePlaceholder(context.get()));
  if (!context || !handle) throw std::runtime_error("LittleCMS could not create a profile");
  cmsHPROFILE h = handle.get();
  cmsSetProfileVersion(h, 2.4);
  cmsSetDeviceClass(h, cmsSigOutputClass);
  cmsSetColorSpace(h, cmsSigCmykData);
  cmsSetPCS(h, cmsSigLabData);
  cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
  cmsSetHeaderManufacturer(h, 0x44525658u /* DRVX */);
  cmsSetHeaderModel(h, inkSet.signature);

  const std::string name = profile.medium + " " + ResolutionTag(profile.resolution);
  const MluPtr description = Text(context.get(), name + " (Duravix v3, " + profile.inkSet + ")");
  const MluPtr copyright = Text(context.get(), "Copyright Duravix. Printer data for the Duravix v3 family.");
  const MluPtr maker = Text(context.get(), "Duravix");
  const MluPtr device = Text(context.get(), std::string("Duravix v3 ") + profile.inkSet);
  Check(cmsWriteTag(h, cmsSigProfileDescriptionTag, description.get()), "desc");
  Check(cmsWriteTag(h, cmsSigCopyrightTag, copyright.get()), "cprt");
  Check(cmsWriteTag(h, cmsSigDeviceMfgDescTag, maker.get()), "dmnd");
  Check(cmsWriteTag(h, cmsSigDeviceModelDescTag, device.get()), "dmdd");
  const Xyz white = model.MediumWhite();
  const cmsCIEXYZ whiteXyz = {white.X, white.Y, white.Z};
  Check(cmsWriteTag(h, cmsSigMediaWhitePointTag, &whiteXyz), "wtpt");

  const PipelinePtr forward = SampledPipeline(context.get(), kForwardGrid, 4, 3, SampleForward, &model);
  const PipelinePtr inverse = SampledPipeline(context.get(), kInverseGrid, 3, 4, SampleInverse, &separation);
  InsertLightnessCurve(context.get(), inverse.get());
  const PipelinePtr gamut = SampledPipeline(context.get(), kGamutGrid, 3, 1, SampleGamut, &separation);
  Check(cmsWriteTag(h, cmsSigAToB0Tag, forward.get()), "A2B0");
  Check(cmsWriteTag(h, cmsSigBToA0Tag, inverse.get()), "B2A0");
  Check(cmsWriteTag(h, cmsSigGamutTag, gamut.get()), "gamt");
  // The same tables serve the colorimetric and saturation intents.
  Check(cmsLinkTag(h, cmsSigAToB1Tag, cmsSigAToB0Tag), "A2B1");
  Check(cmsLinkTag(h, cmsSigAToB2Tag, cmsSigAToB0Tag), "A2B2");
  Check(cmsLinkTag(h, cmsSigBToA1Tag, cmsSigBToA0Tag), "B2A1");
  Check(cmsLinkTag(h, cmsSigBToA2Tag, cmsSigBToA0Tag), "B2A2");

  cmsUInt32Number size = 0;
  Check(cmsSaveProfileToMem(h, nullptr, &size), "the profile size");
  std::string bytes(size, '\0');
  Check(cmsSaveProfileToMem(h, bytes.data(), &size), "the profile");
  bytes.resize(size);

  // LittleCMS stamps the current time; the header's date field (bytes 24 to 35, six big-endian
  // 16-bit numbers) gets a fixed date instead. It names the platform it runs on (bytes 40 to 43);
  // the profiles are made for the RIP on Windows. A version 2 profile has no profile ID to update.
  for (int i = 0; i < 6; ++i) {
    bytes[24 + 2 * static_cast<size_t>(i)] = static_cast<char>(kCreated[i] >> 8);
    bytes[25 + 2 * static_cast<size_t>(i)] = static_cast<char>(kCreated[i] & 0xFF);
  }
  std::copy(std::begin(kPlatform), std::end(kPlatform), bytes.begin() + 40);
  return bytes;
}

}  // namespace payloadgen
