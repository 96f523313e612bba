// Generates realistic device description documents (root <DeviceSeries>) of a chosen size for the
// benchmarks. The XML text is written directly, not through the format library, so that the
// library's reader and writer can be measured against documents they did not produce.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// A small deterministic generator (splitmix64): the same seed gives the same document everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  int32_t Between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(Next() % static_cast<uint64_t>(int64_t{high} - low + 1));
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Real(double low, double high) { return low + (high - low) * Unit(); }

 private:
  uint64_t state_;
};

struct DocumentOptions {
  // Stop adding media once the document has at least this many bytes.
  uint64_t targetBytes = 1u << 20;
  uint64_t seed = 1;
  // Indent with line breaks and two spaces per level (the library ignores whitespace between elements).
  bool indent = false;
  // Number of the first medium; media are named and filled by number, so two documents whose
  // ranges overlap share those media (an installed document and a package with newer media).
  int firstMedia = 0;
  // The strVersion attribute of the root.
  std::string version = "3.3.0.0";
};

// Collects XML text and passes it to a FILE* in large blocks; a null FILE* keeps it in memory.
class TextOut {
 public:
  TextOut(std::FILE* file, bool indent) : file_(file), indent_(indent) { buffer_.reserve(kBlock + 4096); }
  ~TextOut() { Flush(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void Raw(const char* text) { buffer_ += text; }
  // <name>, or <name attributes> when `attributes` (already escaped, with a leading blank) is given.
  void Open(const char* name, const std::string& attributes = {});
  void Close(const char* name);
  // <name>text</name>, or <name/> for an empty text; `text` is escaped for element content.
  void Text(const char* name, const std::string& text);
  void Integer(const char* name, int64_t value);
  // Three decimals, as the format writes every real.
  void Real(const char* name, double value);
  void Boolean(const char* name, bool value) { Text(name, value ? "true" : "false"); }

  void Flush();
  // Bytes produced so far, flushed or not.
  uint64_t Size() const { return flushed_ + buffer_.size(); }
  // The text kept when there is no file.
  const std::string& Buffer() const { return buffer_; }

 private:
  void LineStart();
  void MaybeFlush() {
    if (file_ && buffer_.size() >= kBlock) Flush();
  }

  static constexpr size_t kBlock = 1 << 16;
  std::FILE* file_;
  bool indent_;
  int depth_ = 0;
  bool lastWasOpen_ = false;
  uint64_t flushed_ = 0;
  std::string buffer_;
};

// Writes a whole document to `out`: the declaration, the fixed part (models, inks, ink
// configurations, resolutions, modes, separations, control points, patterns, commands), media until
// `options.targetBytes` is reached, then the chart files, ink volumes and firmware addresses.
// Returns the number of media written.
int WriteDocument(TextOut& out, const DocumentOptions& options);

// Writes a document for the look-ups by separation index: `count` separations (four input channels,
// no tables, indexes 0 to count-1 in shuffled order) and `count` permission sets in media of 20,
// each naming a random separation (one in 16 with five calibration entries, which the merge trims
// to four), so that the reader's screen angles and the merge's calibration trim look up every one.
void WriteLookupDocument(TextOut& out, int count, uint64_t seed);

// Writes a document of `count` light media numbered from `first` (names in thirteen languages, no
// permission sets), for the media carry-over of a merge: two documents whose ranges overlap share
// those media by name.
void WriteManyMediaDocument(TextOut& out, int count, int first, uint64_t seed);

// Writes one MediaInfo element (number `index`, with its ~20 permission sets) as the document
// generator does; the micro benchmarks use it as a fixture. `models` is the number of ModelInfo
// records (one feed calibration value each).
void WriteMediaInfo(TextOut& out, Random& random, int index, int models);

}  // namespace bench
