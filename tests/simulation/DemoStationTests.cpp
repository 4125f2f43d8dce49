// The demo station that the program opens by default and that the integration runs drive. A
// miswired station shows up here first: an object that fails its own check, a file that does not
// come back from a save as it was written, a route that does not run along the track through its
// switches, a button whose links name nothing, an order whose subscriber names no object.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoShift.h"
#include "core/Format.h"
#include "model/Spares.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

namespace {

using demotest::DemoText;
using demotest::TShift;

// Puts a line break and an indent before each entry, so a list streamed after a gtest message
// starts on a line of its own. An empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

// Where two texts first part, line by line, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    // The loop has no end condition of its own. It stops when both texts run out or at the first
    // line that differs. Since getline drops line ends, texts that differ just in a final line
    // break also come out as "no difference", so equality has to be tested on the whole strings by
    // the caller.
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(sa, la));
        const bool hb = static_cast<bool>(std::getline(sb, lb));
        if (!ha && !hb)
            return "no difference";
        // The two flags are compared as well as the lines, because after a failed read the string
        // says nothing about the text. They also let the message tell an ended text, shown as
        // <end>, from one that has a blank line there.
        if (ha != hb || la != lb)
            return "line " + std::to_string(line) + ":\n  saved: " + (ha ? la : "<end>") + "\n  file:  " + (hb ? lb : "<end>");
    }
}

// Each test gets its own fixture object and so a station freshly read from the demo text. Tests on
// this fixture look at the station as loaded. Those that need time to pass or routes to be typed
// build a TShift instead.
class DemoStation : public ::testing::Test {
protected:
    void SetUp() override { Game = TGame::FromDocument(*hv::ParseXmlText(DemoText())); }

    // A const method can hand out a panel that may be changed, because the constness of a
    // unique_ptr stops at the pointer and does not reach the game it owns.
    TPult& Panel() const { return Game->Pult(); }
    TTrackLayout& Layout() const { return Game->TrackLayout(); }

    // Meant for failure messages, where the index may name nothing: a missing section 17 is then
    // reported as "#17" instead of through a null pointer.
    std::string SectionName(int index) const
    {
        const TSection* s = Panel().GetSection(index);
        return s ? s->Name : "#" + std::to_string(index);
    }

    // A section holds two indexes: its post, and its region within that post. Null comes back if
    // either step finds nothing, and the tests below read null as a miswired section.
    TRegion* RegionOf(const TSection& section) const
    {
        const TEC* post = Panel().GetEC(section.EC);
        return post ? post->GetRegion(section.Region) : nullptr;
    }

    std::unique_ptr<TGame> Game;
};

// Problems are gathered instead of asserted one by one, so a single run lists all the objects that
// fail. The caller has to assert at the end that the list is empty, otherwise nothing is reported.
void Check(std::vector<std::string>& problems, const std::string& what, const TFlaggedObject& object)
{
    std::string message;
    if (!object.Validate(message))
        problems.push_back(what + ": " + message);
}

TEST_F(DemoStation, OpensInThisBuildAsAnUnstartedTwelveHourShift)
{
    int64_t build = 0;
    // This is an assertion and not an expectation because build keeps its initial 0 if the text is
    // no number, and the comparison that follows would then mislead.
    ASSERT_TRUE(hv::ParseInteger(Game->Build, build)) << Game->Build;
    EXPECT_EQ(build, hv::GetBuildNumber());
    EXPECT_FALSE(Game->Name.empty());
    EXPECT_FALSE(Game->HasStarted());
    // The times are counted in days, so a shift of 0.5 gives 0.5 * 86400 = 43200 seconds, which is
    // 12 * 3600. The tolerance of a millisecond takes up the rounding of fractional days.
    EXPECT_NEAR((Game->StopDateTime - Game->StartDateTime) * hv::SecondsPerDay, 12 * 3600.0, 0.001);
    EXPECT_GT(Game->CheckDateTime, Game->StartDateTime);
    EXPECT_LT(Game->CheckDateTime, Game->StopDateTime);
    for (int i = 0; i < TTelephone::AbonentCount; ++i)
        EXPECT_NE(Game->Telephone().GetAbonent(i), nullptr) << "subscriber " << i;
    // The secondary clock starts showing the shift's first minute.
    EXPECT_TRUE(Panel().GetClock().ShowsGameTime());
}

// Goes down through the owners: signals to their routes, posts to regions to staffs, stations to
// yards to track lines. A new kind of object has to be added here by hand, or its check is not
// run.
TEST_F(DemoStation, EveryObjectPassesItsOwnCheck)
{
    std::vector<std::string> problems;
    const TPult& p = Panel();
    for (int i = 0; i < p.GetSectionCount(); ++i)
        Check(problems, "section " + p.GetSection(i)->Name, *p.GetSection(i));
    for (int i = 0; i < p.GetSignalCount(); ++i) {
        const TSignal& s = *p.GetSignal(i);
        Check(problems, "signal " + s.Name, s);
        for (int r = 0; r < s.GetRouteCount(); ++r)
            Check(problems, "route " + s.GetRoute(r)->Name, *s.GetRoute(r));
    }
    for (int i = 0; i < p.GetSwitchCount(); ++i)
        Check(problems, "switch " + p.GetSwitch(i)->Name, *p.GetSwitch(i));
    for (int i = 0; i < p.GetECCount(); ++i) {
        const TEC& post = *p.GetEC(i);
        Check(problems, "post " + post.Name, post);
        for (int r = 0; r < post.GetRegionCount(); ++r) {
            const TRegion* region = post.GetRegion(r);
            // An empty slot is a problem in itself. It has to be skipped afterwards, because the
            // lines below read the region's name and staffs.
            if (!region) {
                problems.push_back("post " + post.Name + ": empty region slot " + std::to_string(r));
                continue;
            }
            Check(problems, "region " + post.Name + "/" + region->Name, *region);
            // Either staff may be absent, so a null one is passed over here. Whether a region
            // needs one is asked in the cell test, by what the panel's cells act on.
            for (const TStaff* staff : {region->Staff1.get(), region->Staff2.get()})
                if (staff)
                    Check(problems, "staff " + staff->Name, *staff);
        }
    }
    for (int i = 0; i < p.GetCrossingCount(); ++i)
        Check(problems, "crossing " + p.GetCrossing(i)->Name, *p.GetCrossing(i));
    for (int i = 0; i < p.GetBannerCount(); ++i)
        Check(problems, "banner " + std::to_string(i), *p.GetBanner(i));
    // Places on the panel may be empty, so the cells found are counted. Without the count a panel
    // with no cells at all would pass this part unnoticed.
    int cells = 0;
    for (int c = 0; c < p.GetWidth(); ++c)
        for (int r = 0; r < p.GetHeight(); ++r)
            if (const TPultCell* cell = p.GetCell(c, r)) {
                ++cells;
                Check(problems, "cell " + std::to_string(c) + "," + std::to_string(r), *cell);
            }
    EXPECT_GT(cells, 0);
    Check(problems, "diesel", p.GetDiesel());
    Check(problems, "clock", p.GetClock());
    for (int i = 0; i < Layout().GetSubSectionCount(); ++i)
        Check(problems, "sub-section " + std::to_string(i), *Layout().GetSubSection(i));
    for (int i = 0; i < Layout().GetTrackNodeCount(); ++i)
        Check(problems, "track node " + std::to_string(i), *Layout().GetTrackNode(i));
    const TTimeTable& tt = Game->TimeTable();
    for (int s = 0; s < tt.GetStationCount(); ++s) {
        const TStation& station = *tt.GetStation(s);
        Check(problems, "station " + station.Caption, station);
        for (int y = 0; y < station.GetYardCount(); ++y) {
            const TYard& yard = *station.GetYard(y);
            Check(problems, "yard " + yard.Caption, yard);
            for (int t = 0; t < yard.GetTrackLineCount(); ++t)
                Check(problems, "track line " + yard.GetTrackLine(t)->Caption, *yard.GetTrackLine(t));
        }
    }
    for (int i = 0; i < Game->GetServicePointCount(); ++i)
        Check(problems, "service point " + std::to_string(i), *Game->GetServicePoint(i));
    for (int i = 0; i < TTelephone::AbonentCount; ++i)
        if (const TAbonent* a = Game->Telephone().GetAbonent(i))
            Check(problems, "subscriber " + std::to_string(i), *a);
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoStation, SavesBackExactlyAsWritten)
{
    // The comparison is byte for byte, so the order of attributes, the indents and the number
    // formats count too. A change to how anything is written needs the demo text changed with it.
    const std::string saved = hv::ToXmlText(*Game->ToDocument());
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on
    // failure. The streamed part is evaluated just when the expectation fails, so a pass does not
    // pay for the line search.
    EXPECT_TRUE(saved == DemoText()) << FirstDifference(saved, DemoText());
}

// A switch node of the demo's track layout lists its stretches as toe, plus branch, minus branch.
int RoleAt(const TtrackNode& node, int sub)
{
    // The numbers returned matter to RouteWalk: a branch's role minus one is compared with the
    // needed switch position, so plus must give 1 and minus 2. A stretch that does not touch the
    // node gives -1.
    if (node.SubSection1 == sub)
        return 0;
    if (node.SubSection2 == sub)
        return 1;
    if (node.SubSection3 == sub)
        return 2;
    return -1;
}

// A negative entry marks an unused place and is left out. The size of the result therefore tells
// how many stretches meet at the node, and a size of 1 is what RouteWalk takes for a dead end.
std::vector<int> StretchesAt(const TtrackNode& node)
{
    std::vector<int> out;
    for (int32_t s : {node.SubSection1, node.SubSection2, node.SubSection3})
        if (s >= 0)
            out.push_back(s);
    return out;
}

// Follows a simple route over the track layout: from its signal, through its sections in their
// order, at every switch from toe to branch (or back) by the position the route needs, to the next
// signal, the line or the dead end it leads to. Reports what keeps it from getting there.
class RouteWalk {
public:
    RouteWalk(const TGame& game, const TSignal& signal, const TRoute& route)
        : P(game.Pult()), L(game.TrackLayout()), Signal(signal), Route(route)
    {
        for (const TSwitchState& st : route.ControlledStates) {
            // Positions the route states itself are assigned and so replace derived ones. The
            // partner and trap positions below go in by emplace, which keeps what is already
            // there. Whatever the order of the list, a stated position wins.
            Needed[st.SwitchID] = st.NeededState;
            const TSwitch* sw = P.GetSwitch(st.SwitchID);
            if (!sw)
                continue;
            // The partner of a crossover lies alike; a trap switch lies as its switch at minus needs.
            if (sw->Paired >= 0)
                Needed.emplace(sw->Paired, st.NeededState);
            if (st.NeededState == csMinus && sw->TrapSwitch)
                Needed.emplace(sw->TrapSwitch->SwitchID, sw->TrapSwitch->NeededState);
        }
    }

    std::string Problem()
    {
        // This has to come before the walk, which takes the size of the list minus one as the last
        // index. With an empty list that unsigned value would wrap round to a huge number.
        if (Route.Sections.empty())
            return "no sections";
        const TtrackNode* start = L.GetTrackNode(Signal.TrackNode);
        if (!start)
            return "its signal stands at no track node";
        // The stretch on the approach side of the signal, found by the section the signal is
        // passed from. The walk starts as if it had arrived over it and so does not set off
        // backwards. It stays -1 if no stretch at the node lies in that section.
        int arrived = -1;
        for (int sub : StretchesAt(*start))
            if (L.GetSubSection(sub)->Section == Signal.SectionFrom)
                arrived = sub;
        std::set<int> visited{Signal.TrackNode};
        if (!Walk(Signal.TrackNode, arrived, 0, visited))
            return "does not run along the track through its sections and switch positions";
        // Reaching the end is not enough: a switch the route sets but does not run over is a fault
        // in its list. Only stated positions are asked for here, since crossover partners and trap
        // switches in Needed may lie off the path.
        for (const TSwitchState& st : Route.ControlledStates)
            if (!Passed.count(st.SwitchID))
                return "needs switch " + P.GetSwitch(st.SwitchID)->Name + " that it does not pass";
        return {};
    }

private:
    // A stretch belongs to the line when its section lies in the very post and region the route
    // names as its track. A route that leads onto no line has a negative TrackEC, and then no
    // stretch qualifies.
    bool IsLineStretch(int sub) const
    {
        const TSection* s = P.GetSection(L.GetSubSection(sub)->Section);
        return s && Route.TrackEC >= 0 && s->EC == Route.TrackEC && s->Region == Route.TrackRegion;
    }

    // Searches depth first and steps back from dead ends. The index k is the place in the route's
    // sections reached so far, and arrived is the stretch just run over. It relies on both ends of
    // a stretch naming a track node, as the node is used without a test.
    bool Walk(int nodeIndex, int arrived, size_t k, std::set<int>& visited)
    {
        const TtrackNode& node = *L.GetTrackNode(nodeIndex);
        const size_t last = Route.Sections.size() - 1;
        const std::vector<int> stretches = StretchesAt(node);
        // A route that stays off the line can end only in its last section, at the node of its
        // next signal. Where a line is named, the walk has to go on until it meets a stretch of
        // that line.
        if (k == last && Route.TrackEC < 0) {
            const TSignal* next = P.GetSignal(Route.NextSignal);
            if (next && next->TrackNode == nodeIndex)
                return true;
            if (!next && stretches.size() == 1)
                return true;   // the dead end of a siding or lead
        }
        size_t here = k;
        if (node.Switch >= 0) {
            const TSwitch* sw = P.GetSwitch(node.Switch);
            // A switch with no entry in Needed stops the walk, so a route cannot pass over a
            // switch whose position it leaves open.
            if (!sw || !Needed.count(node.Switch))
                return false;
            // A switch can stand right at the border of two sections and belong to the one ahead.
            // With sections {3, 8}, k at 0 and a switch in 8, here becomes 1 and the stretches
            // beyond are judged from section 8.
            if (k < last && sw->Section == Route.Sections[k + 1])
                here = k + 1;
            else if (sw->Section != Route.Sections[k])
                return false;
        }
        for (int sub : stretches) {
            if (sub == arrived)
                continue;
            const TSubSection& s = *L.GetSubSection(sub);
            if (node.Switch >= 0) {
                const int from = RoleAt(node, arrived), to = RoleAt(node, sub);
                if ((from == 0) == (to == 0))
                    continue;   // a switch is passed between its toe and one branch
                // One of the two roles is 0, the toe, so the other is the branch. From the toe to
                // the minus branch gives 2 - 1 = 1, and from the plus branch back to the toe gives
                // 1 - 1 = 0. The result has to equal the needed position.
                if ((from == 0 ? to : from) - 1 != Needed[node.Switch])
                    continue;
            }
            // Asked before the section check below, which would drop a line stretch that is not
            // among the route's own sections. Meeting the line from the last section is the end of
            // the route, so the walk does not go on along it.
            if (here == last && IsLineStretch(sub)) {
                Passed.insert(node.Switch);
                return true;
            }
            size_t next = here;
            // A stretch may lie in the current section or in the very next one. With sections {4,
            // 7, 9} and the walk in 4, a stretch in 9 is refused, so no section can be skipped or
            // taken out of order.
            if (s.Section != Route.Sections[here]) {
                if (here < last && s.Section == Route.Sections[here + 1])
                    next = here + 1;
                else
                    continue;
            }
            const int other = s.TrackNode1 == nodeIndex ? s.TrackNode2 : s.TrackNode1;
            // A node already on the path is not entered again, which keeps the search from running
            // round a loop for ever.
            if (visited.count(other))
                continue;
            visited.insert(other);
            if (Walk(other, sub, next, visited)) {
                // Recorded on the way back from a walk that succeeded, so switches met on branches
                // that were tried and given up do not count as passed.
                if (node.Switch >= 0)
                    Passed.insert(node.Switch);
                return true;
            }
            // Frees the node again, so another branch tried from here may still run through it.
            visited.erase(other);
        }
        return false;
    }

    // The walker keeps references and copies nothing, so the game, signal and route must outlive
    // it. Passed is never cleared, so a new walker is made for each route.
    const TPult& P;
    const TTrackLayout& L;
    const TSignal& Signal;
    const TRoute& Route;
    std::map<int, int> Needed;
    std::set<int> Passed;
};

TEST_F(DemoStation, EverySimpleRouteRunsAlongTheTrackThroughItsSwitches)
{
    std::vector<std::string> problems;
    int routes = 0;
    for (int i = 0; i < Panel().GetSignalCount(); ++i) {
        const TSignal& signal = *Panel().GetSignal(i);
        for (int r = 0; r < signal.GetRouteCount(); ++r) {
            const TRoute& route = *signal.GetRoute(r);
            // Composite routes are not walked. They are lists of simple routes, and those are
            // walked here under the signals that own them.
            if (route.HasAnyFlag(rfComposite))
                continue;
            ++routes;
            const std::string problem = RouteWalk(*Game, signal, route).Problem();
            if (!problem.empty())
                problems.push_back(signal.Name + " \"" + route.Descriptor + "\": " + problem);
        }
    }
    EXPECT_GT(routes, 0);
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoStation, CompositeRoutesAreMadeOfRoutesThatFollowEachOther)
{
    std::vector<std::string> problems;
    for (int i = 0; i < Panel().GetSignalCount(); ++i) {
        const TSignal& signal = *Panel().GetSignal(i);
        for (int r = 0; r < signal.GetRouteCount(); ++r) {
            const TRoute& route = *signal.GetRoute(r);
            if (!route.HasAnyFlag(rfComposite))
                continue;
            // Carries the signal at which the next part must begin: first the composite's own,
            // then the next signal of each part. If a part ends at no signal this becomes null,
            // and a part listed after it is reported as not following on.
            const TSignal* expected = &signal;
            for (const TSimpleRouteRef& part : route.SimpleRoutes) {
                const TSignal* owner = Panel().GetSignal(part.Signal);
                const TRoute* simple = owner ? owner->GetRoute(part.Route) : nullptr;
                if (!simple) {
                    problems.push_back(route.Name + ": a part names no route");
                    // The chain cannot be followed past a missing part, since the signal where the
                    // next one should start is unknown.
                    break;
                }
                // Each part starts where the one before ended, with the composite's kind and way.
                if (owner != expected)
                    problems.push_back(route.Name + ": part of " + owner->Name + " does not follow on");
                // Just the bits under the mask are compared, so a part may differ from the
                // composite in its other flags, such as rfComposite itself.
                if ((simple->Flags & rfDirectionAndKindMask) != (route.Flags & rfDirectionAndKindMask))
                    problems.push_back(route.Name + ": part \"" + simple->Descriptor + "\" of another kind");
                expected = Panel().GetSignal(simple->NextSignal);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// What each kind of cell acts on or shows, by its algorithm.
enum TNeed : unsigned {
    // Each value is a bit of its own, so one algorithm can ask for several objects at once.
    nSection = 1,
    nSignal = 2,
    nSwitch = 4,
    nPost = 8,
    nRegion = 16,
    nCrossing = 32,
    // This is the region of the section in front of the cell's signal, reached through
    // SectionFrom, and not the region the cell itself names.
    nApproachRegion = 64,
    nStaff1 = 128,
    nStaff2 = 256,
};

// Both ends of the range belong to it, and a single algorithm is written with the same number
// twice.
struct TAlgorithmNeeds {
    int First, Last;
    unsigned Needs;
};

// The ranges do not overlap, so their order has no effect. Numbers that fall in no range, such as
// 0, 17 or 20, are not asked for any object. A new algorithm that acts on something needs a row
// here to be checked.
const TAlgorithmNeeds AlgorithmNeeds[] = {
    {1, 3, nSignal},           {4, 7, nSwitch},        {8, 10, nRegion},          {11, 11, nSection},
    {12, 12, nPost},           {13, 14, nSection},     {15, 16, nPost},           {18, 18, nPost},
    {19, 19, nSignal},         {21, 24, nSignal},      {25, 25, nPost},           {29, 29, nRegion | nStaff1},
    {30, 30, nRegion | nStaff2}, {31, 32, nPost},      {33, 36, nSignal | nApproachRegion},
    {37, 44, nRegion},         {45, 45, nRegion | nStaff1}, {46, 46, nRegion | nStaff2}, {47, 47, nPost},
    {48, 50, nCrossing},       {-47, -45, nCrossing},  {-44, -35, nRegion},       {-34, -34, nPost},
    {-32, -31, nSection},      {-30, -29, nPost},      {-28, -27, nSignal},       {-26, -23, nRegion},
    {-22, -22, nSection},      {-21, -21, nSignal},    {-14, -14, nSection},      {-13, -13, nPost},
    {-12, -12, nSignal},       {-11, -3, nPost},       {-2, -2, nRegion},         {-1, -1, nSwitch},
};

// Algorithm 30, for example, falls in {30, 30} and gives 16 + 256 = 272, a region with a staff at
// its second end. The result 0 leaves a cell with just the checks on the links it has set.
unsigned NeedsOf(int algorithm)
{
    for (const TAlgorithmNeeds& n : AlgorithmNeeds)
        if (algorithm >= n.First && algorithm <= n.Last)
            return n.Needs;
    return 0;
}

TEST_F(DemoStation, EveryCellNamesTheObjectsItsAlgorithmActsOn)
{
    std::vector<std::string> problems;
    const TPult& p = Panel();
    for (int c = 0; c < p.GetWidth(); ++c)
        for (int r = 0; r < p.GetHeight(); ++r) {
            const TPultCell* cell = p.GetCell(c, r);
            if (!cell)
                continue;
            const std::string at = "cell " + std::to_string(c) + "," + std::to_string(r) + " (algorithm " +
                                   std::to_string(cell->Algorithm) + ")";
            auto fail = [&](const std::string& what) { problems.push_back(at + ": " + what); };
            // Every link that is set must name something.
            if ((cell->Section1 >= 0 && !p.GetSection(cell->Section1)) || (cell->Section2 >= 0 && !p.GetSection(cell->Section2)))
                fail("section out of range");
            if ((cell->Signal1 >= 0 && !p.GetSignal(cell->Signal1)) || (cell->Signal2 >= 0 && !p.GetSignal(cell->Signal2)))
                fail("signal out of range");
            if (cell->Switch >= 0 && !p.GetSwitch(cell->Switch))
                fail("switch out of range");
            if (cell->Crossing >= 0 && !p.GetCrossing(cell->Crossing))
                fail("crossing out of range");
            const TEC* post = p.GetEC(cell->EC);
            if (cell->EC >= 0 && !post)
                fail("post out of range");
            // Region is an index within the cell's post, so it means nothing without one. A cell
            // with Region 2 and no post gets a null region here and is reported below.
            const TRegion* region = post ? post->GetRegion(cell->Region) : nullptr;
            if (cell->Region >= 0 && !region)
                fail("region not in the cell's post");
            // The value -1 passes as "no hint", and 0 to 66 are accepted as places in the table.
            if (cell->CellHintIndex < -1 || cell->CellHintIndex > 66)
                fail("hint index out of the table");
            for (int l = 0; l < TPultCell::LayerCount; ++l)
                if (cell->GetLayer(l) && cell->GetLayer(l)->SubBlock > 92)
                    fail("layer " + std::to_string(l) + " names no picture of the bank");

            // From here on links must not merely be valid but present. A cell may pass all the
            // range checks above with its links unset and still fail for lacking what its
            // algorithm works on.
            const unsigned needs = NeedsOf(cell->Algorithm);
            const TSignal* signal = p.GetSignal(cell->Signal1);
            if ((needs & nSection) && !p.GetSection(cell->Section1))
                fail("no section");
            if ((needs & nSignal) && !signal)
                fail("no signal");
            if ((needs & nSwitch) && !p.GetSwitch(cell->Switch))
                fail("no switch");
            if ((needs & nPost) && !post)
                fail("no post");
            if ((needs & nRegion) && !region)
                fail("no region");
            if ((needs & nCrossing) && !p.GetCrossing(cell->Crossing))
                fail("no crossing");
            if ((needs & nStaff1) && !(region && region->Staff1))
                fail("the region has no staff at its first end");
            if ((needs & nStaff2) && !(region && region->Staff2))
                fail("the region has no staff at its second end");
            // The signal is tested again because a cell without one was already reported as such,
            // and its approach section could not be read.
            if ((needs & nApproachRegion) && signal) {
                const TSection* approach = p.GetSection(signal->SectionFrom);
                if (!approach || !RegionOf(*approach))
                    fail("its signal has no approach region");
            }
        }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoStation, EverySectionIsDrawnAndEverySwitchHasAKey)
{
    const TPult& p = Panel();
    std::set<int> drawn, keyed;
    for (int c = 0; c < p.GetWidth(); ++c)
        for (int r = 0; r < p.GetHeight(); ++r)
            if (const TPultCell* cell = p.GetCell(c, r)) {
                // Unset links put negative numbers in the set too. They do no harm, since the loop
                // below asks for indexes from 0 up.
                drawn.insert(cell->Section1);
                drawn.insert(cell->Section2);
                if (cell->Algorithm == 4)
                    keyed.insert(cell->Switch);
            }
    for (int i = 0; i < p.GetSectionCount(); ++i)
        EXPECT_TRUE(drawn.count(i)) << p.GetSection(i)->Name << " is drawn by no cell";
    for (int i = 0; i < p.GetSwitchCount(); ++i) {
        const TSwitch& sw = *p.GetSwitch(i);
        // One key serves both switches of a crossover.
        EXPECT_TRUE(keyed.count(i) || keyed.count(sw.Paired)) << "switch " << sw.Name << " has no key";
    }
}

TEST_F(DemoStation, RouteButtonsCanBeTypedOnThePanel)
{
    const TPult& p = Panel();
    std::set<std::pair<int, int>> buttons;   // (signal, rfTrain or rfShunting)
    for (int c = 0; c < p.GetWidth(); ++c)
        for (int r = 0; r < p.GetHeight(); ++r)
            if (const TPultCell* cell = p.GetCell(c, r)) {
                // Algorithms 2 and 3 count as train buttons and 1 as a shunting button. The kind
                // is kept beside the signal because one signal may have both, and a shunting route
                // is not typed on the train button.
                if (cell->Algorithm == 2 || cell->Algorithm == 3)
                    buttons.insert({cell->Signal1, int(rfTrain)});
                if (cell->Algorithm == 1)
                    buttons.insert({cell->Signal1, int(rfShunting)});
            }
    std::vector<std::string> problems;
    for (int i = 0; i < p.GetSignalCount(); ++i) {
        const TSignal& signal = *p.GetSignal(i);
        const TEC* post = p.GetEC(signal.EC);
        if (!post || post->ECType != etStation)
            continue;   // the line's block signals set their routes by themselves
        for (int r = 0; r < signal.GetRouteCount(); ++r) {
            const TRoute& route = *signal.GetRoute(r);
            const uint32_t kind = route.HasAnyFlag(rfTrain) ? rfTrain : rfShunting;
            // The descriptor is read as button names parted by spaces, in the order they are
            // pressed.
            std::istringstream words(route.Descriptor);
            std::string word;
            bool first = true;
            while (words >> word) {
                int found = -1;
                // The search keeps to the signal's own post and to the route's kind, so an equal
                // name at another post, or on a button of the other kind, does not count as found.
                for (int j = 0; j < p.GetSignalCount(); ++j)
                    if (p.GetSignal(j)->EC == signal.EC && p.GetSignal(j)->GetButtonName(kind) == word)
                        found = j;
                // The first word has to lead back to the very signal that owns the route. Later
                // words need only name some signal's button at the same post that is also placed
                // on a cell. Each word yields at most one problem.
                if (first && found != i)
                    problems.push_back("\"" + route.Descriptor + "\" does not begin with its own signal");
                else if (found < 0)
                    problems.push_back("\"" + route.Descriptor + "\": no signal has the button " + word);
                else if (!buttons.count({found, int(kind)}))
                    problems.push_back("\"" + route.Descriptor + "\": button " + word + " is on no cell");
                first = false;
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoStation, SectionsSwitchesAndLinesNameRegionsOfTheirPosts)
{
    std::vector<std::string> problems;
    const TPult& p = Panel();
    for (int i = 0; i < p.GetSectionCount(); ++i) {
        const TSection& s = *p.GetSection(i);
        if (s.EC >= 0 && !RegionOf(s))
            problems.push_back(s.Name + ": region " + std::to_string(s.Region) + " is not in its post");
        if (s.TimeTableStation >= 0 && !Game->TimeTable().FindTrackLine(s.TimeTableStation, s.TimeTableYard, s.TimeTableTrackLine))
            problems.push_back(s.Name + ": no such track on the train graph");
        // A crossing knows every section that names it.
        for (int16_t crossing : {s.Crossing, s.CrossingApproach}) {
            if (crossing < 0)
                continue;
            const TCrossing* c = p.GetCrossing(crossing);
            // The two links are looked up differently. A crossing named by Crossing must list this
            // section itself, while one named by CrossingApproach must list the section given in
            // CrossingApproachSection.
            const int16_t on = crossing == s.Crossing ? int16_t(i) : s.CrossingApproachSection;
            if (!c || c->IndexOfSection(on) < 0)
                problems.push_back(s.Name + ": its crossing does not list section " + SectionName(on));
        }
    }
    for (int i = 0; i < p.GetSwitchCount(); ++i) {
        const TSwitch& sw = *p.GetSwitch(i);
        const TSection* s = p.GetSection(sw.Section);
        if (!s || s->EC != sw.EC || !RegionOf(*s))
            problems.push_back("switch " + sw.Name + ": its section lies in no region of its post");
        const TSwitch* partner = p.GetSwitch(sw.Paired);
        // If switch 4 names 5 as its partner, 5 must name 4. RouteWalk and the key test both
        // follow the link from either side, so a link in one direction would mislead them.
        if (sw.Paired >= 0 && (!partner || partner->Paired != i))
            problems.push_back("switch " + sw.Name + ": its partner does not point back");
    }
    for (int i = 0; i < p.GetSignalCount(); ++i) {
        const TSignal& signal = *p.GetSignal(i);
        for (int r = 0; r < signal.GetRouteCount(); ++r) {
            const TRoute& route = *signal.GetRoute(r);
            if (route.TrackEC < 0)
                continue;
            const TEC* line = p.GetEC(route.TrackEC);
            const std::string name = "\"" + route.Descriptor + "\"";
            if (!line || !line->GetRegion(route.TrackRegion)) {
                problems.push_back(name + ": leads onto no track of a line");
                continue;
            }
            if (line->ECType != etAutoblock && line->ECType != etAssentBlock && line->ECType != etOpenLine)
                problems.push_back(name + ": leads onto a post that is no line");
            // The route's own post must be one of the two stations the line joins. Either end will
            // do, as routes onto the line can start from both.
            if (line->Station1 != route.EC && line->Station2 != route.EC)
                problems.push_back(name + ": the line does not end at the route's post");
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoStation, SubscribersNameTheObjectsOfTheirOrders)
{
    std::vector<std::string> problems;
    const TPult& p = Panel();
    int withOrders = 0;
    std::set<int> kinds;
    for (int i = 0; i < TTelephone::AbonentCount; ++i) {
        // Used without a test for null: the first test of the fixture is the one that demands a
        // subscriber in each place.
        const TAbonent& a = *Game->Telephone().GetAbonent(i);
        const std::string who = "subscriber " + std::to_string(i) + " " + a.ButtonCaption;
        if (a.GetTaskCount() > 0) {
            ++withOrders;
            if (!Game->GetWorker(a.Worker))
                problems.push_back(who + ": nobody answers");
        }
        for (int t = 0; t < a.GetTaskCount(); ++t) {
            const int kind = a.GetTask(t);
            // Noted before the range check. A number outside the catalogue does no harm in the
            // set, because the closing loop asks for 0 to 16 alone.
            kinds.insert(kind);
            if (kind < 0 || kind > 16) {
                problems.push_back(who + ": order kind " + std::to_string(kind) + " is not in the catalogue");
                continue;
            }
            // What Object1ID means depends on the order: a service point for kinds 0 and 1, a
            // neighbouring post for 2, 3 and 9 to 12, a crossing for 13 to 16. Kinds 4 to 8 are
            // not asked for an object here.
            if (kind <= 1 && !Game->GetServicePoint(a.Object1ID))
                problems.push_back(who + ": no service point for a barrier order");
            if (kind >= 13 && !p.GetCrossing(a.Object1ID))
                problems.push_back(who + ": no crossing for a crossing order");
            const bool line = (kind >= 2 && kind <= 3) || (kind >= 9 && kind <= 12);
            if (line) {
                const TEC* neighbour = p.GetEC(a.Object1ID);
                const TEC* stage = p.GetEC(a.Object2ID);
                // Kinds 2 and 3 need a line with automatic block, and 9 to 12 one worked by
                // assent. The line must also have a track and end at the neighbour, so an order
                // cannot pair a neighbour with a line that leads elsewhere.
                const TECType wanted = kind <= 3 ? etAutoblock : etAssentBlock;
                if (!neighbour || !stage || stage->ECType != wanted || stage->GetRegionCount() == 0 ||
                    (stage->Station1 != a.Object1ID && stage->Station2 != a.Object1ID))
                    problems.push_back(who + ": order " + std::to_string(kind) + " finds no line to the neighbour");
            }
        }
    }
    EXPECT_GT(withOrders, 0);
    // Every kind of the catalogue is offered by someone.
    for (int kind = 0; kind <= 16; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "nobody takes order kind " << kind;
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(DemoStationShift, AutomaticBlockOpensInTheDirectionsTheLineStartsWith)
{
    TShift shift;
    shift.Run(1);
    const TPult& p = shift.Panel();
    int blockSignals = 0;
    for (int i = 0; i < p.GetSignalCount(); ++i) {
        const TSignal& s = *p.GetSignal(i);
        if (s.SignalType != stBlock)
            continue;
        ++blockSignals;
        const TSection* to = p.GetSection(s.SectionTo);
        ASSERT_NE(to, nullptr);
        const TRegion* track = shift.RegionOf(*to);
        ASSERT_NE(track, nullptr) << s.Name;
        // A signal for odd trains is matched with the odd flag of the track it leads to, any other
        // with the even flag.
        const bool withDirection = s.HasAnyFlag(sgOdd) ? track->HasAnyFlag(rgOdd) : track->HasAnyFlag(rgEven);
        // Compared as equal, so the test works both ways: signals along the set direction must be
        // open, and those against it must be closed.
        EXPECT_EQ(s.HasAnyFlag(slPermissive), withDirection) << "block signal " << s.Name;
    }
    EXPECT_GT(blockSignals, 0);
}

// Every route of the station, typed on its panel buttons from a fresh start, locks once its
// switches have thrown; its signal opens unless the line it leads onto does not let it (a track of
// the double-track line set against it, the single-track line without an assent).
TEST(DemoStationShift, EveryRouteTypedOnItsButtonsLocksAndOpensWhereTheLineAllows)
{
    std::vector<std::pair<int, int>> cases;   // signal, route
    {
        // This shift serves just to list the cases and is gone at the end of the block. That is
        // why the list holds indexes, which fit any later shift, and not pointers to its signals
        // and routes.
        const TShift shift;
        const TPult& p = shift.Panel();
        for (int i = 0; i < p.GetSignalCount(); ++i) {
            const TEC* post = p.GetEC(p.GetSignal(i)->EC);
            if (post && post->ECType == etStation)
                for (int r = 0; r < p.GetSignal(i)->GetRouteCount(); ++r)
                    cases.emplace_back(i, r);
        }
    }
    ASSERT_FALSE(cases.empty());
    for (const auto& [signalIndex, routeIndex] : cases) {
        // A new shift for each case, so that no route locked or switch thrown by an earlier case
        // can help or hinder this one.
        TShift shift;
        const TPult& p = shift.Panel();
        const TSignal& signal = *p.GetSignal(signalIndex);
        const TRoute& route = *signal.GetRoute(routeIndex);
        SCOPED_TRACE(signal.Name + " \"" + route.Descriptor + "\"");
        ASSERT_TRUE(shift.Type(signal, route));
        shift.Run(20);
        // A composite route is judged by its parts, since each signal along the way locks its own
        // simple route and opens for itself. A simple route is its own single part, so one loop
        // serves both.
        std::vector<std::pair<const TSignal*, const TRoute*>> parts;
        if (route.HasAnyFlag(rfComposite)) {
            for (const TSimpleRouteRef& ref : route.SimpleRoutes)
                parts.emplace_back(p.GetSignal(ref.Signal), p.GetSignal(ref.Signal)->GetRoute(ref.Route));
        } else {
            parts.emplace_back(&signal, &route);
        }
        for (const auto& [owner, simple] : parts) {
            EXPECT_EQ(owner->RouteLocked, simple->ID) << owner->Name << " did not lock \"" << simple->Descriptor << "\"";
            for (int16_t s : simple->Sections)
                EXPECT_EQ(p.GetSection(s)->RouteSignal, owner->ID) << p.GetSection(s)->Name;
            bool lineAllows = true;
            // A route that leads onto no line finds no post here, and its signal must open. With
            // an assent block the result is false, as this test never asks for an assent.
            if (const TEC* line = p.GetEC(simple->TrackEC)) {
                const TRegion* track = line->GetRegion(simple->TrackRegion);
                lineAllows = line->ECType == etAutoblock && track && track->IsDirectionFrom(simple->EC);
            }
            EXPECT_EQ(owner->HasAnyFlag(slPermissive), lineAllows) << owner->Name << " on \"" << simple->Descriptor << "\"";
        }
    }
}

TEST(DemoStationShift, TheSidingIsEnteredOnlyWithItsTrapSwitchThroughAndHeld)
{
    TShift shift;
    const TPult& p = shift.Panel();
    const TSwitch* junction = nullptr;
    const TSignal* start = nullptr;
    const TRoute* intoSiding = nullptr;
    // The route is searched for by its properties, so the test needs no names or numbers from the
    // demo file. The outer loop ends after the first signal with a match, and the last match at
    // that signal is used.
    for (int i = 0; i < p.GetSignalCount() && !intoSiding; ++i)
        for (int r = 0; r < p.GetSignal(i)->GetRouteCount(); ++r)
            for (const TSwitchState& st : p.GetSignal(i)->GetRoute(r)->ControlledStates) {
                const TSwitch* sw = p.GetSwitch(st.SwitchID);
                if (sw && sw->TrapSwitch && st.NeededState == csMinus && p.GetSignal(i)->GetRoute(r)->HasAnyFlag(rfShunting)) {
                    junction = sw;
                    start = p.GetSignal(i);
                    intoSiding = p.GetSignal(i)->GetRoute(r);
                }
            }
    ASSERT_NE(intoSiding, nullptr) << "no shunting route passes a switch with a trap switch at minus";
    // A reference into the running shift, not a copy, so the same variable shows the switch at
    // rest here and after the run below.
    const TSwitch& trap = *p.GetSwitch(junction->TrapSwitch->SwitchID);
    // At rest the trap switch lies towards its catch siding, and the route does not ask for it.
    EXPECT_NE(trap.ControlledState, junction->TrapSwitch->NeededState);
    // As the route does not list the trap switch, its move after the typing can come only from the
    // link at the junction switch. Were it listed, the checks below would prove nothing about that
    // link.
    for (const TSwitchState& st : intoSiding->ControlledStates)
        EXPECT_NE(st.SwitchID, trap.ID);

    ASSERT_TRUE(shift.Type(*start, *intoSiding));
    shift.Run(20);
    EXPECT_EQ(start->RouteLocked, intoSiding->ID);
    EXPECT_EQ(trap.ControlledState, junction->TrapSwitch->NeededState);
    // Having moved is not enough: the flag shows that the trap switch is also held as protection
    // for the locked route.
    EXPECT_TRUE(trap.HasAnyFlag(swProtective));
}

}  // namespace
