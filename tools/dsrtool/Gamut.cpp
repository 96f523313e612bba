/*
 * Turns a printer's ICC output profile into outline points for a gamut drawing. The file is
 * checked and read into memory, LittleCMS opens it, and a fixed grid of Lab colours is sent to
 * device values and back for each lightness. Comparing each colour with what returns shows how far
 * along each hue the profile keeps up. Problems with the file or profile come back as a reason in
 * `why`, while a failure to create the context or the Lab profile throws std::bad_alloc.
 */
#include "tools/dsrtool/Gamut.h"

#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "tools/dsrtool/LcmsHandles.h"

namespace dsrprofiles {

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kLargestProfile = 64u << 20;
constexpr int kHues = 36;          // every 10 degrees
constexpr int kChromaSteps = 76;   // 0, 2, ... 150
constexpr double kChromaStep = 2.0;
constexpr double kReproduced = 3.0;  // Delta E 1976

}  // namespace

std::optional<std::vector<GamutOutline>> GamutOutlines(const fs::path& path, std::string& why) {
  std::error_code error;
  // The error_code overloads keep file system failures from throwing. A directory exists without
  // being a regular file, so it gets "is not a file".
  if (!fs::is_regular_file(path, error)) {
    why = fs::exists(path, error) ? "is not a file" : "does not exist";
    return std::nullopt;
  }
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > kLargestProfile) {
    why = error ? "cannot be read" : "is too large to be a profile";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A stream that could not be opened has failbit without eofbit and ends here.
  if (!in && !in.eof()) {
    why = "cannot be read";
    return std::nullopt;
  }
  // A context of its own without a log handler: LittleCMS's complaints go nowhere, `why` says enough.
  const Context context(cmsCreateContext(nullptr, nullptr));
  // Declared before the profiles and transforms, the context is destroyed after them, which they
  // need because they were created in it.
  if (!context) throw std::bad_alloc();
  cmsSetLogErrorHandlerTHR(context.get(), nullptr);
  const Profile profile(cmsOpenProfileFromMemTHR(context.get(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  // An unknown colour space can give a channel count that is not positive; cast to size_t below,
  // it would ask for a huge buffer.
  if (!profile || cmsGetDeviceClass(profile.get()) != cmsSigOutputClass ||
      cmsChannelsOfColorSpace(cmsGetColorSpace(profile.get())) <= 0) {
    why = "is not an ICC output profile LittleCMS accepts";
    return std::nullopt;
  }
  const Profile lab(cmsCreateLab4ProfileTHR(context.get(), nullptr));
  if (!lab) throw std::bad_alloc();
  // Two bytes a sample, not floating point: this has to match the cmsUInt16Number elements of
  // `device`.
  const cmsUInt32Number deviceFormat = cmsFormatterForColorspaceOfProfile(profile.get(), 2, FALSE);
  const Transform toDevice(cmsCreateTransformTHR(context.get(), lab.get(), TYPE_Lab_DBL, profile.get(), deviceFormat,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  const Transform toLab(cmsCreateTransformTHR(context.get(), profile.get(), deviceFormat, lab.get(), TYPE_Lab_DBL,
                                              INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  if (!toDevice || !toLab) {
    why = "gives no colorimetric transform between Lab and its device colours";
    return std::nullopt;
  }
  const auto channels = static_cast<size_t>(cmsChannelsOfColorSpace(cmsGetColorSpace(profile.get())));
  constexpr size_t kCount = static_cast<size_t>(kHues) * kChromaSteps;
  std::vector<double> colours(kCount * 3), back(kCount * 3);
  std::vector<cmsUInt16Number> device(kCount * channels);
  std::vector<GamutOutline> outlines;
  for (const double lightness : kGamutLightness) {
    for (int hue = 0; hue < kHues; ++hue) {
      const double angle = hue * 10.0 * 3.14159265358979323846 / 180.0;
      for (int step = 0; step < kChromaSteps; ++step) {
        // Hues are the outer index: hue 2, step 5 starts at (2 * 76 + 5) * 3 = 471.
        double* colour = &colours[(static_cast<size_t>(hue) * kChromaSteps + static_cast<size_t>(step)) * 3];
        colour[0] = lightness;
        colour[1] = step * kChromaStep * std::cos(angle);
        colour[2] = step * kChromaStep * std::sin(angle);
      }
    }
    cmsDoTransform(toDevice.get(), colours.data(), device.data(), static_cast<cmsUInt32Number>(kCount));
    cmsDoTransform(toLab.get(), device.data(), back.data(), static_cast<cmsUInt32Number>(kCount));
    GamutOutline outline;
    outline.lightness = lightness;
    for (int hue = 0; hue < kHues; ++hue) {
      // If even the neutral colour at step 0 fails, this stays 0 and the point is the centre (0,
      // 0), so each hue still gives one point.
      int last = 0;
      for (int step = 0; step < kChromaSteps; ++step) {
        const size_t at = (static_cast<size_t>(hue) * kChromaSteps + static_cast<size_t>(step)) * 3;
        // Differences of 1, 2 and 2 give exactly 3, which still counts as reproduced.
        const double distance = std::hypot(colours[at] - back[at], colours[at + 1] - back[at + 1], colours[at + 2] - back[at + 2]);
        // NaN (a table that gives nonsense) counts as not reproduced.
        if (!(distance <= kReproduced)) break;
        last = step;
      }
      const size_t at = (static_cast<size_t>(hue) * kChromaSteps + static_cast<size_t>(last)) * 3;
      outline.points.emplace_back(colours[at + 1], colours[at + 2]);
    }
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

}  // namespace dsrprofiles
