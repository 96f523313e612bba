// Decoding by the code-page conversion of Windows (MultiByteToWideChar), as a Windows XML parser does.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "xmlio/Charsets.h"
#include "xmlio/Utf16.h"

namespace xmlio {
namespace {

// Bytes converted per call; a piece ends after a line feed where it can. A line feed is one byte in
// every code page of the table and never part of a longer character, so a piece never splits one.
constexpr size_t kPiece = size_t{1} << 20;

// The UTF-16 of `size` bytes, or false when they do not all decode.
bool Convert(unsigned codePage, const char* bytes, size_t size, std::wstring& wide) {
  wide.clear();
  if (size == 0) return true;
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), &wide[0], length) == length;
}

// Where the piece from `start` ends: after the last line feed within kPiece bytes, else after the
// next one, else at the end.
size_t PieceEnd(const char* bytes, size_t size, size_t start) {
  if (size - start <= kPiece) return size;
  for (size_t at = start + kPiece; at > start; --at) {
    if (bytes[at - 1] == '\n') return at;
  }
  const void* feed = std::memchr(bytes + start + kPiece, '\n', size - start - kPiece);
  return feed ? static_cast<size_t>(static_cast<const char*>(feed) - bytes) + 1 : size;
}

}  // namespace

SystemDecoder::SystemDecoder(const Charset& charset)
    : charset_(charset), available_(charset.codePage != 0 && IsValidCodePage(charset.codePage)) {}

SystemDecoder::~SystemDecoder() = default;

Decoding SystemDecoder::Decode(const char* bytes, size_t size, std::string& out, size_t& invalidAt) {
  if (!available_) return Decoding::kNoDecoder;
  out.reserve(out.size() + size + size / 2);
  std::wstring wide;
  for (size_t start = 0; start < size;) {
    size_t end = PieceEnd(bytes, size, start);
    if (end - start > static_cast<size_t>(INT_MAX)) return Decoding::kNoDecoder;
    if (Convert(charset_.codePage, bytes + start, end - start, wide)) {
      out += Narrow(wide);
      start = end;
      continue;
    }
    // The piece holds a byte that does not decode: find it character by character (a character is
    // at most four bytes long, in GB18030), keeping what comes before it.
    size_t at = start;
    while (at < end) {
      size_t length = 1;
      while (length <= 4 && at + length <= end && !Convert(charset_.codePage, bytes + at, length, wide)) ++length;
      if (length > 4 || at + length > end) break;
      out += Narrow(wide);
      at += length;
    }
    invalidAt = at;
    return Decoding::kInvalid;
  }
  return Decoding::kDecoded;
}

}  // namespace xmlio
