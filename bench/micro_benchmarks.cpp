// Google Benchmark timings of the inner pieces of a document round trip: value parsing and
// formatting, and reading, writing and copying one generated MediaInfo record.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/DocGenerator.h"
#include "deviceseries/MediaInfo.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/Values.h"
#include "xmlio/XmlWriter.h"

namespace {

// Counts the bytes and drops them.
class NullSink : public xmlio::OutputSink {
 public:
  void Write(const char*, size_t size) override { bytes += size; }
  size_t bytes = 0;
};

// Reals as the documents hold them: three decimals, mostly small magnitudes.
std::vector<std::string> SampleReals() {
  bench::Random random(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", random.Real(-128.0, 128.0));
    texts.push_back(text);
  }
  return texts;
}

// One MediaInfo element as the document generator writes it.
const std::string& MediaFixture() {
  static const std::string text = [] {
    bench::TextOut out(nullptr, false);
    bench::Random random(11);
    bench::WriteMediaInfo(out, random, 17, 4);
    return out.Buffer();
  }();
  return text;
}

void BM_ParseReal(benchmark::State& state) {
  const std::vector<std::string> texts = SampleReals();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(xmlio::ParseReal(texts[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseReal);

void BM_ParseInteger(benchmark::State& state) {
  const char* const texts[4] = {"65537", "-1", "320", "2016"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(xmlio::ParseInteger(texts[i++ & 3]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseInteger);

void BM_WriteRealElement(benchmark::State& state) {
  bench::Random random(3);
  std::vector<float> values;
  for (int i = 0; i < 1024; ++i) values.push_back(static_cast<float>(random.Real(-128.0, 128.0)));
  NullSink sink;
  xmlio::XmlWriter writer(sink);
  size_t i = 0;
  for (auto _ : state) xmlio::WriteReal(writer, "value", values[i++ & 1023]);
  writer.Finish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRealElement);

// Each iteration frees its document, and glibc gives the node pages back to the system when they are
// at the top of the heap, so this includes the first touch of ~1.3 MB of nodes per iteration, as a
// process that loads documents one after another pays it. MALLOC_TRIM_THRESHOLD_=1000000000 in the
// environment leaves the parse alone (about 25 times faster here).
void BM_ParseMediaFixture(benchmark::State& state) {
  const std::string& text = MediaFixture();
  for (auto _ : state) {
    pugi::xml_document document;
    std::string error;
    benchmark::DoNotOptimize(xmlio::LoadDocumentFromBuffer(text, document, error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMediaFixture);

void BM_ReadMediaInfo(benchmark::State& state) {
  const std::string& text = MediaFixture();
  pugi::xml_document document;
  std::string error;
  if (!xmlio::LoadDocumentFromBuffer(text, document, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    deviceseries::MediaInfo media;
    deviceseries::MediaInfoIO::Read(document.first_child(), media);
    benchmark::DoNotOptimize(media.aPermissionSetList.GetSize());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMediaInfo);

deviceseries::MediaInfo ReadFixture() {
  pugi::xml_document document;
  std::string error;
  xmlio::LoadDocumentFromBuffer(MediaFixture(), document, error);
  deviceseries::MediaInfo media;
  deviceseries::MediaInfoIO::Read(document.first_child(), media);
  return media;
}

void BM_WriteMediaInfo(benchmark::State& state) {
  const deviceseries::MediaInfo media = ReadFixture();
  NullSink sink;
  xmlio::XmlWriter writer(sink);
  for (auto _ : state) deviceseries::MediaInfoIO::Write(writer, media);
  writer.Finish();
  state.SetBytesProcessed(static_cast<int64_t>(sink.bytes));
}
BENCHMARK(BM_WriteMediaInfo);

void BM_CopyMediaInfo(benchmark::State& state) {
  const deviceseries::MediaInfo media = ReadFixture();
  for (auto _ : state) {
    deviceseries::MediaInfo copy = media;
    benchmark::DoNotOptimize(copy.aPermissionSetList.GetSize());
  }
}
BENCHMARK(BM_CopyMediaInfo);

}  // namespace

BENCHMARK_MAIN();
