/*
 * Keeps the character grid of a text or digit field, with its cursor and editing rules. Most
 * operations flatten the grid into one byte string, row after row, change that and write it back
 * through SetBytes, although Grid itself is stored by column. Digit types have a single row and
 * put '0' where a text field would delete. Edits to a time are tested for a valid hour and minute,
 * and edits to a wagon number renew its eighth digit. KeyDown, KeyPress and Click clamp the cursor
 * first, since its fields are public.
 */
#include "VisInformText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "BoardErrors.h"
#include "core/Cp1251.h"
#include "core/Format.h"
#include "model/Spares.h"

namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads a whole number from field bytes, or throws EConvertError carrying the full text. Parsing
// in 64 bits lets a value outside int32_t be refused instead of wrapped.
int32_t ParseFieldInteger(const std::string& bytes)
{
    // Leading blanks are allowed, as in any integer read from text.
    size_t start = 0;
    while (start < bytes.size() && bytes[start] == ' ')
        ++start;
    int64_t v = 0;
    if (!hv::ParseInteger(bytes.substr(start), v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        throw EConvertError(hv::Cp1251ToUtf8(bytes));
    return static_cast<int32_t>(v);
}

}  // namespace

TVisInformText::TVisInformText()
{
    Grid.assign(static_cast<size_t>(Cols), std::vector<TVisChar>(static_cast<size_t>(Rows)));
}

// Gives the column count a type allows: a number field asked for 12 gets 8, and one asked for 0
// gets 1. Text values pass unchanged, so SetColCnt applies the lower limit of 1 itself.
int32_t TVisInformText::DataTypeColCount(int32_t value, TVisInformDataType type)
{
    switch (type) {
    case TVisInformDataType::dtTime: return 4;
    case TVisInformDataType::dtNumber: return std::clamp(value, 1, 8);
    case TVisInformDataType::dtVehicleNumber: return 8;
    case TVisInformDataType::dtText: return value;
    }
    return value;
}

void TVisInformText::SetColCnt(int32_t value)
{
    value = std::max(DataTypeColCount(value, Type), 1);
    if (value == Cols)
        return;
    Cols = value;
    // Columns are the outer vector, so resizing adds or drops whole columns at the right and the
    // rest keep their characters.
    Grid.resize(static_cast<size_t>(Cols), std::vector<TVisChar>(static_cast<size_t>(Rows)));
    ClampCursor();
}

void TVisInformText::SetRowCnt(int32_t value)
{
    if (Type != TVisInformDataType::dtText)
        return;
    value = std::max(value, 1);
    if (value == Rows)
        return;
    Rows = value;
    for (auto& column : Grid)
        column.resize(static_cast<size_t>(Rows));
    ClampCursor();
}

void TVisInformText::SetDataType(TVisInformDataType type)
{
    if (type == Type)
        return;
    if (type == TVisInformDataType::dtText) {
        Type = type;   // shape and characters stay
        return;
    }
    // This must come before Type changes, because SetRowCnt ignores fields that are not text.
    SetRowCnt(1);   // takes effect only while the old type is text
    // The column rule is the new type's: time to wagon number grows from 4 columns to 8.
    Type = type;
    // The current width is put through the new type's rule: a text field of 10 columns becomes a
    // number field of 8. The zeros are written afterwards, when the final width is known.
    SetColCnt(Cols);
    SetBytes(std::string(static_cast<size_t>(Cols), '0'));
}

// Cols and Rows are kept at 1 or more, so the upper bounds here never fall below 0.
void TVisInformText::ClampCursor()
{
    CursorCol = std::clamp(CursorCol, 0, Cols - 1);
    CursorRow = std::clamp(CursorRow, 0, Rows - 1);
}

const TVisChar& TVisInformText::Char(int32_t col, int32_t row) const
{
    // Static, so that the reference returned for a cell outside the grid stays valid.
    static const TVisChar blank;
    if (col < 0 || col >= Cols || row < 0 || row >= Rows)
        return blank;
    return Grid[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

// Unlike Char, this does no range check; the caller must pass a cell inside the grid.
TVisChar& TVisInformText::At(int32_t col, int32_t row)
{
    return Grid[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

std::string TVisInformText::Bytes() const
{
    std::string out;
    out.reserve(static_cast<size_t>(Cols * Rows));
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c)
            out += static_cast<char>(Char(c, r).Ch);
    return out;
}

void TVisInformText::SetBytes(const std::string& bytes)
{
    const size_t total = static_cast<size_t>(Cols) * static_cast<size_t>(Rows);
    // Byte i goes to column i % Cols and row i / Cols: with 10 columns, byte 23 lands in column 3
    // of row 2. Only the characters change; each cell keeps its colour.
    for (size_t i = 0; i < total; ++i)
        At(static_cast<int32_t>(i % static_cast<size_t>(Cols)), static_cast<int32_t>(i / static_cast<size_t>(Cols))).Ch =
            i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : ' ';
}

std::string TVisInformText::GetText() const
{
    return hv::Cp1251ToUtf8(Bytes());
}

void TVisInformText::SetText(const std::string& utf8)
{
    SetBytes(hv::Utf8ToCp1251(utf8));
}

int32_t TVisInformText::GetNumber() const
{
    if (Type != TVisInformDataType::dtNumber && Type != TVisInformDataType::dtVehicleNumber)
        throw EVisInformInvalidDataType::GetNumber();
    return ParseFieldInteger(Bytes());
}

void TVisInformText::SetNumber(int32_t n)
{
    if (Type != TVisInformDataType::dtNumber && Type != TVisInformDataType::dtVehicleNumber)
        throw EVisInformInvalidDataType::SetNumber();
    // At least ColCnt digits, zero-padded; a longer number keeps its first ColCnt characters.
    char buf[32];
    // The precision pads with zeros: 42 in 4 columns gives "0042", while 123456 gives "123456", of
    // which SetBytes keeps "1234". Number types have at most 8 columns, so the buffer is large
    // enough.
    std::snprintf(buf, sizeof buf, "%.*d", static_cast<int>(Cols), n);
    SetBytes(buf);
    // The eighth digit just written is replaced, whatever the caller passed.
    if (Type == TVisInformDataType::dtVehicleNumber)
        UpdateCheckDigit();
}

TDateTime TVisInformText::GetTime() const
{
    if (Type != TVisInformDataType::dtTime)
        throw EVisInformInvalidDataType::GetTime();
    const std::string text = Bytes();
    // The parts are checked here as well as during typing, because SetText can put any characters
    // into a time field. "1330" gives 13 and 30, which is 0.5625 of a day.
    const int32_t hours = ParseFieldInteger(text.substr(0, 2));
    const int32_t minutes = ParseFieldInteger(text.substr(2, 2));
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        throw EConvertError(hv::Cp1251ToUtf8(text));
    return (hours * 3600.0 + minutes * 60.0) / hv::SecondsPerDay;
}

void TVisInformText::SetTime(TDateTime t)
{
    if (Type != TVisInformDataType::dtTime)
        throw EVisInformInvalidDataType::SetTime();
    const hv::TDecodedDateTime d = hv::DecodeDateTime(t);
    char buf[16];
    // Seconds are dropped, not rounded: 09:05:59 becomes "0905".
    std::snprintf(buf, sizeof buf, "%02d%02d", d.Hour, d.Minute);
    SetBytes(buf);
}

void TVisInformText::Clear()
{
    for (auto& column : Grid)
        for (TVisChar& ch : column)
            ch = TVisChar{};
    CursorCol = 0;
    CursorRow = 0;
}

bool TVisInformText::TimeValid() const
{
    const std::string text = Bytes();
    auto two = [&](size_t at) {
        if (text.size() < at + 2 || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
            return -1;
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    const int h = two(0);
    const int m = two(2);
    return h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

void TVisInformText::UpdateCheckDigit()
{
    const std::string text = Bytes();
    // Only the first seven characters are read, so a digit typed in the eighth place is
    // overwritten. If they do not form a number, ParseFieldInteger throws and the grid stays as it
    // was.
    const int32_t n = ParseFieldInteger(text.substr(0, 7));
    SetBytes(hv::FormatNumber8(hv::AppendCheckDigit(n)));
}

// Returns exactly Rows strings of Cols bytes each, trailing spaces included, so the cursor can
// index them directly.
std::vector<std::string> TVisInformText::RowTexts() const
{
    std::vector<std::string> rows;
    const std::string all = Bytes();
    for (int32_t r = 0; r < Rows; ++r)
        rows.push_back(all.substr(static_cast<size_t>(r * Cols), static_cast<size_t>(Cols)));
    return rows;
}

void TVisInformText::SetRowTexts(const std::vector<std::string>& rows)
{
    std::string all;
    for (int32_t r = 0; r < Rows; ++r) {
        std::string row = r < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(r)] : std::string();
        // Rows are padded or cut to the field's width and missing ones come in blank, so callers
        // may shorten a row and leave the filling to this method.
        row.resize(static_cast<size_t>(Cols), ' ');
        all += row;
    }
    SetBytes(all);
}

void TVisInformText::CursorRight()
{
    // Past the last column the cursor goes to the start of the next row. On the last row it
    // returns to the start of that same row, so a digit field wraps to its first digit.
    if (++CursorCol >= Cols) {
        CursorCol = 0;
        CursorRow = std::min(CursorRow + 1, Rows - 1);
    }
}

void TVisInformText::DeleteAtCursor()
{
    switch (Type) {
    case TVisInformDataType::dtText: {
        std::vector<std::string> rows = RowTexts();
        std::string& row = rows[static_cast<size_t>(CursorRow)];
        if (row.find_first_not_of(' ') == std::string::npos) {
            // A blank row goes: the rows below move up and a blank one comes in at the bottom.
            rows.erase(rows.begin() + CursorRow);
            rows.emplace_back();
        } else {
            // The rest of the row moves one place left and a space fills its end; other rows are
            // not touched.
            row.erase(static_cast<size_t>(CursorCol), 1);
        }
        SetRowTexts(rows);
        break;
    }
    case TVisInformDataType::dtTime:
    case TVisInformDataType::dtNumber:
        // Neighbours stay in place, so the remaining digits keep their positions.
        At(CursorCol, CursorRow).Ch = '0';
        break;
    case TVisInformDataType::dtVehicleNumber:
        At(CursorCol, CursorRow).Ch = '0';
        UpdateCheckDigit();
        break;
    }
}

void TVisInformText::SplitRow()
{
    std::vector<std::string> rows = RowTexts();
    // A copy, because this element is overwritten and the vector then grows. With the cursor at
    // column 2, "ABCDE" leaves "AB" here and puts "CDE" in a new row below.
    const std::string row = rows[static_cast<size_t>(CursorRow)];
    rows[static_cast<size_t>(CursorRow)] = row.substr(0, static_cast<size_t>(CursorCol));
    rows.insert(rows.begin() + CursorRow + 1, row.substr(static_cast<size_t>(CursorCol)));
    rows.pop_back();   // the field's last row drops off
    SetRowTexts(rows);
}

TVisKeyResult TVisInformText::KeyDown(TVisKey key, TShiftState shift)
{
    ClampCursor();
    switch (key) {
    case TVisKey::Back:
        // At column 0 Backspace does nothing; it does not join the row to the one above.
        if (CursorCol > 0) {
            --CursorCol;
            DeleteAtCursor();
        }
        break;
    case TVisKey::Return:
        // Only a text field in insert mode is split; otherwise Return just moves the cursor to the
        // start of the next row.
        if (Type == TVisInformDataType::dtText && !Overwrite)
            SplitRow();
        CursorRow = std::min(CursorRow + 1, Rows - 1);
        CursorCol = 0;
        break;
    case TVisKey::End: {
        int32_t last = -1;
        for (int32_t c = 0; c < Cols; ++c)
            if (Char(c, CursorRow).Ch != ' ')
                last = c;
        // The cursor goes just after the last character that is not a space: "AB" puts it in
        // column 2. It stays on the last column when the row is full, and a blank row gives column
        // 0.
        CursorCol = last < 0 ? 0 : std::min(last + 1, Cols - 1);
        break;
    }
    case TVisKey::Home:
        CursorCol = 0;
        break;
    case TVisKey::Left:
        CursorCol = std::max(CursorCol - 1, 0);
        break;
    case TVisKey::Up:
        CursorRow = std::max(CursorRow - 1, 0);
        break;
    case TVisKey::Right:
        CursorRight();
        break;
    case TVisKey::Down:
        CursorRow = std::min(CursorRow + 1, Rows - 1);
        break;
    case TVisKey::Insert:
        if (Type == TVisInformDataType::dtText)
            Overwrite = !Overwrite;
        break;
    case TVisKey::Delete:
        DeleteAtCursor();
        break;
    case TVisKey::F4:
        // Alt+F4 is only reported back, since this class knows no window.
        if (shift & ssAlt)
            return TVisKeyResult::CloseMainWindow;
        break;
    case TVisKey::Other:
        break;
    }
    return TVisKeyResult::None;
}

void TVisInformText::KeyPress(uint8_t ch)
{
    // Control characters and DEL are never typed.
    if (ch < 32 || ch == 127)
        return;
    ClampCursor();
    if (Type == TVisInformDataType::dtText) {
        if (Overwrite) {
            At(CursorCol, CursorRow).Ch = ch;
        } else {
            std::vector<std::string> rows = RowTexts();
            std::string& row = rows[static_cast<size_t>(CursorRow)];
            // The row is one byte too long for a moment; dropping its last byte keeps the rows
            // below from shifting.
            row.insert(row.begin() + CursorCol, static_cast<char>(ch));
            row.pop_back();   // the row's last character drops off
            SetRowTexts(rows);
        }
        CursorRight();
        return;
    }
    if (!IsDigit(ch))
        return;
    // Saved so that a digit making the time invalid can be undone. In "2000" with the cursor at
    // column 1, typing 5 gives "2500"; the old digits return and the cursor steps back from 2 to
    // 1.
    const std::string before = Bytes();
    At(CursorCol, CursorRow).Ch = ch;
    CursorRight();
    if (Type == TVisInformDataType::dtTime && !TimeValid()) {
        SetBytes(before);
        CursorCol = std::max(CursorCol - 1, 0);
    } else if (Type == TVisInformDataType::dtVehicleNumber) {
        UpdateCheckDigit();
    }
}

void TVisInformText::Click(int32_t col, int32_t row)
{
    CursorCol = col;
    CursorRow = row;
    ClampCursor();
    if (Type == TVisInformDataType::dtText)
        return;
    TVisChar& cell = At(CursorCol, CursorRow);
    // A digit counts up, 9 going round to 0; anything else there becomes 0.
    cell.Ch = IsDigit(cell.Ch) && cell.Ch != '9' ? static_cast<uint8_t>(cell.Ch + 1) : '0';
    // Counting up can leave the valid range: in "1900" a press on the first digit gives "2900", so
    // that digit becomes 0 and the field reads "0900".
    if (Type == TVisInformDataType::dtTime && !TimeValid())
        cell.Ch = '0';
    else if (Type == TVisInformDataType::dtVehicleNumber)
        UpdateCheckDigit();
}
