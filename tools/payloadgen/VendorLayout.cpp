/*
 * Turns a compact XML document into an indented one by parsing it to a tree of views, letting a
 * callback prune that tree, and writing it back out. Lay drives the steps in a fixed order:
 * declaration, root element, end check, reshape, write. Tags and text are copied as raw slices and
 * never unescaped, so escapes and attribute spelling come through unchanged. The views point into
 * the caller's text, which must outlive the tree; the returned string is its own copy.
 */
#include "VendorLayout.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace payloadgen {

namespace {

constexpr std::string_view kNewline = "\r\n";

// One element of the compact document, as views into its text.
struct Element {
  std::string_view startTag;  // "<name attributes>", or "<name attributes/>" when empty
  std::string_view name;
  std::string_view text;  // escaped, as written
  std::vector<Element> children;
  bool selfClosed = false;
};

// Recursive descent over one cursor, pos_, which moves forward past each piece once it is
// accepted. Declaration has to run before ReadElement, because the cursor starts on the "<?" when
// there is one.
class CompactParser {
 public:
  explicit CompactParser(std::string_view text) : text_(text) {}

  // The "<?...?>" declaration when the document starts with one, else an empty view.
  std::string_view Declaration() {
    if (text_.compare(0, 2, "<?") != 0) return {};
    const size_t end = text_.find("?>");
    if (end == std::string_view::npos) Fail("unterminated declaration");
    pos_ = end + 2;
    return text_.substr(0, pos_);
  }

  Element ReadElement() {
    if (pos_ >= text_.size() || text_[pos_] != '<' || text_.compare(pos_, 2, "</") == 0) Fail("element expected");
    // The start tag ends at the first '>' outside an attribute value.
    size_t end = pos_ + 1;
    // quote holds the open quote character, or 0 outside a value, so in <a b="x>y"> the first '>'
    // is skipped and the last one ends the tag.
    for (char quote = 0; end < text_.size() && (quote || text_[end] != '>'); ++end) {
      if (quote && text_[end] == quote) quote = 0;
      else if (!quote && (text_[end] == '"' || text_[end] == '\'')) quote = text_[end];
    }
    if (end >= text_.size()) Fail("unterminated start tag");
    Element element;
    element.startTag = text_.substr(pos_, end + 1 - pos_);
    // The search starts after '<' and its index less one is the name's length: in <ab c="1"> the
    // space is at 3, giving the two characters "ab".
    element.name = element.startTag.substr(1, element.startTag.find_first_of(" \t\r\n/>", 1) - 1);
    if (element.name.empty()) Fail("element without a name");
    pos_ = end + 1;
    if (element.startTag[element.startTag.size() - 2] == '/') {
      element.selfClosed = true;
      return element;
    }
    // Text is taken only directly after the start tag; whitespace counts as text too, so already
    // indented input is rejected below.
    if (pos_ < text_.size() && text_[pos_] != '<') {
      const size_t textEnd = std::min(text_.find('<', pos_), text_.size());
      element.text = text_.substr(pos_, textEnd - pos_);
      pos_ = textEnd;
    }
    // At the end of the input this comparison is still unequal, so an unclosed element ends in the
    // nested ReadElement failing with "element expected".
    while (text_.compare(pos_, 2, "</") != 0) {
      if (!element.text.empty()) Fail("text beside elements");
      element.children.push_back(ReadElement());
      if (pos_ < text_.size() && text_[pos_] != '<') Fail("text beside elements");
    }
    const size_t nameEnd = pos_ + 2 + element.name.size();
    // Checking for '>' straight after the name keeps </ab> from closing <a>.
    if (text_.compare(pos_ + 2, element.name.size(), element.name) != 0 || nameEnd >= text_.size() || text_[nameEnd] != '>') {
      Fail("end tag does not match");
    }
    pos_ = nameEnd + 1;
    return element;
  }

  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("not a compact XML document: ") + what + " at byte " + std::to_string(pos_));
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Each call writes its own indent and line end. The end tag gets an indent only after children,
// since otherwise it shares the line with the start tag; <a></a> stays in that form and is not
// shortened to <a/>.
void Write(const Element& element, size_t depth, std::string& out) {
  out.append(depth, '\t');
  out += element.startTag;
  if (!element.selfClosed) {
    if (!element.children.empty()) {
      out += kNewline;
      for (const Element& child : element.children) Write(child, depth + 1, out);
      out.append(depth, '\t');
    } else {
      out += element.text;
    }
    out += "</";
    out += element.name;
    out += '>';
  }
  out += kNewline;
}

// Parses the whole compact document, lets `reshape` change the root, and lays it out.
template <class Reshape>
std::string Lay(std::string_view compact, Reshape reshape) {
  CompactParser parser(compact);
  std::string out(parser.Declaration());
  if (!out.empty()) out += kNewline;
  Element root = parser.ReadElement();
  // pos_ must be exactly at the end, so even a trailing line break is refused.
  if (!parser.AtEnd()) throw std::runtime_error("not a compact XML document: text after the root element");
  reshape(root);
  Write(root, 0, out);
  return out;
}

// Leaves out the fields the delivered edition of the records does not have.
void LeaveOutLaterFields(Element& element) {
  std::vector<Element>& children = element.children;
  if (element.name == "ModelInfo") {
    const auto last = std::find_if(children.begin(), children.end(), [](const Element& e) { return e.name == "bHalfCutFeature"; });
    if (last == children.end()) throw std::runtime_error("ModelInfo without bHalfCutFeature");
    // Cuts by position, not by name: whatever follows bHalfCutFeature goes, so a field placed
    // after it is dropped as well.
    children.erase(last + 1, children.end());
  } else if (element.name == "MediaInfo") {
    children.erase(std::remove_if(children.begin(), children.end(), [](const Element& e) { return e.name == "nHalfCutForce"; }),
                   children.end());
  }
  // Recursing after the erase visits only the children that remain, at any depth.
  for (Element& child : children) LeaveOutLaterFields(child);
}

}  // namespace

std::string IndentLikeVendorTools(std::string_view compact) {
  return Lay(compact, [](Element&) {});
}

std::string DeliveredDeviceDescription(std::string_view compact) { return Lay(compact, LeaveOutLaterFields); }

}  // namespace payloadgen
