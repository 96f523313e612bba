// Whole documents that must not read: each read returns false with a reason that names the fault,
// and nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/TempFolder.h"

namespace {

TEST(BadInput, ReadFailsWithAReasonNamingTheFault) {
  testsupport::TempFolder folder;
  for (const testsupport::BadDocument& bad : testsupport::BadDocuments()) {
    const std::string path = folder.Write("bad.dsr", bad.contents);
    // The fault must be found and named the same way whether or not version enforcement is on.
    for (const bool enforce : {false, true}) {
      xmlio::DeviceSeriesIO2 io(path);
      io.SetVersionEnforcement(enforce);
      deviceseries::DeviceSeriesModel model;
      EXPECT_FALSE(io.Read(model)) << bad.what;
      EXPECT_NE(io.LastError().find(bad.reason), std::string::npos) << bad.what << ": " << io.LastError();
      EXPECT_EQ(io.LastError().find('\n'), std::string::npos) << bad.what;
    }
    xmlio::DeviceSeriesIO first(path);
    deviceseries::DeviceSeriesModel model;
    EXPECT_FALSE(first.Read(model)) << bad.what;
  }
}

TEST(BadInput, TruncationAnywhereNeverCrashes) {
  // Every prefix of a small valid document: each either reads or fails cleanly.
  const std::string document = testsupport::MinimalDocument(
      testsupport::MediumElement("Vinyl", true, testsupport::PermissionSetElement(1, testsupport::ScreenAngles({"1", "2"}))));
  testsupport::TempFolder folder;
  int read = 0;
  // Steps of 3 try lengths 0, 3, 6 and so on, and the full document is among them when its size is
  // a multiple of 3.
  for (size_t length = 0; length <= document.size(); length += 3) {
    xmlio::DeviceSeriesIO2 io(folder.Write("cut.dsr", document.substr(0, length)));
    deviceseries::DeviceSeriesModel model;
    if (io.Read(model)) {
      ++read;
    } else {
      EXPECT_FALSE(io.LastError().empty()) << length;
    }
  }
  // A prefix that stops short of the closing root tag is not well-formed, so at most the full
  // document reads. Zero is allowed because the step may skip the full length.
  EXPECT_LE(read, 1);
}

TEST(BadInput, MangledDocumentsNeverCrash) {
  // A document touching every kind of element, damaged in many small ways from a fixed seed: each
  // read either succeeds or fails with a reason; the sanitizer builds catch anything undefined.
  using namespace testsupport;
  std::string density, lab;
  for (int i = 0; i < 21; ++i) {
    density += "<value>" + std::to_string(i) + ".5</value>";
    lab += "<value><l>50</l><a>-" + std::to_string(i) + "</a><b>2</b></value>";
  }
  const std::string calibration = "<aCalibrationInfoList><CalibrationInfo><nOutputLimit>100</nOutputLimit><density>" +
                                  density + "</density><lab>" + lab + "</lab></CalibrationInfo></aCalibrationInfoList>";
  const std::string original = DsrDocument(
      RequiredChildren(MediumElement("Vinyl", true, PermissionSetElement(5, ScreenAngles({"1", "2", "3"}) + calibration),
                                     "<value>0.5</value>"),
                       ListsWith(InkElement(1, "C") + InkElement(2, "K"), SeparationElement(5, {1, 2, 3, 4, 5, 6})),
                       CommandSetElement({"\\x1BE", "\\x00A"})) +
      "<aInkVolumeInfoList><InkVolumeInfo><nInkVolumeIndex>1</nInkVolumeIndex></InkVolumeInfo></aInkVolumeInfoList>"
      "<strFirmwareDownloadURL><English>u</English></strFirmwareDownloadURL>");
  static const char kNoise[] = "<>/&;\\x0 9-.a\"'";
  TempFolder folder;
  {
    xmlio::DeviceSeriesIO2 io(folder.Write("original.dsr", original));
    deviceseries::DeviceSeriesModel model;
    // The undamaged document has to read, down to its calibration entry. If it failed for a reason
    // of its own, the damaged copies would most likely fail for it too and the rounds would prove
    // little.
    ASSERT_TRUE(io.Read(model)) << io.LastError();
    ASSERT_EQ(model.aMediaInfoList[0].aPermissionSetList[0].aCalibrationInfoList.GetSize(), 1);
  }
  uint64_t state = 12345;
  // A small linear congruential generator that wraps modulo 2^64 and gives a fixed sequence of
  // numbers. The shift drops the low bits, which repeat with short periods. The bound must not be
  // 0.
  const auto next = [&state](size_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>(state >> 33) % bound;
  };
  for (int round = 0; round < 400; ++round) {
    std::string mangled = original;
    // One to three edits per copy. Each erases at most 12 bytes, so three of them cannot empty the
    // document and the size passed to next stays above 0.
    for (int edits = 1 + static_cast<int>(next(3)); edits > 0; --edits) {
      const size_t at = next(mangled.size());
      switch (next(3)) {
        case 0:
          mangled.erase(at, 1 + next(12));
          break;
        case 1:
          // The - 1 leaves out the string's closing zero byte. The characters are ones that mean
          // something in markup, escapes and numbers.
          mangled[at] = kNoise[next(sizeof kNoise - 1)];
          break;
        default:
          // Copies up to 39 bytes from elsewhere in the document, which can duplicate tags or
          // leave them half open. Near the end of the text substr returns what is left.
          mangled.insert(at, mangled.substr(next(mangled.size()), next(40)));
          break;
      }
    }
    xmlio::DeviceSeriesIO2 io(folder.Write("mangled.dsr", mangled));
    deviceseries::DeviceSeriesModel model;
    if (!io.Read(model)) {
      EXPECT_FALSE(io.LastError().empty()) << mangled;
    }
  }
}

}  // namespace
