// A colour profile: an ICC version 2.4 output profile (CMYK data, Lab connection space) with the
// A2B, B2A and gamut tables sampled from the printer model of its ink set, medium and resolution.
// LittleCMS builds and serialises it; the creation date is then fixed so that the bytes never change.
#include <lcms2.h>

#include <algorithm>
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

cmsInt32Number SampleInverse(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& model = *static_cast<const PrinterModel*>(cargo);
  const std::array<double, 4> cmyk = model.Separate(DecodeV2(in));
  for (int i = 0; i < 4; ++i) out[i] = To16(cmyk[static_cast<size_t>(i)]);
  return TRUE;
}

cmsInt32Number SampleGamut(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& model = *static_cast<const PrinterModel*>(cargo);
  const Lab target = DecodeV2(in);
  const std::array<double, 4> cmyk = model.Separate(target);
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

using PipelinePtr = std::unique_ptr<cmsPipeline, PipelineDeleter>;
using MluPtr = std::unique_ptr<cmsMLU, MluDeleter>;

PipelinePtr SampledPipeline(cmsContext context, cmsUInt32Number grid, cmsUInt32Number inputs, cmsUInt32Number outputs,
                            cmsSAMPLER16 sampler, const PrinterModel& model) {
  PipelinePtr pipeline(cmsPipelineAlloc(context, inputs, outputs));
  cmsStage* clut = cmsStageAllocCLut16bit(context, grid, inputs, outputs, nullptr);
  if (!pipeline || !clut) throw std::runtime_error("LittleCMS could not allocate a table");
  if (!cmsStageSampleCLut16bit(clut, sampler, const_cast<PrinterModel*>(&model), 0) ||
      !cmsPipelineInsertStage(pipeline.get(), cmsAT_END, clut)) {
    throw std::runtime_error("LittleCMS could not fill a table");
  }
  return pipeline;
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

std::string WriteColourProfile(const ProfileDefinition& profile) {
  const InkSetDefinition& inkSet = InkSetByFolder(profile.inkSet);
  const PrinterModel model(inkSet, MediumByName(profile.medium), profile.resolution);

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

  const PipelinePtr forward = SampledPipeline(context.get(), kForwardGrid, 4, 3, SampleForward, model);
  const PipelinePtr inverse = SampledPipeline(context.get(), kInverseGrid, 3, 4, SampleInverse, model);
  const PipelinePtr gamut = SampledPipeline(context.get(), kGamutGrid, 3, 1, SampleGamut, model);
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
  // 16-bit numbers) gets a fixed date instead. A version 2 profile has no profile ID to update.
  for (int i = 0; i < 6; ++i) {
    bytes[24 + 2 * static_cast<size_t>(i)] = static_cast<char>(kCreated[i] >> 8);
    bytes[25 + 2 * static_cast<size_t>(i)] = static_cast<char>(kCreated[i] & 0xFF);
  }
  return bytes;
}

}  // namespace payloadgen
