// SeparationInfo and SeparationTable: the named and positional children, the Base64 codec and the
// encoded output table with its sampling and spline expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "deviceseries/SeparationInfo.h"
#include "support/RecordFixtures.h"

namespace {

using deviceseries::CBase64;
using deviceseries::ExpandOutputTable;
using deviceseries::kOutputTableSamples;
using deviceseries::kOutputTableSize;
using deviceseries::SampleOutputTable;
using deviceseries::SeparationInfo;
using deviceseries::SeparationInfoIO;
using deviceseries::SeparationTable;
using deviceseries::SeparationTableIO;
using namespace recordtest;

using Samples = std::array<uint16_t, kOutputTableSamples>;
using Table = std::array<uint16_t, kOutputTableSize>;

// Builds a string from byte values, zeros included. A plain literal converted to std::string would
// end at its first zero byte, which would break cases such as 00 00 00 FF.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// Passes pointer and length, so zero bytes inside the data are encoded like any others.
std::string Encode(std::string_view bytes) {
  return CBase64().Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Decode(std::string_view text) { return CBase64().Decode(text.data(), text.size()); }

TEST(CBase64, EncodesStandardBase64) {
  // The lengths leave remainders of 1, 2 and 0 when divided by 3, which give two, one and no
  // padding characters. The FB FF BF case reaches both "+" and "/", and each pair is checked in
  // both directions.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {Bytes({0xFB, 0xFF, 0xBF}), "+/+/"},
      {Bytes({0x00, 0x00, 0x00, 0xFF}), "AAAA/w=="},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Encode(bytes), text);
    EXPECT_EQ(Decode(text), bytes);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // The step of 37 leaves remainder 1 when divided by 3, so the lengths 0, 37, 74 and so on up to
  // 222 cycle through the three padding forms. For 37 bytes the size is (37 + 2) / 3 * 4 = 52
  // characters.
  for (size_t length = 0; length <= all.size(); length += 37) {
    const std::string encoded = Encode(all.substr(0, length));
    EXPECT_EQ(encoded.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(Decode(encoded), all.substr(0, length));
  }
}

TEST(CBase64, DecodeQuirks) {
  // The decoder reports no errors, so these results are fixed behavior. In "Z!==" the values are
  // 25 and 63: the first byte is 25 * 4 + 3 = 103, which is "g", and the two padding characters
  // remove the other two bytes. "Zm9vYg=" decodes one full group to "foo", then loses one byte to
  // its "=". For "=" there is no group to take a byte from, and the result stays empty.
  const std::pair<const char*, std::string> cases[] = {
      // Shorter than a group of four: nothing.
      {"Zg", ""},
      {"Zm9", ""},
      {"=", ""},
      // Characters after the last complete group are ignored.
      {"Zm9vYg", "foo"},
      // Each trailing "=" removes a byte, even past the last complete group; at most three count.
      {"Zm9vYg=", "fo"},
      {"Zm9v=", "fo"},
      {"====", ""},
      {"AAAA====", Bytes({0, 0, 0})},
      {"A===", ""},
      // "=" inside a group counts as 0; characters outside the alphabet count as 63.
      {"Z=A=", Bytes({0x64, 0x00})},
      {"Z!==", "g"},
      {"!!!!", Bytes({0xFF, 0xFF, 0xFF})},
      {"A*AA", Bytes({0x03, 0xF0, 0x00})},
  };
  for (const auto& [text, bytes] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Decode(text), bytes);
  }
}

// Sample j sits at table index round(j * 4095 / 255).
size_t SamplePosition(size_t j) { return (2 * j * 4095 + 255) / 510; }

// Entry i holds the value i, so each sample directly shows the index it was taken from.
TEST(OutputTable, SamplingTakesEntriesAtRoundedPositions) {
  Table table{};
  for (size_t i = 0; i < kOutputTableSize; ++i) table[i] = static_cast<uint16_t>(i);
  const Samples samples = SampleOutputTable(table);
  for (size_t j = 0; j < kOutputTableSamples; ++j) EXPECT_EQ(samples[j], SamplePosition(j)) << j;
  // The spacing is 4095 / 255, about 16.06, so the positions are not plain multiples of 16: sample
  // 254 falls at 4078.94 and is taken from 4079, not 4064.
  EXPECT_EQ(samples[1], 16);
  EXPECT_EQ(samples[2], 32);
  EXPECT_EQ(samples[254], 4079);
  EXPECT_EQ(samples[255], 4095);
}

// Entries at sample positions keep the exact value 1000, while those computed between them come
// out as 999. The expected table is therefore not flat, and a change in how the spline result is
// turned into an integer shows up here.
TEST(OutputTable, ExpansionOfAConstant) {
  Samples samples;
  samples.fill(1000);
  const Table table = ExpandOutputTable(samples);
  std::vector<bool> isSample(kOutputTableSize, false);
  for (size_t j = 0; j < kOutputTableSamples; ++j) isSample[SamplePosition(j)] = true;
  for (size_t i = 0; i < kOutputTableSize; ++i) EXPECT_EQ(table[i], isSample[i] ? 1000 : 999) << i;
  // Sampling looks only at the exact entries, so the 999s in between do not affect the round trip.
  EXPECT_EQ(SampleOutputTable(table), samples);
}

// Uses the sample positions as sample values, so a perfect interpolation would give table[i] == i.
// The differences are pinned on purpose: entry 17 holds 16, and entry 4078 holds 4093 although the
// sample right after it is 4079. Callers cannot count on an expanded table to be rising, even when
// its samples are.
TEST(OutputTable, ExpansionOfTheRamp) {
  Samples samples{};
  for (size_t j = 0; j < kOutputTableSamples; ++j) samples[j] = static_cast<uint16_t>(SamplePosition(j));
  const Table table = ExpandOutputTable(samples);
  for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(table[i], i);
  EXPECT_EQ(table[16], 16);
  EXPECT_EQ(table[17], 16);
  EXPECT_EQ(table[4078], 4093);
  EXPECT_EQ(table[4079], 4079);
  // Between the last two samples the entries stay at 4094, and only the final position, a sample
  // itself, reaches 4095.
  for (size_t i = 4080; i <= 4094; ++i) EXPECT_EQ(table[i], 4094) << i;
  EXPECT_EQ(table[4095], 4095);
  EXPECT_EQ(SampleOutputTable(table), samples);
}

TEST(OutputTable, ExpansionStaysInRangeForExtremeSamples) {
  // Alternating extremes overshoot the spline far beyond 0 and 65535; entries are clamped.
  Samples samples{};
  // Even samples are 0 and odd ones 65535, the steepest change that uint16_t allows between
  // neighbors.
  for (size_t j = 0; j < kOutputTableSamples; ++j) samples[j] = j % 2 ? 65535 : 0;
  const Table table = ExpandOutputTable(samples);
  for (size_t i = 0; i < kOutputTableSize; ++i) {
    // Values equal to a sample are passed over, because samples are stored as given, even at
    // 65535. What remains was computed between them and must not exceed 4095.
    if (std::find(std::begin(samples), std::end(samples), table[i]) == std::end(samples)) {
      EXPECT_LE(table[i], 4095) << i;
    }
  }
  EXPECT_EQ(SampleOutputTable(table), samples);
}

// A SeparationTable element with the given usOutputTable text and named tail.
std::string TableXml(std::string_view encoded, std::string_view tail) {
  // Writes the six children that are read by position, in their required order, with values
  // already at three decimals. Named children belong in tail, after them.
  return El("SeparationTable", El("nInputChannelNum", "2") + El("usOutputTable", encoded) + El("dStart", "0.100") +
                                   El("dPeak", "0.500") + El("dMax", "0.900") + El("dEnd", "1.000") + std::string(tail));
}

// Lists the named children in writer order, so that TableXml with this tail can be compared
// unchanged with the written record. Only eType varies, since it decides how the output table is
// treated.
std::string CanonicalTail(std::string_view eType) {
  return El("dEndMax", "1.200") + El("eType", eType) + El("strInputChannel", "Cyan") + El("nInkIndex", "3") +
         El("nHeadCount", "2");
}

// 256 samples of a gamma curve, big-endian, in Base64.
std::string EncodedCurve(Samples* samplesOut = nullptr) {
  // The curve runs from 0 at j = 0 to 4095 at j = 255, so the samples stay in the range that the
  // expansion uses.
  Samples samples{};
  std::string bytes;
  for (size_t j = 0; j < kOutputTableSamples; ++j) {
    samples[j] = static_cast<uint16_t>(std::lround(4095.0 * std::pow(static_cast<double>(j) / 255.0, 2.2)));
    // High byte first: 4095 is 0x0FFF and goes out as 0F FF. Swapping the two lines would still
    // give text of the right length, but with wrong samples.
    bytes.push_back(static_cast<char>(samples[j] >> 8));
    bytes.push_back(static_cast<char>(samples[j] & 0xFF));
  }
  if (samplesOut) *samplesOut = samples;
  return Encode(bytes);
}

// With eType 0 or 3 an empty text is normal: the table stays zero and the text is written back
// empty, not as encoded zeros.
TEST(SeparationTable, DeliveredTablesHaveNoOutputTable) {
  for (const char* eType : {"0", "3"}) {
    SCOPED_TRACE(eType);
    const std::string xml = TableXml("", CanonicalTail(eType));
    EXPECT_EQ(Rewrite<SeparationTableIO>(xml), xml);
    const SeparationTable table = Read<SeparationTableIO>(xml);
    EXPECT_EQ(table.usOutputTable, Table{});
    EXPECT_EQ(table.nInputChannelNum, 2);
    EXPECT_EQ(table.dPeak, 0.5);
    EXPECT_EQ(table.dEndMax, 1.2);
    EXPECT_EQ(table.strInputChannel, "Cyan");
    EXPECT_EQ(table.nInkIndex, 3);
    EXPECT_EQ(table.nHeadCount, 2);
  }
}

TEST(SeparationTable, EncodedTableRoundTrips) {
  Samples samples;
  const std::string encoded = EncodedCurve(&samples);
  // 256 samples are 512 bytes, and (512 + 2) / 3 * 4 = 684. Since 512 is 170 * 3 + 2, the last
  // group ends in exactly one "=".
  ASSERT_EQ(encoded.size(), 684u);
  ASSERT_EQ(encoded.back(), '=');
  const std::string xml = TableXml(encoded, CanonicalTail("1"));
  const SeparationTable table = Read<SeparationTableIO>(xml);
  // The expansion keeps every sample at its position, which is why the rewritten text below
  // matches the input even though the entries in between are computed.
  for (size_t j = 0; j < kOutputTableSamples; ++j) EXPECT_EQ(table.usOutputTable[SamplePosition(j)], samples[j]) << j;
  EXPECT_EQ(Write<SeparationTableIO>(table), xml);
}

TEST(SeparationTable, OutputTableCases) {
  const std::string curve = EncodedCurve();
  // The encoding of 512 zero bytes: 683 letters "A", which stands for the value 0, and one padding
  // character.
  const std::string zeros = std::string(683, 'A') + "=";
  struct Case {
    const char* what;
    std::string encoded;
    std::string tail;
    bool decoded;           // whether the table is filled from the text
    std::string written;    // usOutputTable text written back
  };
  // The text comes before eType in the document, yet the last eType decides whether it is decoded.
  // Decoding therefore has to wait until the named children have been read. Expanding the text as
  // soon as it is met would break the cases where a later eType changes the outcome.
  const Case cases[] = {
      {"eType 1, empty text: table stays zero, Base64 of zeros written", "", CanonicalTail("1"), false, zeros},
      {"eType 3, text not decoded, written empty", curve, CanonicalTail("3"), false, ""},
      {"eType 0 by default", curve, "", false, ""},
      {"eType after usOutputTable decides", curve, El("eType", "1"), true, curve},
      {"eType named before the other named fields", curve, El("eType", "1") + El("dEndMax", "2"), true, curve},
      {"the later eType wins", curve, El("eType", "1") + El("eType", "0"), false, ""},
      {"the later eType wins (1)", curve, El("eType", "3") + El("eType", "1"), true, curve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeparationTable table = Read<SeparationTableIO>(TableXml(c.encoded, c.tail));
    if (c.decoded) {
      // Sampling and expanding again must reproduce the table, which shows that the entries
      // between samples were filled by the spline too. The check for a nonzero table is needed
      // because it rules out a text that was silently ignored.
      EXPECT_EQ(table.usOutputTable, ExpandOutputTable(SampleOutputTable(table.usOutputTable)));
      EXPECT_NE(table.usOutputTable, Table{});
    } else {
      EXPECT_EQ(table.usOutputTable, Table{});
    }
    // What is written follows eType, not whether a text was read: the first case had an empty text
    // but eType 1, so it gets the encoded zeros.
    EXPECT_EQ(TextAt(Write<SeparationTableIO>(table), "usOutputTable"), c.written);
  }
}

// A text decoding to fewer than 512 bytes: the samples it does not reach count as 0.
TEST(SeparationTable, ShortEncodedTable) {
  struct Case {
    const char* what;
    std::string encoded;
    std::vector<std::pair<size_t, uint16_t>> samples;  // sample index and value; the others 0
  };
  // Sample j has the value j * 16, split into high and low byte: for j = 100 that is 1600, or 06
  // 40.
  std::string most;
  for (size_t j = 0; j < kOutputTableSamples; ++j) {
    most.push_back(static_cast<char>(j >> 4));
    most.push_back(static_cast<char>((j << 4) & 0xFF));
  }
  // Cutting the last character removes the only "=", so no byte is taken off for padding. The
  // three characters left over form no group, and 510 bytes fill samples 0 to 254, leaving sample
  // 255 at 0.
  const std::string truncated = Encode(most).substr(0, 683);  // 170 groups: 510 bytes
  // With an odd number of bytes the missing low byte counts as 0: the lone 01 becomes 0x0100,
  // which is 256.
  const Case cases[] = {
      {"two samples", Encode(Bytes({0x00, 0x01, 0x0F, 0xFF})), {{0, 1}, {1, 4095}}},
      {"odd byte count", Encode(Bytes({0x00, 0x05, 0x01})), {{0, 5}, {1, 256}}},
      {"too short for a group", "QQ", {}},
      {"only padding", "====", {}},
      {"last sample missing", truncated, {{1, 16}, {100, 1600}, {254, 4064}, {255, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeparationTable table = Read<SeparationTableIO>(TableXml(c.encoded, El("eType", "1")));
    Samples expected{};
    for (const auto& [index, value] : c.samples) expected[index] = value;
    // Cases with at most two samples are compared whole, which also proves that the unlisted
    // samples are 0. The longer one lists only a few of its values, so a full comparison would
    // fail.
    if (c.samples.size() > 2) {
      // Only spot checks: the rest of the samples follow the ramp written above.
      for (const auto& [index, value] : c.samples) EXPECT_EQ(SampleOutputTable(table.usOutputTable)[index], value);
    } else {
      EXPECT_EQ(SampleOutputTable(table.usOutputTable), expected);
    }
    // However short the input was, the writer puts out all 256 samples, so the rewritten text has
    // full length.
    const std::string written = TextAt(Write<SeparationTableIO>(table), "usOutputTable");
    EXPECT_EQ(written.size(), 684u);
    EXPECT_EQ(Decode(written).size(), 512u);
  }
}

TEST(SeparationTable, DefaultsAndPositionalReading) {
  // Only the six positional children, named otherwise.
  const std::string xml = "<SeparationTable><a>7</a><b>ignored</b><c>1</c><d>2</d><e>3</e><f>4.0004</f></SeparationTable>";
  const SeparationTable table = Read<SeparationTableIO>(xml);
  EXPECT_EQ(table.nInputChannelNum, 7);
  EXPECT_EQ(table.dStart, 1.0);
  // Reading keeps the full value 4.0004, while writing rounds it to 4.000, so a rewrite can lose
  // digits beyond the third decimal.
  EXPECT_EQ(table.dEnd, 4.0004);
  EXPECT_EQ(table.dEndMax, 0.0);
  EXPECT_EQ(table.eType, 0);
  // The defaults for absent named fields are not all zero: nInkIndex starts at -1 and nHeadCount
  // at 1.
  EXPECT_EQ(table.nInkIndex, -1);
  EXPECT_EQ(table.nHeadCount, 1);
  EXPECT_EQ(Write<SeparationTableIO>(table),
            "<SeparationTable><nInputChannelNum>7</nInputChannelNum><usOutputTable/><dStart>1.000</dStart>"
            "<dPeak>2.000</dPeak><dMax>3.000</dMax><dEnd>4.000</dEnd><dEndMax>0.000</dEndMax><eType>0</eType>"
            "<strInputChannel/><nInkIndex>-1</nInkIndex><nHeadCount>1</nHeadCount></SeparationTable>");
  // Named fields are not matched against positional names; unknown names are skipped.
  const SeparationTable named = Read<SeparationTableIO>(
      TableXml("", El("nHeadCount", "4") + El("dStart", "9") + El("nUnknown", "1") + El("nHeadCount", "5")));
  EXPECT_EQ(named.dStart, 0.1);
  EXPECT_EQ(named.nHeadCount, 5);
}

// Empty elements count as present. In the first record five children exist, so the error names the
// sixth, dEnd, and not one of the empty ones.
TEST(SeparationTable, FewerThanSixChildrenFail) {
  ExpectMissing<SeparationTableIO>("<SeparationTable><a>1</a><b/><c/><d/><e/></SeparationTable>", "dEnd");
  ExpectMissing<SeparationTableIO>("<SeparationTable><a>1</a></SeparationTable>", "usOutputTable");
}

TEST(SeparationTable, CopiesCarryTheWholeTable) {
  SeparationTable table = Read<SeparationTableIO>(TableXml(EncodedCurve(), CanonicalTail("1")));
  deviceseries::RecordArray<SeparationTable> list;
  list.Append(table);
  deviceseries::RecordArray<SeparationTable> copy;
  copy.Copy(list);
  // Clearing the source after the copy exposes shared storage: if both lists used the same table,
  // copy[0] would now be zero as well.
  list[0].usOutputTable.fill(0);
  EXPECT_EQ(copy[0].usOutputTable, table.usOutputTable);
  EXPECT_EQ(TextAt(Write<SeparationTableIO>(copy[0]), "usOutputTable"), EncodedCurve());
}

// Lists the children in writer order as name and inner XML. Other tests change entries 3 and 6,
// the two lists, by index, so inserting or reordering rows here means adjusting those indices.
std::vector<std::pair<std::string, std::string>> InfoChildren() {
  return {{"nSeparationIndex", "2"},
          {"strSeparationName", "CMYK"},
          {"nOutputChannel", "4"},
          {"aSeparationTableList", TableXml("", CanonicalTail("0")) + TableXml("", CanonicalTail("3"))},
          {"nPrintChartFileInfoIndex", "1"},
          {"strInkLimitTableFile", "limit.dat"},
          {"anInputChannelInkIndexList", Numbers(4, 0, "nInkIndex")}};
}

// Turns the pairs into a record. strSeparationName needs its own branch because its text must be
// wrapped in language elements, while the other values go in as they are.
std::string InfoXml(const std::vector<std::pair<std::string, std::string>>& children) {
  std::string body;
  for (const auto& [name, text] : children) {
    if (name == "strSeparationName") body += Localized(name, text);
    else body += El(name, text);
  }
  return El("SeparationInfo", body);
}

TEST(SeparationInfo, WrittenRecordReadsAndWritesBackUnchanged) {
  const std::string xml = InfoXml(InfoChildren());
  EXPECT_EQ(Rewrite<SeparationInfoIO>(xml), xml);
  const SeparationInfo info = Read<SeparationInfoIO>(xml);
  EXPECT_EQ(info.nSeparationIndex, 2);
  EXPECT_EQ(info.strSeparationName[10], "CMYK");
  EXPECT_EQ(info.nOutputChannel, 4);
  ASSERT_EQ(info.aSeparationTableList.GetSize(), 2);
  EXPECT_EQ(info.aSeparationTableList[1].eType, 3);
  EXPECT_EQ(info.nPrintChartFileInfoIndex, 1);
  EXPECT_EQ(info.strInkLimitTableFile, "limit.dat");
  // Numbers(4, 0, ...) counts up from 0, so the last of the four entries is 3.
  ASSERT_EQ(info.anInputChannelInkIndexList.GetSize(), 4);
  EXPECT_EQ(info.anInputChannelInkIndexList[3], 3);
}

// SeparationInfo matches its children by name, so reversed input is accepted. The rewrite restores
// writer order and drops the unknown child.
TEST(SeparationInfo, ChildrenByNameInAnyOrder) {
  auto children = InfoChildren();
  std::reverse(children.begin(), children.end());
  children.insert(children.begin() + 2, {"nUnknown", "5"});
  EXPECT_EQ(Rewrite<SeparationInfoIO>(InfoXml(children)), InfoXml(InfoChildren()));
}

// Elements with other names are skipped, unlike in QualityInfo's list, where any name counts. The
// inserted Table has only one child and would fail the read if it were taken for an entry; the
// value 7 likewise leaves no trace between 0 and 1.
TEST(SeparationInfo, ListsTakeOnlyTheirEntryNames) {
  auto children = InfoChildren();
  children[3].second = TableXml("", CanonicalTail("0")) + "<Table><a>1</a></Table>" + TableXml("", CanonicalTail("3"));
  children[6].second = El("nInkIndex", "0") + El("value", "7") + Numbers(3, 1, "nInkIndex");
  EXPECT_EQ(Rewrite<SeparationInfoIO>(InfoXml(children)), InfoXml(InfoChildren()));
}

// No child is required here, so an empty element gives a default record. Writing it still produces
// every child, including one empty element per language.
TEST(SeparationInfo, EmptyElement) {
  const SeparationInfo info = Read<SeparationInfoIO>("<SeparationInfo/>");
  EXPECT_EQ(info.aSeparationTableList.GetSize(), 0);
  EXPECT_EQ(info.anInputChannelInkIndexList.GetSize(), 0);
  EXPECT_EQ(Write<SeparationInfoIO>(info),
            "<SeparationInfo><nSeparationIndex>0</nSeparationIndex><strSeparationName><English/>"
            "<Chinese_Simplified/><Chinese_Traditional/><French/><German/><Italian/><Japanese/><Korean/>"
            "<Portuguese/><Spanish/><Russian/><Turkish/><Arabic/></strSeparationName><nOutputChannel>0"
            "</nOutputChannel><aSeparationTableList/><nPrintChartFileInfoIndex>0</nPrintChartFileInfoIndex>"
            "<strInkLimitTableFile/><anInputChannelInkIndexList/></SeparationInfo>");
}

// An incomplete entry is not skipped: its error ends the read of the whole record and names the
// nested field that is absent, not the list that holds it.
TEST(SeparationInfo, BadTableFailsTheRecord) {
  auto children = InfoChildren();
  children[3].second = "<SeparationTable><a>1</a></SeparationTable>";
  ExpectMissing<SeparationInfoIO>(InfoXml(children), "usOutputTable");
}

}  // namespace
