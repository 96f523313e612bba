// The generator's last step for its XML documents: the writer's compact document laid out as the
// vendor's tools write it, and the device description given the delivered edition's shape.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "VendorLayout.h"
#include "deviceseries/DeviceSeries.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"

namespace {

using payloadgen::DeliveredDeviceDescription;
using payloadgen::IndentLikeVendorTools;

TEST(VendorLayout, OneElementPerLineWithTabsAndCrlf) {
  struct Case {
    const char* compact;
    const char* laidOut;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v=\"1\"><x>1</x><e/><l><v>a &amp; b</v><v>c</v></l></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r v=\"1\">\r\n\t<x>1</x>\r\n\t<e/>\r\n\t<l>\r\n\t\t<v>a &amp; b</v>\r\n"
       "\t\t<v>c</v>\r\n\t</l>\r\n</r>\r\n"},
      // No declaration; an empty element stays as written.
      {"<r/>", "<r/>\r\n"},
      {"<r></r>", "<r></r>\r\n"},
      // A '>' or '/' inside an attribute value does not end the start tag.
      {"<r a=\"x>/y\" b='/>'><e k=\"/\"/></r>", "<r a=\"x>/y\" b='/>'>\r\n\t<e k=\"/\"/>\r\n</r>\r\n"},
      // Text is kept byte for byte, line breaks and non-ASCII included.
      {"<r><t>&#13;\nü</t></r>", "<r>\r\n\t<t>&#13;\nü</t>\r\n</r>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(IndentLikeVendorTools(c.compact), c.laidOut) << c.compact;
}

TEST(VendorLayout, RejectsWhatTheWriterNeverWrites) {
  const char* const cases[] = {
      "",
      "<?xml version=\"1.0\"",
      "<r",
      "<r a=\"x></r>",
      "</r>",
      "<r>",
      "<r><x></r>",
      "<r><x/></rr>",
      "<r>text<x/></r>",
      "<r><x/>text</r>",
      "<r/><s/>",
      "<r/>text",
      "<>x</>",
  };
  for (const char* compact : cases) {
    EXPECT_THROW(IndentLikeVendorTools(compact), std::runtime_error) << compact;
    EXPECT_THROW(DeliveredDeviceDescription(compact), std::runtime_error) << compact;
  }
}

// A device description with one model and one medium, as the format library writes it.
std::string CompactDescription() {
  deviceseries::DeviceSeriesModel model;
  deviceseries::ModelInfo printer;
  printer.strLongModelName = "Printer";
  printer.bHalfCutFeature = true;
  printer.nMinimumHalfCutForce = 5;
  printer.nMaximumHalfCutForce = 60;
  model.aModelInfoList.Append(printer);
  deviceseries::MediaInfo medium;
  medium.nDeepCutForce = 150;
  medium.nHalfCutForce = 7;
  medium.nOverPrintCount = 2;
  model.aMediaInfoList.Append(medium);
  return testsupport::WrittenDocument(model, "3.3.1.0");
}

// The lines of a laid-out document without those that name one of `names`.
std::string WithoutLines(const std::string& text, std::initializer_list<const char*> names) {
  std::string kept;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start) + 2;
    const std::string line = text.substr(start, end - start);
    bool drop = false;
    for (const char* name : names) drop = drop || line.find(std::string("<") + name + ">") != std::string::npos;
    if (!drop) kept += line;
    start = end;
  }
  return kept;
}

TEST(DeliveredDeviceDescription, LeavesOutOnlyTheLaterHalfCutFields) {
  const std::string compact = CompactDescription();
  // The writer does write the three fields, so that leaving them out is this step's doing.
  for (const char* name : {"<nMinimumHalfCutForce>5<", "<nMaximumHalfCutForce>60<", "<nHalfCutForce>7.000<"}) {
    ASSERT_NE(compact.find(name), std::string::npos) << name;
  }
  const std::string delivered = DeliveredDeviceDescription(compact);
  EXPECT_EQ(delivered, WithoutLines(IndentLikeVendorTools(compact), {"nMinimumHalfCutForce", "nMaximumHalfCutForce", "nHalfCutForce"}));
  // ModelInfo now ends with bHalfCutFeature; MediaInfo keeps its neighbours of nHalfCutForce.
  EXPECT_NE(delivered.find("\t\t\t<bHalfCutFeature>true</bHalfCutFeature>\r\n\t\t</ModelInfo>\r\n"), std::string::npos);
  EXPECT_NE(delivered.find("<nDeepCutForce>150.000</nDeepCutForce>\r\n\t\t\t<nOverPrintCount>2</nOverPrintCount>"), std::string::npos);
}

TEST(DeliveredDeviceDescription, ModelInfoWithoutTheLastDeliveredFieldFails) {
  EXPECT_THROW(DeliveredDeviceDescription("<DeviceSeries><aModelInfoList><ModelInfo><strLongModelName>x</strLongModelName>"
                                          "</ModelInfo></aModelInfoList></DeviceSeries>"),
               std::runtime_error);
}

}  // namespace
