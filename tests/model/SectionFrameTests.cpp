/*
 * Checks which picture frame a track section gives its drawing cells and its line lamp, and also
 * its self-check and its information lines. The fixture loads a small panel from XML text; a test
 * then writes switch states, flags and axle counts straight into the panel and asks the section
 * for the result. Most tests load the panel once and run a table of rows over it, so whatever a
 * row changes is still there for the next one and has to be rewritten at the top of the loop. The
 * consistency test damages the section itself and therefore reloads the panel for each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "TrackStation.h"
#include "model/TimeTableUnit.h"

using namespace trackstation;

namespace {

// The frame values of the test panel.
constexpr int16_t Free = 1;
constexpr int16_t Occupied = 2;
// These numbers serve GetTrackFrame. The line lamp numbers its frames differently, so its test
// writes plain numbers instead.
constexpr int16_t InRoute = 3;

// 3СП holds the single switch "3"; 5-7СП holds the switches "5" and "7"; IП has none; НП-2
// belongs to no post. The signal Н leads from IП into 3СП.
TStationXml Station()
{
    TStationXml xml;
    // Links are numbers of objects in the other lists: Switch1="1" Switch2="2" name the switches
    // "5" and "7". The last section has neither EC nor Region, which leaves it without a post.
    xml.Sections = R"(<Section ID="0" Name="3СП" EC="0" Region="0" Switch1="0"/>)"
                   R"(<Section ID="1" Name="5-7СП" EC="0" Region="0" Switch1="1" Switch2="2"/>)"
                   R"(<Section ID="2" Name="IП" EC="0" Region="0"/>)"
                   R"(<Section ID="3" Name="НП-2"/>)";
    // The Section attribute points back to the section that lists the switch. Validate compares
    // the two directions, so a switch moved to another section must be changed in both lists.
    xml.Switches = R"(<Switch ID="0" Name="3" EC="0" Section="0" TrackNode="0" Flags="1"/>)"
                   R"(<Switch ID="1" Name="5" EC="0" Section="1" TrackNode="1" Flags="1"/>)"
                   R"(<Switch ID="2" Name="7" EC="0" Section="1" TrackNode="2" Flags="1"/>)";
    xml.TrackNodes = SwitchNode(0, 10, 0) + SwitchNode(1, 20, 1) + SwitchNode(2, 30, 2);
    // SectionFrom="2" makes IП the approach of the signal, which is why axles on IП can hide the
    // line lamp of 3СП. Signal 0 with its route 0 is also what Lock writes into a section.
    xml.Signals = R"(<Signal ID="0" Name="Н" EC="0" SectionFrom="2" SectionTo="0"><Routes>)"
                  R"(<Route ID="0" Name="Н-3" Flags="5">)" +
                  RouteSections({0}) + "</Route></Routes></Signal>";
    return xml;
}

// Lies and commands a switch as its state says.
void Put(TSwitch& sw, TControlledState state)
{
    sw.ControlledState = state;
    // Both command bits are cleared first, so exactly one is set afterwards and the other flags,
    // such as swRouteLocked, survive. Any state that is not minus or moving to minus gets the plus
    // command, csNoControl included.
    sw.Flags = (sw.Flags & ~(swCommandPlus | swCommandMinus)) | (state == csMinus || state == csMovingMinus ? swCommandMinus : swCommandPlus);
}

}  // namespace

// Gives each test a newly loaded station; the rows inside one test share it.
class SectionFrames : public TrackStation {
protected:
    void SetUp() override
    {
        TrackStation::SetUp();
        Load(Station());
    }
    // Puts a section into route 0 of signal Н as an odd train route. IncludeFlags adds to the bits
    // already set, so callers write Flags = 0 first when they want nothing else. That same write
    // also undoes the lock, although RouteSignal and RouteNumber keep their 0, because a section
    // counts as locked by its route bits alone.
    void Lock(TSection& section)
    {
        section.IncludeFlags(sfOdd | sfTrainRoute);
        section.RouteSignal = 0;
        section.RouteNumber = 0;
    }
};

// A branch cell of an occupied section goes free only when the position of the points is certain
// and leads the other way. At csPlus the minus cell is Free, but at csMovingMinus or csNoControl
// it stays Occupied, since the train may stand on either branch.
TEST_F(SectionFrames, OccupiedSwitchSectionFreesOnlyTheBranchThePointsDoNotLeadTo)
{
    struct Case {
        TControlledState state;
        bool commandAgrees;
        // Branch bit of the cell. The value 0 is a cell tied to no branch, which shows the state
        // of the whole section.
        uint16_t cell;
        int16_t frame;
    } const cases[] = {
        {csPlus, true, pcSwitch1Plus, Occupied},
        {csPlus, true, pcSwitch1Minus, Free},
        {csMinus, true, pcSwitch1Plus, Free},
        {csMinus, true, pcSwitch1Minus, Occupied},
        {csMovingMinus, true, pcSwitch1Plus, Occupied},
        {csMovingMinus, true, pcSwitch1Minus, Occupied},
        {csNoControl, true, pcSwitch1Minus, Occupied},
        // Commanded the other way but not yet moving: no control either.
        {csPlus, false, pcSwitch1Minus, Occupied},
        {csPlus, true, 0, Occupied},
    };
    for (const Case& c : cases) {
        // Rewrites the command bits too, so a command turned round by an earlier row does not
        // last.
        Put(Switch("3"), c.state);
        // One command bit is set after Put, so toggling both swaps them: a switch lying at csPlus
        // is now commanded to minus.
        if (!c.commandAgrees)
            Switch("3").ToggleFlags(swCommandPlus | swCommandMinus);
        Section("3СП").AxleCount = 4;
        EXPECT_EQ(Section("3СП").GetTrackFrame(c.cell), c.frame) << int(c.state) << " " << c.cell;
        // Locked or not makes no difference to an occupied section.
        Lock(Section("3СП"));
        EXPECT_EQ(Section("3СП").GetTrackFrame(c.cell), c.frame) << int(c.state) << " " << c.cell;
        // Takes the lock off again, so that the first check of the next row sees an unlocked
        // section.
        Section("3СП").Flags = 0;
    }
}

// Uncertain points work the opposite way here from an occupied section: while the switch moves,
// neither branch gets the route colour and both cells are Free. The colour comes from the lock or
// from the indication flag of the region, whichever is present.
TEST_F(SectionFrames, RouteColourLightsOnlyTheBranchThePointsLeadTo)
{
    struct Case {
        const char* what;
        bool indication;
        bool locked;
        TControlledState state;
        uint16_t cell;
        int16_t frame;
    } const cases[] = {
        {"indication, plus branch", true, false, csPlus, pcSwitch1Plus, InRoute},
        {"indication, minus branch", true, false, csPlus, pcSwitch1Minus, Free},
        {"indication, moving", true, false, csMovingPlus, pcSwitch1Plus, Free},
        {"indication, moving, other branch", true, false, csMovingPlus, pcSwitch1Minus, Free},
        {"locked, minus branch at minus", false, true, csMinus, pcSwitch1Minus, InRoute},
        {"locked, plus branch at minus", false, true, csMinus, pcSwitch1Plus, Free},
        {"locked, cell of no branch", false, true, csMinus, 0, InRoute},
        {"neither", false, false, csPlus, pcSwitch1Plus, Free},
    };
    for (const Case& c : cases) {
        Put(Switch("3"), c.state);
        // Written for both values, so the indication rows do not leave the flag on for the locked
        // ones.
        Region().SetFlag(rgIndication, c.indication);
        Section("3СП").Flags = 0;
        if (c.locked)
            Lock(Section("3СП"));
        EXPECT_EQ(Section("3СП").GetTrackFrame(c.cell), c.frame) << c.what;
    }
    // The indication button lights only sections with switches.
    Region().IncludeFlags(rgIndication);
    EXPECT_EQ(Section("IП").GetTrackFrame(0), Free);
}

// Under artificial release the lit half of the blink shows the route colour even over an occupied
// section, and the dark half shows what lies beneath: Free or Occupied. IП, which has a post,
// follows the blink phase; НП-2 shows InRoute whatever the phase, until NonZRFlashing makes it
// follow as well.
TEST_F(SectionFrames, ArtificialReleaseBlinksInAPostAndShowsSteadilyWithoutOne)
{
    struct Case {
        const char* section;
        bool blinkOn;
        // Matters for the section without a post. With phase off, НП-2 is InRoute when this is
        // false and Free when it is true.
        bool nonZRFlashing;
        bool occupied;
        int16_t frame;
    } const cases[] = {
        {"IП", true, false, false, InRoute},
        {"IП", false, false, false, Free},
        {"IП", true, false, true, InRoute},
        {"IП", false, false, true, Occupied},
        {"НП-2", false, false, false, InRoute},
        {"НП-2", false, true, false, Free},
        {"НП-2", true, true, false, InRoute},
        {"НП-2", false, true, true, Occupied},
    };
    for (const Case& c : cases) {
        pult->SetFlag(pfBlinkPhase, c.blinkOn);
        pult->NonZRFlashing = c.nonZRFlashing;
        TSection& section = Section(c.section);
        section.Flags = 0;
        Lock(section);
        // Added after the lock, because all the rows describe a release running in a section that
        // is still locked.
        section.IncludeFlags(sfArtificialRelease);
        section.AxleCount = c.occupied ? 4 : 0;
        EXPECT_EQ(section.GetTrackFrame(0), c.frame)
            << c.section << " blink " << c.blinkOn << " flashing " << c.nonZRFlashing << " occupied " << c.occupied;
    }
}

// Occupancy wins over both the highlight and the route colour. A pcLockedOnly cell is the
// exception: it ignores a train on an unlocked track, so 2 axles give Free there, and the same 2
// axles give Occupied once the track is locked.
TEST_F(SectionFrames, HighlightAndLockedOnlyCells)
{
    struct Case {
        const char* what;
        bool highlighting;
        // The value 0 is an ordinary cell, used for the two plain route rows.
        uint16_t cell;
        bool occupied;
        bool locked;
        int16_t frame;
    } const cases[] = {
        {"highlight on a free track", true, pcHighlight, false, false, InRoute},
        {"highlight option off", false, pcHighlight, false, false, Free},
        {"highlight on an occupied track", true, pcHighlight, true, false, Occupied},
        {"locked-only cell of an occupied track", false, pcLockedOnly, true, false, Free},
        {"locked-only cell of an occupied route", false, pcLockedOnly, true, true, Occupied},
        {"locked-only cell of a free track", false, pcLockedOnly, false, false, Free},
        {"free route", false, 0, false, true, InRoute},
        {"occupied route", false, 0, true, true, Occupied},
    };
    for (const Case& c : cases) {
        pult->SectionHighLighting = c.highlighting;
        TSection& track = Section("IП");
        track.Flags = 0;
        if (c.locked)
            Lock(track);
        track.AxleCount = c.occupied ? 2 : 0;
        EXPECT_EQ(track.GetTrackFrame(c.cell), c.frame) << c.what;
    }
}

// The two cells mirror each other. pcCrossover1 goes free with 7 at plus and 5 at minus, or with 7
// at minus while 5 is locked in a route; pcCrossover2 follows the same rule with 5 and 7
// exchanged. In the other positions tried, a moving switch among them, the cell keeps the colour
// of the section.
TEST_F(SectionFrames, CrossoverCellsGoFreeForTheWayTheTwoSwitchesLie)
{
    struct Case {
        const char* what;
        uint16_t cell;
        TControlledState five, seven;
        bool fiveLocked, sevenLocked;
        int16_t frame;
    } const cases[] = {
        {"1: 7 plus, 5 minus", pcCrossover1, csMinus, csPlus, false, false, Free},
        {"1: both plus", pcCrossover1, csPlus, csPlus, false, false, Occupied},
        {"1: 7 minus, 5 locked", pcCrossover1, csPlus, csMinus, true, false, Free},
        {"1: 7 minus, 5 free to move", pcCrossover1, csPlus, csMinus, false, false, Occupied},
        {"2: 5 plus, 7 minus", pcCrossover2, csPlus, csMinus, false, false, Free},
        {"2: 5 minus, 7 locked", pcCrossover2, csMinus, csPlus, false, true, Free},
        {"2: 5 minus, 7 free to move", pcCrossover2, csMinus, csPlus, false, false, Occupied},
        {"2: 5 moving", pcCrossover2, csMovingMinus, csMinus, false, false, Occupied},
    };
    for (const Case& c : cases) {
        Put(Switch("5"), c.five);
        Put(Switch("7"), c.seven);
        // Set and cleared explicitly, since Put leaves this bit alone and a lock would otherwise
        // carry over into the next row.
        Switch("5").SetFlag(swRouteLocked, c.fiveLocked);
        Switch("7").SetFlag(swRouteLocked, c.sevenLocked);
        Section("5-7СП").AxleCount = 6;
        EXPECT_EQ(Section("5-7СП").GetTrackFrame(c.cell), c.frame) << c.what;
    }
    // In the route colour the same rule applies.
    Put(Switch("5"), csMinus);
    // The last row left both switches without swRouteLocked. With 5 at minus and 7 at plus,
    // pcCrossover1 therefore meets its first condition, while pcCrossover2 is in the "7 free to
    // move" case and shows the route colour.
    Put(Switch("7"), csPlus);
    Section("5-7СП").AxleCount = 0;
    Lock(Section("5-7СП"));
    EXPECT_EQ(Section("5-7СП").GetTrackFrame(pcCrossover1), Free);
    EXPECT_EQ(Section("5-7СП").GetTrackFrame(pcCrossover2), InRoute);
}

// The section is locked odd from signal Н in all rows. A running reversal darkens the lamp for
// either direction and whether or not the section is occupied. An occupied approach darkens it
// only with the option on and for the direction of the route.
TEST_F(SectionFrames, LineLampIsDarkWhileTheLineReversesOrAnOccupiedApproachHidesIt)
{
    struct Case {
        const char* what;
        bool reversing;
        bool occupied;
        bool approach2Off;
        uint32_t mask;
        bool approachOccupied;
        // Lamp frames: 2 for a free section, 1 for an occupied one, -1 for a dark lamp.
        int16_t frame;
    } const cases[] = {
        {"free", false, false, false, rgOdd, false, 2},
        {"occupied", false, true, false, rgOdd, false, 1},
        {"reversing, occupied", true, true, false, rgOdd, false, -1},
        {"reversing, free", true, false, false, rgEven, false, -1},
        {"approach occupied, option on", false, true, true, rgOdd, true, -1},
        {"approach occupied, other direction", false, true, true, rgEven, true, 1},
        {"approach occupied, option off", false, false, false, rgOdd, true, 2},
        {"approach free, option on", false, false, true, rgOdd, false, 2},
    };
    for (const Case& c : cases) {
        // Moments are counted in days, so 30 seconds are converted before they are added. A moment
        // other than 0 means that the line is reversing.
        Region().TimeToReverse = c.reversing ? Start + hv::SecondsToDays(30) : 0;
        pult->Approach2Off = c.approach2Off;
        TSection& section = Section("3СП");
        section.Flags = 0;
        Lock(section);
        section.AxleCount = c.occupied ? 1 : 0;
        Section("IП").AxleCount = c.approachOccupied ? 1 : 0;
        EXPECT_EQ(section.GetLineLampFrame(c.mask), c.frame) << c.what;
    }
}

// Validate stops at the first fault, so the order of its checks shows in the message: with no
// sub-section and a bad switch 9 together, the sub-section is reported. The list of switches ends
// at the first -1, which is why {-1, 9, 9} passes.
TEST_F(SectionFrames, ConsistencyCheck)
{
    struct Case {
        const char* what;
        int16_t id;
        // Counted from 0 here and from 1 in the messages: element 0 is reported as Switches[1].
        // The panel has switches 0 to 2, so 3 is the first number outside it.
        int16_t switches[3];
        bool subSection;
        bool ok;
        const char* message;
    } const cases[] = {
        {"one switch pointing back", 0, {0, -1, -1}, true, true, ""},
        {"no sub-section comes first", 0, {9, -1, -1}, false, false, "Нет субсекций в путевой модели"},
        {"switch outside the panel", 0, {9, -1, -1}, true, false, "Switches[1] вне диапазона"},
        {"second switch of another section", 0, {0, 1, -1}, true, false, "Switches[2] не имеет обратной связи"},
        {"third switch outside the panel", 1, {1, 2, 3}, true, false, "Switches[3] вне диапазона"},
        {"a gap ends the list", 0, {-1, 9, 9}, true, true, ""},
        {"no identifier", -1, {-1, -1, -1}, true, false, "ID=-1"},
    };
    for (const Case& c : cases) {
        TStationXml xml = Station();
        // The entry with Section="-1" matches the row that takes the identifier away, so a lack of
        // sub-sections cannot be the reason that row fails.
        xml.SubSections = c.subSection ? R"(<SubSection ID="0" Section="0"/><SubSection ID="1" Section="0"/>)"
                                         R"(<SubSection ID="2" Section="1"/><SubSection ID="3" Section="-1"/>)"
                                       : R"(<SubSection ID="0" Section="1"/>)";
        Load(xml);
        TSection& section = Section("3СП");
        // Links are compared with this number and not with the place in the list. Set to 1, it
        // makes switches 1 and 2 point back correctly, and the row gets as far as its third
        // switch.
        section.ID = c.id;
        for (size_t i = 0; i < 3; ++i)
            section.Switches[i] = c.switches[i];
        // A failing check has to replace this text. The rows that pass do not compare the message.
        std::string message = "stale";
        EXPECT_EQ(section.Validate(message), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(message, c.message) << c.what;
        }
    }
    Load(Station());
    // Station() sets no sub-sections of its own; the default list of TStationXml gives 3СП exactly
    // one.
    EXPECT_EQ(Section("3СП").SubSectionCount(), 1);
}

TEST_F(SectionFrames, InformationLinesOfALockedSection)
{
    // The three TimeTable numbers of the section, 0, 0 and 0, pick the station, the yard and the
    // track line out of this tree; their captions make up the last expected line.
    TTimeTable timetable{game};
    timetable.LoadFromXml(*hv::ParseXmlText(R"(<TimeTable><Stations><Station Caption="Озёрная"><Yards>
        <Yard Caption="Чётный"><TrackLines><TrackLine Caption="3"/></TrackLines></Yard>
        </Yards></Station></Stations></TimeTable>)")
                              ->Root());
    TStationXml xml = Station();
    // Replaces the whole list, so the other sections are repeated with their old numbers.
    // PreviousInRoute="0" and NextInRoute="2" become 3СП and IП in the text.
    xml.Sections = R"(<Section ID="0" Name="3СП" EC="0" Region="0" Switch1="0"/>)"
                   R"(<Section ID="1" Name="5-7СП" EC="0" Region="0" Switch1="1" Switch2="2" AxleCount="3" )"
                   R"(Flags="$00000875" RouteSignal="0" RouteNumber="0" PreviousInRoute="0" NextInRoute="2" )"
                   R"(TimeTableStation="0" TimeTableYard="0" TimeTableTrackLine="0"/>)"
                   R"(<Section ID="2" Name="IП" EC="0" Region="0"/>)"
                   R"(<Section ID="3" Name="НП-2"/>)";
    // The release ends 210 s after Start, which is 08:00:00: 3 minutes 30 seconds later gives the
    // expected 08:03:30.
    xml.ECs = R"(<EC ID="0" Name="ЭЦ" IRTimer=")" + hv::FormatFloat(Start + hv::SecondsToDays(210)) +
              R"("><Regions><Region ID="0" EC="0" Name="Горловина"/></Regions><Ammeter/></EC>)";
    Load(xml);
    TStringList lines;
    Section("5-7СП").FillInfo(lines, false);
    // The whole list is compared, so the order of the lines counts as well as their text.
    const TStringList expected = {
        "Участок 5-7СП",
        "Пост ЭЦ: ЭЦ",
        "Горловина",
        "Стрелки, входящие в участок:",
        "5, 7",
        "Занят подвижным составом",
        "Включено централизованное ограждение",
        "Замкнут в маршруте",
        "от светофора Н",
        "Н-3",
        "Полное замыкание",
        "Предыдущий участок: 3СП",
        "Следующий участок: IП",
        "Искусственное размыкание",
        "Время окончания: 08:03:30",
        "Отображается на графике движения, как 3 путь парка Чётный станции Озёрная.",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SectionFrames, InformationLinesOfAFreeSectionOfNoPost)
{
    Section("НП-2").TimeTableStation = 4;   // names no station: no graph line
    // sfOdd alone is enough to lock the section, and RouteSignal is still -1.
    Section("НП-2").IncludeFlags(sfBarrierRequested | sfOdd);
    TStringList lines;
    // The second argument asks for the leading line with the current time; the test above passes
    // false and starts with the name.
    Section("НП-2").FillInfo(lines, true);
    const TStringList expected = {
        "Актуальность на 08:00:00",
        "Участок НП-2",
        "Включено централизованное ограждение",
        // Locked without a signal: no signal, route or locking lines follow.
        "Замкнут в маршруте",
    };
    EXPECT_EQ(lines, expected);
}
