/*
 * Tests the character field through its setters and through key and mouse events sent straight to
 * it, then reads back its text, cursor and pixels. Most tests never show a window, and the cursor
 * test replaces the focus query and makes its timer ticks by hand. Pixel checks need a
 * ComposeFrame call after the state is set and before the bitmap is read. The Enter test places
 * the field in a dialog, and the last test needs a window that really becomes active, because it
 * follows true focus changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "BoardTestSupport.h"
#include "board/BoardResources.h"
#include "board/VisInform.h"

namespace {

// A field whose focus a test decides, so the cursor rules can be checked without a window system.
class TFocusField : public TVisInform {
public:
    // Returned by HasInputFocus in place of the real focus state. It must be set before the frame
    // is composed.
    bool Focused = false;
    void SetTick(int frames)
    {
        SetTimerInterval(0);
        SetAnimated(true);
        for (int i = 0; i < frames; ++i) {
            // Ticks are made by direct calls, so the count does not depend on elapsed time. Events
            // posted to the field are delivered after each tick, without running the whole event
            // loop.
            TimerTick();
            for (int k = 0; k < 3; ++k)
                QCoreApplication::sendPostedEvents(this);
        }
    }

protected:
    bool HasInputFocus() const override { return Focused; }
};

// Pixels of one cell (inside its bevel) that are not the field's black.
int LitPixels(const QImage& img, int col, int row)
{
    int n = 0;
    // A cell is 20 by 27 pixels, and leaving out its one-pixel bevel gives 18 by 25, or 450
    // pixels. Cell (1, 0) covers x 21 to 38 and y 1 to 25. The minimum counts used by the callers
    // are out of these 450.
    for (int y = row * 27 + 1; y < (row + 1) * 27 - 1; ++y)
        for (int x = col * 20 + 1; x < (col + 1) * 20 - 1; ++x)
            n += test::At(img, x, y) != 0 ? 1 : 0;
    return n;
}

// Delivers a key press synchronously, whether or not the widget has focus or is visible. The
// accepted flag is read after delivery; false means the key was left for the parent window.
void Key(QWidget& w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier,
         bool* accepted = nullptr)
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&w, &e);
    if (accepted)
        *accepted = e.isAccepted();
}

TEST(VisInform, LooksLikeAnLcdAtCreation)
{
    TVisInform field;
    EXPECT_EQ(field.DataType(), TVisInformDataType::dtText);
    EXPECT_EQ(field.CellWidth(), 20);
    EXPECT_EQ(field.CellHeight(), 27);
    EXPECT_EQ(field.BackColor(), 0u);
    EXPECT_EQ(field.TopLeftColor(), 0x101010u);
    EXPECT_EQ(field.BottomRightColor(), 0x101010u);
    EXPECT_EQ(field.BorderWidth(), 1);
    EXPECT_EQ(field.FontColor(), 0x7FFF9Fu);
    EXPECT_EQ(field.Layers().Count(), 0);
    EXPECT_FALSE(field.TabStop());
    // Ten columns of 20 pixels and ten rows of 27.
    EXPECT_EQ(field.size(), QSize(200, 270));
    // The font is our own, installed from the resources under its family name.
    EXPECT_GE(hv::InstallLcdFont(), 0);
    // QFontInfo reports the font actually matched, not the one requested, so a silent fallback to
    // another family would fail here.
    EXPECT_EQ(QFontInfo(field.font()).family(), QString::fromLatin1(hv::LcdFontFamily));
    EXPECT_EQ(field.font().pixelSize(), 25);
    EXPECT_TRUE(field.font().bold());
}

TEST(VisInform, ShapeAndTextFollowTheDataType)
{
    TVisInform field;
    field.SetColCnt(10);
    field.SetRowCnt(3);
    EXPECT_EQ(field.size(), QSize(200, 81));
    // Changing the type replaces the shape as well as the text: 10 by 3 becomes 8 by 1, filled
    // with zeros.
    field.SetDataType(TVisInformDataType::dtNumber);
    EXPECT_EQ(field.ColCnt(), 8);
    EXPECT_EQ(field.RowCnt(), 1);
    EXPECT_EQ(field.size(), QSize(160, 27));
    EXPECT_EQ(field.GetText(), "00000000");
    // A digit field accepts fewer columns but keeps its single row, so the request for three rows
    // has no effect on the height.
    field.SetColCnt(3);
    field.SetRowCnt(3);
    EXPECT_EQ(field.size(), QSize(60, 27));
    // Three columns keep the leading digits of 1234, giving 123 and not 234.
    field.SetNumber(1234);
    EXPECT_EQ(field.GetNumber(), 123);
    // Through the board's own interface the field's rules still hold.
    TCellGameBoard& board = field;
    // The call goes through a base-class reference, and twelve columns still come back as eight.
    // The text buffer must agree with the board's width, or cells and characters would no longer
    // match.
    board.SetColCnt(12);
    EXPECT_EQ(field.ColCnt(), 8);
    EXPECT_EQ(field.Text().ColCnt(), 8);
}

TEST(VisInform, DrawsEachCharacterInItsCellOverBlack)
{
    TVisInform field;
    field.SetColCnt(4);
    field.SetRowCnt(2);
    // Five characters in a row of four: Я takes column 3, and 8 wraps to column 0 of the second
    // row. The two spaces must leave their cells black.
    field.SetText("Ж  Я8");
    field.ComposeFrame();
    const QImage& img = field.FrameBitmap();
    EXPECT_GT(LitPixels(img, 0, 0), 40);
    EXPECT_EQ(LitPixels(img, 1, 0), 0);
    EXPECT_EQ(LitPixels(img, 2, 0), 0);
    EXPECT_GT(LitPixels(img, 3, 0), 20);
    EXPECT_GT(LitPixels(img, 0, 1), 20);
    // The dots are in the font colour (green strongest, some at full strength).
    int brightest = 0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 20; ++x)
            brightest = std::max(brightest, qGreen(img.pixel(x, y)));
    // The maximum is tested because pixels at the edge of a glyph may be dimmer than the font
    // colour.
    EXPECT_GE(brightest, 0xF0);
    // Another font colour redraws the characters in it.
    field.SetFontColor(0x0000FF);
    field.ComposeFrame();
    // Red is the lowest byte of a colour value, so 0x0000FF is pure red. The near-zero green shows
    // that nothing of the earlier greenish glyph remains.
    int red = 0, green = 0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 20; ++x) {
            red = std::max(red, qRed(field.FrameBitmap().pixel(x, y)));
            green = std::max(green, qGreen(field.FrameBitmap().pixel(x, y)));
        }
    EXPECT_GE(red, 0xF0);
    EXPECT_LE(green, 0x10);
}

TEST(VisInform, CursorBlinksOnOddTicksOfAFocusedField)
{
    struct Case {
        bool focused;
        int frames;   // the tick when the frame is composed
        bool overwrite;
        int barHeight;   // 0: no cursor
    };
    // The bar shows on odd ticks and only with focus. It is 2 pixels high when inserting and 12
    // when overwriting.
    const Case cases[] = {
        {true, 1, false, 2}, {true, 2, false, 0}, {false, 1, false, 0},
        {true, 3, true, 12}, {true, 4, true, 0},
    };
    for (const Case& c : cases) {
        // A new field for each case makes the tick count start from zero.
        TFocusField field;
        field.SetColCnt(3);
        field.SetRowCnt(2);
        field.Text().CursorCol = 1;
        field.Text().CursorRow = 1;
        field.Text().Overwrite = c.overwrite;
        field.Focused = c.focused;
        field.SetTick(c.frames);
        ASSERT_EQ(field.Tick(), c.frames);
        field.ComposeFrame();
        const QImage& img = field.FrameBitmap();
        // The bar spans x 21..38 and ends at y 52 (exclusive), in the font colour.
        int rows = 0;
        for (int y = 27; y < 54; ++y) {
            bool full = true;
            for (int x = 21; x < 39; ++x)
                full = full && test::At(img, x, y) == 0x7FFF9Fu;
            // A row counts only if all 18 inner pixels have the font colour. With the cursor in
            // row 1, a height of 2 means y 51 and 52, and a height of 12 means y 41 to 52.
            if (full) {
                ++rows;
                EXPECT_LT(y, 53);
                EXPECT_GE(y, 53 - c.barHeight);
            }
        }
        EXPECT_EQ(rows, c.barHeight) << "focused " << c.focused << " tick " << c.frames;
        // Columns 20 and 39 are the cell's bevel. At y 51, which both bar heights cover, the
        // cursor must leave them alone.
        EXPECT_NE(test::At(img, 20, 51), 0x7FFF9Fu);
        EXPECT_NE(test::At(img, 39, 51), 0x7FFF9Fu);
    }
}

TEST(VisInform, KeysEditTheFieldAndEscapeGoesToTheWindow)
{
    TVisInform field;
    field.SetColCnt(6);
    field.SetRowCnt(1);
    field.SetTabStop(true);
    Key(field, Qt::Key_P, QString::fromUtf8("П"));
    Key(field, Qt::Key_U, QString::fromUtf8("у"));
    Key(field, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(field.GetText(), "Пу1   ");
    // Backspace takes out the character before the cursor, and a blank fills the end so that the
    // text keeps its six characters.
    Key(field, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(field.GetText(), "Пу    ");
    // Home puts the cursor on П, so Delete removes that letter and pulls у into column 0.
    Key(field, Qt::Key_Home);
    Key(field, Qt::Key_Delete);
    EXPECT_EQ(field.GetText(), "у     ");
    // A character outside the code page, or with Alt held, types nothing.
    Key(field, Qt::Key_unknown, QString::fromUtf8("✓"));
    Key(field, Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
    EXPECT_EQ(field.GetText(), "у     ");
    // Starts as true, so the false below can only come from the event.
    bool accepted = true;
    Key(field, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier, &accepted);
    EXPECT_FALSE(accepted);
    // The window's handlers see the key first and may swallow it.
    field.OnKeyPress = [](TVisInform*, char32_t& ch) {
        // The character is passed by reference, and setting it to 0 cancels the typing.
        if (ch == U'x')
            ch = 0;
    };
    field.OnKeyDown = [](TVisInform*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Home)
            key = 0;
    };
    // With x and Home both swallowed, the cursor is still at column 3 when y arrives. Had Home
    // worked, y would have landed in column 0.
    field.Text().CursorCol = 3;
    Key(field, Qt::Key_X, QStringLiteral("x"));
    Key(field, Qt::Key_Home);
    Key(field, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(field.GetText(), "у  y  ");
}

// Keys as a real keyboard sends them: under X, Delete carries the text U+007F, Backspace "\b",
// Tab "\t", Enter "\r" and Esc "\x1b". None of them may type its text.
TEST(VisInform, ControlKeysWithTheirRealTextsTypeNothing)
{
    struct Case {
        int key;
        const char* text;
        const char* expect;
        int col, row;
        const char32_t* heard;   // what the window's key-press handler is given
        bool accepted;
    };
    // Each case starts from "abcd" with the cursor on b. Delete removes b, Backspace removes a and
    // steps back to column 0, and Return carries "bcd" to the start of the second row. Tab and
    // Escape change nothing, but only Escape is left unaccepted. The expected text is always 6 * 2
    // = 12 characters long.
    const Case cases[] = {
        {Qt::Key_Delete, "\x7f", "acd         ", 1, 0, U"", true},
        {Qt::Key_Backspace, "\b", "bcd         ", 0, 0, U"\b", true},
        {Qt::Key_Tab, "\t", "abcd        ", 1, 0, U"\t", true},
        {Qt::Key_Return, "\r", "a     bcd   ", 0, 1, U"\r", true},
        {Qt::Key_Escape, "\x1b", "abcd        ", 1, 0, U"", false},
    };
    for (const Case& c : cases) {
        TVisInform field;
        field.SetColCnt(6);
        field.SetRowCnt(2);
        field.SetTabStop(true);
        field.SetText("abcd");
        field.Text().CursorCol = 1;
        std::u32string heard;
        // The handler records the character without changing it, so the field goes on as if nobody
        // had interfered.
        field.OnKeyPress = [&](TVisInform*, char32_t& ch) { heard += ch; };
        bool accepted = false;
        Key(field, c.key, QString::fromLatin1(c.text), Qt::NoModifier, &accepted);
        EXPECT_EQ(field.GetText(), c.expect) << "key " << std::hex << c.key;
        EXPECT_EQ(field.Text().CursorCol, c.col) << "key " << std::hex << c.key;
        EXPECT_EQ(field.Text().CursorRow, c.row) << "key " << std::hex << c.key;
        EXPECT_EQ(heard, std::u32string(c.heard)) << "key " << std::hex << c.key;
        EXPECT_EQ(accepted, c.accepted) << "key " << std::hex << c.key;
    }
    // A digit field's Delete writes its zero and moves nothing.
    TVisInform time;
    time.SetDataType(TVisInformDataType::dtTime);
    time.SetTabStop(true);
    time.SetText("2359");
    time.Text().CursorCol = 2;
    // The cursor is on the 5 of "2359". The digit becomes 0 and the 9 stays in place, where a text
    // field would have closed the gap.
    Key(time, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(time.GetText(), "2309");
    EXPECT_EQ(time.Text().CursorCol, 2);
}

TEST(VisInform, EnterBelongsToADefaultButtonWhenTheWindowHasOne)
{
    for (bool withDefault : {true, false}) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        // Adding the widgets to the layout makes them children of the dialog, which deletes them
        // at the end of each pass.
        auto* field = new TVisInform;
        field->SetColCnt(4);
        field->SetRowCnt(2);
        field->SetTabStop(true);
        layout->addWidget(field);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(withDefault);
        // A dialog may promote an auto-default button to default when it is shown. Turning that
        // off keeps the second pass truly without a default button.
        ok->setAutoDefault(false);
        layout->addWidget(ok);
        int clicks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
        dialog.show();
        field->SetText("abcd");
        field->Text().CursorCol = 2;
        Key(*field, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(clicks, withDefault ? 1 : 0);
        // With a default button, Enter clicks it and leaves the text alone. Without one, the row
        // is split at column 2, so "cd" moves to the second row.
        EXPECT_EQ(field->GetText(), withDefault ? "abcd    " : "ab  cd  ");
    }
}

TEST(VisInform, LeftPressOnADigitCountsUpOnlyWhenTheFieldTakesFocus)
{
    TVisInform field;
    field.SetDataType(TVisInformDataType::dtTime);
    field.SetText("2059");
    int presses = 0;
    field.OnCellMouseDown = [&](TCellGameBoard*, TMouseButton, TShiftState, int col, int, int, int) {
        ++presses;
        EXPECT_EQ(col, 0);
    };
    auto press = [&] {
        // The point (5, 5) lies in column 0, which spans x 0 to 19, so the press hits the tens
        // digit of the hour.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), field.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&field, &e);
    };
    press();
    EXPECT_EQ(field.GetText(), "2059");   // a display-only field does not edit
    EXPECT_EQ(presses, 1);                 // but still reports the press (the time display)
    field.SetTabStop(true);
    press();
    // The tens digit of the hour wraps from 2 to 0, since an hour cannot begin with 3.
    EXPECT_EQ(field.GetText(), "0059");
    EXPECT_EQ(presses, 2);
}

TEST(VisInform, ClearBlanksTheField)
{
    TVisInform field;
    field.SetColCnt(3);
    field.SetRowCnt(1);
    field.SetText("abc");
    field.Text().CursorCol = 2;
    // Clearing keeps the shape, so three blanks remain, and it also returns the cursor to the
    // start.
    field.Clear();
    EXPECT_EQ(field.GetText(), "   ");
    EXPECT_EQ(field.Text().CursorCol, 0);
}

}  // namespace

namespace {

// Taking the focus starts the frame timer that blinks the cursor; losing it stops the timer.
TEST(VisInform, FocusRunsTheFrameTimerOfAFieldThatTakesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The layout hands both fields to the window, which deletes them.
    auto* editable = new TVisInform;
    editable->SetTabStop(true);
    auto* display = new TVisInform;
    layout->addWidget(editable);
    layout->addWidget(display);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only inside the active window. If activation fails, the test
    // ends here, since the checks below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editable->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editable->hasFocus());
    EXPECT_TRUE(editable->Animated());
    // A display-only field given the focus by the program does not blink; the other stops.
    display->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(display->Animated());
    EXPECT_FALSE(editable->Animated());
    // Focus returns once more so that the timer is seen to restart, and clearFocus then takes it
    // away without giving it to another field.
    editable->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editable->Animated());
    editable->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editable->Animated());
}

}  // namespace
