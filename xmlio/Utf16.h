// The one pair of conversions between UTF-8 (text in memory) and UTF-16 (the Win32 boundary).
#pragma once

#include <string>
#include <string_view>

namespace xmlio {

// UTF-16 form of a UTF-8 text. Invalid UTF-8 sequences become U+FFFD; the empty text gives "".
std::wstring Widen(std::string_view utf8);

// UTF-8 form of a UTF-16 text. Unpaired surrogates become U+FFFD; the empty text gives "".
std::string Narrow(std::wstring_view utf16);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF) to `out`.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace xmlio
