/*
 * Drives a level crossing through a small pult loaded from inline XML, using game time that the
 * tests set by hand. A notice or a Close call arms ActivationDateTime, and a later pult.Step()
 * turns that into crClosed once the moment has passed. Approach marks, occupied sections and
 * officer or keeper flags hold the crossing shut, and the clearing calls open it when no hold is
 * left. Time moves only when a test writes game.CurrentDateTime, so each closing check needs a
 * step first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/Crossing.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Section.h"
#include "xml/XmlText.h"

namespace {

// Game time counts in days, so one second is 1/86400 of a unit.
constexpr double Second = 1.0 / 86400.0;

// A crossing over sections 0 and 1 with a 30 s delay; section 2 lies off the crossing.
class CrossingClosing : public ::testing::Test {
protected:
    // Also called by hand inside a test loop, where loading again has to replace the crossing left
    // by the previous case.
    void SetUp() override
    {
        game.CurrentDateTime = 40909.5;
        auto doc = hv::ParseXmlText(R"(<Pult Width="1" Height="1"><Cells/>
            <Sections><Section ID="0" Name="1П" Crossing="0"/><Section ID="1" Name="2П" Crossing="0"/>
                      <Section ID="2" Name="3П"/></Sections>
            <Signals/><Switches/><ECs/>
            <Crossings><Crossing ID="0" Name="Переезд 12 км" ActivationInterval="30">
              <Sections><Section ID="0"/><Section ID="1"/></Sections></Crossing></Crossings>
            <Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>)");
        pult.LoadFromXml(*doc->Root());
    }

    TCrossing& Crossing() { return *pult.GetCrossing(0); }
    TSection& Section(int i) { return *pult.GetSection(i); }
    // The offset counts from the start, not from the previous call: AdvanceTo(10) then
    // AdvanceTo(29.9) ends at 29.9 s. It makes a single step, however long the jump.
    void AdvanceTo(double secondsAfterStart)
    {
        game.CurrentDateTime = 40909.5 + secondsAfterStart * Second;
        pult.Step();
    }
    bool Closed() { return Crossing().HasAnyFlag(crClosed); }

    // Must stay above pult, which is constructed from it.
    TGameContext game;
    TPult pult{game};
};

}  // namespace

TEST_F(CrossingClosing, NoticeClosesAfterTheIntervalAndLaterNoticesDoNotMoveTheMoment)
{
    Section(0).IncludeFlags(sfOdd | sfTrainRoute);
    // With false the direction comes from the section's flags: sfOdd gives the first mark, sfEven
    // the second. With true the from-track mark is set instead.
    Crossing().ApproachNotified(0, false);
    EXPECT_TRUE(Crossing().GetApproach1(0));
    AdvanceTo(10);
    Section(1).IncludeFlags(sfEven);
    // If this notice armed the closing anew, the moment would move from 30 s to 40 s and the check
    // at 30.1 s would fail.
    Crossing().ApproachNotified(1, false);
    EXPECT_TRUE(Crossing().GetApproach2(1));
    AdvanceTo(29.9);
    EXPECT_FALSE(Closed());
    AdvanceTo(30.1);
    EXPECT_TRUE(Closed());
    // Zero means no closing is pending; the step that closes the crossing resets it.
    EXPECT_EQ(Crossing().ActivationDateTime, 0.0);
}

TEST_F(CrossingClosing, ZeroIntervalClosesOnTheNextLaterTick)
{
    Crossing().ActivationInterval = 0;
    Crossing().ApproachNotified(0, true);
    // The moment equals the current time here, and the comparison is strict.
    pult.Step();   // same game time: not later than the moment
    EXPECT_FALSE(Closed());
    AdvanceTo(0.1);
    EXPECT_TRUE(Closed());
}

TEST_F(CrossingClosing, NoticeWithoutDirectionOrForAForeignSectionArmsButMarksNothing)
{
    struct Case {
        int16_t section;
        uint32_t flags;
    };
    // In order: no direction, both directions at once, a section off the crossing, and two numbers
    // that no section has.
    for (const Case c : {Case{0, 0u}, Case{0, sfOdd | sfEven}, Case{2, sfOdd}, Case{-1, 0u}, Case{99, 0u}}) {
        SetUp();
        // Sections -1 and 99 yield null, so there are no flags to set.
        if (TSection* s = pult.GetSection(c.section))
            s->Flags = c.flags;
        Crossing().IncludeFlags(crManualClosure);
        Crossing().ApproachNotified(c.section, false);
        EXPECT_EQ(Crossing().ApproachCount(), 0) << c.section;
        EXPECT_GT(Crossing().ActivationDateTime, 0.0) << c.section;
        EXPECT_FALSE(Crossing().HasAnyFlag(crManualClosure)) << c.section;
        Crossing().TryOpen();   // nothing holds it: the pending closing is cancelled
        EXPECT_EQ(Crossing().ActivationDateTime, 0.0) << c.section;
    }
}

TEST_F(CrossingClosing, OfficersButtonLatchesAndUnlatches)
{
    // Press: held and armed; release: latched, so clearing everything keeps it closed.
    Crossing().IncludeFlags(crButtonHeld);
    // Close(0) arms the closing without adding a flag of its own; the held button and then the
    // toggled officer flag keep it alive.
    Crossing().Close(0);
    Crossing().ToggleFlags(crClosedByOfficer);
    Crossing().ExcludeFlags(crButtonHeld);
    // Passing true tries to open but leaves a keeper's closure standing. Here the officer flag is
    // on, so the pending closing stays.
    Crossing().ClearKeeperClosure(true);
    AdvanceTo(31);
    EXPECT_TRUE(Closed());
    Crossing().TryOpen();
    EXPECT_TRUE(Closed());
    // Second press and release opens at once.
    Crossing().IncludeFlags(crButtonHeld);
    Crossing().Close(0);
    Crossing().ToggleFlags(crClosedByOfficer);
    Crossing().ExcludeFlags(crButtonHeld);
    Crossing().ClearKeeperClosure(true);
    EXPECT_FALSE(Closed());
}

TEST_F(CrossingClosing, ManualClosureEndsWithTheNextApproach)
{
    Crossing().Close(crManualClosure);
    AdvanceTo(31);
    EXPECT_TRUE(Closed());
    Section(0).IncludeFlags(sfOdd);
    // The notice swaps the manual flag for an approach mark, so clearing that mark is enough to
    // open, with no further step.
    Crossing().ApproachNotified(0, false);
    EXPECT_FALSE(Crossing().HasAnyFlag(crManualClosure));
    Crossing().ApproachCleared(0, false);
    EXPECT_FALSE(Closed());   // no releasing button needed
}

TEST_F(CrossingClosing, OccupiedSectionKeepsItClosedUntilFree)
{
    Crossing().ApproachNotified(0, true);
    AdvanceTo(31);
    // Axles on either section of the crossing hold it, even after the only approach mark is gone.
    Section(1).AxleCount = 4;
    Crossing().ApproachCleared(0, true);
    EXPECT_TRUE(Closed());
    Section(1).AxleCount = 0;
    Crossing().TryOpen();
    EXPECT_FALSE(Closed());
}

TEST_F(CrossingClosing, KeeperClosureHoldsUntilTheKeeperOpens)
{
    Crossing().Close(crClosedByKeeper);
    AdvanceTo(31);
    Crossing().ClearKeeperClosure(true);
    EXPECT_TRUE(Closed());
    Crossing().ClearKeeperClosure(false);
    EXPECT_FALSE(Closed());
    Crossing().ReleaseManualClosure();   // nothing to release: no change
    EXPECT_FALSE(Closed());
}

TEST_F(CrossingClosing, PendingClosingSurvivesASaveAndReload)
{
    Crossing().ApproachNotified(0, true);
    AdvanceTo(5);
    auto doc = TNativeXml::CreateForSaving("Pult");
    pult.SaveToXml(*doc->Root());
    auto text = hv::ToXmlText(*doc);
    TPult reloaded{game};
    reloaded.LoadFromXml(*hv::ParseXmlText(text)->Root());
    // Steps only the reloaded pult. The stored moment is absolute: a wait restarted at the load, 5
    // s in, would end at 35 s and fail the check at 30.1 s.
    game.CurrentDateTime = 40909.5 + 29.9 * Second;
    reloaded.Step();
    EXPECT_FALSE(reloaded.GetCrossing(0)->HasAnyFlag(crClosed));
    EXPECT_TRUE(reloaded.GetCrossing(0)->GetApproachFromTrack(0));
    game.CurrentDateTime = 40909.5 + 30.1 * Second;
    reloaded.Step();
    EXPECT_TRUE(reloaded.GetCrossing(0)->HasAnyFlag(crClosed));
}
