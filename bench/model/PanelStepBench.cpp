// The panel step on a large generated station: 100 throats of five sections, two switches and
// two signals with two routes each, under four posts; every fourth throat has a level crossing
// over its first switch section that its train routes close. A third of the entry routes start locked
// and open, a third wait in setting for their switches, and trains keep running through every
// throat, so that routes are set, switches move, signals open and close and sections release.
// The step must stay well under 1 ms, a hundredth of the 100 ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/DateTime.h"
#include "core/Random.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/TrackLayoutUnit.h"
#include "xml/XmlText.h"

namespace {

constexpr int Throats = 100;
constexpr int Posts = 4;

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

struct TGenerated {
    std::string Pult;
    std::string Layout;
};

TGenerated Generate()
{
    std::string sections, switches, signals, nodes, posts, crossings;
    for (int u = 0; u < Throats; ++u) {
        const int s = 5 * u, w = 2 * u, g = 2 * u;
        const std::string post = N(u % Posts);
        const bool locked = u % 3 == 0;
        const bool setting = u % 3 == 1;
        const bool crossing = u % 4 == 0;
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
    for (int p = 0; p < Posts; ++p)
        posts += "<EC ID=\"" + N(p) + "\" Name=\"ЭЦ" + N(p) + "\"><Regions><Region ID=\"0\" EC=\"" + N(p) +
                 "\" Name=\"Район\" Flags=\"65536\"/></Regions><Ammeter/></EC>";
    TGenerated out;
    out.Pult = "<Pult Width=\"1\" Height=\"1\" Interval5Sec=\"5\" Interval6Sec=\"6\" Interval15Sec=\"15\" "
               "Interval60Sec=\"60\" Interval210Sec=\"210\"><Cells/><Sections>" +
               sections + "</Sections><Signals>" + signals + "</Signals><Switches>" + switches + "</Switches><ECs>" +
               posts + "</ECs><Crossings>" + crossings + "</Crossings><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>";
    out.Layout = "<TrackLayout><SubSections/><TrackNodes>" + nodes + "</TrackNodes></TrackLayout>";
    return out;
}

// Trains run through every throat in turn, one throat a step, so that each one moves on every
// ten seconds of game time: the entry route is set (alternately to I and II, so that switch 3
// moves), the train approaches, enters, runs over the switch sections onto the track and leaves
// it; the sections release behind it on their timers.
class TTraffic {
public:
    void Work(TPult& pult, long tick)
    {
        const int u = static_cast<int>(tick % Throats);
        const int s = 5 * u;
        TSignal* entry = pult.GetSignal(2 * u);
        auto section = [&](int i) { return pult.GetSection(s + i); };
        auto occupy = [&](int i, bool on) {
            if (TSection* x = section(i); x && x->IsOccupied() != on)
                x->ToggleOccupied();
        };
        const int track = Visits[u] / 6 % 2 == 0 ? 3 : 4;
        switch (Visits[u]++ % 6) {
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
    }

private:
    int Visits[Throats] = {};
};

void BM_PanelStep(benchmark::State& state)
{
    TGameContext game;
    hv::TRandomSource random(3);
    game.SetRandomSource(&random);
    game.CurrentDateTime = hv::EncodeDateTime(2012, 1, 1, 8, 0);
    const TGenerated xml = Generate();
    TTrackLayout layout{game};
    layout.LoadFromXml(*hv::ParseXmlText(xml.Layout)->Root());
    TPult pult{game};
    pult.LoadFromXml(*hv::ParseXmlText(xml.Pult)->Root());

    TTraffic traffic;
    long tick = 0;
    for (auto _ : state) {
        game.CurrentDateTime += hv::SecondsToDays(0.1);
        traffic.Work(pult, ++tick);
        pult.Step();
        benchmark::ClobberMemory();
    }
    int objects = pult.GetSwitchCount() + pult.GetSectionCount() + pult.GetSignalCount() + pult.GetCrossingCount() +
                  pult.GetECCount() + 2;
    for (int i = 0; i < pult.GetECCount(); ++i)
        objects += pult.GetEC(i)->GetRegionCount();
    int moving = 0, lockedSections = 0, open = 0, closedCrossings = 0;
    for (int i = 0; i < pult.GetCrossingCount(); ++i)
        closedCrossings += pult.GetCrossing(i)->HasAnyFlag(crClosed) || pult.GetCrossing(i)->ActivationDateTime > 0;
    for (int i = 0; i < pult.GetSignalCount(); ++i)
        open += pult.GetSignal(i)->IsOpen();
    for (int i = 0; i < pult.GetSwitchCount(); ++i)
        moving += pult.GetSwitch(i)->ControlledState >= csNoControl;
    for (int i = 0; i < pult.GetSectionCount(); ++i)
        lockedSections += pult.GetSection(i)->IsLocked();
    state.counters["objects"] = objects;
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["moving_at_end"] = moving;
    state.counters["open_at_end"] = open;
    state.counters["locked_sections_at_end"] = lockedSections;
    state.counters["crossings_closing_or_closed_at_end"] = closedCrossings;
}

}  // namespace

BENCHMARK(BM_PanelStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
