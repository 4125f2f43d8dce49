// The panel's view on a cell board: cells, colours, sprites, decorations and the mouse rules,
// on the demo station.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "board/CellGameBoard.h"
#include "board/Movements.h"
#include "model/EC.h"
#include "model/Region.h"
#include "simulation/GameUnit.h"
#include "simulation/SimulationFile.h"
#include "ui/PultView.h"

namespace {

// One recorded callback. The defaulted equality lets a test compare the whole list of calls with
// the expected one, so an extra, missing or reordered call fails too.
struct TCall {
    std::string What;
    int Col = -1;
    int Row = -1;
    friend bool operator==(const TCall&, const TCall&) = default;
};

// Lets GoogleTest print a call in readable form, for example "press 9 9", when a comparison fails,
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const TCall& call)
{
    return out << call.What << " " << call.Col << " " << call.Row;
}

// The demo station on a board of its own, with the presses it hands on recorded.
class PultViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game = TGame::FromDocument(*hv::ReadScenarioFile(test::DemoScenarioPath()));
        TPultView::TViewHost host;
        // The host callbacks read and write the fixture's members at the moment they are called,
        // so a test can change Running between two mouse events without building the view again.
        host.IsRunning = [this] { return Running; };
        host.ShowHint = [this](const QString& text) { Hints.push_back(text); };
        // A cancelled hint goes into the same list as the shown ones, as the entry "<cancel>".
        // That keeps the order of showing and cancelling open to a check.
        host.CancelHint = [this] { Hints.push_back(QStringLiteral("<cancel>")); };
        host.SetHandCursor = [this](bool hand) { Hand = hand; };
        View = std::make_unique<TPultView>(Board, host);
        // One board column and row per panel column and row, so that the same pair of numbers
        // names a cell in Pult() and in Board. The tests below rely on this.
        Board.SetColCnt(Game->Pult().GetWidth());
        Board.SetRowCnt(Game->Pult().GetHeight());
        TPultView::TPultInput input;
        // The third argument of a press is dropped; the tests compare only the kind of call and
        // its cell.
        input.Press = [this](int c, int r, int) { Calls.push_back({"press", c, r}); };
        input.RightPress = [this](int c, int r) { Calls.push_back({"right", c, r}); };
        input.Release = [this](int c, int r) { Calls.push_back({"release", c, r}); };
        input.Leave = [this](int c, int r) { Calls.push_back({"leave", c, r}); };
        View->SetGame(Game.get(), input);
    }

    TPult& Pult() const { return Game->Pult(); }
    TBanner& Banner0() const { return *Pult().GetBanner(0); }

    // Members are destroyed in reverse order, so the view goes before the board and the game it
    // was given.
    std::unique_ptr<TGame> Game;
    TCellGameBoard Board;
    std::unique_ptr<TPultView> View;
    bool Running = true;
    std::vector<TCall> Calls;
    std::vector<QString> Hints;
    bool Hand = false;
};

TEST_F(PultViewTest, RefreshCopiesEveryLayerOnceAndLeavesUndrawnLayersEmpty)
{
    // A cell whose layer 3 holds a block but no frame to draw, and a place without any cell.
    TPultCell* cell = Pult().GetCell(4, 8);
    ASSERT_NE(cell, nullptr);
    cell->SubBlockLayers[3] = {5, -1};
    ASSERT_EQ(cell->GetLayerFrame(3), -1);
    // Finds the first place without a cell. The inner loop ends by break, the outer one because
    // emptyCol is no longer negative; -1 after the search means the panel has no such place.
    int emptyCol = -1, emptyRow = -1;
    for (int c = 0; c < Pult().GetWidth() && emptyCol < 0; ++c)
        for (int r = 0; r < Pult().GetHeight(); ++r)
            if (!Pult().GetCell(c, r)) {
                emptyCol = c;
                emptyRow = r;
                break;
            }
    ASSERT_GE(emptyCol, 0);

    // Only the difference counts, so redraws asked for while the fixture was set up do not matter.
    // A refresh that asked for a redraw per cell would go far above one.
    const int before = Board.RedrawRequests();
    View->RefreshPultCells();
    EXPECT_LE(Board.RedrawRequests() - before, 1) << "one update bracket, one redraw";

    for (int k = 0; k < TPultView::LayerCount; ++k) {
        const TGameCell* target = Board.Layers()[k]->GetCell(4, 8);
        // The frame decides whether a layer is drawn. Layer 3 has block 5 but frame -1, so the
        // board must get state -1 and not 5; a layer with a frame gets the block as state and the
        // frame as phase.
        const int16_t frame = cell->GetLayerFrame(k);
        EXPECT_EQ(target->State(), frame == -1 ? -1 : cell->GetLayerBlock(k)) << "layer " << k;
        EXPECT_EQ(target->Phase(), frame) << "layer " << k;
        EXPECT_EQ(Board.Layers()[k]->GetCell(emptyCol, emptyRow)->State(), -1) << "layer " << k;
    }
    // The same result once more without the formula of the loop, so that layer 3 is surely an
    // undrawn case and layer 0 a drawn one.
    EXPECT_EQ(Board.Layers()[3]->GetCell(4, 8)->State(), -1);
    EXPECT_EQ(Board.Layers()[0]->GetCell(4, 8)->State(), cell->GetLayerBlock(0));
}

TEST_F(PultViewTest, ColoursWrapByteByByteAndNoColourLeavesTheBoardsOwn)
{
    // The upper left edge is the base plus 0x14 in each channel and the lower right edge the base
    // minus 0x14, with no carry between channels. For 0xF00A14 the top channel gives 0xF0 + 0x14 =
    // 0x104, kept as 0x04, and the middle one 0x0A - 0x14, kept as 0xF6.
    struct TCase {
        bool Colored;
        TColor Base;
        TColor Fill, TopLeft, BottomRight;
    } cases[] = {
        {true, 0x5A6E7A, 0x5A6E7A, 0x6E828E, 0x465A66},
        {true, 0xF00A14, 0xF00A14, 0x041E28, 0xDCF600},   // each channel wraps on its own
        {false, 0x5A6E7A, hv::NoColor, hv::NoColor, hv::NoColor},
    };
    for (const TCase& c : cases) {
        Game->ColoredBoard = c.Colored;
        Game->RandomCellColors = false;
        Game->PultColor = c.Base;
        View->ApplyPultColors();
        // Two opposite corners stand for the whole board; a loop in the view that stopped one
        // column or row short would miss the second.
        for (auto [col, row] : {std::pair{0, 0}, {Board.ColCnt() - 1, Board.RowCnt() - 1}}) {
            const TCellBackground* b = Board.GetBackground(col, row);
            EXPECT_EQ(b->Color(), c.Fill) << std::hex << c.Base;
            EXPECT_EQ(b->TopLeftColor(), c.TopLeft) << std::hex << c.Base;
            EXPECT_EQ(b->BottomRightColor(), c.BottomRight) << std::hex << c.Base;
        }
    }
}

TEST_F(PultViewTest, RandomCellColoursAddUpToNinePerChannel)
{
    Game->ColoredBoard = true;
    Game->RandomCellColors = true;
    Game->PultColor = 0x303030;
    // A fixed seed makes the colours, and so the result of the test, the same in each run.
    Game->SeedRandom(7);
    View->ApplyPultColors();
    std::set<TColor> seen;
    for (int col = 0; col < Board.ColCnt(); ++col)
        for (int row = 0; row < Board.RowCnt(); ++row) {
            const TColor fill = Board.GetBackground(col, row)->Color();
            seen.insert(fill);
            // The base has 0x30 in all three channels, so one range, 0x30 to 0x39, fits each of
            // them. A carry from one channel into the next would break it.
            for (int shift : {0, 8, 16}) {
                const int channel = static_cast<int>((fill >> shift) & 0xFF);
                EXPECT_GE(channel, 0x30);
                EXPECT_LE(channel, 0x30 + 9);
            }
        }
    // Ten values in each of three channels allow 1000 colours. One shared random colour for the
    // board would give a set of size 1, and one offset shared by the three channels at most 10.
    EXPECT_GT(seen.size(), 100u) << "neighbouring cells differ";
}

TEST_F(PultViewTest, SpritesAreMadeInOrderOnTheirLayersAndFreedWithTheCells)
{
    // The expected numbers are counted from the model, so the test does not depend on how many
    // devices the demo station has. The conditions add 0 or 1 each, and a region can add two
    // staffs.
    int ammeters = 0, counters = 0, staffs = 0;
    for (int i = 0; i < Pult().GetECCount(); ++i) {
        const TEC* ec = Pult().GetEC(i);
        ammeters += ec->ECType == etStation;
        counters += ec->Counter >= 0;
        for (int j = 0; j < ec->GetRegionCount(); ++j) {
            counters += ec->GetRegion(j)->Counter >= 0;
            staffs += (ec->GetRegion(j)->Staff1 != nullptr) + (ec->GetRegion(j)->Staff2 != nullptr);
        }
    }
    for (int i = 0; i < Pult().GetSignalCount(); ++i)
        counters += Pult().GetSignal(i)->Counter >= 0;
    // Without at least one ammeter and one staff, the sums below could match even if those sprites
    // were not made.
    ASSERT_GT(ammeters, 0);
    ASSERT_GT(staffs, 0);

    // The order of these calls is part of the check: the view numbers its movements as they are
    // made, and a layer keeps them in the same order.
    View->CreateAmmeterSprites();
    View->CreateCounterSprites();
    View->CreateStaffSprites();
    View->CreateClockSprite();
    View->CreateBannerSprites();
    View->RefreshPultCells();
    const int banners = Pult().GetBannerCount();
    EXPECT_EQ(View->MovementCount(), ammeters + counters + staffs + 1 + banners);
    EXPECT_EQ(Board.Layers()[1]->MovementCount(), ammeters + counters + staffs);
    EXPECT_EQ(Board.Layers()[3]->MovementCount(), 1 + banners);
    // The clock first on layer 3, so the banners lie above it.
    EXPECT_EQ(Board.Layers()[3]->Movement(0), View->Movement(ammeters + counters + staffs));

    View->FreeSprites();
    EXPECT_EQ(View->MovementCount(), 0);
    for (int k = 0; k < TPultView::LayerCount; ++k) {
        EXPECT_EQ(Board.Layers()[k]->MovementCount(), 0);
        // Steps of 7 and 3 take a sample of the board. The refresh above filled cells, so state
        // and phase -1 show that freeing the sprites empties the layers as well.
        for (int col = 0; col < Board.ColCnt(); col += 7)
            for (int row = 0; row < Board.RowCnt(); row += 3) {
                EXPECT_EQ(Board.Layers()[k]->GetCell(col, row)->State(), -1);
                EXPECT_EQ(Board.Layers()[k]->GetCell(col, row)->Phase(), -1);
            }
    }
}

TEST_F(PultViewTest, JointsAndLabelsAreDrawnIntoTheBackgroundOnlyWhenShown)
{
    // Two joints where the panel has no cells, and one at the very left edge that draws only its
    // pixels inside the picture.
    const int first = Pult().GetJointCount();
    // The count grows first, then the new places are filled by index; the station's own joints
    // stay before them.
    Pult().SetJointCount(first + 3);
    Pult().SetJoint(first, TPultJoint{0, 0, 8, 8, false});
    Pult().SetJoint(first + 1, TPultJoint{1, 0, 8, 8, true});
    // With an offset of 0, 0 the joint is centred on the picture's corner. Of its 2 x 2 pixels,
    // from -1 to 0 in both directions, only 0, 0 can be drawn.
    Pult().SetJoint(first + 2, TPultJoint{0, 0, 0, 0, true});
    Pult().SetLabelCount(Pult().GetLabelCount() + 1);
    Pult().SetLabel(Pult().GetLabelCount() - 1, TPultLabel{2, 0, 0, 4, "Ж"});
    for (bool shown : {true, false}) {
        Game->ShowJoints = shown;
        Game->ShowPultLabels = shown;
        // The flags are read when the background is rendered, so it has to be rendered again after
        // each change.
        Board.RenderBackground();
        const QImage& background = Board.BackgroundBitmap();
        // Offset 8, 8 covers the pixels 7 and 8 both ways. The second joint is one column further,
        // hence px + 16. Comparing the match with shown checks the presence in the first pass and
        // the absence in the second.
        for (auto [px, py] : {std::pair{7, 7}, {8, 7}, {7, 8}, {8, 8}}) {
            EXPECT_EQ(background.pixel(px, py) == hv::ColorToArgb(0x3F3F3F), shown) << px << "," << py;
            EXPECT_EQ(background.pixel(px + 16, py) == hv::ColorToArgb(0x00009F), shown) << px << "," << py;
        }
        EXPECT_EQ(background.pixel(0, 0) == hv::ColorToArgb(0x00009F), shown);
        // The pixel diagonally next to the joint keeps another colour, so the joint is no larger
        // than its four pixels.
        EXPECT_NE(background.pixel(6, 6), hv::ColorToArgb(0x3F3F3F));
        // The label's ink: somewhere in its six-pixel box a black pixel.
        bool ink = false;
        for (int y = 4; y < 10; ++y)
            for (int x = 32; x < 48; ++x)
                ink = ink || background.pixel(x, y) == hv::ColorToArgb(0x000000);
        EXPECT_EQ(ink, shown);
    }
}

// A row of the press tables, used by two tests. In the banner test Expected means that the press
// grips the banner, since no press there reaches the panel.
struct TPressCase {
    const char* Name;
    TMouseButton Button;
    TShiftState Shift;
    bool Running;
    bool Expected;   // the press reaches the panel
};

TEST_F(PultViewTest, OnlyAPlainLeftOrRightPressWhileRunningReachesThePanel)
{
    const TPressCase cases[] = {
        {"left", TMouseButton::mbLeft, ssLeft, true, true},
        {"right", TMouseButton::mbRight, ssRight, true, true},
        {"left while paused", TMouseButton::mbLeft, ssLeft, false, false},
        {"right while paused", TMouseButton::mbRight, ssRight, false, false},
        {"middle", TMouseButton::mbMiddle, ssMiddle, true, false},
        {"shift+left", TMouseButton::mbLeft, ssLeft | ssShift, true, false},
        {"ctrl+left", TMouseButton::mbLeft, ssLeft | ssCtrl, true, false},
        {"alt+right", TMouseButton::mbRight, ssRight | ssAlt, true, false},
        {"second press of a double click", TMouseButton::mbLeft, ssLeft | ssDouble, true, false},
        {"left with right held", TMouseButton::mbLeft, ssLeft | ssRight, true, false},
    };
    for (const TPressCase& c : cases) {
        Calls.clear();
        Running = c.Running;
        View->CellMouseDown(c.Button, c.Shift, 9, 9, 4, 4);
        // Stays empty for a press that must be held back, so the comparison also catches a call of
        // the wrong kind.
        std::vector<TCall> expected;
        if (c.Expected)
            expected.push_back({c.Button == TMouseButton::mbLeft ? "press" : "right", 9, 9});
        EXPECT_EQ(Calls, expected) << c.Name;
    }
    // A place without a cell takes no press at all.
    Running = true;
    Calls.clear();
    // Makes sure that 0, 0 really has no cell; otherwise the press below would test something
    // else.
    ASSERT_EQ(Pult().GetCell(0, 0), nullptr);
    View->CellMouseDown(TMouseButton::mbLeft, ssLeft, 0, 0, 1, 1);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(PultViewTest, PressesOnABannerDragResetOrLetGoButNeverReachThePanel)
{
    TBanner& banner = Banner0();
    // Turns the banner's pixel position into a cell and an offset inside it, five pixels in from
    // the plate's corner. An X of 48 gives column 3 and offset 5.
    const int col = banner.X / 16, row = banner.Y / 16, x = banner.X % 16 + 5, y = banner.Y % 16 + 5;
    banner.X = static_cast<int16_t>(banner.BaseX + 3);   // moved off its base, still under the press
    const TPressCase cases[] = {
        {"plain left grips", TMouseButton::mbLeft, ssLeft, true, true},
        {"ctrl+left lets go", TMouseButton::mbLeft, ssLeft | ssCtrl, true, false},
        {"double click lets go", TMouseButton::mbLeft, ssLeft | ssDouble, true, false},
        {"middle lets go", TMouseButton::mbMiddle, ssMiddle, true, false},
    };
    for (const TPressCase& c : cases) {
        // Each case starts without a drag, so the grip of the first row cannot show up in the
        // results of the later ones.
        View->EndBannerDrag();
        View->CellMouseDown(c.Button, c.Shift, col, row, x, y);
        EXPECT_TRUE(Calls.empty()) << c.Name;
        EXPECT_EQ(View->DragBanner() == &banner, c.Expected) << c.Name;
        EXPECT_EQ(banner.HasAnyFlag(bfGrabbed), c.Expected) << c.Name;
        // Hints are off exactly while a banner is held. Neither gripping nor letting go moves the
        // plate; only a move of the pointer or the right press below does.
        EXPECT_EQ(View->HintsOn(), !c.Expected) << c.Name;
        EXPECT_EQ(banner.X, banner.BaseX + 3) << c.Name;
    }
    // A plain right press sends it home.
    View->CellMouseDown(TMouseButton::mbRight, ssRight, col, row, x, y);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(banner.X, banner.BaseX);
    EXPECT_EQ(banner.Y, banner.BaseY);
    EXPECT_EQ(View->DragBanner(), nullptr);
    EXPECT_FALSE(banner.HasAnyFlag(bfGrabbed));
}

TEST_F(PultViewTest, ADraggedBannerStaysOnTheBoardAndFollowsThePointerFromTheEdge)
{
    TBanner& banner = Banner0();
    const int col = banner.X / 16, row = banner.Y / 16;
    View->CellMouseDown(TMouseButton::mbLeft, ssLeft, col, row, 2, 2);
    ASSERT_EQ(View->DragBanner(), &banner);
    // The drag point is in pixels of the board, not in cells: 16 for each column or row plus the
    // offset in the cell.
    EXPECT_EQ(View->DragPoint(), (TSmallPoint{static_cast<int16_t>(col * 16 + 2), static_cast<int16_t>(row * 16 + 2)}));

    // Far right and down: clamped so the 48 x 16 plate stays inside.
    const int lastCol = Board.ColCnt() - 1, lastRow = Board.RowCnt() - 1;
    // The plate is three columns wide and one row high, so its largest X is (ColCnt - 3) * 16 and
    // its largest Y is (RowCnt - 1) * 16.
    View->CellMouseMove(lastCol, lastRow, 15, 15);
    EXPECT_EQ(banner.X, (Board.ColCnt() - 3) * 16);
    EXPECT_EQ(banner.Y, (Board.RowCnt() - 1) * 16);
    // Back by 20 pixels from there: the plate moves 20 pixels from the edge.
    View->CellMouseMove(lastCol - 1, lastRow, 11, 15);
    // The pointer went one column left and from offset 15 to 11, that is 16 + 4 = 20 pixels. The
    // plate follows at once, because the way the pointer overshot the edge is not remembered.
    EXPECT_EQ(banner.X, (Board.ColCnt() - 3) * 16 - 20);
    EXPECT_EQ(banner.Y, (Board.RowCnt() - 1) * 16);
    // And to the top left corner.
    View->CellMouseMove(0, 0, 0, 0);
    EXPECT_EQ(banner.X, 0);
    EXPECT_EQ(banner.Y, 0);
    for (const QString& hint : Hints)
        EXPECT_EQ(hint, QStringLiteral("<cancel>")) << "no hints while dragging";

    View->CellMouseUp(0, 0);
    EXPECT_EQ(View->DragBanner(), nullptr);
    // NoCell marks the drag point as unused once the banner is let go.
    EXPECT_EQ(View->DragPoint(), NoCell);
    EXPECT_FALSE(banner.HasAnyFlag(bfGrabbed));
    EXPECT_TRUE(View->HintsOn());
}

TEST_F(PultViewTest, ReleaseAndSlidingOffEndOnlyTheHeldCell)
{
    // The held cell is set directly, as no real panel handles the presses here. The view compares
    // each release or leave with it.
    Pult().PressedCell = {9, 9};
    View->CellMouseUp(10, 9);   // released over another cell
    View->CellMouseUp(-1, -1);  // released outside the board
    EXPECT_TRUE(Calls.empty());
    // Leaving does not clear PressedCell here, as the callback only records, so the release over
    // the same cell is still handed on afterwards.
    View->CellMouseLeave(9, 9);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"leave", 9, 9}}));
    Calls.clear();
    View->CellMouseUp(9, 9);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"release", 9, 9}}));
    Pult().PressedCell = NoCell;
    Calls.clear();
    View->CellMouseLeave(9, 9);
    View->CellMouseUp(9, 9);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(PultViewTest, HintsAndTheHandCursorFollowTheCells)
{
    const TPultCell* button = Pult().GetCell(9, 9);
    ASSERT_NE(button, nullptr);
    // The hint must not be empty, or the expected list below would not tell a shown hint from a
    // blank one.
    const QString hint = QString::fromStdString(button->GetHint());
    ASSERT_FALSE(hint.isEmpty());

    View->CellMouseMove(9, 9, 3, 3);
    View->CellMouseMove(0, 0, 3, 3);   // no cell: the hint goes
    Game->ShowDebugInfo = true;
    View->CellMouseMove(9, 9, 3, 3);
    // Read again after the flag is set, so the expectation holds even if the flag changes the
    // cell's own text. The view puts column and row in front, here "9:9".
    const QString debugHint = QString::fromStdString(button->GetHint());
    EXPECT_EQ(Hints, (std::vector<QString>{hint, QStringLiteral("<cancel>"), QStringLiteral("9:9\r") + debugHint}));

    struct TCursorCase {
        int Col, Row;
        bool Clicable;
        bool Hand;
    };
    // 9 9 is a route button; the signal Н stands on its track cell 10 10 (a signal cell).
    const TPultCell* signalCell = nullptr;
    int sc = -1, sr = -1;
    // Takes the first signal cell, column by column, whichever signal it belongs to.
    for (int c = 0; c < Pult().GetWidth() && !signalCell; ++c)
        for (int r = 0; r < Pult().GetHeight(); ++r)
            if (const TPultCell* cell = Pult().GetCell(c, r); cell && IsSignalCell(cell->Algorithm)) {
                signalCell = cell;
                sc = c;
                sr = r;
                break;
            }
    ASSERT_NE(signalCell, nullptr);
    // The button gives the hand even with ClicableSignals off, a signal cell only with it on, and
    // a place without a cell not even then.
    const TCursorCase cases[] = {
        {9, 9, false, true}, {sc, sr, false, false}, {sc, sr, true, true}, {0, 0, true, false},
    };
    for (const TCursorCase& c : cases) {
        Game->ClicableSignals = c.Clicable;
        Hand = false;
        View->CellMouseEnter(c.Col, c.Row);
        EXPECT_EQ(Hand, c.Hand) << c.Col << " " << c.Row;
        View->CellMouseLeave(c.Col, c.Row);
        EXPECT_FALSE(Hand);
    }
}

TEST_F(PultViewTest, NothingHappensWithoutAGame)
{
    // The host's callbacks stay connected, so a hint or a hand cursor set without a game would
    // still be recorded and fail the test.
    View->SetGame(nullptr, {});
    View->CellMouseDown(TMouseButton::mbLeft, ssLeft, 9, 9, 1, 1);
    View->CellMouseMove(9, 9, 1, 1);
    View->CellMouseEnter(9, 9);
    View->CellMouseUp(9, 9);
    View->RefreshPultCells();
    Board.RenderBackground();
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(Hints.empty());
    EXPECT_FALSE(Hand);
}

TEST_F(PultViewTest, TheSpriteSheetHoldsEveryStateInARowOfAtMostSixteenFrames)
{
    const TBitmapCellBank& bank = View->Bank();
    const QImage sheet = View->SpriteSheet();
    EXPECT_EQ(sheet.width(), 256);
    // The sheet has one row of 16 pixels per state and room for 16 frames of 16 pixels, which
    // makes its width 256.
    EXPECT_EQ(sheet.height(), 16 * bank.StateCount());
    // A state with fewer frames leaves the rest of its row white, the bank's transparent colour.
    int shortState = -1;
    for (int s = 0; s < bank.StateCount() && shortState < 0; ++s)
        if (bank.FrameCount(s) < 16)
            shortState = s;
    ASSERT_GE(shortState, 0);
    const int firstMissing = bank.FrameCount(shortState);
    for (int y = 0; y < 16; ++y)
        for (int x = firstMissing * 16; x < 256; ++x)
            ASSERT_EQ(sheet.pixel(x, shortState * 16 + y), qRgb(255, 255, 255)) << x << "," << y;
    // The first frame of a state is the bank's own picture.
    QImage cell(16, 16, QImage::Format_RGB32);
    // The bank leaves its transparent pixels untouched, so the picture needs the same white ground
    // as the sheet to compare equal.
    cell.fill(Qt::white);
    bank.Draw(cell, TCellRect{0, 0, 16, 16}, 1, 0);
    // State 1 is the second row of the sheet, so its first frame starts at x 0, y 16.
    EXPECT_EQ(sheet.copy(0, 16, 16, 16), cell);
}

}  // namespace
