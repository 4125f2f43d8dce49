/*
 * Drives one text field object through its setters, key handlers and clicks, and compares the
 * whole content after each step. GetText returns the rows joined without separators and padded
 * with spaces, so a 3 x 2 field always reads as six characters. CursorCol, CursorRow and Overwrite
 * are public state that the tests set before a key and read after it. Small case tables build a
 * fresh field per row, while the longer tests carry one field through several steps, whose order
 * then matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/BoardErrors.h"
#include "board/VisInformText.h"
#include "core/DateTime.h"
#include "model/Spares.h"

namespace {

// The size goes in before the type, so the column rule of the type has the last word: a dtTime
// field asked for with the default 10 columns ends up with 4.
TVisInformText Field(TVisInformDataType type, int cols = 10, int rows = 1)
{
    TVisInformText f;
    f.SetColCnt(cols);
    f.SetRowCnt(rows);
    f.SetDataType(type);
    return f;
}

// KeyPress takes a single byte, so keys must hold one-byte characters; a Cyrillic letter in UTF-8
// would arrive as two separate keys.
void Type(TVisInformText& f, const std::string& keys)
{
    for (char c : keys)
        f.KeyPress(static_cast<uint8_t>(c));
}

// Row r of a text field, spaces included.
std::string Row(const TVisInformText& f, int r)
{
    // The offset counts bytes, which equals columns only while the text is ASCII. With 40 columns,
    // row 5 is the 40 bytes from offset 200.
    return f.GetText().substr(static_cast<size_t>(r * f.ColCnt()), static_cast<size_t>(f.ColCnt()));
}

TEST(VisInformText, TimeDigitsThatWouldMakeAnInvalidTimeAreRefused)
{
    struct Case {
        const char* before;
        int cursor;
        char digit;
        const char* after;
        int cursorAfter;
    };
    // A digit is taken only if the whole resulting time is valid, and a refused one leaves the
    // cursor where it was. Typing 9 over the 9 of "1959" shows why the cursor is checked too: the
    // text stays the same, yet the cursor moves to 2 because the digit was accepted.
    const Case cases[] = {
        {"2359", 0, '3', "2359", 0},   // 3359
        {"2359", 0, '1', "1359", 1},
        {"2359", 2, '7', "2359", 2},   // 2379
        {"2359", 2, '0', "2309", 3},
        {"1959", 1, '9', "1959", 2},
        {"2059", 1, '4', "2059", 1},   // 2459
        {"0859", 3, '0', "0850", 0},   // past the last digit the cursor wraps to the start
        {"0000", 0, 'x', "0000", 0},   // not a digit: nothing
    };
    for (const Case& c : cases) {
        TVisInformText f = Field(TVisInformDataType::dtTime);
        f.SetText(c.before);
        f.CursorCol = c.cursor;
        f.KeyPress(static_cast<uint8_t>(c.digit));
        EXPECT_EQ(f.GetText(), c.after) << c.before << " at " << c.cursor << " typing " << c.digit;
        EXPECT_EQ(f.CursorCol, c.cursorAfter) << c.before << " at " << c.cursor << " typing " << c.digit;
    }
}

TEST(VisInformText, ClickingADigitCountsItUpKeepingTheTimeValid)
{
    struct Case {
        TVisInformDataType type;
        const char* before;
        int col;
        const char* after;
    };
    // The clicked digit goes up by one, and ends at 0 when the higher value is not allowed.
    // Nothing carries into the neighbouring digit: the last 9 of "199" gives "190", not "200".
    const Case cases[] = {
        {TVisInformDataType::dtTime, "2059", 0, "0059"},   // 3059 is no time
        {TVisInformDataType::dtTime, "1959", 0, "0959"},   // 2959 is no time either
        {TVisInformDataType::dtTime, "0959", 0, "1959"},
        {TVisInformDataType::dtTime, "2359", 1, "2059"},   // 2459
        {TVisInformDataType::dtTime, "2350", 2, "2300"},   // 2360
        {TVisInformDataType::dtTime, "2359", 3, "2350"},   // 9 goes round to 0
        {TVisInformDataType::dtNumber, "199", 2, "190"},
        {TVisInformDataType::dtNumber, "199", 0, "299"},
    };
    for (const Case& c : cases) {
        // The 3 columns matter only to the number cases; a time field has four whatever is asked.
        TVisInformText f = Field(c.type, 3);
        f.SetText(c.before);
        f.Click(c.col, 0);
        EXPECT_EQ(f.GetText(), c.after) << c.before << " col " << c.col;
        // A click leaves the cursor on the clicked digit, unlike typing, which moves it on.
        // Repeated clicks therefore keep counting the same digit.
        EXPECT_EQ(f.CursorCol, c.col);
    }
    // A text field only moves its cursor.
    TVisInformText text = Field(TVisInformDataType::dtText, 5, 2);
    text.SetText("abcde12345");
    text.Click(3, 1);
    EXPECT_EQ(text.GetText(), "abcde12345");
    EXPECT_EQ(text.CursorCol, 3);
    EXPECT_EQ(text.CursorRow, 1);
}

TEST(VisInformText, NumbersAreShownWithLeadingZerosAndCut)
{
    TVisInformText f = Field(TVisInformDataType::dtNumber, 3);
    f.SetNumber(7);
    EXPECT_EQ(f.GetText(), "007");
    EXPECT_EQ(f.GetNumber(), 7);
    // A number too long for the field keeps its leading digits, so 1234 in three columns becomes
    // "123" and reads back as 123, not 234.
    f.SetNumber(1234);
    EXPECT_EQ(f.GetText(), "123");
    EXPECT_EQ(f.GetNumber(), 123);
    f.SetNumber(0);
    EXPECT_EQ(f.GetText(), "000");
    // SetText takes characters that are not digits without complaint; the error comes only when
    // the content is read as a number.
    f.SetText("0a1");
    EXPECT_THROW(f.GetNumber(), EConvertError);
}

TEST(VisInformText, WagonNumbersAlwaysEndInTheCheckDigit)
{
    TVisInformText f = Field(TVisInformDataType::dtVehicleNumber);
    EXPECT_EQ(f.ColCnt(), 8);
    EXPECT_EQ(f.GetText(), "00000000");
    // The eighth digit passed in is not kept: the check digit of 1234567 is 4, so the 9 is
    // replaced and GetNumber returns a different number from the one that was set.
    f.SetNumber(12345679);
    EXPECT_EQ(f.GetText(), "12345674");
    EXPECT_EQ(f.GetNumber(), 12345674);
    // Typing each of the first seven digits renews the eighth at once.
    f.SetNumber(0);
    // The loop sets the cursor only here. Each accepted key moves it one column on, so digit i
    // lands in column i.
    f.CursorCol = 0;
    const std::string digits = "9081726";
    for (size_t i = 0; i < digits.size(); ++i) {
        f.KeyPress(static_cast<uint8_t>(digits[i]));
        // The expected check digit is worked out from the seven digits now in the field. After the
        // first key these are 9000000, not just the 9 typed so far.
        const int32_t seven = std::stoi(f.GetText().substr(0, 7));
        EXPECT_EQ(f.GetText(), hv::FormatNumber8(hv::AppendCheckDigit(seven))) << "after digit " << i;
    }
    EXPECT_EQ(f.GetText().substr(0, 7), digits);
    // Typing or clicking the check digit itself changes nothing visible.
    const std::string full = f.GetText();
    // Column 7 holds the check digit. The 5 typed there is overwritten by the renewed digit at
    // once, but the key still counts as accepted, so the cursor wraps to 0.
    f.CursorCol = 7;
    f.KeyPress('5');
    EXPECT_EQ(f.GetText(), full);
    EXPECT_EQ(f.CursorCol, 0);
    f.Click(7, 0);
    EXPECT_EQ(f.GetText(), full);
    // Delete makes a digit 0 and renews the check digit.
    f.CursorCol = 0;
    f.KeyDown(TVisKey::Delete, 0);
    // The leading 9 became 0, so the first seven digits are 0081726, which as a number is 81726.
    // FormatNumber8 restores the leading zeros.
    EXPECT_EQ(f.GetText(), hv::FormatNumber8(hv::AppendCheckDigit(81726)));
}

TEST(VisInformText, ShapeFollowsTheDataType)
{
    struct Case {
        TVisInformDataType type;
        int cols, rows;
        int expectCols, expectRows;
    };
    const Case cases[] = {
        {TVisInformDataType::dtNumber, 12, 3, 8, 1}, {TVisInformDataType::dtNumber, 0, 1, 1, 1},
        {TVisInformDataType::dtTime, 12, 3, 4, 1},   {TVisInformDataType::dtVehicleNumber, 3, 3, 8, 1},
        {TVisInformDataType::dtText, 12, 3, 12, 3},  {TVisInformDataType::dtText, -4, 0, 1, 1},
    };
    // The type is set first here and the size afterwards, so the setters themselves must apply the
    // limits. Numbers are held to 1 to 8 columns, times to 4 and wagon numbers to 8, each in one
    // row; text needs at least one column and one row.
    for (const Case& c : cases) {
        TVisInformText f = Field(c.type, 2, 1);
        f.SetColCnt(c.cols);
        f.SetRowCnt(c.rows);
        EXPECT_EQ(f.ColCnt(), c.expectCols) << static_cast<int>(c.type) << " " << c.cols;
        EXPECT_EQ(f.RowCnt(), c.expectRows) << static_cast<int>(c.type) << " " << c.rows;
    }
}

TEST(VisInformText, ChangingTheTypeResetsToZeroDigitsOrKeepsTheText)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 10, 3);
    f.SetText("hello");
    // A digit type cannot keep "hello", so the content is replaced by zeros, the 10 columns are
    // cut to 8 and the three rows to one.
    f.SetDataType(TVisInformDataType::dtNumber);
    EXPECT_EQ(f.ColCnt(), 8);
    EXPECT_EQ(f.RowCnt(), 1);
    EXPECT_EQ(f.GetText(), "00000000");
    f.SetNumber(42);
    // Going back to text keeps both the digits and the width of 8; the earlier 10 columns are not
    // restored.
    f.SetDataType(TVisInformDataType::dtText);
    EXPECT_EQ(f.GetText(), "00000042");
    EXPECT_EQ(f.ColCnt(), 8);
    f.SetColCnt(3);
    f.SetDataType(TVisInformDataType::dtTime);
    EXPECT_EQ(f.GetText(), "0000");
    // Growing keeps the characters in place and blanks what is added.
    TVisInformText g = Field(TVisInformDataType::dtText, 3, 2);
    g.SetText("abcdef");
    g.SetColCnt(4);
    EXPECT_EQ(g.GetText(), "abc def ");
    g.SetRowCnt(3);
    EXPECT_EQ(g.GetText(), "abc def     ");
    // Narrowing cuts each row on its own: "abc ", "def " and the blank row become "ab", "de" and
    // two spaces. Cutting the joined string instead would give "abc de".
    g.SetColCnt(2);
    EXPECT_EQ(g.GetText(), "abde  ");
}

// Each change of type takes the new type's column rule, whatever the old type allowed.
TEST(VisInformText, ChangingTheTypeAppliesTheNewTypesColumnRule)
{
    using T = TVisInformDataType;
    struct Case {
        T from;
        int cols;
        T to;
        int expectCols;
    };
    const Case cases[] = {
        {T::dtTime, 4, T::dtVehicleNumber, 8}, {T::dtVehicleNumber, 8, T::dtTime, 4},
        {T::dtTime, 4, T::dtNumber, 4},         {T::dtNumber, 3, T::dtTime, 4},
        {T::dtNumber, 3, T::dtVehicleNumber, 8}, {T::dtVehicleNumber, 8, T::dtNumber, 8},
        {T::dtText, 12, T::dtNumber, 8},        {T::dtText, 2, T::dtTime, 4},
        {T::dtTime, 4, T::dtText, 4},
    };
    for (const Case& c : cases) {
        // The field begins as text with three rows. Each pair has a digit type on at least one
        // side, which is why a single row can be expected at the end even when the last type is
        // text.
        TVisInformText f = Field(T::dtText, c.cols, 3);
        f.SetDataType(c.from);
        // Confirms the starting width, so that a failure further down can only come from the
        // second change of type.
        ASSERT_EQ(f.ColCnt(), c.from == T::dtText ? c.cols : TVisInformText::DataTypeColCount(c.cols, c.from));
        f.SetDataType(c.to);
        EXPECT_EQ(f.ColCnt(), c.expectCols) << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
        EXPECT_EQ(f.RowCnt(), 1);
        // Only a change to a digit type resets the content; text keeps what the former type held.
        if (c.to != T::dtText) {
            EXPECT_EQ(f.GetText(), std::string(static_cast<size_t>(c.expectCols), '0'));
        }
    }
    // The new shape holds: a wagon number made from a time field takes all eight digits.
    TVisInformText w = Field(T::dtTime);
    w.SetDataType(T::dtVehicleNumber);
    // The final 0 gives way to the check digit of 5432101. If the field had kept the four columns
    // of a time, the number would be cut.
    w.SetNumber(54321010);
    EXPECT_EQ(w.GetText(), hv::FormatNumber8(hv::AppendCheckDigit(5432101)));
}

TEST(VisInformText, TextIsPaddedCutAndCarriedInTheCodePage)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 4, 2);
    // Padding counts characters, not bytes: these three letters take six bytes in UTF-8 but three
    // columns, so five spaces fill the eight places.
    f.SetText("Пут");
    EXPECT_EQ(f.GetText(), "Пут     ");
    f.SetText("Путь №12 и дальше");
    EXPECT_EQ(f.GetText(), "Путь №12");
    // The escaped bytes are the UTF-8 form of the same euro sign that follows them, so both
    // spellings must give the same character.
    f.SetText("ab\xE2\x82\xAC€");   // € is in the code page
    EXPECT_EQ(f.GetText(), "ab€€    ");
    // The unmappable character takes three bytes in UTF-8 but leaves a single question mark, so
    // the b still lands in column 2.
    f.SetText("a✓b");                // ✓ is not
    EXPECT_EQ(f.GetText(), "a?b     ");
}

TEST(VisInformText, EditingRowsOfALargeTextField)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 40, 25);
    std::string text;
    // Row r is filled with its own letter, so a moved row can be told by its content: row 6 holds
    // G and row 24 holds Y. Row 5 is left blank for the Delete below.
    for (int r = 0; r < 25; ++r)
        text += r == 5 ? std::string(40, ' ') : std::string(40, static_cast<char>('A' + r));
    f.SetText(text);
    // Typing into a full row in insert mode drops its last character.
    f.CursorCol = 39;
    f.CursorRow = 0;
    f.KeyPress('x');
    EXPECT_EQ(Row(f, 0), std::string(39, 'A') + "x");
    EXPECT_EQ(f.CursorCol, 0);
    EXPECT_EQ(f.CursorRow, 1);
    // The cursor is still in row 1 after the wrap. The y pushes the whole row right and its last B
    // is lost; nothing spills into row 2.
    f.CursorCol = 0;
    f.KeyPress('y');
    EXPECT_EQ(Row(f, 1), "y" + std::string(39, 'B'));
    // Backspace at column 0 does nothing.
    f.CursorCol = 0;
    const std::string before = f.GetText();
    f.KeyDown(TVisKey::Back, 0);
    EXPECT_EQ(f.GetText(), before);
    // Delete on the blank row 5 pulls rows 6 to 24 up and blanks the last.
    f.CursorRow = 5;
    // The column plays no part on a blank row: the row is removed although the cursor stands in
    // the middle of it.
    f.CursorCol = 7;
    f.KeyDown(TVisKey::Delete, 0);
    EXPECT_EQ(Row(f, 5), std::string(40, 'G'));
    EXPECT_EQ(Row(f, 23), std::string(40, 'Y'));
    EXPECT_EQ(Row(f, 24), std::string(40, ' '));
    // Delete inside a row moves the rest left; Backspace deletes left of the cursor.
    f.CursorRow = 2;
    f.CursorCol = 0;
    f.KeyDown(TVisKey::Delete, 0);
    EXPECT_EQ(Row(f, 2), std::string(39, 'C') + " ");
    // One C is already gone, so Backspace takes the second and leaves 38, with two spaces at the
    // end.
    f.CursorCol = 3;
    f.KeyDown(TVisKey::Back, 0);
    EXPECT_EQ(f.CursorCol, 2);
    EXPECT_EQ(Row(f, 2), std::string(38, 'C') + "  ");
}

TEST(VisInformText, OverwriteReplacesAndInsertTogglesOnlyInText)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 5, 1);
    f.SetText("abcde");
    // A new field starts in insert mode, so one press of Insert turns overwriting on.
    f.KeyDown(TVisKey::Insert, 0);
    EXPECT_TRUE(f.Overwrite);
    f.CursorCol = 1;
    // In insert mode the same keys would give "aXYbc"; here they replace b and c and leave d and e
    // in place.
    Type(f, "XY");
    EXPECT_EQ(f.GetText(), "aXYde");
    EXPECT_EQ(f.CursorCol, 3);
    TVisInformText n = Field(TVisInformDataType::dtNumber, 3);
    n.KeyDown(TVisKey::Insert, 0);
    EXPECT_FALSE(n.Overwrite);
}

TEST(VisInformText, CursorKeys)
{
    struct Case {
        TVisKey key;
        int col, row;
        int expectCol, expectRow;
    };
    // A 5 x 3 field whose rows hold "ab", "abcde" and nothing.
    const Case cases[] = {
        {TVisKey::End, 4, 0, 2, 0},   {TVisKey::End, 0, 1, 4, 1},   {TVisKey::End, 3, 2, 0, 2},
        {TVisKey::Home, 3, 1, 0, 1},  {TVisKey::Left, 0, 1, 0, 1},  {TVisKey::Left, 3, 1, 2, 1},
        {TVisKey::Up, 2, 0, 2, 0},    {TVisKey::Up, 2, 2, 2, 1},    {TVisKey::Down, 2, 2, 2, 2},
        {TVisKey::Down, 2, 0, 2, 1},  {TVisKey::Right, 4, 0, 0, 1}, {TVisKey::Right, 4, 2, 0, 2},
        {TVisKey::Right, 1, 1, 2, 1}, {TVisKey::Other, 1, 1, 1, 1},
    };
    // End goes just past the last character that is not blank, but no further than the last
    // column: "ab" gives 2, the full row gives 4 and an empty one 0. Right wraps to the next row,
    // while in the last row it returns to column 0 of that row. Left stops at column 0, and Up and
    // Down stop at the first and last row.
    for (const Case& c : cases) {
        TVisInformText f = Field(TVisInformDataType::dtText, 5, 3);
        f.SetText("ab   abcde");
        f.CursorCol = c.col;
        f.CursorRow = c.row;
        EXPECT_EQ(f.KeyDown(c.key, 0), TVisKeyResult::None);
        EXPECT_EQ(f.CursorCol, c.expectCol) << static_cast<int>(c.key) << " from " << c.col << "," << c.row;
        EXPECT_EQ(f.CursorRow, c.expectRow) << static_cast<int>(c.key) << " from " << c.col << "," << c.row;
    }
}

TEST(VisInformText, EnterSplitsTheRowInInsertModeOnly)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 6, 3);
    f.SetText("abcdefghijklmnopqr");
    f.CursorCol = 2;
    // The rows are "abcdef", "ghijkl" and "mnopqr". Splitting at column 2 leaves "ab", puts "cdef"
    // in a new row below it and pushes "ghijkl" to the last row.
    f.KeyDown(TVisKey::Return, 0);
    EXPECT_EQ(f.GetText(), "ab    cdef  ghijkl");   // the last row dropped off
    EXPECT_EQ(f.CursorCol, 0);
    EXPECT_EQ(f.CursorRow, 1);
    f.Overwrite = true;
    f.CursorRow = 2;
    f.CursorCol = 3;
    // With Overwrite on, Enter only moves the cursor to the start of the next row, and in the last
    // row it stays in that row.
    f.KeyDown(TVisKey::Return, 0);
    EXPECT_EQ(f.GetText(), "ab    cdef  ghijkl");
    EXPECT_EQ(f.CursorRow, 2);
    EXPECT_EQ(f.CursorCol, 0);
    // A digit field keeps its digits.
    TVisInformText n = Field(TVisInformDataType::dtNumber, 4);
    n.SetNumber(1234);
    n.CursorCol = 2;
    n.KeyDown(TVisKey::Return, 0);
    EXPECT_EQ(n.GetText(), "1234");
}

TEST(VisInformText, DeleteInDigitFieldsWritesZeroAndControlCharactersDoNothing)
{
    TVisInformText t = Field(TVisInformDataType::dtTime);
    t.SetText("2359");
    t.CursorCol = 1;
    t.KeyDown(TVisKey::Delete, 0);
    EXPECT_EQ(t.GetText(), "2059");
    // Backspace and Enter act through KeyDown. Their character codes must be ignored here, or one
    // press of a key would act twice.
    t.KeyPress(8);
    t.KeyPress(13);
    t.KeyPress(31);
    EXPECT_EQ(t.GetText(), "2059");
    // Nothing below 32, nor DEL, is typed into a text field or moves its cursor.
    TVisInformText text = Field(TVisInformDataType::dtText, 3, 1);
    for (uint8_t ch : {0, 8, 9, 13, 27, 31, 127})
        text.KeyPress(ch);
    EXPECT_EQ(text.GetText(), "   ");
    EXPECT_EQ(text.CursorCol, 0);
    // The highest accepted ASCII code, right below the refused 127.
    text.KeyPress(126);
    EXPECT_EQ(text.GetText(), "~  ");
}

TEST(VisInformText, AltF4AsksTheMainWindowToClose)
{
    TVisInformText f;
    EXPECT_EQ(f.KeyDown(TVisKey::F4, ssAlt), TVisKeyResult::CloseMainWindow);
    // F4 counts only together with Alt, and the field merely returns the request; closing is left
    // to the caller.
    EXPECT_EQ(f.KeyDown(TVisKey::F4, 0), TVisKeyResult::None);
    EXPECT_EQ(f.KeyDown(TVisKey::F4, ssCtrl), TVisKeyResult::None);
}

TEST(VisInformText, TimesAreReadAndWrittenAsHoursAndMinutes)
{
    TVisInformText f = Field(TVisInformDataType::dtTime);
    // The 59 seconds are dropped, not rounded up to 13:06, and the date is lost too: GetTime gives
    // only the fraction of a day, 47100 / 86400.
    f.SetTime(hv::EncodeDateTime(2012, 1, 1, 13, 5, 59));
    EXPECT_EQ(f.GetText(), "1305");
    EXPECT_DOUBLE_EQ(f.GetTime(), (13 * 3600 + 5 * 60) / 86400.0);
    // Just short of midnight rounds to the next day's 00:00.
    f.SetTime(40909.0 + (86400.0 - 0.0004) / 86400.0);
    EXPECT_EQ(f.GetText(), "0000");
    // SetText does not check the time as typing does, so an impossible one can be in the field and
    // is refused on reading.
    f.SetText("2460");
    EXPECT_THROW(f.GetTime(), EConvertError);
}

TEST(VisInformText, ValuesOfTheWrongTypeRaise)
{
    struct Case {
        TVisInformDataType type;
        int op;   // 0 GetNumber, 1 SetNumber, 2 GetTime, 3 SetTime
        const char* message;
    };
    const Case cases[] = {
        {TVisInformDataType::dtText, 0, "Попытка считать данные числового типа"},
        {TVisInformDataType::dtTime, 0, "Попытка считать данные числового типа"},
        {TVisInformDataType::dtText, 1, "Попытка записать данные числового типа"},
        {TVisInformDataType::dtTime, 1, "Попытка записать данные числового типа"},
        {TVisInformDataType::dtText, 2, "Попытка считать данные типа TDataType"},
        {TVisInformDataType::dtNumber, 2, "Попытка считать данные типа TDataType"},
        {TVisInformDataType::dtVehicleNumber, 3, "Попытка записать данные типа TDataType"},
    };
    for (const Case& c : cases) {
        // A fresh field per case keeps one refused call from affecting the next. Numbers can be
        // read and set in dtNumber and dtVehicleNumber fields, times only in dtTime.
        TVisInformText f = Field(c.type, 4);
        try {
            switch (c.op) {
            case 0: f.GetNumber(); break;
            case 1: f.SetNumber(1); break;
            case 2: f.GetTime(); break;
            default: f.SetTime(0.5); break;
            }
            // Reached only if the call did not throw. An exception of another type passes the
            // catch below and fails the test as well.
            ADD_FAILURE() << c.message;
        } catch (const EVisInformInvalidDataType& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(VisInformText, ClearBlanksAndSendsTheCursorHome)
{
    TVisInformText f = Field(TVisInformDataType::dtText, 3, 2);
    f.SetText("abcdef");
    f.CursorCol = 2;
    f.CursorRow = 1;
    // Clear keeps the 3 x 2 size and blanks the six characters.
    f.Clear();
    EXPECT_EQ(f.GetText(), "      ");
    EXPECT_EQ(f.CursorCol, 0);
    EXPECT_EQ(f.CursorRow, 0);
    EXPECT_EQ(f.Char(0, 0).Color, hv::NoColor);
}

}  // namespace
