/*
 * Checks which frame number GetLayerFrame returns for a panel cell's layers, given the cell's
 * algorithm, its links and the state of the station. The lamp tests are tables of cases run by
 * CheckFrames, which loads a fresh station, applies the case's change, places one cell and asks
 * for its frame in both blink phases, before and after a reload. The later tests place their own
 * cells to cover pressed and latched buttons, track colours, empty layers, caps and repeated
 * questions. Expected numbers are the layer's phase plus an offset, so a phase of 0 makes the
 * frame equal the offset and -1 means that nothing is drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "PanelStation.h"

using namespace panelstation;

namespace {

// Declared ahead because TFrameCase takes the fixture by reference in its callback, while the
// fixture's CheckFrames in turn takes an array of TFrameCase.
class CellIndication;

// One row of a lamp table. Equal dark and lit values describe a steady lamp; -1 with a positive
// lit value describes a blinking one, as in -1, 3 for algorithm -26 with assent against the
// direction.
struct TFrameCase {
    const char* what;
    TCellPlan cell;                       // the tested layer gets block 10 and phase 0
    // A plain function pointer, so a case can use a function template instance or a lambda without
    // captures, but not a lambda that captures. Whatever the change needs must be reached through
    // the fixture argument.
    void (*prepare)(CellIndication&);     // nullptr: the station as loaded
    // -1 is the dark offset on phase 0. It is an expected answer, not a marker for an unchecked
    // phase.
    int16_t dark;                         // the frame out of the blink phase
    int16_t lit;                          // and in it
};

// Adds to the station fixture what the indication tables share: a way to lock a route of a chosen
// kind, and the loop that checks a table.
class CellIndication : public PanelStation {
public:
    // A route locked by signal Н, for the aspects that depend on the route's kind.
    void LockRoute(uint32_t kind)
    {
        // The route must exist before GetRoute(0) is used. RouteLocked then takes the index of
        // that route, so the 0 here means that route 0 is locked, not that none is.
        Signal(0).SetRouteCount(1);
        // Assigned rather than added, so the route has exactly the given kind. Algorithm 21
        // depends on it: frame 3 for rfTrain, nothing for rfShunting.
        Signal(0).GetRoute(0)->Flags = kind;
        Signal(0).RouteLocked = 0;
    }

    // Each case is checked in both blink phases, then again after a save and reload: an
    // indication is drawn from saved state only.
    template <size_t N>
    void CheckFrames(const TFrameCase (&cases)[N], int layer)
    {
        // The array is taken by reference, so its length comes from the table and a new row needs
        // no count to be updated.
        for (const TFrameCase& c : cases) {
            // Loading anew for each row keeps flags and timers set by one case from leaking into
            // the next. Rows can therefore be reordered or removed freely.
            Load(StationXml());
            // Runs before the cell is placed, so a case can change signals, sections, regions and
            // the panel here, but has to describe the tested cell itself in the plan.
            if (c.prepare)
                c.prepare(*this);
            // The table is const, so position and layer are filled in on a copy.
            TCellPlan plan = c.cell;
            // One fixed position serves all cases, since the station is reloaded between them. The
            // tested layer needs a block, because a layer without one returns its phase unchanged
            // and the lamp's condition would not show.
            plan.Col = 5;
            plan.Row = 1;
            (layer == 2 ? plan.Layer2 : plan.Layer3) = {10, 0};
            Put(plan);
            // Both passes expect the same pair of frames. The suffix in the message tells whether
            // a failure appeared at once or only after the reload.
            for (const char* pass : {"", " (reloaded)"}) {
                // The phase is set explicitly before each check, so the result does not depend on
                // the phase left by the previous pass or by the load.
                BlinkPhase(false);
                // The cell is looked up by position at every check instead of being kept in a
                // reference, because a reload lies between the two passes.
                EXPECT_EQ(Cell(5, 1).GetLayerFrame(layer), c.dark) << c.what << pass;
                BlinkPhase(true);
                EXPECT_EQ(Cell(5, 1).GetLayerFrame(layer), c.lit) << c.what << " in the blink phase" << pass;
                // Follows the checks, so the first pass sees the state as it was prepared and the
                // second sees only what went through the save.
                Reload();
            }
        }
    }
};

// Line track cells: post 1 region 0; station region cells: post 0 region 0.
constexpr TCellPlan LineLamp(TCellAlgorithm a) { return {.Algorithm = a, .EC = 1, .Region = 0}; }
constexpr TCellPlan PostLamp(TCellAlgorithm a) { return {.Algorithm = a, .EC = 0, .Region = 0}; }
// Links the first signal only. Cases about the second signal write out their plan, because layer 2
// is tested through Signal1 and layer 3 mostly through Signal2.
constexpr TCellPlan SignalLamp(TCellAlgorithm a) { return {.Algorithm = a, .Signal1 = 0}; }
constexpr TCellPlan SwitchLamp(TCellAlgorithm a) { return {.Algorithm = a, .Switch = 0}; }

// The mask is a template argument so that each instance is an ordinary function that fits the
// prepare pointer; a lambda capturing the mask would not. The same holds for the four templates
// below.
template <uint32_t Mask>
void LineFlags(CellIndication& t)
{
    // Adds to the flags the station was loaded with. A case that has to remove a loaded flag uses
    // ExcludeFlags or assigns Flags instead.
    t.LineRegion().IncludeFlags(Mask);
}
template <uint32_t Mask>
void PostFlags(CellIndication& t)
{
    t.Post(0).IncludeFlags(Mask);
}
template <uint32_t Mask>
void PanelFlags(CellIndication& t)
{
    t.pult->IncludeFlags(Mask);
}
template <uint32_t Mask>
void SignalFlags(CellIndication& t)
{
    t.Signal(0).IncludeFlags(Mask);
}
template <uint32_t Mask>
void CrossingFlags(CellIndication& t)
{
    t.Crossing().IncludeFlags(Mask);
}

}  // namespace

// Lamps of the line track and of the station region. The even and odd algorithms come in pairs,
// and many are also tried with the opposite direction, so a lamp that ignored direction would
// fail.
TEST_F(CellIndication, LineAndRegionLamps)
{
    // Algorithms -44 and -43 light on their departure mark alone, or on their direction together
    // with a train on stage or a released staff; direction by itself leaves them dark. For -26 and
    // -24 the direction gives a steady 3, and assent with the opposite direction makes the same
    // frame blink. The last row names region 5 and expects darkness although a departure mark is
    // set on the line.
    const TFrameCase cases[] = {
        {"-44 even train on stage", LineLamp(-44), LineFlags<rgEven | rgTrainOnStage>, 1, 1},
        {"-44 even departure mark alone", LineLamp(-44), LineFlags<rgDeparture2>, 1, 1},
        {"-44 even staff released", LineLamp(-44), LineFlags<rgEven | rgStaffReleased>, 1, 1},
        {"-44 direction only", LineLamp(-44), LineFlags<rgEven>, -1, -1},
        {"-44 odd train", LineLamp(-44), LineFlags<rgOdd | rgTrainOnStage>, -1, -1},
        {"-43 odd staff released", LineLamp(-43), LineFlags<rgOdd | rgStaffReleased>, 1, 1},
        {"-43 odd departure mark alone", LineLamp(-43), LineFlags<rgDeparture1>, 1, 1},
        {"-43 even departure", LineLamp(-43), LineFlags<rgEven | rgDeparture2>, -1, -1},
        {"-42 even train", LineLamp(-42), LineFlags<rgEven | rgTrainOnStage>, 1, 1},
        {"-42 odd train", LineLamp(-42), LineFlags<rgOdd | rgTrainOnStage>, -1, -1},
        {"-41 odd train", LineLamp(-41), LineFlags<rgOdd | rgTrainOnStage>, 1, 1},
        {"-41 direction only", LineLamp(-41), LineFlags<rgOdd>, -1, -1},
        {"-40 even assent, staff in", LineLamp(-40), LineFlags<rgAssent | rgStaffLock2 | rgEven>, 3, 3},
        {"-40 staff released", LineLamp(-40), LineFlags<rgAssent | rgStaffLock2 | rgEven | rgStaffReleased>, -1, -1},
        {"-40 the other end's staff", LineLamp(-40), LineFlags<rgAssent | rgStaffLock1 | rgEven>, -1, -1},
        {"-39 odd assent, staff in", LineLamp(-39), LineFlags<rgAssent | rgStaffLock1 | rgOdd>, 3, 3},
        {"-39 no assent", LineLamp(-39), LineFlags<rgStaffLock1 | rgOdd>, -1, -1},
        {"-38 even assent", LineLamp(-38), LineFlags<rgAssent | rgEven>, 2, 2},
        {"-38 odd assent", LineLamp(-38), LineFlags<rgAssent | rgOdd>, -1, -1},
        {"-37 odd assent", LineLamp(-37), LineFlags<rgAssent | rgOdd>, 2, 2},
        {"-36 even arrival", LineLamp(-36), LineFlags<rgArrivalFixed | rgEven>, 2, 2},
        {"-36 odd arrival", LineLamp(-36), LineFlags<rgArrivalFixed | rgOdd>, -1, -1},
        {"-35 odd arrival", LineLamp(-35), LineFlags<rgArrivalFixed | rgOdd>, 2, 2},
        {"-26 even", LineLamp(-26), LineFlags<rgEven>, 3, 3},
        {"-26 odd with assent blinks", LineLamp(-26), LineFlags<rgAssent | rgOdd>, -1, 3},
        {"-26 odd", LineLamp(-26), LineFlags<rgOdd>, -1, -1},
        {"-25 even", LineLamp(-25), LineFlags<rgEven>, 2, 2},
        {"-25 odd", LineLamp(-25), LineFlags<rgOdd>, -1, -1},
        {"-24 odd", LineLamp(-24), LineFlags<rgOdd>, 3, 3},
        {"-24 even with assent blinks", LineLamp(-24), LineFlags<rgAssent | rgEven>, -1, 3},
        {"-23 odd", LineLamp(-23), LineFlags<rgOdd>, 2, 2},
        {"-23 no direction", LineLamp(-23), nullptr, -1, -1},
        {"-2 handed over", PostLamp(-2), [](CellIndication& t) { t.StationRegion().IncludeFlags(rgHandedOver); }, 1, 1},
        {"-2 handed over, take-back running", PostLamp(-2),
         [](CellIndication& t) {
             // The handed over flag alone gives a steady 1, as in the row above. The later
             // unlocking time is what turns it into blinking, so both have to be set.
             t.StationRegion().IncludeFlags(rgHandedOver);
             t.StationRegion().TimeToUnlocking = t.game.CurrentDateTime + 1;
         },
         -1, 1},
        {"-2 in control", PostLamp(-2), nullptr, -1, -1},
        {"-43 without its region", {.Algorithm = -43, .EC = 1, .Region = 5}, LineFlags<rgDeparture1>, -1, -1},
    };
    // Layer 2 is the lamp layer; the same algorithms can answer differently in layer 3, which has
    // its own table below.
    CheckFrames(cases, 2);
}

// Lamps fed by the flags and timers of a post, or by flags of the whole panel. The panel rows name
// no post, as their state is held in pult.
TEST_F(CellIndication, PostAndPanelLamps)
{
    // The rows for -34 walk through a power cut: 2 while powered, blinking 1 while the delay runs,
    // steady 1 once off, and nothing when the cut is requested without a timer. The typed
    // direction lamps -6 to -3 need both the direction and the kind of movement to match.
    const TFrameCase cases[] = {
        {"-34 power on", PostLamp(-34), nullptr, 2, 2},
        {"-34 cut-off delay runs", PostLamp(-34),
         [](CellIndication& t) {
             // The same flag without a timer gives -1 in both phases, so the blinking expected
             // here comes from the timer lying ahead of the game clock.
             t.Post(0).IncludeFlags(efPowerCut);
             t.Post(0).SwitchesOffTimer = t.game.CurrentDateTime + 1;
         },
         -1, 1},
        {"-34 power off", PostLamp(-34), PostFlags<efPowerCut | efPowerOff>, 1, 1},
        {"-34 cut requested, no timer", PostLamp(-34), PostFlags<efPowerCut>, -1, -1},
        {"-30 automation 2 on", PostLamp(-30), PostFlags<efAutomation2On>, -1, 2},
        {"-30 automation 2 active", PostLamp(-30), PostFlags<efAutomation2On | efAutomation2Active>, 2, 2},
        {"-30 automation 1 only", PostLamp(-30), PostFlags<efAutomation1On | efAutomation1Active>, -1, -1},
        {"-29 automation 1 on", PostLamp(-29), PostFlags<efAutomation1On>, -1, 2},
        {"-29 automation 1 active", PostLamp(-29), PostFlags<efAutomation1Active>, 2, 2},
        {"-13 release timed", PostLamp(-13), [](CellIndication& t) { t.Post(0).IRTimer = t.game.CurrentDateTime + 1; }, 1, 1},
        {"-13 sections marked", PostLamp(-13), PostFlags<efArtificialRelease>, -1, 1},
        {"-11 no switch requests", PostLamp(-11), PostFlags<efNoSwitchRequests>, 1, 1},
        {"-10 cancel 60", PostLamp(-10), PostFlags<efCancel60>, 1, 1},
        {"-10 another cancel", PostLamp(-10), PostFlags<efCancel6 | efCancel210>, -1, -1},
        {"-9 cancel 6", PostLamp(-9), PostFlags<efCancel6>, 1, 1},
        {"-8 cancel 210", PostLamp(-8), PostFlags<efCancel210>, 1, 1},
        {"-7 group cancel", PostLamp(-7), PostFlags<efGroupCancel>, 1, 1},
        {"-7 idle", PostLamp(-7), nullptr, -1, -1},
        {"-6 even train typed", PostLamp(-6), PostFlags<efEven | efTrain>, 3, 3},
        {"-6 even shunting typed", PostLamp(-6), PostFlags<efEven | efShunting>, -1, -1},
        {"-5 even shunting typed", PostLamp(-5), PostFlags<efEven | efShunting>, 2, 2},
        {"-5 odd shunting typed", PostLamp(-5), PostFlags<efOdd | efShunting>, -1, -1},
        {"-4 odd shunting typed", PostLamp(-4), PostFlags<efOdd | efShunting>, 2, 2},
        {"-3 odd train typed", PostLamp(-3), PostFlags<efOdd | efTrain>, 3, 3},
        {"-3 odd only", PostLamp(-3), PostFlags<efOdd>, -1, -1},
        {"-34 without a post", {.Algorithm = -34, .EC = 7}, nullptr, -1, -1},
        {"-33 long switching", {.Algorithm = -33}, PanelFlags<pfLongSwitching>, 1, 1},
        {"-33 bell off only", {.Algorithm = -33}, PanelFlags<pfBellOff>, -1, -1},
        {"-18 lamp 4", {.Algorithm = -18}, PanelFlags<pfLamp4>, 1, 1},
        {"-17 lamp 3", {.Algorithm = -17}, PanelFlags<pfLamp3>, 2, 2},
        {"-16 lamp 2", {.Algorithm = -16}, PanelFlags<pfLamp2>, 1, 1},
        {"-15 lamp 1", {.Algorithm = -15}, PanelFlags<pfLamp1>, 2, 2},
        {"-15 another lamp", {.Algorithm = -15}, PanelFlags<pfLamp2 | pfLamp3 | pfLamp4>, -1, -1},
    };
    CheckFrames(cases, 2);
}

// Lamps that take their state from a section, a signal, the diesel or the crossing. Where a row
// has no prepare function, the expected frame also pins the loaded state, for instance section 2
// being free.
TEST_F(CellIndication, SectionSignalDieselAndCrossingLamps)
{
    // For sections, 2 stands for free and 1 for occupied. A barrier that is on gives a steady 1,
    // while a requested one blinks with 2, so the two cannot be confused even in the lit phase.
    const TFrameCase cases[] = {
        {"-22 free", {.Algorithm = -22, .Section1 = 2}, nullptr, 2, 2},
        {"-22 occupied", {.Algorithm = -22, .Section1 = 2}, [](CellIndication& t) { t.Section(2).ToggleOccupied(); }, 1, 1},
        {"-32 line track free", {.Algorithm = -32, .Section1 = 0}, nullptr, 2, 2},
        {"-31 line track occupied", {.Algorithm = -31, .Section1 = 0},
         [](CellIndication& t) { t.Section(0).ToggleOccupied(); }, 1, 1},
        {"-32 line reversing", {.Algorithm = -32, .Section1 = 0},
         [](CellIndication& t) {
             // Section 0 is occupied on purpose: without the reversal the lamp would have a state
             // to show, as the occupied -31 row does. While the line is reversing neither frame is
             // expected.
             t.Section(0).ToggleOccupied();
             t.LineRegion().TimeToReverse = t.game.CurrentDateTime + 1;
         },
         -1, -1},
        {"-14 barrier on", {.Algorithm = -14, .Section1 = 2}, [](CellIndication& t) { t.Section(2).IncludeFlags(sfBarrierOn); }, 1, 1},
        {"-14 barrier requested", {.Algorithm = -14, .Section1 = 2},
         [](CellIndication& t) { t.Section(2).IncludeFlags(sfBarrierRequested); }, -1, 2},
        {"-14 no barrier", {.Algorithm = -14, .Section1 = 2}, nullptr, -1, -1},
        {"-28 green", SignalLamp(-28), SignalFlags<slGreen>, 3, 3},
        {"-28 blinking yellow", SignalLamp(-28), SignalFlags<slYellowBlinking>, 3, 3},
        {"-28 yellow", SignalLamp(-28), SignalFlags<slYellow>, -1, -1},
        {"-27 white is a proceed lamp", SignalLamp(-27), SignalFlags<slWhite>, 3, 3},
        {"-27 red", SignalLamp(-27), nullptr, -1, -1},
        {"-21 line without direction", SignalLamp(-21), nullptr, 2, 2},
        {"-21 directed line, counter not negative", SignalLamp(-21),
         [](CellIndication& t) { t.StationRegion().IncludeFlags(rgOdd); }, -1, -1},
        {"-21 directed line, counter negative", SignalLamp(-21),
         [](CellIndication& t) {
             // With a direction set the lamp depends on the counter: a negative DCCounter gives 2,
             // while the row above keeps the loaded value and stays dark. Without a direction it
             // is 2 whatever the counter says.
             t.StationRegion().IncludeFlags(rgOdd);
             t.Signal(0).DCCounter = -1;
         },
         2, 2},
        {"-12 invitation", SignalLamp(-12), SignalFlags<slInvitation>, -1, 2},
        {"21 open on a train route", SignalLamp(21),
         [](CellIndication& t) {
             // Algorithm 21 needs both a locked train route and a proceed lamp. The rows after
             // this one take away one of the two, and expect nothing.
             t.LockRoute(rfTrain);
             t.Signal(0).IncludeFlags(slYellow);
         },
         3, 3},
        {"21 open on a shunting route", SignalLamp(21),
         [](CellIndication& t) {
             // White is a proceed lamp for -27, so the darkness expected here is due to the kind
             // of route and not to the colour.
             t.LockRoute(rfShunting);
             t.Signal(0).IncludeFlags(slWhite);
         },
         -1, -1},
        {"21 proceed lamp without a locked route", SignalLamp(21), SignalFlags<slYellow>, -1, -1},
        {"21 invitation blinks", SignalLamp(21), SignalFlags<slInvitation>, -1, 3},
        {"24 open on a train route", SignalLamp(24),
         [](CellIndication& t) {
             t.LockRoute(rfTrain);
             t.Signal(0).IncludeFlags(slGreen);
         },
         3, 3},
        {"24 invitation does not light it", SignalLamp(24), SignalFlags<slInvitation>, -1, -1},
        {"22 white for shunting", SignalLamp(22), SignalFlags<slWhite>, 2, 2},
        {"22 single white of a train route", SignalLamp(22),
         [](CellIndication& t) {
             // The same white lamp gives 2 when no train route is locked, so the route kind
             // decides whether algorithm 22 reads it as a shunting signal.
             t.LockRoute(rfTrain);
             t.Signal(0).IncludeFlags(slWhite);
         },
         -1, -1},
        {"23 white 8", SignalLamp(23), SignalFlags<slWhite8>, 2, 2},
        {"23 white", SignalLamp(23), SignalFlags<slWhite>, -1, -1},
        {"-20 fuel low", {.Algorithm = -20},
         [](CellIndication& t) {
             // The warning compares remaining fuel with the limit: 0.01 is below 0.02 and lights
             // frame 1, while 0.5 in the next row is above it and leaves the lamp dark.
             t.pult->GetDiesel().FuelLimit = 0.02;
             t.pult->GetDiesel().FuelLifeTime = 0.01;
         },
         1, 1},
        {"-20 fuel enough", {.Algorithm = -20},
         [](CellIndication& t) {
             t.pult->GetDiesel().FuelLimit = 0.02;
             t.pult->GetDiesel().FuelLifeTime = 0.5;
         },
         -1, -1},
        {"-19 running", {.Algorithm = -19},
         [](CellIndication& t) {
             // For a started diesel FuelLifeTime is set as a moment on the game clock, here later
             // than now. The -20 rows leave Started alone and give plain amounts instead, so the
             // two kinds of value must not be mixed.
             t.pult->GetDiesel().Started = true;
             t.pult->GetDiesel().FuelLifeTime = t.game.CurrentDateTime + 1;
         },
         3, 3},
        {"-19 stopped", {.Algorithm = -19}, nullptr, -1, -1},
        {"-47 barrier", {.Algorithm = -47, .Crossing = 0}, CrossingFlags<crBarrierOn>, 1, 1},
        {"-47 open", {.Algorithm = -47, .Crossing = 0}, nullptr, -1, -1},
        {"-46 lamp lit", {.Algorithm = -46, .Crossing = 0}, CrossingFlags<crLampLit>, 1, 1},
        {"-46 lamp blinking", {.Algorithm = -46, .Crossing = 0}, CrossingFlags<crLampBlinking>, -1, 1},
        {"-45 closed by the officer", {.Algorithm = -45, .Crossing = 0}, CrossingFlags<crClosed | crClosedByOfficer>, 1, 1},
        {"-45 closed otherwise", {.Algorithm = -45, .Crossing = 0}, CrossingFlags<crClosed | crClosedByKeeper>, 2, 2},
        {"-45 closing, button held", {.Algorithm = -45, .Crossing = 0},
         [](CellIndication& t) {
             // A pending activation time makes the lamp blink, and the held button selects the
             // frame: 1 with it, 2 without it in the next row. These match the steady frames for a
             // crossing closed by the officer and closed otherwise.
             t.Crossing().IncludeFlags(crButtonHeld);
             t.Crossing().ActivationDateTime = t.game.CurrentDateTime + 1;
         },
         -1, 1},
        {"-45 closing on an approach", {.Algorithm = -45, .Crossing = 0},
         [](CellIndication& t) { t.Crossing().ActivationDateTime = t.game.CurrentDateTime + 1; }, -1, 2},
        {"-45 open", {.Algorithm = -45, .Crossing = 0}, CrossingFlags<crClosedByOfficer>, -1, -1},
    };
    CheckFrames(cases, 2);
}

// Switch lamps in layer 2. The loaded switch stands at plus with its key at plus, which is why a
// row without a prepare function already gives 3 for algorithm 5.
TEST_F(CellIndication, SwitchLamps)
{
    // Algorithm 5 shows plus only while the key is at plus, switches are always shown or the
    // indication is held. Algorithm 6 shows a missing match between command and controlled state,
    // so it is dark at either end position and 1 when moving, without control or commanded
    // elsewhere.
    const TFrameCase cases[] = {
        {"-1 returning to plus, at plus", SwitchLamp(-1), [](CellIndication& t) { t.Switch(0).IncludeFlags(swAutoReturnPlus); }, 2, 2},
        {"-1 returning to minus, at plus, free", SwitchLamp(-1),
         [](CellIndication& t) { t.Switch(0).IncludeFlags(swAutoReturnMinus); }, -1, 1},
        {"-1 no return, free", SwitchLamp(-1), nullptr, -1, 1},
        {"-1 no return, locked", SwitchLamp(-1), [](CellIndication& t) { t.Switch(0).IncludeFlags(swRouteLocked); }, -1, -1},
        {"5 at plus, key at plus", SwitchLamp(5), nullptr, 3, 3},
        {"5 at plus, key in the middle", SwitchLamp(5), [](CellIndication& t) { t.Switch(0).ExcludeFlags(swKeyPlus); }, -1, -1},
        {"5 at plus, shown always", SwitchLamp(5),
         [](CellIndication& t) {
             // The key flag is removed first, since with it the lamp would be lit anyway and
             // ShowSwitches would go untested.
             t.Switch(0).ExcludeFlags(swKeyPlus);
             t.pult->ShowSwitches = true;
         },
         3, 3},
        {"5 at plus, indication held", SwitchLamp(5),
         [](CellIndication& t) {
             // Here too the key leaves plus, so that the region's rgIndication is the one
             // remaining reason for frame 3.
             t.Switch(0).ExcludeFlags(swKeyPlus);
             t.StationRegion().IncludeFlags(rgIndication);
         },
         3, 3},
        {"5 at minus, key at minus", SwitchLamp(5),
         [](CellIndication& t) {
             // Assigning Flags also drops the loaded plus command and plus key. Adding the minus
             // bits would leave both directions set. Layer 2 stays dark because minus belongs to
             // layer 3, where the same state gives 2.
             t.Switch(0).Flags = swCommandMinus | swKeyMinus;
             t.Switch(0).ControlledState = csMinus;
         },
         -1, -1},
        {"6 at plus", SwitchLamp(6), nullptr, -1, -1},
        {"6 at minus", SwitchLamp(6),
         [](CellIndication& t) {
             // Command and controlled state are changed together. With just one of them changed
             // the switch counts as out of agreement and algorithm 6 gives 1, as the last but one
             // row shows.
             t.Switch(0).Flags = swCommandMinus;
             t.Switch(0).ControlledState = csMinus;
         },
         -1, -1},
        {"6 moving", SwitchLamp(6), [](CellIndication& t) { t.Switch(0).ControlledState = csMovingMinus; }, 1, 1},
        {"6 no control", SwitchLamp(6), [](CellIndication& t) { t.Switch(0).ControlledState = csNoControl; }, 1, 1},
        {"6 at plus, commanded to minus", SwitchLamp(6), [](CellIndication& t) { t.Switch(0).Flags = swCommandMinus; }, 1, 1},
        {"6 without a switch", {.Algorithm = 6, .Switch = 4}, nullptr, -1, -1},
    };
    CheckFrames(cases, 2);
}

// The same kinds of cells asked for layer 3. Signal lamps here mostly follow Signal2 and switch
// algorithm 5 shows minus, so a cell can carry two independent lamps.
TEST_F(CellIndication, TheOtherCellsOfTheButtonLayer)
{
    // Captures nothing, so it converts to the prepare pointer. Command, key and controlled state
    // all agree on minus, which is the complete condition for frame 2.
    auto minus = [](CellIndication& t) {
        t.Switch(0).Flags = swCommandMinus | swKeyMinus;
        t.Switch(0).ControlledState = csMinus;
    };
    // Algorithm 4 shows the key position: 1 for plus, 2 for minus, and 0 when neither or both bits
    // are set. Algorithm 24 is an exception among the signal cells, as its red lamp in this layer
    // follows the first signal.
    const TFrameCase cases[] = {
        {"4 key at plus", SwitchLamp(4), nullptr, 1, 1},
        {"4 key at minus", SwitchLamp(4), [](CellIndication& t) { t.Switch(0).Flags = swKeyMinus; }, 2, 2},
        {"4 key in the middle", SwitchLamp(4), [](CellIndication& t) { t.Switch(0).Flags = 0; }, 0, 0},
        {"4 both key bits", SwitchLamp(4), [](CellIndication& t) { t.Switch(0).Flags = swKeyPlus | swKeyMinus; }, 0, 0},
        {"5 at minus, key at minus", SwitchLamp(5), minus, 2, 2},
        {"5 at minus, key in the middle", SwitchLamp(5),
         [](CellIndication& t) {
             t.Switch(0).Flags = swCommandMinus;
             t.Switch(0).ControlledState = csMinus;
         },
         -1, -1},
        {"5 at plus", SwitchLamp(5), nullptr, -1, -1},
        {"21 of the second signal", {.Algorithm = 21, .Signal1 = 1, .Signal2 = 0},
         [](CellIndication& t) {
             // Signal 0 is open on its train route, and the plan names it as Signal2. The frame
             // therefore has to come from the second link, since signal 1 in Signal1 is left
             // closed.
             t.LockRoute(rfTrain);
             t.Signal(0).IncludeFlags(slGreen);
         },
         3, 3},
        {"21 second signal closed", {.Algorithm = 21, .Signal1 = 0, .Signal2 = 1},
         [](CellIndication& t) {
             // The reverse arrangement: the open signal is now Signal1, and the closed one in
             // Signal2 has to keep layer 3 dark.
             t.LockRoute(rfTrain);
             t.Signal(0).IncludeFlags(slGreen);
         },
         -1, -1},
        {"22 of the second signal", {.Algorithm = 22, .Signal2 = 1},
         [](CellIndication& t) { t.Signal(1).IncludeFlags(slWhite); }, 2, 2},
        {"23 of the second signal", {.Algorithm = 23, .Signal1 = 0, .Signal2 = 1},
         [](CellIndication& t) { t.Signal(0).IncludeFlags(slWhite8); }, -1, -1},
        {"24 red of the first signal", {.Algorithm = 24, .Signal1 = 0, .Signal2 = 1}, nullptr, 1, 1},
        {"24 first signal not red", {.Algorithm = 24, .Signal1 = 0, .Signal2 = 1},
         [](CellIndication& t) { t.Signal(0).Flags = sgOdd | slYellow; }, -1, -1},
        {"-28 of the second signal", {.Algorithm = -28, .Signal2 = 0}, SignalFlags<slGreen>, 3, 3},
        {"-27 of the second signal", {.Algorithm = -27, .Signal1 = 0, .Signal2 = 1}, SignalFlags<slYellow>, -1, -1},
        {"-21 of the second signal", {.Algorithm = -21, .Signal2 = 0}, nullptr, 2, 2},
        // The line's end 1 is post 0, end 2 post 2. Nothing is locked or occupied, both staffs in.
        {"-25 end 1 may reverse", LineLamp(-25), LineFlags<rgStaffLock1 | rgStaffLock2>, 2, 2},
        {"-25 end 1 blocked by the staff of end 2", LineLamp(-25), LineFlags<rgStaffLock1>, 1, 1},
        {"-23 end 2 may reverse", LineLamp(-23), LineFlags<rgStaffLock1 | rgStaffLock2>, 2, 2},
        {"-23 end 2 blocked by the staff of end 1", LineLamp(-23), LineFlags<rgStaffLock2>, 1, 1},
        {"-23 blocked while reversing", LineLamp(-23),
         [](CellIndication& t) {
             // Both staffs in would give 2, as in the row for end 2 above. The running reversal
             // alone turns the answer into 1.
             t.LineRegion().IncludeFlags(rgStaffLock1 | rgStaffLock2);
             t.LineRegion().TimeToReverse = t.game.CurrentDateTime + 1;
         },
         1, 1},
        {"29 staff button has no lamp", LineLamp(29), LineFlags<rgStaffLock1 | rgDeparture1>, 0, 0},
        {"6 middle key has no picture", SwitchLamp(6), nullptr, 0, 0},
    };
    CheckFrames(cases, 3);
}

// Sweeps a range of algorithm numbers to pin which ones react to being pressed, including numbers
// on either side of the button ranges.
TEST_F(CellIndication, AButtonShowsPressedOnlyWhileItIsThePressedCell)
{
    for (int algorithm = -35; algorithm <= 55; ++algorithm) {
        // This list is the expectation itself, not taken from the model. The gaps at 4 to 6, 21 to
        // 24 and 29 to 30 are cells that ignore pressing, so a new button algorithm must be added
        // here too.
        const bool button = (algorithm >= 1 && algorithm <= 3) || (algorithm >= 7 && algorithm <= 20) ||
                            (algorithm >= 25 && algorithm <= 28) || (algorithm >= 31 && algorithm <= 50);
        Load(StationXml());
        // Phase 4 keeps the offsets apart from the -1 of an empty answer: a button goes from 4 to
        // 5 when pressed. All these links are filled so that algorithms of different kinds have an
        // object to refer to.
        TPultCell& cell = Put({.Col = 6, .Row = 2, .Algorithm = static_cast<TCellAlgorithm>(algorithm),
                               .Signal1 = 0, .Switch = 0, .EC = 0, .Region = 0, .Crossing = 0, .Layer3 = {40, 4}});
        const int16_t idle = cell.GetLayerFrame(3);
        // Same column but another row, so comparing columns alone would be caught.
        pult->PressedCell = TSmallPoint{6, 1};
        EXPECT_EQ(cell.GetLayerFrame(3), idle) << algorithm << ": another cell is pressed";
        pult->PressedCell = TSmallPoint{6, 2};
        EXPECT_EQ(cell.GetLayerFrame(3), button ? idle + 1 : idle) << algorithm;
        // An idle frame equal to the phase proves that no latch was set in the loaded station.
        // Otherwise the button would already stand one frame on and the comparison above would
        // mean something else.
        if (button) {
            EXPECT_EQ(idle, 4) << algorithm << ": nothing latched";
        }
    }
}

// Buttons whose picture follows a stored flag, so that they still look pressed after being
// released.
TEST_F(CellIndication, LatchingButtonsShowTheirStatePressedOrNot)
{
    struct Case {
        TCellPlan cell;
        // Called after the cell is placed, unlike prepare in the lamp tables, because the frame is
        // needed both before and after the change.
        void (*latch)(CellIndication&);
    };
    const Case cases[] = {
        {LineLamp(9), [](CellIndication& t) { t.LineRegion().IncludeFlags(rgHandOverButton); }},
        {PostLamp(18), PostFlags<efNoSwitchRequests>},
        {{.Algorithm = 20}, PanelFlags<pfBellOff>},
        {PostLamp(25), PostFlags<efPowerCut>},
        {{.Algorithm = 26}, PanelFlags<pfBell>},
        {PostLamp(31), PostFlags<efAutomation1On>},
        {PostLamp(32), PostFlags<efAutomation2On>},
        {PostLamp(47), PostFlags<efSettingCancel>},
        {{.Algorithm = 48, .Crossing = 0}, CrossingFlags<crClosedByOfficer>},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        TCellPlan plan = c.cell;
        plan.Col = 2;
        plan.Layer3 = {40, 0};
        // Kept by reference so that the same cell answers before and after the latch is set,
        // without being placed again.
        const TPultCell& cell = Put(plan);
        EXPECT_EQ(cell.GetLayerFrame(3), 0) << plan.Algorithm;
        c.latch(*this);
        EXPECT_EQ(cell.GetLayerFrame(3), 1) << plan.Algorithm;
        // Pressed and latched do not add up: the frame stays at 0 + 1 = 1, since 2 would be a
        // different picture.
        pult->PressedCell = TSmallPoint{2, 0};
        EXPECT_EQ(cell.GetLayerFrame(3), 1) << plan.Algorithm << ": pressed and latched is still one frame on";
        pult->PressedCell = NoCell;

        // The same state does not light a button that does not latch it.
        TCellPlan other = plan;
        other.Col = 3;
        // Algorithm 15 is in the button ranges of the test above, so its frame could move. Staying
        // at 0 shows that each flag affects its own button and not buttons in general.
        other.Algorithm = 15;
        EXPECT_EQ(Put(other).GetLayerFrame(3), 0) << plan.Algorithm;
    }
}

// Layers 0 and 1 take their colour from Section1 and Section2. For some algorithms one or both
// layers ignore the section and keep the plain phase.
TEST_F(CellIndication, TrackLayersShowTheSectionsColours)
{
    // Frame offsets of this station: free 0, route 1, occupied 2; the layers have phase 4.
    struct Case {
        const char* what;
        TCellPlan cell;
        void (*prepare)(CellIndication&);
        // With phase 4 the section gives 4, 5 or 6. Without a section, algorithm 22 uses the
        // signal: 3 when no route is being set and 7 when one is, which is one below and three
        // above the phase. Without either link the layer stays at 4.
        int16_t layer0, layer1;
    };
    // Section 2 is free after loading, so one toggle makes it occupied. Calling this twice would
    // free it again.
    auto occupy = [](CellIndication& t) { t.Section(2).ToggleOccupied(); };
    const Case cases[] = {
        {"free track", {.Algorithm = 0, .Section1 = 2, .Section2 = 2}, nullptr, 4, 4},
        {"occupied track", {.Algorithm = 0, .Section1 = 2, .Section2 = 2}, occupy, 6, 6},
        {"locked and free", {.Algorithm = 0, .Section1 = 2},
         [](CellIndication& t) { t.Section(2).IncludeFlags(sfOdd | sfTrainRoute); }, 5, 4},
        // Only the high half of the flags says layer 1 shows occupation inside a route alone.
        {"each layer its own half of the flags", {.Algorithm = 0, .Section1 = 2, .Section2 = 2, .Flags = pcLockedOnly << 16},
         occupy, 6, 4},
        {"the low half for layer 0", {.Algorithm = 0, .Section1 = 2, .Section2 = 2, .Flags = pcLockedOnly}, occupy, 4, 6},
        {"signal cell 21", {.Algorithm = 21, .Section1 = 2}, occupy, 6, 4},
        {"switch power cell 25", {.Algorithm = 25, .Section1 = 2}, occupy, 6, 4},
        {"lamp -27", {.Algorithm = -27, .Section2 = 2}, occupy, 4, 6},
        {"lamp -28", {.Algorithm = -28, .Section1 = 2}, occupy, 6, 4},
        {"-14 in layer 0 only", {.Algorithm = -14, .Section1 = 2, .Section2 = 2}, occupy, 6, 4},
        {"a button is no track", {.Algorithm = 26, .Section1 = 2, .Section2 = 2}, occupy, 4, 4},
        {"-29 is no track", {.Algorithm = -29, .Section1 = 2, .Section2 = 2}, occupy, 4, 4},
        {"signal in setting, no section", {.Algorithm = 22, .Signal1 = 0, .Signal2 = 1},
         [](CellIndication& t) { t.Signal(1).RouteToSetting = 0; }, 3, 7},
        {"signal not in setting", {.Algorithm = 22, .Signal1 = 0}, nullptr, 3, 4},
        {"the section comes before the signal", {.Algorithm = 22, .Section1 = 2, .Signal1 = 0},
         [](CellIndication& t) { t.Signal(0).RouteToSetting = 0; }, 4, 4},
        {"a section outside the panel", {.Algorithm = 0, .Section1 = 40, .Section2 = -1}, nullptr, 4, 4},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        if (c.prepare)
            c.prepare(*this);
        // The two layers get different blocks but the same phase, so any difference between the
        // expected frames comes from the links, the algorithm or the flags.
        TCellPlan plan = c.cell;
        plan.Layer0 = {1, 4};
        plan.Layer1 = {2, 4};
        const TPultCell& cell = Put(plan);
        EXPECT_EQ(cell.GetLayerFrame(0), c.layer0) << c.what;
        EXPECT_EQ(cell.GetLayerFrame(1), c.layer1) << c.what;
    }
}

TEST_F(CellIndication, EmptyLayersOverlaysAndPhases)
{
    // Sets the conditions for algorithms -33 and 26 in advance, so that the cells below have
    // something to indicate and an unchanged frame is not due to an idle panel.
    pult->IncludeFlags(pfLongSwitching | pfBell);
    // Every layer's condition holds, but a layer without a block shows its phase as it stands.
    TPultCell& empty = Put({.Col = 0, .Algorithm = -33});
    for (int layer = 0; layer < TPultCell::LayerCount; ++layer)
        EXPECT_EQ(empty.GetLayerFrame(layer), -1) << layer;
    // Block -1 means no block. The lit lamp would make 5 into 6, so getting exactly 5 shows that
    // no offset is applied.
    empty.SubBlockLayers[2] = {-1, 5};
    EXPECT_EQ(empty.GetLayerFrame(2), 5);

    // A lamp on phase 4 shows frame 3 when dark, phase 0 draws nothing.
    TPultCell& lamp = Put({.Col = 1, .Algorithm = -16, .Layer2 = {12, 4}});
    EXPECT_EQ(lamp.GetLayerFrame(2), 3);
    // Changes the phase of the placed cell, and the next answer must use it: 0 - 1 = -1, the value
    // for drawing nothing.
    lamp.SetLayerPhase(2, 0);
    EXPECT_EQ(lamp.GetLayerFrame(2), -1);

    // The overlay never changes, whatever the cell indicates.
    TPultCell& overlay = Put({.Col = 2, .Algorithm = 26, .Layer3 = {40, 0}});
    // Layer 4 is set directly on the cell. Layer 3 of the same cell moves from 0 to 1 because the
    // bell is on, which shows that the cell does indicate something while layer 4 keeps its 2.
    overlay.SubBlockLayers[4] = {90, 2};
    EXPECT_EQ(overlay.GetLayerFrame(3), 1);
    EXPECT_EQ(overlay.GetLayerFrame(4), 2);

    // Layer numbers below and above the valid range 0 to 4 must answer -1 instead of reading past
    // the layers; 5 is the first one outside.
    for (int layer : {-1, 5, 100})
        EXPECT_EQ(overlay.GetLayerFrame(layer), -1) << layer;
}

// A capped button keeps its cap state in the phase of layer 3, and both the picture and the seal
// text are derived from it.
TEST_F(CellIndication, CapsShowOpenHeldClosedAndSealed)
{
    struct Case {
        int16_t phase;
        bool pressed;
        int16_t frame;
        const char* seal;
    };
    // Only an open button has a pressed picture here, going from 0 to 1. Open and closed caps
    // share the text for a removed seal; spSealed alone gives the text for a seal in place.
    const Case cases[] = {
        {spOpen, false, 0, "Снята"},
        {spOpen, true, 1, "Снята"},
        {spCapClosed, false, 2, "Снята"},
        {spSealed, false, 3, "Навешена"},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        TPultCell& cell = Put({.Col = 1, .Algorithm = 12, .EC = 0, .Layer3 = {72, c.phase}});
        // Set explicitly in both cases, so the result does not rest on whatever cell the load left
        // as pressed.
        pult->PressedCell = c.pressed ? TSmallPoint{1, 0} : NoCell;
        EXPECT_EQ(cell.GetLayerFrame(3), c.frame) << c.phase << " " << c.pressed;
        // Nothing has touched the seal since loading, so the text dates its state from the start
        // of the simulation.
        EXPECT_EQ(cell.GetSealText(), std::string(c.seal) + " с начала симуляции") << c.phase << " " << c.pressed;
    }
}

// Asking for a frame must be free of side effects, because drawing the panel more or less often
// would otherwise change the simulation or its save.
TEST_F(CellIndication, AnIndicationChangesNothing)
{
    // In the lit phase, cells that blink take their lit path while being asked.
    pult->IncludeFlags(pfBlinkPhase);
    Put({.Col = 0, .Algorithm = -21, .Signal1 = 0, .Signal2 = 1, .Layer0 = {1, 0}, .Layer1 = {1, 0},
         .Layer2 = {1, 0}, .Layer3 = {1, 0}});
    Put({.Col = 1, .Algorithm = 5, .Section1 = 1, .Switch = 0, .Layer0 = {1, 0}, .Layer2 = {1, 0}, .Layer3 = {1, 0}});
    Put({.Col = 2, .Algorithm = -25, .EC = 1, .Region = 0, .Layer2 = {1, 0}, .Layer3 = {1, 0}});
    // Taken after the cells are placed, since they are part of what could change. A comparison
    // with an earlier save could differ just through the placing.
    const std::string before = Saved();
    for (int col = 0; col < 3; ++col)
        for (int layer = 0; layer < TPultCell::LayerCount; ++layer)
            Cell(col, 0).GetLayerFrame(layer);
    // Compares the complete saved text, so a change in any saved object is noticed, not only one
    // in the three cells asked.
    EXPECT_EQ(Saved(), before);
}

// Guards against answers remembered from an earlier question: model state, section link, algorithm
// and block are all changed under the same cell.
TEST_F(CellIndication, ALayerFollowsTheCellAndTheStateAsTheyStandAtEachQuestion)
{
    // The same cell asked after each change, of the model or of the cell itself: nothing from an
    // earlier answer may show. Free 0, route 1, occupied 2; both layers have phase 4.
    struct Step {
        const char* what;
        // Receives the cell as well as the fixture, since some steps alter the cell's own fields
        // directly without going through a setter.
        void (*change)(CellIndication&, TPultCell&);
        int16_t layer0, layer2;
    };
    // The steps build on each other, so their order matters. With phase 4 the barrier lamp is 4 -
    // 1 = 3 when dark and 4 + 1 = 5 when on; the occupancy lamp is 4 + 2 = 6 for free and 5 for
    // occupied. Linking to section 1 brings back 4 and 3 although section 2 stays occupied with
    // its barrier on.
    const Step steps[] = {
        {"barrier lamp over free track", [](CellIndication&, TPultCell&) {}, 4, 3},
        {"the track occupied", [](CellIndication& t, TPultCell&) { t.Section(2).ToggleOccupied(); }, 6, 3},
        {"the barrier on", [](CellIndication& t, TPultCell&) { t.Section(2).IncludeFlags(sfBarrierOn); }, 6, 5},
        {"linked to the free switch section", [](CellIndication&, TPultCell& c) { c.Section1 = 1; }, 4, 3},
        {"now an occupancy lamp", [](CellIndication&, TPultCell& c) { c.Algorithm = caOccupancyLamp; }, 4, 6},
        {"its section occupied", [](CellIndication& t, TPultCell&) { t.Section(1).ToggleOccupied(); }, 4, 5},
        {"now a track cell", [](CellIndication&, TPultCell& c) { c.Algorithm = caTrack; }, 6, 4},
        {"the section freed again", [](CellIndication& t, TPultCell&) { t.Section(1).ToggleOccupied(); }, 4, 4},
        {"an algorithm outside the table", [](CellIndication&, TPultCell& c) { c.Algorithm = 900; }, 4, 4},
        {"back to a barrier lamp", [](CellIndication&, TPultCell& c) { c.Algorithm = caBarrierLamp; }, 4, 3},
        {"its lamp layer emptied", [](CellIndication&, TPultCell& c) { c.SubBlockLayers[2].SubBlock = -1; }, 4, 4},
    };
    // Placed once, outside the loop. Placing or loading again for each step would give a fresh
    // cell and hide an outdated answer.
    TPultCell& cell = Put({.Algorithm = caBarrierLamp, .Section1 = 2, .Layer0 = {1, 4}, .Layer2 = {2, 4}});
    for (const Step& s : steps) {
        s.change(*this, cell);
        // Both layers are asked after every step, including those that affect just one, so the
        // other is checked for staying as it was.
        EXPECT_EQ(cell.GetLayerFrame(0), s.layer0) << s.what;
        EXPECT_EQ(cell.GetLayerFrame(2), s.layer2) << s.what;
    }
}
