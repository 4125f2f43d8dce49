/*
 * Tests how a TSignal is read from XML and written back, and how it keeps its route table.
 * LoadText parses a text and hands the root element to the signal, Saved has the signal fill a
 * bare element and prints it, and Canonical prints an expected text through the same parser and
 * writer. Results of Saved and Canonical can therefore be compared as plain strings. The last two
 * cases leave XML aside and drive the table accessors and the type name directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/Signal.h"
#include "xml/XmlText.h"

namespace {

// Parsing and printing again evens out the line breaks and indentation of the raw literals, which
// would otherwise fail a comparison with Saved on layout alone.
std::string Canonical(std::string_view text) { return hv::ToXmlText(*hv::ParseXmlText(text)); }

std::string Saved(const TSignal& signal)
{
    // SaveToXml fills an element that must exist already, so a bare one is parsed for it; doc has
    // to stay alive while its root is in use.
    auto doc = hv::ParseXmlText("<Signal/>");
    signal.SaveToXml(*doc->Root());
    return hv::ToXmlText(*doc);
}

void LoadText(TSignal& signal, std::string_view text)
{
    auto doc = hv::ParseXmlText(text);
    signal.LoadFromXml(*doc->Root());
}

// An odd entry signal open on yellow with lower yellow, blinking its line lamp (counter below
// zero), a route in setting besides the locked one, and a table of two routes, the second
// composite.
constexpr std::string_view OpenEntrySignal = R"(
<Signal Flags="$00210421" ID="2" Name="Н" EC="0" Counter="3" CounterX="1" CounterY="2"
  TrackNode="14" Crossing="0" SectionFrom="5" SectionTo="6" Matrix="01257" Repeater="7"
  SignalType="0" PreviousSignal="9" RouteToSetting="1" RouteLocked="0" DCCounter="-12">
  <Routes>
    <Route Flags="$00000005" ID="0" Name="Н - I" EC="0" Counter="-1" CounterX="-1" CounterY="-1"
      Descriptor="Н НI" NextSignal="4" RouteType="2" TrackEC="-1" TrackRegion="-1" RoutePointer=""
      CrossingActivator="6">
      <Sections>
        <Sections ID="6"/>
        <Sections ID="8"/>
      </Sections>
    </Route>
    <Route Flags="$00000015" ID="1" Name="Н - Ч" EC="0" Counter="-1" CounterX="-1" CounterY="-1"
      Descriptor="Н НI Ч" NextSignal="-1" RouteType="0" TrackEC="-1" TrackRegion="-1"
      RoutePointer="" CrossingActivator="-1">
      <SimpleRoutes>
        <SimpleRoute Signal="2" Route="0"/>
        <SimpleRoute Signal="4" Route="3"/>
      </SimpleRoutes>
    </Route>
  </Routes>
</Signal>)";

}  // namespace

TEST(Signal, WritesBackEveryValueWithLampsAndRouteTable)
{
    TSignal signal;
    LoadText(signal, OpenEntrySignal);
    // The saved $00210421 has five bits set, $1, $20, $400, $10000 and $200000; the equality fails
    // if loading drops one or adds another.
    EXPECT_EQ(signal.Flags, slYellow | slLowerYellow | sgOdd | sgFullyLocked | sgBlinkLong);
    EXPECT_TRUE(signal.HasAnyFlag(slPermissive));
    EXPECT_EQ(signal.TrackNode, 14);
    // Index 0 is a real value here, distinct from the -1 that a missing attribute gives.
    EXPECT_EQ(signal.Crossing, 0);
    EXPECT_EQ(signal.SectionFrom, 5);
    EXPECT_EQ(signal.SectionTo, 6);
    EXPECT_EQ(signal.Matrix, "01257");
    EXPECT_EQ(signal.Repeater, 7);
    EXPECT_EQ(signal.SignalType, stEntry);
    EXPECT_EQ(signal.PreviousSignal, 9);
    EXPECT_EQ(signal.RouteToSetting, 1);
    EXPECT_EQ(signal.RouteLocked, 0);
    EXPECT_EQ(signal.DCCounter, -12);
    // A wrong count must stop the test here, because GetRoute gives null outside the table and the
    // lines below dereference it.
    ASSERT_EQ(signal.GetRouteCount(), 2);
    EXPECT_EQ(signal.GetRoute(0)->ID, 0);
    EXPECT_EQ(signal.GetRoute(0)->Descriptor, "Н НI");
    EXPECT_EQ(signal.GetRoute(0)->GetLastSection(), 8);
    // Route 1 lists two simple routes and has the flag bit $10, which route 0 lacks.
    EXPECT_TRUE(signal.GetRoute(1)->IsComposite());
    EXPECT_EQ(signal.GetRoute(1)->GetSimpleRouteCount(), 2);

    // Comparing with the source text catches a value lost or changed on the way. Loading the
    // output into a fresh signal and saving once more shows that the written form can be read and
    // stays the same.
    const std::string first = Saved(signal);
    EXPECT_EQ(first, Canonical(OpenEntrySignal));
    TSignal again;
    LoadText(again, first);
    EXPECT_EQ(Saved(again), first);
}

TEST(Signal, WithoutRoutesWritesNoRouteListAndReadsBackEmpty)
{
    TSignal repeater;
    LoadText(repeater, R"(<Signal ID="7" Name="НП" SignalType="5" PreviousSignal="2"/>)");
    EXPECT_EQ(repeater.SignalType, stRepeater);
    EXPECT_EQ(repeater.GetRouteCount(), 0);
    const std::string text = Saved(repeater);
    // RouteToSetting and RouteLocked are still written, but neither contains "Routes" with its
    // final s, so they cannot cause a match.
    EXPECT_EQ(text.find("Routes"), std::string::npos) << text;

    // An empty list element reads as an empty table too.
    TSignal empty;
    LoadText(empty, "<Signal><Routes/></Signal>");
    EXPECT_EQ(empty.GetRouteCount(), 0);
    EXPECT_EQ(Saved(empty).find("Routes"), std::string::npos);
}

TEST(Signal, ElementWithoutAttributesReadsTheDefaults)
{
    TSignal signal;
    // Set beforehand so that the defaults below cannot simply be those of a new object: loading
    // has to bring the counter from 5 back to 0 and drop both routes.
    signal.DCCounter = 5;
    signal.SetRouteCount(2);
    LoadText(signal, "<Signal/>");
    EXPECT_EQ(signal.ID, -1);
    EXPECT_EQ(signal.Flags, 0u);
    EXPECT_EQ(signal.TrackNode, -1);
    EXPECT_EQ(signal.Crossing, -1);
    EXPECT_EQ(signal.SectionFrom, -1);
    EXPECT_EQ(signal.SectionTo, -1);
    EXPECT_EQ(signal.Matrix, "");
    EXPECT_EQ(signal.Repeater, -1);
    EXPECT_EQ(signal.SignalType, stEntry);
    EXPECT_EQ(signal.PreviousSignal, -1);
    EXPECT_EQ(signal.RouteToSetting, -1);
    EXPECT_EQ(signal.RouteLocked, -1);
    EXPECT_EQ(signal.DCCounter, 0);
    EXPECT_EQ(signal.GetRouteCount(), 0);

    // Defaults are written out in full, not left off, while the empty route table leaves no
    // element.
    EXPECT_EQ(Saved(signal), Canonical(R"(<Signal Flags="$00000000" ID="-1" Name="" EC="-1" Counter="-1"
        CounterX="-1" CounterY="-1" TrackNode="-1" Crossing="-1" SectionFrom="-1" SectionTo="-1"
        Matrix="" Repeater="-1" SignalType="0" PreviousSignal="-1" RouteToSetting="-1"
        RouteLocked="-1" DCCounter="0"/>)"));
}

TEST(Signal, RoutesAreTakenByPositionAndBadNumbersTakeDefaults)
{
    TSignal signal;
    // Element names inside the list do not matter: A, B and Route each become a route, in document
    // order.
    LoadText(signal, R"(<Signal SignalType="266" DCCounter="-" RouteLocked="$FFFF" SectionTo="65536">
        <Routes><A ID="0" Descriptor="М1 М3"/><B ID="1"/><Route ID="2"/></Routes></Signal>)");
    EXPECT_EQ(signal.SignalType, stSectionButton);   // the low byte of 266
    // A lone minus sign is no number, so the default is taken.
    EXPECT_EQ(signal.DCCounter, 0);
    // $FFFF is 65535, which reads as -1 in signed 16 bits.
    EXPECT_EQ(signal.RouteLocked, -1);
    // 65536 is $10000, whose low 16 bits are 0. The result is not the default of -1, so the
    // oversized number is cut down, not rejected.
    EXPECT_EQ(signal.SectionTo, 0);
    ASSERT_EQ(signal.GetRouteCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signal.GetRoute(i)->ID, i);
    EXPECT_EQ(signal.GetRoute(0)->Descriptor, "М1 М3");
    EXPECT_EQ(signal.GetRoute(-1), nullptr);
    EXPECT_EQ(signal.GetRoute(3), nullptr);
}

TEST(Signal, RouteTableAccessorsIgnoreWhatTheyCannotHold)
{
    TSignal signal;
    signal.SetRouteCount(2);
    // SetRouteCount fills new slots with routes, so this one is not null before anything was
    // stored in it.
    ASSERT_NE(signal.GetRoute(1), nullptr);
    auto route = std::make_unique<TRoute>();
    route->Descriptor = "Ч ЧI";
    signal.SetRoute(1, std::move(route));
    EXPECT_EQ(signal.GetRoute(1)->Descriptor, "Ч ЧI");
    signal.SetRoute(0, nullptr);
    EXPECT_NE(signal.GetRoute(0), nullptr);   // no empty slot
    // Index 2 is one past the end of two slots. SetRoute does not grow the table; SetRouteCount
    // has to do that first.
    signal.SetRoute(2, std::make_unique<TRoute>());
    EXPECT_EQ(signal.GetRouteCount(), 2);
    // A negative count acts as zero and empties the table.
    signal.SetRouteCount(-1);
    EXPECT_EQ(signal.GetRouteCount(), 0);
}

// The variant name needs two things at once: pairForm is asked for, and the flags hold neither
// sgOdd nor sgEven.
TEST(Signal, KindNameShowsAVariantButtonOnlyInHints)
{
    struct Case {
        uint32_t flags;
        bool pairForm;
        const char* name;
    } const cases[] = {
        {sgOdd, false, "Сигнал"},
        {sgOdd, true, "Сигнал"},
        {sgEven, true, "Сигнал"},
        {sgOdd | sgEven, true, "Сигнал"},
        {0, false, "Сигнал"},
        {0, true, "Вариант"},
        // Lamps and other bits do not make a direction.
        {slRed | sgNoHint, true, "Вариант"},
    };
    for (const Case& c : cases) {
        TSignal signal;
        signal.Flags = c.flags;
        EXPECT_EQ(signal.GetTypeName(c.pairForm), c.name) << c.flags << " " << c.pairForm;
    }
}
