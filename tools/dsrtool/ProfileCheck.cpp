/*
 * Measures how much ink an ICC output profile lays down for a grid of Lab colours, and compares
 * the result with what a device description expects. Measuring and judging are kept apart:
 * MeasureProfile reads the file and runs LittleCMS, while JudgeProfile works from the stored
 * numbers and the expected channels and ink limit. CheckProfile chains the two for a single file.
 * CheckDescriptionProfiles walks the media and their permission sets, builds the path of each
 * profile, and caches measurements by path so that the costly part runs once per file while
 * judging runs for each set. Problems with a profile travel as Finding records; failed LittleCMS
 * allocations throw std::bad_alloc instead.
 */
#include "tools/dsrtool/ProfileCheck.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <system_error>

#include "deviceseries/RecordIndex.h"
#include "tools/dsrtool/LcmsHandles.h"

namespace dsrprofiles {

namespace fs = std::filesystem;

namespace {

// Profiles are kilobytes to a few megabytes; anything this large is not one, and is not read whole.
constexpr uintmax_t kLargestProfile = 64u << 20;

// Written with the first character in the highest byte, the order in which MeasureProfile
// assembles the header bytes and SignatureText prints them.
constexpr uint32_t kMicrosoft = 0x4D534654u;  // 'MSFT'

// LittleCMS reports why it refuses a profile through its context's log handler; the last message is
// kept for the finding.
void KeepLittleCmsMessage(cmsContext context, cmsUInt32Number, const char* text) {
  // The user data is the string that MeasureProfile passes to cmsCreateContext; each message
  // overwrites the one before.
  auto* last = static_cast<std::string*>(cmsGetContextUserData(context));
  if (last == nullptr || text == nullptr) return;
  // The caller is C code, so no exception may leave this handler.
  try {
    *last = text;
  } catch (...) {
    // Out of memory while keeping a message: the finding goes without it.
  }
}

std::string Quoted(const fs::path& path) { return "\"" + path.u8string() + "\""; }

// A header signature as text: its four characters, or its hexadecimal value when they are not all
// printable.
std::string SignatureText(uint32_t signature) {
  // Takes the highest byte first: 0x70727472 becomes 'prtr', while a signature of zero comes out
  // as 0x00000000. Bytes from 0x80 up are caught whether char is signed (negative, so below 0x20)
  // or unsigned (above 0x7E).
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((signature >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(signature));
      return hex;
    }
    text += c;
  }
  return "'" + text + "'";
}

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", value);
  return text;
}

const char* IntentName(int intent) {
  switch (intent) {
    case INTENT_PERCEPTUAL:
      return "perceptual";
    case INTENT_RELATIVE_COLORIMETRIC:
      return "relative colorimetric";
    case INTENT_SATURATION:
      return "saturation";
    default:
      return "absolute colorimetric";
  }
}

Finding Error(Problem problem, std::string message) { return {Severity::Error, problem, std::move(message)}; }

// The whole file, or nothing (and a finding) when it is missing, unreadable or too large.
std::optional<std::string> ReadProfileFile(const fs::path& path, std::vector<Finding>& findings) {
  // The overloads taking an error code report failure through it or through the status, so a bad
  // path becomes a finding and not an exception.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    findings.push_back(Error(Problem::Missing, "profile " + Quoted(path) + " does not exist"));
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    findings.push_back(Error(Problem::Unreadable, "profile " + Quoted(path) + " is not a file"));
    return std::nullopt;
  }
  const uintmax_t size = fs::file_size(path, error);
  // The error is tested along with the size because a failed file_size returns the largest
  // uintmax_t, which would otherwise read as "too large". A file of exactly 64 MiB is still
  // accepted.
  if (error || size > kLargestProfile) {
    findings.push_back(Error(Problem::Unreadable, "profile " + Quoted(path) +
                                                      (error ? " cannot be read" : " is too large to be a profile")));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // This catches a file that could not be opened. An empty file passes as an empty string, which
  // is not the same as nullopt, and is left for LittleCMS to refuse.
  if (!in && !in.eof()) {
    findings.push_back(Error(Problem::Unreadable, "profile " + Quoted(path) + " cannot be read"));
    return std::nullopt;
  }
  return bytes;
}

// The total ink, in percent, of each pixel of a 16-bit device buffer.
double TotalInk(const cmsUInt16Number* ink, int channels) {
  // Handles one pixel: 65535 is a full channel, so four full channels give 400 %. Summing in
  // double keeps the total from overflowing 16 bits.
  double total = 0.0;
  for (int channel = 0; channel < channels; ++channel) total += ink[channel];
  return total * 100.0 / 65535.0;
}

}  // namespace

// Works on a copy of the file in memory, because the platform is taken from the raw header bytes
// as well as from what LittleCMS parses. Findings are appended only on the paths that return
// nothing, so a returned measurement means none was added here.
std::optional<ProfileMeasurement> MeasureProfile(const fs::path& path, std::vector<Finding>& findings) {
  const std::optional<std::string> bytes = ReadProfileFile(path, findings);
  if (!bytes) return std::nullopt;
  const auto invalid = [&](const std::string& why) {
    findings.push_back(
        Error(Problem::NotOutputProfile, "profile " + Quoted(path) + " is not a valid ICC output profile: " + why));
    return std::nullopt;
  };

  // Declared before the context whose log handler writes to it, so that it outlives that context.
  std::string littleCmsMessage;
  const Context context(cmsCreateContext(nullptr, &littleCmsMessage));
  if (!context) throw std::bad_alloc();
  // Must be installed before the profile is opened, or the reason for a refusal would be lost.
  cmsSetLogErrorHandlerTHR(context.get(), KeepLittleCmsMessage);
  const auto because = [&](const std::string& what) {
    return littleCmsMessage.empty() ? what : what + " (" + littleCmsMessage + ")";
  };

  // The cast cannot truncate, since ReadProfileFile refuses anything above 64 MiB.
  const Profile profile(
      cmsOpenProfileFromMemTHR(context.get(), bytes->data(), static_cast<cmsUInt32Number>(bytes->size())));
  if (!profile) return invalid(because("LittleCMS cannot read it"));
  const cmsHPROFILE h = profile.get();
  if (cmsGetDeviceClass(h) != cmsSigOutputClass) {
    return invalid("its device class is " + SignatureText(cmsGetDeviceClass(h)) + ", not output ('prtr')");
  }
  const cmsInt32Number channels = cmsChannelsOfColorSpace(cmsGetColorSpace(h));
  // The count sizes the ink buffer and steps through its pixels below, so it has to be positive
  // from here on.
  if (channels <= 0) return invalid("its data colour space " + SignatureText(cmsGetColorSpace(h)) + " is unknown");

  ProfileMeasurement measurement;
  measurement.channels = channels;
  // The header is at least 128 bytes, or LittleCMS would not have opened it; the platform is bytes 40-43.
  measurement.platform = 0;
  // ICC headers are big-endian: bytes 4D 53 46 54 give 0x4D534654. The cast to unsigned char stops
  // a byte from 0x80 up from being sign-extended over the others.
  for (size_t i = 40; i < 44; ++i)
    measurement.platform = (measurement.platform << 8) | static_cast<unsigned char>((*bytes)[i]);

  // Perceptual always; the colorimetric and saturation intents when they have a table of their own
  // rather than a link to another intent's.
  std::vector<int> intents = {INTENT_PERCEPTUAL};
  for (const auto& [intent, tag] :
       {std::pair{INTENT_RELATIVE_COLORIMETRIC, cmsSigBToA1Tag}, std::pair{INTENT_SATURATION, cmsSigBToA2Tag}}) {
    // cmsTagLinkedTo returns 0 for a tag with its own data. A saturation table that merely links
    // to the perceptual one would give the same totals again, so it is skipped.
    if (cmsIsTag(h, tag) && cmsTagLinkedTo(h, tag) == 0) intents.push_back(intent);
  }

  const Profile lab(cmsCreateLab4ProfileTHR(context.get(), nullptr));
  if (!lab) throw std::bad_alloc();
  // Two bytes per channel and no floating point, which matches the cmsUInt16Number elements of the
  // ink buffer.
  const cmsUInt32Number deviceFormat = cmsFormatterForColorspaceOfProfile(h, 2, FALSE);
  constexpr int kLightness = 51;  // L* 0, 2, ... 100
  // 52 steps because -128 + 5 * 51 = 127. With the 51 lightness values that makes 137,904 colours
  // per intent.
  constexpr int kChroma = 52;     // a*, b* -128, -123, ... 127
  // Both buffers hold one lightness slice of 52 * 52 = 2704 colours, and are reused for each slice
  // and intent.
  std::vector<double> row(static_cast<size_t>(kChroma) * kChroma * 3);
  std::vector<cmsUInt16Number> ink(static_cast<size_t>(kChroma) * kChroma * static_cast<size_t>(channels));
  // Lets the first colour be recorded even when it takes no ink; otherwise a profile that never
  // prints would leave the colour and intent unset.
  bool first = true;
  for (int intent : intents) {
    // Cleared so that a message from an earlier step is not given as the reason for this intent's
    // failure.
    littleCmsMessage.clear();
    // Unoptimised, so that the tables are evaluated as the profile holds them.
    const Transform transform(cmsCreateTransformTHR(context.get(), lab.get(), TYPE_Lab_DBL, h, deviceFormat,
                                                    static_cast<cmsUInt32Number>(intent),
                                                    cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!transform) {
      // A colorimetric or saturation table that cannot be used is passed over, but the perceptual
      // one is required. It comes first in the list, so its failure returns before anything has
      // been measured.
      if (intent != INTENT_PERCEPTUAL) continue;
      return invalid(because("it gives no Lab-to-device transform"));
    }
    // Paper white needs its own transform because the grid misses it: the a* and b* values nearest
    // to zero are -3 and 2.
    const double paper[3] = {100.0, 0.0, 0.0};
    cmsDoTransform(transform.get(), paper, ink.data(), 1);
    measurement.paperWhiteInk = std::max(measurement.paperWhiteInk, TotalInk(ink.data(), channels));
    for (int l = 0; l < kLightness; ++l) {
      for (int a = 0; a < kChroma; ++a) {
        for (int b = 0; b < kChroma; ++b) {
          // The b* index runs fastest: a = 1, b = 2 is colour 54 of the slice, with a* -123 and b*
          // -118. The ink pixels come out in the same order, so index i below names the same
          // colour in both buffers.
          double* colour = &row[(static_cast<size_t>(a) * kChroma + static_cast<size_t>(b)) * 3];
          colour[0] = 2.0 * l;
          colour[1] = -128.0 + 5.0 * a;
          colour[2] = -128.0 + 5.0 * b;
        }
      }
      cmsDoTransform(transform.get(), row.data(), ink.data(), static_cast<cmsUInt32Number>(kChroma * kChroma));
      for (size_t i = 0; i < static_cast<size_t>(kChroma) * kChroma; ++i) {
        const double total = TotalInk(&ink[i * static_cast<size_t>(channels)], channels);
        // The comparison is strict, so on a tie the colour met first stays: the earlier intent,
        // then the lower L*.
        if (first || total > measurement.largestTotalInk) {
          first = false;
          measurement.largestTotalInk = total;
          std::copy(&row[i * 3], &row[i * 3] + 3, measurement.largestInkLab);
          measurement.largestInkIntent = intent;
        }
      }
    }
  }
  return measurement;
}

// Each check stands alone, so one profile can collect several findings. Nothing is read from disk
// here, which lets one measurement be judged against different limits.
std::vector<Finding> JudgeProfile(const fs::path& path, const ProfileMeasurement& measurement,
                                  std::optional<int> expectedChannels, int inkLimit) {
  std::vector<Finding> findings;
  const std::string name = "profile " + Quoted(path);
  if (expectedChannels && measurement.channels != *expectedChannels) {
    findings.push_back(Error(Problem::ChannelCount, name + " has " + std::to_string(measurement.channels) +
                                                        " channels; the separation has " +
                                                        std::to_string(*expectedChannels) + " input channels"));
  }
  // With a limit of 300, a total of 300.04 passes and 300.06 is reported.
  if (inkLimit > 0 && measurement.largestTotalInk > inkLimit + kInkTolerance) {
    char where[96];
    std::snprintf(where, sizeof where, "L* %.0f a* %.0f b* %.0f, %s", measurement.largestInkLab[0],
                  measurement.largestInkLab[1], measurement.largestInkLab[2], IntentName(measurement.largestInkIntent));
    findings.push_back(Error(Problem::InkLimit, name + " takes up to " + Percent(measurement.largestTotalInk) +
                                                    " total ink (" + where + "); the ink limit nInkLimit is " +
                                                    std::to_string(inkLimit) + " %"));
  }
  if (measurement.paperWhiteInk > kInkTolerance) {
    findings.push_back({Severity::Warning, Problem::PaperWhiteInk,
                        name + " puts " + Percent(measurement.paperWhiteInk) +
                            " total ink on paper white (L* 100 a* 0 b* 0); it should take none"});
  }
  if (measurement.platform != kMicrosoft) {
    findings.push_back({Severity::Warning, Problem::Platform,
                        name + " names the platform " + SignatureText(measurement.platform) +
                            " in its header, not Microsoft ('MSFT')"});
  }
  return findings;
}

// The local list matters only when measuring fails; after a success it is empty and the judged
// list is the whole answer.
std::vector<Finding> CheckProfile(const fs::path& path, std::optional<int> expectedChannels, int inkLimit) {
  std::vector<Finding> findings;
  const std::optional<ProfileMeasurement> measurement = MeasureProfile(path, findings);
  if (!measurement) return findings;
  return JudgeProfile(path, *measurement, expectedChannels, inkLimit);
}

namespace {

// A profile name the RIP can look up in its folder: one file name, no folder part, no drive.
bool IsPlainFileName(const std::string& name) {
  // Separators and colons are refused because the name is joined to a folder with the path
  // operator /, where a rooted name would replace the folder instead of extending it.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

std::vector<PermissionSetFinding> CheckDescriptionProfiles(const deviceseries::DeviceSeriesModel& model,
                                                           const fs::path& profilesDir) {
  using deviceseries::InkConfigInfo;
  using deviceseries::PermissionSet;
  using deviceseries::SeparationInfo;

  // Distinct folder names in the order they first appear, so that models sharing a folder do not
  // repeat its findings.
  std::vector<std::string> modelFolders;
  for (const deviceseries::ModelInfo& info : model.aModelInfoList) {
    if (std::find(modelFolders.begin(), modelFolders.end(), info.strFolderName) == modelFolders.end()) {
      modelFolders.push_back(info.strFolderName);
    }
  }
  const deviceseries::SeparationIndex separations(model.aSeparationInfoList);
  const deviceseries::RecordIndex<InkConfigInfo> inkConfigs(model.aInkConfigInfoList);
  const auto inkConfig = [&](int32_t index) { return inkConfigs.Find(index); };

  // Measurements by path: the same profile serves many permission sets.
  std::map<fs::path, std::pair<std::optional<ProfileMeasurement>, std::vector<Finding>>> measured;
  std::vector<PermissionSetFinding> findings;
  for (int32_t m = 0; m < model.aMediaInfoList.GetSize(); ++m) {
    const deviceseries::MediaInfo& media = model.aMediaInfoList[m];
    for (int32_t p = 0; p < media.aPermissionSetList.GetSize(); ++p) {
      const PermissionSet& set = media.aPermissionSetList[p];
      if (set.strPrinterProfile.empty()) continue;
      // Reports a set for which no path can be built. The path stays empty, and each use is
      // followed by a continue, so such a set gets a single finding.
      const auto unlocatable = [&](const std::string& why) {
        findings.push_back({m, p, {}, Error(Problem::Unlocatable, "profile \"" + set.strPrinterProfile + "\" " + why)});
      };
      if (!IsPlainFileName(set.strPrinterProfile)) {
        unlocatable("is not a file name: the RIP looks profiles up by name in the ink configuration's folder");
        continue;
      }
      if (modelFolders.empty()) {
        unlocatable("cannot be looked for: the description has no ModelInfo to give the profile folder");
        continue;
      }
      // The size is tested before element 0 is read. A null result therefore means either an empty
      // list or an index without a record, and the message below tells the two apart.
      const InkConfigInfo* config =
          set.anInkConfigIndexList.GetSize() > 0 ? inkConfig(set.anInkConfigIndexList[0]) : nullptr;
      if (config == nullptr) {
        unlocatable(set.anInkConfigIndexList.GetSize() == 0
                        ? "cannot be looked for: the permission set names no ink configuration"
                        : "cannot be looked for: ink configuration " + std::to_string(set.anInkConfigIndexList[0]) +
                              " does not exist");
        continue;
      }
      const SeparationInfo* separation = separations.Find(set.nSeparationIndex);
      // A set whose separation is not found gets nullopt, which turns off the channel check in
      // JudgeProfile but leaves the others running.
      const std::optional<int> channels =
          separation ? std::optional<int>(separation->anInputChannelInkIndexList.GetSize()) : std::nullopt;
      // The profile is expected under every folder: with two model folders and no file in either,
      // the set gets two findings.
      for (const std::string& folder : modelFolders) {
        const fs::path path =
            profilesDir / fs::u8path(folder) / fs::u8path(config->strFolderName) / fs::u8path(set.strPrinterProfile);
        auto found = measured.find(path);
        if (found == measured.end()) {
          // Failures are cached as well, so a missing file is looked up once yet still reported
          // for each set that names it.
          std::vector<Finding> failures;
          std::optional<ProfileMeasurement> measurement = MeasureProfile(path, failures);
          found = measured.emplace(path, std::make_pair(std::move(measurement), std::move(failures))).first;
        }
        const auto& [measurement, failures] = found->second;
        // Judged anew for each set, because channels and limits differ: a profile reaching 300 %
        // fails a set limited to 280 and passes one limited to 320.
        const std::vector<Finding> judged =
            measurement ? JudgeProfile(path, *measurement, channels, set.nInkLimit) : failures;
        for (const Finding& finding : judged) findings.push_back({m, p, path, finding});
      }
    }
  }
  return findings;
}

}  // namespace dsrprofiles
