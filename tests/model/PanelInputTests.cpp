/*
 * Feeds left presses, releases and right presses straight to the panel and checks what they leave
 * behind: object flags, layer phases, the pressed cell, the time of the last action, sounds and
 * seal changes. A step that must change nothing is checked by comparing the saved panel text
 * before and after it. The table tests load a new panel for each row, so cells and flags have to
 * be put in after the load. The game, the sound recorder and the seal register outlive that load,
 * so clock, options, events and counts carry over from row to row unless the test sets them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelStation.h"

using namespace panelstation;

namespace {

class PanelInput : public PanelStation {
public:
    // The clicks of the press and release sounds only; the commands make sounds of their own.
    std::vector<std::string> Clicks() const
    {
        std::vector<std::string> clicks;
        // The order of the events is kept, so a comparison with {"play 8", "play 9"} checks that
        // the press sounds before the release and that each sounds once.
        std::copy_if(sound.Events.begin(), sound.Events.end(), std::back_inserter(clicks),
                     [](const std::string& e) { return e == "play 8" || e == "play 9"; });
        return clicks;
    }
};

}  // namespace

TEST_F(PanelInput, ARefusedPressChangesNothingAtAll)
{
    // A row gives the cell's algorithm, its first signal link and its top layer as block and
    // phase. The accepted field picks which of the two sets of checks below applies.
    struct Case {
        const char* what;
        TCellAlgorithm algorithm;
        int16_t signal;
        TSubBlockLayer button;
        bool clicableSignals;
        bool accepted;
    };
    // The bell rows bracket the cap blocks: 78 refuses in the sealed phase, while 69 and 79 take
    // the press in that same phase. Algorithms 21 to 24 are refused with the signal option off,
    // and 24 passes with it on; algorithm 2 passes with it off.
    const Case cases[] = {
        {"bell under an open cap", 26, -1, {70, spOpen}, false, true},
        {"bell under a closed cap", 26, -1, {70, spCapClosed}, false, false},
        {"bell under a sealed cap", 26, -1, {78, spSealed}, false, false},
        {"closed-looking phase on a block that is no cap", 26, -1, {69, spSealed}, false, true},
        {"the block past the caps", 26, -1, {79, spSealed}, false, true},
        {"train button of a signal cell, option off", 21, 0, {40, 0}, false, false},
        {"shunting button of a signal cell, option off", 22, 1, {40, 0}, false, false},
        {"signal cell 23, option off", 23, 1, {40, 0}, false, false},
        {"signal cell 24, option off", 24, 0, {40, 0}, false, false},
        {"signal cell, option on", 24, 0, {40, 0}, true, true},
        {"plain train button, option off", 2, 0, {40, 0}, false, true},
    };
    game.SoundClick = true;
    for (const Case& c : cases) {
        // Loading takes the game time as the last action. Left at the previous row's 30 seconds,
        // the clock would make the loaded time equal to the press time, and the two outcomes could
        // not be told apart.
        game.CurrentDateTime = Start;
        Load(StationXml());
        game.ClicableSignals = c.clicableSignals;
        Put({.Col = 3, .Row = 1, .Algorithm = c.algorithm, .Signal1 = c.signal, .Layer3 = c.button});
        // Another cell is marked as pressed beforehand. A refusal has to leave this mark alone,
        // which differs both from moving it to the new cell and from clearing it.
        pult->PressedCell = TSmallPoint{5, 2};
        const TDateTime loaded = pult->LastActionTime;
        game.CurrentDateTime = Start + hv::SecondsToDays(30);
        sound.Events.clear();
        // Taken after the clock, the option and the pressed cell are set, so the press is all that
        // lies between this text and the one compared with it.
        const std::string before = Saved();

        pult->CellMouseDown(3, 1, 4);

        if (c.accepted) {
            EXPECT_EQ(pult->PressedCell, (TSmallPoint{3, 1})) << c.what;
            EXPECT_EQ(pult->LastActionTime, game.CurrentDateTime) << c.what;
            EXPECT_NE(Saved(), before) << c.what << ": the command did not run";
            EXPECT_FALSE(Clicks().empty()) << c.what;
        } else {
            EXPECT_EQ(pult->PressedCell, (TSmallPoint{5, 2})) << c.what;
            EXPECT_EQ(pult->LastActionTime, loaded) << c.what;
            EXPECT_EQ(Saved(), before) << c.what;
            // Here the whole recording must be empty, not just the clicks: a refused press may not
            // let a command sound through either.
            EXPECT_TRUE(sound.Events.empty()) << c.what;
            EXPECT_FALSE(pult->ReleaseClickPending) << c.what;
        }
    }
}

TEST_F(PanelInput, AClosedCapOverALatchedButtonRefusesThePressLikeASeal)
{
    // Frame 3 is the sealed picture: phase 2 of the closed cap plus the latched bell.
    pult->IncludeFlags(pfBell);
    Put({.Col = 1, .Row = 1, .Algorithm = 26, .Layer3 = {71, spCapClosed}});
    const std::string before = Saved();
    pult->CellMouseDown(1, 1, 0);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(pult->PressedCell, NoCell);
    // The refused press leaves the seal's time alone too, so the text is still that of a cap in
    // place since the start.
    EXPECT_EQ(Cell(1, 1).GetSealText(), "Навешена с начала симуляции");
}

TEST_F(PanelInput, APositionWithoutACellTakesNoPress)
{
    const std::string before = Saved();
    // The grid is 16 by 4. Position 0,0 lies inside it but holds no cell; column -1, column 16 and
    // row 4 each lie one step outside.
    for (auto [col, row] : {std::pair{0, 0}, {-1, 0}, {16, 0}, {0, 4}}) {
        pult->CellMouseDown(col, row, 3);
        pult->CellRightClick(col, row);
        EXPECT_EQ(pult->PressedCell, NoCell) << col << "," << row;
    }
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(seals.Changes, 0);
}

TEST_F(PanelInput, ClickSoundsByAlgorithm)
{
    struct Case {
        TCellAlgorithm algorithm;
        bool soundClick;
        std::vector<std::string> clicks;
    };
    const std::vector<std::string> both = {"play 8", "play 9"};
    const std::vector<std::string> pressOnly = {"play 8"};
    // Algorithms 4, 5 and 6 click on the press alone. Silent 29 and 30 sit between 28 and 31,
    // which click twice, and 50 is tried against 51. The last two rows repeat 2 and 5 with the
    // option off and expect silence.
    const Case cases[] = {
        {2, true, both},       {1, true, both},       {28, true, both},  {31, true, both},
        {50, true, both},      {4, true, pressOnly},  {5, true, pressOnly}, {6, true, pressOnly},
        {29, true, {}},        {30, true, {}},        {0, true, {}},     {-5, true, {}},
        {51, true, {}},        {2, false, {}},        {5, false, {}},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        game.SoundClick = c.soundClick;
        // The cell is linked to a signal, a switch, a line region and a crossing at once, so one
        // plan serves every algorithm in the table.
        Put({.Col = 2, .Row = 0, .Algorithm = c.algorithm, .Signal1 = 0, .Switch = 0, .EC = 1, .Region = 0,
             .Crossing = 0, .Layer3 = {40, 0}});
        sound.Events.clear();
        Click(2, 0);
        EXPECT_EQ(Clicks(), c.clicks) << c.algorithm << (c.soundClick ? " with" : " without") << " clicks";
        // A complete click leaves no release sound owing, whether the algorithm has one, has none,
        // or the option is off.
        EXPECT_FALSE(pult->ReleaseClickPending) << c.algorithm;
        EXPECT_EQ(pult->PressedCell, NoCell) << c.algorithm;
    }
}

TEST_F(PanelInput, TheReleaseClickComesWithTheNextEndOfAPressWherePointerIs)
{
    game.SoundClick = true;
    Put({.Col = 2, .Row = 0, .Algorithm = 26, .Layer3 = {40, 0}});
    pult->CellMouseDown(2, 0, 8);
    EXPECT_TRUE(pult->ReleaseClickPending);
    // With the press sound dropped here, the list below can hold just what the release adds.
    sound.Events.clear();
    // The pointer slid off onto an empty place: the press ends there all the same.
    pult->CellMouseUp(9, 3);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"play 9"});
    EXPECT_EQ(pult->PressedCell, NoCell);
    // A second release without a press between adds no sound: the pending click is used up by the
    // first.
    pult->CellMouseUp(9, 3);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"play 9"});
}

TEST_F(PanelInput, HeldButtonsActOnPressAndAgainOnRelease)
{
    // The checks are plain function pointers, so their lambdas capture nothing and get the fixture
    // as an argument. A null prepare means that the freshly loaded station will do as it is.
    struct Case {
        const char* what;
        TCellPlan cell;
        void (*prepare)(PanelInput&);
        bool (*held)(const PanelInput&);       // what the press shows while the button is held
        bool (*released)(const PanelInput&);   // what the release leaves behind
    };
    const Case cases[] = {
        {"8 switch indication",
         {.Algorithm = 8, .EC = 0, .Region = 0},
         nullptr,
         [](const PanelInput& t) { return t.StationRegion().IndicationHeld(); },
         [](const PanelInput& t) { return !t.StationRegion().IndicationHeld(); }},
        {"12 artificial release counter",
         {.Algorithm = 12, .EC = 0},
         nullptr,
         [](const PanelInput& t) { return t.Post(0).CounterLit; },
         [](const PanelInput& t) { return !t.Post(0).CounterLit && t.Post(0).Counter == 0; }},
        {"19 invitation signal",
         {.Algorithm = 19, .Signal1 = 0},
         nullptr,
         [](const PanelInput& t) { return t.Signal(0).HasAnyFlag(slInvitation); },
         [](const PanelInput& t) { return !t.Signal(0).HasAnyFlag(slInvitation) && t.Signal(0).Counter == 0; }},
        {"34 assent while held, on the approach line",
         {.Algorithm = 34, .Signal1 = 0},
         [](PanelInput& t) { t.LineRegion().IncludeFlags(rgOdd); },
         [](const PanelInput& t) { return t.LineRegion().HasAnyFlag(rgAssent); },
         [](const PanelInput& t) { return !t.LineRegion().HasAnyFlag(rgAssent); }},
        {"35 auxiliary mode while held",
         {.Algorithm = 35, .Signal1 = 0},
         [](PanelInput& t) { t.LineRegion().IncludeFlags(rgOdd); },
         [](const PanelInput& t) { return t.LineRegion().HasAnyFlag(rgAuxMode); },
         [](const PanelInput& t) { return !t.LineRegion().HasAnyFlag(rgAuxMode); }},
        {"37 odd arrival counter",
         {.Algorithm = 37, .EC = 1, .Region = 0},
         nullptr,
         [](const PanelInput& t) { return t.LineRegion().CounterLit; },
         [](const PanelInput& t) { return !t.LineRegion().CounterLit && t.LineRegion().Counter == 0; }},
        {"38 even arrival counter",
         {.Algorithm = 38, .EC = 1, .Region = 0},
         nullptr,
         [](const PanelInput& t) { return t.LineRegion().CounterLit; },
         [](const PanelInput& t) { return !t.LineRegion().CounterLit && t.LineRegion().Counter == 0; }},
        {"48 crossing closing",
         {.Algorithm = 48, .Crossing = 0},
         nullptr,
         [](const PanelInput& t) {
             // The press merely marks the button as held; the officer's closure comes with the
             // release. Both flags are checked at both moments, so a closure set too early fails.
             return t.Crossing().HasAnyFlag(crButtonHeld) && !t.Crossing().HasAnyFlag(crClosedByOfficer);
         },
         [](const PanelInput& t) {
             return !t.Crossing().HasAnyFlag(crButtonHeld) && t.Crossing().HasAnyFlag(crClosedByOfficer);
         }},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        // Runs after the load, since flags set earlier would go away with the replaced panel.
        if (c.prepare)
            c.prepare(*this);
        // The table leaves out the position and the button picture, which are the same for every
        // row, so they are filled in on a copy.
        TCellPlan plan = c.cell;
        plan.Col = 4;
        plan.Row = 2;
        plan.Layer3 = {40, 0};
        Put(plan);
        // The held state must be absent at first; otherwise a flag already set by the load or by
        // prepare would pass for the work of the press.
        EXPECT_FALSE(c.held(*this)) << c.what << " before the press";
        pult->CellMouseDown(4, 2, 8);
        EXPECT_TRUE(c.held(*this)) << c.what;
        pult->CellMouseUp(4, 2);
        EXPECT_TRUE(c.released(*this)) << c.what;
        EXPECT_EQ(pult->PressedCell, NoCell) << c.what;
    }
}

TEST_F(PanelInput, EachCompletePressOfTheCrossingButtonTogglesTheOfficersClosure)
{
    Put({.Col = 0, .Row = 0, .Algorithm = 48, .Crossing = 0, .Layer3 = {40, 0}});
    Click(0, 0);
    EXPECT_TRUE(Crossing().HasAnyFlag(crClosedByOfficer));
    // No step has run since the click, so the crossing's 10 second delay is still pending and its
    // time is set.
    EXPECT_GT(Crossing().ActivationDateTime, 0);
    // The second click works on what the save kept. If the officer's closure were lost here, that
    // click would close the crossing again instead of releasing it.
    Reload();
    Click(0, 0);
    // With the two flags joined, the check holds when neither is set.
    EXPECT_FALSE(Crossing().HasAnyFlag(crClosedByOfficer | crButtonHeld));
    // Nothing else holds the crossing: the pending closing is given up at once.
    EXPECT_EQ(Crossing().ActivationDateTime, 0);
}

TEST_F(PanelInput, APressOnANonHeldButtonDoesNothingMoreOnRelease)
{
    Put({.Col = 0, .Row = 0, .Algorithm = 15, .EC = 0, .Layer3 = {40, 0}});
    pult->CellMouseDown(0, 0, 8);
    EXPECT_EQ(Cell(0, 0).GetLayerFrame(3), 1);
    // Taken while the button is down. The release must leave this text equal although the drawn
    // frame goes from 1 back to 0, so the frame follows the press and is not part of the saved
    // state.
    const std::string held = Saved();
    pult->CellMouseUp(0, 0);
    EXPECT_EQ(Saved(), held);
    EXPECT_TRUE(Post(0).HasAnyFlag(efGroupCancel));
    EXPECT_EQ(Cell(0, 0).GetLayerFrame(3), 0);
}

TEST_F(PanelInput, RightPressCapsRouteButtonsAndSwitchKeys)
{
    struct Case {
        TCellAlgorithm algorithm;
        bool (*capped)(const PanelInput&);
    };
    // Algorithms 1 and 2 act on the same signal but cap different buttons, so each row also
    // requires the other cap to be absent. Algorithms 4, 5 and 6 share the one red cap of the
    // switch.
    const Case cases[] = {
        {1, [](const PanelInput& t) { return t.Signal(0).HasAnyFlag(sgShuntingCapped) && !t.Signal(0).HasAnyFlag(sgTrainCapped); }},
        {2, [](const PanelInput& t) { return t.Signal(0).HasAnyFlag(sgTrainCapped) && !t.Signal(0).HasAnyFlag(sgShuntingCapped); }},
        {4, [](const PanelInput& t) { return t.Switch(0).HasRedCap(); }},
        {5, [](const PanelInput& t) { return t.Switch(0).HasRedCap(); }},
        {6, [](const PanelInput& t) { return t.Switch(0).HasRedCap(); }},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        Put({.Col = 1, .Row = 1, .Algorithm = c.algorithm, .Signal1 = 0, .Switch = 0, .Layer3 = {40, 0}});
        pult->CellRightClick(1, 1);
        EXPECT_TRUE(c.capped(*this)) << c.algorithm;
        // The cap has to survive the save, and the next right press then removes it from the
        // reloaded panel, not from the one that set it.
        Reload();
        EXPECT_TRUE(c.capped(*this)) << c.algorithm << " after a reload";
        pult->CellRightClick(1, 1);
        EXPECT_FALSE(c.capped(*this)) << c.algorithm << " a second time";
    }

    // The other buttons have no cap of their own.
    Load(StationXml());
    // The signal and switch links are the same as in the table, so an unchanged panel is not due
    // to a missing target.
    Put({.Col = 1, .Row = 1, .Algorithm = 3, .Signal1 = 0, .Switch = 0, .Layer3 = {40, 0}});
    const std::string before = Saved();
    pult->CellRightClick(1, 1);
    EXPECT_EQ(Saved(), before);
}

TEST_F(PanelInput, RightPressOpensClosesAndBreaksCaps)
{
    struct Case {
        const char* what;
        int16_t block;
        int16_t phase;
        bool pressed;    // the button under the cap is held
        int16_t after;
        bool stamped;    // a cap of the seal register: its time is taken
    };
    // An open cap closes, a closed one opens, and a sealed one becomes closed, so a sealed cap
    // needs two right presses to open. Blocks 70 to 72 also take the time and report to the
    // register, even when the phase stays because the button is held or the phase is no cap state.
    // Blocks 73, 74, 75 and 78 move without a stamp, and 69 does nothing.
    const Case cases[] = {
        {"open cap closes", 73, spOpen, false, spCapClosed, false},
        {"closed cap opens", 78, spCapClosed, false, spOpen, false},
        {"sealed cap loses its seal", 74, spSealed, false, spCapClosed, false},
        {"held button under an open cap", 75, spOpen, true, spOpen, false},
        {"register cap opens and is stamped", 70, spCapClosed, false, spOpen, true},
        {"register seal broken and stamped", 72, spSealed, false, spCapClosed, true},
        {"register cap held: stamped, not moved", 71, spOpen, true, spOpen, true},
        {"a phase that is no cap state stays", 71, 1, false, 1, true},
        {"no cap at all", 69, spCapClosed, false, spCapClosed, false},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        Put({.Col = 2, .Row = 3, .Algorithm = 15, .EC = 0, .Layer3 = {c.block, c.phase}});
        // Set directly and not through a left press, which would run the command and set the very
        // flag that the last check requires to be clear.
        if (c.pressed)
            pult->PressedCell = TSmallPoint{2, 3};
        const TDateTime loaded = pult->LastActionTime;
        game.CurrentDateTime = Start + hv::SecondsToDays(90);
        // The listener is shared by all rows, so its count starts again and a stamped row can
        // expect exactly 1.
        seals.Changes = 0;

        pult->CellRightClick(2, 3);

        const TPultCell& cell = Cell(2, 3);
        EXPECT_EQ(cell.GetLayer(3)->Phase, c.after) << c.what;
        EXPECT_EQ(cell.SealDateTime, c.stamped ? game.CurrentDateTime : 0) << c.what;
        EXPECT_EQ(seals.Changes, c.stamped ? 1 : 0) << c.what;
        EXPECT_EQ(pult->LastActionTime, loaded) << c.what;
        EXPECT_FALSE(Post(0).HasAnyFlag(efGroupCancel)) << c.what << ": a right press runs no command";
    }
}

TEST_F(PanelInput, ASealedCapIsPressedOnlyAfterItIsBrokenAndOpened)
{
    game.CurrentDateTime = Start + hv::SecondsToDays(60);
    Put({.Col = 0, .Row = 0, .Algorithm = 26, .Layer3 = {70, spSealed}});
    Click(0, 0);
    EXPECT_FALSE(pult->HasAnyFlag(pfBell));
    // The first right press breaks the seal but leaves the cap closed. It is stamped at 60 seconds
    // past 08:00, hence 08:01 in the text.
    pult->CellRightClick(0, 0);
    EXPECT_EQ(Cell(0, 0).GetSealText(), "Снята 01.01 в 08:01");
    // The closed cap is read back from the save and still refuses the click that follows; the
    // second right press opens it.
    Reload();
    Click(0, 0);
    EXPECT_FALSE(pult->HasAnyFlag(pfBell));
    pult->CellRightClick(0, 0);
    Click(0, 0);
    EXPECT_TRUE(pult->HasAnyFlag(pfBell));
}

TEST_F(PanelInput, AutoPause)
{
    struct Case {
        const char* what;
        bool autoPause;
        uint16_t minutes;
        double secondsSinceAction;
        bool pauses;
    };
    // Five minutes are 300 seconds, tried 0.1 second to either side. With no interval, the same
    // moment does not pause, so the elapsed time must exceed the limit. The last row uses the
    // largest uint16_t: 65535 * 60 = 3932100 seconds, and one second less must not pause, which
    // fails if the product wraps.
    const Case cases[] = {
        {"off", false, 0, 3600, false},
        {"no interval, same moment", true, 0, 0, false},
        {"no interval, a tick later", true, 0, 0.1, true},
        {"just before five minutes", true, 5, 299.9, false},
        {"just after five minutes", true, 5, 300.1, true},
        {"the longest interval", true, 65535, 65535 * 60.0 - 1, false},
    };
    for (const Case& c : cases) {
        Load(StationXml());
        game.AutoPause = c.autoPause;
        game.AutoPauseInterval = c.minutes;
        game.CurrentDateTime = pult->LastActionTime + hv::SecondsToDays(c.secondsSinceAction);
        EXPECT_EQ(pult->CheckAutoPause(), c.pauses) << c.what;
        // A pause starts the next interval; no pause leaves the last action where it was.
        EXPECT_EQ(pult->LastActionTime, c.pauses ? game.CurrentDateTime : Start) << c.what;
        // The next load takes the clock as its last action, and the rows without a pause expect
        // that to be Start.
        game.CurrentDateTime = Start;
    }
}

TEST_F(PanelInput, OnlyAnAcceptedLeftPressPutsOffTheAutoPause)
{
    game.AutoPause = true;
    game.AutoPauseInterval = 1;
    // Both cells carry the same command on the same cap block; the open phase lets a press through
    // and the sealed one refuses it.
    Put({.Col = 0, .Row = 0, .Algorithm = 15, .EC = 0, .Layer3 = {70, spOpen}});
    Put({.Col = 1, .Row = 0, .Algorithm = 15, .EC = 0, .Layer3 = {70, spSealed}});

    // The accepted press at 50 seconds moves the limit to 50 + 60 = 110. The refused press and the
    // right press at 109.9 must not move it, so 110.1 pauses.
    game.CurrentDateTime = Start + hv::SecondsToDays(50);
    Click(0, 0);
    game.CurrentDateTime = Start + hv::SecondsToDays(109.9);
    EXPECT_FALSE(pult->CheckAutoPause());
    // Neither a refused press nor a right press is an action.
    Click(1, 0);
    pult->CellRightClick(0, 0);
    game.CurrentDateTime = Start + hv::SecondsToDays(110.1);
    EXPECT_TRUE(pult->CheckAutoPause());
    // The pause at 110.1 began a new interval that ends at 170.1: 170 is still inside it and 170.2
    // is past it.
    game.CurrentDateTime = Start + hv::SecondsToDays(170);
    EXPECT_FALSE(pult->CheckAutoPause());
    game.CurrentDateTime = Start + hv::SecondsToDays(170.2);
    EXPECT_TRUE(pult->CheckAutoPause());
}

TEST_F(PanelInput, LoadingTakesTheGameTimeAsTheLastAction)
{
    game.AutoPause = true;
    game.CurrentDateTime = Start + hv::SecondsToDays(600);
    // The panel being saved was loaded at Start. The new one takes the clock at the moment it is
    // read, so the 600 seconds in between do not count as idle time.
    Reload();
    EXPECT_EQ(pult->LastActionTime, game.CurrentDateTime);
    EXPECT_FALSE(pult->CheckAutoPause());
}
