#include "Spares.h"

#include <cstdio>

#ifndef HOLVASTRIN_VERSION_MAJOR
#error "the core library passes the version numbers to everything that links it"
#endif

namespace hv {

namespace {
constexpr uint32_t PackHalves(uint32_t high, uint32_t low) { return (high & 0xFFFFu) << 16 | (low & 0xFFFFu); }
int16_t HighHalf(uint32_t word) { return static_cast<int16_t>(word >> 16); }
int16_t LowHalf(uint32_t word) { return static_cast<int16_t>(word & 0xFFFFu); }

// For a digit d, the digit sum of 2 x d.
constexpr int CheckDigitTable[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
}  // namespace

TFileVersion ReadFileVersion()
{
    return {PackHalves(HOLVASTRIN_VERSION_MAJOR, HOLVASTRIN_VERSION_MINOR),
            PackHalves(HOLVASTRIN_VERSION_RELEASE, HOLVASTRIN_VERSION_BUILD)};
}

std::string FormatVersionText(const TFileVersion& version)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%.4d", HighHalf(version.MostSignificant), LowHalf(version.MostSignificant),
                  HighHalf(version.LeastSignificant), LowHalf(version.LeastSignificant));
    return buf;
}

std::string GetVersionText() { return FormatVersionText(ReadFileVersion()); }

int16_t GetBuildNumber() { return LowHalf(ReadFileVersion().LeastSignificant); }

int32_t SetCheckDigit(int32_t n)
{
    // A negative number (never typed, but a field can hold one) is the negative of its magnitude's
    // wagon number; 64 bits hold the magnitude of the lowest number and the sum of the largest.
    const bool negative = n < 0;
    const int64_t magnitude = negative ? -static_cast<int64_t>(n) : n;
    int sum = 0;
    int64_t rest = magnitude / 10;
    for (int i = 1; i <= 7; ++i, rest /= 10) {
        const int digit = static_cast<int>(rest % 10);
        sum += i % 2 == 1 ? CheckDigitTable[digit] : digit;
    }
    const int check = (10 - sum % 10) % 10;
    // Digits beyond the eighth take no part in the sum but stay in the number, which wraps like
    // the 32-bit field it is stored in.
    const int64_t result = magnitude / 10 * 10 + check;
    return static_cast<int32_t>(static_cast<uint32_t>(negative ? -result : result));
}

int32_t AppendCheckDigit(int32_t n)
{
    return SetCheckDigit(static_cast<int32_t>(static_cast<uint32_t>(n) * 10u));
}

std::string FormatNumber8(int32_t n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.8d", n);
    return buf;
}

}  // namespace hv
