// The limits on what a read builds and a write produces: documents that would make the model or
// the output far larger than themselves fail with the limit named, and nothing is written.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeries.h"
#include "deviceseries/Limits.h"
#include "deviceseries/MediaMerge.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/HostileDocuments.h"
#include "support/TempFolder.h"
#include "xmlio/Dom.h"
#include "xmlio/MemoryBudget.h"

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


TEST(Limits, OutputLimitSinkCountsStartTagsAndAttributesAcrossPieces) {
  const std::string text = "<?xml version=\"1.0\"?><a x=\"1\" y='2'><b/><!-- <c> --><d>e=f</d></a>";
  for (size_t split = 0; split <= text.size(); ++split) {
    SCOPED_TRACE(split);
    xmlio::StringSink target;
    OutputLimitSink limited(target, 0);
    limited.Write(text.data(), split);
    limited.Write(text.data() + split, text.size() - split);
    // At least as many as a parser makes, never fewer: the <c> in the comment and the
    // declaration's version count too.
    EXPECT_EQ(limited.Elements(), 4u);
    EXPECT_EQ(limited.Attributes(), 3u);
    EXPECT_EQ(target.text, text);
  }
}

// A model of `count` records of one shape, built in code, and the size of its list that a read of
// its document gives back.
struct Shape {
  const char* what;
  std::function<void(DeviceSeriesModel&, int32_t)> build;
  std::function<int32_t(const DeviceSeriesModel&)> size;
  std::vector<int32_t> counts;
  // The largest count passes the read limit: its write is refused.
  bool passes;
};

std::vector<Shape> Shapes() {
  const auto separationTables = [](int32_t eType) {
    return [eType](DeviceSeriesModel& model, int32_t count) {
      SeparationInfo separation;
      separation.anInputChannelInkIndexList.Append(0);
      SeparationTable table;
      table.eType = eType;
      table.usOutputTable.fill(0x123);
      for (int32_t i = 0; i < count; ++i) separation.aSeparationTableList.Append(table);
      model.aSeparationInfoList.Append(separation);
    };
  };
  const auto tables = [](const DeviceSeriesModel& model) { return model.aSeparationInfoList[0].aSeparationTableList.GetSize(); };
  return {
      // Each written in some 300 bytes, each holding an 8 KiB output table in memory.
      {"separation tables without output tables", separationTables(0), tables, {100, 800, 1500, 6000}, true},
      {"separation tables with output tables", separationTables(1), tables, {100, 2000}, false},
      // Each read back gets four input channel inks.
      {"separations without inks",
       [](DeviceSeriesModel& model, int32_t count) {
         for (int32_t i = 0; i < count; ++i) model.aSeparationInfoList.Append(SeparationInfo{});
       },
       [](const DeviceSeriesModel& model) { return model.aSeparationInfoList.GetSize(); }, {100, 10000}, false},
      // Each read back gets an angle per input channel of the separation (as after a merge that
      // brought media in from a description with other separations).
      {"permission sets without screen angles",
       [](DeviceSeriesModel& model, int32_t count) {
         SeparationInfo separation;
         for (int32_t i = 0; i < 5000; ++i) separation.anInputChannelInkIndexList.Append(i);
         model.aSeparationInfoList.Append(separation);
         MediaInfo medium;
         for (int32_t i = 0; i < count; ++i) medium.aPermissionSetList.Append(PermissionSet{});
         model.aMediaInfoList.Append(medium);
       },
       [](const DeviceSeriesModel& model) { return model.aMediaInfoList[0].aPermissionSetList.GetSize(); }, {10, 100, 400, 2000}, true},
      {"media of defaults",
       [](DeviceSeriesModel& model, int32_t count) {
         for (int32_t i = 0; i < count; ++i) model.aMediaInfoList.Append(MediaInfo{});
       },
       [](const DeviceSeriesModel& model) { return model.aMediaInfoList.GetSize(); }, {100, 2000}, false},
  };
}

TEST(Limits, WhatAWriteProducesAlwaysReadsBack) {
  // Models of each shape at sizes up to and past the read limit: a write either gives a document
  // that reads back whole, or fails naming the model memory limit and writes nothing. The output
  // limit is set out of the way (as after reading large documents into the model). Shapes whose
  // documents cost less than the limit per byte always write.
  for (const Shape& shape : Shapes()) {
    int written = 0;
    int refused = 0;
    for (const int32_t count : shape.counts) {
      SCOPED_TRACE(std::string(shape.what) + ", " + std::to_string(count));
      TempFolder folder;
      DeviceSeriesModel model;
      shape.build(model, count);
      model.nSourceBytes = uint64_t{1} << 30;
      xmlio::DeviceSeriesIO2 writer(folder.Path("out.dsr"));
      if (!writer.Write(model)) {
        EXPECT_TRUE(Contains(writer.LastError(), "model memory limit exceeded: reading the written document back"))
            << writer.LastError();
        // The limit is counted on the bytes the save would write, and the message says so.
        EXPECT_TRUE(Contains(writer.LastError(), " bytes it would write + 8388608)")) << writer.LastError();
        EXPECT_FALSE(Contains(writer.LastError(), "bytes read")) << writer.LastError();
        EXPECT_TRUE(folder.Entries().empty());
        ++refused;
        // The check may refuse a little early, never late; far past the limit, what was refused
        // would indeed not have read: the same document, written past the check.
        if (count != shape.counts.back()) continue;
        xmlio::StringSink sink;
        xmlio::XmlWriter text(sink);
        text.Declaration();
        writer.CreateRootElement(text);
        WriteDeviceSeries(text, model);
        text.EndElement();
        text.Finish();
        DeviceSeriesModel back;
        xmlio::DeviceSeriesIO2 reader(folder.Write("unchecked.dsr", sink.text));
        EXPECT_FALSE(reader.Read(back));
        EXPECT_TRUE(Contains(reader.LastError(), "model memory limit exceeded")) << reader.LastError();
        continue;
      }
      DeviceSeriesModel back;
      xmlio::DeviceSeriesIO2 reader(folder.Path("out.dsr"));
      ASSERT_TRUE(reader.Read(back)) << reader.LastError();
      EXPECT_EQ(shape.size(back), count);
      ++written;
    }
    SCOPED_TRACE(shape.what);
    EXPECT_GE(written, 2);
    EXPECT_EQ(refused >= 1, shape.passes);
  }
}

// `count` copies of <a/> in an element the reader skips.
std::string EmptyElements(size_t count) { return testsupport::DsrDocument(testsupport::RequiredChildren() + "<zSkipped>" + testsupport::Repeat("<a/>", count) + "</zSkipped>"); }

// `depth` levels of <a> in an element the reader skips.
std::string DeepNesting(size_t depth) {
  return testsupport::DsrDocument(testsupport::RequiredChildren() + "<zSkipped>" + testsupport::Repeat("<a>", depth) +
                                  testsupport::Repeat("</a>", depth) + "</zSkipped>");
}

TEST(Limits, TheParseCountsAgainstTheBudgetAndGivesBackWhatItFrees) {
  // Documents of 300 to 400 KB whose parse costs far more per byte than their text: under a budget
  // of a few bytes per byte the parse fails, under a larger one it succeeds; either way every byte
  // counted comes back once the tree is gone. From a file (expat on a thread of its own) and from
  // memory.
  struct Case {
    const char* what;
    std::string contents;
    uint64_t perByteTooFew;
    uint64_t perByteEnough;
  };
  const Case cases[] = {
      {"100,000 empty elements", EmptyElements(100000), 8, 40},
      {"50,000 levels of nesting", DeepNesting(50000), 8, 80},
  };
  for (const Case& c : cases) {
    for (const bool fromFile : {true, false}) {
      for (const uint64_t perByte : {c.perByteTooFew, c.perByteEnough}) {
        SCOPED_TRACE(std::string(c.what) + (fromFile ? ", from a file" : ", from memory") + ", " +
                     std::to_string(perByte) + " per byte");
        TempFolder folder;
        const std::string path = folder.Write("doc.dsr", c.contents);
        xmlio::MemoryBudget budget(c.contents.size(), perByte, uint64_t{1} << 20);
        {
          pugi::xml_document document;
          std::string error;
          const bool loaded = fromFile ? xmlio::LoadDocument(path, document, error)
                                       : xmlio::LoadDocumentFromBuffer(c.contents, document, error);
          EXPECT_EQ(loaded, perByte == c.perByteEnough) << error;
          EXPECT_EQ(budget.Exceeded(), !loaded);
          if (loaded) {
            EXPECT_GT(budget.Used(), c.contents.size() * 5);
            EXPECT_LE(budget.Used(), budget.Limit());
          } else {
            EXPECT_FALSE(document.first_child());
          }
        }
        EXPECT_EQ(budget.Used(), 0u);
      }
    }
  }
}

}  // namespace
}  // namespace deviceseries
