// The panel step on generated stations of 250 to 40,000 objects: throats of five sections, two
// switches and two signals with two routes each, a post (with its region) to every 25 throats,
// and a level crossing over the first switch section of every fourth throat that its train routes
// close. A third of the entry routes start locked and open, a third wait in setting for their
// switches, and trains run through the throats, so that routes are set, switches move, signals
// open and close and sections release. Every object the step reaches is counted, routes included.
//
// Two kinds of traffic: "fixed" works one throat a step whatever the size, "growing" works every
// throat once in each 100 steps (ten seconds of game time), so that the events grow with the
// station. Linearity is judged from the two largest stations stepped side by side, so that both
// see the same load on the machine. The program ends with one line per goal, from the medians of
// this run's repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BenchMedian.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/TrackLayoutUnit.h"
#include "xml/XmlText.h"

namespace {

constexpr int ThroatsPerPost = 25;
constexpr int Repetitions = 5;
// Objects of one throat: five sections, two switches, two signals, four routes and a quarter of a
// crossing; a post and its region for every 25 throats; the panel's diesel and clock.
constexpr double ObjectsPerThroat = 5 + 2 + 2 + 4 + 0.25 + 2.0 / ThroatsPerPost;

int ThroatsFor(int objects) { return std::max(1, static_cast<int>(std::lround((objects - 2) / ObjectsPerThroat))); }

std::string N(int value) { return std::to_string(value); }

std::string Route(int id, uint32_t flags, int type, std::initializer_list<int> sections,
                  std::initializer_list<std::pair<int, int>> states)
{
    std::string xml = "<Route ID=\"" + N(id) + "\" Name=\"М" + N(id) + "\" Flags=\"" + N(static_cast<int>(flags)) +
                      "\" RouteType=\"" + N(type) + "\"><ControlledStates>";
    for (const auto& [sw, needed] : states)
        xml += "<State SwitchID=\"" + N(sw) + "\" NeededState=\"" + N(needed) + "\"/>";
    xml += "</ControlledStates><Sections>";
    for (int s : sections)
        xml += "<Section ID=\"" + N(s) + "\"/>";
    return xml + "</Sections></Route>";
}

// The panel cells of one throat, in a block of ThroatCols x 3 places at (x, y): the track of every
// section, the signals' cells with their route buttons, the switch keys with their lamps, the
// occupancy, barrier and crossing lamps, and for the first throat of a post the post's lamps.
constexpr int ThroatCols = 20;
constexpr int ThroatsAcross = 10;

std::string Cell(int x, int y, TCellAlgorithm algorithm, const std::string& links,
                 std::initializer_list<std::pair<int, int>> layers, uint32_t flags = 0)
{
    std::string xml = "<Cell X=\"" + N(x) + "\" Y=\"" + N(y) + "\" Algorithm=\"" + N(algorithm) + "\" Flags=\"" +
                      N(static_cast<int>(flags)) + "\" " + links + "><SubBlockLayers>";
    int id = 0;
    for (const auto& [block, phase] : layers) {
        if (block >= 0)
            xml += "<SubBlockLayer ID=\"" + N(id) + "\" SubBlock=\"" + N(block) + "\" Phase=\"" + N(phase) + "\"/>";
        ++id;
    }
    return xml + "</SubBlockLayers></Cell>";
}

std::string ThroatCells(int u, int post, bool crossing, bool firstOfPost)
{
    const int x = u % ThroatsAcross * ThroatCols, y = u / ThroatsAcross * 3;
    const int s = 5 * u, w = 2 * u, g = 2 * u;
    auto section = [&](int i) { return "Section1=\"" + N(s + i) + "\""; };
    std::string cells;
    // The track: approach, the two switch sections, then the two tracks side by side.
    for (int c = 0; c < 3; ++c)
        cells += Cell(x + c, y + 1, caTrack, section(0), {{1, 0}});
    cells += Cell(x + 3, y + 1, caTrainSignal, section(0) + " Signal1=\"" + N(g) + "\"", {{1, 0}, {-1, 0}, {20, 0}});
    for (int c = 4; c < 7; ++c)
        cells += Cell(x + c, y + 1, caTrack, section(1), {{2, 0}}, pcSwitch1Plus);
    cells += Cell(x + 7, y + 1, caTrack, section(1) + " Section2=\"" + N(s + 2) + "\"", {{2, 0}, {3, 0}},
                  pcSwitch1Plus | (pcSwitch1Minus << 16));
    for (int c = 8; c < 11; ++c)
        cells += Cell(x + c, y + 1, caTrack, section(2), {{2, 0}}, pcSwitch1Minus);
    cells += Cell(x + 11, y + 1, caShuntingSignal, section(3) + " Signal1=\"" + N(g + 1) + "\"", {{1, 0}, {-1, 0}, {21, 0}});
    for (int c = 12; c < 20; ++c) {
        cells += Cell(x + c, y + 1, caTrack, section(3), {{1, 0}});
        cells += Cell(x + c, y + 2, caTrack, section(4), {{1, 0}});
    }
    // The row above: route buttons under caps, switch keys and their lamps, lamps of the tracks.
    const std::string post_ = "EC=\"" + N(post) + "\" Region=\"0\"";
    cells += Cell(x, y, caTrainButton, "Signal1=\"" + N(g) + "\"", {{-1, 0}, {-1, 0}, {-1, 0}, {70, 0}});
    cells += Cell(x + 1, y, caShuntingButton, "Signal1=\"" + N(g + 1) + "\"", {{-1, 0}, {-1, 0}, {-1, 0}, {71, 0}});
    for (int k = 0; k < 2; ++k) {
        const std::string sw = "Switch=\"" + N(w + k) + "\" " + post_;
        cells += Cell(x + 2 + 3 * k, y, caSwitchKey, sw, {{-1, 0}, {-1, 0}, {-1, 0}, {30, 0}});
        cells += Cell(x + 3 + 3 * k, y, caSwitchKeyWithLamps, sw, {{-1, 0}, {-1, 0}, {31, 0}, {32, 0}});
        cells += Cell(x + 4 + 3 * k, y, caSwitchKeyMiddle, sw, {{-1, 0}, {-1, 0}, {33, 0}});
    }
    for (int i = 0; i < 5; ++i) {
        cells += Cell(x + 8 + i, y, caOccupancyLamp, section(i), {{-1, 0}, {-1, 0}, {40, 0}});
        cells += Cell(x + 13 + i, y, caBarrierLamp, section(i), {{41, 0}, {-1, 0}, {42, 0}});
    }
    if (crossing)
        for (int i = 0; i < 3; ++i)
            cells += Cell(x + i, y + 2, static_cast<TCellAlgorithm>(caCrossingClosedLamp - i),
                          "Crossing=\"" + N(u / 4) + "\"", {{-1, 0}, {-1, 0}, {43, 0}});
    if (firstOfPost)
        for (int i = 0; i < 9; ++i)
            cells += Cell(x + 3 + i, y + 2, static_cast<TCellAlgorithm>(caOddTrainTypingLamp - i), post_,
                          {{-1, 0}, {-1, 0}, {44, 0}});
    return cells;
}

struct TGenerated {
    std::string Pult;
    std::string Layout;
};

TGenerated Generate(int throats, bool withCells = false)
{
    const int postCount = (throats + ThroatsPerPost - 1) / ThroatsPerPost;
    std::string sections, switches, signals, nodes, posts, crossings, cells;
    for (int u = 0; u < throats; ++u) {
        const int s = 5 * u, w = 2 * u, g = 2 * u;
        const std::string post = N(u % postCount);
        const bool locked = u % 3 == 0;
        const bool setting = u % 3 == 1;
        const bool crossing = u % 4 == 0;
        if (withCells)
            cells += ThroatCells(u, u % postCount, crossing, u < postCount);
        if (crossing)
            crossings += "<Crossing ID=\"" + N(u / 4) + "\" Name=\"Переезд" + N(u) + "\" EC=\"" + post +
                         "\" ActivationInterval=\"5\"><Sections><Section ID=\"" + N(s + 1) + "\"/></Sections></Crossing>";
        // Sections: approach, two switch sections, two tracks.
        auto section = [&](int i, const std::string& name, int sw, bool inRoute) {
            sections += "<Section ID=\"" + N(s + i) + "\" Name=\"" + name + N(u) + "\" EC=\"" + post +
                        "\" Region=\"0\" Switch1=\"" + N(sw) + "\"";
            if (crossing && i == 1)
                sections += " Crossing=\"" + N(u / 4) + "\"";
            if (inRoute)
                sections += " Flags=\"" + N(static_cast<int>(sfOdd | sfTrainRoute | sfFullyLocked | (i == 1 ? sfFirstAfterSignal : 0))) +
                            "\" RouteSignal=\"" + N(g) + "\" RouteNumber=\"0\" PreviousInRoute=\"" +
                            N(i == 1 ? -1 : s + i - 1) + "\" NextInRoute=\"" + N(i == 3 ? -1 : s + i + 1) + "\"";
            sections += "/>";
        };
        section(0, "П", -1, false);
        section(1, "1СП", w, locked);
        section(2, "3СП", w + 1, locked);
        section(3, "I", -1, locked);
        section(4, "II", -1, false);

        const std::string lockFlag = locked ? N(static_cast<int>(swCommandPlus | swRouteLocked)) : N(static_cast<int>(swCommandPlus));
        // A route in setting has asked its switches for their positions.
        const std::string secondFlags = setting ? N(static_cast<int>(swCommandPlus | swNeedMinus)) : lockFlag;
        const std::string paired1 = u % 5 == 0 ? N(w + 1) : "-1";
        const std::string paired2 = u % 5 == 0 ? N(w) : "-1";
        switches += "<Switch ID=\"" + N(w) + "\" Name=\"1-" + N(u) + "\" EC=\"" + post + "\" Section=\"" + N(s + 1) +
                    "\" TrackNode=\"" + N(w) + "\" Paired=\"" + paired1 + "\" Flags=\"" + lockFlag + "\"/>";
        switches += "<Switch ID=\"" + N(w + 1) + "\" Name=\"3-" + N(u) + "\" EC=\"" + post + "\" Section=\"" +
                    N(s + 2) + "\" TrackNode=\"" + N(w + 1) + "\" Paired=\"" + paired2 + "\" Flags=\"" + secondFlags +
                    "\"" + (u % 7 == 0 ? " PlusText=\"на I\" MinusText=\"на II\"" : "") + "/>";
        nodes += "<TrackNode ID=\"" + N(w) + "\" X=\"" + N(10 + u) + "\" Switch=\"" + N(w) + "\" Flags=\"1\"/>";
        nodes += "<TrackNode ID=\"" + N(w + 1) + "\" X=\"" + N(200 + u) + "\" Switch=\"" + N(w + 1) + "\" Flags=\"1\"/>";

        const uint32_t entry = rfOdd | rfTrain | (crossing ? rfClosesCrossings : 0);
        const std::string entryRoutes = Route(0, entry, 0, {s + 1, s + 2, s + 3}, {{w, 0}, {w + 1, 0}}) +
                                        Route(1, entry, 0, {s + 1, s + 2, s + 4}, {{w, 0}, {w + 1, 1}});
        signals += "<Signal ID=\"" + N(g) + "\" Name=\"Н" + N(u) + "\" EC=\"" + post + "\" SignalType=\"0\" SectionFrom=\"" +
                   N(s) + "\" SectionTo=\"" + N(s + 1) + "\" Matrix=\"ЖЗКЖБ\" RouteLocked=\"" + (locked ? "0" : "-1") +
                   "\" RouteToSetting=\"" + (setting ? "1" : "-1") + "\" Flags=\"" +
                   N(static_cast<int>(locked ? slGreen | sgFullyLocked : slRed)) + "\"><Routes>" + entryRoutes +
                   "</Routes></Signal>";
        const std::string shuntingRoutes = Route(0, rfEven | rfShunting, 9, {s + 2, s + 1}, {{w + 1, 0}, {w, 0}}) +
                                           Route(1, rfEven | rfShunting, 9, {s + 2}, {{w + 1, 0}});
        signals += "<Signal ID=\"" + N(g + 1) + "\" Name=\"М" + N(u) + "\" EC=\"" + post +
                   "\" SignalType=\"9\" SectionFrom=\"" + N(s + 3) + "\" SectionTo=\"" + N(s + 2) +
                   "\" Matrix=\"СБ\" Flags=\"" + N(static_cast<int>(slBlue)) + "\"><Routes>" + shuntingRoutes +
                   "</Routes></Signal>";
    }
    for (int p = 0; p < postCount; ++p)
        posts += "<EC ID=\"" + N(p) + "\" Name=\"ЭЦ" + N(p) + "\"><Regions><Region ID=\"0\" EC=\"" + N(p) +
                 "\" Name=\"Район\" Flags=\"65536\"/></Regions><Ammeter/></EC>";
    TGenerated out;
    const int width = withCells ? ThroatsAcross * ThroatCols : 1;
    const int height = withCells ? (throats + ThroatsAcross - 1) / ThroatsAcross * 3 : 1;
    out.Pult = "<Pult Width=\"" + N(width) + "\" Height=\"" + N(height) +
               "\" Interval5Sec=\"5\" Interval6Sec=\"6\" Interval15Sec=\"15\" Interval60Sec=\"60\" "
               "Interval210Sec=\"210\" SectionHighLighting=\"1\" FlashingRouteSetting=\"1\"><Cells>" + cells + "</Cells><Sections>" +
               sections + "</Sections><Signals>" + signals + "</Signals><Switches>" + switches + "</Switches><ECs>" +
               posts + "</ECs><Crossings>" + crossings + "</Crossings><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>";
    out.Layout = "<TrackLayout><SubSections/><TrackNodes>" + nodes + "</TrackNodes></TrackLayout>";
    return out;
}

// Trains run through the throats in turn, so that each one moves on every Period steps: the
// entry route is set (alternately to I and II, so that switch 3 moves), the train approaches,
// enters, runs over the switch sections onto the track and leaves it; the sections release behind
// it on their timers.
//
// Throat u lets its first u % Cycle turns go by before its first train, so that once every throat
// has started they are spread evenly over the cycle: every step then has the same mix of work
// whatever the size and however many steps are measured, instead of the whole station moving in
// step from one kind of work to the next. A turn let go by costs no traffic.
class TTraffic {
public:
    TTraffic(int throats, bool growing)
        : Throats(throats), PerStep(growing ? throats / 100.0 : 1.0), Visits(static_cast<size_t>(throats))
    {
        for (int u = 0; u < throats; ++u)
            Visits[static_cast<size_t>(u)] = -(u % Cycle);
        Waiting = throats - (throats + Cycle - 1) / Cycle;
    }

    void Step(TPult& pult)
    {
        Due += PerStep;
        while (Due >= 1) {
            if (Work(pult, Next))
                Due -= 1;
            Next = (Next + 1) % Throats;
        }
    }

    bool AllStarted() const { return Waiting == 0; }

private:
    // False for a turn let go by.
    bool Work(TPult& pult, int u)
    {
        int& visits = Visits[static_cast<size_t>(u)];
        if (visits < 0) {
            if (++visits == 0)
                --Waiting;
            return false;
        }
        const int s = 5 * u;
        TSignal* entry = pult.GetSignal(2 * u);
        auto section = [&](int i) { return pult.GetSection(s + i); };
        auto occupy = [&](int i, bool on) {
            if (TSection* x = section(i); x && x->IsOccupied() != on)
                x->ToggleOccupied();
        };
        const int track = visits / 6 % 2 == 0 ? 3 : 4;
        switch (visits++ % 6) {
        case 0:
            if (entry && entry->RouteLocked < 0 && entry->RouteToSetting < 0) {
                entry->RouteToSetting = static_cast<int16_t>(track - 3);
                entry->GetRoute(track - 3)->RequestSwitches();
            }
            break;
        case 1:
            occupy(0, true);
            break;
        case 2:
            occupy(1, true);
            occupy(0, false);
            break;
        case 3:
            occupy(2, true);
            occupy(1, false);
            break;
        case 4:
            occupy(track, true);
            occupy(2, false);
            break;
        case 5:
            occupy(track, false);
            break;
        }
        return true;
    }

    // Two trains, one to each track.
    static constexpr int Cycle = 12;
    int Throats;
    double PerStep;
    double Due = 0;
    int Next = 0;
    std::vector<int> Visits;
    int Waiting = 0;   // throats that have not started yet
};

// A generated station with its game and traffic, stepped until every throat has started and two
// minutes of game time more (longer than any timer), so that the measured steps see the steady
// mix of trains everywhere.
struct TStation {
    TStation(int throats, bool growing, bool withCells)
        : Random(3), Traffic(throats, growing)
    {
        Game.SetRandomSource(&Random);
        Game.CurrentDateTime = hv::EncodeDateTime(2012, 1, 1, 8, 0);
        const TGenerated xml = Generate(throats, withCells);
        Layout.LoadFromXml(*hv::ParseXmlText(xml.Layout)->Root());
        if (withCells) {
            // Read as the program writes it, cells column by column, which is also the order they
            // are asked in.
            TPult generated{Game};
            generated.LoadFromXml(*hv::ParseXmlText(xml.Pult)->Root());
            auto document = TNativeXml::CreateForSaving("Pult");
            generated.SaveToXml(*document->Root());
            Pult = std::make_unique<TPult>(Game);
            Pult->LoadFromXml(*hv::ParseXmlText(hv::ToXmlText(*document))->Root());
        } else {
            Pult = std::make_unique<TPult>(Game);
            Pult->LoadFromXml(*hv::ParseXmlText(xml.Pult)->Root());
        }
        while (!Traffic.AllStarted())
            Step();
        for (int i = 0; i < 1200; ++i)
            Step();
    }
    void Step()
    {
        Game.CurrentDateTime += hv::SecondsToDays(0.1);
        Traffic.Step(*Pult);
        Pult->Step();
    }

    TGameContext Game;
    hv::TRandomSource Random;
    TTrackLayout Layout{Game};
    std::unique_ptr<TPult> Pult;
    TTraffic Traffic;
};

// One station for each benchmark, made when it first runs: its runs and repetitions go on with it
// (the traffic is steady), also when the repetitions of the benchmarks are interleaved.
std::map<std::tuple<int, bool, bool>, std::unique_ptr<TStation>> Stations;

TStation& StationFor(int throats, bool growing, bool withCells)
{
    std::unique_ptr<TStation>& station = Stations[{throats, growing, withCells}];
    if (!station)
        station = std::make_unique<TStation>(throats, growing, withCells);
    return *station;
}

// Every object of the panel that its step reaches, and every route of every signal.
int CountObjects(const TPult& pult)
{
    int objects = pult.GetSwitchCount() + pult.GetSectionCount() + pult.GetSignalCount() + pult.GetCrossingCount() +
                  pult.GetECCount() + 2;
    for (int i = 0; i < pult.GetECCount(); ++i)
        objects += pult.GetEC(i)->GetRegionCount();
    for (int i = 0; i < pult.GetSignalCount(); ++i)
        objects += pult.GetSignal(i)->GetRouteCount();
    return objects;
}

// Args: the station's size in objects, and the traffic (0 fixed, 1 growing).
void BM_PanelStep(benchmark::State& state)
{
    const int throats = ThroatsFor(static_cast<int>(state.range(0)));
    const bool growing = state.range(1) != 0;
    TStation& station = StationFor(throats, growing, false);
    for (auto _ : state) {
        station.Step();
        benchmark::ClobberMemory();
    }
    const TPult& pult = *station.Pult;
    const int objects = CountObjects(pult);
    int moving = 0, lockedSections = 0, open = 0;
    for (int i = 0; i < pult.GetSignalCount(); ++i)
        open += pult.GetSignal(i)->IsOpen();
    for (int i = 0; i < pult.GetSwitchCount(); ++i)
        moving += pult.GetSwitch(i)->ControlledState >= csNoControl;
    for (int i = 0; i < pult.GetSectionCount(); ++i)
        lockedSections += pult.GetSection(i)->IsLocked();
    state.counters["objects"] = objects;
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["moving"] = moving;
    state.counters["open"] = open;
    state.counters["locked"] = lockedSections;
    state.SetLabel(growing ? "growing traffic" : "fixed traffic");
}


// What the panel view asks on every tick: for every cell, each of the four layers it draws, the
// frame and (for a frame that shows) the block, on the 1,000-object station with its cells, its
// trains running.
void BM_CellRefresh(benchmark::State& state)
{
    const int throats = ThroatsFor(static_cast<int>(state.range(0)));
    const TPult& pult = *StationFor(throats, true, true).Pult;
    int cells = 0;
    int64_t shown = 0;
    for (auto _ : state) {
        cells = 0;
        shown = 0;
        for (int col = 0; col < pult.GetWidth(); ++col)
            for (int row = 0; row < pult.GetHeight(); ++row) {
                const TPultCell* cell = pult.GetCell(col, row);
                if (!cell)
                    continue;
                ++cells;
                for (int layer = 0; layer < 4; ++layer) {
                    const int16_t frame = cell->GetLayerFrame(layer);
                    const int16_t block = frame == -1 ? int16_t(-1) : cell->GetLayerBlock(layer);
                    shown += frame + block;
                }
            }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["cells"] = cells;
    state.counters["objects"] = CountObjects(pult);
}

BENCHMARK(BM_CellRefresh)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);

BENCHMARK(BM_PanelStep)
    ->ArgsProduct({{250, 1000, 5000, 20000, 40000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions);

// The two large stations with growing traffic side by side: each iteration steps the 20,000-object
// station for a block of steps, then the 40,000-object one, and a repetition gives the exponent of
// its own two times. Taken close together, both sizes see the same load on the machine, which two
// separate benchmarks a second or more apart do not; a block is long enough that each station
// steps with its own data in the caches, as it does when it runs alone.
constexpr int LinearSmall = 20000, LinearLarge = 40000;

void BM_StepLinearity(benchmark::State& state)
{
    constexpr int Block = 200;
    TStation& small = StationFor(ThroatsFor(LinearSmall), true, false);
    TStation& large = StationFor(ThroatsFor(LinearLarge), true, false);
    using TClock = std::chrono::steady_clock;
    double smallTime = 0, largeTime = 0;
    const auto block = [](TStation& station) {
        const auto start = TClock::now();
        for (int i = 0; i < Block; ++i) {
            station.Step();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(TClock::now() - start).count();
    };
    for (auto _ : state) {
        const double a = block(small);
        const double b = block(large);
        smallTime += a;
        largeTime += b;
        state.SetIterationTime(a + b);
    }
    const double n20 = CountObjects(*small.Pult), n40 = CountObjects(*large.Pult);
    const double steps = static_cast<double>(state.iterations()) * Block;
    state.counters["small_us"] = smallTime / steps * 1e6;
    state.counters["large_us"] = largeTime / steps * 1e6;
    state.counters["small_objects"] = n20;
    state.counters["large_objects"] = n40;
    state.counters["exponent"] = std::log(largeTime / smallTime) / std::log(n40 / n20);
}

BENCHMARK(BM_StepLinearity)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(2 * Repetitions - 1);

// Keeps the median real time of each benchmark with its arguments, and its object count.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration) {
                Times[name].push_back(run.GetAdjustedRealTime());
                if (const auto objects = run.counters.find("objects"); objects != run.counters.end())
                    Objects[name] = objects->second.value;
                for (const auto& [counter, value] : run.counters)
                    Counters[name + ":" + counter].push_back(value.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Microseconds; negative when the benchmark did not run.
    double Median(const std::string& name) const
    {
        return hv::bench::MedianOf(Times, name);
    }
    // The median of a counter over the repetitions; negative when the benchmark did not run.
    double MedianCounter(const std::string& name, const std::string& counter) const
    {
        return hv::bench::MedianOf(Counters, name + ":" + counter);
    }
    double ObjectCount(const std::string& name) const
    {
        const auto it = Objects.find(name);
        return it == Objects.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::vector<double>> Times;
    std::map<std::string, double> Objects;
    std::map<std::string, std::vector<double>> Counters;
};

}  // namespace

int main(int argc, char** argv)
{
    // The repetitions of all benchmarks are interleaved unless the command line says otherwise, so
    // that a change in the machine's load falls on the sizes alike rather than on the ones that run
    // last, and the goal that compares two sizes compares them under the same load.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
        }))
        args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Before the panels' own bookkeeping goes at exit.
    Stations.clear();

    const std::string small = "BM_PanelStep/1000/1";
    const double step = reporter.Median(small);
    for (const double target : {1000.0, 100.0}) {
        const char* name = target > 100 ? "step at 1,000 objects" : "step at 1,000 objects, stretch";
        if (step < 0)
            std::printf("goal %s: not measured (target < %.0f us) missed\n", name, target);
        else
            std::printf("goal %s: %.1f us for %.0f objects (target < %.0f us) %s\n", name, step,
                        reporter.ObjectCount(small), target, step < target ? "met" : "missed");
    }

    // Linear: the time grows as the objects do, an exponent of 1 (a little above allows for caches).
    // The goal is read from the side-by-side measurement; the two separate benchmarks give a figure
    // beside it, which drifts with the machine's load between them.
    constexpr double LinearTarget = 1.15;
    const char* linear = "step linear in objects from 20,000 to 40,000, growing traffic";
    const std::string mid = "BM_PanelStep/20000/1", large = "BM_PanelStep/40000/1";
    const double t20 = reporter.Median(mid), t40 = reporter.Median(large);
    const double n20 = reporter.ObjectCount(mid), n40 = reporter.ObjectCount(large);
    if (t20 > 0 && t40 > 0 && n20 > 0 && n40 > n20)
        std::printf("figure %s, measured apart: exponent %.2f (%.1f us at %.0f, %.1f us at %.0f objects)\n", linear,
                    std::log(t40 / t20) / std::log(n40 / n20), t20, n20, t40, n40);
    const std::string pair = "BM_StepLinearity/";
    const double exponent = reporter.MedianCounter(pair, "exponent");
    if (exponent < 0 && reporter.MedianCounter(pair, "small_us") < 0) {
        std::printf("goal %s: not measured (target exponent <= %.2f) missed\n", linear, LinearTarget);
    } else {
        std::printf("goal %s: exponent %.2f side by side (%.1f us at %.0f, %.1f us at %.0f objects) (target exponent "
                    "<= %.2f) %s\n",
                    linear, exponent, reporter.MedianCounter(pair, "small_us"),
                    reporter.MedianCounter(pair, "small_objects"), reporter.MedianCounter(pair, "large_us"),
                    reporter.MedianCounter(pair, "large_objects"), LinearTarget,
                    exponent <= LinearTarget ? "met" : "missed");
    }
    const std::string refresh = "BM_CellRefresh/1000";
    const double cells = reporter.Median(refresh);
    if (cells < 0)
        std::printf("goal cell refresh at 1,000 objects: not measured (target < 100 us) missed\n");
    else
        std::printf("goal cell refresh at 1,000 objects: %.1f us for %.0f objects (target < 100 us) %s\n", cells,
                    reporter.ObjectCount(refresh), cells < 100 ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
