/*
 * Checks how a movement pairs a coordinate producer with a sprite producer and advances them one
 * board tick at a time. Scripted producers stand in for real ones: they log their calls and report
 * finished from a chosen call on, so a test can compare the exact steps at which a movement asks
 * for coordinates, draws and ends. The movements are tied to a layer of a small board, which
 * supplies the timer interval and holds the movement list. The last test leaves movements aside
 * and draws a bitmap sprite directly onto an image.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "board/BoardErrors.h"
#include "board/CellGameBoard.h"
#include "board/Movements.h"

namespace {

// Coordinates that move one pixel right per call; finished from call `finishAt` on (0: never).
class TScriptedCoords : public TCoordProducer {
public:
    // The log is borrowed and must outlive the producer; null turns logging off.
    TScriptedCoords(std::vector<int64_t>* calls, int finishAt = 0, bool endless = true)
        : Calls(calls), FinishAt(finishAt), Endless(endless) {}
    bool IsEndless() const override { return Endless; }
    bool NextCoords(int32_t& x, int32_t& y) override
    {
        ++N;
        if (Calls)
            Calls->push_back(N);
        x = N;
        y = 2 * N;
        // Once reached, the finished answer stays true on later calls. With FinishAt 2 the calls
        // answer false, true, true.
        return FinishAt > 0 && N >= FinishAt;
    }
    std::vector<int64_t>* Calls;
    int FinishAt;
    // Only what IsEndless reports. It is independent of FinishAt, so a script can call itself
    // endless and still finish.
    bool Endless;
    int N = 0;
};

class TScriptedSprite : public TSpriteProducer {
public:
    TScriptedSprite(std::vector<int64_t>* ticks, int finishFromStep = 0, bool endless = true)
        : Ticks(ticks), FinishFrom(finishFromStep), Endless(endless) {}
    bool IsEndless() const override { return Endless; }
    // Logs the tick exactly as the movement hands it over, which shows the start and offset
    // arithmetic from outside.
    bool Draw(QImage&, int32_t x, int32_t y, int64_t tick) override
    {
        ++Steps;
        if (Ticks)
            Ticks->push_back(tick);
        LastX = x;
        LastY = y;
        return FinishFrom > 0 && Steps >= FinishFrom;
    }
    std::vector<int64_t>* Ticks;
    int FinishFrom;
    bool Endless;
    int Steps = 0;
    // -1 marks "not drawn yet", so a later 0 proves that a draw at 0 took place.
    int32_t LastX = -1, LastY = -1;
};

// Board must stay declared before Layer, whose initializer uses it. Tests declare their stack
// movements after this object, so those are destroyed first and leave the list while the layer
// still exists.
struct TBoardWithLayer {
    TCellGameBoard Board;
    TCellLayer* Layer = Board.Layers().Add();
    QImage Bitmap = test::Canvas(32, 32, 0xFFFFFF);
};

TEST(SpriteMovement, TicksCountFromTheFirstStepWhateverTheBoardTickWas)
{
    TBoardWithLayer b;
    std::vector<int64_t> ticks;
    TSpriteMovement m(b.Layer, std::make_unique<TScriptedSprite>(&ticks), std::make_unique<TScriptedCoords>(nullptr));
    for (int64_t t = 500; t < 504; ++t)
        EXPECT_FALSE(m.Step(b.Bitmap, t));
    // The start is one less than the first tick seen, so the first step counts as step 1. The
    // sprite gets tick - start - 1: 500 - 499 - 1 = 0.
    EXPECT_EQ(m.StartTick(), 499);
    EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1, 2, 3}));
    // The offset is added to what the sprite is handed.
    std::vector<int64_t> offsetTicks;
    TSpriteMovement o(b.Layer, std::make_unique<TScriptedSprite>(&offsetTicks), std::make_unique<TScriptedCoords>(nullptr));
    // Counting still starts at zero on the first step, here tick 7, and the offset comes on top: 0
    // + 10, then 1 + 10.
    o.SetSpriteTickOffset(10);
    o.Step(b.Bitmap, 7);
    o.Step(b.Bitmap, 8);
    EXPECT_EQ(offsetTicks, (std::vector<int64_t>{10, 11}));
}

// With period 3, coordinates are asked for at steps 3, 6, 9, while an end is accepted only at
// steps 2, 5, 8, 11. Coordinates that finish at step 3 therefore end the movement at step 5,
// although NextCoords is not called again in between: the answer has to be remembered.
TEST(SpriteMovement, StepPeriodSpacesTheCoordinatesAndTheEnd)
{
    struct Case {
        int32_t period;
        int coordsFinishAt;     // NextCoords call from which it answers finished (0: never)
        int spriteFinishFrom;   // step from which the sprite answers finished (0: never)
        std::vector<int64_t> coordCalls;   // the k at which NextCoords is asked, up to the end
        int endsAtStep;
    };
    const std::vector<Case> cases = {
        {1, 3, 0, {1, 2, 3}, 3},
        {3, 1, 0, {3}, 5},
        {3, 2, 0, {3, 6}, 8},
        {3, 0, 4, {3}, 5},
        {3, 0, 9, {3, 6, 9}, 11},
        // The algorithm lets a period end at k + 1 divisible by the period, before the first
        // coordinates too.
        {3, 0, 1, {}, 2},
    };
    for (const Case& c : cases) {
        TBoardWithLayer b;
        std::vector<int64_t> calls;
        auto coords = std::make_unique<TScriptedCoords>(&calls, c.coordsFinishAt);
        auto sprite = std::make_unique<TScriptedSprite>(nullptr, c.spriteFinishFrom);
        // Ownership moves into the movement below; this pointer stays valid only as long as m
        // lives.
        TScriptedSprite* s = sprite.get();
        TSpriteMovement m(b.Layer, std::move(sprite), std::move(coords));
        m.SetStepPeriod(c.period);
        int ended = 0;
        std::vector<int64_t> callSteps;
        for (int k = 1; k <= 20 && !ended; ++k) {
            // The log holds call numbers, not steps, so growth of the log during a step is what
            // ties a call to its k.
            const size_t before = calls.size();
            if (m.Step(b.Bitmap, 100 + k))
                ended = k;
            if (calls.size() > before)
                callSteps.push_back(k);
        }
        EXPECT_EQ(ended, c.endsAtStep) << "period " << c.period;
        EXPECT_EQ(callSteps, c.coordCalls) << "period " << c.period;
        // Before the first coordinates the sprite is drawn at (0, 0).
        if (c.coordCalls.empty()) {
            EXPECT_EQ(s->LastX, 0);
        }
    }
}

// Elapsed time is the number of steps after the first times the interval. Steps 1 to 4 give 0,
// 100, 200 and 300, and 300 is the first to reach 250.
TEST(SpriteMovement, DurationEndsTheMovementByElapsedTimerPeriods)
{
    TBoardWithLayer b;
    // Fatal on failure, because the expected step below is worked out from an interval of 100.
    ASSERT_EQ(b.Board.TimerInterval(), 100u);
    std::vector<int64_t> ticks;
    TSpriteMovement m(b.Layer, std::make_unique<TScriptedSprite>(&ticks), std::make_unique<TScriptedCoords>(nullptr));
    m.SetDuration(250);
    // A duration alone makes the movement finite, though both producers report endless.
    EXPECT_FALSE(m.IsEndless());
    std::vector<bool> finished;
    for (int k = 1; k <= 4; ++k)
        finished.push_back(m.Step(b.Bitmap, k));
    EXPECT_EQ(finished, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(ticks.size(), 4u);   // drawn in its last step too
}

TEST(SpriteMovement, EndlessOnlyWhenBothProducersAreAndNoDuration)
{
    struct Case {
        bool coords, sprite;
        int32_t duration;
        bool endless;
    };
    for (const Case& c : std::vector<Case>{{true, true, 0, true}, {false, true, 0, false},
                                            {true, false, 0, false}, {true, true, 10, false}}) {
        TBoardWithLayer b;
        TSpriteMovement m(b.Layer, std::make_unique<TScriptedSprite>(nullptr, 0, c.sprite),
                          std::make_unique<TScriptedCoords>(nullptr, 0, c.coords));
        m.SetDuration(c.duration);
        EXPECT_EQ(m.IsEndless(), c.endless);
    }
}

TEST(SpriteMovement, MissingProducersRaiseTheirMessages)
{
    TBoardWithLayer b;
    // A missing producer is accepted on construction; the error comes only when the movement is
    // stepped.
    TSpriteMovement noCoords(b.Layer, std::make_unique<TScriptedSprite>(nullptr), nullptr);
    // Caught by hand rather than with EXPECT_THROW so that the message text can be compared as
    // well.
    try {
        noCoords.Step(b.Bitmap, 1);
        ADD_FAILURE();
    } catch (const EProducerNotAssigned& e) {
        EXPECT_STREQ(e.what(), "Не назначен поставщик координат");
    }
    TSpriteMovement noSprite(b.Layer, nullptr, std::make_unique<TScriptedCoords>(nullptr));
    try {
        noSprite.Step(b.Bitmap, 1);
        ADD_FAILURE();
    } catch (const EProducerNotAssigned& e) {
        EXPECT_STREQ(e.what(), "Не задан поставщик спрайтов");
    }
    // A missing sprite is noticed on every step, not only the first.
    EXPECT_THROW(noSprite.Step(b.Bitmap, 2), EProducerNotAssigned);
}

TEST(SpriteMovement, ListedOnItsLayerOnceAndLeavingWhenFreed)
{
    TBoardWithLayer b;
    // The constructor enters the movement in its layer's list, so no AddMovement call is needed.
    // The layer frees whatever is still listed when it goes, hence plain new without a matching
    // delete for the second one.
    auto* first = new TSpriteMovement(b.Layer, std::make_unique<TScriptedSprite>(nullptr),
                                      std::make_unique<TScriptedCoords>(nullptr));
    auto* second = new TSpriteMovement(b.Layer, std::make_unique<TScriptedSprite>(nullptr),
                                       std::make_unique<TScriptedCoords>(nullptr));
    ASSERT_EQ(b.Layer->MovementCount(), 2);
    try {
        b.Layer->AddMovement(first);
        ADD_FAILURE();
    } catch (const EDuplicateMovements& e) {
        EXPECT_STREQ(e.what(), "Это движение уже добавлено в список слоя");
    }
    // The refused add leaves the list as it was.
    EXPECT_EQ(b.Layer->MovementCount(), 2);
    delete first;
    EXPECT_EQ(b.Layer->MovementCount(), 1);
    // Deleting the first movement closes the gap, and the second moves down to index 0.
    EXPECT_EQ(b.Layer->Movement(0), second);
    // A detached movement (no layer) is stepped by whoever holds it and touches no list.
    TSpriteMovement loose(nullptr, std::make_unique<TScriptedSprite>(nullptr), std::make_unique<TScriptedCoords>(nullptr));
    EXPECT_FALSE(loose.Step(b.Bitmap, 1));
    // The rest go with the layer.
}

TEST(BitmapSprite, CopiesItsPictureAndNeverFinishes)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFF000000u);
    img.setPixel(1, 0, 0xFFFFFFFFu);
    TBoardBitmap picture = TBoardBitmap::FromImage(img);
    // White becomes the see-through colour, so of the two pixels only the black left one should
    // reach the target.
    picture.SetTransparentColor(0xFFFFFF);
    picture.SetTransparent(true);
    TBitmapSprite sprite(&picture);
    picture = test::SolidFrame(2, 1, 0x0000FF);   // the caller's own picture may change
    QImage target = test::Canvas(4, 4, 0x808080);
    EXPECT_FALSE(sprite.Draw(target, 1, 2, 0));
    EXPECT_TRUE(sprite.IsEndless());
    // Black proves the sprite kept its own copy, since the caller's picture is a solid colour by
    // now. The white pixel would land at (2, 2), where the grey background shows through instead.
    EXPECT_EQ(test::At(target, 1, 2), 0u);
    EXPECT_EQ(test::At(target, 2, 2), 0x808080u);

    // A sprite without a picture draws nothing, yet still answers "not finished" instead of
    // raising an error.
    TBitmapSprite empty;
    QImage untouched = test::Canvas(4, 4, 0x808080);
    const QImage before = untouched.copy();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(empty.Draw(untouched, 0, 0, i));
    EXPECT_EQ(untouched, before);
    EXPECT_EQ(empty.Image(), nullptr);
}

}  // namespace
