#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "board/BoardTypes.h"
#include "board/CellBanks.h"
#include "model/Constants.h"

class TBanner;
class TCellGameBoard;
class TGame;
class TMovement;
class TPult;

// The panel's view on the main window's cell board: copies the cells' indications into the
// board's four layers, colours the cell backgrounds, draws layer 4, the insulated joints and the
// labels into the background, makes and frees the instrument sprites, and turns the mouse on the
// board into panel presses, caps and seals, hints and banner drags.
class TPultView {
public:
    // Pixels of one panel cell on the board.
    static constexpr int32_t CellPixels = 16;
    static constexpr int32_t LayerCount = 4;

    // Where the presses go: the open simulation's press, right press, release and leave.
    struct TPultInput {
        std::function<void(int col, int row, int x)> Press;
        std::function<void(int col, int row)> RightPress;
        std::function<void(int col, int row)> Release;
        std::function<void(int col, int row)> Leave;   // the pointer left the held cell
    };
    // What the view asks of the window around it.
    struct TViewHost {
        std::function<bool()> IsRunning;                         // the board animated
        std::function<void(const QString& text)> ShowHint;       // at once, at the pointer
        std::function<void()> CancelHint;
        std::function<void(bool hand)> SetHandCursor;
    };

    // Sets the board up as the panel board: 16 x 16 cells, four layers drawing from the panel's
    // bank, and the board's cell and background events.
    TPultView(TCellGameBoard& board, TViewHost host);
    ~TPultView();
    TPultView(const TPultView&) = delete;
    TPultView& operator=(const TPultView&) = delete;

    // The open game, or nullptr: every handler does nothing while there is none.
    void SetGame(TGame* game, TPultInput input);
    TGame* Game() const { return FGame; }
    TBitmapCellBank& Bank() const { return *BitmapCellBank1; }
    TCellGameBoard& Board() const { return PultBoard; }

    void RefreshPultCells();
    void ApplyPultColors();
    void CreateAmmeterSprites();
    void CreateCounterSprites();
    void CreateStaffSprites();
    void CreateClockSprite();
    void CreateBannerSprites();
    void FreeSprites();
    int MovementCount() const { return static_cast<int>(FMovements.size()); }
    TMovement* Movement(int index) const { return FMovements.at(static_cast<size_t>(index)); }

    void CellAfterDraw(QImage& board, int32_t col, int32_t row, const TCellRect& cellRect) const;
    void AfterDrawBackground(QImage& board) const;

    void CellMouseDown(TMouseButton button, TShiftState shift, int32_t col, int32_t row, int32_t x, int32_t y);
    void CellMouseUp(int32_t col, int32_t row);
    void CellMouseMove(int32_t col, int32_t row, int32_t x, int32_t y);
    void CellMouseEnter(int32_t col, int32_t row);
    void CellMouseLeave(int32_t col, int32_t row);

    bool IsPressedCell(int32_t col, int32_t row) const;
    void SetDragPoint(int32_t col, int32_t row, int32_t x, int32_t y);
    void EndBannerDrag();
    TBanner* DragBanner() const { return FDragBanner; }
    TSmallPoint DragPoint() const { return FDragPoint; }
    bool HintsOn() const { return FHintsOn; }

    // The hint a pointer over (col, row) shows: the cell's hint, with its place in front under
    // ShowDebugInfo; empty where there is no cell or no hint.
    QString HintAt(int32_t col, int32_t row) const;

    // Every state of the bank in a row of at most 16 frames, 256 pixels wide; white where a
    // state has fewer frames.
    QImage SpriteSheet() const;

private:
    TPult* Pult() const;

    TCellGameBoard& PultBoard;
    TViewHost Host;
    TPultInput Input;
    std::unique_ptr<TBitmapCellBank> BitmapCellBank1;
    TGame* FGame = nullptr;
    std::vector<TMovement*> FMovements;
    TBanner* FDragBanner = nullptr;
    TSmallPoint FDragPoint = NoCell;
    bool FHintsOn = true;
};
