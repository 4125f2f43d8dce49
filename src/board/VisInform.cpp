/*
 * Draws a grid of characters as an LCD-style field and turns Qt key, mouse and focus events into
 * edits of it. The characters, cursor and shape belong to FText; the setters and event handlers
 * change it and then ask for a redraw, and DrawLayers paints what it finds there. After a change
 * of shape, SyncShape must pass the new column and row counts to the base board. Drawn characters
 * are kept as images, which hold only for the current font and background.
 */
#include "VisInform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "BoardResources.h"
#include "core/Cp1251.h"

namespace {

// Return and the keypad's Enter become one key. Keys not listed map to Other, which leaves the
// text and cursor as they are.
TVisKey MapKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return TVisKey::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TVisKey::Return;
    case Qt::Key_End: return TVisKey::End;
    case Qt::Key_Home: return TVisKey::Home;
    case Qt::Key_Left: return TVisKey::Left;
    case Qt::Key_Up: return TVisKey::Up;
    case Qt::Key_Right: return TVisKey::Right;
    case Qt::Key_Down: return TVisKey::Down;
    case Qt::Key_Insert: return TVisKey::Insert;
    case Qt::Key_Delete: return TVisKey::Delete;
    case Qt::Key_F4: return TVisKey::F4;
    default: return TVisKey::Other;
    }
}

TShiftState ShiftOfKeys(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

// Closes the first main window among the top-level widgets, or the field's own window when there
// is none.
void CloseMainWindow(QWidget* self)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) {
            w->close();
            return;
        }
    if (self->window())
        self->window()->close();
}

}  // namespace

TVisInform::TVisInform(QWidget* parent) : TCellGameBoard(parent)
{
    // The field can stand without the main window (tool windows, tests): the font is installed
    // once for the process either way.
    hv::InstallLcdFont();
    QFont f(QString::fromLatin1(hv::LcdFontFamily));
    f.setPixelSize(25);
    f.setBold(true);
    setFont(f);
    SetBackColor(0x000000);
    SetTopLeftColor(0x101010);
    SetBottomRightColor(0x101010);
    SetCellWidth(20);
    SetCellHeight(27);
    setFocusPolicy(Qt::NoFocus);
    SyncShape();
}

// The base setters are called by qualified name: the overrides below end in SyncShape, so a plain
// call would recurse without end.
void TVisInform::SyncShape()
{
    TCellGameBoard::SetColCnt(FText.ColCnt());
    TCellGameBoard::SetRowCnt(FText.RowCnt());
}

// FText may adjust the value, so the board takes its count from there. A time field asked for 6
// columns stays at 4, and so does the board.
void TVisInform::SetColCnt(int32_t value)
{
    FText.SetColCnt(value);
    SyncShape();
}

void TVisInform::SetRowCnt(int32_t value)
{
    FText.SetRowCnt(value);
    SyncShape();
}

void TVisInform::SetDataType(TVisInformDataType type)
{
    // Setting the type it already has must not reach the redraw or touch the characters.
    if (type == FText.DataType())
        return;
    FText.SetDataType(type);
    SyncShape();
    Redraw();
}

void TVisInform::SetText(const std::string& utf8)
{
    FText.SetText(utf8);
    Redraw();
}

void TVisInform::SetNumber(int32_t n)
{
    FText.SetNumber(n);
    Redraw();
}

void TVisInform::SetTime(TDateTime t)
{
    FText.SetTime(t);
    Redraw();
}

void TVisInform::Clear()
{
    FText.Clear();
    Redraw();
    setFocus(Qt::OtherFocusReason);
}

void TVisInform::SetTabStop(bool value)
{
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

void TVisInform::SetFontColor(TColor value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    Redraw();
}

const QImage& TVisInform::Glyph(uint8_t ch, TColor color)
{
    // The key below holds only character and colour, so a new background makes every stored image
    // stale. The returned reference lasts until the next clearing, so callers should use it at
    // once.
    if (GlyphBack != BackColor()) {
        Glyphs.clear();
        GlyphBack = BackColor();
    }
    // The character sits above the 32 colour bits: 0x41 in colour 0x7FFF9F gives 0x41007FFF9F.
    const uint64_t key = (static_cast<uint64_t>(ch) << 32) | color;
    auto it = Glyphs.find(key);
    if (it != Glyphs.end())
        return it->second;
    // A character is written with an opaque background: its advance wide, the font's height tall.
    const QString text = QString::fromStdString(hv::Cp1251ToUtf8(std::string(1, static_cast<char>(ch))));
    const QFontMetrics fm(font());
    // Both sizes are at least 1 because a QImage with a zero side is null and cannot be painted
    // on.
    QImage img(std::max(fm.horizontalAdvance(text), 1), std::max(fm.height(), 1), QImage::Format_RGB32);
    img.fill(hv::ColorToArgb(BackColor() == hv::NoColor ? 0 : BackColor()));
    {
        // The inner block ends the painter before the image is moved into the cache.
        QPainter p(&img);
        p.setFont(font());
        p.setPen(QColor::fromRgb(hv::ColorToArgb(color)));
        p.drawText(0, fm.ascent(), text);
    }
    return Glyphs.emplace(key, std::move(img)).first->second;
}

void TVisInform::DrawLayers(QImage& bitmap)
{
    TCellGameBoard::DrawLayers(bitmap);
    const int32_t cw = CellWidth();
    const int32_t ch = CellHeight();
    const int32_t bw = BorderWidth();
    for (int32_t r = 0; r < FText.RowCnt(); ++r)
        for (int32_t c = 0; c < FText.ColCnt(); ++c) {
            // Blank cells are drawn too. A cell without a colour of its own takes the field's font
            // colour.
            const TVisChar& vc = FText.Char(c, r);
            hv::CopyImage(bitmap, Glyph(vc.Ch, vc.Color == hv::NoColor ? FFontColor : vc.Color), c * cw + bw,
                          r * ch + bw);
        }
    // The cursor blinks with the frames: drawn on odd ticks only.
    if (HasInputFocus() && Animated() && (Tick() & 1)) {
        const TVisChar& under = FText.Char(FText.CursorCol, FText.CursorRow);
        const TColor color = under.Color == hv::NoColor ? FFontColor : under.Color;
        // The cursor is a bar at the foot of the cell: 2 pixels high when inserting, nearly half
        // the cell when overwriting. A cell height of 27 gives 27 / 2 - 1 = 12.
        const int32_t height = FText.Overwrite ? ch / 2 - 1 : 2;
        const int32_t bottom = (FText.CursorRow + 1) * ch - bw;
        hv::FillRect(bitmap, FText.CursorCol * cw + bw, bottom - height, (FText.CursorCol + 1) * cw - bw, bottom,
                     color);
    }
}

void TVisInform::focusInEvent(QFocusEvent* e)
{
    TCellGameBoard::focusInEvent(e);
    // Clear calls setFocus, which works whatever the focus policy is, so focus can arrive without
    // TabStop. Such a field does not start blinking.
    if (TabStop())
        SetAnimated(true);
}

void TVisInform::focusOutEvent(QFocusEvent* e)
{
    TCellGameBoard::focusOutEvent(e);
    SetAnimated(false);
    // The last frame may have been an odd tick with the cursor in it; this redraw removes it.
    Redraw();
}

bool TVisInform::WindowHasDefaultButton() const
{
    // The search covers the whole window, nested widgets included.
    for (const QPushButton* b : window()->findChildren<QPushButton*>())
        if (b->isDefault())
            return true;
    return false;
}

void TVisInform::keyPressEvent(QKeyEvent* e)
{
    // Escape, and Enter in a window with a default button, belong to the window.
    if (e->key() == Qt::Key_Escape ||
        ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && WindowHasDefaultButton())) {
        e->ignore();
        return;
    }
    e->accept();
    // The handler gets a local copy it may change. Setting it to 0 skips only the key action;
    // characters typed by the same press still go through the loop below and must be cleared in
    // OnKeyPress.
    int key = e->key();
    if (OnKeyDown)
        OnKeyDown(this, key, e->modifiers());
    if (key != 0 && FText.KeyDown(MapKey(key), ShiftOfKeys(e->modifiers())) == TVisKeyResult::CloseMainWindow) {
        CloseMainWindow(this);
        return;
    }
    // The characters a key types come after the key itself; a key with Alt held types nothing.
    if (!(e->modifiers() & Qt::AltModifier)) {
        // One press can carry several characters or none. Enter and Backspace also bring control
        // characters, which OnKeyPress hears of but FText.KeyPress drops.
        const std::u32string typed = e->text().toStdU32String();
        for (char32_t ch : typed) {
            // X gives the Delete key the text U+007F; Delete is a key that only deletes, never a
            // character the window hears of.
            if (ch == U'\x7f')
                continue;
            // The handler may replace the character or set it to 0, so the test for 0 comes after
            // the call.
            if (OnKeyPress)
                OnKeyPress(this, ch);
            if (ch == 0)
                continue;
            // The grid stores one code page 1251 byte per cell, so the character goes through
            // UTF-8 to that page: U+044F ends as the single byte 0xFF.
            std::string utf8;
            hv::AppendUtf8(utf8, ch);
            const std::string bytes = hv::Utf8ToCp1251(utf8);
            // A character code page 1251 lacks comes back as "?" and is not typed.
            if (bytes.size() == 1 && (bytes[0] != '?' || ch == U'?'))
                FText.KeyPress(static_cast<uint8_t>(bytes[0]));
        }
    }
    Redraw();
}

void TVisInform::keyReleaseEvent(QKeyEvent* e)
{
    e->accept();
    if (OnKeyUp)
        OnKeyUp(this, e->key(), e->modifiers());
}

void TVisInform::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && TabStop()) {
        setFocus(Qt::MouseFocusReason);
        const QPointF p = e->position();
        // Pixels become a cell by whole division: with cells 20 wide, x = 45 falls in column 2. A
        // press beyond the last cell is clamped by Click.
        FText.Click(static_cast<int32_t>(p.x()) / CellWidth(), static_cast<int32_t>(p.y()) / CellHeight());
        Redraw();
    }
    CellMousePress(e, false);
}

// Stored glyphs were drawn and measured with the old font, so they are thrown away.
void TVisInform::changeEvent(QEvent* e)
{
    TCellGameBoard::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        Glyphs.clear();
        Redraw();
    }
}
