/*
 * Checks the core helpers that turn values into text, bytes and pixels and back. Most tests
 * compare fixed inputs with exact results, and the parsers are judged by their return value as
 * well as by the value they store. Dates are numbers of days with the time of day as the fraction,
 * which the expected values rely on. The tests share no state.
 */
#include <gtest/gtest.h>

#include "core/Cp1251.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/PixelFont.h"
#include "core/Random.h"

TEST(DateTime, FloatTextRoundTripsAndNeverUsesAComma)
{
    for (double v : {40909.5, 0.1, 45000.123456789, -1.25, 1e-7, 2.3148148148148148e-6}) {
        const std::string text = hv::FormatFloat(v);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        double back = 0;
        // Stops the test on a failed parse, so the zero in back is not compared as if it had been
        // read.
        ASSERT_TRUE(hv::ParseFloat(text, back)) << text;
        // The tolerance grows with the value, since a double keeps a fixed number of significant
        // digits rather than of decimals.
        EXPECT_NEAR(back, v, std::abs(v) * 1e-14) << text;
    }
    EXPECT_EQ(hv::FormatFloat(0.0), "0");
    EXPECT_EQ(hv::FormatFloat(40909.5), "40909.5");
}

TEST(DateTime, ParseFloatRejectsWhatIsNotADecimalNumber)
{
    double v = 0;
    // The whole text must be a finite number: a leading space or a trailing letter is refused, and
    // so is "1e999", which is beyond the range of a double.
    for (const char* bad : {"", "abc", "1,5", "1.5x", " 1", "nan", "inf", "1e999"})
        EXPECT_FALSE(hv::ParseFloat(bad, v)) << bad;
    EXPECT_TRUE(hv::ParseFloat("-3.5", v));
    EXPECT_EQ(v, -3.5);
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndFormats)
{
    const TDateTime t = hv::EncodeDateTime(2012, 1, 1, 13, 5, 9);
    // Day 0 is 30 December 1899, so a date is the count of days since then.
    EXPECT_DOUBLE_EQ(hv::EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(hv::EncodeDateTime(2012, 1, 1), 40909.0);
    EXPECT_EQ(hv::FormatHHMMSS(t), "13:05:09");
    EXPECT_EQ(hv::FormatHHMM(t), "13:05");
    EXPECT_EQ(hv::FormatDDMM(t), "01.01");
    // Just short of midnight rounds into the next day.
    const TDateTime almost = 40909.0 + (86400.0 - 0.0004) / 86400.0;
    const auto d = hv::DecodeDateTime(almost);
    // The date has to move on together with the clock, or 00:00:00 would be shown for the day that
    // is ending.
    EXPECT_EQ(d.Day, 2);
    EXPECT_EQ(hv::FormatHHMMSS(almost), "00:00:00");
}

TEST(DateTime, IncSecondStepsThroughSeconds)
{
    EXPECT_DOUBLE_EQ(hv::IncSecond(40909.5, 0), 40909.5);
    EXPECT_DOUBLE_EQ(hv::IncSecond(40909.5, -60), 40909.5 - 60.0 / 86400.0);
    // 40909.5 is noon, and 3661 seconds are one hour, one minute and one second.
    EXPECT_EQ(hv::FormatHHMMSS(hv::IncSecond(40909.5, 3661)), "13:01:01");
}

TEST(Format, IntegerTextsOfTheDocument)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // Hexadecimal texts are read as 32 bits with a sign, so "$80000001" gives -2147483647, while
    // "$100000000" needs a 33rd bit and is refused.
    const Case cases[] = {
        {"12", true, 12},          {"-1", true, -1},         {"$80000001", true, static_cast<int32_t>(0x80000001u)},
        {"$ff", true, 255},        {"$0000FF", true, 255},   {"", false, 0},
        {"$", false, 0},           {"12a", false, 0},        {"1.5", false, 0},
        {"$100000000", false, 0},  {"+7", true, 7},
    };
    for (const Case& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(hv::ParseInteger(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(hv::FormatHex(0x80000001u, 8), "$80000001");
    EXPECT_EQ(hv::FormatHex(255, 6), "$0000FF");
}

TEST(Format, BooleanTexts)
{
    for (const char* t : {"TRUE", "true", "True", "1", "-1"}) {
        // Starts as the opposite of the expected result, so a parser that returns success without
        // storing anything fails.
        bool v = false;
        EXPECT_TRUE(hv::ParseBoolean(t, v) && v) << t;
    }
    for (const char* t : {"false", "FALSE", "0"}) {
        bool v = true;
        EXPECT_TRUE(hv::ParseBoolean(t, v) && !v) << t;
    }
    bool v = false;
    EXPECT_FALSE(hv::ParseBoolean("yes", v));
    EXPECT_FALSE(hv::ParseBoolean("", v));
}

TEST(Cp1251, CyrillicRoundTripsAndUnmappableBecomesQuestionMark)
{
    const std::string text = "Пост ЭЦ Ёё №5 — «A»";
    const std::string bytes = hv::Utf8ToCp1251(text);
    // One byte per character: the text has 19 characters but more bytes in UTF-8.
    EXPECT_EQ(bytes.size(), 19u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xCF);   // П
    EXPECT_EQ(hv::Cp1251ToUtf8(bytes), text);
    // The literal is split before the b, because b is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(hv::Utf8ToCp1251("a\xE2\x82\xBD" "b"), "a?b");   // the rouble sign is not in 1251
    // Each malformed byte gives its own question mark, including a lead byte with nothing after
    // it.
    EXPECT_EQ(hv::Utf8ToCp1251("\xFF\xC3"), "??");              // malformed UTF-8
    EXPECT_EQ(hv::Cp1251ToUtf8("\x98"), "?");                   // the one unassigned byte
}

TEST(PixelFont, TextWidths)
{
    EXPECT_EQ(hv::PixelTextWidth("СТ"), 7);
    EXPECT_EQ(hv::PixelTextWidth("Ж-1"), 12);
    EXPECT_EQ(hv::PixelTextWidth("Ф"), 5);
    // Each glyph counts its width plus one gap column, and the gap after the last is taken off;
    // with no glyphs only that -1 remains.
    EXPECT_EQ(hv::PixelTextWidth(""), -1);
    // Letters outside the font are measured as if absent.
    EXPECT_EQ(hv::PixelTextWidth("СaТё"), 7);
    EXPECT_EQ(hv::PixelGlyphWidth(U' '), 2);
    EXPECT_EQ(hv::PixelGlyphWidth(U'a'), -1);
    EXPECT_EQ(hv::PixelGlyphIndex(U'Я'), 31);
}

TEST(PixelFont, DrawsOnlyInkAndLeavesGapsBetweenGlyphs)
{
    TRaster r(20, 8, 0x123456);
    hv::DrawPixelText(r, 1, 1, "1 2");
    // "1" occupies columns 1..3, then gap, space (2), gap: "2" starts at column 8.
    auto columnHasInk = [&](int x) {
        // Ink is drawn as 0, which differs from the background chosen above.
        for (int y = 0; y < 8; ++y)
            if (r.Pixel(x, y) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(columnHasInk(2));
    for (int x = 4; x <= 7; ++x)
        EXPECT_FALSE(columnHasInk(x)) << x;
    EXPECT_TRUE(columnHasInk(8));
    EXPECT_EQ(r.Pixel(1, 1), 0x123456u);   // blank pixel of "1" keeps the background
    EXPECT_EQ(r.Pixel(2, 1), 0u);          // its top ink
    EXPECT_EQ(r.Pixel(0, 0), 0x123456u);
}

TEST(PixelFont, SheetMatchesGlyphColumns)
{
    const TRaster sheet = hv::PixelFontSheet();
    EXPECT_EQ(sheet.Width(), 150);
    EXPECT_EQ(sheet.Height(), 6);
    // Д has a descender in row 6 at its first and last column.
    EXPECT_EQ(sheet.Pixel(12, 5), 0u);
    EXPECT_EQ(sheet.Pixel(15, 5), 0u);
    EXPECT_EQ(sheet.Pixel(13, 5), 0xFFFFFFu);
}

TEST(Random, SeededSourceRepeatsAndStaysInRange)
{
    hv::TRandomSource a(42), b(42);
    // Both sources are drawn from once per round; an extra draw from one would put the sequences
    // out of step.
    for (int i = 0; i < 100; ++i) {
        const int32_t x = a.Random(7);
        EXPECT_EQ(x, b.Random(7));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 7);
    }
    // An empty or negative range gives 0.
    EXPECT_EQ(a.Random(0), 0);
    EXPECT_EQ(a.Random(-3), 0);
}
