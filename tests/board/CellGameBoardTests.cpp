/*
 * Drives a TCellGameBoard without a visible window and checks its grid, redraw bookkeeping, timed
 * frames, mouse events and composed pictures. Timed tests mostly switch the real timer off, call
 * TimerTick by hand and then pump the board's posted events, so a frame comes at a known moment.
 * Fakes stand in for the collaborators: a bank that logs draw calls, sprites that count their
 * steps, fixed coordinates and a mouse log. Picture tests take one oracle, a copy of the
 * background bitmap with the layers drawn on it in order, and demand that the board's faster
 * composition gives the same image.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <tuple>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include "BoardTestSupport.h"
#include "board/BoardErrors.h"
#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/Movements.h"

namespace {

// Records what the layers ask it to draw.
class TRecordingBank : public TCellBank {
public:
    // One draw request as the layer passed it on. Phase is the finished sum, not reduced by the
    // bank's phase count, so tests can check the arithmetic itself.
    struct TCall {
        int32_t State;
        int64_t Phase;
        TCellRect Rect;
    };
    // Mutable because Draw is const in the bank interface, yet has to log. It grows over every
    // frame drawn, so a test that cares about one frame clears it first.
    mutable std::vector<TCall> Calls;
    void Draw(QImage&, const TCellRect& r, int32_t state, int64_t phase) const override
    {
        Calls.push_back({state, phase, r});
    }
    // Large enough that the small states the tests give to cells with this bank count as existing
    // pictures.
    int32_t StateCount() const override { return 100; }
    int64_t PhaseCount(int32_t) const override { return 1; }
};

// Hands every queued event of the board to it; ticks and frames included.
void Dispatch(TCellGameBoard& board)
{
    // Handling a tick can post a further event for the frame itself, so the queue is served
    // several times. A pass that finds nothing queued does nothing.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(&board);
}

// A board whose frames come only when a test asks: the timer of interval 0 never fires.
void MakeManual(TCellGameBoard& board)
{
    // The interval has to be set before animation starts: a running board answers SetTimerInterval
    // with EAnimationIsOn.
    board.SetTimerInterval(0);
    board.SetAnimated(true);
}

// Each tick is dispatched before the next is raised. Raising n ticks first and dispatching once
// would merge them into a single frame, and the board's Tick would grow by 1 instead of n.
void RunFrames(TCellGameBoard& board, int n)
{
    for (int i = 0; i < n; ++i) {
        board.TimerTick();
        Dispatch(board);
    }
}

// Delivers a mouse event synchronously, so its handlers have run on return. The position is in the
// widget's own pixels and may lie outside it, as with a captured mouse. As in Qt, buttons is the
// state after the event: a release of the last button passes NoButton.
void Send(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, mods);
    QCoreApplication::sendEvent(&w, &e);
}

// Counts are clamped rather than refused, and setting the present value has to be a complete
// no-op. The second half takes identities before repeating the setters, because equal values alone
// would not show that cells were rebuilt.
TEST(CellBoard, GridCountsBelowOneBecomeOneAndAnUnchangedCountDoesNothing)
{
    TCellGameBoard board;
    for (int32_t v : {0, -1, -1000}) {
        board.SetColCnt(v);
        board.SetRowCnt(v);
        EXPECT_EQ(board.ColCnt(), 1) << v;
        EXPECT_EQ(board.RowCnt(), 1) << v;
    }
    board.SetColCnt(4);
    board.SetRowCnt(3);
    board.Layers().Add();
    board.ComposeFrame();
    TCellBackground* bg = board.GetBackground(3, 2);
    TGameCell* cell = board.Layers()[0]->GetCell(3, 2);
    // The cache key of a QImage changes when its pixels are modified, so an equal key afterwards
    // shows that the frame was neither repainted nor replaced.
    const qint64 key = board.FrameBitmap().cacheKey();
    const int requests = board.RedrawRequests();
    board.SetColCnt(4);
    board.SetRowCnt(3);
    EXPECT_EQ(board.GetBackground(3, 2), bg);
    EXPECT_EQ(board.Layers()[0]->GetCell(3, 2), cell);
    EXPECT_EQ(board.RedrawRequests(), requests);
    EXPECT_EQ(board.FrameBitmap().cacheKey(), key);
    EXPECT_FALSE(board.IsFrameDirty());
}

// Resizing moves the grid's edges, not its contents: a cell that stays inside keeps its address,
// state and phase, while new cells start empty. Both dimensions are tried because a change of one
// may alter how the other is stored.
TEST(CellBoard, GrowingKeepsCellsAndShrinkingFreesThemInEveryLayer)
{
    TCellGameBoard board;
    board.SetColCnt(3);
    board.SetRowCnt(2);
    TCellLayer* a = board.Layers().Add();
    TCellLayer* b = board.Layers().Add();
    a->GetCell(2, 1)->SetState(7);
    a->GetCell(2, 1)->SetPhase(5);
    b->GetCell(0, 0)->SetState(3);
    board.GetBackground(2, 1)->SetColor(0x112233);
    // Held across the resizes. Callers may keep such a handle as long as its column and row remain
    // in the grid.
    TGameCell* kept = a->GetCell(2, 1);

    board.SetColCnt(5);
    EXPECT_EQ(a->GetCell(2, 1), kept);
    EXPECT_EQ(kept->State(), 7);
    EXPECT_EQ(kept->Phase(), 5);
    EXPECT_EQ(b->GetCell(0, 0)->State(), 3);
    EXPECT_EQ(board.GetBackground(2, 1)->Color(), 0x112233u);
    for (TCellLayer* l : {a, b}) {
        EXPECT_EQ(l->ColCount(), 5);
        EXPECT_EQ(l->RowCount(), 2);
        EXPECT_EQ(l->GetCell(4, 1)->State(), -1);
    }
    // New backgrounds start with no colour and width -1, the values that mean the board's own
    // colour and border width are used.
    EXPECT_EQ(board.GetBackground(4, 1)->Color(), hv::NoColor);
    EXPECT_EQ(board.GetBackground(4, 1)->BorderWidth(), -1);

    board.SetRowCnt(4);
    EXPECT_EQ(a->RowCount(), 4);
    EXPECT_EQ(a->GetCell(2, 1), kept);
    EXPECT_EQ(b->GetCell(4, 3)->State(), -1);

    // Shrinking to two columns leaves columns 0 and 1, so column 2 is the first one that must be
    // refused, in both layers and in the backgrounds. The kept pointer refers to a freed cell from
    // here on and is not used again.
    board.SetColCnt(2);
    for (TCellLayer* l : {a, b}) {
        EXPECT_EQ(l->ColCount(), 2);
        EXPECT_THROW(l->GetCell(2, 0), EWrongCell);
    }
    EXPECT_THROW(board.GetBackground(2, 0), EWrongCell);
    EXPECT_EQ(b->GetCell(0, 0)->State(), 3);
}

// SetCellPicture writes state and phase in one call, while GetCell hands out an object for the
// same cell. The test writes through one and reads through the other, so the two ways must share
// their values.
TEST(CellBoard, ACellPictureSetAtOnceIsWhatItsCellReadsAndStaysInsideTheGrid)
{
    TCellGameBoard board;
    board.SetColCnt(3);
    board.SetRowCnt(2);
    TCellLayer* a = board.Layers().Add();
    TCellLayer* b = board.Layers().Add();
    a->SetCellPicture(2, 1, 7, 5);
    // State -1 shows no picture, but the phase given with it is still stored and read back as 12.
    b->SetCellPicture(0, 1, -1, 12);
    EXPECT_EQ(a->GetCell(2, 1)->State(), 7);
    EXPECT_EQ(a->GetCell(2, 1)->Phase(), 5);
    EXPECT_EQ(b->GetCell(0, 1)->State(), -1);
    EXPECT_EQ(b->GetCell(0, 1)->Phase(), 12);
    // Only its own cell of its own layer.
    EXPECT_EQ(a->GetCell(0, 1)->State(), -1);
    EXPECT_EQ(b->GetCell(2, 1)->State(), -1);
    EXPECT_EQ(a->GetCell(1, 1)->Phase(), 0);
    // The handle keeps following the values when the grid grows around them.
    board.SetColCnt(5);
    // Column 4 exists only since the grid grew to five columns. Writing there must not disturb the
    // value at column 2, which would happen if positions were still worked out from the old width.
    a->SetCellPicture(4, 1, 9, 3);
    EXPECT_EQ(a->GetCell(2, 1)->State(), 7);
    EXPECT_EQ(a->GetCell(4, 1)->State(), 9);
    EXPECT_EQ(a->GetCell(4, 1)->Phase(), 3);
    // Each pair is one step outside the grid of 5 columns and 2 rows, one for each of its four
    // edges.
    for (const auto& [col, row] : {std::pair{5, 0}, {-1, 0}, {0, 2}, {0, -1}})
        EXPECT_THROW(a->SetCellPicture(col, row, 1, 1), EWrongCell) << col << "," << row;
}

// The pixel size is derived, cell size times cell count, and cannot be set from outside. With the
// default 10 by 10 cells of 32 pixels it is 320 by 320; after the setters it is 40 * 16 = 640 by
// 30 * 16 = 480.
TEST(CellBoard, ControlAndFrameAreAlwaysTheGridSize)
{
    TCellGameBoard board;
    EXPECT_EQ(board.FrameBitmap().size(), QSize(320, 320));
    EXPECT_EQ(board.size(), QSize(320, 320));
    board.SetCellWidth(16);
    board.SetCellHeight(16);
    board.SetColCnt(40);
    board.SetRowCnt(30);
    EXPECT_EQ(board.FrameBitmap().size(), QSize(640, 480));
    EXPECT_EQ(board.BackgroundBitmap().size(), QSize(640, 480));
    EXPECT_EQ(board.size(), QSize(640, 480));
    board.resize(100, 900);
    // Of a geometry request the board accepts the position and discards the size, so a layout can
    // move it but not stretch it.
    board.setGeometry(5, 6, 10, 10);
    EXPECT_EQ(board.size(), QSize(640, 480));
    EXPECT_EQ(board.pos(), QPoint(5, 6));
    // Cell sizes are clamped to 1 like the counts, so the width becomes 40 columns * 1 pixel = 40.
    board.SetCellWidth(0);
    EXPECT_EQ(board.CellWidth(), 1);
    EXPECT_EQ(board.size(), QSize(40, 480));
    // A pixel size beyond 32 bits is refused before anything changes.
    EXPECT_THROW(board.SetCellHeight(0x7FFFFFFF), EIntOverflow);
    // 30 rows of 2147483647 pixels do not fit in 32 bits. The old height must still be in force,
    // so the product has to be checked before the new value is stored.
    EXPECT_EQ(board.CellHeight(), 16);
}

TEST(CellBoard, CellsOutsideTheGridRaiseWrongCell)
{
    TCellGameBoard board;
    board.SetColCnt(4);
    board.SetRowCnt(3);
    TCellLayer* layer = board.Layers().Add();
    // The grid is 4 by 3, so 4 and 3 are the first column and row past the end. The pairs also
    // cover both negative directions and a cell far away.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{4, 0}, {0, -1}, {-1, 0}, {0, 3}, {100, 100}}) {
        try {
            layer->GetCell(c, r);
            ADD_FAILURE() << c << "," << r;
        } catch (const EWrongCell& e) {
            // The message itself is part of what is checked, byte for byte, so the text here and
            // the library's text must agree in wording and encoding.
            EXPECT_STREQ(e.what(), "Координаты ячейки выходят из допустимого диапазона");
        }
        EXPECT_THROW(board.GetBackground(c, r), EWrongCell) << c << "," << r;
    }
    EXPECT_NO_THROW(layer->GetCell(3, 2));
    // Layers are looked up more leniently than cells: an index outside the collection gives a null
    // pointer instead of an exception, and callers have to test for it.
    EXPECT_EQ(board.Layers()[1], nullptr);
    EXPECT_EQ(board.Layers()[-1], nullptr);
}

// A table of single changes, each applied to a freshly composed board. It separates changes that
// need the background rebuilt, changes that need just a new frame, and settings that change
// nothing visible by themselves.
TEST(CellBoard, EachChangeAsksForTheRightRedraw)
{
    TCellGameBoard board;
    TRecordingBank bank;
    TCellLayer* layer = board.Layers().Add();
    // request expects exactly one new redraw request and a dirty frame; background expects the
    // background bitmap to be marked as well. In this table a dirty background comes together with
    // a request.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool request;
        bool background;
    };
    // Grows with each use, so a setter receives a value it does not hold yet. A repeated value
    // would be ignored and the case would count no request.
    int n = 0;
    // The order of the rows matters. The row for the same cell picture repeats the n stored by the
    // row before it, and the last row repeats the border width set by the first. The cell copy
    // needs the two rows before it, which make cell (0,0) differ from cell (1,0).
    const std::vector<Case> cases = {
        {"border width", [&] { board.SetBorderWidth(3); }, true, true},
        {"back colour", [&] { board.SetBackColor(0x010203); }, true, true},
        {"top-left colour", [&] { board.SetTopLeftColor(0x010203); }, true, true},
        {"bottom-right colour", [&] { board.SetBottomRightColor(0x010203); }, true, true},
        {"background value", [&] { board.GetBackground(1, 1)->SetValue(2, 0x44); }, true, true},
        {"new size", [&] { board.SetCellWidth(20); }, true, true},
        {"redraw", [&] { board.Redraw(); }, true, true},
        {"cell state", [&] { layer->GetCell(0, 0)->SetState(++n); }, true, false},
        {"cell phase", [&] { layer->GetCell(0, 0)->SetPhase(++n); }, true, false},
        {"cell copy", [&] { layer->GetCell(1, 0)->Assign(*layer->GetCell(0, 0)); }, true, false},
        {"cell picture, state", [&] { layer->SetCellPicture(1, 1, ++n, layer->GetCell(1, 1)->Phase()); }, true, false},
        {"cell picture, phase", [&] { layer->SetCellPicture(1, 1, layer->GetCell(1, 1)->State(), ++n); }, true, false},
        {"cell picture, both", [&] { const int v = ++n; layer->SetCellPicture(1, 1, v, v); }, true, false},
        {"the same cell picture", [&] { layer->SetCellPicture(1, 1, n, n); }, false, false},
        {"layer phase", [&] { layer->SetPhase(++n); }, true, false},
        {"layer visible", [&] { layer->SetVisible(!layer->Visible()); }, true, false},
        {"board phase", [&] { board.SetPhase(++n); }, true, false},
        {"layer animated", [&] { layer->Animated = !layer->Animated; }, false, false},
        {"layer bank", [&] { layer->SetBank(&bank); }, false, false},
        {"immediate update", [&] { board.SetImmediateUpdate(false); }, false, false},
        {"wants wheel", [&] { board.SetWantsWheel(true); }, false, false},
        {"same border width again", [&] { board.SetBorderWidth(3); }, false, false},
    };
    for (const Case& c : cases) {
        // Clears both dirty flags, so what is seen after the change comes from that change alone.
        board.ComposeFrame();
        ASSERT_FALSE(board.IsBackgroundDirty());
        const int before = board.RedrawRequests();
        c.change();
        // The difference has to be exactly 1 even where two values change together, as in a cell
        // copy or a picture with a new state and phase.
        EXPECT_EQ(board.RedrawRequests() - before, c.request ? 1 : 0) << c.what;
        EXPECT_EQ(board.IsFrameDirty(), c.request) << c.what;
        EXPECT_EQ(board.IsBackgroundDirty(), c.background) << c.what;
    }
}

// Two ways to hold redraws back. A running board leaves changes to its next frame and asks for
// nothing; a board inside BeginUpdate and EndUpdate collects them and asks once, when the
// outermost bracket closes.
TEST(CellBoard, AnimatedOrLockedBoardsWaitForTheirFrameOrEndUpdate)
{
    TCellGameBoard board;
    TCellLayer* layer = board.Layers().Add();
    MakeManual(board);
    board.ComposeFrame();
    int before = board.RedrawRequests();
    layer->GetCell(0, 0)->SetState(5);
    board.SetBackColor(0x123456);   // also running: only marks the background
    EXPECT_EQ(board.RedrawRequests(), before);
    EXPECT_FALSE(board.IsFrameDirty());
    EXPECT_TRUE(board.IsBackgroundDirty());
    board.SetAnimated(false);

    board.ComposeFrame();
    before = board.RedrawRequests();
    // Brackets nest by counting, so the first EndUpdate below takes the count from 2 to 1 and must
    // not release the redraw.
    board.BeginUpdate();
    board.BeginUpdate();
    // Passes ten times over the 100 cells of the default grid. Together the thousand changes may
    // cost just one request.
    for (int i = 0; i < 1000; ++i)
        layer->GetCell(i % 10, (i / 10) % 10)->SetState(i);
    board.EndUpdate();
    EXPECT_EQ(board.RedrawRequests(), before);
    board.EndUpdate();
    EXPECT_EQ(board.RedrawRequests(), before + 1);
    EXPECT_FALSE(board.IsBackgroundDirty());   // cell changes never ask for the background
    // An EndUpdate without a matching BeginUpdate is ignored: it neither asks for a redraw nor may
    // it upset the count for the next bracket.
    board.EndUpdate();
    EXPECT_EQ(board.RedrawRequests(), before + 1);

    // A background change made inside the bracket is redrawn with the background at the end.
    board.ComposeFrame();
    board.BeginUpdate();
    board.SetBorderWidth(2);
    // The background is marked dirty at once, even while locked. Just the request waits for
    // EndUpdate.
    EXPECT_TRUE(board.IsBackgroundDirty());
    board.EndUpdate();
    EXPECT_TRUE(board.IsBackgroundDirty());
    // Counted from the same starting point as before: one request from the cell bracket and one
    // from this one.
    EXPECT_EQ(board.RedrawRequests(), before + 2);
}

// Checks each pixel of a single 32 by 32 cell with the default border width, which shows as a ring
// one pixel wide.
TEST(CellBoard, BevelPixelsOfOneCell)
{
    TCellGameBoard board;
    board.SetColCnt(1);
    board.SetRowCnt(1);
    board.SetBackColor(0x808080);
    board.SetTopLeftColor(0xFFFFFF);
    board.SetBottomRightColor(0x000000);
    board.ComposeFrame();
    const QImage& img = board.BackgroundBitmap();
    ASSERT_EQ(img.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The tests below run in order of precedence. The corners (31,0) and (0,31) lie on
            // both kinds of edge and belong to the top-left colour, so that colour has to be drawn
            // over the bottom-right one there.
            TColor expect = 0x808080;
            if (x == 0 || y == 0)
                expect = 0xFFFFFF;
            else if (x == 31 || y == 31)
                expect = 0x000000;
            EXPECT_EQ(test::At(img, x, y), expect) << x << "," << y;
        }
}

// A cell's own border width and colour win over the board's unless they hold the values for unset.
// The second of two cells carries the settings, so the board's values and the cell's can differ.
TEST(CellBoard, BevelWidthsAndColoursResolveThroughTheBoard)
{
    struct Case {
        int32_t boardWidth;
        int32_t ownWidth;
        TColor ownColor;
        TColor boardTopLeft;
        int rings;            // rings of the top-left colour counted along the top edge
        TColor centre;
    };
    // Width -1 takes the board's width, so 3 gives three rings, but 0 is a real width and gives
    // none although the board has 3. hv::NoColor as the cell's own colour falls back to the
    // board's back colour 0x808080.
    const std::vector<Case> cases = {
        {3, -1, hv::NoColor, 0x0000FF, 3, 0x808080},
        {3, 0, hv::NoColor, 0x0000FF, 0, 0x808080},
        {0, 2, 0x00FF00, 0x0000FF, 2, 0x00FF00},
        {1, -1, 0x00FF00, hv::NoColor, 0, 0x00FF00},   // no top-left colour: no top-left lines
    };
    for (const Case& c : cases) {
        TCellGameBoard board;
        board.SetColCnt(2);
        board.SetRowCnt(1);
        board.SetBackColor(0x808080);
        board.SetBorderWidth(c.boardWidth);
        board.SetTopLeftColor(c.boardTopLeft);
        board.SetBottomRightColor(0x000000);
        TCellBackground* bg = board.GetBackground(1, 0);
        bg->SetBorderWidth(c.ownWidth);
        bg->SetColor(c.ownColor);
        board.ComposeFrame();
        const QImage& img = board.BackgroundBitmap();
        int rings = 0;
        // Walks down from the top edge at x = 48, the middle of the second cell, where the side
        // borders do not reach. The limit of 16 is half a cell, so the count ends before the
        // centre.
        while (rings < 16 && test::At(img, 32 + 16, rings) == c.boardTopLeft)
            ++rings;
        EXPECT_EQ(rings, c.rings) << c.boardWidth << "/" << c.ownWidth;
        EXPECT_EQ(test::At(img, 32 + 16, 16), c.centre);
    }
}

// The refusal must leave the old interval of 100 in place, and the setter must work again once
// animation is off.
TEST(CellBoard, TimerIntervalIsRefusedWhileAnimated)
{
    TCellGameBoard board;
    board.SetAnimated(true);
    try {
        board.SetTimerInterval(50);
        ADD_FAILURE();
    } catch (const EAnimationIsOn& e) {
        EXPECT_STREQ(e.what(), "Значение свойства TimerInterval нельзя менять при включенной анимации");
    }
    // Still the default, so the refused call changed nothing before it raised.
    EXPECT_EQ(board.TimerInterval(), 100u);
    board.SetAnimated(false);
    board.SetTimerInterval(50);
    EXPECT_EQ(board.TimerInterval(), 50u);
}

// Banks are not owned by layers. A bank that is destroyed must clear the pointer in each layer
// using it, here two layers of one board, or the next frame would draw through a dangling pointer.
TEST(CellBoard, FreeingALayersBankLeavesTheLayerWithoutOne)
{
    TCellGameBoard board;
    TCellLayer* a = board.Layers().Add();
    TCellLayer* b = board.Layers().Add();
    auto bank = std::make_unique<TRecordingBank>();
    a->SetBank(bank.get());
    b->SetBank(bank.get());
    a->GetCell(0, 0)->SetState(1);
    board.ComposeFrame();
    // One call, because cell (0,0) of the first layer is the sole cell with a state other than -1;
    // empty cells are not passed to the bank.
    EXPECT_EQ(bank->Calls.size(), 1u);
    bank.reset();
    EXPECT_EQ(a->Bank(), nullptr);
    EXPECT_EQ(b->Bank(), nullptr);
    // Losing the bank changes what the layer shows, so the frame is marked dirty without the test
    // asking.
    EXPECT_TRUE(board.IsFrameDirty());
    EXPECT_NO_THROW(board.ComposeFrame());
}

// The opposite order of destruction. The link between bank and layer runs both ways, so a layer
// that dies first has to remove itself from the bank's list.
TEST(CellBoard, ABoardThatGoesFirstIsForgottenByItsBank)
{
    auto bank = std::make_unique<TRecordingBank>();
    TCellGameBoard stays;
    TCellLayer* layer = stays.Layers().Add();
    layer->SetBank(bank.get());
    {
        // This board lives just to the closing brace. If the bank still remembered its layer,
        // resetting the bank afterwards would write into freed memory.
        TCellGameBoard goes;
        goes.Layers().Add()->SetBank(bank.get());
    }
    // Freeing the bank now tells only the board that is still there.
    bank.reset();
    EXPECT_EQ(layer->Bank(), nullptr);
}

// The phase handed to the bank comes from one of two sums. At rest it is cell + layer + board
// phase: 2 + 1 + 4 = 7. When animated it is tick / period + layer + cell phase, without the
// board's phase: 10 / 1 + 1 + 2 = 13.
TEST(CellBoard, CellPhaseFollowsTheTickOnlyWhenAnimated)
{
    struct Case {
        TCellAnimation mode;
        int32_t period;
        bool layerAnimated;
        bool boardRunning;
        int64_t expect;   // cell Phase 2, layer Phase 1, board Phase 4, Tick 10 when running
    };
    // caByLayer needs both the layer's Animated flag and a running board, caAlways needs just the
    // running board, and caNever ignores both. With period 3 the tick is divided as an integer: 10
    // / 3 = 3, so the phase is 3 + 1 + 2 = 6.
    const std::vector<Case> cases = {
        {TCellAnimation::caByLayer, 1, false, true, 7},
        {TCellAnimation::caByLayer, 1, false, false, 7},
        {TCellAnimation::caByLayer, 1, true, true, 13},
        {TCellAnimation::caByLayer, 1, true, false, 7},
        {TCellAnimation::caAlways, 1, false, false, 7},
        {TCellAnimation::caAlways, 1, false, true, 13},
        {TCellAnimation::caAlways, 3, false, true, 10 / 3 + 1 + 2},
        {TCellAnimation::caNever, 1, true, true, 7},
    };
    for (const Case& c : cases) {
        TCellGameBoard board;
        TRecordingBank bank;
        TCellLayer* layer = board.Layers().Add();
        layer->SetBank(&bank);
        layer->SetPhase(1);
        layer->Animated = c.layerAnimated;
        board.SetPhase(4);
        // A cell without a layer serves as a carrier. Assigning it is how the board's cell
        // receives its animation mode and period along with state and phase.
        TGameCell source(nullptr, c.mode, c.period);
        source.SetState(9);
        source.SetPhase(2);
        layer->GetCell(1, 1)->Assign(source);
        MakeManual(board);
        // Ten separate frames bring the tick to 10 in the resting cases too. Animation is switched
        // off afterwards, so those cases show that a tick above zero is left out of the sum.
        RunFrames(board, 10);
        ASSERT_EQ(board.Tick(), 10);
        if (!c.boardRunning)
            board.SetAnimated(false);
        // The ten frames have already logged their own draws; just the one composed next is of
        // interest.
        bank.Calls.clear();
        board.ComposeFrame();
        ASSERT_EQ(bank.Calls.size(), 1u);
        EXPECT_EQ(bank.Calls[0].State, 9);
        EXPECT_EQ(bank.Calls[0].Phase, c.expect) << static_cast<int>(c.mode) << " period " << c.period;
        // Cell (1,1) of 32 pixels begins at 32, and a bottom of 64 shows that the rectangle's
        // lower edge is exclusive.
        EXPECT_EQ(bank.Calls[0].Rect.Left, 32);
        EXPECT_EQ(bank.Calls[0].Rect.Bottom, 64);
    }
}

// Setting the large phases is accepted; the overflow is found when the sum is formed during
// composition. The second half checks that a frame broken off by this error does not leave the
// cell cache claiming more than was drawn.
TEST(CellBoard, PhaseSumBeyondSixtyFourBitsRaises)
{
    TCellGameBoard board;
    TRecordingBank bank;
    TCellLayer* layer = board.Layers().Add();
    layer->SetBank(&bank);
    layer->GetCell(0, 0)->SetState(0);
    layer->GetCell(0, 0)->SetPhase(INT64_MAX);
    layer->SetPhase(1);
    EXPECT_THROW(board.ComposeFrame(), EIntOverflow);

    // A frame that raised half way leaves no kept cell behind that the next frame would trust.
    auto pictures = hv::LoadPultBank();
    TCellGameBoard kept;
    kept.SetCellWidth(16);
    kept.SetCellHeight(16);
    kept.SetColCnt(2);
    kept.SetRowCnt(1);
    TCellLayer* track = kept.Layers().Add();
    track->SetBank(pictures.get());
    for (int c = 0; c < 2; ++c)
        track->GetCell(c, 0)->SetState(1);
    // Fills the cache with both cells in a good state, so the failing frame below has something to
    // invalidate.
    kept.ComposeFrame();
    track->GetCell(0, 0)->SetPhase(2);
    // Cell 0 can be composed with 2 + 1 = 3 before cell 1 fails with INT64_MAX + 1. That leaves
    // the frame part new and part old.
    track->GetCell(1, 0)->SetPhase(INT64_MAX);
    track->SetPhase(1);
    EXPECT_THROW(kept.ComposeFrame(), EIntOverflow);
    track->GetCell(1, 0)->SetPhase(0);
    kept.ComposeFrame();
    // The copy is independent of the board, and Draw paints the layer directly on it. The picture
    // therefore shows what a frame without kept cells would look like.
    QImage reference = kept.BackgroundBitmap().copy();
    track->Draw(reference);
    EXPECT_EQ(kept.FrameBitmap(), reference);
}

// Expiries that arrive while a tick is already waiting are merged. Two, and later five, give one
// frame each, and Tick advances once per frame rather than once per expiry.
TEST(CellBoardFrames, TwoTimerExpiriesBeforeOneDispatchGiveOneFrame)
{
    TCellGameBoard board;
    int frames = 0;
    std::vector<int64_t> seenTicks;
    // The handler runs before the tick is advanced, so it records 0 in the first frame while
    // Tick() reads 1 after the dispatch.
    board.OnBoardTimer = [&](TCellGameBoard* sender, bool inWait) {
        EXPECT_EQ(sender, &board);
        EXPECT_FALSE(inWait);
        seenTicks.push_back(board.Tick());
        ++frames;
    };
    MakeManual(board);
    board.TimerTick();
    board.TimerTick();
    Dispatch(board);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(board.Tick(), 1);
    for (int i = 0; i < 5; ++i)
        board.TimerTick();
    Dispatch(board);
    EXPECT_EQ(frames, 2);
    // The handler sees the number of the frame just shown.
    EXPECT_EQ(seenTicks, (std::vector<int64_t>{0, 1}));
}

TEST(CellBoardFrames, SlowFramesAreDroppedNotQueued)
{
    // A 20 ms timer and frames that take 70 ms: the timer expires about 25 times in half a
    // second, yet only the frames that fit are drawn, and none is left waiting to be caught up.
    TCellGameBoard board;
    // This test uses the real timer, since it is the real expiry rate that has to outrun the
    // handler.
    board.SetTimerInterval(20);
    int frames = 0;
    board.OnBoardTimer = [&](TCellGameBoard*, bool) {
        ++frames;
        QThread::msleep(70);
    };
    board.SetAnimated(true);
    QEventLoop loop;
    // Queued in the same event loop as the frames, so a frame in progress delays the end a little.
    // The time the loop runs is therefore a minimum, not an exact span.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(frames, 1);
    // 500 ms divided by 70 ms gives about 7 frames, plus one that may begin just before the loop
    // ends. The lower bound is just 1, so that a heavily loaded machine does not fail the test.
    EXPECT_LE(frames, 8);
    EXPECT_EQ(board.Tick(), frames);
    // Whatever is queued now is at most the one waiting frame.
    const int before = frames;
    Dispatch(board);
    EXPECT_LE(frames - before, 1);
    // Stopping must also disarm a frame still in the queue, so the limit from before holds after
    // the second dispatch.
    board.SetAnimated(false);
    Dispatch(board);
    EXPECT_LE(frames - before, 1);
}

// Guards against re-entry. While OnBoardTimer runs, further ticks may be raised and dispatched,
// but they must neither start a frame inside the frame nor be saved up for later.
TEST(CellBoardFrames, AFrameAskedForInsideAFrameIsDropped)
{
    TCellGameBoard board;
    int depth = 0;
    int maxDepth = 0;
    int frames = 0;
    MakeManual(board);
    board.OnBoardTimer = [&](TCellGameBoard*, bool) {
        ++frames;
        // Depth counts the handler calls currently on the stack; a maximum of 1 means that none
        // was entered from within another.
        maxDepth = std::max(maxDepth, ++depth);
        // Just the first frame nests. Without this condition a board that did allow re-entry would
        // recurse without end instead of failing the test.
        if (frames == 1) {
            // A modal window opened from the tick runs a nested loop that serves the timer.
            for (int i = 0; i < 3; ++i) {
                board.TimerTick();
                Dispatch(board);
            }
        }
        --depth;
    };
    board.TimerTick();
    Dispatch(board);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(board.Tick(), 1);
    // Once the frame is over, frames come again.
    RunFrames(board, 1);
    EXPECT_EQ(frames, 2);
}

// Lets the board handle its first private event (the tick) and stops the board just before the
// second (the frame it asked for) arrives.
class TStopBeforeFrame : public QObject {
public:
    explicit TStopBeforeFrame(TCellGameBoard* b) : Board(b) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt leaves the range from User to MaxUser to applications, so this picks out the board's
        // own events whatever their exact numbers are.
        if (e->type() >= QEvent::User && e->type() <= QEvent::MaxUser) {
            // A filter runs before the receiver, so the board is already stopped when it gets its
            // second event. The two are told apart by order alone.
            if (++Seen == 2)
                Board->SetAnimated(false);
        }
        // False lets the event go on to the board. Swallowing it would make the test pass without
        // exercising the board's own check.
        return false;
    }
    TCellGameBoard* Board;
    int Seen = 0;
};

// Stopping cannot take back an event that is being delivered, so the frame handler has to look at
// the animated state itself. Nothing may happen then: no callback, no tick and no drawing.
TEST(CellBoardFrames, AFrameStillQueuedAfterStoppingDoesNothing)
{
    TCellGameBoard board;
    TRecordingBank bank;
    TCellLayer* layer = board.Layers().Add();
    layer->SetBank(&bank);
    layer->GetCell(0, 0)->SetState(1);
    int frames = 0;
    board.OnBoardTimer = [&](TCellGameBoard*, bool) { ++frames; };
    MakeManual(board);
    TStopBeforeFrame filter(&board);
    board.installEventFilter(&filter);
    board.TimerTick();
    Dispatch(board);
    // Shows that the second event was really delivered; otherwise the zero counts below would
    // prove nothing.
    EXPECT_EQ(filter.Seen, 2);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(board.Tick(), 0);
    EXPECT_TRUE(bank.Calls.empty());
}

// Counts its steps and draws a black pixel at its coordinates.
class TCountingSprite : public TSpriteProducer {
public:
    // The counters belong to the test and are reached through pointers, because the board destroys
    // a finished movement together with its sprite and the test reads the numbers afterwards. With
    // finish set, the first Draw already ends the movement.
    explicit TCountingSprite(int* steps, int64_t* lastTick, bool finish = false)
        : Steps(steps), LastTick(lastTick), Finish(finish) {}
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t tick) override
    {
        ++*Steps;
        *LastTick = tick;
        // QImage does not accept coordinates outside the picture, so these are skipped; the step
        // has been counted all the same.
        if (x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height())
            bitmap.setPixel(x, y, 0xFF000000u);
        return Finish;
    }
    int* Steps;
    int64_t* LastTick;
    bool Finish;
};

// Gives the same point at each step and reports no end, so the life of a movement that uses it is
// decided by its sprite alone.
class TFixedCoords : public TCoordProducer {
public:
    TFixedCoords(int32_t x, int32_t y) : X(x), Y(y) {}
    bool IsEndless() const override { return true; }
    bool NextCoords(int32_t& x, int32_t& y) override
    {
        x = X;
        y = Y;
        return false;
    }
    int32_t X, Y;
};

// A hidden layer stands still instead of playing unseen: its movements keep their place and go on
// from there once it is shown.
TEST(CellBoardFrames, InvisibleLayersNeitherDrawNorStepTheirMovements)
{
    TCellGameBoard board;
    TRecordingBank bank;
    TCellLayer* layer = board.Layers().Add();
    layer->SetBank(&bank);
    layer->GetCell(0, 0)->SetState(1);
    int steps = 0;
    int64_t lastTick = -1;
    // The layer becomes the owner, which is why the test creates the movement with new and does
    // not delete it.
    new TSpriteMovement(layer, std::make_unique<TCountingSprite>(&steps, &lastTick),
                        std::make_unique<TFixedCoords>(3, 3));
    MakeManual(board);
    layer->SetVisible(false);
    // These four frames take the board's ticks 0 to 3, so the first visible frame comes at board
    // tick 4.
    RunFrames(board, 4);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(bank.Calls.empty());
    layer->SetVisible(true);
    RunFrames(board, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(bank.Calls.size(), 1u);
    // Its first step happened at board tick 4: the sprite's own count starts there at 0.
    EXPECT_EQ(lastTick, 0);
}

// Three movements, the middle of which ends in its first frame. The test follows both its last
// picture and what its removal does to its neighbours.
TEST(CellBoardFrames, AMovementThatFinishesIsDrawnInItsLastFrameThenGone)
{
    TCellGameBoard board;
    // A plain white surface without bevels, so a black pixel can come from nothing but a sprite.
    board.SetBackColor(0xFFFFFF);
    board.SetTopLeftColor(hv::NoColor);
    board.SetBottomRightColor(hv::NoColor);
    TCellLayer* layer = board.Layers().Add();
    int steps = 0;
    int64_t lastTick = -1;
    auto* endless = new TSpriteMovement(layer, std::make_unique<TCountingSprite>(&steps, &lastTick),
                                        std::make_unique<TFixedCoords>(1, 1));
    int lastSteps = 0;
    int64_t lastLastTick = -1;
    new TSpriteMovement(layer, std::make_unique<TCountingSprite>(&lastSteps, &lastLastTick, true),
                        std::make_unique<TFixedCoords>(5, 5));
    // Shares its counter with the first movement, so steps adds up both of them. One frame should
    // bring it to 2.
    auto* third = new TSpriteMovement(layer, std::make_unique<TCountingSprite>(&steps, &lastTick),
                                      std::make_unique<TFixedCoords>(2, 2));
    ASSERT_EQ(layer->MovementCount(), 3);
    MakeManual(board);
    RunFrames(board, 1);
    EXPECT_EQ(test::At(board.FrameBitmap(), 5, 5), 0u);   // drawn in the frame it finished in
    EXPECT_EQ(layer->MovementCount(), 2);
    EXPECT_EQ(layer->Movement(0), endless);
    EXPECT_EQ(layer->Movement(1), third);
    // Removing an entry moves the later ones down by one. A loop that still advanced its index
    // would skip the third movement and leave this at 1.
    EXPECT_EQ(steps, 2);   // the one after it took its place and was stepped in the same pass
    RunFrames(board, 1);
    EXPECT_EQ(lastSteps, 1);
    // The finished sprite leaves no trace: its pixel is composed from the background again, while
    // the endless one at (1,1) is still drawn.
    EXPECT_EQ(test::At(board.FrameBitmap(), 5, 5), 0xFFFFFFu);
    EXPECT_EQ(test::At(board.FrameBitmap(), 1, 1), 0u);
}

// Turns the board's mouse callbacks into short lines of text, so a test can compare kinds, values
// and order of events in one step.
struct TMouseLog {
    std::vector<std::string> Lines;
    // The handlers keep the address of this log, so it must not move or go away while the board
    // can still send events. Attaching replaces handlers set before.
    void Attach(TCellGameBoard& b)
    {
        auto name = [](TMouseButton btn) { return btn == TMouseButton::mbLeft ? "L" : btn == TMouseButton::mbRight ? "R" : "M"; };
        b.OnCellMouseDown = [this, name](TCellGameBoard*, TMouseButton btn, TShiftState s, int c, int r, int x, int y) {
            Lines.push_back(std::string("down ") + name(btn) + Args(c, r, x, y) + Shift(s));
        };
        b.OnCellMouseUp = [this, name](TCellGameBoard*, TMouseButton btn, TShiftState s, int c, int r, int x, int y) {
            Lines.push_back(std::string("up ") + name(btn) + Args(c, r, x, y) + Shift(s));
        };
        b.OnCellDblClick = [this, name](TCellGameBoard*, TMouseButton btn, TShiftState s, int c, int r, int x, int y) {
            Lines.push_back(std::string("dbl ") + name(btn) + Args(c, r, x, y) + Shift(s));
        };
        // Moves are logged without button or shift state; tests that need those look at the press
        // and release lines.
        b.OnCellMouseMove = [this](TCellGameBoard*, TShiftState, int c, int r, int x, int y) {
            Lines.push_back("move" + Args(c, r, x, y));
        };
        b.OnCellMouseEnter = [this](TCellGameBoard*, int c, int r) {
            Lines.push_back("enter " + std::to_string(c) + "," + std::to_string(r));
        };
        b.OnCellMouseLeave = [this](TCellGameBoard*, int c, int r) {
            Lines.push_back("leave " + std::to_string(c) + "," + std::to_string(r));
        };
    }
    static std::string Args(int c, int r, int x, int y)
    {
        return " " + std::to_string(c) + "," + std::to_string(r) + " " + std::to_string(x) + "," + std::to_string(y);
    }
    // Writes the flags in a fixed order, whatever order they were set in, so the expected strings
    // have to follow it. No flags give an empty string.
    static std::string Shift(TShiftState s)
    {
        std::string out;
        if (s & ssLeft) out += " left";
        if (s & ssRight) out += " right";
        if (s & ssShift) out += " shift";
        if (s & ssCtrl) out += " ctrl";
        if (s & ssDouble) out += " double";
        return out;
    }
};

// With cells of 16 pixels, a position is split by division: x = 35 is column 2 with 3 left over, y
// = 20 is row 1 with 4 left over, hence "2,1 3,4".
TEST(CellBoardMouse, PressesAndReleasesAreSplitIntoCellAndInnerPixel)
{
    TCellGameBoard board;
    board.SetCellWidth(16);
    board.SetCellHeight(16);
    TMouseLog log;
    log.Attach(board);
    Send(board, QEvent::MouseButtonPress, {35, 20}, Qt::LeftButton, Qt::LeftButton);
    // A release outside is still reported, so a drag can be ended there, but with -1 in all four
    // places instead of a cell.
    Send(board, QEvent::MouseButtonRelease, {-3, 5}, Qt::LeftButton, Qt::NoButton);
    // The fraction is cut off, not rounded: 159.6 becomes 159 = 9 * 16 + 15, the last pixel of the
    // last column. Rounding to 160 would put the press outside the grid and lose it.
    Send(board, QEvent::MouseButtonPress, {159.6, 0}, Qt::RightButton, Qt::RightButton | Qt::LeftButton,
         Qt::ShiftModifier);
    Send(board, QEvent::MouseButtonRelease, {40, 47}, Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    // A press outside the control (it can only come while captured) is not reported.
    Send(board, QEvent::MouseButtonPress, {-1, 5}, Qt::LeftButton, Qt::LeftButton);
    // The default ten rows of 16 pixels end at 159, so y = 160 is the first position below the
    // board.
    Send(board, QEvent::MouseButtonPress, {5, 160}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{
                             "down L 2,1 3,4 left",
                             "up L -1,-1 -1,-1",
                             "down R 9,0 15,0 left right shift",
                             "up R 2,2 8,15 ctrl",
                         }));
}

// The board remembers the cell under the mouse and compares it at each move. On a change the order
// is fixed: the move itself, then leave for the old cell, then enter for the new one.
TEST(CellBoardMouse, MovesRaiseLeaveThenEnterOncePerCellChange)
{
    TCellGameBoard board;
    board.SetCellWidth(16);
    board.SetCellHeight(16);
    TMouseLog log;
    log.Attach(board);
    // Brings the mouse into cell (0,0) and drops the lines this gives, so the checks start from a
    // known hover cell.
    Send(board, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    log.Lines.clear();
    // A captured move left of the grid reports cell 0 with a negative inner x and no enter/leave.
    Send(board, QEvent::MouseMove, {-3, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"move 0,0 -3,5"}));
    log.Lines.clear();
    // 17 = 16 + 1 in both directions gives cell (1,1), inner pixel (1,1). The next x, 33 = 2 * 16
    // + 1, changes the column only, and (40,30) stays in cell (2,1), so that move brings neither
    // leave nor enter.
    Send(board, QEvent::MouseMove, {17, 17}, Qt::NoButton, Qt::NoButton);
    Send(board, QEvent::MouseMove, {33, 17}, Qt::NoButton, Qt::NoButton);
    Send(board, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"move 1,1 1,1", "leave 0,0", "enter 1,1", "move 2,1 1,1",
                                                   "leave 1,1", "enter 2,1", "move 2,1 8,14"}));
    log.Lines.clear();
    // When the mouse leaves the widget no move follows, so the hover cell has to be given up here.
    // Otherwise coming back to the same cell would not raise enter.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&board, &leave);
    EXPECT_EQ(board.HoverCol(), -1);
    EXPECT_EQ(board.HoverRow(), -1);
    Send(board, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"leave 2,1", "move 2,1 8,14", "enter 2,1"}));
    log.Lines.clear();
    // Beyond the grid: the old cell is left, nothing is entered, and coming back enters again.
    Send(board, QEvent::MouseMove, {330, 30}, Qt::NoButton, Qt::LeftButton);
    Send(board, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
    // The move to x = 330 adds no move line, just the leave; the other two lines come from the
    // return.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"leave 2,1", "move 2,1 8,14", "enter 2,1"}));
}

// Qt sends the double click in place of the second press. The board has to supply that press
// itself, so handlers that count presses and releases still see them in pairs.
TEST(CellBoardMouse, ADoubleClickIsPressReleaseDoubleClickFlaggedPressRelease)
{
    TCellGameBoard board;
    board.SetCellWidth(16);
    board.SetCellHeight(16);
    TMouseLog log;
    log.Attach(board);
    board.OnCellMouseMove = nullptr;
    Send(board, QEvent::MouseButtonPress, {20, 3}, Qt::LeftButton, Qt::LeftButton);
    Send(board, QEvent::MouseButtonRelease, {20, 3}, Qt::LeftButton, Qt::NoButton);
    // One event gives two lines: first the double click, then a press at the same place with
    // ssDouble set. The release that follows is an ordinary one.
    Send(board, QEvent::MouseButtonDblClick, {20, 3}, Qt::LeftButton, Qt::LeftButton);
    Send(board, QEvent::MouseButtonRelease, {20, 3}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"down L 1,0 4,3 left", "up L 1,0 4,3", "dbl L 1,0 4,3 left",
                                                   "down L 1,0 4,3 left double", "up L 1,0 4,3"}));
}

// Assigning a layer collection rebuilds the target's layers from the source's cells. Every setting
// of the source layer is changed from its default first, so a setting copied by mistake would
// show.
TEST(CellBoardLayers, CopyingLayersTakesTheirCellsNotTheirSettings)
{
    TCellGameBoard source;
    source.SetColCnt(3);
    source.SetRowCnt(2);
    TRecordingBank bank;
    TCellLayer* a = source.Layers().Add();
    a->SetBank(&bank);
    a->SetPhase(5);
    a->Animated = true;
    a->SetVisible(false);
    a->GetCell(2, 1)->SetState(4);
    a->GetCell(2, 1)->SetPhase(-3);
    source.Layers().Add()->GetCell(0, 0)->SetState(8);

    TCellGameBoard target;
    target.SetColCnt(3);
    target.SetRowCnt(2);
    // Three layers against two in the source, so the assignment has to remove layers as well as
    // fill them.
    target.Layers().Add();
    target.Layers().Add();
    target.Layers().Add();
    target.SetLayers(source.Layers());
    ASSERT_EQ(target.Layers().Count(), 2);
    TCellLayer* copy = target.Layers()[0];
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->Board(), &target);
    EXPECT_EQ(copy->GetCell(2, 1)->State(), 4);
    EXPECT_EQ(copy->GetCell(2, 1)->Phase(), -3);
    // The copied cell must point to its new layer. A pointer to the source layer would send later
    // changes to the wrong board.
    EXPECT_EQ(copy->GetCell(2, 1)->Layer(), copy);
    EXPECT_EQ(copy->Bank(), nullptr);
    EXPECT_EQ(copy->Phase(), 0);
    EXPECT_FALSE(copy->Animated);
    EXPECT_TRUE(copy->Visible());
    EXPECT_EQ(target.Layers()[1]->GetCell(0, 0)->State(), 8);
}

// The constructor refuses a null collection by throwing, so no layer without a board can come into
// being.
TEST(CellBoardLayers, ALayerNeedsItsCollection)
{
    try {
        TCellLayer orphan(nullptr);
        ADD_FAILURE();
    } catch (const EWrongLayerParent& e) {
        EXPECT_STREQ(e.what(), "Недопустимый родитель для TCellLayer");
    }
}

}  // namespace

namespace {

// Draws a filled square at fixed coordinates every frame and never finishes, whatever the tick.
class TSquareSprite : public TSpriteProducer {
public:
    // Its picture does not depend on the tick or on how often it is drawn. The picture tests need
    // that, because building the reference image draws it additional times.
    TSquareSprite(int size, TColor color) : Size(size), Color(color) {}
    bool Draw(QImage& bitmap, int32_t x, int32_t y, int64_t) override
    {
        hv::FillRect(bitmap, x, y, x + Size, y + Size, Color);
        return false;
    }
    int Size;
    TColor Color;
};

}  // namespace

namespace {

// The frame is composed band by band where that cannot change the picture; it must come out the
// same as drawing every layer in turn, movements and offset pictures included.
TEST(CellBoardFrames, BandedCompositionGivesTheLayerByLayerPicture)
{
    auto bank = hv::LoadPultBank();
    // A copy of the bank that differs just in its offset. Pictures moved down by 5 pixels cross
    // into the row below, so drawing one row of cells after another could cover them wrongly.
    TBitmapCellBank offset;
    offset.Assign(*bank);
    offset.VertOffset = 5;   // pictures that reach into the next row: no banding for this one
    struct Case {
        std::vector<int> layerBanks;   // 0 the bank, 1 the offset bank, -1 none
        std::vector<int> movementLayers;
        int hiddenLayer;
    };
    // The rows mix plain layers, movements between them, offset banks at different depths, a layer
    // without a bank, and hidden layers, one of which is the lowest and one the highest.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, {1, 3}, -1},
        {{0, 0, 0, 0}, {}, -1},
        {{0, 1, 0, 0}, {2}, 3},
        {{0, -1, 0, 0}, {1}, 0},
        {{1, 1, 0, 0}, {0}, -1},
    };
    unsigned seed = 11;
    // A small generator with a fixed seed, so a failure repeats with the same cells. The comma
    // first advances the seed, then yields its bits 16 to 30, a value from 0 to 32767. Unsigned
    // overflow wraps by definition.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const Case& c : cases) {
        TCellGameBoard board;
        board.SetCellWidth(16);
        board.SetCellHeight(16);
        board.SetColCnt(12);
        board.SetRowCnt(7);
        for (size_t l = 0; l < c.layerBanks.size(); ++l) {
            TCellLayer* layer = board.Layers().Add();
            if (c.layerBanks[l] == 0)
                layer->SetBank(bank.get());
            else if (c.layerBanks[l] == 1)
                layer->SetBank(&offset);
            for (int col = 0; col < 12; ++col)
                for (int row = 0; row < 7; ++row) {
                    // The remainder 0 to 94 less 1 gives states -1 to 93, so some cells stay
                    // empty.
                    layer->GetCell(col, row)->SetState(static_cast<int32_t>(next() % 95) - 1);
                    layer->GetCell(col, row)->SetPhase(next() % 16);
                }
        }
        // For layer 1 the square of 20 pixels starts at (40,27) and reaches into columns 2 and 3
        // and rows 1 and 2. It crosses cell borders, where composing by bands could go wrong.
        for (int l : c.movementLayers)
            new TSpriteMovement(board.Layers()[l], std::make_unique<TSquareSprite>(20, 0x00FFFF),
                                std::make_unique<TFixedCoords>(30 + 10 * l, 20 + 7 * l));
        if (c.hiddenLayer >= 0)
            board.Layers()[c.hiddenLayer]->SetVisible(false);

        board.ComposeFrame();
        QImage reference = board.BackgroundBitmap().copy();
        // Hidden layers are passed too; Draw has to skip them for the images to match.
        for (int l = 0; l < board.Layers().Count(); ++l)
            board.Layers()[l]->Draw(reference);
        EXPECT_EQ(board.FrameBitmap(), reference);
    }
}

// The same square, saying where it draws, so that a board redraws only the cells under it.
class TBoundedSquareSprite : public TSquareSprite {
public:
    using TSquareSprite::TSquareSprite;
    // The extent must enclose everything Draw paints. Pixels outside it would not be cleared when
    // the square moves on, since the cells there count as unchanged.
    bool Extent(int32_t x, int32_t y, TCellRect& extent) const override
    {
        extent = {x, y, x + Size, y + Size};
        return true;
    }
};

// A picture that covers its whole cell hides everything under it, background included, so those
// are not drawn; once it goes, the cell is composed again from its background up.
TEST(CellBoardFrames, APictureCoveringItsCellHidesWhatLiesUnder)
{
    auto bank = hv::LoadPultBank();
    // One state with two opaque frames of the full cell size, so the picture stays covering
    // whichever phase is shown.
    TBitmapCellBank cover;
    cover.ReadPictures(TBitmapCellBank::EncodePictures(
        16, 16, {{test::SolidFrame(16, 16, 0x2040C0), test::SolidFrame(16, 16, 0xC04020)}}));
    TCellGameBoard board;
    board.SetCellWidth(16);
    board.SetCellHeight(16);
    board.SetColCnt(4);
    board.SetRowCnt(3);
    board.GetBackground(1, 1)->SetColor(0x00A000);
    TCellLayer* below = board.Layers().Add();
    below->SetBank(bank.get());
    TCellLayer* over = board.Layers().Add();
    over->SetBank(&cover);
    TCellLayer* top = board.Layers().Add();
    top->SetBank(bank.get());
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) {
            below->GetCell(c, r)->SetState(1 + (c + r) % 40);
            below->GetCell(c, r)->SetPhase(c);
        }
    // State 0 is the one picture of the covering bank. The layer's other cells stay at -1, so the
    // cells around go on showing what is below.
    over->GetCell(1, 1)->SetState(0);
    top->GetCell(1, 1)->SetState(73);   // a lamp button over the covering picture still shows
    auto reference = [&] {
        QImage img = board.BackgroundBitmap().copy();
        for (int l = 0; l < board.Layers().Count(); ++l)
            board.Layers()[l]->Draw(img);
        return img;
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other. The third changes a cell that cannot be seen, and the fourth
    // uncovers it, so the new state 45 has to appear then.
    const Step steps[] = {
        {"covered", [] {}},
        {"another covering frame", [&] { over->GetCell(1, 1)->SetPhase(1); }},
        {"the cell under it changes", [&] { below->GetCell(1, 1)->SetState(45); }},
        {"the covering picture goes", [&] { over->GetCell(1, 1)->SetState(-1); }},
    };
    for (const Step& step : steps) {
        step.apply();
        board.ComposeFrame();
        EXPECT_EQ(board.FrameBitmap(), reference()) << step.what;
    }
    // Pixel (24,17) lies one row inside the cell, below its one-pixel bevel, at a place the
    // remaining pictures leave open.
    EXPECT_EQ(test::At(board.FrameBitmap(), 16 + 8, 16 + 1), 0x00A000u);   // the background shows again
}

// Frames after a change come from the cell cache where it holds: each change of what a cell shows
// must reach the frame, and the frame must stay the layer-by-layer picture, with movements under
// and over the cells and with sprites that say where they draw and sprites that do not.
TEST(CellBoardFrames, KeptCellsAreComposedAgainWhenWhatTheyShowChanges)
{
    auto bank = hv::LoadPultBank();
    struct Change {
        const char* what;
        std::function<void(TCellGameBoard&, TBitmapCellBank&, TFixedCoords&)> apply;
    };
    // The actions receive the board, the bank used by the top layer alone, and the coordinates of
    // the moving square. Changes to the bank or to the square are made behind the board's back,
    // with no setter of the board called.
    const std::vector<Change> changes = {
        {"a cell's state", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[2]->GetCell(3, 2)->SetState(73); }},
        {"a cell's phase", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[0]->GetCell(5, 4)->SetPhase(2); }},
        {"a cell under the moving square", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[0]->GetCell(2, 1)->SetPhase(3); }},
        {"a cell over the moving square", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[3]->GetCell(2, 2)->SetState(75); }},
        {"a layer's phase", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[0]->SetPhase(1); }},
        {"the board's phase", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.SetPhase(3); }},
        {"a hidden layer", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.Layers()[2]->SetVisible(false); }},
        {"a bank that runs forth and back", [](TCellGameBoard&, TBitmapCellBank& own, TFixedCoords&) { own.Waved = true; }},
        {"a bank placing its pictures aside", [](TCellGameBoard&, TBitmapCellBank& own, TFixedCoords&) { own.HorzOffset = 3; }},
        {"a bank read anew", [](TCellGameBoard&, TBitmapCellBank& own, TFixedCoords&) {
             // The same states, each frame from the next state's pictures.
             std::vector<TBitmapCellBank::TFrames> states;
             // Each state takes the pictures of the next, and st % 93 sends the last one back to
             // state 0. The frame counts stay as they were, and f % FrameCount repeats frames
             // where the next state has fewer.
             for (int st = 1; st <= 93; ++st) {
                 TBitmapCellBank::TFrames frames;
                 for (int f = 0; f < own.FrameCount(st - 1); ++f)
                     frames.push_back(*own.Frame(st % 93, f % own.FrameCount(st % 93)));
                 states.push_back(frames);
             }
             // Encoded before Clear, because the pictures come from this same bank. It is refilled
             // in place, so its address stays the same and cannot tell the board that the contents
             // are new.
             const auto stream = TBitmapCellBank::EncodePictures(16, 16, states);
             own.Clear();
             own.ReadPictures(stream);
         }},
        {"a cell's background", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) { b.GetBackground(6, 3)->SetColor(0x00C000); }},
        {"the square moving", [](TCellGameBoard&, TBitmapCellBank&, TFixedCoords& square) { square.X += 21; }},
        {"the tick of an animated layer", [](TCellGameBoard& b, TBitmapCellBank&, TFixedCoords&) {
             // One manual frame brings the tick to 1, so the next composition shows this layer's
             // cells one phase further.
             b.Layers()[0]->Animated = true;
             MakeManual(b);
             RunFrames(b, 1);
         }},
    };
    for (bool bounded : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (bounded ? ", bounded square" : ", unbounded square"));
            // A private copy for each round, so a changed offset or wave does not reach the next
            // one. It is declared before the board and so outlives the layer that points to it.
            TBitmapCellBank own;
            own.Assign(*bank);
            TCellGameBoard board;
            board.SetCellWidth(16);
            board.SetCellHeight(16);
            board.SetColCnt(10);
            board.SetRowCnt(6);
            for (int l = 0; l < 4; ++l)
                board.Layers().Add()->SetBank(l == 3 ? &own : bank.get());
            unsigned seed = 5;
            auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
            // Inclusive state ranges for the layers, from the lowest up. For the pair 1 and 4 the
            // expression below gives 1 + (0 to 3).
            const std::pair<int, int> ranges[] = {{1, 4}, {5, 40}, {41, 64}, {65, 78}};
            for (int l = 0; l < 4; ++l)
                for (int col = 0; col < 10; ++col)
                    for (int row = 0; row < 6; ++row)
                        if (next() % 3 != 0 || l == 0) {
                            // The lowest layer fills each of its cells, the others about two in
                            // three, so the cells differ in how many pictures lie on top of each
                            // other.
                            auto [lo, hi] = ranges[l];
                            board.Layers()[l]->GetCell(col, row)->SetState(lo + static_cast<int32_t>(next() % (hi - lo + 1)));
                            board.Layers()[l]->GetCell(col, row)->SetPhase(next() % 5);
                        }
            // Pinned after the random filling, so the change of this cell's phase from 0 to 2
            // really selects another picture.
            board.Layers()[0]->GetCell(5, 4)->SetState(1);
            board.Layers()[0]->GetCell(5, 4)->SetPhase(0);
            // Forth and back the four frames run 0, 1, 2, 3, 2, 1, so phase 4 lands on frame 2,
            // while plain repetition gives 4 % 4 = 0.
            board.Layers()[3]->GetCell(7, 1)->SetState(1);   // four frames: phase 4 shows 0, or 2 forth and back
            board.Layers()[3]->GetCell(7, 1)->SetPhase(4);
            // With 14 pixels a side the square covers x 20 to 33 and y 21 to 34, that is columns
            // and rows 1 and 2. The changes under and over it use cells (2,1) and (2,2) for this
            // reason.
            auto coords = std::make_unique<TFixedCoords>(20, 21);
            // Taken before the pointer is handed to the movement. Moving a unique_ptr leaves the
            // object where it is, so the reference stays good while the movement lives.
            TFixedCoords& square = *coords;
            std::unique_ptr<TSpriteProducer> sprite;
            if (bounded)
                sprite = std::make_unique<TBoundedSquareSprite>(14, 0x00FFFF);
            else
                sprite = std::make_unique<TSquareSprite>(14, 0x00FFFF);
            new TSpriteMovement(board.Layers()[1], std::move(sprite), std::move(coords));
            // A second square on the top layer that does not give its extent, present in both
            // rounds. It lies across cells (6,3) and (6,4), the first of which gets the new
            // background colour.
            new TSpriteMovement(board.Layers()[3], std::make_unique<TSquareSprite>(6, 0xFF00FF),
                                std::make_unique<TFixedCoords>(100, 60));
            board.ComposeFrame();
            board.ComposeFrame();   // a frame from the cache, nothing changed
            const QImage before = board.FrameBitmap().copy();
            change.apply(board, own, square);
            board.ComposeFrame();
            QImage reference = board.BackgroundBitmap().copy();
            for (int l = 0; l < board.Layers().Count(); ++l)
                board.Layers()[l]->Draw(reference);
            EXPECT_EQ(board.FrameBitmap(), reference);
            // Makes sure the change can be seen at all; a change without effect would let a stale
            // frame pass the comparison above.
            EXPECT_NE(board.FrameBitmap(), before) << "the change does not show";
            // And once more from the cache.
            board.ComposeFrame();
            EXPECT_EQ(board.FrameBitmap(), reference);
        }
    }
}

}  // namespace

namespace {

// Loaded ends the setting up of a board, and its effect depends on the state: a still board asks
// for a full redraw, a running one is started again and draws with its next frame.
TEST(CellBoard, LoadedRestartsARunningBoardAndRedrawsAStillOne)
{
    TCellGameBoard still;
    still.ComposeFrame();
    const int before = still.RedrawRequests();
    still.Loaded();
    EXPECT_EQ(still.RedrawRequests(), before + 1);
    EXPECT_TRUE(still.IsBackgroundDirty());
    EXPECT_FALSE(still.Animated());

    TCellGameBoard running;
    running.SetAnimated(true);
    // Clears the background flag, so the check after Loaded shows that the restart does not mark
    // it again.
    running.ComposeFrame();
    running.Loaded();
    EXPECT_TRUE(running.Animated());
    EXPECT_FALSE(running.IsBackgroundDirty());
    // The refusal shows that animation is really running after the restart and not just reported
    // as on.
    EXPECT_THROW(running.SetTimerInterval(10), EAnimationIsOn);
}

}  // namespace
