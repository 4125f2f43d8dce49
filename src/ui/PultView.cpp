/*
 * Connects a game's panel model to the cell board that shows it. The constructor sets up the
 * board's layers and events, SetGame attaches a game, and the refresh, colour and Create methods
 * then copy the model's state to the board and add sprites for instruments and banners. Mouse
 * events arrive with a cell and an offset inside it and end up either in a banner drag kept here
 * or in the callbacks of Input. Sprites are built on raw pointers into the game's model, so
 * FreeSprites has to run before that game is destroyed.
 */
#include "ui/PultView.h"

#include <utility>

#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/Movements.h"
#include "board/PixelFontUnit.h"
#include "board/ShieldsUnit.h"
#include "model/EC.h"
#include "model/Region.h"
#include "model/Staff.h"
#include "simulation/GameUnit.h"

namespace {

constexpr TColor JointColor = 0x3F3F3F;
constexpr TColor OversizedJointColor = 0x00009F;
constexpr int32_t SheetFramesPerState = 16;

// Red sits in the low byte: OversizedJointColor 0x00009F gives 0x9F at shift 0 and zero at shifts
// 8 and 16, a dark red.
uint8_t Channel(TColor c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFFu); }

// Each sum is cut to eight bits and wraps instead of saturating, so a channel has to be between 20
// and 235 for a delta of 20 either way: 240 + 20 would come out as 4.
TColor Shifted(uint8_t r, uint8_t g, uint8_t b, int delta)
{
    return hv::MakeColor(static_cast<uint8_t>(r + delta), static_cast<uint8_t>(g + delta),
                         static_cast<uint8_t>(b + delta));
}

// Points outside the image are skipped, since a joint on the board's edge reaches one pixel beyond
// it: X = 0 with Dx = 0 puts two of its pixels at x = -1.
void SetPixel(QImage& image, int x, int y, TColor color)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, hv::ColorToArgb(color));
}

}  // namespace

TPultView::TPultView(TCellGameBoard& board, TViewHost host)
    : PultBoard(board), Host(std::move(host)), BitmapCellBank1(hv::LoadPultBank())
{
    PultBoard.SetCellWidth(CellPixels);
    PultBoard.SetCellHeight(CellPixels);
    PultBoard.SetColCnt(16);
    PultBoard.SetRowCnt(16);
    PultBoard.SetBorderWidth(0);
    PultBoard.SetTimerInterval(100);
    // The layers are given a plain pointer to the bank, which stays owned by the view; the
    // destructor therefore clears them before the bank goes.
    for (int i = 0; i < LayerCount; ++i)
        PultBoard.Layers().Add()->SetBank(BitmapCellBank1.get());
    PultBoard.OnCellAfterDraw = [this](TCellGameBoard*, QImage& image, int32_t col, int32_t row,
                                       const TCellRect& rect) { CellAfterDraw(image, col, row, rect); };
    PultBoard.OnAfterDrawBackground = [this](TCellGameBoard*, QImage& image) { AfterDrawBackground(image); };
    PultBoard.OnCellMouseDown = [this](TCellGameBoard*, TMouseButton button, TShiftState shift, int32_t col,
                                       int32_t row, int32_t x, int32_t y) {
        CellMouseDown(button, shift, col, row, x, y);
    };
    PultBoard.OnCellMouseUp = [this](TCellGameBoard*, TMouseButton, TShiftState, int32_t col, int32_t row, int32_t,
                                     int32_t) { CellMouseUp(col, row); };
    PultBoard.OnCellMouseMove = [this](TCellGameBoard*, TShiftState, int32_t col, int32_t row, int32_t x,
                                       int32_t y) { CellMouseMove(col, row, x, y); };
    PultBoard.OnCellMouseEnter = [this](TCellGameBoard*, int32_t col, int32_t row) { CellMouseEnter(col, row); };
    PultBoard.OnCellMouseLeave = [this](TCellGameBoard*, int32_t col, int32_t row) { CellMouseLeave(col, row); };
}

TPultView::~TPultView()
{
    // Sprites go first: they were made on the layers that are cleared at the end.
    FreeSprites();
    // The board may outlive the view for a moment while the window is taken down.
    PultBoard.OnCellAfterDraw = nullptr;
    PultBoard.OnAfterDrawBackground = nullptr;
    PultBoard.OnCellMouseDown = nullptr;
    PultBoard.OnCellMouseUp = nullptr;
    PultBoard.OnCellMouseMove = nullptr;
    PultBoard.OnCellMouseEnter = nullptr;
    PultBoard.OnCellMouseLeave = nullptr;
    PultBoard.Layers().Clear();
}

// Drops a banner drag by forgetting the pointer, without touching the banner, which belongs to the
// previous game and may already be gone. Cells, colours and sprites are not updated here; the
// caller does that with the other methods.
void TPultView::SetGame(TGame* game, TPultInput input)
{
    FDragBanner = nullptr;
    FDragPoint = NoCell;
    FHintsOn = true;
    FGame = game;
    Input = std::move(input);
}

TPult* TPultView::Pult() const { return FGame ? &FGame->Pult() : nullptr; }

void TPultView::RefreshPultCells()
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    PultBoard.BeginUpdate();
    const int32_t cols = PultBoard.ColCnt();
    const int32_t rows = PultBoard.RowCnt();
    TCellLayer* layers[LayerCount];
    for (int k = 0; k < LayerCount; ++k)
        layers[k] = PultBoard.Layers()[k];
    for (int32_t col = 0; col < cols; ++col)
        for (int32_t row = 0; row < rows; ++row) {
            const TPultCell* cell = pult->GetCell(col, row);
            if (!cell)
                continue;
            for (int k = 0; k < LayerCount; ++k) {
                const int64_t phase = cell->GetLayerFrame(k);
                // A frame of -1 means the layer shows nothing in this cell, so the state is set to
                // -1 too, whatever block the cell names.
                layers[k]->SetCellPicture(col, row, phase == -1 ? -1 : cell->GetLayerBlock(k), phase);
            }
        }
    PultBoard.EndUpdate();
}

void TPultView::ApplyPultColors()
{
    if (!FGame)
        return;
    const TColor base = FGame->PultColor;
    const int32_t cols = PultBoard.ColCnt();
    const int32_t rows = PultBoard.RowCnt();
    PultBoard.BeginUpdate();
    for (int32_t col = 0; col < cols; ++col)
        for (int32_t row = 0; row < rows; ++row) {
            uint8_t r = Channel(base, 0);
            uint8_t g = Channel(base, 8);
            uint8_t b = Channel(base, 16);
            // Each channel gets its own offset per cell, drawn even when ColoredBoard is off. The
            // edge colours are derived from the result, so they stay 20 lighter and 20 darker than
            // the cell's own colour.
            if (FGame->RandomCellColors) {
                hv::IRandomSource& random = FGame->RandomSource();
                r = static_cast<uint8_t>(r + random.Random(10));
                g = static_cast<uint8_t>(g + random.Random(10));
                b = static_cast<uint8_t>(b + random.Random(10));
            }
            TCellBackground* background = PultBoard.GetBackground(col, row);
            if (FGame->ColoredBoard) {
                background->SetColor(hv::MakeColor(r, g, b));
                background->SetTopLeftColor(Shifted(r, g, b, 20));
                background->SetBottomRightColor(Shifted(r, g, b, -20));
            } else {
                background->SetColor(hv::NoColor);
                background->SetTopLeftColor(hv::NoColor);
                background->SetBottomRightColor(hv::NoColor);
            }
        }
    PultBoard.EndUpdate();
}

// Starts the list afresh, so it runs before the other Create methods, whose entries would
// otherwise be dropped from it, and after FreeSprites, which deletes the old ones. Only ECs of
// type etStation get an ammeter.
void TPultView::CreateAmmeterSprites()
{
    FMovements.clear();
    const TPult* pult = Pult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetECCount(); ++i) {
        const TEC* ec = pult->GetEC(i);
        if (!ec || ec->ECType != etStation)
            continue;
        FMovements.push_back(new TSpriteMovement(PultBoard.Layers()[1], std::make_unique<TAmmeterSprite>(&ec->Ammeter),
                                                 std::make_unique<TAmmeterCoordProducer>(&ec->Ammeter)));
    }
}

// Signals, ECs and their regions share one sprite type because all are taken as TECObject. A
// Counter below zero when this runs means no sprite, so one that becomes zero or more later needs
// the sprites made again.
void TPultView::CreateCounterSprites()
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    const TBoardBitmap digits = hv::LoadResourceBitmap(QStringLiteral("COUNTERDIGITS"));
    auto add = [&](const TECObject* object) {
        if (object && object->Counter >= 0)
            FMovements.push_back(new TSpriteMovement(PultBoard.Layers()[1],
                                                     std::make_unique<TCounterSprite>(object, digits),
                                                     std::make_unique<TCounterCoordProducer>(object)));
    };
    for (int i = 0; i < pult->GetSignalCount(); ++i)
        add(pult->GetSignal(i));
    for (int i = 0; i < pult->GetECCount(); ++i) {
        const TEC* ec = pult->GetEC(i);
        add(ec);
        if (!ec)
            continue;
        for (int j = 0; j < ec->GetRegionCount(); ++j)
            add(ec->GetRegion(j));
    }
}

// A region may hold two staffs, one or none; an empty pointer adds nothing. The image is loaded
// once and handed to every sprite.
void TPultView::CreateStaffSprites()
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    const TBoardBitmap staffImage = hv::LoadTransparentBitmap(QStringLiteral("KEYSTAFF"));
    auto add = [&](const TStaff* staff) {
        if (staff)
            FMovements.push_back(new TSpriteMovement(PultBoard.Layers()[1],
                                                     std::make_unique<TStaffSprite>(staff, staffImage),
                                                     std::make_unique<TStaffCoordProducer>(staff)));
    };
    for (int i = 0; i < pult->GetECCount(); ++i) {
        const TEC* ec = pult->GetEC(i);
        if (!ec)
            continue;
        for (int j = 0; j < ec->GetRegionCount(); ++j) {
            const TRegion* region = ec->GetRegion(j);
            if (!region)
                continue;
            add(region->Staff1.get());
            add(region->Staff2.get());
        }
    }
}

void TPultView::CreateClockSprite()
{
    if (!Pult())
        return;
    const TBoardBitmap dial = hv::LoadTransparentBitmap(QStringLiteral("CLOCK"));
    FMovements.push_back(new TSpriteMovement(PultBoard.Layers()[3], std::make_unique<TClockSprite>(dial),
                                             std::make_unique<TClockCoordProducer>()));
}

void TPultView::CreateBannerSprites()
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    for (int i = 0; i < pult->GetBannerCount(); ++i) {
        const TBanner* banner = pult->GetBanner(i);
        if (!banner)
            continue;
        FMovements.push_back(new TSpriteMovement(PultBoard.Layers()[3],
                                                 std::make_unique<TBannerSprite>(banner->CreateBitmap(), banner),
                                                 std::make_unique<TBannerCoordProducer>(banner)));
    }
}

// Deletes the movements and then blanks every cell of every layer, indications included, so
// RefreshPultCells has to run again before the panel shows its state.
void TPultView::FreeSprites()
{
    for (TMovement* movement : FMovements)
        delete movement;
    FMovements.clear();
    PultBoard.BeginUpdate();
    for (int k = 0; k < PultBoard.Layers().Count(); ++k) {
        TCellLayer* layer = PultBoard.Layers()[k];
        for (int32_t col = 0; col < layer->ColCount(); ++col)
            for (int32_t row = 0; row < layer->RowCount(); ++row) {
                TGameCell* cell = layer->GetCell(col, row);
                cell->SetState(-1);
                cell->SetPhase(-1);
            }
    }
    PultBoard.EndUpdate();
}

void TPultView::CellAfterDraw(QImage& board, int32_t col, int32_t row, const TCellRect& cellRect) const
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    const TPultCell* cell = pult->GetCell(col, row);
    if (!cell)
        return;
    // Block 4 comes after the board's layers 0 to 3, so there is no layer for it and it is drawn
    // here directly; a negative block means nothing to draw.
    const int32_t state = cell->GetLayerBlock(4);
    if (state >= 0)
        BitmapCellBank1->Draw(board, cellRect, state, cell->GetLayerFrame(4));
}

void TPultView::AfterDrawBackground(QImage& board) const
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    if (FGame->ShowJoints)
        for (int i = 0; i < pult->GetJointCount(); ++i) {
            const TPultJoint* joint = pult->GetJoint(i);
            // A joint is a square of 2 x 2 pixels around the point: X = 5 with Dx = 0 gives x = 80
            // and fills columns 79 and 80, one on each side of the cell border.
            const int x = joint->X * CellPixels + joint->Dx;
            const int y = joint->Y * CellPixels + joint->Dy;
            const TColor color = joint->Oversized ? OversizedJointColor : JointColor;
            SetPixel(board, x - 1, y - 1, color);
            SetPixel(board, x - 1, y, color);
            SetPixel(board, x, y - 1, color);
            SetPixel(board, x, y, color);
        }
    if (FGame->ShowPultLabels)
        for (int i = 0; i < pult->GetLabelCount(); ++i) {
            const TPultLabel* label = pult->GetLabel(i);
            hv::DrawPixelText(board, label->X * CellPixels + label->Dx, label->Y * CellPixels + label->Dy,
                              label->LabelText);
        }
}

void TPultView::CellMouseDown(TMouseButton button, TShiftState shift, int32_t col, int32_t row, int32_t x,
                              int32_t y)
{
    TPult* pult = Pult();
    if (!pult || !Host.IsRunning || !Host.IsRunning())
        return;
    // Exact comparison: a held Ctrl or Shift, or a second button, makes the press neither plain
    // left nor plain right.
    const bool plainLeft = button == TMouseButton::mbLeft && shift == ssLeft;
    const bool plainRight = button == TMouseButton::mbRight && shift == ssRight;
    // A banner covers the cell beneath it: once one is hit, the press never reaches the cell,
    // whichever button was used.
    FDragBanner = pult->BannerAt(col * CellPixels + x, row * CellPixels + y);
    if (FDragBanner) {
        if (plainLeft) {
            SetDragPoint(col, row, x, y);
            FHintsOn = false;
            if (Host.CancelHint)
                Host.CancelHint();
        } else {
            if (plainRight)
                FDragBanner->ResetPosition();
            EndBannerDrag();
        }
        return;
    }
    if (!pult->GetCell(col, row))
        return;
    if (plainLeft && Input.Press)
        Input.Press(col, row, x);
    else if (plainRight && Input.RightPress)
        Input.RightPress(col, row);
}

// Unlike a press, a release is handled even when the board is not running, so a cell held while it
// stops can still be let go.
void TPultView::CellMouseUp(int32_t col, int32_t row)
{
    if (!Pult())
        return;
    EndBannerDrag();
    if (IsPressedCell(col, row) && Input.Release)
        Input.Release(col, row);
}

void TPultView::CellMouseMove(int32_t col, int32_t row, int32_t x, int32_t y)
{
    if (!Pult())
        return;
    if (FDragBanner) {
        const int32_t px = col * CellPixels + x;
        const int32_t py = row * CellPixels + y;
        // The banner moves by the pointer's step since the last event: at column 3, x = 5 the
        // pointer is at 53, and from a drag point of 50 that is 3 to the right. The clamp leaves
        // room for three columns and one row at the far edges: 208 and 240 on a board of 16 x 16.
        FDragBanner->MoveBy(static_cast<int16_t>(px - FDragPoint.X), static_cast<int16_t>(py - FDragPoint.Y));
        FDragBanner->ClampPosition(0, 0, static_cast<int16_t>((PultBoard.ColCnt() - 3) * CellPixels),
                                   static_cast<int16_t>((PultBoard.RowCnt() - 1) * CellPixels));
        SetDragPoint(col, row, x, y);
        return;
    }
    if (!FHintsOn)
        return;
    if (Pult()->GetCell(col, row)) {
        const QString hint = HintAt(col, row);
        if (!hint.isEmpty() && Host.ShowHint)
            Host.ShowHint(hint);
        else if (hint.isEmpty() && Host.CancelHint)
            Host.CancelHint();
    } else if (Host.CancelHint) {
        Host.CancelHint();
    }
}

void TPultView::CellMouseEnter(int32_t col, int32_t row)
{
    const TPult* pult = Pult();
    if (!pult)
        return;
    const TPultCell* cell = pult->GetCell(col, row);
    // Signal cells get the hand only when ClicableSignals is on; other cells need just an
    // Algorithm above zero.
    if (cell && cell->Algorithm > 0 && (FGame->ClicableSignals || !IsSignalCell(cell->Algorithm)) &&
        Host.SetHandCursor)
        Host.SetHandCursor(true);
}

void TPultView::CellMouseLeave(int32_t col, int32_t row)
{
    if (!Pult())
        return;
    if (IsPressedCell(col, row) && Input.Leave)
        Input.Leave(col, row);
    if (Host.SetHandCursor)
        Host.SetHandCursor(false);
}

bool TPultView::IsPressedCell(int32_t col, int32_t row) const
{
    const TPult* pult = Pult();
    if (!pult)
        return false;
    const TSmallPoint pressed = pult->PressedCell;
    return pressed.X != -1 && pressed.Y != -1 && pressed.X == col && pressed.Y == row;
}

// Stores board pixels, not cell coordinates, so that steps across a cell border come out right:
// from column 2, x = 15 to column 3, x = 0 is 47 to 48.
void TPultView::SetDragPoint(int32_t col, int32_t row, int32_t x, int32_t y)
{
    FDragPoint = {static_cast<int16_t>(col * CellPixels + x), static_cast<int16_t>(row * CellPixels + y)};
}

// May be called with no banner held; then it only turns hints back on.
void TPultView::EndBannerDrag()
{
    if (FDragBanner) {
        FDragBanner->ExcludeFlags(bfGrabbed);
        FDragBanner = nullptr;
        FDragPoint = NoCell;
    }
    FHintsOn = true;
}

QString TPultView::HintAt(int32_t col, int32_t row) const
{
    const TPult* pult = Pult();
    const TPultCell* cell = pult ? pult->GetCell(col, row) : nullptr;
    if (!cell)
        return {};
    const QString text = QString::fromStdString(cell->GetHint());
    if (text.isEmpty() || !FGame->ShowDebugInfo)
        return text;
    // The hint goes in last, so a %1 inside its text is left alone; column 4, row 7 gives 4:7, a
    // carriage return and the hint.
    return QStringLiteral("%1:%2\r%3").arg(col).arg(row).arg(text);
}

QImage TPultView::SpriteSheet() const
{
    const int32_t states = BitmapCellBank1->StateCount();
    QImage sheet(SheetFramesPerState * CellPixels, CellPixels * states, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the gaps after short states need the fill.
    sheet.fill(Qt::white);
    for (int32_t s = 0; s < states; ++s) {
        // Frames from the seventeenth on are left out. State 2, frame 3 lands at x = 48, y = 32.
        const int32_t frames = std::min(BitmapCellBank1->FrameCount(s), SheetFramesPerState);
        for (int32_t i = 0; i < frames; ++i) {
            const TCellRect rect{i * CellPixels, s * CellPixels, i * CellPixels + CellPixels,
                                 s * CellPixels + CellPixels};
            BitmapCellBank1->Draw(sheet, rect, s, i);
        }
    }
    return sheet;
}
