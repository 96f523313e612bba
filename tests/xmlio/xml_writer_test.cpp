// The streaming serialiser: escaping, element forms, misuse, and byte identity with what pugixml
// saves for the same tree.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "xmlio/XmlWriter.h"

namespace {

using xmlio::StringSink;
using xmlio::XmlWriter;

// Drives the writer into in-memory sinks and compares the resulting bytes, with literals for
// escaping and layout and with pugixml for random trees. Two small helpers write one element each,
// so a value can be checked as text and as an attribute. A document is built in a fixed order: the
// declaration if there is one, a start tag, its attributes before any content, then the end tags
// and Finish. Other tests break that order, supply bytes XML can't hold, or let the sink fail, and
// check what the writer throws and what has reached the sink.
std::string TextElement(std::string_view text) {
  StringSink sink;
  XmlWriter writer(sink);
  writer.Element("t", text);
  writer.Finish();
  return sink.text;
}

// The attribute has to be added between StartElement and any content. As the element stays empty,
// the result closes with "/>".
std::string AttributeElement(std::string_view value) {
  StringSink sink;
  XmlWriter writer(sink);
  writer.StartElement("t");
  writer.Attribute("a", value);
  writer.EndElement();
  writer.Finish();
  return sink.text;
}

TEST(XmlWriter, EscapesTextAndAttributes) {
  struct Case {
    std::string raw;
    const char* inText;
    const char* inAttribute;
  };
  // The two contexts have different rules: ">" is replaced only in text and the double quote only
  // in attributes. A reader normalises raw tabs and line feeds in an attribute to spaces, so they
  // are always written as references there, while in text they are only when nothing but
  // whitespace is present.
  const Case cases[] = {
      {"&", "&amp;", "&amp;"},
      {"<", "&lt;", "&lt;"},
      {">", "&gt;", ">"},
      {"\"", "\"", "&quot;"},
      {"'", "'", "'"},
      {"a\tb", "a\tb", "a&#09;b"},
      {"a\nb", "a\nb", "a&#10;b"},
      {"\r", "&#13;", "&#13;"},  // kept raw, a reread would turn it into a line feed
      {"a\rb", "a&#13;b", "a&#13;b"},
      // Whitespace alone would be dropped by a reader as space between elements.
      {" ", "&#32;", " "},
      {"\t", "&#09;", "&#09;"},
      {"\n", "&#10;", "&#10;"},
      {" \r\n\t", "&#32;&#13;&#10;&#09;", " &#13;&#10;&#09;"},
      {" a ", " a ", " a "},
      {"\x7F", "\x7F", "\x7F"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"]]>", "]]&gt;", "]]>"},
      {"a&b<c", "a&amp;b&lt;c", "a&amp;b&lt;c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextElement(c.raw), "<t>" + std::string(c.inText) + "</t>") << c.raw;
    EXPECT_EQ(AttributeElement(c.raw), "<t a=\"" + std::string(c.inAttribute) + "\"/>") << c.raw;
  }
}

TEST(XmlWriter, RefusesWhatXmlCannotCarryNamingTheField) {
  // Control characters and a zero byte come first, then malformed UTF-8: a lone lead or
  // continuation byte, overlong forms such as C0 AF, and the surrogate U+D800. U+FFFE and U+FFFF
  // are well encoded but not allowed in XML, and F4 90 80 80 would be U+110000, one past the last
  // code point. The split literal keeps the E out of the hexadecimal escape.
  const std::string refused[] = {"\x01",         "a\x1B" "E",     "\x1F",       std::string(1, '\0'),          "caf\xE9",
                                 "\xC3",         "\x80",         "\xC0\xAF",    "\xE0\x80\xAF",  "\xED\xA0\x80",
                                 "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "ok\xE2\x82"};
  for (const std::string& raw : refused) {
    const std::string& value = raw;
    StringSink sink;
    XmlWriter writer(sink);
    writer.StartElement("DeviceSeries");
    writer.StartElement("aMediaInfoList");
    try {
      writer.Element("strName", value);
      ADD_FAILURE() << "written: " << value;
    } catch (const std::runtime_error& error) {
      // The path names the open elements from the root down and ends with the element being
      // written, although that one was never completed.
      EXPECT_NE(std::string(error.what()).find("/DeviceSeries/aMediaInfoList/strName"), std::string::npos) << error.what();
    }
    try {
      // The same writer goes on after the refusal, so a rejected value must not prevent further
      // calls. An attribute is marked with @ in the path.
      writer.StartElement("x");
      writer.Attribute("strVersion", value);
      ADD_FAILURE() << "written: " << value;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("/x/@strVersion"), std::string::npos) << error.what();
    }
  }
  // The characters at the edges of what UTF-8 and XML allow pass.
  for (const std::string& fine : {std::string("\xC2\x80"), std::string("\xED\x9F\xBF"), std::string("\xEE\x80\x80"),
                                  std::string("\xEF\xBF\xBD"), std::string("\xF0\x90\x80\x80"), std::string("\xF4\x8F\xBF\xBF")}) {
    // These are U+0080, U+D7FF and U+E000 on either side of the surrogates, U+FFFD, U+10000 and
    // U+10FFFF. A check that is off by one would refuse one of them.
    EXPECT_EQ(TextElement(fine), "<t>" + fine + "</t>");
  }
}

TEST(XmlWriter, WritesEmptyAndNestedElements) {
  StringSink sink;
  XmlWriter writer(sink);
  writer.Declaration();
  writer.StartElement("root");
  writer.Attribute("strVersion", "3.3.0.0");
  writer.StartElement("empty");
  // An element closed without content collapses to <empty/>, just as Element with an empty text
  // gives <text/> below.
  writer.EndElement();
  writer.StartElement("withAttribute");
  writer.Attribute("position", "1");
  writer.EndElement();
  writer.Element("text", "");
  writer.StartElement("list");
  writer.Element("value", "1");
  writer.StartElement("inner");
  // An empty attribute value is still written, as x="".
  writer.Attribute("x", "");
  writer.Element("value", "2");
  writer.EndElement();
  writer.EndElement();
  writer.EndElement();
  writer.Finish();
  EXPECT_EQ(sink.text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root strVersion=\"3.3.0.0\"><empty/><withAttribute position=\"1\"/>"
            "<text/><list><value>1</value><inner x=\"\"><value>2</value></inner></list></root>");
}

TEST(XmlWriter, RefusesMisuse) {
  StringSink sink;
  XmlWriter writer(sink);
  EXPECT_THROW(writer.Attribute("a", "1"), std::logic_error);
  EXPECT_THROW(writer.EndElement(), std::logic_error);
  writer.StartElement("a");
  writer.Element("b", "x");
  // The child b has already closed the start tag of a, so there is no longer a place for an
  // attribute.
  EXPECT_THROW(writer.Attribute("late", "1"), std::logic_error);
  // Finish is refused while a is still open, and works once it has been closed.
  EXPECT_THROW(writer.Finish(), std::logic_error);
  writer.EndElement();
  writer.Finish();
  // The refused calls leave no trace in the output.
  EXPECT_EQ(sink.text, "<a><b>x</b></a>");
}

// Records the size of every chunk handed over, and can fail on the n-th.
class ChunkSink : public xmlio::OutputSink {
 public:
  void Write(const char* data, size_t size) override {
    // The index counts from 0 over the writes that succeeded. A failing write isn't recorded, so
    // the count stays where it is and every later write fails too.
    if (failAt >= 0 && static_cast<int>(chunks.size()) == failAt) throw std::runtime_error("disk full");
    chunks.push_back(size);
    text.append(data, size);
  }
  // A negative value means the sink never fails.
  int failAt = -1;
  std::vector<size_t> chunks;
  std::string text;
};

TEST(XmlWriter, HandsLargeOutputOverInChunksAndNothingBeforeItIsNeeded) {
  ChunkSink sink;
  {
    XmlWriter writer(sink);
    writer.StartElement("list");
    for (int i = 0; i < 20000; ++i) writer.Element("value", std::to_string(i));
    writer.EndElement();
    // Checked before Finish: about 389,000 bytes have been written by now, and part of them must
    // already have been handed over instead of being held until the end.
    EXPECT_GT(sink.chunks.size(), 1u);
    writer.Finish();
  }
  std::string expected = "<list>";
  for (int i = 0; i < 20000; ++i) expected += "<value>" + std::to_string(i) + "</value>";
  EXPECT_EQ(sink.text, expected + "</list>");

  ChunkSink small;
  {
    XmlWriter writer(small);
    // The writer is destroyed without Finish, and its destructor must not pass on what it still
    // holds.
    writer.Element("a", "b");
  }
  EXPECT_TRUE(small.text.empty()) << "an unfinished writer must not hand out a partial document";

  ChunkSink failing;
  // The first chunk is accepted and the second one throws, so the failure arrives in the middle of
  // the loop and has to reach the caller through Element.
  failing.failAt = 1;
  XmlWriter writer(failing);
  writer.StartElement("list");
  EXPECT_THROW(
      {
        for (int i = 0; i < 20000; ++i) writer.Element("value", std::to_string(i));
      },
      std::runtime_error);
}

// Builds the same random tree through XmlWriter and as a pugixml DOM.
class TwinBuilder {
 public:
  // Members are initialised in the order of their declaration, so sink_ has to stay declared
  // before writer_, which is built on it.
  explicit TwinBuilder(uint64_t seed) : state_(seed), writer_(sink_) {}

  void Build() {
    // The declaration is a node of the DOM here, with the same version and encoding that the
    // writer puts out.
    pugi::xml_node declaration = document_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    writer_.Declaration();
    Element(document_, 0);
    // Written is complete only after this call, as the writer may still hold output back.
    writer_.Finish();
  }

  std::string Written() const { return sink_.text; }

  std::string Saved() const {
    std::ostringstream out;
    // The raw format adds no indentation or line breaks, matching the writer's default layout.
    document_.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
  }

 private:
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    // The low bits of such a generator repeat after short periods, so the upper 31 bits are used.
    // The result lies between 0 and bound - 1, and bound must not be 0.
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }

  std::string Text() {
    // Whole characters, none that XML cannot carry, and no carriage return, which the two
    // deliberately write differently; a text of whitespace only is written as references (so
    // that it reads back), which pugixml does not do, so every text holds something else too.
    static const char* const kPool[] = {"a", "b", "c", " ", "x", "y", "z", "&", "<", ">", "\"", "'", "\t", "\n",
                                        "\x7F", "]", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::string text;
    // A quarter of the texts are empty outright. The others draw a length from 0 to 11 pool
    // entries, so they can be empty as well.
    const uint32_t length = Next(4) == 0 ? 0 : Next(12);
    for (uint32_t i = 0; i < length; ++i) text += kPool[Next(static_cast<uint32_t>(sizeof kPool / sizeof kPool[0]))];
    if (!text.empty() && text.find_first_not_of(" \t\n") == std::string::npos) text += "a";
    return text;
  }

  void Element(pugi::xml_node parent, int depth) {
    static const char* const kNames[] = {"DeviceSeries", "aModelInfoList", "ModelInfo", "value", "strName", "x"};
    const char* name = kNames[Next(6)];
    pugi::xml_node node = parent.append_child(name);
    // Down to depth 3 an element has up to four children, and at depth 4 none, which bounds the
    // recursion at five levels.
    const uint32_t children = depth < 4 ? Next(5) : 0;
    // Half of the childless elements take the one-call form, and the rest go through StartElement
    // and EndElement, so both ways are compared with the DOM.
    if (children == 0 && Next(2) == 0) {
      // A leaf written in one go.
      const std::string text = Text();
      // The writer gives <x/> for an empty text, so the DOM leaf gets no text node in that case.
      if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
      writer_.Element(name, text);
      return;
    }
    writer_.StartElement(name);
    const uint32_t attributes = Next(3);
    for (uint32_t i = 0; i < attributes; ++i) {
      // Numbering by index keeps the names unique within an element, as XML requires.
      const std::string attributeName = "a" + std::to_string(i);
      // The value is drawn once and given to both sides; a second draw would advance the generator
      // and make the trees differ.
      const std::string value = Text();
      node.append_attribute(attributeName.c_str()) = value.c_str();
      writer_.Attribute(attributeName, value);
    }
    for (uint32_t i = 0; i < children; ++i) Element(node, depth + 1);
    writer_.EndElement();
  }

  uint64_t state_;
  StringSink sink_;
  XmlWriter writer_;
  pugi::xml_document document_;
};

TEST(XmlWriter, WritesTheBytesPugixmlSavesForTheSameTree) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Each seed gets a new builder, since the document and the writer serve for one tree. The
    // assertion stops at the first seed that differs, and that seed rebuilds the tree.
    TwinBuilder twins(seed);
    twins.Build();
    ASSERT_EQ(twins.Written(), twins.Saved()) << "seed " << seed;
  }
}

// The indented layout: a line per element, two spaces a level, empty and text elements on one line,
// and nothing that a reader keeps as text: it reads back to the same tree as the compact form.
TEST(XmlWriter, IndentedLayoutPutsEachElementOnItsOwnLine) {
  const auto write = [](XmlWriter::Layout layout) {
    StringSink sink;
    XmlWriter writer(sink, layout);
    writer.Declaration();
    writer.StartElement("root");
    writer.Attribute("v", "1");
    writer.StartElement("list");
    writer.Element("a", "x y");
    // A single blank is written as a reference; left raw, a reader could not tell it from
    // indentation.
    writer.Element("b", " ");
    writer.StartElement("empty");
    writer.EndElement();
    writer.EndElement();
    writer.Element("c", "");
    writer.EndElement();
    writer.Finish();
    return sink.text;
  };
  const std::string indented = write(XmlWriter::Layout::kIndented);
  EXPECT_EQ(indented,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root v=\"1\">\n"
            "  <list>\n"
            "    <a>x y</a>\n"
            "    <b>&#32;</b>\n"
            "    <empty/>\n"
            "  </list>\n"
            "  <c/>\n"
            "</root>\n");
  const std::string compact = write(XmlWriter::Layout::kCompact);
  EXPECT_EQ(compact.find('\n'), std::string::npos);

  pugi::xml_document fromIndented, fromCompact;
  // Two documents that failed to load could still save alike, so both loads are asserted before
  // the results are compared.
  ASSERT_TRUE(fromIndented.load_string(indented.c_str()));
  ASSERT_TRUE(fromCompact.load_string(compact.c_str()));
  std::ostringstream a, b;
  // By default pugixml drops text made only of raw whitespace when loading, so the indentation
  // disappears while the referenced blank in b survives. Saving both trees raw then shows any
  // remaining difference.
  fromIndented.save(a, "", pugi::format_raw);
  fromCompact.save(b, "", pugi::format_raw);
  EXPECT_EQ(a.str(), b.str());
}

}  // namespace
