/*
 * Reads integers and booleans from document text and writes hexadecimal, with success reported by
 * the return value and ParseBoolean falling back on ParseInteger for numbers.
 */
#include "Format.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace hv {

bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '$') {
        ++first;
        if (first == last)
            return false;
        uint64_t u = 0;
        auto [ptr, ec] = std::from_chars(first, last, u, 16);
        // Nine significant digits are refused, not cut to 32 bits.
        if (ec != std::errc() || ptr != last || u > 0xFFFFFFFFull)
            return false;
        // Hexadecimal text is a 32-bit pattern: $FFFFFFFF is -1 in a signed field.
        value = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    }
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // Decimal text has the full 64-bit range, so 4294967295 stays positive. "12x" returns false,
    // though value is then already 12.
    return ec == std::errc() && ptr == last;
}

bool ParseBoolean(const std::string& text, bool& value)
{
    std::string lower;
    lower.reserve(text.size());
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") {
        value = true;
        return true;
    }
    if (lower == "false") {
        value = false;
        return true;
    }
    int64_t n = 0;
    if (ParseInteger(text, n)) {
        value = n != 0;
        return true;
    }
    return false;
}

std::string FormatHex(uint32_t value, int digits)
{
    char buf[16];
    // The precision is a minimum: 0xFF with 6 digits gives "$0000FF", and longer values are not
    // shortened.
    std::snprintf(buf, sizeof buf, "$%.*X", digits, value);
    return buf;
}

}  // namespace hv
