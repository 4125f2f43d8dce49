#pragma once

// The characters, cursor and editing rules of the LCD-style field, without any window: the widget
// (VisInform.h) draws this grid and feeds it keys and presses. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "BoardTypes.h"
#include "core/DateTime.h"

enum class TVisInformDataType : uint8_t { dtText, dtTime, dtNumber, dtVehicleNumber };

// One character cell: a code page 1251 byte and its colour (no colour: the field's font colour).
struct TVisChar {
    uint8_t Ch = ' ';
    TColor Color = hv::NoColor;
};

// The keys the field acts on; every other key is consumed and does nothing.
enum class TVisKey : uint8_t { Back, Return, End, Home, Left, Up, Right, Down, Insert, Delete, F4, Other };

// What a key asks of the window around the field.
enum class TVisKeyResult : uint8_t { None, CloseMainWindow };

class TVisInformText {
public:
    TVisInformText();

    int32_t ColCnt() const { return Cols; }
    int32_t RowCnt() const { return Rows; }
    // The shape rules of the data type: time 4 columns, numbers 1 to 8, wagon numbers 8; only a
    // text field has more than one row. Values below 1 become 1. Characters keep their places and
    // added cells are blank.
    void SetColCnt(int32_t value);
    void SetRowCnt(int32_t value);
    static int32_t DataTypeColCount(int32_t value, TVisInformDataType type);

    TVisInformDataType DataType() const { return Type; }
    // Changing to a digit type makes one row of zero digits; back to text keeps shape and text.
    void SetDataType(TVisInformDataType type);

    const TVisChar& Char(int32_t col, int32_t row) const;   // a blank outside the grid

    // Every character row by row, spaces included, as UTF-8.
    std::string GetText() const;
    // Padded with spaces to the whole grid and written row by row; what does not fit is dropped.
    // A character code page 1251 cannot hold becomes "?".
    void SetText(const std::string& utf8);
    int32_t GetNumber() const;
    void SetNumber(int32_t n);
    // The time of day of "hhmm".
    TDateTime GetTime() const;
    void SetTime(TDateTime t);
    // Blank characters, cursor home.
    void Clear();

    int32_t CursorCol = 0;
    int32_t CursorRow = 0;
    bool Overwrite = false;   // typing replaces (text fields only)

    TVisKeyResult KeyDown(TVisKey key, TShiftState shift);
    // A typed character (code page 1251); control characters and DEL (127) do nothing.
    void KeyPress(uint8_t ch);
    // A left press on a cell of a field that takes the focus: the cursor goes there, and a digit
    // of a digit field counts up.
    void Click(int32_t col, int32_t row);

    // Renews the eighth digit of a wagon number from the first seven.
    void UpdateCheckDigit();

private:
    std::vector<std::string> RowTexts() const;
    void SetRowTexts(const std::vector<std::string>& rows);
    std::string Bytes() const;
    void SetBytes(const std::string& bytes);
    TVisChar& At(int32_t col, int32_t row);
    bool TimeValid() const;
    void CursorRight();
    void DeleteAtCursor();
    void SplitRow();
    void ClampCursor();

    int32_t Cols = 10;
    int32_t Rows = 10;
    TVisInformDataType Type = TVisInformDataType::dtText;
    std::vector<std::vector<TVisChar>> Grid;   // [column][row]
};
