#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <QFont>

#include "CellGameBoard.h"
#include "VisInformText.h"

// The LCD-style display and input field: a board of black cells, one light green character in
// each, in the "Liquid Crystal Display" font. Its characters and editing rules live in
// TVisInformText; this widget draws them, blinks the cursor while it has the focus and feeds it
// keys and presses.
class TVisInform : public TCellGameBoard {
public:
    explicit TVisInform(QWidget* parent = nullptr);

    TVisInformDataType DataType() const { return FText.DataType(); }
    void SetDataType(TVisInformDataType type);
    void SetColCnt(int32_t value) override;
    void SetRowCnt(int32_t value) override;

    // Raise EVisInformInvalidDataType when the field's type does not fit (see TVisInformText).
    std::string GetText() const { return FText.GetText(); }
    void SetText(const std::string& utf8);
    int32_t GetNumber() const { return FText.GetNumber(); }
    void SetNumber(int32_t n);
    TDateTime GetTime() const { return FText.GetTime(); }
    void SetTime(TDateTime t);
    // Blanks every character, puts the cursor home and takes the focus.
    void Clear();

    // The field takes the focus (and so blinks and edits) only when this is set.
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);

    const TVisInformText& Text() const { return FText; }
    TVisInformText& Text() { return FText; }

    // The window's own key handlers, called before the field acts; clearing the key or the
    // character stops the field from acting on it.
    std::function<void(TVisInform* sender, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(TVisInform* sender, char32_t& ch)> OnKeyPress;
    std::function<void(TVisInform* sender, int key, Qt::KeyboardModifiers modifiers)> OnKeyUp;

protected:
    void DrawLayers(QImage& bitmap) override;
    // Whether the cursor may show; the widget's focus.
    virtual bool HasInputFocus() const { return hasFocus(); }

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SyncShape();
    const QImage& Glyph(uint8_t ch, TColor color);
    bool WindowHasDefaultButton() const;

    TVisInformText FText;
    TColor FFontColor = 0x7FFF9F;
    std::unordered_map<uint64_t, QImage> Glyphs;
    TColor GlyphBack = hv::NoColor;
};
