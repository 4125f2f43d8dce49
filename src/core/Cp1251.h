#pragma once

#include <string>
#include <string_view>

namespace hv {

// The program keeps text as UTF-8; code page 1251 exists only at byte edges (the container's symbols,
// the administrator number's digest input, exported text).
std::string Cp1251ToUtf8(std::string_view bytes);
// A character that code page 1251 cannot hold becomes "?"; malformed UTF-8 bytes do too.
std::string Utf8ToCp1251(std::string_view text);

constexpr char32_t InvalidCodePoint = 0xFFFD;
// The code point that starts at byte i, advancing i past it; a malformed byte gives
// InvalidCodePoint and advances by one.
char32_t DecodeUtf8(std::string_view text, size_t& i);

// The UTF-8 encoding of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace hv
