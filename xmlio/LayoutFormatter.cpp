#include "xmlio/LayoutFormatter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace xmlio {

// Follows the scan and notes each run of whitespace that is layout. Whether an element holds text
// is known only once its text appears, which may come after some of its children: the runs noted
// inside it until then are dropped again, and nothing below it is noted after.
class LayoutFormatter::Collector : public MarkupListener {
 public:
  explicit Collector(std::vector<Gap>& gaps) : gaps_(gaps) {}

  void OnMarkup(Markup kind, size_t begin, size_t end) override {
    if (kind == Markup::kEndTag) {
      // The end of an empty-element tag has no bytes; the tag has been taken whole.
      if (begin == end) {
        open_.pop_back();
        return;
      }
      const Open& element = open_.back();
      // An element without child markup holds its text as written, blanks included.
      if (!element.verbatim && element.hasMarkup) Add(begin, open_.size() - 1, kElementLine);
      open_.pop_back();
    } else if (open_.empty()) {
      Add(begin, 0, seenMarkup_ ? kTopLevel : kTopLevel | kLeading);
      seenMarkup_ = true;
    } else {
      Open& parent = open_.back();
      parent.hasMarkup = true;
      const bool tag = kind == Markup::kStartTag || kind == Markup::kPreservingStartTag;
      if (!parent.verbatim) Add(begin, open_.size(), tag ? kElementLine : 0);
    }
    if (kind == Markup::kStartTag || kind == Markup::kPreservingStartTag) {
      // xml:space="preserve" says the whitespace inside is content, as text does.
      const bool verbatim = kind == Markup::kPreservingStartTag || (!open_.empty() && open_.back().verbatim);
      open_.push_back({gaps_.size(), false, verbatim});
    }
  }

  void OnText(size_t, size_t, bool blank) override {
    if (blank || open_.empty()) return;
    Open& element = open_.back();
    if (element.verbatim) return;
    element.verbatim = true;
    gaps_.resize(element.firstGap);
  }

  // The whitespace after the last markup: the end of the document.
  void Finish(size_t size) { Add(size, 0, kTopLevel); }

  // The document has offsets or depths that a gap cannot hold.
  bool TooLarge() const { return tooLarge_; }

 private:
  struct Open {
    size_t firstGap;  // the first gap noted inside the element
    bool hasMarkup;   // it holds an element, a comment or a processing instruction
    bool verbatim;    // it, or an element around it, holds text
  };

  void Add(size_t end, size_t depth, uint32_t flags) {
    if (end > UINT32_MAX || depth > kDepthMask) {
      tooLarge_ = true;
      return;
    }
    gaps_.push_back({static_cast<uint32_t>(end), static_cast<uint32_t>(depth) | flags});
  }

  std::vector<Gap>& gaps_;
  std::vector<Open> open_;
  bool seenMarkup_ = false;
  bool tooLarge_ = false;
};

bool LayoutFormatter::Scan(std::string_view contents, const std::string& name, std::string& error) {
  gaps_.clear();
  // A gap ends where markup starts: there are no more gaps than "<" bytes, and reserving that many
  // spares the copies of a growing vector (pages never written are never resident).
  gaps_.reserve(static_cast<size_t>(std::count(contents.begin(), contents.end(), '<')) + 1);
  Collector collector(gaps_);
  if (!ScanDocument(contents, name, collector, scanned_, error)) {
    gaps_.clear();
    return false;
  }
  collector.Finish(scanned_.Text().size());
  if (collector.TooLarge()) {
    gaps_.clear();
    error = "cannot format " + name + ": documents of 4 GiB or more, or nested 500 million levels deep, are not formatted";
    return false;
  }
  return true;
}

size_t LayoutFormatter::GapBegin(size_t end) const {
  const size_t unit = scanned_.unitSize;
  size_t begin = end;
  while (begin >= scanned_.start + unit) {
    const char32_t c = UnitAt(begin - unit);
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    begin -= unit;
  }
  return begin;
}

char32_t LayoutFormatter::UnitAt(size_t at) const {
  const std::string_view text = scanned_.Text();
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (scanned_.unitSize == 1) return byte(at);
  return scanned_.bigEndian ? (byte(at) << 8) | byte(at + 1) : (byte(at + 1) << 8) | byte(at);
}

namespace {

// Counts of the forms a line may take, most common first on ties by first seen.
class Votes {
 public:
  void Add(const std::string& form) {
    for (auto& [known, count] : counts_) {
      if (known == form) {
        ++count;
        return;
      }
    }
    counts_.emplace_back(form, 1);
  }
  bool Empty() const { return counts_.empty(); }
  const std::string& Winner() const {
    auto best = counts_.begin();
    for (auto it = counts_.begin(); it != counts_.end(); ++it) {
      if (it->second > best->second) best = it;
    }
    return best->first;
  }

 private:
  std::vector<std::pair<std::string, size_t>> counts_;
};

}  // namespace

TextLayout LayoutFormatter::FoundLayout() const {
  const size_t unit = scanned_.unitSize;
  size_t lines = 0;
  size_t inline_ = 0;
  Votes endings, topEndings, units;
  std::string blanks;
  for (const Gap& gap : gaps_) {
    if (!gap.Is(kElementLine | kTopLevel)) continue;
    // The last line break of the run, and the blanks after it.
    const size_t begin = GapBegin(gap.end);
    size_t at = gap.end;
    while (at > begin && UnitAt(at - unit) != '\n' && UnitAt(at - unit) != '\r') at -= unit;
    if (at == begin) {
      if (gap.Is(kElementLine)) ++inline_;
      continue;
    }
    std::string ending = UnitAt(at - unit) == '\r' ? "\r" : "\n";
    if (ending == "\n" && at - unit > begin && UnitAt(at - 2 * unit) == '\r') ending = "\r\n";
    if (gap.Is(kTopLevel)) {
      topEndings.Add(ending);
      continue;
    }
    ++lines;
    endings.Add(ending);
    const size_t depth = gap.Depth();
    if (depth == 0) continue;
    blanks.clear();
    for (size_t i = at; i < gap.end; i += unit) blanks.push_back(static_cast<char>(UnitAt(i)));
    // Blanks that are the same unit taken once per level vote for that unit.
    if (blanks.size() % depth != 0) continue;
    const size_t width = blanks.size() / depth;
    bool even = true;
    for (size_t i = width; even && i < blanks.size(); ++i) even = blanks[i] == blanks[i - width];
    if (even) units.Add(blanks.substr(0, width));
  }
  TextLayout layout;
  layout.indented = lines > inline_;
  if (!units.Empty()) layout.unit = units.Winner();
  if (!endings.Empty()) {
    layout.lineBreak = endings.Winner();
  } else if (!topEndings.Empty()) {
    layout.lineBreak = topEndings.Winner();
  }
  return layout;
}

template <typename Emit> void LayoutFormatter::Render(const TextLayout& layout, const Emit& emit) const {
  const size_t unit = scanned_.unitSize;
  // A line break followed by the unit as often as the deepest gap needs, in the document's
  // encoding: each gap writes a prefix of it.
  uint32_t deepest = 0;
  for (const Gap& gap : gaps_) deepest = std::max(deepest, gap.Depth());
  std::string ascii = layout.lineBreak;
  if (layout.indented) {
    for (uint32_t level = 0; level < deepest; ++level) ascii += layout.unit;
  }
  std::string spaces;
  spaces.reserve(ascii.size() * unit);
  for (const char c : ascii) {
    if (unit == 2 && scanned_.bigEndian) spaces.push_back('\0');
    spaces.push_back(c);
    if (unit == 2 && !scanned_.bigEndian) spaces.push_back('\0');
  }
  const size_t breakSize = layout.lineBreak.size() * unit;
  const size_t unitSize = layout.unit.size() * unit;

  // Offsets of the scanned text at the ends of gaps are turned into offsets of the original bytes.
  // They are the same unless the system's converter decoded the document; then the markup after a
  // gap starts with the same "<" in both, counted from the start, and the whitespace before it is
  // the same bytes (every encoding read that way writes "<", blanks and line breaks as in ASCII,
  // and never as part of another character).
  const std::string_view text = scanned_.Text();
  const std::string_view original = scanned_.original;
  size_t textAt = 0;
  size_t originalAt = 0;
  const auto originalOffset = [&](size_t offset) {
    if (!scanned_.converted) return offset;
    if (offset >= text.size()) return original.size();
    for (;;) {
      const void* next = std::memchr(text.data() + textAt, '<', offset + 1 - textAt);
      if (!next) break;
      textAt = static_cast<size_t>(static_cast<const char*>(next) - text.data()) + 1;
      const void* mark = std::memchr(original.data() + originalAt, '<', original.size() - originalAt);
      if (!mark) return original.size();
      originalAt = static_cast<size_t>(static_cast<const char*>(mark) - original.data()) + 1;
      if (textAt > offset) break;
    }
    return originalAt - 1;
  };

  size_t copied = 0;
  for (const Gap& gap : gaps_) {
    const size_t gapBegin = GapBegin(gap.end);
    const size_t end = std::max(originalOffset(gap.end), copied + (gap.end - gapBegin));
    const size_t begin = end - (gap.end - gapBegin);
    emit(original.data() + copied, begin - copied);
    copied = end;
    size_t size = 0;
    if (gap.Is(kLeading)) {
      size = 0;
    } else if (gap.Is(kTopLevel)) {
      bool hadBreak = false;
      for (size_t i = gapBegin; !hadBreak && i < gap.end; i += unit) hadBreak = UnitAt(i) == '\n' || UnitAt(i) == '\r';
      size = layout.indented || hadBreak ? breakSize : 0;
    } else if (layout.indented) {
      size = breakSize + gap.Depth() * unitSize;
    }
    emit(spaces.data(), size);
  }
  if (copied < original.size()) emit(original.data() + copied, original.size() - copied);
}

uint64_t LayoutFormatter::SizeIn(const TextLayout& layout) const {
  uint64_t size = 0;
  Render(layout, [&size](const char*, size_t n) { size += n; });
  return size;
}

void LayoutFormatter::Write(const TextLayout& layout, OutputSink& sink) const {
  // Gathered into large pieces: most pieces are a line long.
  constexpr size_t kPiece = 1 << 20;
  std::string buffer;
  buffer.reserve(kPiece);
  Render(layout, [&](const char* data, size_t n) {
    if (buffer.size() + n > kPiece && !buffer.empty()) {
      sink.Write(buffer.data(), buffer.size());
      buffer.clear();
    }
    if (n >= kPiece) {
      sink.Write(data, n);
    } else {
      buffer.append(data, n);
    }
  });
  if (!buffer.empty()) sink.Write(buffer.data(), buffer.size());
}

}  // namespace xmlio
