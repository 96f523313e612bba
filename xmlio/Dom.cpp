#include "xmlio/Dom.h"

#include <cstring>
#include <vector>

#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

// Whitespace-only text is not kept (parse_ws_pcdata is off); comments, processing instructions and
// the declaration are not nodes, so positional readers see elements and real text only.
constexpr unsigned kParseOptions = pugi::parse_default;

void AppendDescendantText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendDescendantText(child, out);
    }
  }
}

std::string ParseFailure(const pugi::xml_parse_result& result) {
  std::string message = result.description();
  if (result.status != pugi::status_file_not_found && result.status != pugi::status_io_error &&
      result.status != pugi::status_out_of_memory) {
    message += " at byte " + std::to_string(result.offset);
  }
  return message;
}

}  // namespace

bool LoadDocument(const std::string& path, pugi::xml_document& document, std::string& error) {
#ifdef _WIN32
  const pugi::xml_parse_result result = document.load_file(Widen(path).c_str(), kParseOptions, pugi::encoding_auto);
#else
  const pugi::xml_parse_result result = document.load_file(path.c_str(), kParseOptions, pugi::encoding_auto);
#endif
  if (result) return true;
  error = "cannot load " + path + ": " + ParseFailure(result);
  document.reset();
  return false;
}

bool LoadDocumentFromBuffer(std::string_view contents, pugi::xml_document& document, std::string& error) {
  const pugi::xml_parse_result result =
      document.load_buffer(contents.data(), contents.size(), kParseOptions, pugi::encoding_auto);
  if (result) return true;
  error = "cannot parse document: " + ParseFailure(result);
  document.reset();
  return false;
}

std::string_view NodeText(pugi::xml_node node, std::string& scratch) {
  if (node.type() != pugi::node_element) return node.value();
  const pugi::xml_node first = node.first_child();
  if (!first) return {};
  // The common case, an element holding one text node, needs no copy.
  if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
    return first.value();
  }
  scratch.clear();
  AppendDescendantText(node, scratch);
  return scratch;
}

std::string DescribeNode(pugi::xml_node node) {
  std::vector<std::string> steps;
  for (; node && node.type() != pugi::node_document; node = node.parent()) {
    if (node.type() != pugi::node_element) {
      steps.push_back("text()");
      continue;
    }
    int position = 1;
    for (pugi::xml_node sibling = node.previous_sibling(); sibling; sibling = sibling.previous_sibling()) {
      if (sibling.type() == pugi::node_element && std::strcmp(sibling.name(), node.name()) == 0) ++position;
    }
    bool unique = position == 1;
    for (pugi::xml_node sibling = node.next_sibling(); unique && sibling; sibling = sibling.next_sibling()) {
      if (sibling.type() == pugi::node_element && std::strcmp(sibling.name(), node.name()) == 0) unique = false;
    }
    steps.push_back(unique ? std::string(node.name()) : std::string(node.name()) + "[" + std::to_string(position) + "]");
  }
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/" + *it;
  return path.empty() ? "/" : path;
}

pugi::xml_node ChildCursor::Take(const char* what) {
  const pugi::xml_node node = next_;
  if (!node) {
    throw MissingNodeError("missing element " + std::string(what) + " (child " + std::to_string(taken_ + 1) +
                           ") in " + DescribeNode(parent_));
  }
  next_ = node.next_sibling();
  ++taken_;
  return node;
}

}  // namespace xmlio
