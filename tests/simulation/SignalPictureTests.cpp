#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceStation.h"
#include "model/Crossing.h"
#include "simulation/SignalPicture.h"

namespace {

using hv::BoxItem;
using hv::SpriteItem;
using hv::TPictureItem;
using hv::TPictureItemKind;
using hv::TPictureItems;

TPictureItem Letter(const char* text, int x, int y, uint32_t back, hv::TLetterFont font = hv::TLetterFont::Window)
{
    TPictureItem item;
    item.Kind = TPictureItemKind::Letter;
    item.X = x;
    item.Y = y;
    item.Fill = back;
    item.Text = text;
    item.Font = font;
    return item;
}

const TPictureItem Mast = BoxItem(70, 10, 73, 260, hv::PictureGrey, false);

// The lenses only (sprites), as (sprite, x, y).
std::vector<TPictureItem> Lenses(const TPictureItems& items)
{
    std::vector<TPictureItem> out;
    for (const TPictureItem& item : items)
        if (item.Kind == TPictureItemKind::Sprite)
            out.push_back(item);
    return out;
}

TEST(SignalPicture, MastHeadsStepDownAndThePlateFollows)
{
    struct Case {
        const char* matrix;
        const char* name;
        TPictureItems expected;
    };
    const uint32_t W = hv::PictureWhite;
    const Case cases[] = {
        // A two-lens head, then the indicator box, then the plate below them.
        {"М2У-01", "Ч",
         {Mast, SpriteItem(7, 56, 5), BoxItem(60, 58, 83, 89, hv::PictureGrey, true), BoxItem(64, 98, 79, 113, W, true),
          Letter("Ч", 71, 99, W)}},
        // A one-lens head sits 6 lower; the plate has one box per letter.
        {"М1-2", "Н2",
         {Mast, SpriteItem(6, 62, 11), BoxItem(64, 41, 79, 56, W, true), Letter("Н", 71, 42, W),
          BoxItem(64, 57, 79, 72, W, true), Letter("2", 71, 58, W)}},
        // A horizontal head goes 8 down, a second one right under it 9 up; each takes 8 more.
        {"М44-AB", "",
         {Mast, SpriteItem(9, 51, 13), SpriteItem(9, 51, 30)}},
        {"М5З3-0", "",
         {Mast, SpriteItem(10, 56, 5), SpriteItem(8, 56, 39)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hv::SignalBodyItems(c.matrix, c.name), c.expected) << c.matrix;
}

TEST(SignalPicture, DwarfHeadsStandOnTheirBaseOverAHorizontalPlate)
{
    const uint32_t W = hv::PictureWhite;
    EXPECT_EQ(hv::SignalBodyItems("К23-х01х10", "М1"),
              (TPictureItems{SpriteItem(12, 52, 163), SpriteItem(13, 72, 148), SpriteItem(15, 48, 201),
                             BoxItem(58, 205, 71, 220, W, true), Letter("М", 64, 206, W),
                             BoxItem(72, 205, 85, 220, W, true), Letter("1", 78, 206, W)}));
    EXPECT_EQ(hv::SignalBodyItems("К1-67х", "М"),
              (TPictureItems{SpriteItem(11, 58, 159), SpriteItem(14, 58, 201), BoxItem(65, 205, 78, 220, W, true),
                             Letter("М", 71, 206, W)}));
    EXPECT_EQ(hv::SignalBodyItems("К0-2", ""), (TPictureItems{SpriteItem(10, 56, 169), SpriteItem(14, 58, 201)}));
}

TEST(SignalPicture, LensPlacesOfMastsAndDwarfs)
{
    struct Case {
        const char* matrix;
        std::vector<std::pair<int, int>> places;
    };
    const Case cases[] = {
        {"М3-027", {{66, 15}, {66, 32}, {66, 49}}},
        // "х" keeps its row free; a stripe lamp is three lenses side by side.
        {"М2-хA", {{66, 32}, {53, 32}, {79, 32}}},
        // The dwarf of two heads: the left head's three rows, then the right head's.
        {"К23-х01х10", {{56, 167}, {56, 182}, {76, 167}, {76, 182}}},
        {"К1-0х1", {{66, 152}, {66, 182}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> places;
        for (const TPictureItem& item : Lenses(hv::SignalLampItems(c.matrix, {})))
            places.emplace_back(item.X, item.Y);
        EXPECT_EQ(places, c.places) << c.matrix;
    }
}

TEST(SignalPicture, LensPicturesFollowTheLampsThePhaseAndTheBarrier)
{
    struct Case {
        char32_t code;
        uint32_t flags;
        bool blinkLit;
        bool barrierOn;
        int sprite;
    };
    const uint32_t blinkingYellow = slYellow | slYellowBlinking;
    const Case cases[] = {
        {U'0', slYellow, false, false, hv::ssYellowLens},   // steady: lit in both phases
        {U'0', slYellow, true, false, hv::ssYellowLens},
        {U'0', blinkingYellow, true, false, hv::ssYellowLens},
        {U'0', blinkingYellow, false, false, hv::ssDarkLens},
        {U'0', 0, false, false, hv::ssDarkLens},
        {U'1', slGreen | slGreenBlinking, false, false, hv::ssDarkLens},
        {U'1', slGreen | slGreenBlinking, true, false, hv::ssGreenLens},
        {U'1', slGreen, false, false, hv::ssGreenLens},
        {U'2', slRed, false, false, hv::ssRedLens},
        {U'2', 0, false, false, hv::ssDarkLens},
        // A closed signal before a barred crossing shows red even without its red lamp...
        {U'2', 0, false, true, hv::ssRedLens},
        // ...but not while it is open.
        {U'2', slGreen, false, true, hv::ssDarkLens},
        {U'7', slBlue, false, false, hv::ssBlueLens},
        {U'7', slBlue, false, true, hv::ssDarkLens},
        {U'3', slYellow3, false, false, hv::ssYellowLens},
        {U'4', slGreen4, false, false, hv::ssGreenLens},
        {U'5', slLowerYellow, false, false, hv::ssYellowLens},
        {U'5', slYellow, false, false, hv::ssDarkLens},
        {U'6', slWhite, false, false, hv::ssWhiteLens},
        {U'6', slInvitation, true, false, hv::ssWhiteLens},   // the invitation blinks
        {U'6', slInvitation, false, false, hv::ssDarkLens},
        {U'8', slWhite8, false, false, hv::ssWhiteLens},
        {U'8', slWhite, false, false, hv::ssDarkLens},
        {U'A', slStripeA, false, false, hv::ssGreenLens},
        {U'B', slStripeB, false, false, hv::ssGreenLens},
        {U'B', slStripeA, false, false, hv::ssDarkLens},
        {U'9', 0xFFFF0000u, true, false, hv::ssDarkLens},
        {U'\u0423', 0xFFFF0000u, true, false, hv::ssDarkLens},
    };
    for (const Case& c : cases) {
        hv::TSignalLampState state;
        state.Flags = c.flags;
        state.BlinkLit = c.blinkLit;
        state.BarrierOn = c.barrierOn;
        EXPECT_EQ(hv::LensSprite(c.code, state), c.sprite)
            << static_cast<uint32_t>(c.code) << " flags " << std::hex << c.flags << " lit " << c.blinkLit
            << " barrier " << c.barrierOn;
    }
}

TEST(SignalPicture, RouteIndicatorWindowComesBeforeItsLetter)
{
    hv::TSignalLampState state;
    state.Flags = slGreen;
    state.RouteLetter = "Б";
    const TPictureItems open = hv::SignalLampItems("М2У-01", state);
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open[2], BoxItem(62, 60, 81, 87, hv::PictureBlack, true));
    EXPECT_EQ(open[3], Letter("Б", 71, 60, hv::PictureBlack, hv::TLetterFont::Indicator));
    state.RouteLetter.clear();
    const TPictureItems closed = hv::SignalLampItems("М2У-01", state);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[2], open[2]);
    // Every head above the indicator moves it down by 17 for each of its lens places and one more.
    EXPECT_EQ(hv::ReadSignalMatrix("М32У-0").IndicatorY, 9 + 17 * 4 + 17 * 3);
}

TEST(SignalPicture, LampStateOfASignalOnThePanel)
{
    refstation::TReferenceGame station;
    TSignal& ch = station.Signal(0);
    TSignal& n = station.Signal(1);
    EXPECT_EQ(hv::SignalLampState(ch, station.Panel()).RouteLetter, "");
    // Open on its locked route, whose pointer starts with the letter shown.
    ch.RouteLocked = 0;
    ch.IncludeFlags(slGreen);
    EXPECT_EQ(hv::SignalLampState(ch, station.Panel()).RouteLetter, "Б");
    ch.ExcludeFlags(slGreen);
    EXPECT_EQ(hv::SignalLampState(ch, station.Panel()).RouteLetter, "");
    // The second route has no pointer; a locked route the table lacks shows nothing either.
    ch.IncludeFlags(slGreen);
    ch.RouteLocked = 1;
    EXPECT_EQ(hv::SignalLampState(ch, station.Panel()).RouteLetter, "");
    ch.RouteLocked = 7;
    EXPECT_EQ(hv::SignalLampState(ch, station.Panel()).RouteLetter, "");

    EXPECT_FALSE(hv::SignalLampState(n, station.Panel()).BarrierOn);
    station.Crossing(0).IncludeFlags(crBarrierOn);
    EXPECT_TRUE(hv::SignalLampState(n, station.Panel()).BarrierOn);
    EXPECT_FALSE(hv::SignalLampState(ch, station.Panel()).BarrierOn);   // no crossing of its own
    n.Crossing = 5;   // a crossing the panel lacks
    EXPECT_FALSE(hv::SignalLampState(n, station.Panel()).BarrierOn);

    EXPECT_FALSE(hv::SignalLampState(n, station.Panel()).BlinkLit);
    station.Panel().IncludeFlags(pfBlinkPhase);
    EXPECT_TRUE(hv::SignalLampState(n, station.Panel()).BlinkLit);
    EXPECT_EQ(hv::SignalLampState(n, station.Panel()).Flags, n.Flags);
}

// A Matrix out of form is drawn up to its first fault: heads, then the plate and the lamps, then
// the route indicator.
TEST(SignalPicture, MalformedMatricesDrawUpToTheirFirstFault)
{
    struct Case {
        const char* matrix;
        hv::TSignalMatrix::TKind kind;
        std::u32string heads;
        bool sound;
        std::u32string codes;
        bool indicator;
    };
    using M = hv::TSignalMatrix;
    const Case cases[] = {
        {"", M::mkNone, U"", false, U"", false},
        {"Z2-0", M::mkNone, U"", false, U"", false},
        {"м2-0", M::mkNone, U"", false, U"", false},            // lower case is another letter
        {"М2", M::mkMast, U"2", false, U"", false},             // no "-": the heads, nothing more
        {"М2У", M::mkMast, U"2У", false, U"", false},
        {"М2-", M::mkMast, U"2", true, U"", false},
        {"МУ2-01", M::mkMast, U"У2", true, U"01", false},       // indicator right after the kind
        {"М2xУ-01", M::mkMast, U"2xУ", true, U"01", false},     // a non-digit before the indicator
        {"М2-0У", M::mkMast, U"2", true, U"0У", false},          // "У" among the codes only
        {"М2У-0-1", M::mkMast, U"2У", true, U"0-1", true},
        {"К", M::mkDwarf, U"", false, U"", false},
        {"К-01", M::mkDwarf, U"", false, U"", false},
        {"К2", M::mkDwarf, U"2", false, U"", false},
        {"К5-0", M::mkDwarf, U"", false, U"", false},           // no dwarf head of that digit
        {"КУ-0", M::mkDwarf, U"", false, U"", false},
        {"К2Z-012", M::mkDwarf, U"2", false, U"", false},       // the left head only
        {"К234-012", M::mkDwarf, U"23", false, U"", false},     // three heads
        {"К2-0123", M::mkDwarf, U"2", true, U"012", false},      // a code past the head's three
        {"К23-0123456", M::mkDwarf, U"23", true, U"012345", false},
        {"К23У-0", M::mkDwarf, U"23", false, U"", false},
        {"\xD0", M::mkNone, U"", false, U"", false},            // a broken byte
        {"М\xD0-0", M::mkMast, U"\uFFFD", true, U"0", false},
    };
    for (const Case& c : cases) {
        const hv::TSignalMatrix m = hv::ReadSignalMatrix(c.matrix);
        EXPECT_EQ(m.Kind, c.kind) << c.matrix;
        EXPECT_TRUE(m.Heads == c.heads) << c.matrix;
        EXPECT_EQ(m.HeadsSound, c.sound) << c.matrix;
        EXPECT_TRUE(m.Codes == c.codes) << c.matrix;
        EXPECT_EQ(m.HasIndicator, c.indicator) << c.matrix;
    }
    // What follows a fault is not drawn: no plate and no lenses after a mast without "-"...
    EXPECT_EQ(hv::SignalBodyItems("М2", "Н"), (TPictureItems{Mast, SpriteItem(7, 56, 5)}));
    EXPECT_TRUE(hv::SignalLampItems("М2", {}).empty());
    // ...only the left one of two dwarf heads, on no base...
    EXPECT_EQ(hv::SignalBodyItems("К2Z-012", "М"), (TPictureItems{SpriteItem(12, 52, 163)}));
    // ...and the lenses of a sound head without the indicator that cannot be placed.
    EXPECT_EQ(Lenses(hv::SignalLampItems("МУ2-01", {})).size(), 2u);
    EXPECT_EQ(hv::SignalLampItems("МУ2-01", {}).size(), 2u);
    EXPECT_TRUE(hv::SignalBodyItems("", "Н").empty());
}

// Random texts of the Matrix's own characters and some others: every item stays a known picture
// in or near the picture, and nothing grows with the length of the text.
TEST(SignalPicture, RandomMatricesGiveBoundedPictures)
{
    const std::vector<std::string> alphabet = {"М", "К", "У", "х", "-", "0", "1", "2", "3", "4", "5",
                                               "6", "7", "8", "9", "A", "B", "Z", " ", "\xFF", "\xD0"};
    std::mt19937 random(2024);
    hv::TSignalLampState state;
    for (int round = 0; round < 3000; ++round) {
        std::string matrix = random() % 2 ? "М" : "К";
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            matrix += alphabet[random() % alphabet.size()];
        state.Flags = static_cast<uint32_t>(random());
        state.BlinkLit = random() % 2;
        state.BarrierOn = random() % 2;
        state.RouteLetter = random() % 2 ? "Б" : "";
        for (const TPictureItems& items : {hv::SignalBodyItems(matrix, "Ч1"), hv::SignalLampItems(matrix, state)}) {
            EXPECT_LE(items.size(), 60u) << matrix;
            for (const TPictureItem& item : items) {
                if (item.Kind == TPictureItemKind::Sprite) {
                    ASSERT_GE(item.Sprite, 0) << matrix;
                    ASSERT_LE(item.Sprite, hv::ssDoubleDwarfBase) << matrix;
                }
                EXPECT_GE(item.X, 0) << matrix;
                EXPECT_LT(item.X, hv::SignalPictureWidth) << matrix;
                EXPECT_LT(item.Y, hv::SignalPictureHeight) << matrix;
            }
        }
    }
    // A text far longer than the picture gives no more items than the picture can show.
    const std::string huge = "М" + std::string(100000, '2') + "-" + std::string(100000, '0');
    EXPECT_LT(hv::SignalBodyItems(huge, std::string(100000, 'N')).size(), 40u);
    EXPECT_LT(hv::SignalLampItems(huge, state).size(), 40u);
    EXPECT_LT(hv::SignalBodyItems("К1-0", std::string(100000, 'N')).size(), 40u);
}

TEST(SignalPicture, SwitchPointsPictureByTheirPosition)
{
    EXPECT_EQ(hv::SwitchBaseItems(), (TPictureItems{SpriteItem(16, 0, 0), SpriteItem(17, 0, 138)}));
    const std::pair<TPointsPosition, int> cases[] = {{ppPlus, 18}, {ppMiddle, 19}, {ppMinus, 20}};
    for (const auto& [position, sprite] : cases)
        EXPECT_EQ(hv::SwitchPositionItems(position), TPictureItems{SpriteItem(sprite, 0, 52)}) << int(position);
}

}  // namespace
