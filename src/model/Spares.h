#pragma once

#include <cstdint>
#include <string>

// The program's version and the check digit of eight-digit wagon numbers.

// The file version as two words: major and minor in the most significant one, release and build
// in the least significant one (each the high and the low half).
struct TFileVersion {
    uint32_t MostSignificant = 0;
    uint32_t LeastSignificant = 0;
};

namespace hv {

// The version this program was built as (from the build's version numbers).
TFileVersion ReadFileVersion();
// "major.minor.release.bbbb", every part a signed 16-bit number, the build padded to four digits.
std::string FormatVersionText(const TFileVersion& version);
std::string GetVersionText();
// The build number a simulation file must carry to be opened.
int16_t GetBuildNumber();

// N with its last digit replaced by the Luhn check digit of the seven digits before it.
int32_t SetCheckDigit(int32_t n);
// The eight-digit wagon number of a seven-digit number.
int32_t AppendCheckDigit(int32_t n);
// N in decimal, padded with zeros to eight digits.
std::string FormatNumber8(int32_t n);

}  // namespace hv
