// The limits on what a read builds and a write produces: documents that would make the model or
// the output far larger than themselves fail with the limit named, and nothing is written.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/Limits.h"
#include "deviceseries/MediaMerge.h"
#include "support/HostileDocuments.h"
#include "support/TempFolder.h"
#include "xmlio/DeviceSeriesIO.h"

namespace deviceseries {
namespace {

using testsupport::HostileDocument;
using testsupport::TempFolder;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Limits, HostileDocumentsFailWithTheLimitNamedAndWriteNothing) {
  for (const HostileDocument& hostile : testsupport::HostileDocuments()) {
    SCOPED_TRACE(hostile.what);
    TempFolder folder;
    const std::string input = folder.Write("hostile.dsr", hostile.contents);
    const std::string existing = testsupport::MinimalDocument({}, "6.6.13.0");
    const std::string kept = folder.Write("kept.dsr", existing);

    DeviceSeriesModel model;
    xmlio::DeviceSeriesIO2 reader(input);
    const bool read = reader.Read(model);
    if (hostile.limit == "model memory limit") {
      EXPECT_FALSE(read);
      EXPECT_TRUE(Contains(reader.LastError(), "model memory limit exceeded")) << reader.LastError();
      EXPECT_LE(model.aSeparationInfoList.GetSize(), 1);
    } else {
      ASSERT_TRUE(read) << reader.LastError();
      const std::string fresh = folder.Path("fresh.dsr");
      xmlio::DeviceSeriesIO2 writer(fresh);
      EXPECT_FALSE(writer.Write(model));
      EXPECT_TRUE(Contains(writer.LastError(), hostile.limit + " exceeded")) << writer.LastError();
      EXPECT_FALSE(testsupport::FileExists(fresh));

      xmlio::DeviceSeriesIO2 overwriter(kept);
      EXPECT_FALSE(overwriter.Write(model));
      EXPECT_TRUE(Contains(overwriter.LastError(), hostile.limit + " exceeded")) << overwriter.LastError();
      EXPECT_EQ(testsupport::ReadFile(kept), existing);
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"hostile.dsr", "kept.dsr"}));
  }
}

TEST(Limits, TheTreeFormMeasuresTheDocumentItself) {
  // Without a file size the reader measures the loaded tree, which gives the same verdicts.
  for (const HostileDocument& hostile : testsupport::HostileDocuments()) {
    SCOPED_TRACE(hostile.what);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(hostile.contents.c_str()));
    DeviceSeriesModel model;
    if (hostile.limit == "model memory limit") {
      EXPECT_THROW(ReadDeviceSeries(document.document_element(), model), LimitError);
      continue;
    }
    ReadDeviceSeries(document.document_element(), model);
    EXPECT_GT(model.nSourceBytes, hostile.contents.size() / 2);
    EXPECT_LT(model.nSourceBytes, hostile.contents.size() * 2);
  }
}

TEST(Limits, FeedCalibrationPastTheLimitLeavesTheModelUnchanged) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(testsupport::FeedCalibrationDocument(1000, 3000).c_str()));
  DeviceSeriesModel model;
  ReadDeviceSeries(document.document_element(), model);
  xmlio::StringSink sink;
  xmlio::XmlWriter writer(sink);
  writer.StartElement("DeviceSeries");
  try {
    WriteDeviceSeries(writer, model);
    ADD_FAILURE() << "no limit";
  } catch (const LimitError& error) {
    EXPECT_TRUE(Contains(error.what(), "feed calibration")) << error.what();
  }
  for (const MediaInfo& media : model.aMediaInfoList) ASSERT_EQ(media.aflFeedCalibration.GetSize(), 0);
}

TEST(Limits, JustBelowTheLimitsDocumentsReadAndWrite) {
  // The same shapes a size smaller stay within the limits: the limits scale with the input.
  const std::string documents[] = {testsupport::ScreenAngleDocument(2000, 400), testsupport::SeparationTableDocument(400),
                                   testsupport::FeedCalibrationDocument(100, 300),
                                   testsupport::ScreenAngleDocument(100, 2000, "<eScreen>8</eScreen>")};
  for (const std::string& contents : documents) {
    TempFolder folder;
    DeviceSeriesModel model;
    xmlio::DeviceSeriesIO2 reader(folder.Write("in.dsr", contents));
    ASSERT_TRUE(reader.Read(model)) << reader.LastError();
    EXPECT_EQ(model.nSourceBytes, contents.size());
    xmlio::DeviceSeriesIO2 writer(folder.Path("out.dsr"));
    EXPECT_TRUE(writer.Write(model)) << writer.LastError();
  }
}

TEST(Limits, TheWriteAllowanceGrowsWithEveryDocumentReadIntoTheModel) {
  const std::string small = testsupport::MinimalDocument(testsupport::MediumElement("Vinyl", true));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(small.c_str()));
  DeviceSeriesModel installed, package;
  ReadDeviceSeries(document.document_element(), installed, 1000);
  ReadDeviceSeries(document.document_element(), installed, 234);
  EXPECT_EQ(installed.nSourceBytes, 1234u);
  ReadDeviceSeries(document.document_element(), package, 5000);
  MergeInstalledMedia(installed, package);
  EXPECT_EQ(package.nSourceBytes, 6234u);
  EXPECT_EQ(OutputLimit(6234), kOutputBytesPerInputByte * 6234 + kOutputBytesAllowance);
  EXPECT_EQ(ModelMemoryLimit(UINT64_MAX), UINT64_MAX);
}

TEST(Limits, OutputLimitSinkStopsBeforeTheLimit) {
  xmlio::StringSink target;
  OutputLimitSink limited(target, 0);
  const std::string block(1 << 20, 'x');
  for (uint64_t i = 0; i < kOutputBytesAllowance / block.size(); ++i) limited.Write(block.data(), block.size());
  EXPECT_THROW(limited.Write("y", 1), LimitError);
  EXPECT_EQ(target.text.size(), kOutputBytesAllowance);
}

}  // namespace
}  // namespace deviceseries
