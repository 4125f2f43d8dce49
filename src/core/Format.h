#pragma once

#include <cstdint>
#include <string>

namespace hv {

// Integer text of the document: decimal, negative with "-", or hexadecimal behind "$".
// False when the whole text is not such a number (the caller then takes its default).
bool ParseInteger(const std::string& text, int64_t& value);
// "true"/"false" in any letter case, or an integer (non-zero is true); false when neither.
bool ParseBoolean(const std::string& text, bool& value);

// "$" and at least `digits` upper-case hexadecimal digits ("$%.8X", "$%.6X").
std::string FormatHex(uint32_t value, int digits);

}  // namespace hv
