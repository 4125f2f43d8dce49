#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BoardTestSupport.h"
#include "board/BoardResources.h"
#include "board/CellGameBoard.h"
#include "board/ShieldsUnit.h"
#include "model/Ammeter.h"
#include "model/Banner.h"
#include "model/Clock.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Staff.h"
#include "xml/XmlText.h"

namespace {

constexpr TColor Back = 0x808080;

int32_t Px(int32_t cells, int32_t plus) { return cells * PultCellPixels + plus; }

TEST(InstrumentSprites, ProducersPlaceEachInstrumentFromItsObject)
{
    TAmmeter ammeter;
    ammeter.X = 3;
    ammeter.Y = 5;
    TStaff staff;
    staff.CounterX = 7;
    staff.CounterY = 2;
    TBanner banner;
    banner.X = 101;
    banner.Y = 43;
    TGameContext game;
    TPult pult{game};
    pult.GetClock().X = 250;
    pult.GetClock().Y = 17;
    struct Case {
        std::unique_ptr<TCoordProducer> producer;
        int32_t x, y;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<TAmmeterCoordProducer>(&ammeter), Px(3, 1), Px(5, 1)});
    cases.push_back({std::make_unique<TCounterCoordProducer>(&staff), Px(7, 1), Px(2, 12)});
    cases.push_back({std::make_unique<TStaffCoordProducer>(&staff), Px(7, 5), Px(2, 5)});
    cases.push_back({std::make_unique<TClockCoordProducer>(), 250, 17});
    cases.push_back({std::make_unique<TBannerCoordProducer>(&banner), 101, 43});
    for (Case& c : cases) {
        int32_t x = -99, y = -99;
        EXPECT_FALSE(c.producer->NextCoords(x, y));
        EXPECT_TRUE(c.producer->IsEndless());
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // They follow their object as it moves.
    banner.X = 5;
    int32_t x = 0, y = 0;
    cases.back().producer->NextCoords(x, y);
    EXPECT_EQ(x, 5);
}

// The columns of the four-pixel digit drawn at (x, y) as a picture of the source window.
QImage Window(const QImage& img, int x, int y) { return img.copy(x, y, 4, 8); }

TEST(InstrumentSprites, CountersShowThreeDigitsAndRollWhileHeld)
{
    const TBoardBitmap digits = hv::LoadResourceBitmap(QStringLiteral("COUNTERDIGITS"));
    ASSERT_EQ(digits.Width(), 40);
    ASSERT_EQ(digits.Height(), 16);
    struct Case {
        int32_t counter;
        bool held;
        int shown[3];
        bool rolling[3];   // hundreds, tens, units
    };
    const Case cases[] = {
        {1234, false, {2, 3, 4}, {false, false, false}},
        {7, false, {0, 0, 7}, {false, false, false}},
        {199, true, {1, 9, 9}, {true, true, true}},
        {109, true, {1, 0, 9}, {false, true, true}},
        {120, true, {1, 2, 0}, {false, false, true}},
        {999, false, {9, 9, 9}, {false, false, false}},
    };
    for (const Case& c : cases) {
        TStaff object;
        object.Counter = c.counter;
        object.CounterLit = c.held;
        TCounterSprite sprite(&object, digits);
        QImage img = test::Canvas(40, 20, Back);
        EXPECT_FALSE(sprite.Draw(img, 10, 6, 0));
        for (int n = 0; n < 3; ++n) {
            const QImage expect = digits.Image().copy(4 * c.shown[n], c.rolling[n] ? 8 : 0, 4, 8);
            EXPECT_EQ(Window(img, 10 + 5 * n, 6), expect) << c.counter << " digit " << n;
        }
        // One blank column of the board between the digits.
        EXPECT_EQ(test::At(img, 14, 7), Back);
        EXPECT_EQ(test::At(img, 19, 7), Back);
    }
}

TEST(InstrumentSprites, AmmeterNeedleForEachPosition)
{
    TAmmeter ammeter;
    TAmmeterSprite sprite(&ammeter);
    // Position 3 is vertical: (X + 16, Y + 6) down to (X + 16, Y + 17), the end pixel left out.
    ammeter.Current = 3;
    QImage img = test::Canvas(64, 40, Back);
    sprite.Draw(img, 10, 5, 0);
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            if (test::At(img, x, y) == 0) {
                ++black;
                EXPECT_EQ(x, 26);
                EXPECT_GE(y, 11);
                EXPECT_LE(y, 22);
            }
    EXPECT_EQ(black, 12);
    // Every listed position draws from its tip to just short of its foot on the base row 18.
    for (uint8_t pos = 0; pos < 7; ++pos) {
        ammeter.Current = pos;
        QImage one = test::Canvas(40, 30, Back);
        sprite.Draw(one, 0, 0, 0);
        const auto& n = AmmeterNeedleTable[pos];
        EXPECT_EQ(test::At(one, n[0], n[1]), 0u) << int(pos);
        EXPECT_EQ(test::At(one, n[2], n[3]), Back) << int(pos);
    }
    // A value outside the table draws no needle.
    ammeter.Current = 7;
    QImage none = test::Canvas(40, 30, Back);
    const QImage before = none.copy();
    sprite.Draw(none, 0, 0, 0);
    EXPECT_EQ(none, before);
}

TEST(InstrumentSprites, StaffIsHiddenWhileTakenOut)
{
    TStaff staff;
    TStaffSprite sprite(&staff, hv::LoadTransparentBitmap(QStringLiteral("KEYSTAFF")));
    ASSERT_NE(sprite.Image(), nullptr);
    EXPECT_EQ(sprite.Image()->Width(), 7);
    EXPECT_EQ(sprite.Image()->Height(), 71);
    auto drawn = [&] {
        QImage img = test::Canvas(20, 80, Back);
        sprite.Draw(img, 2, 3, 0);
        int changed = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 20; ++x)
                changed += test::At(img, x, y) != Back ? 1 : 0;
        // White around the staff is transparent: the corners keep the board.
        EXPECT_EQ(test::At(img, 2, 3 + 70), Back);
        return changed;
    };
    EXPECT_GT(drawn(), 100);
    staff.IncludeFlags(kfTakenOut);
    EXPECT_EQ(drawn(), 0);
    staff.ExcludeFlags(kfTakenOut);
    EXPECT_GT(drawn(), 100);
}

struct TClockFixture {
    TGameContext game;
    TPult pult{game};
    TClockSprite sprite{hv::LoadTransparentBitmap(QStringLiteral("CLOCK"))};
    QImage Draw()
    {
        QImage img = test::Canvas(120, 120, Back);
        sprite.Draw(img, 20, 10, 0);
        return img;
    }
};

TEST(InstrumentSprites, ClockHandsPointByHourAndMinute)
{
    TClockFixture f;
    f.game.ShowClock = true;
    const int cx = 20 + 32, cy = 10 + 32;
    struct Case {
        uint8_t hour, minute;
        std::vector<std::pair<int, int>> ink;    // on a hand
        std::vector<std::pair<int, int>> clear;  // beyond the hands' ends, on the dial's face
    };
    const int hx = static_cast<int>(std::nearbyint(18 * std::sin(3.14159265358979 / 12)));
    const int hy = static_cast<int>(std::nearbyint(18 * std::cos(3.14159265358979 / 12)));
    ASSERT_EQ(hx, 5);
    ASSERT_EQ(hy, 17);
    const std::vector<Case> cases = {
        // 3:00: the minute hand from (Cx, Cy + 4) to (Cx, Cy - 26), the hour hand from
        // (Cx - 4, Cy) to (Cx + 18, Cy).
        {3, 0, {{cx, cy + 4}, {cx, cy - 25}, {cx - 4, cy}, {cx + 17, cy}}, {{cx + 21, cy}, {cx - 7, cy}}},
        // 0:30: the minute hand from (Cx, Cy - 4) down to (Cx, Cy + 26); the hour hand ends near
        // (Cx + 5, Cy - 17).
        {0, 30, {{cx, cy - 4}, {cx, cy + 25}, {cx + 4, cy - 14}}, {{cx, cy - 8}, {cx + 12, cy}}},
    };
    for (const Case& c : cases) {
        f.pult.GetClock().Hour = c.hour;
        f.pult.GetClock().Minute = c.minute;
        const QImage img = f.Draw();
        for (auto [x, y] : c.ink)
            EXPECT_EQ(test::At(img, x, y), 0u) << int(c.hour) << ":" << int(c.minute) << " at " << x << "," << y;
        for (auto [x, y] : c.clear)
            EXPECT_NE(test::At(img, x, y), 0u) << int(c.hour) << ":" << int(c.minute) << " at " << x << "," << y;
    }
    // The dial's corners stay transparent.
    EXPECT_EQ(test::At(f.Draw(), 20, 10), Back);
}

TEST(InstrumentSprites, ClockIsNotDrawnWhenHiddenOrUnderRepair)
{
    TClockFixture f;
    const QImage blank = test::Canvas(120, 120, Back);
    f.game.ShowClock = false;
    EXPECT_EQ(f.Draw(), blank);
    f.game.ShowClock = true;
    f.pult.GetClock().IncludeFlags(ckRepairing);
    EXPECT_EQ(f.Draw(), blank);
    f.pult.GetClock().ExcludeFlags(ckRepairing);
    EXPECT_NE(f.Draw(), blank);
}

TEST(InstrumentSprites, GrabbedBannerGetsAWhiteFrame)
{
    TBanner banner;
    banner.Color = 0x00FFFF;
    banner.TopLeftColor = 0xFFFFFF;
    banner.BottomRightColor = 0x000000;
    banner.Text1 = "ПОСТ";
    TRaster plate = banner.CreateBitmap();
    const TRaster copy = plate;
    TBannerSprite sprite(std::move(plate), &banner);
    // Later changes of the banner do not show in the sprite made before them.
    banner.Color = 0x0000FF;
    QImage img = test::Canvas(200, 80, Back);
    sprite.Draw(img, 100, 40, 0);
    EXPECT_EQ(test::At(img, 99, 50), Back);
    EXPECT_EQ(test::At(img, 100 + 20, 40 + 8), copy.Pixel(20, 8) & 0xFFFFFF);
    banner.IncludeFlags(bfGrabbed);
    img = test::Canvas(200, 80, Back);
    sprite.Draw(img, 100, 40, 0);
    for (int x = 99; x <= 148; ++x) {
        EXPECT_EQ(test::At(img, x, 39), 0xFFFFFFu) << x;
        EXPECT_EQ(test::At(img, x, 56), 0xFFFFFFu) << x;
    }
    for (int y = 39; y <= 56; ++y) {
        EXPECT_EQ(test::At(img, 99, y), 0xFFFFFFu) << y;
        EXPECT_EQ(test::At(img, 148, y), 0xFFFFFFu) << y;
    }
    EXPECT_EQ(test::At(img, 98, 45), Back);
    EXPECT_EQ(test::At(img, 149, 45), Back);
    EXPECT_EQ(test::At(img, 100, 57), Back);
}

// A board redraws the cells over an instrument only inside the rectangle the sprite says it
// draws in: every pixel each sprite draws, in every state, must lie inside it.
TEST(InstrumentSprites, EachSpriteDrawsOnlyInsideItsExtent)
{
    TClockFixture clock;
    clock.game.ShowClock = true;
    TAmmeter ammeter;
    TStaff object;
    TBanner banner;
    banner.Color = 0x00FFFF;
    banner.Text1 = "ПОСТ";
    TAmmeterSprite needle(&ammeter);
    TCounterSprite counter(&object, hv::LoadResourceBitmap(QStringLiteral("COUNTERDIGITS")));
    TStaffSprite staff(&object, hv::LoadTransparentBitmap(QStringLiteral("KEYSTAFF")));
    TBannerSprite plate(banner.CreateBitmap(), &banner);
    struct Case {
        const char* what;
        TSpriteProducer* sprite;
        std::function<void(int)> state;   // the n-th state to draw in
        int states;
    };
    const Case cases[] = {
        {"ammeter", &needle, [&](int n) { ammeter.Current = static_cast<uint8_t>(n); }, 7},
        {"counter", &counter, [&](int n) {
             object.Counter = n * 111;
             object.CounterLit = n % 2 == 1;
         }, 10},
        {"staff", &staff, [](int) {}, 1},
        {"clock", &clock.sprite, [&](int n) {
             clock.pult.GetClock().Hour = static_cast<uint8_t>(n % 12);
             clock.pult.GetClock().Minute = static_cast<uint8_t>((n * 7) % 60);
         }, 60},
        {"banner", &plate, [&](int n) {
             if (n == 1)
                 banner.IncludeFlags(bfGrabbed);
         }, 2},
    };
    for (const Case& c : cases) {
        TCellRect extent;
        ASSERT_TRUE(c.sprite->Extent(60, 50, extent)) << c.what;
        for (int n = 0; n < c.states; ++n) {
            c.state(n);
            QImage img = test::Canvas(200, 200, Back);
            c.sprite->Draw(img, 60, 50, 0);
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (test::At(img, x, y) != Back) {
                        ++drawn;
                        EXPECT_TRUE(x >= extent.Left && x < extent.Right && y >= extent.Top && y < extent.Bottom)
                            << c.what << " state " << n << " draws at (" << x << ", " << y << ")";
                    }
            EXPECT_GT(drawn, 0) << c.what << " state " << n;
        }
    }
}

TEST(InstrumentSprites, MovementsOfInstrumentsNeverFinish)
{
    TCellGameBoard board;
    TCellLayer* layer = board.Layers().Add();
    TAmmeter ammeter;
    auto* m = new TSpriteMovement(layer, std::make_unique<TAmmeterSprite>(&ammeter),
                                  std::make_unique<TAmmeterCoordProducer>(&ammeter));
    EXPECT_TRUE(m->IsEndless());
    QImage img = test::Canvas(64, 64, Back);
    for (int t = 0; t < 50; ++t)
        EXPECT_FALSE(m->Step(img, t));
    EXPECT_EQ(layer->MovementCount(), 1);
}

// The demo station's ammeters, drawn as the panel draws them: the cells' static layer under the
// four board layers, the needle on layer 1. The needle reaches three rows below its one-cell dial,
// so the instrument must hold its foot: at every position the needle's pixels fall only on the
// instrument's own art, never on the bare panel beside or below it.
TEST(InstrumentSprites, TheDemoAmmeterNeedleStaysOnItsInstrument)
{
    const auto doc = hv::ParseXmlText(hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml"));
    const TXmlNode& pult = doc->Root()->RequiredNode("Pult");
    auto bank = hv::LoadPultBank();
    int checked = 0;
    for (const TXmlNode* ec : pult.RequiredNode("ECs").ChildElements()) {
        if (ec->ReadAttributeInteger("ECType", -1) != 0)   // only the station's own posts show one
            continue;
        const TXmlNode& node = ec->RequiredNode("Ammeter");
        TAmmeter ammeter;
        ammeter.X = static_cast<int16_t>(node.ReadAttributeInteger("X"));
        ammeter.Y = static_cast<int16_t>(node.ReadAttributeInteger("Y"));
        // A window of cells around the instrument: a column left, two right, a row above, two below.
        const int left = ammeter.X - 1, top = ammeter.Y - 1, cols = 5, rows = 4;
        auto draw = [&](int current) {
            TCellGameBoard board;
            board.SetCellWidth(PultCellPixels);
            board.SetCellHeight(PultCellPixels);
            board.SetColCnt(cols);
            board.SetRowCnt(rows);
            board.SetBackColor(Back);
            board.SetTopLeftColor(hv::NoColor);
            board.SetBottomRightColor(hv::NoColor);
            for (int i = 0; i < 5; ++i)
                board.Layers().Add()->SetBank(bank.get());
            for (const TXmlNode* cell : pult.RequiredNode("Cells").ChildElements()) {
                const int c = static_cast<int>(cell->ReadAttributeInteger("X")) - left;
                const int r = static_cast<int>(cell->ReadAttributeInteger("Y")) - top;
                if (c < 0 || c >= cols || r < 0 || r >= rows)
                    continue;
                for (const TXmlNode* l : cell->RequiredNode("SubBlockLayers").ChildElements()) {
                    const int64_t id = l->ReadAttributeInteger("ID");
                    // The static layer 4 lies under everything; layers 0 to 3 follow it.
                    TGameCell* g = board.Layers()[id == 4 ? 0 : static_cast<int>(id) + 1]->GetCell(c, r);
                    g->SetState(static_cast<int32_t>(l->ReadAttributeInteger("SubBlock")));
                    g->SetPhase(l->ReadAttributeInteger("Phase"));
                }
            }
            TAmmeter shifted;
            shifted.X = 1;
            shifted.Y = 1;
            shifted.Current = static_cast<uint8_t>(current < 0 ? 0 : current);
            if (current >= 0)
                new TSpriteMovement(board.Layers()[2], std::make_unique<TAmmeterSprite>(&shifted),
                                    std::make_unique<TAmmeterCoordProducer>(&shifted));
            board.SetAnimated(true);   // movements are stepped only in a running frame
            board.ComposeFrame();
            board.SetAnimated(false);
            return board.FrameBitmap().copy();
        };
        const QImage bare = draw(-1);
        for (int current = 0; current <= 6; ++current) {
            const QImage withNeedle = draw(current);
            int needle = 0;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width(); ++x) {
                    if (test::At(withNeedle, x, y) == test::At(bare, x, y))
                        continue;
                    ++needle;
                    EXPECT_NE(test::At(bare, x, y), Back)
                        << "needle at " << current << " on the bare panel at (" << x << ", " << y << ")";
                }
            EXPECT_GT(needle, 3) << "position " << current;   // where it does not lie on black marks
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1);
}

}  // namespace
