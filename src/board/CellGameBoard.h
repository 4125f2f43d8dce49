#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "BoardTypes.h"
#include "CellBanks.h"

class TCellGameBoard;
class TCellLayer;
class TCellLayers;
class TMovement;

enum class TCellAnimation : uint8_t { caNever, caByLayer, caAlways };

// The values of one cell: the bank image it shows, how it follows the tick, its phase offset.
struct TCellData {
    int64_t Phase = 0;
    int32_t State = -1;
    int32_t Period = 1;
    TCellAnimation Mode = TCellAnimation::caByLayer;
};

// One cell of a layer. The values of a layer's cells are kept together in the layer, row by row,
// so that a frame reads them in one sweep; the cell object is the stable handle to them (it stays
// the same object while the grid grows or shrinks around it).
class TGameCell {
public:
    // A cell of its own, not in a layer's grid: the source of a copy. The board's cells are made
    // as caByLayer with period 1; other modes come only by copying a cell made with them.
    explicit TGameCell(TCellLayer* layer, TCellAnimation mode = TCellAnimation::caByLayer, int32_t period = 1);

    int32_t State() const { return Data().State; }
    void SetState(int32_t value);
    int64_t Phase() const { return Data().Phase; }
    void SetPhase(int64_t value);
    TCellAnimation AnimationMode() const { return Data().Mode; }
    int32_t Period() const { return Data().Period; }
    TCellLayer* Layer() const { return FLayer; }

    void Assign(const TGameCell& source);
    bool IsAnimated() const;
    // The phase the cell is drawn with at board time T (the tick, or the board's phase when still).
    int64_t DrawPhase(int64_t t) const;
    void Draw(QImage& bitmap, const TCellRect& cellRect, int64_t t) const;

private:
    friend class TCellLayer;
    TGameCell(TCellLayer* layer, int32_t col, int32_t row);
    const TCellData& Data() const;
    TCellData& Data();
    void Changed() const;

    TCellLayer* FLayer;
    int32_t FCol = -1;   // its place in the layer's grid; -1 for a cell of its own
    int32_t FRow = -1;
    TCellData Own;
};

// The fill and bevel of one cell under the layers; no colour and width -1 take the board's own.
class TCellBackground {
public:
    explicit TCellBackground(TCellGameBoard* board) : Board(board) {}

    TColor Color() const { return FColor; }
    TColor TopLeftColor() const { return FTopLeft; }
    TColor BottomRightColor() const { return FBottomRight; }
    int32_t BorderWidth() const { return FBorderWidth; }
    // Index 0 Color, 1 TopLeftColor, 2 BottomRightColor, 3 BorderWidth (the value taken as signed).
    void SetValue(int index, uint32_t value);
    void SetColor(TColor c) { SetValue(0, c); }
    void SetTopLeftColor(TColor c) { SetValue(1, c); }
    void SetBottomRightColor(TColor c) { SetValue(2, c); }
    void SetBorderWidth(int32_t w) { SetValue(3, static_cast<uint32_t>(w)); }

    void Draw(QImage& canvas, const TCellRect& cellRect) const;

private:
    TCellGameBoard* Board;
    TColor FColor = hv::NoColor;
    TColor FTopLeft = hv::NoColor;
    TColor FBottomRight = hv::NoColor;
    int32_t FBorderWidth = -1;
};

// A grid of cells of the board's shape showing one bank, with the sprite movements riding on it.
class TCellLayer {
public:
    // Layers live only in a board's layer collection.
    explicit TCellLayer(TCellLayers* collection);
    ~TCellLayer();
    TCellLayer(const TCellLayer&) = delete;
    TCellLayer& operator=(const TCellLayer&) = delete;

    // Cells in mode caByLayer follow the board's tick while this is set.
    bool Animated = false;

    TCellBank* Bank() const { return FBank; }
    void SetBank(TCellBank* bank);
    int64_t Phase() const { return FPhase; }
    void SetPhase(int64_t value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TCellGameBoard* Board() const { return FBoard; }

    // Raises EWrongCell outside the grid.
    TGameCell* GetCell(int32_t col, int32_t row) const;
    // The state and phase of the cell at (col, row) together, as a refresh of every cell on every
    // tick sets them; the same as setting each through the cell. Raises EWrongCell outside the grid.
    void SetCellPicture(int32_t col, int32_t row, int32_t state, int64_t phase);
    int32_t ColCount() const { return FCols; }
    int32_t RowCount() const { return FRows; }

    // Called by a movement made on or freed from this layer.
    void AddMovement(TMovement* movement);
    void RemoveMovement(TMovement* movement);
    int MovementCount() const { return static_cast<int>(Movements.size()); }
    TMovement* Movement(int index) const;

    // Copies the source's grid shape and every cell; its own Animated, Bank, Phase and Visible stay.
    void Assign(const TCellLayer& source);
    void Draw(QImage& bitmap);

private:
    friend class TCellGameBoard;
    friend class TGameCell;
    // The cells of rows [rowFrom, rowTo), and the movements: the two halves of Draw.
    void DrawCells(const TBlitTarget& target, QImage& bitmap, int32_t rowFrom, int32_t rowTo) const;
    // With `extents`, each movement's drawn rectangle is added to it; `extentsKnown` is cleared
    // when a movement cannot say.
    void StepMovements(QImage& bitmap, std::vector<TCellRect>* extents = nullptr, bool* extentsKnown = nullptr);
    // Whether the cells' pictures stay within their rows, so rows may be drawn in any order.
    bool CellsStayInTheirRows() const;
    void ResizeCols(int32_t count);
    void ResizeRows(int32_t count);
    void Reshape(int32_t cols, int32_t rows);
    TCellData& CellData(int32_t col, int32_t row)
    {
        return Values[static_cast<size_t>(row) * static_cast<size_t>(FCols) + static_cast<size_t>(col)];
    }

    TCellGameBoard* FBoard;
    TCellBank* FBank = nullptr;
    int64_t FPhase = 0;
    bool FVisible = true;
    int32_t FCols = 0;
    int32_t FRows = 0;
    std::vector<TCellData> Values;                                   // row by row
    std::vector<std::vector<std::unique_ptr<TGameCell>>> Cells;      // [column][row] handles
    std::vector<TMovement*> Movements;   // owned: freed when they finish or with the layer
};

// The board's layers, drawn in order (index 0 lowest).
class TCellLayers {
public:
    explicit TCellLayers(TCellGameBoard* board) : FBoard(board) {}
    TCellLayers(const TCellLayers&) = delete;
    TCellLayers& operator=(const TCellLayers&) = delete;

    TCellLayer* Add();
    int Count() const { return static_cast<int>(Items.size()); }
    TCellLayer* Item(int index) const;   // nullptr outside the collection
    TCellLayer* operator[](int index) const { return Item(index); }
    void Delete(int index);
    void Clear();
    // New layers, each copied from the source's layer at the same place.
    void Assign(const TCellLayers& source);
    TCellGameBoard* Board() const { return FBoard; }

private:
    TCellGameBoard* FBoard;
    std::vector<std::unique_ptr<TCellLayer>> Items;
};

using TCellMouseEvent =
    std::function<void(TCellGameBoard* sender, TMouseButton button, TShiftState shift, int32_t col,
                       int32_t row, int32_t x, int32_t y)>;
using TCellMouseMoveEvent =
    std::function<void(TCellGameBoard* sender, TShiftState shift, int32_t col, int32_t row, int32_t x, int32_t y)>;
using TCellMouseNotifyEvent = std::function<void(TCellGameBoard* sender, int32_t col, int32_t row)>;
using TBoardTimerEvent = std::function<void(TCellGameBoard* sender, bool inWait)>;
using TCellBeforeDrawEvent = std::function<void(TCellGameBoard* sender, QImage& board, int32_t col, int32_t row,
                                                const TCellRect& cellRect, bool& defaultDraw)>;
using TCellAfterDrawEvent =
    std::function<void(TCellGameBoard* sender, QImage& board, int32_t col, int32_t row, const TCellRect& cellRect)>;
using TDrawBackgroundEvent = std::function<void(TCellGameBoard* sender, QImage& board)>;

// The program's drawing surface: a grid of equal cells over a background of fills and bevels, with
// layers of bank images and sprite movements on top. Each frame is composed into FrameBitmap and
// painted; while Animated, a frame timer composes one every TimerInterval ms and raises
// OnBoardTimer after showing it. A frame that cannot keep up is dropped, never queued.
class TCellGameBoard : public QWidget, public IBankListener {
public:
    explicit TCellGameBoard(QWidget* parent = nullptr);
    ~TCellGameBoard() override;

    int32_t ColCnt() const;
    int32_t RowCnt() const;
    virtual void SetColCnt(int32_t value);
    virtual void SetRowCnt(int32_t value);
    int32_t CellWidth() const { return FCellWidth; }
    int32_t CellHeight() const { return FCellHeight; }
    void SetCellWidth(int32_t value);
    void SetCellHeight(int32_t value);

    TCellLayers& Layers() { return FLayers; }
    const TCellLayers& Layers() const { return FLayers; }
    void SetLayers(const TCellLayers& source) { FLayers.Assign(source); }

    int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int32_t value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    TColor TopLeftColor() const { return FTopLeftColor; }
    void SetTopLeftColor(TColor value);
    TColor BottomRightColor() const { return FBottomRightColor; }
    void SetBottomRightColor(TColor value);

    int64_t Tick() const { return FTick; }
    int64_t Phase() const { return FPhase; }
    void SetPhase(int64_t value);
    uint32_t TimerInterval() const { return FTimerInterval; }
    void SetTimerInterval(uint32_t value);
    bool Animated() const { return FAnimated; }
    void SetAnimated(bool value);
    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }
    // Kept for the windows that set it; the board does not handle the mouse wheel.
    bool WantsWheel() const { return FWantsWheel; }
    void SetWantsWheel(bool value) { FWantsWheel = value; }

    // Raises EWrongCell outside the grid.
    TCellBackground* GetBackground(int32_t col, int32_t row) const;

    void BeginUpdate();
    void EndUpdate();
    void Redraw() { Changed(true); }
    // The one redraw request: a running or locked board shows the change at its next frame.
    void Changed(bool withBackground);
    // A board built in code and set up: restarts the frame timer when it is to run, else redraws.
    void Loaded();

    TCellRect CellRect(int32_t col, int32_t row) const;
    const QImage& FrameBitmap() const { return FFrame; }
    const QImage& BackgroundBitmap() const { return FBackground; }
    void ComposeFrame();
    void RenderBackground();

    // The frame timer's handler: asks for a frame unless one is already waiting. Public so that a
    // test can stand in for the timer.
    void TimerTick();

    int32_t HoverCol() const { return FHoverCol; }
    int32_t HoverRow() const { return FHoverRow; }
    bool IsFrameDirty() const { return FrameDirty; }
    bool IsBackgroundDirty() const { return BackgroundDirty; }
    // How many times a change has asked for the control to be repainted.
    int RedrawRequests() const { return FRedrawRequests; }

    TCellMouseEvent OnCellMouseDown;
    TCellMouseEvent OnCellMouseUp;
    TCellMouseEvent OnCellDblClick;
    TBoardTimerEvent OnBoardTimer;
    TCellMouseMoveEvent OnCellMouseMove;
    TCellMouseNotifyEvent OnCellMouseEnter;
    TCellMouseNotifyEvent OnCellMouseLeave;
    TCellBeforeDrawEvent OnCellBeforeDraw;
    TCellAfterDrawEvent OnCellAfterDraw;
    TDrawBackgroundEvent OnDrawBackground;
    TDrawBackgroundEvent OnAfterDrawBackground;

    void BankDestroyed(TCellBank* bank) override;
    // A layer of this board now shows `bank`; the board hears when it goes away.
    void WatchBank(TCellBank* bank);

protected:
    // Every layer draws itself onto the frame, in order. While a frame is composed the base also
    // lays the rendered background down first (from the cell cache, or band by band with the
    // layers where it can), so an override calls the base before drawing anything of its own.
    virtual void DrawLayers(QImage& bitmap);
    void InitCells();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

    // The board's own press handling, after whatever a subclass does first.
    void CellMousePress(QMouseEvent* e, bool doubleClick);
    static TShiftState ShiftOf(const QMouseEvent* e);

private:
    // Lays the background and draws every layer in turn (band by band where that gives the
    // same picture): the composition that always holds.
    void DrawLayersInOrder(QImage& bitmap, const QImage* background);
    // The same picture from the cell cache, when the layers allow it (false: they do not).
    bool DrawLayersFromCache(QImage& bitmap, const QImage& background);
    void UpdateSize();
    void WMTimerTick();
    void WMFrame();
    bool InGrid(int32_t col, int32_t row) const;

    int32_t FCellWidth = 32;
    int32_t FCellHeight = 32;
    TCellLayers FLayers;
    QImage FFrame;
    QImage FBackground;
    bool BackgroundDirty = true;
    bool FrameDirty = true;
    bool FAnimated = false;
    int32_t FBorderWidth = 1;
    TColor FBackColor;
    TColor FTopLeftColor;
    TColor FBottomRightColor;
    std::vector<std::vector<std::unique_ptr<TCellBackground>>> Backgrounds;
    int64_t FTick = 0;
    int64_t FPhase = 0;
    uint32_t FTimerInterval = 100;
    QTimer FrameTimer;
    int32_t UpdateLock = 0;
    bool FImmediateUpdate = false;
    bool FWantsWheel = false;
    int32_t FHoverCol = -1;
    int32_t FHoverRow = -1;
    const QImage* BackgroundToLay = nullptr;   // set by ComposeFrame for DrawLayers
    // The cell cache: the background with every layer's cells composed on it, no movements, and
    // the frame picture each cell of each layer shows there ([layer][row][column]). A frame
    // recomposes only the cells whose pictures changed, copies the cache and draws the movements
    // over it. CacheShape holds what the cache was made for (grid, background, banks).
    QImage CellsPicture;
    std::vector<const TBoardBitmap*> CellFrames;
    std::vector<int64_t> CacheShape;
    std::vector<uint8_t> CellMarks;
    uint64_t BackgroundSerial = 0;
    // The cell values each layer had when its cells were last looked at, and what else went into
    // their phases then: a layer none of whose inputs moved is not looked at again.
    struct TLayerSeen {
        bool Valid = false;
        bool AnyAlways = false;   // some cell follows the tick whatever the layer says
        bool Animated = false;
        int64_t Phase = 0;
        std::vector<TCellData> Values;
    };
    std::vector<TLayerSeen> SeenLayers;
    int64_t SeenTick = 0;
    int64_t SeenPhase = 0;
    bool SeenRunning = false;
    bool FramePending = false;   // a frame event is queued and not yet handled
    bool InFrame = false;        // a frame is being composed or its event handled
    int FRedrawRequests = 0;
    std::set<TCellBank*> WatchedBanks;
};
