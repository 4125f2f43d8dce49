/*
 * Checks the version text, the check digit of wagon numbers and the fixed lookup tables.
 * AppendCheckDigit turns seven digits into eight, SetCheckDigit recomputes the last digit of a
 * number that already has one, and FormatNumber8 prints the result padded with zeros. The table
 * cases also probe indexes just outside the valid range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/Constants.h"
#include "model/Signal.h"
#include "model/Spares.h"

TEST(Spares, VersionOfThisBuild)
{
    // Both lines carry the build number, as 0164 and as 164, so they have to change together.
    EXPECT_EQ(hv::GetVersionText(), "1.0.0.0164");
    EXPECT_EQ(hv::GetBuildNumber(), 164);
}

// Each 32-bit word holds two parts, high half first: $00020003 gives 2.3 and $00040005 gives
// 4.0005. A half of $FFFF prints as -1, and in the padded last part the sign comes before the
// zeros.
TEST(Spares, VersionTextTakesEveryHalfAsSigned16Bits)
{
    struct Case {
        uint32_t ms, ls;
        const char* text;
    };
    const Case cases[] = {
        {0x00010000u, 0x000000A4u, "1.0.0.0164"},
        {0x00020003u, 0x00040005u, "2.3.4.0005"},
        {0x00010000u, 0x00003039u, "1.0.0.12345"},   // padded, never cut
        {0xFFFF0002u, 0x0003FFFFu, "-1.2.3.-0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hv::FormatVersionText({c.ms, c.ls}), c.text) << c.text;
}

TEST(Spares, CheckDigitOfWagonNumbers)
{
    // Worked by hand: odd places from the right count the digit sum of twice the digit.
    struct Case {
        int32_t sevenDigits;
        int32_t wagonNumber;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "00000000"},
        {1234567, 12345674, "12345674"},
        {5234567, 52345675, "52345675"},
        {9999999, 99999997, "99999997"},
        {1000000, 10000008, "10000008"},
        {1, 18, "00000018"},
        {19, 190, "00000190"},   // a sum of 10 gives the check digit 0, not 10
    };
    for (const Case& c : cases) {
        // For 1234567, from the right: 14 gives 5, then 6, 10 gives 1, then 4, 6, 2 and 2, in all
        // 26. Reaching 30 takes 4 more, hence 12345674.
        const int32_t n = hv::AppendCheckDigit(c.sevenDigits);
        EXPECT_EQ(n, c.wagonNumber) << c.sevenDigits;
        EXPECT_EQ(hv::FormatNumber8(n), c.text) << c.sevenDigits;
    }
}

// The old last digit does not enter the sum, so all ten variants end in 4. For 912345670 the sum
// stays 26; counting the 9 as well would make 35 and a check digit of 5.
TEST(Spares, SetCheckDigitReplacesOnlyTheLastDigit)
{
    for (int32_t last = 0; last <= 9; ++last)
        EXPECT_EQ(hv::SetCheckDigit(12345670 + last), 12345674) << last;
    // A ninth digit takes no part in the sum but stays in the number.
    EXPECT_EQ(hv::SetCheckDigit(912345670), 912345674);
    // Eight digits is a minimum width, so nine are printed uncut.
    EXPECT_EQ(hv::FormatNumber8(912345674), "912345674");
}

TEST(Spares, NegativeNumberGetsTheCheckDigitOfItsMagnitude)
{
    EXPECT_EQ(hv::SetCheckDigit(-12345670), -12345674);
    // Dropping the last digit of -1 leaves 0, whose check digit is 0, so no sign remains.
    EXPECT_EQ(hv::SetCheckDigit(-1), 0);
    EXPECT_EQ(hv::AppendCheckDigit(-1234567), -12345674);
}

TEST(Tables, ClosedLampsByType)
{
    for (int type : {0, 1, 2, 3, 6, 7, 8, 9})
        EXPECT_EQ(hv::SignalClosedLampsOf(type), slRed) << type;
    EXPECT_EQ(hv::SignalClosedLampsOf(4), slYellow);
    EXPECT_EQ(hv::SignalClosedLampsOf(5), 0u);
    // A section button and numbers beyond the table close with no lamp.
    EXPECT_EQ(hv::SignalClosedLampsOf(10), 0u);
    EXPECT_EQ(hv::SignalClosedLampsOf(-1), 0u);
}

TEST(Tables, IndexesOutsideTheTablesGiveNothing)
{
    EXPECT_EQ(hv::CellHintText(0), "Приём");
    // 66 is the last hint, which makes 67 the first index past the end.
    EXPECT_EQ(hv::CellHintText(66), "ЧДК");
    EXPECT_EQ(hv::CellHintText(67), "");
    EXPECT_EQ(hv::CellHintText(-1), "");
    EXPECT_EQ(hv::SignalTypeName(9), "Маневровый");
    EXPECT_EQ(hv::SignalTypeName(10), "");
    EXPECT_EQ(hv::SwitchPositionMark(2), "");
}

TEST(Tables, MinusMarkIsAnEmDashButTheAutoReturnHintsUseAHyphen)
{
    EXPECT_EQ(hv::SwitchPositionMark(0), "[+]");
    // The escape spells out the em dash, easily mistaken on screen for the hyphen in hint 8 below.
    EXPECT_EQ(hv::SwitchPositionMark(1), "[\u2014]");
    EXPECT_EQ(hv::CellHintText(7), "Автовозврат в [+]");
    EXPECT_EQ(hv::CellHintText(8), "Автовозврат в [-]");
}
