/*
 * Tests a section on its own, with no panel around it: reading from XML, writing back, and the
 * questions it answers from its own fields. Text goes through LoadText into the fields and through
 * Saved out again, and the result is compared with a literal that Canonical has passed through the
 * same parser and writer. Numbers of switches, signals and regions are therefore just values here;
 * nothing checks that such objects exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "model/Section.h"
#include "xml/XmlText.h"

namespace {

// Parsing and writing again removes the line breaks and indents of a literal, so that a comparison
// sees names, order and values but not layout.
std::string Canonical(std::string_view text) { return hv::ToXmlText(*hv::ParseXmlText(text)); }

// SaveToXml writes attributes onto an element it is given, so an empty root is made for it first.
std::string Saved(const TSection& section)
{
    auto doc = hv::ParseXmlText("<Section/>");
    section.SaveToXml(*doc->Root());
    return hv::ToXmlText(*doc);
}

// The document is gone when this returns, so later checks see what the section itself has kept.
void LoadText(TSection& section, std::string_view text)
{
    auto doc = hv::ParseXmlText(text);
    section.LoadFromXml(*doc->Root());
}

// A section locked fully in an odd train route, its release timer running 0.4 s past a half day,
// with all three switches, a crossing and a place in the train graph. Every value differs from
// its default, so a field dropped or swapped on the way shows.
constexpr std::string_view LockedSection = R"(
<Section Flags="$00020825" ID="4" Name="3СП" EC="1" Counter="12" CounterX="7" CounterY="8"
  Switch1="3" Switch2="5" Switch3="6" Region="2" Crossing="0" CrossingApproach="1"
  CrossingApproachSection="9" PreviousInRoute="3" NextInRoute="5" RouteSignal="2" RouteNumber="1"
  AxleCount="16" TimeToUnlocking="40909.5000046296" TimeTableStation="0" TimeTableYard="1"
  TimeTableTrackLine="2"/>)";

}  // namespace

TEST(Section, WritesBackEveryValueItRead)
{
    TSection section;
    LoadText(section, LockedSection);
    EXPECT_EQ(section.Flags, sfOdd | sfTrainRoute | sfFullyLocked | sfFirstAfterSignal | sfOccupiedByHand);
    EXPECT_EQ(section.ID, 4);
    EXPECT_EQ(section.Name, "3СП");
    EXPECT_EQ(section.EC, 1);
    EXPECT_EQ(section.GetSwitch(1), 3);
    EXPECT_EQ(section.GetSwitch(2), 5);
    EXPECT_EQ(section.GetSwitch(3), 6);
    EXPECT_EQ(section.Region, 2);
    EXPECT_EQ(section.Crossing, 0);
    EXPECT_EQ(section.CrossingApproach, 1);
    EXPECT_EQ(section.CrossingApproachSection, 9);
    EXPECT_EQ(section.PreviousInRoute, 3);
    EXPECT_EQ(section.NextInRoute, 5);
    EXPECT_EQ(section.RouteSignal, 2);
    EXPECT_EQ(section.RouteNumber, 1);
    EXPECT_EQ(section.AxleCount, 16);
    // 0.4 s is 0.4 / 86400, about 0.0000046296 of a day. The text carries ten decimals, so the two
    // differ by a few 1e-11; the tolerance of 1e-9 day is under a tenth of a millisecond.
    EXPECT_NEAR(section.TimeToUnlocking, 40909.5 + 0.4 / 86400, 1e-9);
    EXPECT_EQ(section.TimeTableStation, 0);
    EXPECT_EQ(section.TimeTableYard, 1);
    EXPECT_EQ(section.TimeTableTrackLine, 2);

    // Same names, same order, same texts; and a second pass changes nothing.
    const std::string first = Saved(section);
    EXPECT_EQ(first, Canonical(LockedSection));
    // The second section starts from the saved text, so a value that lost precision on each pass
    // would show up here.
    TSection again;
    LoadText(again, first);
    EXPECT_EQ(Saved(again), first);
}

TEST(Section, ElementWithoutAttributesReadsNoLinksAndWritesThemAll)
{
    TSection section;
    // Set to values other than the defaults beforehand: loading has to overwrite a field whose
    // attribute is missing, not leave the old value in it.
    section.AxleCount = 3;
    section.TimeToUnlocking = 1;
    LoadText(section, "<Section/>");
    EXPECT_EQ(section.ID, -1);
    EXPECT_EQ(section.Flags, 0u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(section.GetSwitch(i), -1) << i;
    EXPECT_FALSE(section.HasSwitches());
    EXPECT_EQ(section.Region, -1);
    EXPECT_EQ(section.Crossing, -1);
    EXPECT_EQ(section.CrossingApproach, -1);
    EXPECT_EQ(section.CrossingApproachSection, -1);
    // With -1 in both neighbour links the section counts as first and last in its route at once.
    EXPECT_TRUE(section.IsFirstInRoute());
    EXPECT_TRUE(section.IsLastInRoute());
    EXPECT_EQ(section.RouteSignal, -1);
    EXPECT_EQ(section.RouteNumber, -1);
    EXPECT_EQ(section.AxleCount, 0);
    EXPECT_EQ(section.TimeToUnlocking, 0.0);
    EXPECT_EQ(section.TimeTableStation, -1);
    EXPECT_EQ(section.TimeTableYard, -1);
    EXPECT_EQ(section.TimeTableTrackLine, -1);

    // Defaults are written too: a reader of the saved file never has to guess.
    EXPECT_EQ(Saved(section), Canonical(R"(<Section Flags="$00000000" ID="-1" Name="" EC="-1" Counter="-1"
        CounterX="-1" CounterY="-1" Switch1="-1" Switch2="-1" Switch3="-1" Region="-1" Crossing="-1"
        CrossingApproach="-1" CrossingApproachSection="-1" PreviousInRoute="-1" NextInRoute="-1"
        RouteSignal="-1" RouteNumber="-1" AxleCount="0" TimeToUnlocking="0" TimeTableStation="-1"
        TimeTableYard="-1" TimeTableTrackLine="-1"/>)"));
}

// The fields have 16 bits and a wider number is cut to them without an error. 65538 - 65536 gives
// switch 2, -32769 + 65536 gives 32767, and 70000 - 65536 gives 4464 axles. The signed field reads
// 65535 as -1, the same as no signal, while the unsigned axle count turns -1 into 65535. A "$"
// marks hexadecimal, so "$10" is 16.
TEST(Section, IntegerTextThatIsNoNumberTakesTheDefaultAndWideNumbersKeepTheirLowBits)
{
    struct Case {
        const char* attributes;
        int16_t switch1;
        int16_t routeSignal;
        uint16_t axleCount;
    } const cases[] = {
        {R"(Switch1="x" RouteSignal="" AxleCount="many")", -1, -1, 0},
        {R"(Switch1="2.5" RouteSignal="1e2" AxleCount="4 ")", -1, -1, 0},
        {R"(Switch1="$10" RouteSignal="65535" AxleCount="-1")", 16, -1, 65535},
        {R"(Switch1="65538" RouteSignal="-32769" AxleCount="70000")", 2, 32767, 4464},
    };
    for (const Case& c : cases) {
        TSection section;
        LoadText(section, std::string("<Section ") + c.attributes + "/>");
        EXPECT_EQ(section.GetSwitch(1), c.switch1) << c.attributes;
        EXPECT_EQ(section.RouteSignal, c.routeSignal) << c.attributes;
        EXPECT_EQ(section.AxleCount, c.axleCount) << c.attributes;
    }
}

// A bad decimal number stops the load, unlike a bad integer, which falls back to its default. A
// comma for the decimal point and a hexadecimal form are both refused.
TEST(Section, ReleaseMomentThatIsNoDecimalNumberFailsTheLoad)
{
    for (const char* text : {"soon", "40909,5", "1.5.2", "0x10"}) {
        TSection section;
        try {
            LoadText(section, std::string(R"(<Section TimeToUnlocking=")") + text + R"("/>)");
            ADD_FAILURE() << "no error for " << text;
        } catch (const ELoadError& e) {
            // The error has to name the attribute, which tells the reader of the message where in
            // the file to look.
            EXPECT_NE(std::string(e.what()).find("TimeToUnlocking"), std::string::npos) << e.what();
        }
    }
    // Empty is the same as missing.
    TSection section;
    LoadText(section, R"(<Section TimeToUnlocking=""/>)");
    EXPECT_EQ(section.TimeToUnlocking, 0.0);
}

// Occupied and locked are independent: axles or the hand mark make a section occupied without
// locking it, and any single one of the two direction bits and two route kinds locks it without
// occupying it.
TEST(Section, OccupiedByAxlesOrByHandAndLockedOnlyByTheRouteBits)
{
    struct Case {
        uint16_t axles;
        uint32_t flags;
        bool occupied;
        bool locked;
    } const cases[] = {
        {0, 0, false, false},
        {1, 0, true, false},
        {0, sfOccupiedByHand, true, false},
        {4, sfOccupiedByHand, true, false},
        {0, sfOdd, false, true},
        {0, sfEven, false, true},
        {0, sfTrainRoute, false, true},
        {0, sfShuntingRoute, false, true},
        // Marks a route leaves beside the lock bits do not lock by themselves.
        {0, sfFullyLocked | sfArtificialRelease | sfFirstAfterSignal | sfArrivingTrain, false, false},
        {0, sfBarrierOn | sfAutomatic, false, false},
    };
    for (const Case& c : cases) {
        TSection section;
        section.AxleCount = c.axles;
        section.Flags = c.flags;
        EXPECT_EQ(section.IsOccupied(), c.occupied) << c.axles << " " << c.flags;
        EXPECT_EQ(section.IsLocked(), c.locked) << c.axles << " " << c.flags;
    }
}

// Switches are counted from 1, as in the attribute names. Numbers off either end give -1, the
// answer for "no switch", and do not read beyond the array. HasSwitches is true although nothing
// confirms that switches 7, 8 and 9 exist.
TEST(Section, SwitchNumbersOutsideOneToThreeNameNoSwitch)
{
    TSection section;
    LoadText(section, R"(<Section Switch1="7" Switch2="8" Switch3="9"/>)");
    EXPECT_TRUE(section.HasSwitches());
    EXPECT_EQ(section.GetSwitch(0), -1);
    EXPECT_EQ(section.GetSwitch(4), -1);
    EXPECT_EQ(section.GetSwitch(-1), -1);
    EXPECT_EQ(section.GetTypeName(false), "Участок");
    EXPECT_EQ(section.GetTypeName(true), "Участок");
}
