// Decoding by iconv (glibc's converter on Linux).
#include <errno.h>
#include <iconv.h>

#include <new>

#include "xmlio/Charsets.h"

namespace xmlio {

SystemDecoder::SystemDecoder(const Charset& charset) : charset_(charset) {
  if (!charset.converter) return;
  const iconv_t converter = iconv_open("UTF-8", charset.converter);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return;
  }
  handle_ = converter;
  available_ = true;
}

SystemDecoder::~SystemDecoder() {
  if (available_) iconv_close(static_cast<iconv_t>(handle_));
}

Decoding SystemDecoder::Decode(const char* bytes, size_t size, std::string& out, size_t& invalidAt) {
  if (!available_) return Decoding::kNoDecoder;
  const auto converter = static_cast<iconv_t>(handle_);
  // Each call starts in the converter's initial state.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = size;
  const size_t start = out.size();
  // Most documents are mostly ASCII: room for the input's size, grown when that is not enough.
  out.resize(start + size + size / 2 + 16);
  size_t written = start;
  while (inLeft > 0) {
    char* to = &out[written];
    size_t toLeft = out.size() - written;
    const size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
    written = out.size() - toLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() + out.size() / 2 + 16);
      continue;
    }
    // EILSEQ: a sequence that is not a character; EINVAL: the input ends inside a character.
    out.resize(written);
    invalidAt = size - inLeft;
    return Decoding::kInvalid;
  }
  out.resize(written);
  return Decoding::kDecoded;
}

}  // namespace xmlio
