// Behaviour of control regions: hand-over to local control, and for the tracks of a line the
// assent, the arrival, the auxiliary buttons, the key staffs, the departure permission and the
// reversal of automatic block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostStation.h"

using namespace posttest;

namespace {

// Taking long long lets one helper serve both kinds of value: a 32-bit flag word stays positive
// and an index of -1 stays "-1". Flags thus reach the XML in decimal, without the $ of the
// hexadecimal form.
std::string Num(long long value) { return std::to_string(value); }

// A lock bit is set while the staff of that end is in its place. Most rows carry both bits,
// because a cleared one means a staff is out and can block a reversal from the other end.
constexpr uint32_t StaffsIn = rgStaffLock1 | rgStaffLock2;

// Station A (post 0) and station B (post 2) at the two ends of line post 1, whose region 0 is one
// track with block sections 0 (odd block) and 1 (even block).
// Signals: 0 "Н1" leaves A onto the track (odd), 1 "Ч2" leaves B onto it (even), 2 and 3 are
// the line's odd and even block signals.
struct LineStation {
    // The defaults describe a quiet line: automatic block directed from A to B, both staffs in
    // place, no axles, signals red. A test changes just the fields it is about before calling
    // Load.
    TECType type = etAutoblock;
    TECType neighbourType = etStation;
    uint32_t regionFlags = rgOdd | StaffsIn;
    // Indexes of the block sections that get an axle count of 3, which makes them occupied; 0 is
    // the odd block and 1 the even one.
    std::vector<int> occupied;
    bool staffs = true;
    // With a permissive lamp in these flags, Xml also writes route 0 of this signal as locked, so
    // an open signal comes with its route.
    uint32_t signal0Flags = sgOdd | slRed;
    uint32_t signal2Flags = sgOdd | slRed;
    uint32_t signal3Flags = sgEven | slRed;
    int signal3Locked = -1;
    uint32_t lineSectionFlags = 0;   // added to both block sections
    // Index of the signal whose route 0 locks both block sections, or -1 for none. The lock flags
    // themselves have to be given in lineSectionFlags.
    int lineSectionsLockedBy = -1;
    std::string lineSectionExtra;    // further attributes of both block sections
    std::string crossings;
    std::string panelAttributes;

    // Builds the panel text from the fields. The indexes used in it are fixed and the tests rely
    // on them: sections 0 and 1 on the line, 2 at A and 3 at B, and posts 0, 1 and 2 in the order
    // A, line, B.
    std::string Xml() const
    {
        auto axles = [&](int s) {
            for (int o : occupied)
                if (o == s)
                    return std::string(" AxleCount=\"3\"");
            return std::string();
        };
        // The route number follows from the locking signal: -1 when there is none, otherwise 0,
        // since each signal here has just one route.
        auto lineSection = [&](int id, const char* name, uint32_t block) {
            return "<Section ID=\"" + Num(id) + "\" Name=\"" + name + "\" EC=\"1\" Region=\"0\" Flags=\"" +
                   Num(block | lineSectionFlags) + "\" RouteSignal=\"" + Num(lineSectionsLockedBy) +
                   "\" RouteNumber=\"" + Num(lineSectionsLockedBy < 0 ? -1 : 0) + "\"" + axles(id) + lineSectionExtra + "/>";
        };
        const std::string sections = lineSection(0, "1П", sfOddBlock) + lineSection(1, "2П", sfEvenBlock) +
                                     R"(<Section ID="2" Name="ЧП" EC="0" Region="0"/><Section ID="3" Name="НП" EC="2"/>)";
        // Gives each signal a single route over its SectionTo. With ontoLine the route also names
        // region 0 of post 1 as its track, which ties a station's departure signal to the line.
        auto signal = [&](int id, const char* name, int ec, uint32_t flags, int sectionFrom, int sectionTo,
                          uint32_t routeFlags, bool ontoLine, int locked) {
            return "<Signal ID=\"" + Num(id) + "\" Name=\"" + name + "\" EC=\"" + Num(ec) + "\" Flags=\"" + Num(flags) +
                   "\" SectionFrom=\"" + Num(sectionFrom) + "\" SectionTo=\"" + Num(sectionTo) + "\" RouteLocked=\"" +
                   Num(locked) + "\"><Routes><Route ID=\"0\" EC=\"" + Num(ec) + "\" Flags=\"" + Num(routeFlags) +
                   "\"" + (ontoLine ? " TrackEC=\"1\" TrackRegion=\"0\"" : "") + ">" + RouteSections({sectionTo}) +
                   "</Route></Routes></Signal>";
        };
        // The two station signals lead onto the line through a section of their own station. The
        // block signals run between the line's two sections, signal 2 from 0 to 1 and signal 3
        // from 1 to 0, and name no track.
        const std::string signals =
            signal(0, "Н1", 0, signal0Flags, -1, 2, rfOdd | rfTrain, true, (signal0Flags & slPermissive) ? 0 : -1) +
            signal(1, "Ч2", 2, sgEven | slRed, -1, 3, rfEven | rfTrain, true, -1) +
            signal(2, "1", 1, signal2Flags, 0, 1, rfOdd | rfTrain, false, -1) +
            signal(3, "2", 1, signal3Flags, 1, 0, rfEven | rfTrain, false, signal3Locked);
        // Without staffs no staff element is written at all, so the region has no staff objects
        // and tests must not dereference Staff1 or Staff2.
        const std::string staffXml = staffs ? R"(<Staff1 Series="АБ" Number="1"/><Staff2 Series="АБ" Number="2"/>)" : "";
        const std::string ecs =
            // Station A's own region 0 holds section 2: the same index as the track, another region.
            R"(<EC ID="0" Name="А"><Regions><Region ID="0"/></Regions><Ammeter/></EC>)"
            "<EC ID=\"1\" Name=\"А-Б\" ECType=\"" + Num(type) + "\" Station1=\"0\" Station2=\"2\"><Regions>" +
            "<Region ID=\"0\" Name=\"I путь\" Flags=\"" + Num(regionFlags) + "\">" + staffXml +
            "</Region></Regions><Ammeter/></EC>" + "<EC ID=\"2\" Name=\"Б\" ECType=\"" + Num(neighbourType) +
            "\"><Regions/><Ammeter/></EC>";
        return PanelXml(sections, signals, "", ecs, panelAttributes, crossings);
    }
};

// Adds to PostStation the loading of a LineStation and short ways to its one track and its routes.
// Track looks the region up at each call, so tests that use Reload keep no reference from before
// it.
class LineBlock : public PostStation {
protected:
    void Load(const LineStation& station) { PostStation::Load(station.Xml()); }
    TRegion& Track() const { return Region(1, 0); }
    const TRoute& RouteOf(int signal) const { return *Signal(signal).GetRoute(0); }
};

// ---- Queries ----

TEST_F(LineBlock, DirectionIsSeenFromEachEnd)
{
    // rgOdd leads from A to B, so it counts as "from" for post 0 and "towards" for post 2; rgEven
    // is the reverse. The line is busy only if the locked route runs the same way as the
    // direction: rgOdd with rgEvenRouteLocked is not busy.
    const struct {
        uint32_t flags;
        bool towardsA, fromA, towardsB, fromB, busy;
    } cases[] = {
        {0, false, false, false, false, false},
        {rgOdd, false, true, true, false, false},
        {rgEven, true, false, false, true, false},
        {rgOdd | rgOddRouteLocked, false, true, true, false, true},
        {rgOdd | rgEvenRouteLocked, false, true, true, false, false},
        {rgEven | rgEvenRouteLocked, true, false, false, true, true},
    };
    Load(LineStation{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Overwriting the flags is enough here, as the queries are answered from them and from the
        // line post's two stations. One Load therefore serves all rows.
        Track().Flags = c.flags;
        EXPECT_EQ(Track().IsDirectionTowards(0), c.towardsA);
        EXPECT_EQ(Track().IsDirectionFrom(0), c.fromA);
        EXPECT_EQ(Track().IsDirectionTowards(2), c.towardsB);
        EXPECT_EQ(Track().IsDirectionFrom(2), c.fromB);
        EXPECT_EQ(Track().IsLineBusy(), c.busy);
        // Post 1 is the line itself, -1 is no post and 7 does not exist. None of them is an end of
        // the line, so both questions get "no" under any direction.
        for (int other : {1, -1, 7}) {
            EXPECT_FALSE(Track().IsDirectionTowards(other));
            EXPECT_FALSE(Track().IsDirectionFrom(other));
        }
    }
    // Maps one direction to the bit that marks a route locked that way. With both directions at
    // once there is no single answer, and the result is 0.
    EXPECT_EQ(Track().BusyFlagOf(rgOdd), rgOddRouteLocked);
    EXPECT_EQ(Track().BusyFlagOf(rgEven), rgEvenRouteLocked);
    EXPECT_EQ(Track().BusyFlagOf(rgOdd | rgEven), 0u);
}

// A region that is not in a panel's post has no ends.
TEST(RegionWithoutPost, HasNoDirectionAndPermitsNothing)
{
    // The region names post 3 but lies in no panel, so it has no owner to ask for ends. Even -1
    // must not match as an end, and the button and the reversal must leave the flags as they are.
    TGameContext game;
    TRegion region;
    region.EC = 3;
    region.Flags = rgOdd | rgAssent;
    EXPECT_EQ(region.GetOwnerEC(), nullptr);
    EXPECT_FALSE(region.IsDirectionFrom(-1));
    TRoute route;
    EXPECT_FALSE(region.CanDepartOnto(route));
    region.StaffButton1();
    region.StartReverse(-1, true);
    EXPECT_EQ(region.Flags, rgOdd | rgAssent);
}

// ---- Departure permission ----

TEST_F(LineBlock, DepartureOntoTheTrackDependsOnTheLineKind)
{
    struct Case {
        const char* what;
        TECType type;
        uint32_t flags;
        std::vector<int> occupied;
        int signal;   // 0 leaves A (Station1, odd), 1 leaves B (Station2, even)
        bool permitted;
        // Equal to flags in every row: asking for permission must not change the region.
        uint32_t flagsAfter;
    };
    const uint32_t O = rgOdd | StaffsIn;
    // Automatic block needs the direction away from the sender, no departure mark of the sender's
    // own end and a free block section of that way: axles in section 0 stop the odd departure,
    // those in section 1 do not. Assent block needs an assent for the same direction and no
    // released staff. An open line permits even with both sections occupied, while station and
    // bell post kinds refuse.
    const Case cases[] = {
        {"autoblock, directed away", etAutoblock, O, {}, 0, true, O},
        {"autoblock, directed towards the sender", etAutoblock, O, {}, 1, false, O},
        {"autoblock, no direction", etAutoblock, StaffsIn, {}, 0, false, StaffsIn},
        {"autoblock, own departure mark", etAutoblock, O | rgDeparture1, {}, 0, false, O | rgDeparture1},
        {"autoblock, the other end's mark", etAutoblock, O | rgDeparture2, {}, 0, true, O | rgDeparture2},
        {"autoblock, odd block section occupied", etAutoblock, O, {0}, 0, false, O},
        {"autoblock, only an even block section occupied", etAutoblock, O, {1}, 0, true, O},
        {"assent block, assent given", etAssentBlock, O | rgAssent, {}, 0, true, O | rgAssent},
        {"assent block, no assent", etAssentBlock, O, {}, 0, false, O},
        {"assent block, staff released", etAssentBlock, O | rgAssent | rgStaffReleased, {}, 0, false,
         O | rgAssent | rgStaffReleased},
        {"assent block, assent for the other way", etAssentBlock, rgEven | rgAssent, {}, 0, false, rgEven | rgAssent},
        {"open line, whatever the state", etOpenLine, 0, {0, 1}, 0, true, 0},
        {"station post", etStation, O, {}, 0, false, O},
        {"bell post", etBellPost, O | rgAssent, {}, 0, false, O | rgAssent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.type = c.type;
        station.regionFlags = c.flags;
        station.occupied = c.occupied;
        Load(station);
        EXPECT_EQ(Track().CanDepartOnto(RouteOf(c.signal)), c.permitted);
        EXPECT_EQ(Track().Flags, c.flagsAfter);
    }
}

TEST_F(LineBlock, AnAssentServesOneDepartureOnly)
{
    LineStation station;
    station.type = etAssentBlock;
    station.regionFlags = rgOdd | rgAssent | StaffsIn;
    Load(station);
    // Asking is free; only the departure itself spends the assent.
    EXPECT_TRUE(Track().CanDepartOnto(RouteOf(0)));
    EXPECT_TRUE(Track().CanDepartOnto(RouteOf(0)));
    // Trades the assent bit for rgTrainOnStage and leaves the direction set, because the arrival
    // is later fixed for that same direction.
    Track().UseAssent(RouteOf(0).EC);
    EXPECT_FALSE(Track().CanDepartOnto(RouteOf(0)));
    // Once used, the assent can no longer be cancelled: the train is on the stage.
    Track().CancelAssent(rgOdd);
    EXPECT_EQ(Track().Flags, rgOdd | rgTrainOnStage | StaffsIn);
}

// ---- Assent and arrival ----

TEST_F(LineBlock, AssentAndArrivalFollowTheStateOfTheStage)
{
    // Each value stands for one call in the switch below, so a single table can cover the whole
    // cycle from assent to arrival.
    enum Op { Give, Cancel, Fix, Arrive };
    struct Case {
        const char* what;
        Op op;
        uint32_t direction;
        // The flags before and after are given without the staff locks; the loop adds StaffsIn to
        // both, which also shows that no step touches the locks.
        uint32_t before;
        uint32_t after;
    };
    const uint32_t T = rgTrainOnStage;
    // The steps depend on each other. An assent needs a line without direction and exactly one
    // direction named. Fixing the arrival needs a train on the stage, and giving it needs that
    // fixing; both are refused for the other direction and under a locked route of the train's own
    // way. A successful arrival takes the flags back to 0, as does cancelling an unused assent,
    // which also drops rgStaffReleased.
    const Case cases[] = {
        {"assent on a free block", Give, rgOdd, 0, rgOdd | rgAssent},
        {"assent while a direction is set", Give, rgEven, rgOdd, rgOdd},
        {"assent with no direction named", Give, rgOdd | rgEven, 0, 0},
        {"cancel of an unused assent", Cancel, rgOdd, rgOdd | rgAssent | rgStaffReleased, 0},
        {"cancel for the other direction", Cancel, rgEven, rgOdd | rgAssent, rgOdd | rgAssent},
        {"cancel after the train left", Cancel, rgOdd, rgOdd | rgAssent | T, rgOdd | rgAssent | T},
        {"cancel without an assent", Cancel, rgOdd, rgOdd, rgOdd},
        {"arrival fixed", Fix, rgOdd, rgOdd | T, rgOdd | T | rgArrivalFixed},
        {"arrival fixed under the other way's route", Fix, rgOdd, rgOdd | T | rgEvenRouteLocked,
         rgOdd | T | rgEvenRouteLocked | rgArrivalFixed},
        {"arrival fixing under a route of the train's way", Fix, rgOdd, rgOdd | T | rgOddRouteLocked,
         rgOdd | T | rgOddRouteLocked},
        {"arrival fixing without a train", Fix, rgOdd, rgOdd, rgOdd},
        {"arrival fixing for the other way", Fix, rgEven, rgOdd | T, rgOdd | T},
        {"arrival given", Arrive, rgOdd, rgOdd | T | rgArrivalFixed, 0},
        {"arrival given under a route of the train's way", Arrive, rgEven,
         rgEven | T | rgArrivalFixed | rgEvenRouteLocked, rgEven | T | rgArrivalFixed | rgEvenRouteLocked},
        {"arrival given before it is fixed", Arrive, rgOdd, rgOdd | T, rgOdd | T},
        {"arrival given for the other way", Arrive, rgEven, rgOdd | T | rgArrivalFixed, rgOdd | T | rgArrivalFixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.type = etAssentBlock;
        station.regionFlags = c.before | StaffsIn;
        Load(station);
        TRegion& track = Track();
        switch (c.op) {
        case Give: track.GiveAssent(c.direction); break;
        case Cancel: track.CancelAssent(c.direction); break;
        case Fix: track.FixArrivalButton(c.direction); break;
        case Arrive: track.GiveArrival(c.direction, 2); break;
        }
        EXPECT_EQ(track.Flags, c.after | StaffsIn);
        // Checked for refused fixings too, for instance with no train on the stage: the counter
        // lights although the flags stay as they were.
        if (c.op == Fix) {
            EXPECT_TRUE(track.CounterLit) << "the button counts every press";
        }
    }
}

TEST_F(LineBlock, AfterTheArrivalANewAssentIsPossible)
{
    LineStation station;
    station.type = etAssentBlock;
    station.regionFlags = rgEven | rgTrainOnStage | StaffsIn;
    Load(station);
    Track().FixArrivalButton(rgEven);
    Track().CounterButtonUp();
    // The fixed arrival must survive the save, since GiveArrival below does nothing without
    // rgArrivalFixed.
    Reload();
    EXPECT_EQ(Track().Counter, 0);
    Track().GiveArrival(rgEven, 0);
    EXPECT_FALSE(Track().HasAnyFlag(rgOdd | rgEven | rgTrainOnStage | rgArrivalFixed));
    // Given for the opposite direction on purpose: it is accepted only because the arrival has
    // cleared rgEven, as an assent is refused while a direction is set.
    Track().GiveAssent(rgOdd);
    EXPECT_TRUE(Track().HasAllFlags(rgOdd | rgAssent));
}

TEST_F(LineBlock, ABellPostRingsTheLineBellWhenItUsesAnAssentOrGivesArrival)
{
    struct Case {
        const char* what;
        TECType neighbour;
        bool arrival;
        // The post in whose name the call is made. Its type decides about the bell, and an ID
        // without a post, such as 9, rings nothing.
        int ecId;
        bool rings;
    };
    const Case cases[] = {
        {"assent used by a bell post", etBellPost, false, 2, true},
        {"arrival given by a bell post", etBellPost, true, 2, true},
        {"assent used by a station", etStation, false, 2, false},
        {"arrival given by a station", etStation, true, 2, false},
        {"assent used in no post's name", etBellPost, false, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.type = etAssentBlock;
        station.neighbourType = c.neighbour;
        // Each call needs its own starting state, or it would be refused and no bell could be
        // expected: a fixed arrival for GiveArrival, an unused assent for UseAssent.
        station.regionFlags = c.arrival ? rgOdd | rgTrainOnStage | rgArrivalFixed : rgOdd | rgAssent;
        Load(station);
        // Drops whatever was played while loading. The comparison below is exact, so it also fails
        // on a second ring or another sound.
        sound.Played.clear();
        if (c.arrival)
            Track().GiveArrival(rgOdd, c.ecId);
        else
            Track().UseAssent(c.ecId);
        EXPECT_EQ(sound.Played, c.rings ? std::vector<int>{Sound::LineBell} : std::vector<int>{});
    }
}

// ---- Auxiliary buttons ----

TEST_F(LineBlock, AuxiliaryButtonsActOnlyAtTheSendingEndAndOnlyWhileHeld)
{
    // The sending end is the post the direction leads away from: post 0 for rgOdd and post 2 for
    // rgEven. A press from another post, or with no direction set, must change nothing.
    struct Case {
        const char* what;
        uint32_t direction;
        int ecId;
        bool acts;
    };
    const Case cases[] = {
        {"sending end", rgOdd, 0, true},
        {"sending end of the even way", rgEven, 2, true},
        {"receiving end", rgOdd, 2, false},
        {"no direction", 0, 0, false},
        {"no post", rgOdd, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.regionFlags = c.direction | StaffsIn;
        Load(station);
        TRegion& track = Track();
        // The first button holds rgAssent and the second rgAuxMode, each from Down to Up. After
        // both releases the flags must equal the starting ones, also where the presses had been
        // refused.
        track.AuxButton1Down(c.ecId);
        EXPECT_EQ(track.HasAnyFlag(rgAssent), c.acts);
        track.AuxButton2Down(c.ecId);
        EXPECT_EQ(track.HasAnyFlag(rgAuxMode), c.acts);
        track.AuxButton1Up(c.ecId);
        track.AuxButton2Up(c.ecId);
        EXPECT_EQ(track.Flags, c.direction | StaffsIn);
    }
}

// ---- Key staffs ----

TEST_F(LineBlock, StaffIsReleasedOnlyOntoAFreeDirectedStage)
{
    struct Case {
        const char* what;
        uint32_t before;
        uint32_t direction;
        bool staffs;
        uint32_t after;
        bool staff1Out, staff2Out;
    };
    // Releasing for rgOdd takes staff 1: its lock bit goes, rgStaffReleased and rgDeparture1 are
    // set. rgEven does the same with staff 2 and rgDeparture2. The direction must match and the
    // stage be free, and a departure mark of either end is enough to refuse, as the row with
    // rgDeparture2 and the odd end shows.
    const Case cases[] = {
        {"odd end", rgOdd | StaffsIn, rgOdd, true, rgOdd | rgStaffLock2 | rgStaffReleased | rgDeparture1, true,
         false},
        {"even end", rgEven | StaffsIn, rgEven, true, rgEven | rgStaffLock1 | rgStaffReleased | rgDeparture2, false,
         true},
        {"against the direction", rgOdd | StaffsIn, rgEven, true, rgOdd | StaffsIn, false, false},
        {"no direction", StaffsIn, rgOdd, true, StaffsIn, false, false},
        {"a train on the stage", rgOdd | rgTrainOnStage | StaffsIn, rgOdd, true, rgOdd | rgTrainOnStage | StaffsIn,
         false, false},
        {"a departure mark", rgOdd | rgDeparture2 | StaffsIn, rgOdd, true, rgOdd | rgDeparture2 | StaffsIn, false,
         false},
        {"no staff at the end", rgOdd | StaffsIn, rgOdd, false, rgOdd | StaffsIn, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.type = etAssentBlock;
        station.regionFlags = c.before;
        station.staffs = c.staffs;
        Load(station);
        Track().StaffRelease(c.direction);
        // The release is kept in two places, the region's flags and the staff's own kfTakenOut,
        // and both have to come through the save.
        Reload();
        EXPECT_EQ(Track().Flags, c.after);
        if (c.staffs) {
            EXPECT_EQ(Track().Staff1->HasAnyFlag(kfTakenOut), c.staff1Out);
            EXPECT_EQ(Track().Staff2->HasAnyFlag(kfTakenOut), c.staff2Out);
        }
    }
}

TEST_F(LineBlock, AssentBlockStaffButtonReturnsAReleasedStaff)
{
    LineStation station;
    station.type = etAssentBlock;
    station.regionFlags = rgOdd | rgAssent | StaffsIn;
    Load(station);
    Track().StaffButton1();
    EXPECT_EQ(Track().Flags, rgOdd | rgAssent | StaffsIn) << "nothing released, nothing to return";

    // From here staff 1 is out. Button 2 must not bring it back, and button 1 does: it restores
    // the lock and clears rgDeparture1.
    Track().StaffRelease(rgOdd);
    ASSERT_TRUE(Track().Staff1->HasAnyFlag(kfTakenOut));
    EXPECT_FALSE(Track().CanDepartOnto(RouteOf(0))) << "the staff replaces the departure by signal";
    Track().StaffButton2();
    EXPECT_TRUE(Track().HasAnyFlag(rgDeparture1)) << "the other end's button returns its own staff only";
    Track().StaffButton1();
    // rgStaffReleased stays set after the return. With these very flags the departure table above
    // refuses a departure by signal; cancelling the assent clears the bit.
    EXPECT_EQ(Track().Flags, rgOdd | rgAssent | StaffsIn | rgStaffReleased);
    EXPECT_FALSE(Track().Staff1->HasAnyFlag(kfTakenOut));
}

// On automatic block the same button works both ways: it takes the staff out when it is in place
// and puts it back when it is out. Both runs end with the starting flags, whether or not a
// departure mark was set in between.
TEST_F(LineBlock, AutoblockStaffButtonTakesTheStaffOutAndPutsItBack)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "departure signal open" : "departure signal closed");
        LineStation station;
        station.signal0Flags = sgOdd | (open ? slGreen : slRed);
        Load(station);
        EXPECT_FALSE(Track().IsReverseBlocked(2, true));

        Track().StaffButton1();
        EXPECT_TRUE(Track().Staff1->HasAnyFlag(kfTakenOut));
        EXPECT_FALSE(Track().HasAnyFlag(rgStaffLock1));
        // An open signal of that end onto the track marks its departure again.
        EXPECT_EQ(Track().HasAnyFlag(rgDeparture1), open);
        EXPECT_TRUE(Track().IsReverseBlocked(2, true)) << "the other end may not reverse now";
        // The staff of A holds up only the other end. A itself is not blocked by its own staff, so
        // the post that asks matters.
        EXPECT_FALSE(Track().IsReverseBlocked(0, true));

        // The second press has to know that the staff is out. After the reload it can learn this
        // only from the saved state.
        Reload();
        Track().StaffButton1();
        EXPECT_FALSE(Track().Staff1->HasAnyFlag(kfTakenOut));
        EXPECT_EQ(Track().Flags, rgOdd | StaffsIn) << "putting it back clears the end's departure mark";
        EXPECT_FALSE(Track().IsReverseBlocked(2, true));
    }
}

TEST_F(LineBlock, StaffButtonsDoNothingOnOtherLinesOrWithoutAStaff)
{
    const struct {
        TECType type;
        bool staffs;
    } cases[] = {{etOpenLine, true}, {etStation, true}, {etBellPost, true}, {etAutoblock, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.staffs);
        LineStation station;
        station.type = c.type;
        station.staffs = c.staffs;
        // Both departure marks are set beforehand because putting a staff back clears the mark of
        // its end. A button that acted here by mistake would show in the flags.
        station.regionFlags = rgOdd | StaffsIn | rgDeparture1 | rgDeparture2;
        Load(station);
        Track().StaffButton1();
        Track().StaffButton2();
        EXPECT_EQ(Track().Flags, rgOdd | StaffsIn | rgDeparture1 | rgDeparture2);
        if (c.staffs) {
            EXPECT_FALSE(Track().Staff1->HasAnyFlag(kfTakenOut) || Track().Staff2->HasAnyFlag(kfTakenOut));
        }
    }
}

// ---- Reversal of automatic block ----

TEST_F(LineBlock, ReversalIsBlockedByTrainsRoutesAndStaffs)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<int> occupied;
        int ecId;
        // True asks for a normal reversal, false for an auxiliary one, for which occupied sections
        // do not count.
        bool normal;
        bool blocked;
    };
    // Three things block: a route locked in the present direction, the staff of the end that does
    // not ask, and, in normal mode, an occupied block section. In "B's staff out" just
    // rgStaffLock1 is left, so A is blocked; with just rgStaffLock2 left it is A's own staff, and
    // A may reverse. When neither end asks, staffs do not count but occupied sections still do.
    const Case cases[] = {
        {"towards A, A asks", rgEven | StaffsIn, {}, 0, true, false},
        {"even route locked onto the track, A asks", rgEven | StaffsIn | rgEvenRouteLocked, {}, 0, true, true},
        {"even route locked but the line leads from A", rgOdd | StaffsIn | rgEvenRouteLocked, {}, 0, true, false},
        {"B's staff out, A asks", rgEven | rgStaffLock1, {}, 0, true, true},
        {"A's staff out, A asks", rgEven | rgStaffLock2, {}, 0, true, false},
        {"odd route locked onto the track, B asks", rgOdd | StaffsIn | rgOddRouteLocked, {}, 2, true, true},
        {"A's staff out, B asks", rgOdd | rgStaffLock2, {}, 2, true, true},
        {"a track section occupied", rgEven | StaffsIn, {1}, 0, true, true},
        {"a track section occupied, auxiliary mode", rgEven | StaffsIn, {1}, 0, false, false},
        {"neither end asks", rgEven, {}, 1, true, false},
        {"neither end asks, a section occupied", rgEven, {0}, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.regionFlags = c.flags;
        station.occupied = c.occupied;
        Load(station);
        EXPECT_EQ(Track().IsReverseBlocked(c.ecId, c.normal), c.blocked);
    }
    Track().TimeToReverse = hv::IncSecond(Start, 2);
    EXPECT_TRUE(Track().IsReverseBlocked(0, false)) << "while a reversal runs";
}

TEST_F(LineBlock, ReversalClearsTheLineAndTwoSecondsLaterTheNewBlockSignalsWorkAutomatically)
{
    LineStation station;
    station.regionFlags = rgEven | StaffsIn;   // towards A
    station.signal0Flags = sgOdd | sgMarked;   // a signal of station A: not the line's
    // The signal starts with everything a reversal has to remove: lamps, automatic working,
    // pending opening and full locking. Just its own direction, sgEven, may remain.
    station.signal3Flags = sgEven | sgAutomatic | sgFullyLocked | sgOpenPending | slGreen | slYellow;
    station.signal3Locked = 0;
    station.lineSectionFlags = sfEven | sfTrainRoute | sfFullyLocked | sfFirstAfterSignal;
    station.lineSectionsLockedBy = 3;
    Load(station);
    // LineStation writes no route to be set, so it is put in after loading. Otherwise the check
    // for -1 below would pass even if the reversal left the field alone.
    Signal(3).RouteToSetting = 0;
    // Section 2 is in region 0 of post 0, while the track is region 0 of post 1. Matching sections
    // by region index without the post would unlock it.
    Section(2).IncludeFlags(sfOdd | sfTrainRoute);

    Track().StartReverse(0, true);
    EXPECT_EQ(Signal(3).Flags, sgEven);
    EXPECT_EQ(Signal(3).RouteLocked, -1);
    EXPECT_EQ(Signal(3).RouteToSetting, -1);
    EXPECT_EQ(Signal(2).Flags, sgOdd) << "every lamp goes out, the red one too";
    EXPECT_EQ(Signal(0).Flags, sgOdd | sgMarked);
    for (int s : {0, 1}) {
        EXPECT_FALSE(Section(s).IsLocked()) << s;
        EXPECT_FALSE(Section(s).HasAnyFlag(sfFullyLocked | sfFirstAfterSignal)) << s;
        EXPECT_EQ(Section(s).RouteSignal, -1) << s;
        EXPECT_EQ(Section(s).RouteNumber, -1) << s;
    }
    EXPECT_TRUE(Section(0).HasAnyFlag(sfOddBlock));
    EXPECT_TRUE(Section(2).IsLocked()) << "a station section in the station's own region 0";
    // While the line turns, neither direction is set; the coming one is kept as rgReverseToOdd
    // until the timer runs out. The staff locks are not touched.
    EXPECT_EQ(Track().Flags, StaffsIn | rgReverseToOdd);
    EXPECT_NEAR(SecondsAfterStart(Track().TimeToReverse), 2, 1e-3);
    EXPECT_TRUE(Track().IsReverseBlocked(2, false));

    // Just before the two seconds are over nothing may have happened yet. The reload here checks
    // that the pending direction and the timer are both saved, as the turn must still finish at
    // 2.1.
    StepAt(1.9);
    Reload();
    EXPECT_FALSE(Track().HasAnyFlag(rgOdd | rgEven)) << "no direction while turning";
    EXPECT_EQ(Signal(2).RouteToSetting, -1);

    StepAt(2.1);
    EXPECT_EQ(Track().Flags, StaffsIn | rgOdd);
    EXPECT_EQ(Track().TimeToReverse, 0.0);
    // The block signal of the new direction gets its route 0 put in setting and works
    // automatically. Signal 0 is odd as well but belongs to station A, so it must stay out of
    // this.
    EXPECT_EQ(Signal(2).RouteToSetting, 0);
    EXPECT_TRUE(Signal(2).HasAnyFlag(sgAutomatic));
    EXPECT_EQ(Signal(3).RouteToSetting, -1);
    EXPECT_FALSE(Signal(3).HasAnyFlag(sgAutomatic));
    EXPECT_EQ(Signal(0).RouteToSetting, -1);
}

// The mirror image of the test above: B, the receiving end of rgOdd, asks, and now signal 3
// becomes automatic instead of signal 2.
TEST_F(LineBlock, ReversalTowardsTheOtherEndSetsTheEvenDirection)
{
    LineStation station;
    station.regionFlags = rgOdd | StaffsIn;   // towards B
    Load(station);
    Track().StartReverse(2, true);
    EXPECT_TRUE(Track().HasAnyFlag(rgReverseToEven));
    StepAt(2.1);
    EXPECT_EQ(Track().Flags, StaffsIn | rgEven);
    EXPECT_EQ(Signal(3).RouteToSetting, 0);
    EXPECT_TRUE(Signal(3).HasAnyFlag(sgAutomatic));
    EXPECT_FALSE(Signal(2).HasAnyFlag(sgAutomatic));
}

TEST_F(LineBlock, ReversalNeedsTheRightEndConsentOrAuxiliaryMode)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<int> occupied;
        int ecId;
        bool normal;
        bool starts;
    };
    const uint32_t E = rgEven | StaffsIn;
    // Only the receiving end may ask: post 0 under rgEven. Where rgConsentRequired is set,
    // rgAssent is needed too. The auxiliary way passes over an occupied section but demands
    // rgAuxMode, and a route locked in the present direction stops even that.
    const Case cases[] = {
        {"normal, no consent needed", E, {}, 0, true, true},
        {"asked by the sending end", rgOdd | StaffsIn, {}, 0, true, false},
        {"asked by no end", E, {}, 1, true, false},
        {"consent needed and missing", E | rgConsentRequired, {}, 0, true, false},
        {"consent needed and given", E | rgConsentRequired | rgAssent, {}, 0, true, true},
        {"blocked by an occupied section", E, {0}, 0, true, false},
        {"auxiliary mode held over an occupied section", E | rgAuxMode, {0}, 0, false, true},
        {"auxiliary without the mode", E, {0}, 0, false, false},
        {"auxiliary, but a route is locked onto the track", E | rgAuxMode | rgEvenRouteLocked, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        station.regionFlags = c.flags;
        station.occupied = c.occupied;
        Load(station);
        Track().StartReverse(c.ecId, c.normal);
        // A refused request leaves no trace, neither in the flags nor as a running timer.
        if (!c.starts) {
            EXPECT_EQ(Track().Flags, c.flags);
            EXPECT_EQ(Track().TimeToReverse, 0.0);
            continue;
        }
        EXPECT_TRUE(Track().HasAnyFlag(rgReverseToOdd));
        // The start uses up the assent and the auxiliary mode together with the old direction, so
        // neither can serve for a second reversal.
        EXPECT_FALSE(Track().HasAnyFlag(rgOdd | rgEven | rgAssent | rgAuxMode));
        EXPECT_GT(Track().TimeToReverse, 0.0);
    }
}

// A level crossing announced from the line is cleared when the line starts turning, and
// announced again at the end for an occupied approach section of the new direction.
TEST_F(LineBlock, ReversalClearsAndRenewsACrossingApproachFromTheLine)
{
    struct Case {
        const char* what;
        uint32_t approachFlags;
        bool markAfter;
    };
    // The line turns from odd to even with section 0 still occupied. Only a section that is an
    // approach for the even way announces the crossing again, so the first row ends without the
    // mark and the second with it.
    const Case cases[] = {
        {"approach section of the odd way only", sfOddCrossingApproach, false},
        {"approach section of both ways", sfOddCrossingApproach | sfEvenCrossingApproach, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineStation station;
        // The occupied section would block a normal reversal, so auxiliary mode is set here and
        // the call below passes false.
        station.regionFlags = rgOdd | StaffsIn | rgAuxMode;   // towards B; auxiliary over the train
        station.occupied = {0};
        station.lineSectionFlags = c.approachFlags;
        station.lineSectionExtra = R"( CrossingApproach="0" CrossingApproachSection="2")";
        station.crossings = R"(<Crossing ID="0" Name="Пп"><Sections><Section ID="2" ApproachFromTrack="true"/></Sections></Crossing>)";
        station.panelAttributes = R"(CrossingApproachFromTrack="true")";
        // The previous row left the clock at 2.1 s. Without going back to 0 the timer of this row
        // would end at about 4.1 s, and the step to 2.1 would come too early.
        SetTime(0);
        Load(station);
        ASSERT_TRUE(pult->GetCrossing(0)->GetApproachFromTrack(0));

        Track().StartReverse(2, false);
        ASSERT_TRUE(Track().HasAnyFlag(rgReverseToEven));
        EXPECT_FALSE(pult->GetCrossing(0)->GetApproachFromTrack(0));
        StepAt(2.1);
        EXPECT_TRUE(Track().HasAnyFlag(rgEven));
        EXPECT_EQ(pult->GetCrossing(0)->GetApproachFromTrack(0), c.markAfter);
    }
}

// A file may hold both pending directions; the line still ends with one.
TEST_F(LineBlock, BothPendingDirectionsEndEven)
{
    LineStation station;
    station.regionFlags = StaffsIn | rgReverseToOdd | rgReverseToEven;
    Load(station);
    // With the timer set by hand no reversal has to be started, which would leave a single pending
    // direction. At 1.1 s both pending bits are gone, and just the even block signal has become
    // automatic.
    Track().TimeToReverse = hv::IncSecond(Start, 1);
    StepAt(1.1);
    EXPECT_EQ(Track().Flags, StaffsIn | rgEven);
    EXPECT_TRUE(Signal(3).HasAnyFlag(sgAutomatic));
    EXPECT_FALSE(Signal(2).HasAnyFlag(sgAutomatic));
}

// ---- Local control of a station region ----

class LocalControl : public PostStation {
protected:
    // Post 0 has regions 0 and 1 with switch 0 in region 0 and switch 1 in region 1; switch 2
    // lies in region 0 of post 1. Each lies at minus with its key at plus and an auto return armed.
    void SetUp() override
    {
        PostStation::SetUp();
        // Set 1000 s ahead, far past the 211 s that the tests reach. An auto return that is gone
        // has therefore been cancelled by the hand-over and not simply run out.
        const std::string later = hv::FormatFloat(hv::IncSecond(Start, 1000));
        std::string switches;
        for (int i = 0; i < 3; ++i)
            switches += "<Switch ID=\"" + Num(i) + "\" EC=\"" + Num(i == 2 ? 1 : 0) + "\" Section=\"" + Num(i) +
                        "\" ControlledState=\"1\" TimeToAutoReturn=\"" + later + "\" Flags=\"" +
                        Num(swCommandMinus | swKeyPlus | swAutoReturnPlus) + "\"/>";
        // A switch names its post and its section but no region; the region comes from the
        // section. Each section holds the switch of its own index, so only switch 0 belongs to
        // region 0 of post 0.
        Load(PanelXml(R"(<Section ID="0" EC="0" Region="0" Switch1="0"/><Section ID="1" EC="0" Region="1" Switch1="1"/>)"
                      R"(<Section ID="2" EC="1" Region="0" Switch1="2"/>)",
                      "", switches,
                      R"(<EC ID="0"><Regions><Region ID="0"/><Region ID="1"/></Regions><Ammeter/></EC>)"
                      R"(<EC ID="1"><Regions><Region ID="0"/></Regions><Ammeter/></EC>)"));
    }
    TRegion& Local() const { return Region(0, 0); }
};

// The hand-over button latches: the first press hands the region over, and the second releases the
// button without taking the region back. TakeBack works only with the button released, and then
// control returns after 210 s.
TEST_F(LocalControl, HandOverThenTakeBackAfterUnlatchingTheButton)
{
    Local().HandOver();
    EXPECT_TRUE(Local().IsHandedOver());
    EXPECT_TRUE(Local().HasAnyFlag(rgHandOverButton));
    EXPECT_EQ(Switch(0).TimeToAutoReturn, 0.0) << "the region's switch loses its auto return";
    EXPECT_GT(Switch(1).TimeToAutoReturn, 0.0) << "another region's switch keeps it";
    EXPECT_GT(Switch(2).TimeToAutoReturn, 0.0) << "another post's switch keeps it";

    Local().TakeBack();
    EXPECT_EQ(Local().TimeToUnlocking, 0.0) << "refused while the button is latched";

    Local().HandOver();
    EXPECT_TRUE(Local().IsHandedOver());
    EXPECT_FALSE(Local().HasAnyFlag(rgHandOverButton));
    Local().TakeBack();
    EXPECT_NEAR(SecondsAfterStart(Local().TimeToUnlocking), 210, 1e-3);
    // The second press comes at 10 s. If it restarted the delay, the end would move from 210 to
    // 220 s.
    SetTime(10);
    Local().TakeBack();
    EXPECT_NEAR(SecondsAfterStart(Local().TimeToUnlocking), 210, 1e-3) << "a second press changes nothing";

    StepAt(209.9);
    Reload();
    EXPECT_TRUE(Local().IsHandedOver());
    EXPECT_FALSE(Switch(0).HasAnyFlag(swRequestPlus));

    StepAt(210.1);
    EXPECT_FALSE(Local().IsHandedOver());
    EXPECT_EQ(Local().TimeToUnlocking, 0.0);
    // The switch lies at minus while its key stands at plus. When the panel regains control the
    // key counts again, so a move to plus is requested, but just for the switch of this region.
    EXPECT_TRUE(Switch(0).HasAnyFlag(swRequestPlus)) << "the key is applied again";
    EXPECT_FALSE(Switch(1).HasAnyFlag(swRequestPlus));
    EXPECT_FALSE(Switch(2).HasAnyFlag(swRequestPlus));
}

TEST_F(LocalControl, HandOverPressDuringTheTakeBackStopsIt)
{
    Local().HandOver();
    Local().HandOver();
    Local().TakeBack();
    SetTime(100);
    // The third press latches the button again and stops the delay started at 0 s. The step at 211
    // s lies past the former end at 210 s and proves that the region stays handed over.
    Local().HandOver();
    EXPECT_EQ(Local().TimeToUnlocking, 0.0);
    EXPECT_TRUE(Local().HasAnyFlag(rgHandOverButton));
    StepAt(211);
    EXPECT_TRUE(Local().IsHandedOver());
}

// Without this check a stray press would start the 210 s delay in a region that was never handed
// over.
TEST_F(LocalControl, TakeBackOfARegionUnderPanelControlDoesNothing)
{
    Local().TakeBack();
    EXPECT_EQ(Local().TimeToUnlocking, 0.0);
    EXPECT_EQ(Local().Flags, 0u);
}

// One call stands for the press and the next for the release, so calls must come in pairs; an odd
// one leaves the button held. The state belongs to the region alone, as region 1 shows.
TEST_F(LocalControl, IndicationButtonIsHeldBetweenPressAndRelease)
{
    Local().ToggleIndication();
    EXPECT_TRUE(Local().IndicationHeld());
    EXPECT_FALSE(Region(0, 1).IndicationHeld());
    Local().ToggleIndication();
    EXPECT_FALSE(Local().IndicationHeld());
}

}  // namespace
