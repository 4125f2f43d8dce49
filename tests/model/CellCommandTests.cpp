/*
 * Presses single panel cells and checks what each algorithm number does to the station. A test
 * loads the station, places a cell with the wanted links through Put, clicks it, and then looks at
 * flags, timers and recorded sounds, or compares the saved text before and after. The saved text
 * serves where nothing may change, since it shows a change in whichever object it happened. The
 * station, the game options and the sound record belong to the fixture, so loops over cases reset
 * them at the start of each round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PanelStation.h"

using namespace panelstation;

namespace {

// Adds only the sound query to the shared station fixture. The case table needs a named type
// because its function pointers take the fixture as their argument.
class CellCommand : public PanelStation {
public:
    // Tells whether a start of this sound was recorded at any time since the record was last
    // cleared; a later stop does not change the answer.
    bool Played(int index) const
    {
        // Compares whole entries, so looking for "play 3" does not find "play 31".
        return std::find(sound.Events.begin(), sound.Events.end(), "play " + std::to_string(index)) !=
               sound.Events.end();
    }
};

// One row of the button table. The lambdas capture nothing, as they must to become plain function
// pointers, and reach the station through their parameter. The const parameter of done is a
// reminder that the check is made twice and must not alter anything.
struct TCommandCase {
    const char* what;
    TCellPlan cell;
    // Column inside the cell where the press lands. It matters for the switch keys, where columns
    // 7 and 8 lie on either side of the middle; the other rows simply use 8.
    int x;
    void (*prepare)(CellCommand&);     // the state the command needs, or nullptr
    bool (*done)(const CellCommand&);  // false before the command, true after it
};

// Cell links: the station region is post 0 region 0, the line track post 1 region 0.
constexpr TCellPlan Station(TCellAlgorithm algorithm) { return {.Algorithm = algorithm, .EC = 0, .Region = 0}; }
// A region is found by its post first and its index second, so region 0 here is another object
// than region 0 of the station post.
constexpr TCellPlan Line(TCellAlgorithm algorithm) { return {.Algorithm = algorithm, .EC = 1, .Region = 0}; }

}  // namespace

// A row is proved by a change: its check must fail before the press and hold after it. A new row
// therefore needs a prepare step whenever the loaded station already satisfies the check or lacks
// a state the command depends on. The left half of a switch cell is an example: the key is first
// put to minus so that turning it to plus can be seen, while the right half needs no preparation.
TEST_F(CellCommand, EveryButtonRunsItsOperation)
{
    // The number that opens each description is the algorithm of the cell. Many checks also demand
    // that the opposite flag is absent, so a button wired to the wrong kind or direction fails: a
    // train button must not set the shunting flag, and the staff button of one end must not lock
    // the other. The direction typed into the post comes from the signal: signal 0 gives odd and
    // signal 1 even. Staff release likewise follows the line direction, with rgDeparture1 for odd
    // and rgDeparture2 for even.
    const TCommandCase cases[] = {
        // Occupancy, for the administrator only.
        {"0 track cell", {.Algorithm = 0, .Section1 = 2}, 8, [](CellCommand& t) { t.game.ToggleByAdmin = true; },
         [](const CellCommand& t) { return t.Section(2).IsOccupied(); }},
        {"-22 occupancy lamp", {.Algorithm = -22, .Section1 = 2}, 8, [](CellCommand& t) { t.game.ToggleByAdmin = true; },
         [](const CellCommand& t) { return t.Section(2).IsOccupied(); }},
        {"-31 line lamp", {.Algorithm = -31, .Section1 = 0}, 8, [](CellCommand& t) { t.game.ToggleByAdmin = true; },
         [](const CellCommand& t) { return t.Section(0).IsOccupied(); }},
        {"-32 line lamp", {.Algorithm = -32, .Section1 = 0}, 8, [](CellCommand& t) { t.game.ToggleByAdmin = true; },
         [](const CellCommand& t) { return t.Section(0).IsOccupied(); }},
        // Route buttons: the kind decides what the post starts to type.
        {"1 shunting button", {.Algorithm = 1, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efShunting | efOdd) && !t.Post(0).HasAnyFlag(efTrain); }},
        {"22 shunting signal cell", {.Algorithm = 22, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efShunting | efOdd) && !t.Post(0).HasAnyFlag(efTrain); }},
        {"23 shunting signal cell", {.Algorithm = 23, .Signal1 = 1}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efShunting | efEven) && !t.Post(0).HasAnyFlag(efTrain); }},
        {"2 train button", {.Algorithm = 2, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efTrain | efOdd) && !t.Post(0).HasAnyFlag(efShunting); }},
        {"3 train button", {.Algorithm = 3, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efTrain | efOdd) && !t.Post(0).HasAnyFlag(efShunting); }},
        {"21 train signal cell", {.Algorithm = 21, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efTrain | efOdd) && !t.Post(0).HasAnyFlag(efShunting); }},
        {"24 train signal cell", {.Algorithm = 24, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAllFlags(efTrain | efOdd) && !t.Post(0).HasAnyFlag(efShunting); }},
        // Switch keys: the left half turns to plus, the right half to minus.
        {"4 left half", {.Algorithm = 4, .Switch = 0}, 7,
         [](CellCommand& t) { t.Switch(0).Flags = swCommandPlus | swKeyMinus; },
         [](const CellCommand& t) { return t.Switch(0).KeyPlus() && !t.Switch(0).KeyMinus(); }},
        {"4 right half", {.Algorithm = 4, .Switch = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Switch(0).KeyMinus() && !t.Switch(0).KeyPlus(); }},
        {"5 left edge", {.Algorithm = 5, .Switch = 0}, 0,
         [](CellCommand& t) { t.Switch(0).Flags = swCommandPlus | swKeyMinus; },
         [](const CellCommand& t) { return t.Switch(0).KeyPlus() && !t.Switch(0).KeyMinus(); }},
        {"5 right edge", {.Algorithm = 5, .Switch = 0}, 15, nullptr,
         [](const CellCommand& t) { return t.Switch(0).KeyMinus() && !t.Switch(0).KeyPlus(); }},
        {"6 middle key", {.Algorithm = 6, .Switch = 0}, 3, nullptr,
         [](const CellCommand& t) { return !t.Switch(0).KeyPlus() && !t.Switch(0).KeyMinus(); }},
        {"7 auxiliary throw", {.Algorithm = 7, .Switch = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Switch(0).HasAnyFlag(swAuxThrow); }},
        // The station region.
        {"8 indication", Station(8), 8, nullptr, [](const CellCommand& t) { return t.StationRegion().IndicationHeld(); }},
        {"9 hand over", Station(9), 8, nullptr,
         [](const CellCommand& t) { return t.StationRegion().HasAllFlags(rgHandedOver | rgHandOverButton); }},
        {"10 take back", Station(10), 8, [](CellCommand& t) { t.StationRegion().IncludeFlags(rgHandedOver); },
         [](const CellCommand& t) { return t.StationRegion().TimeToUnlocking > 0; }},
        // Sections.
        {"11 artificial release", {.Algorithm = 11, .Section1 = 2}, 8,
         [](CellCommand& t) { t.Section(2).IncludeFlags(sfOdd | sfTrainRoute); },
         [](const CellCommand& t) {
             // The press marks the section and tells its post as well. The flag on the post is the
             // same one that row 12 sets by hand before it starts the timer, so the two buttons
             // work in sequence.
             return t.Section(2).HasAnyFlag(sfArtificialRelease) && t.Post(0).HasAnyFlag(efArtificialRelease);
         }},
        {"13 barrier on", {.Algorithm = 13, .Section1 = 2}, 8,
         [](CellCommand& t) { t.Section(2).IncludeFlags(sfBarrierRequested); },
         [](const CellCommand& t) { return t.Section(2).HasAnyFlag(sfBarrierOn); }},
        {"14 barrier off", {.Algorithm = 14, .Section1 = 2}, 8,
         [](CellCommand& t) { t.Section(2).IncludeFlags(sfBarrierRequested | sfBarrierOn); },
         [](const CellCommand& t) { return !t.Section(2).HasAnyFlag(sfBarrierRequested | sfBarrierOn); }},
        // The station post.
        {"12 artificial release timer", Station(12), 8, [](CellCommand& t) { t.Post(0).IncludeFlags(efArtificialRelease); },
         [](const CellCommand& t) { return t.Post(0).IRTimer > 0; }},
        {"15 group cancel", Station(15), 8, nullptr, [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efGroupCancel); }},
        {"16 reset of route setting", Station(16), 8,
         [](CellCommand& t) {
             // Gives the reset something to clear; with an empty descriptor and no flags the check
             // would already hold before the press.
             t.Post(0).RouteDescriptor = "Н";
             // The same two flags that a train button on signal 0 leaves on the post.
             t.Post(0).IncludeFlags(efOdd | efTrain);
         },
         [](const CellCommand& t) { return t.Post(0).RouteDescriptor.empty() && !t.Post(0).HasAnyFlag(efOdd | efTrain); }},
        {"18 switch requests off", Station(18), 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efNoSwitchRequests); }},
        {"25 switch power", Station(25), 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efPowerCut) && t.Post(0).SwitchesOffTimer > 0; }},
        {"31 automation 1", Station(31), 8, nullptr, [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efAutomation1On); }},
        {"32 automation 2", Station(32), 8, nullptr, [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efAutomation2On); }},
        {"47 setting cancel", Station(47), 8, nullptr,
         [](const CellCommand& t) { return t.Post(0).HasAnyFlag(efSettingCancel); }},
        // The signal.
        {"19 invitation", {.Algorithm = 19, .Signal1 = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Signal(0).HasAnyFlag(slInvitation); }},
        {"33 line direction, normal", {.Algorithm = 33, .Signal1 = 0}, 8,
         [](CellCommand& t) { t.LineRegion().IncludeFlags(rgEven | rgStaffLock1 | rgStaffLock2); },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgReverseToOdd) && t.LineRegion().TimeToReverse > 0; }},
        {"36 line direction, auxiliary", {.Algorithm = 36, .Signal1 = 0}, 8,
         // The consent a normal reversal needs is missing: only the auxiliary one may go.
         [](CellCommand& t) {
             // With exactly these flags button 33 does nothing, as a later test shows, so this row
             // separates the two reversal buttons.
             t.LineRegion().IncludeFlags(rgEven | rgStaffLock1 | rgStaffLock2 | rgConsentRequired | rgAuxMode);
         },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgReverseToOdd) && t.LineRegion().TimeToReverse > 0; }},
        {"34 auxiliary assent on the approach line", {.Algorithm = 34, .Signal1 = 0}, 8,
         [](CellCommand& t) { t.LineRegion().IncludeFlags(rgOdd); },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgAssent); }},
        {"35 auxiliary mode on the approach line", {.Algorithm = 35, .Signal1 = 0}, 8,
         [](CellCommand& t) { t.LineRegion().IncludeFlags(rgOdd); },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgAuxMode); }},
        // The line track.
        {"29 staff button, end 1", Line(29), 8, nullptr,
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgStaffLock1) && !t.LineRegion().HasAnyFlag(rgStaffLock2); }},
        {"30 staff button, end 2", Line(30), 8, nullptr,
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgStaffLock2) && !t.LineRegion().HasAnyFlag(rgStaffLock1); }},
        {"37 arrival fixing, odd", Line(37), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgOdd | rgTrainOnStage); },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgArrivalFixed); }},
        {"38 arrival fixing, even", Line(38), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgEven | rgTrainOnStage); },
         [](const CellCommand& t) { return t.LineRegion().HasAnyFlag(rgArrivalFixed); }},
        {"39 assent, odd", Line(39), 8, nullptr,
         [](const CellCommand& t) { return t.LineRegion().HasAllFlags(rgAssent | rgOdd) && !t.LineRegion().HasAnyFlag(rgEven); }},
        {"40 assent, even", Line(40), 8, nullptr,
         [](const CellCommand& t) { return t.LineRegion().HasAllFlags(rgAssent | rgEven) && !t.LineRegion().HasAnyFlag(rgOdd); }},
        {"41 assent cancel, odd", Line(41), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgAssent | rgOdd); },
         [](const CellCommand& t) { return !t.LineRegion().HasAnyFlag(rgAssent | rgOdd); }},
        {"42 assent cancel, even", Line(42), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgAssent | rgEven); },
         [](const CellCommand& t) { return !t.LineRegion().HasAnyFlag(rgAssent | rgEven); }},
        {"43 arrival, odd", Line(43), 8,
         [](CellCommand& t) { t.LineRegion().IncludeFlags(rgOdd | rgTrainOnStage | rgArrivalFixed); },
         [](const CellCommand& t) { return !t.LineRegion().HasAnyFlag(rgOdd | rgTrainOnStage | rgArrivalFixed); }},
        {"44 arrival, even", Line(44), 8,
         [](CellCommand& t) { t.LineRegion().IncludeFlags(rgEven | rgTrainOnStage | rgArrivalFixed); },
         [](const CellCommand& t) { return !t.LineRegion().HasAnyFlag(rgEven | rgTrainOnStage | rgArrivalFixed); }},
        {"45 staff release, odd", Line(45), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgOdd); },
         [](const CellCommand& t) { return t.LineRegion().HasAllFlags(rgStaffReleased | rgDeparture1); }},
        {"46 staff release, even", Line(46), 8, [](CellCommand& t) { t.LineRegion().IncludeFlags(rgEven); },
         [](const CellCommand& t) { return t.LineRegion().HasAllFlags(rgStaffReleased | rgDeparture2); }},
        // The panel and the diesel.
        {"20 bell off", {.Algorithm = 20}, 8, nullptr,
         [](const CellCommand& t) { return t.pult->HasAnyFlag(pfBellOff) && t.Played(Sound::SwitchingAlarm); }},
        {"26 bell", {.Algorithm = 26}, 8, nullptr,
         [](const CellCommand& t) { return t.pult->HasAnyFlag(pfBell) && t.Played(Sound::Bell); }},
        {"27 diesel start", {.Algorithm = 27}, 8, nullptr, [](const CellCommand& t) { return t.pult->GetDiesel().StartingTime > 0; }},
        {"28 diesel stop", {.Algorithm = 28}, 8,
         [](CellCommand& t) {
             // The diesel is put into its running state directly, because the start button only
             // begins a countdown in StartingTime.
             t.pult->GetDiesel().Started = true;
             // Times count in days, so this lies one day ahead of the current moment.
             t.pult->GetDiesel().FuelLifeTime = t.game.CurrentDateTime + 1;
         },
         [](const CellCommand& t) { return !t.pult->GetDiesel().Started; }},
        // The crossing.
        {"48 crossing closing", {.Algorithm = 48, .Crossing = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Crossing().HasAnyFlag(crButtonHeld) && t.Crossing().ActivationDateTime > 0; }},
        {"49 manual closure", {.Algorithm = 49, .Crossing = 0}, 8, nullptr,
         [](const CellCommand& t) { return t.Crossing().HasAnyFlag(crManualClosure) && t.Crossing().ActivationDateTime > 0; }},
        {"50 release of manual closure", {.Algorithm = 50, .Crossing = 0}, 8,
         [](CellCommand& t) { t.Crossing().IncludeFlags(crManualClosure); },
         [](const CellCommand& t) { return !t.Crossing().HasAnyFlag(crManualClosure); }},
    };
    // Every row gets a freshly loaded station, so flags set by one button cannot help or block the
    // next.
    for (const TCommandCase& c : cases) {
        Load(StationXml());
        // The option belongs to the game and some rows turn it on, so it is put back before
        // prepare runs. Otherwise the rows after them would run with administrator rights.
        game.ToggleByAdmin = false;
        // Cleared after the load, so that a sound found later comes from this row and not from an
        // earlier one.
        sound.Events.clear();
        if (c.prepare)
            c.prepare(*this);
        // The cell is placed after prepare, so the state is complete by the time the button
        // exists.
        TPultCell& cell = Put(c.cell);
        // Guards the row itself: without it, a check that always holds would pass even if the
        // button did nothing. As an ASSERT it ends the whole test, so later rows are not run.
        ASSERT_FALSE(c.done(*this)) << c.what << ": already so before the press";
        cell.Click(c.x);
        EXPECT_TRUE(c.done(*this)) << c.what;
    }
}

TEST_F(CellCommand, NumbersWithoutACommandChangeNothing)
{
    // Linked to every kind of object, so that a command reaching any of them would show.
    const TCellAlgorithm idle[] = {17, -1, -2, -13, -14, -21, -23, -27, -28, -30, -33, -34, -40, -47, -48,
                                   51, 60, 32767, -32768};
    // Turned on so that a number wrongly treated as an occupancy cell would be seen; with the
    // option off such a press would be ignored anyway.
    game.ToggleByAdmin = true;
    for (TCellAlgorithm algorithm : idle) {
        Load(StationXml());
        sound.Events.clear();
        TPultCell& cell = Put({.Algorithm = algorithm, .Section1 = 2, .Section2 = 1, .Signal1 = 0, .Signal2 = 1,
                               .Switch = 0, .EC = 0, .Region = 0, .Crossing = 0});
        // Taken after Put, because placing the cell changes the station too and would otherwise
        // count as a difference.
        const std::string before = Saved();
        cell.Click(8);
        EXPECT_EQ(Saved(), before) << algorithm;
        // Sounds are recorded apart from the saved text, so they need a check of their own.
        EXPECT_TRUE(sound.Events.empty()) << algorithm;
    }
}

TEST_F(CellCommand, TheOccupancyToggleNeedsTheAdministratorOptionAndASection)
{
    struct Case {
        bool toggleByAdmin;
        int16_t section;
        bool occupied;
    };
    // The link -1 means no section and 99 lies past the end of the list. Only the last row has
    // both the option and a real section.
    const Case cases[] = {{false, 2, false}, {true, -1, false}, {true, 99, false}, {true, 2, true}};
    for (const Case& c : cases) {
        Load(StationXml());
        game.ToggleByAdmin = c.toggleByAdmin;
        TPultCell& cell = Put({.Algorithm = 0, .Section1 = c.section});
        cell.Click(8);
        // Section 2 is watched in all rows, even where the cell is linked elsewhere.
        EXPECT_EQ(Section(2).IsOccupied(), c.occupied) << c.toggleByAdmin << " " << c.section;
        // In the last row this press undoes the first. In the others the section was never
        // occupied, and the second press must not occupy it either.
        cell.Click(8);
        EXPECT_FALSE(Section(2).IsOccupied()) << "a second press frees it again";
    }
}

TEST_F(CellCommand, AButtonLinkedToNothingDoesNothing)
{
    // Links that are absent, and links past the ends of the lists, both mean "none".
    for (int16_t link : {int16_t(-1), int16_t(99)}) {
        // Covers the commands as well as the unused numbers around them. The counter is an int and
        // is cast only when the cell is built.
        for (int algorithm = -40; algorithm <= 55; ++algorithm) {
            // These act on the panel or its diesel, which are always there.
            if (algorithm == 20 || algorithm == 26 || algorithm == 27 || algorithm == 28)
                continue;
            // A fresh station for each number and link, 184 in all, so that one faulty command
            // cannot hide or cause a difference in the next.
            Load(StationXml());
            game.ToggleByAdmin = true;
            TPultCell& cell = Put({.Algorithm = static_cast<TCellAlgorithm>(algorithm), .Section1 = link,
                                   .Section2 = link, .Signal1 = link, .Signal2 = link, .Switch = link, .EC = link,
                                   .Region = link, .Crossing = link});
            const std::string before = Saved();
            cell.Click(8);
            EXPECT_EQ(Saved(), before) << algorithm << " linked to " << link;
        }
    }
    // A post that is there with a region that is not.
    Load(StationXml());
    // Button 39 works on region 0 of this post in the table above. Here the post exists but its
    // region 3 does not, so checking the post link alone would not be enough.
    TPultCell& cell = Put({.Algorithm = 39, .EC = 1, .Region = 3});
    const std::string before = Saved();
    cell.Click(8);
    EXPECT_EQ(Saved(), before);
}

TEST_F(CellCommand, ArrivalGoesToTheFarEndOfTheDirection)
{
    // Giving arrival to a bell post rings the line bell, so the bell tells which end was passed.
    struct Case {
        TCellAlgorithm algorithm;
        uint32_t direction;
        uint8_t station1Type, station2Type;
        bool bell;
    };
    // In the odd direction the far end is post 2, in the even direction post 0. Each direction is
    // tried with the bell post at either end, so a command that always rang, or that mixed up the
    // ends, would fail.
    const Case cases[] = {
        {43, rgOdd, etStation, etBellPost, true},
        {43, rgOdd, etBellPost, etStation, false},
        {44, rgEven, etStation, etBellPost, false},
        {44, rgEven, etBellPost, etStation, true},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        sound.Events.clear();
        // The two ends of the line are posts 0 and 2; post 1 is the line between them. The types
        // are kept as plain bytes in the table and turned into TECType here.
        Post(0).ECType = static_cast<TECType>(c.station1Type);
        Post(2).ECType = static_cast<TECType>(c.station2Type);
        // Arrival needs the direction of the button, a train on the stage and the fixed arrival,
        // the same state that rows 43 and 44 prepare above.
        LineRegion().IncludeFlags(c.direction | rgTrainOnStage | rgArrivalFixed);
        Put(Line(c.algorithm)).Click(8);
        // Shows that the arrival was really given. Without this, the rows that expect no bell
        // would also pass if the press had been refused.
        EXPECT_FALSE(LineRegion().HasAnyFlag(rgArrivalFixed)) << c.algorithm;
        EXPECT_EQ(Played(Sound::LineBell), c.bell) << c.algorithm << " " << int(c.station1Type);
    }
}

TEST_F(CellCommand, ANormalReversalIsRefusedWithoutConsentWhileTheAuxiliaryModeIsHeld)
{
    // Everything a reversal needs is there except the consent, and rgAuxMode must not make up for
    // it. The auxiliary button 36 does reverse the line from this same state.
    LineRegion().IncludeFlags(rgEven | rgStaffLock1 | rgStaffLock2 | rgConsentRequired | rgAuxMode);
    TPultCell& cell = Put({.Algorithm = 33, .Signal1 = 0});
    const std::string before = Saved();
    cell.Click(8);
    EXPECT_EQ(Saved(), before);
}

TEST_F(CellCommand, BellAndBellOffButtonsStartAndStopTheirSounds)
{
    struct Case {
        TCellAlgorithm algorithm;
        int sound;
        std::vector<std::string> events;
    };
    // The sequence is press, reload, press. The bell gives one start and one stop, as the reload
    // does not start it again. The alarm has a second "play 3" in the middle, which comes from the
    // reload.
    const Case cases[] = {
        // The bell waits for its button after a load.
        {26, Sound::Bell, {"play 7", "stop 7"}},
        // No switch is out of control: the latched bell-off button itself rings, also after a load.
        {20, Sound::SwitchingAlarm, {"play 3", "play 3", "stop 3"}},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        sound.Events.clear();
        TPultCell& cell = Put({.Algorithm = c.algorithm});
        cell.Click(8);
        // The reload comes between the two presses, so the second one can only switch the sound
        // off if the button state was saved and read back.
        Reload();
        // The cell is looked up again at 0, 0, because the reference from before the reload may
        // belong to a panel that has been replaced.
        Cell(0, 0).Click(8);
        std::vector<std::string> events;
        // Keeps only the entries for the sound under test. The space before the number stops "play
        // 17" from counting as sound 7.
        for (const std::string& e : sound.Events)
            if (e.ends_with(" " + std::to_string(c.sound)))
                events.push_back(e);
        EXPECT_EQ(events, c.events) << c.algorithm;
        // The second press must release the latched flag too, not merely silence the sound;
        // otherwise the next load could start it again.
        EXPECT_FALSE(pult->HasAnyFlag(pfBell | pfBellOff)) << c.algorithm;
    }
}
