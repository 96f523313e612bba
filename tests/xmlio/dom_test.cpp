// The DOM provider and the element value codec: loading, node text, node paths, and each value
// kind read from and written as an element.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"

namespace {

using testsupport::TempFolder;

// A load failure is reported by EXPECT_TRUE and does not stop the caller, which then works on
// whatever the document holds. pugi nodes are handles into their document, so callers keep the
// result in a variable for as long as they use its nodes.
pugi::xml_document Parse(const std::string& text) {
  pugi::xml_document document;
  std::string error;
  EXPECT_TRUE(xmlio::LoadDocumentFromBuffer(text, document, error)) << error;
  return document;
}

// Lists the direct children in document order. Whatever is not an element is listed as "#text", so
// a comment or an instruction that survived loading would also show up in a comparison and fail
// it.
std::vector<std::string> ChildNames(pugi::xml_node node) {
  std::vector<std::string> names;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    names.push_back(child.type() == pugi::node_element ? child.name() : "#text");
  }
  return names;
}

// UTF-16 bytes of an ASCII-and-BMP text given as UTF-16 code units.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    // Each unit is split into two bytes: U+20AC gives high 0x20 and low 0xAC, written 20 AC in
    // big-endian order and AC 20 in little-endian order. No byte order mark is added here; the
    // caller puts it in front.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST(LoadDocument, ReadsUtf8AndUtf16WithByteOrderMarks) {
  TempFolder folder;
  const std::u16string text = u"<?xml version=\"1.0\"?><r><n>Gr\u00FC\u00DFe \u20AC</n></r>";
  // The literal is broken after \x9F because the next letter, e, is itself a hexadecimal digit and
  // would otherwise be taken into the escape.
  const std::string utf8 = "<?xml version=\"1.0\"?><r><n>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</n></r>";
  const std::string expected = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The same document in four byte forms, which must all read as the one expected UTF-8 text. The
  // name of a case is also the name of its file.
  const Case cases[] = {
      {"utf8", utf8},
      {"utf8-bom", "\xEF\xBB\xBF" + utf8},
      {"utf16le-bom", "\xFF\xFE" + Utf16Bytes(text, false)},
      {"utf16be-bom", "\xFE\xFF" + Utf16Bytes(text, true)},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    std::string error;
    ASSERT_TRUE(xmlio::LoadDocument(folder.Write(c.name, c.bytes), document, error)) << c.name << ": " << error;
    EXPECT_EQ(xmlio::ReadText(document.child("r").child("n")), expected) << c.name;
  }
}

TEST(LoadDocument, FailsWithAReasonAndAnEmptyDocument) {
  TempFolder folder;
  // Both are made before the cases run, and a failure to make them ends the test: without them the
  // two paths would be missing files and give another reason.
  ASSERT_EQ(::mkdir(folder.Path("folder.dsr").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(folder.Path("fifo.dsr").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;  // after "cannot load PATH: " or, for a fault in the text, "PATH:"
  };
  // The places count from 1 and point at the start of the fault. In the truncated document 1:12 is
  // where "<b" begins, after eleven characters; in the mismatched one 1:9 is the name just behind
  // "</"; in the two-line one 2:4 is the control character after "<a>".
  const Case cases[] = {
      {folder.Path("missing.dsr"), ": File was not found"},
      {folder.Write("empty.dsr", ""), "1:1: no element found"},
      {folder.Write("text.dsr", "plain text"), "1:1: syntax error"},
      {folder.Write("truncated.dsr", "<r><a>1</a><b"), "1:12: unclosed token"},
      {folder.Write("mismatch.dsr", "<r><a></b></r>"), "1:9: mismatched tag"},
      {folder.Write("two-lines.dsr", "<r>\n<a>\x01</a></r>"), "2:4: not well-formed (invalid token)"},
      {folder.Path("folder.dsr"), ": not a regular file"},
      {folder.Path("fifo.dsr"), ": not a regular file"},  // must not wait for a writer
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    // A child left over from earlier use: the check at the end of the loop shows that a failed
    // load empties the document rather than leaving old content in it.
    document.append_child("left");
    std::string error;
    EXPECT_FALSE(xmlio::LoadDocument(c.path, document, error)) << c.path;
    // The first character of the reason picks the form: ": File was not found" gives "cannot load
    // PATH: File was not found", while "1:1: no element found" gives "PATH:1:1: no element found".
    const std::string expected = c.reason[0] == ':' ? "cannot load " + c.path + c.reason : c.path + ":" + c.reason;
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test; the message may go on after the expected part.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    EXPECT_FALSE(document.first_child()) << c.path;
  }
}

TEST(LoadDocument, SaysWhatKindOfFailureStoppedIt) {
  // Only kNotWellFormed means the bytes are no XML document; the installer replaces nothing else unread.
  using xmlio::LoadFailure;
  struct Case {
    const char* what;
    std::string bytes;
    LoadFailure kind;
  };
  // A bad byte counts differently by encoding: 0xFF in a document that declares none is not
  // well-formed UTF-8, while 81 20 under a declared Shift_JIS is refused. The UTF-32 case gives
  // its length, a 4-byte mark and four characters of 4 bytes, because its zero bytes would
  // otherwise end the string.
  const Case cases[] = {
      {"a document", "<r/>", LoadFailure::kNone},
      {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x83\x7D</r>", LoadFailure::kNone},
      {"text", "plain text", LoadFailure::kNotWellFormed},
      {"unclosed", "<r><a></r>", LoadFailure::kNotWellFormed},
      {"bytes that are not UTF-8", "<r>\xFF</r>", LoadFailure::kNotWellFormed},
      {"an encoding nobody decodes", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>", LoadFailure::kRefused},
      {"bytes that are not Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x81\x20</r>", LoadFailure::kRefused},
      {"UTF-32", std::string("\xFF\xFE\0\0<\0\0\0r\0\0\0/\0\0\0>\0\0\0", 20), LoadFailure::kRefused},
      {"an entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", LoadFailure::kRefused},
      {"an external DTD", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", LoadFailure::kRefused},
      {"a declaration that is not the encoding", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r/>", LoadFailure::kRefused},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    std::string error;
    // Starts as a kind that no case expects, so a load that forgets to set it fails, including a
    // successful one, which must store kNone.
    LoadFailure kind = LoadFailure::kResource;
    EXPECT_EQ(xmlio::LoadDocumentFromBuffer(c.bytes, document, error, &kind), c.kind == LoadFailure::kNone) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what << ": " << error;
  }
}

TEST(LoadDocument, DropsWhitespaceTextCommentsAndInstructions) {
  const std::string indented =
      "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<?editor tabs=2?>\n<!DOCTYPE r>\n"
      "<r>\n  <a>1</a>\n  <!-- between -->\n  <b> x </b>\n  <?pi?>\n  <c/>\n</r>\n<!-- after -->\n";
  const pugi::xml_document document = Parse(indented);
  // The XML declaration, the comments, the instruction and the DOCTYPE around the root leave no
  // node of their own, so the root is the sole child of the document.
  EXPECT_EQ(ChildNames(document), std::vector<std::string>{"r"});
  EXPECT_EQ(ChildNames(document.child("r")), (std::vector<std::string>{"a", "b", "c"}));
  // Text with more than blanks keeps its blanks.
  EXPECT_EQ(xmlio::ReadText(document.child("r").child("b")), " x ");
  // The same content without indentation must give the same children, so code that walks children
  // by position does not depend on the layout of the file.
  const pugi::xml_document compact = Parse("<r><a>1</a><b> x </b><c/></r>");
  EXPECT_EQ(ChildNames(compact.child("r")), ChildNames(document.child("r")));
}

TEST(NodeText, ConcatenatesTheTextOfAllDescendants) {
  // In "mixed" the pieces are joined in document order, x, y, z, w and then the CDATA text, while
  // the comment adds nothing. The carriage return in "refs" survives because it is written as a
  // character reference, which XML's line-end normalization leaves alone.
  const pugi::xml_document document =
      Parse("<r><one>plain</one><empty/><mixed>x<b>y<i>z</i></b>w<!--c--><![CDATA[<v>]]></mixed>"
            "<cdata><![CDATA[a&b]]></cdata><refs>&lt;&amp;&gt;&#13;&#x20AC;</refs></r>");
  const pugi::xml_node root = document.child("r");
  struct Case {
    const char* element;
    std::string text;
  };
  const Case cases[] = {{"one", "plain"},
                        {"empty", ""},
                        {"mixed", "xyzw<v>"},
                        {"cdata", "a&b"},
                        {"refs", "<&>\r\xE2\x82\xAC"}};
  for (const Case& c : cases) {
    std::string scratch;
    EXPECT_EQ(xmlio::NodeText(root.child(c.element), scratch), c.text) << c.element;
  }
  std::string scratch;
  // A text node gives its own text, and an absent node gives an empty one without throwing, unlike
  // the Read functions, which reject it.
  EXPECT_EQ(xmlio::NodeText(root.child("mixed").first_child(), scratch), "x");
  EXPECT_EQ(xmlio::NodeText(pugi::xml_node(), scratch), "");
}

TEST(DescribeNode, GivesAPathWithPositionsOnlyWhereNamesRepeat) {
  const pugi::xml_document document = Parse(
      "<DeviceSeries><aMediaInfoList><MediaInfo/><MediaInfo><n>t<b/></n></MediaInfo><Other/></aMediaInfoList></DeviceSeries>");
  const pugi::xml_node list = document.child("DeviceSeries").child("aMediaInfoList");
  // The sibling after the first MediaInfo is the second one, whose path must carry [2].
  const pugi::xml_node second = list.first_child().next_sibling();
  EXPECT_EQ(xmlio::DescribeNode(list), "/DeviceSeries/aMediaInfoList");
  // Positions count from 1 among siblings of the same name. Other is the third child of the list,
  // yet gets no number because its name occurs once.
  EXPECT_EQ(xmlio::DescribeNode(list.first_child()), "/DeviceSeries/aMediaInfoList/MediaInfo[1]");
  EXPECT_EQ(xmlio::DescribeNode(second), "/DeviceSeries/aMediaInfoList/MediaInfo[2]");
  EXPECT_EQ(xmlio::DescribeNode(list.child("Other")), "/DeviceSeries/aMediaInfoList/Other");
  EXPECT_EQ(xmlio::DescribeNode(second.child("n").first_child()), "/DeviceSeries/aMediaInfoList/MediaInfo[2]/n/text()");
  EXPECT_EQ(xmlio::DescribeNode(document), "/");
}

TEST(ChildCursor, NamesTheMissingFieldAndItsPlace) {
  const pugi::xml_document document = Parse("<r><a/><a><x>1</x></a></r>");
  // The last child is the second "a", which holds a single element, so the cursor has one element
  // to give before it runs out.
  xmlio::ChildCursor cursor(document.child("r").last_child());
  // The cursor goes by position: asked for "first", it hands over the next element, x, without
  // comparing names. The name serves the error message.
  EXPECT_STREQ(cursor.Take("first").name(), "x");
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_FALSE(cursor.TakeIfAny());
  try {
    // One element has been taken, so the missing one is reported as child 2, under the name asked
    // for here and with the path of the parent.
    cursor.Take("second");
    FAIL() << "no error";
  } catch (const xmlio::MissingNodeError& error) {
    EXPECT_STREQ(error.what(), "missing element second (child 2) in /r/a[2]");
    EXPECT_EQ(error.code(), xmlio::kMissingNodeCode);
  }
}

TEST(ElementValues, ReadersRejectAnAbsentNode) {
  const pugi::xml_node none;
  xmlio::LocalizedString texts;
  // Lambdas without captures convert to plain function pointers, which lets readers with different
  // results and arguments share one list.
  const std::vector<void (*)(pugi::xml_node)> readers = {
      [](pugi::xml_node n) { xmlio::ReadText(n); },
      [](pugi::xml_node n) { xmlio::ReadInteger(n); },
      [](pugi::xml_node n) { xmlio::ReadReal(n); },
      [](pugi::xml_node n) { xmlio::ReadBoolean(n); },
      [](pugi::xml_node n) { xmlio::ReadEscapedText(n); },
      [](pugi::xml_node n) { xmlio::ReadIntegerAttribute(n, "a"); },
      [](pugi::xml_node n) {
        xmlio::LocalizedString value;
        xmlio::ReadLocalizedString(n, value);
      },
  };
  for (const auto reader : readers) {
    try {
      reader(none);
      // Records the failure without leaving the test, so the remaining readers are still tried.
      ADD_FAILURE() << "an absent node was read";
    } catch (const xmlio::DomError& error) {
      // The constant does not fit a signed 32-bit integer as written; the cast gives the negative
      // value, -2147467261, that the error code holds.
      EXPECT_EQ(error.code(), static_cast<int32_t>(0x80004003u));
    }
  }
}

TEST(ElementValues, ReadScalarsLeniently) {
  const pugi::xml_document document = Parse(
      "<r><i1>12abc</i1><i2>abc</i2><i3> -7</i3><i4/><f1>2.5e1x</f1><f2>,5</f2><b1>true</b1><b2>True</b2><b3>1</b3>"
      "<b4> true</b4><t>a &amp; b</t><e>\\x1BE\\x00z</e></r>");
  const pugi::xml_node r = document.child("r");
  // Numbers are read from the front as far as they go: "12abc" gives 12, a leading blank is
  // skipped, and text with no number at its start, or no text, gives 0.
  EXPECT_EQ(xmlio::ReadInteger(r.child("i1")), 12);
  EXPECT_EQ(xmlio::ReadInteger(r.child("i2")), 0);
  EXPECT_EQ(xmlio::ReadInteger(r.child("i3")), -7);
  EXPECT_EQ(xmlio::ReadInteger(r.child("i4")), 0);
  // The exponent is honoured and the rest dropped: 2.5e1 is 25. A comma is no decimal point, so
  // ",5" below gives 0.
  EXPECT_EQ(xmlio::ReadReal(r.child("f1")), 25.0);
  EXPECT_EQ(xmlio::ReadReal(r.child("f2")), 0.0);
  EXPECT_TRUE(xmlio::ReadBoolean(r.child("b1")));
  // Just the exact text "true" counts: another case, a 1, a leading blank and an empty element all
  // read as false.
  for (const char* name : {"b2", "b3", "b4", "i4"}) EXPECT_FALSE(xmlio::ReadBoolean(r.child(name))) << name;
  EXPECT_EQ(xmlio::ReadText(r.child("t")), "a & b");
  // An escape takes exactly two hexadecimal digits, so the E after \x1B stays a letter. The length
  // 4 is given because the expected text holds a zero byte.
  EXPECT_EQ(xmlio::ReadEscapedText(r.child("e")), std::string("\x1B" "E\0z", 4));
}

TEST(ElementValues, EscapeErrorsNameTheElement) {
  const pugi::xml_document document = Parse("<r><s>ok</s><s>\\x4</s></r>");
  try {
    xmlio::ReadEscapedText(document.child("r").last_child());
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // The escape "\x4" lacks its second digit. The path has [2] because the element has an earlier
    // sibling of the same name.
    EXPECT_STREQ(error.what(), "decodeEscapedString(): invalid source string in /r/s[2]");
  }
}

TEST(ElementValues, IntegerAttributeIsMinusOneWhenAbsent) {
  const pugi::xml_document document =
      Parse("<r><a position=\"1\"/><b/><c other=\"3\"/><d position=\"12abc\"/><e position=\"-5\"/><f position=\"\"/></r>");
  struct Case {
    const char* element;
    int32_t expected;
  };
  // An absent attribute gives -1, but one that is present and empty gives 0, like an empty integer
  // element. A caller cannot tell an absent attribute from a written -1.
  const Case cases[] = {{"a", 1}, {"b", -1}, {"c", -1}, {"d", 12}, {"e", -5}, {"f", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(xmlio::ReadIntegerAttribute(document.child("r").child(c.element), "position"), c.expected) << c.element;
  }
}

TEST(LocalizedString, LanguageNamesAreFixed) {
  const char* const expected[] = {"English", "Chinese_Simplified", "Chinese_Traditional", "French", "German",
                                  "Italian", "Japanese",           "Korean",              "Portuguese", "Spanish",
                                  "Russian", "Turkish",            "Arabic"};
  // The order matters as much as the names: the index is the place of a language in a
  // LocalizedString, and the tests below rely on German being 4 and Arabic 12. Indexes outside 0
  // to 12 give null.
  for (int i = 0; i < xmlio::kLanguageCount; ++i) EXPECT_STREQ(xmlio::LanguageName(i), expected[i]);
  EXPECT_EQ(xmlio::LanguageName(-1), nullptr);
  EXPECT_EQ(xmlio::LanguageName(13), nullptr);
}

// Runs one writer function on its own XmlWriter and returns the text, read from the sink after
// Finish.
std::string Written(void (*write)(xmlio::XmlWriter&, const xmlio::LocalizedString&), const xmlio::LocalizedString& value) {
  xmlio::StringSink sink;
  xmlio::XmlWriter writer(sink);
  write(writer, value);
  writer.Finish();
  return sink.text;
}

TEST(LocalizedString, WritesThirteenChildrenFillingEmptyOnesWithEnglish) {
  const auto write = [](xmlio::XmlWriter& writer, const xmlio::LocalizedString& value) {
    xmlio::WriteLocalizedString(writer, "strName", value);
  };
  xmlio::LocalizedString value;
  std::string expected = "<strName>";
  // With English empty too there is nothing to fill in, so each language is still written, as an
  // empty element.
  for (int i = 0; i < xmlio::kLanguageCount; ++i) expected += std::string("<") + xmlio::LanguageName(i) + "/>";
  EXPECT_EQ(Written(write, value), expected + "</strName>");

  value[0] = "Vinyl";
  value[4] = "Folie";
  expected = "<strName>";
  for (int i = 0; i < xmlio::kLanguageCount; ++i) {
    const std::string name = xmlio::LanguageName(i);
    // German keeps its own text; English and the eleven languages left empty are written as
    // "Vinyl".
    expected += "<" + name + ">" + (i == 4 ? "Folie" : "Vinyl") + "</" + name + ">";
  }
  EXPECT_EQ(Written(write, value), expected + "</strName>");

  // Only English set: read back, every language holds it.
  xmlio::LocalizedString english;
  // The ampersand also checks that filled-in texts are escaped on writing and restored on reading.
  // The filling is part of the written document, so a language that was empty comes back holding
  // the English text.
  english[0] = "A&B";
  const pugi::xml_document document = Parse(Written(write, english));
  xmlio::LocalizedString read;
  xmlio::ReadLocalizedString(document.first_child(), read);
  for (const std::string& text : read) EXPECT_EQ(text, "A&B");
}

TEST(LocalizedString, ReadsOnlyTheLanguagesItNames) {
  xmlio::LocalizedString initial;
  // Each language starts with a different text, so a value that is cleared or stored under the
  // wrong index shows up in the comparison.
  for (int i = 0; i < xmlio::kLanguageCount; ++i) initial[static_cast<size_t>(i)] = "before" + std::to_string(i);
  struct Case {
    const char* xml;
    std::vector<std::pair<int, std::string>> changes;
  };
  // Names match by exact case, so "english" is skipped like an unknown language or loose text. An
  // empty Arabic element clears its value, whereas a missing one leaves it alone. When a language
  // repeats, the last one wins, and the order of the elements does not matter.
  const Case cases[] = {
      {"<s><German>Papier</German></s>", {{4, "Papier"}}},
      {"<s><english>x</english><Klingon>y</Klingon>text<Arabic/></s>", {{12, ""}}},
      {"<s><Japanese>first</Japanese><French>f</French><Japanese>second</Japanese></s>", {{6, "second"}, {3, "f"}}},
      {"<s/>", {}},
  };
  for (const Case& c : cases) {
    xmlio::LocalizedString value = initial;
    xmlio::LocalizedString expected = initial;
    for (const auto& [index, text] : c.changes) expected[static_cast<size_t>(index)] = text;
    const pugi::xml_document document = Parse(c.xml);
    xmlio::ReadLocalizedString(document.first_child(), value);
    EXPECT_EQ(value, expected) << c.xml;
  }
}

TEST(ElementValues, WritersGiveOneElementEach) {
  xmlio::StringSink sink;
  xmlio::XmlWriter writer(sink);
  writer.StartElement("r");
  // Attributes belong to the start tag, so this comes after StartElement and before the first
  // child is written.
  xmlio::WriteIntegerAttribute(writer, "position", -3);
  xmlio::WriteText(writer, "t", "a<b");
  xmlio::WriteText(writer, "empty", "");
  xmlio::WriteInteger(writer, "i", -2147483648LL);
  // Reals get three decimals unless told otherwise: 0.0005 rounds up to 0.001, and -0.0001 rounds
  // to zero but keeps its sign.
  xmlio::WriteReal(writer, "f", 0.0005);
  xmlio::WriteReal(writer, "g", -0.0001);
  xmlio::WriteReal(writer, "h", 305);
  // The last argument is the number of decimals. With 400, the result is "1.", a 5 and 399 zeros,
  // far longer than an ordinary number, and must not be cut.
  xmlio::WriteReal(writer, "wide", 1.5, 400);
  xmlio::WriteBoolean(writer, "b", true);
  xmlio::WriteBoolean(writer, "c", false);
  // The zero byte needs the explicit length. In escaped text "<" becomes \x3C, whereas WriteText
  // above writes it as an XML entity.
  xmlio::WriteEscapedText(writer, "e", std::string("\x1B" "E\0<", 4));
  writer.EndElement();
  writer.Finish();
  EXPECT_EQ(sink.text,
            "<r position=\"-3\"><t>a&lt;b</t><empty/><i>-2147483648</i><f>0.001</f><g>-0.000</g><h>305.000</h>"
            "<wide>1." + std::string(1, '5') + std::string(399, '0') +
                "</wide><b>true</b><c>false</c><e>\\x1BE\\x00\\x3C</e></r>");
}

}  // namespace
