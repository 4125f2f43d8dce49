/*
 * Checks the flag, XML, counter and text behaviour of interlocking objects through a minimal
 * concrete subclass, then point clamping and packing, and the game context's random times and
 * global reference. XML tests parse a text fragment or save into a fresh document and compare
 * fields and attributes. Tests whose text depends on the debug switch or the clock link the object
 * to a game through a pult. Every test builds its own objects, but the current-game reference is
 * shared state that contexts change as they are created and destroyed.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "model/GameContext.h"
#include "model/Logic.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace {

// The smallest concrete interlocking object, to exercise the shared base.
class TProbe : public TECObject {
public:
    // The two forms differ so that later tests can tell which was requested: the hint title uses
    // the pair form, the info lines the single one.
    std::string GetTypeName(bool pairForm) const override { return pairForm ? "Пара" : "Проба"; }
    void Step() override {}
};

// The caller's pointer owns the tree, so the returned reference lasts only while that document is
// held. Reusing the pointer for a second parse frees the first tree. The text must contain a root
// element.
TXmlNode& Element(std::unique_ptr<TNativeXml>& doc, const char* text)
{
    doc = hv::ParseXmlText(text);
    return *doc->Root();
}

}  // namespace

TEST(FlaggedObject, FreshObjectIsInvalidUntilItHasAnID)
{
    TProbe o;
    std::string message;
    EXPECT_EQ(o.ID, -1);
    EXPECT_EQ(o.Flags, 0u);
    EXPECT_FALSE(o.Validate(message));
    EXPECT_EQ(message, "ID=-1");
    // Zero is already a valid ID. The message still holds the earlier failure here, so the check
    // also proves that success empties it.
    o.ID = 0;
    EXPECT_TRUE(o.Validate(message));
    EXPECT_TRUE(message.empty());
}

TEST(FlaggedObject, FlagOperations)
{
    TProbe o;
    o.Flags = 0x01;
    // Each bit flips separately: 0x01 toggled with 0x11 leaves 0x10 and returns true, while 0x11
    // toggled with 0x11 leaves nothing and returns false.
    EXPECT_TRUE(o.ToggleFlags(0x11));
    EXPECT_EQ(o.Flags, 0x10u);
    o.Flags = 0x11;
    EXPECT_FALSE(o.ToggleFlags(0x11));
    EXPECT_EQ(o.Flags, 0u);
    // An empty mask has no bit missing, yet no bit that could match.
    EXPECT_TRUE(o.HasAllFlags(0));
    EXPECT_FALSE(o.HasAnyFlag(0));
    o.IncludeFlags(0x6);
    o.ExcludeFlags(0x2);
    EXPECT_EQ(o.Flags, 0x4u);
}

TEST(FlaggedObject, FlagsWordRoundTripsAsHexText)
{
    TProbe o;
    o.ID = 3;
    // The top bit is set to show that a value beyond the signed 32-bit range survives the hex
    // text.
    o.Flags = 0x80000001u;
    auto doc = TNativeXml::CreateForSaving("Probe");
    o.SaveToXml(*doc->Root());
    EXPECT_EQ(doc->Root()->ReadAttributeString("Flags"), "$80000001");
    TProbe back;
    back.LoadFromXml(*doc->Root());
    EXPECT_EQ(back.Flags, 0x80000001u);
    EXPECT_EQ(back.ID, 3);
}

TEST(ECObject, ElementWithoutAttributesReadsTheDefaults)
{
    std::unique_ptr<TNativeXml> doc;
    TProbe o;
    // A non-empty name beforehand shows that loading overwrites the field even when the attribute
    // is absent.
    o.Name = "x";
    o.LoadFromXml(Element(doc, "<Probe/>"));
    EXPECT_EQ(o.ID, -1);
    EXPECT_EQ(o.Flags, 0u);
    EXPECT_EQ(o.EC, -1);
    EXPECT_EQ(o.Counter, -1);
    EXPECT_EQ(o.CounterX, -1);
    EXPECT_EQ(o.CounterY, -1);
    EXPECT_EQ(o.Name, "");
}

TEST(ECObject, WritesEveryAttributeInOrderAndKeepsLowBits)
{
    std::unique_ptr<TNativeXml> doc;
    TProbe o;
    // 65537 keeps the low 16 bits in a 16-bit field.
    o.LoadFromXml(Element(doc, R"(<Probe ID="65537" EC="2" Name="Ч1" Counter="7" CounterX="x" CounterY="4"/>)"));
    EXPECT_EQ(o.ID, 1);
    EXPECT_EQ(o.EC, 2);
    EXPECT_EQ(o.Counter, 7);
    EXPECT_EQ(o.CounterX, -1);   // unreadable text takes the default
    EXPECT_EQ(o.CounterY, 4);
    auto out = TNativeXml::CreateForSaving("Probe");
    o.SaveToXml(*out->Root());
    const TXmlNode& e = *out->Root();
    const char* order[] = {"Flags", "ID", "Name", "EC", "Counter", "CounterX", "CounterY"};
    // A fatal check, because the loop below indexes seven nodes. Flags is among them although the
    // input had none.
    ASSERT_EQ(e.DirectNodeCount, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(e.Nodes(static_cast<size_t>(i))->Name(), order[i]);
}

TEST(ECObject, CounterButtonCountsCompletedPresses)
{
    TProbe o;
    o.CounterButtonDown();
    EXPECT_TRUE(o.CounterLit);
    o.CounterButtonUp();
    EXPECT_FALSE(o.CounterLit);
    // The count starts at -1, so it stays one below the number of presses: two presses give 1.
    EXPECT_EQ(o.Counter, 0);   // -1 becomes 0
    o.CounterButtonDown();
    o.CounterButtonUp();
    EXPECT_EQ(o.Counter, 1);
}

TEST(ECObject, HintTitleShowsTheFlagWordInDebugMode)
{
    TGameContext game;
    TPult pult{game};
    TProbe o;
    o.SetPult(&pult);
    o.Flags = 0xAB;
    EXPECT_EQ(o.GetHintTitle(), "Пара");
    game.ShowDebugInfo = true;
    EXPECT_EQ(o.GetHintTitle(), "[000000AB]\rПара");
}

TEST(ECObject, InfoLinesStartWithTimeKindAndName)
{
    TGameContext game;
    // The half-day fraction is noon, hence 12:00:00 below.
    game.CurrentDateTime = 40909.5;
    TPult pult{game};
    TProbe o;
    o.SetPult(&pult);
    o.Name = "1П";
    // The old entry must vanish, since filling replaces the list instead of appending.
    TStringList lines{"old"};
    o.FillInfo(lines, false);
    EXPECT_EQ(lines, (TStringList{"Проба 1П"}));
    o.FillInfo(lines, true);
    EXPECT_EQ(lines, (TStringList{"Актуальность на 12:00:00", "Проба 1П"}));
}

TEST(PointedObject, ClampMoveAndSetPosition)
{
    struct Case {
        int16_t x, y, wantX, wantY;
    };
    for (const Case& c : {Case{12, -3, 10, 0}, Case{4, 4, 4, 4}, Case{-1, 9, 0, 5}}) {
        TPointedObject p;
        p.X = c.x;
        p.Y = c.y;
        p.ClampPosition(0, 0, 10, 5);
        EXPECT_EQ(p.X, c.wantX);
        EXPECT_EQ(p.Y, c.wantY);
    }
    TPointedObject p;
    // The low word holds X and the high word Y, both signed: 0xFFFE is -2 and 0x0003 is 3.
    p.SetPosition(0x0003FFFEu);
    EXPECT_EQ(p.X, -2);
    EXPECT_EQ(p.Y, 3);
    p.X = 32767;
    p.MoveBy(1, -4);   // 16-bit arithmetic wraps
    EXPECT_EQ(p.X, -32768);
    EXPECT_EQ(p.Y, -1);
}

TEST(GameContext, RandomIncSecondDrawsFromLeastUpToBoundMinusOne)
{
    TGameContext game;
    hv::TRandomSource seeded(7);
    game.SetRandomSource(&seeded);
    game.CurrentDateTime = 40909.0;
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        // Times are counted in days, so the difference is scaled by 86400, and rounding removes
        // floating-point error.
        const double s = std::round((game.RandomIncSecond(5, 8) - 40909.0) * 86400.0);
        // These bounds must be fatal, as the value minus 5 indexes a three-element array.
        ASSERT_GE(s, 5);
        ASSERT_LE(s, 7);
        seen[static_cast<int>(s) - 5] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // Equal bounds leave no range to draw from and give exactly that offset.
    EXPECT_DOUBLE_EQ(game.RandomIncSecond(5, 5), game.IncSecond(5));
    for (int i = 0; i < 50; ++i) {
        // Swapped bounds act as the same range, so 8 stays excluded.
        const double s = std::round((game.RandomIncSecond(8, 5) - 40909.0) * 86400.0);
        EXPECT_GE(s, 5);
        EXPECT_LE(s, 7);
    }
}

TEST(GameContext, GlobalReferenceFollowsTheNewestGame)
{
    // Holds only if no context from an earlier test is still alive.
    EXPECT_FALSE(HasGame());
    Game().ShowClock = false;   // the fallback answers while no game is open
    {
        TGameContext game;
        EXPECT_EQ(&Game(), &game);
    }
    EXPECT_FALSE(HasGame());
}

TEST(GameContext, AThrownAwayNewerGameLeavesTheOpenOneCurrent)
{
    TGameContext open;
    {
        auto replacement = std::make_unique<TGameContext>();
        EXPECT_EQ(&Game(), replacement.get());
    }   // its load failed: it is destroyed, the open game stays
    EXPECT_EQ(&Game(), &open);
    auto older = std::make_unique<TGameContext>();
    TGameContext* const olderPtr = older.get();
    TGameContext newer;
    // Destroying a context that is not the current one must leave the reference on the newest.
    older.reset();   // the game it replaced is closed after the new one opened
    EXPECT_EQ(&Game(), &newer);
    EXPECT_NE(&Game(), olderPtr);
}
