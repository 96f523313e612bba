#include "xmlio/Dom.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Reads the whole of a regular file into a block from pugixml's allocator, which the document then
// owns. Anything else (a folder, a pipe, a device) is refused before it is read: a pipe without a
// writer would block, and a folder reports sizes that are no file's.
bool ReadRegularFile(const std::string& path, char*& contents, size_t& size, std::string& reason) {
  contents = nullptr;
  size = 0;
#ifdef _WIN32
  FILE* file = _wfopen(Widen(path).c_str(), L"rb");
  if (!file) {
    reason = errno == ENOENT ? "File was not found" : std::strerror(errno);
    return false;
  }
  struct _stat64 status;
  const bool regular = _fstat64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = errno == ENOENT ? "File was not found" : std::strerror(errno);
    return false;
  }
  struct stat status;
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
#endif
  bool ok = regular;
  if (!regular) reason = "not a regular file";
  const auto expected = regular ? static_cast<unsigned long long>(status.st_size) : 0;
  if (ok && expected > std::numeric_limits<size_t>::max() - 1) {
    reason = "Could not allocate memory";
    ok = false;
  }
  if (ok) {
    contents = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<size_t>(expected) + 1));
    if (!contents) {
      reason = "Could not allocate memory";
      ok = false;
    }
  }
  // The size is read once; a file that shrinks meanwhile gives what is left, one that grows its
  // first `expected` bytes.
  while (ok && size < expected) {
#ifdef _WIN32
    const size_t got = std::fread(contents + size, 1, static_cast<size_t>(expected) - size, file);
    if (got == 0 && std::ferror(file)) {
      reason = "Error reading from file/stream";
      ok = false;
    }
#else
    const ssize_t got = ::read(fd, contents + size, static_cast<size_t>(expected) - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::string("Error reading from file/stream: ") + std::strerror(errno);
      ok = false;
    }
#endif
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
#ifdef _WIN32
  std::fclose(file);
#else
  ::close(fd);
#endif
  if (!ok && contents) {
    pugi::get_memory_deallocation_function()(contents);
    contents = nullptr;
  }
  return ok;
}

}  // namespace

bool LoadDocument(const std::string& path, pugi::xml_document& document, std::string& error) {
  document.reset();
  char* contents = nullptr;
  size_t size = 0;
  std::string reason;
  if (!ReadRegularFile(path, contents, size, reason)) {
    error = "cannot load " + path + ": " + reason;
    return false;
  }
  // The document takes the block over, whether the parse succeeds or not.
  const pugi::xml_parse_result result = document.load_buffer_inplace_own(contents, size, kParseOptions, pugi::encoding_auto);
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
