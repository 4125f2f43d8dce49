/*
 * Checks how a switch is read from XML, written back and asked about its state. A test typically
 * loads a fragment with LoadText, looks at the fields and compares the text from Saved with the
 * Canonical form of the input. The lock test sets flags directly and needs no XML. The crossover
 * names need a loaded panel as well, because a switch holds only its partner's number and the
 * partner object is found among the panel's switches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/Switch.h"
#include "xml/XmlText.h"

#include "XmlFixture.h"

namespace {

// A crossover member moving to minus for a route being prepared, its key at minus, with a
// running motor timer and an armed auto return, a trap switch it protects and both oversized
// joints (one released by either of two switches, the other by one).
constexpr std::string_view MovingSwitch = R"(
<Switch Flags="$00848182" ID="3" Name="5" EC="0" Counter="21" CounterX="10" CounterY="4"
  TrackNode="12" Paired="4" Section="7" ControlledState="4" TimeToSwitching="40909.5000347222"
  TimeToAutoReturn="40909.5006944444" PlusText="на 3 путь" MinusText="на 5 путь">
  <TrapSwitch SwitchID="6" NeededState="1"/>
  <PlusOversizedJoint Flags="$00000000" ID="0" OversizedSection="8">
    <Switch1 SwitchID="2" NeededState="0"/>
    <Switch2 SwitchID="9" NeededState="1"/>
  </PlusOversizedJoint>
  <MinusOversizedJoint Flags="$00000000" ID="1" OversizedSection="11">
    <Switch1 SwitchID="1" NeededState="1"/>
  </MinusOversizedJoint>
</Switch>)";

// A panel with only what the crossover tests need: a pair, a single switch, and a switch whose
// partner lies outside the list.
constexpr std::string_view SwitchPanel = R"(
<Pult>
  <Cells/><Sections/><Signals/>
  <Switches>
    <Switch ID="0" Name="1" Paired="1"/>
    <Switch ID="1" Name="3" Paired="0"/>
    <Switch ID="2" Name="7"/>
    <Switch ID="3" Name="9" Paired="40"/>
  </Switches>
  <ECs/><Crossings/><Joints/><Labels/><Banners/><Diesel/><Clock/>
</Pult>)";

}  // namespace

TEST(Switch, WritesBackEveryValueWithTrapAndJoints)
{
    TSwitch sw;
    LoadText(sw, MovingSwitch);
    // The six constants together make up $00848182, which has exactly six bits set. Comparing the
    // whole word also catches a stray extra bit, which testing the flags one by one would miss.
    EXPECT_EQ(sw.Flags, swCommandMinus | swKeyMinus | swAutoReturnPlus | swNeedMinus | swTrapProtection | swMotorOn);
    EXPECT_EQ(sw.ID, 3);
    EXPECT_EQ(sw.Name, "5");
    EXPECT_EQ(sw.TrackNode, 12);
    EXPECT_EQ(sw.Paired, 4);
    EXPECT_EQ(sw.Section, 7);
    EXPECT_EQ(sw.ControlledState, csMovingMinus);
    // Fifteen digits keep a moment to well under a millisecond.
    EXPECT_NEAR(sw.TimeToSwitching, 40909.5 + 3.0 / 86400, 1e-9);
    // Moments count in days, so a minute is 60 / 86400 = 0.000694444, and the tolerance of 1e-9
    // day is roughly 0.09 ms.
    EXPECT_NEAR(sw.TimeToAutoReturn, 40909.5 + 60.0 / 86400, 1e-9);
    EXPECT_EQ(sw.PlusText, "на 3 путь");
    EXPECT_EQ(sw.MinusText, "на 5 путь");
    // ASSERT stops the test here, since the next lines follow the pointer and would crash on a
    // switch without a trap switch.
    ASSERT_TRUE(sw.HasTrapSwitch());
    EXPECT_EQ(sw.TrapSwitch->SwitchID, 6);
    EXPECT_EQ(sw.TrapSwitch->NeededState, csMinus);
    ASSERT_TRUE(sw.HasPlusOversizedJoint());
    EXPECT_EQ(sw.PlusOversizedJoint->ID, 0);
    EXPECT_EQ(sw.PlusOversizedJoint->OversizedSection, 8);
    ASSERT_NE(sw.PlusOversizedJoint->Switch1, nullptr);
    ASSERT_NE(sw.PlusOversizedJoint->Switch2, nullptr);
    EXPECT_EQ(sw.PlusOversizedJoint->Switch2->SwitchID, 9);
    EXPECT_EQ(sw.PlusOversizedJoint->Switch2->NeededState, csMinus);
    ASSERT_TRUE(sw.HasMinusOversizedJoint());
    EXPECT_EQ(sw.MinusOversizedJoint->OversizedSection, 11);
    // The minus joint has only a Switch1 element, so its second condition stays null instead of
    // becoming an object with default values.
    EXPECT_EQ(sw.MinusOversizedJoint->Switch2, nullptr);

    const std::string first = Saved(sw, "Switch");
    // Equal text also covers the attributes not looked at above, such as Counter and CounterX.
    EXPECT_EQ(first, Canonical(MovingSwitch));
    TSwitch again;
    LoadText(again, first);
    // A second pass over the writer's own output must change nothing, so repeated saving cannot
    // make values drift.
    EXPECT_EQ(Saved(again, "Switch"), first);
}

TEST(Switch, OwnedObjectsAreWrittenOnlyWhenPresent)
{
    // Children in another order still find their owners by name.
    TSwitch sw;
    // The minus joint stands before the trap switch here, the reverse of the order in which they
    // are saved.
    LoadText(sw, R"(<Switch><MinusOversizedJoint OversizedSection="2"/><TrapSwitch SwitchID="1"/></Switch>)");
    EXPECT_TRUE(sw.HasTrapSwitch());
    EXPECT_FALSE(sw.HasPlusOversizedJoint());
    ASSERT_TRUE(sw.HasMinusOversizedJoint());
    // A joint element without children still creates the joint, only with no releasing switches.
    EXPECT_EQ(sw.MinusOversizedJoint->Switch1, nullptr);
    EXPECT_EQ(sw.MinusOversizedJoint->Switch2, nullptr);

    const std::string text = Saved(sw, "Switch");
    EXPECT_EQ(text.find("PlusOversizedJoint"), std::string::npos) << text;
    // Searching the whole text is enough, because neither the trap switch nor a joint without
    // conditions may produce a Switch1 element.
    EXPECT_EQ(text.find("Switch1"), std::string::npos) << text;
    // The writer's order: trap switch before the joints.
    EXPECT_LT(text.find("<TrapSwitch"), text.find("<MinusOversizedJoint")) << text;

    // A reload drops owned objects its element no longer has.
    LoadText(sw, "<Switch/>");
    EXPECT_FALSE(sw.HasTrapSwitch());
    EXPECT_FALSE(sw.HasMinusOversizedJoint());
}

TEST(Switch, ElementsWithoutAttributesReadTheDefaults)
{
    TSwitch sw;
    LoadText(sw, "<Switch><TrapSwitch/><PlusOversizedJoint><Switch1/></PlusOversizedJoint></Switch>");
    // Defaults differ by field: ID, Paired and Section start at -1 for none, while TrackNode and
    // the SwitchID of a condition start at 0.
    EXPECT_EQ(sw.ID, -1);
    EXPECT_EQ(sw.Flags, 0u);
    EXPECT_EQ(sw.TrackNode, 0);
    EXPECT_EQ(sw.Paired, -1);
    EXPECT_FALSE(sw.IsPaired());
    EXPECT_EQ(sw.Section, -1);
    EXPECT_EQ(sw.ControlledState, csPlus);
    EXPECT_EQ(sw.TimeToSwitching, 0.0);
    EXPECT_EQ(sw.TimeToAutoReturn, 0.0);
    EXPECT_EQ(sw.PlusText, "");
    EXPECT_EQ(sw.MinusText, "");
    ASSERT_TRUE(sw.HasTrapSwitch());
    EXPECT_EQ(sw.TrapSwitch->SwitchID, 0);
    EXPECT_EQ(sw.TrapSwitch->NeededState, csPlus);
    ASSERT_TRUE(sw.HasPlusOversizedJoint());
    EXPECT_EQ(sw.PlusOversizedJoint->ID, -1);
    EXPECT_EQ(sw.PlusOversizedJoint->OversizedSection, 0);
    ASSERT_NE(sw.PlusOversizedJoint->Switch1, nullptr);
    EXPECT_EQ(sw.PlusOversizedJoint->Switch1->SwitchID, 0);

    // The saved text shows the defaults of EC, Counter, CounterX and CounterY too. The absent
    // minus joint and Switch2 must not appear in it.
    EXPECT_EQ(Saved(sw, "Switch"), Canonical(R"(<Switch Flags="$00000000" ID="-1" Name="" EC="-1"
        Counter="-1" CounterX="-1" CounterY="-1" TrackNode="0" Paired="-1" Section="-1"
        ControlledState="0" TimeToSwitching="0" TimeToAutoReturn="0" PlusText="" MinusText="">
        <TrapSwitch SwitchID="0" NeededState="0"/>
        <PlusOversizedJoint Flags="$00000000" ID="-1" OversizedSection="0">
          <Switch1 SwitchID="0" NeededState="0"/>
        </PlusOversizedJoint></Switch>)"));
}

// Two policies meet here: an unreadable integer quietly takes its default, while an unreadable
// moment makes the whole load throw.
TEST(Switch, BadNumbersTakeDefaultsAndBadMomentsFailTheLoad)
{
    TSwitch sw;
    LoadText(sw, R"(<Switch Paired="one" Section="$FFFF" ControlledState="259" TrackNode="x">
        <TrapSwitch SwitchID="65539" NeededState="no"/></Switch>)");
    EXPECT_EQ(sw.Paired, -1);
    // As a 16-bit number $FFFF is -1, the same value as the default.
    EXPECT_EQ(sw.Section, -1);
    EXPECT_EQ(sw.ControlledState, csMovingPlus);   // the low byte of 259
    EXPECT_EQ(sw.TrackNode, 0);
    // The number is cut to 16 bits: 65539 - 65536 = 3.
    EXPECT_EQ(sw.TrapSwitch->SwitchID, 3);
    EXPECT_EQ(sw.TrapSwitch->NeededState, csPlus);

    // The whole attribute must be a number with a decimal point: a trailing unit and a decimal
    // comma are both refused.
    for (const char* text : {R"(<Switch TimeToSwitching="3 s"/>)", R"(<Switch TimeToAutoReturn="1,25"/>)"}) {
        TSwitch broken;
        EXPECT_THROW(LoadText(broken, text), ELoadError) << text;
    }
}

TEST(Switch, LockedByAnyLockAndCappedOnlyByTheRedCap)
{
    // Lock and red cap are independent answers, so each row states both. swProtective locks while
    // the similar sounding swTrapProtection does not, and a red cap alone leaves the switch
    // unlocked.
    struct Case {
        uint32_t flags;
        bool locked;
        bool redCap;
    } const cases[] = {
        {0, false, false},
        {swRouteLocked, true, false},
        {swOddFlankLock, true, false},
        {swEvenFlankLock, true, false},
        {swProtective, true, false},
        // Needs, requests, a protection setting and the motor do not lock.
        {swNeedMinus | swRequestPlus | swTrapProtection | swMotorOn | swFollowUp, false, false},
        {swRedCap, false, true},
        {swRedCap | swProtective, true, true},
    };
    for (const Case& c : cases) {
        TSwitch sw;
        sw.Flags = c.flags;
        EXPECT_EQ(sw.IsLocked(), c.locked) << c.flags;
        EXPECT_EQ(sw.HasRedCap(), c.redCap) << c.flags;
    }
}

TEST(Switch, CrossoverPairIsNamedByBothMembers)
{
    // The context is declared before the panel that refers to it, so it is also destroyed after
    // it.
    TGameContext game;
    TPult pult{game};
    LoadText(pult, SwitchPanel);
    struct Case {
        int index;
        const char* fullName;
        const char* hintKind;
    } const cases[] = {
        {0, "1/3", "Съезд"},
        {1, "3/1", "Съезд"},
        {2, "7", "Стрелка"},
        // A partner outside the panel is no partner, but the switch still calls itself paired.
        {3, "9", "Съезд"},
    };
    for (const Case& c : cases) {
        // GetSwitch takes a position in the list. The fixture numbers its switches 0 to 3 in
        // order, so position, ID and the Paired values agree.
        const TSwitch* sw = pult.GetSwitch(c.index);
        ASSERT_NE(sw, nullptr) << c.index;
        // The switch's own name comes first, so the two members of one crossover read 1/3 and 3/1.
        EXPECT_EQ(sw->GetFullName(), c.fullName) << c.index;
        EXPECT_EQ(sw->GetTypeName(true), c.hintKind) << c.index;
        EXPECT_EQ(sw->GetTypeName(false), "Стрелка") << c.index;
    }
    EXPECT_EQ(pult.GetSwitch(0)->GetPartner(), pult.GetSwitch(1));
    // Switch 3 names partner 40 in a list of four. The lookup answers null, which is why its full
    // name above is the plain 9.
    EXPECT_EQ(pult.GetSwitch(3)->GetPartner(), nullptr);
}

TEST(Switch, WithoutAPanelAPairMemberGoesByItsOwnName)
{
    TSwitch sw;
    sw.Name = "11";
    // Zero is a valid partner number, not a mark for none, so it is the missing panel that leaves
    // the partner null here.
    sw.Paired = 0;
    EXPECT_EQ(sw.GetPartner(), nullptr);
    EXPECT_EQ(sw.GetFullName(), "11");
}
