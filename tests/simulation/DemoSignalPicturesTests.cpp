// The demo station's signals as the signalling devices window draws them. A railwayman reads
// the picture as a real signal: the whole of it drawn, every lamp in a lens socket of its head,
// every lamp the signal lights shown on a lens, no lens that never lights, and a route indicator
// exactly on the signals whose routes give it a letter.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DemoShift.h"
#include "core/Cp1251.h"
#include "core/Format.h"
#include "model/EC.h"
#include "model/Region.h"
#include "simulation/ReferenceLists.h"
#include "simulation/SignalPicture.h"

namespace {

using demotest::TShift;
using hv::TPictureItem;
using hv::TPictureItemKind;
using hv::TPictureItems;

using TPoint = std::pair<int, int>;

// Where the head pictures have their lens sockets: the centre of each, from the picture's top
// left (the diamond serves a mast and a dwarf alike).
const std::map<int, std::vector<TPoint>> LensSockets = {
    {6, {{9, 9}}},
    {7, {{15, 15}, {15, 32}}},
    {8, {{15, 15}, {15, 32}, {15, 49}}},
    {9, {{7, 7}, {20, 7}, {33, 7}}},
    {10, {{15, 15}}},
    {11, {{13, 13}}},
    {12, {{9, 9}, {9, 24}}},
    {13, {{9, 9}, {9, 24}, {9, 39}}},
};

bool IsLens(const TPictureItem& item) { return item.Kind == TPictureItemKind::Sprite && item.Sprite <= hv::ssWhiteLens; }
TPoint LensCentre(const TPictureItem& lens) { return {lens.X + 5, lens.Y + 5}; }

bool IsIndicatorBox(const TPictureItem& item)
{
    return item.Kind == TPictureItemKind::Box && item.Outlined && item.Fill == hv::PictureGrey;
}

std::u32string CodePoints(std::string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();)
        out += hv::DecodeUtf8(text, i);
    return out;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

std::string Describe(const TSignal& signal) { return signal.Name + " \"" + signal.Matrix + "\""; }

// The signals the window lists, as it finds them by name.
std::vector<const TSignal*> ListedSignals(const TPult& pult)
{
    std::vector<const TSignal*> out;
    for (const std::string& name : hv::DevicesObjectNames(pult, hv::dkSignals))
        out.push_back(pult.FindSignal(name));
    return out;
}

// Every moment of a shift at which each listed signal was looked at: at rest, on every route
// typed on its buttons (a train route also with each route of the signal it leads to set first,
// so that it shows what it shows before an open signal), and on its invitation button where the
// panel has one. The neighbour on the single-track line has given his assent beforehand.
class TSeenStates {
public:
    static const TSeenStates& Get()
    {
        static const TSeenStates seen;
        return seen;
    }

    std::map<std::string, std::vector<hv::TSignalLampState>> States;  // by signal name
    std::vector<std::string> Problems;   // routes that could not be typed
    int LettersShown = 0;                // open signals whose route has a letter for the indicator

private:
    TSeenStates()
    {
        TShift rest;
        Look(rest);
        const TPult& p = rest.Panel();
        for (int i = 0; i < p.GetSignalCount(); ++i) {
            const TSignal& signal = *p.GetSignal(i);
            const TEC* post = p.GetEC(signal.EC);
            if (!post || post->ECType != etStation)
                continue;
            for (int r = 0; r < signal.GetRouteCount(); ++r) {
                const TRoute& route = *signal.GetRoute(r);
                Work({{i, r}});
                const TSignal* next = p.GetSignal(route.NextSignal);
                if (!next || !route.HasAnyFlag(rfTrain) || p.GetEC(next->EC) != post)
                    continue;
                for (int nr = 0; nr < next->GetRouteCount(); ++nr)
                    Work({{route.NextSignal, nr}, {i, r}});
            }
        }
        for (int c = 0; c < p.GetWidth(); ++c)
            for (int r = 0; r < p.GetHeight(); ++r)
                if (const TPultCell* cell = p.GetCell(c, r); cell && cell->Algorithm == 19) {
                    TShift shift;
                    shift.Panel().GetSignal(cell->Signal1)->InvitationButtonDown();
                    Look(shift);
                }
    }

    // The routes typed one after the other, each given time for its switches to throw.
    void Work(const std::vector<std::pair<int, int>>& routes)
    {
        TShift shift;
        TPult& p = shift.Panel();
        for (int e = 0; e < p.GetECCount(); ++e) {
            const TEC& line = *p.GetEC(e);
            if (line.ECType != etAssentBlock)
                continue;
            for (int r = 0; r < line.GetRegionCount(); ++r) {
                const TEC* first = p.GetEC(line.Station1);
                line.GetRegion(r)->GiveAssent(first && first->ECType == etStation ? rgOdd : rgEven);
            }
        }
        for (const auto& [signal, route] : routes) {
            const TSignal& s = *p.GetSignal(signal);
            if (!shift.Type(s, *s.GetRoute(route)))
                Problems.push_back(s.Name + " \"" + s.GetRoute(route)->Descriptor + "\" cannot be typed");
            shift.Run(20);
        }
        Look(shift);
    }

    void Look(const TShift& shift)
    {
        const TPult& p = shift.Panel();
        for (const TSignal* signal : ListedSignals(p)) {
            const hv::TSignalLampState state = hv::SignalLampState(*signal, p);
            States[signal->Name].push_back(state);
            if (!state.RouteLetter.empty())
                ++LettersShown;
        }
    }
};

TEST(DemoSignalPictures, TheWindowListsTheStationsSignals)
{
    TShift shift;
    const std::vector<const TSignal*> signals = ListedSignals(shift.Panel());
    std::set<int> kinds;
    for (const TSignal* signal : signals)
        kinds.insert(signal->SignalType);
    // Entry, route, exit and shunting signals at least, so that each kind of picture is looked at.
    for (const TSignalType kind : {stEntry, stRoute, stExit, stShunting})
        EXPECT_TRUE(kinds.count(kind)) << "no listed signal of type " << int(kind);
}

// No fault in a Matrix stops its drawing: every head, the whole plate and every lamp code.
TEST(DemoSignalPictures, EveryListedSignalDrawsWhole)
{
    TShift shift;
    std::vector<std::string> problems;
    for (const TSignal* signal : ListedSignals(shift.Panel())) {
        const std::string what = Describe(*signal);
        const hv::TSignalMatrix m = hv::ReadSignalMatrix(signal->Matrix);
        const std::u32string text = CodePoints(signal->Matrix);
        const size_t dash = text.find(U'-');
        if (m.Kind == hv::TSignalMatrix::mkNone || !m.HeadsSound || dash == std::u32string::npos) {
            problems.push_back(what + ": the drawing stops among the heads");
            continue;
        }
        if (m.Heads != text.substr(1, dash - 1))
            problems.push_back(what + ": not every head can be drawn");
        if (m.Codes != text.substr(dash + 1))
            problems.push_back(what + ": not every lamp code is drawn");
        if (text.find(U'\u0423') != std::u32string::npos && !m.HasIndicator)
            problems.push_back(what + ": the route indicator cannot be placed");

        const TPictureItems body = hv::SignalBodyItems(signal->Matrix, signal->Name);
        size_t heads = 0;
        size_t letters = 0;
        for (const TPictureItem& item : body) {
            heads += (item.Kind == TPictureItemKind::Sprite && LensSockets.count(item.Sprite)) || IsIndicatorBox(item);
            letters += item.Kind == TPictureItemKind::Letter;
        }
        if (heads != m.Heads.size())
            problems.push_back(what + ": " + std::to_string(heads) + " heads drawn of " + std::to_string(m.Heads.size()));
        if (letters != CodePoints(signal->Name).size())
            problems.push_back(what + ": the name plate is not drawn whole");

        TPictureItems all = body;
        for (const TPictureItem& item : hv::SignalLampItems(signal->Matrix, {}))
            all.push_back(item);
        for (const TPictureItem& item : all) {
            const hv::TSpriteSize size = item.Kind == TPictureItemKind::Sprite
                                             ? hv::SignalSpriteSizes[static_cast<size_t>(item.Sprite)]
                                             : hv::TSpriteSize{item.Right - item.X, item.Bottom - item.Y};
            if (item.Kind != TPictureItemKind::Letter &&
                (item.X < 0 || item.Y < 0 || item.X + size.Width > hv::SignalPictureWidth ||
                 item.Y + size.Height > hv::SignalPictureHeight))
                problems.push_back(what + ": an item at (" + std::to_string(item.X) + ", " + std::to_string(item.Y) +
                                   ") leaves the picture");
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// Each lamp stands in a lens socket of a head, and each socket holds one lamp.
TEST(DemoSignalPictures, EveryLensSitsInASocketOfItsHead)
{
    TShift shift;
    std::vector<std::string> problems;
    for (const TSignal* signal : ListedSignals(shift.Panel())) {
        const std::string what = Describe(*signal);
        std::map<TPoint, int> sockets;   // socket centre: lenses in it
        for (const TPictureItem& item : hv::SignalBodyItems(signal->Matrix, signal->Name))
            if (item.Kind == TPictureItemKind::Sprite && LensSockets.count(item.Sprite))
                for (const auto& [x, y] : LensSockets.at(item.Sprite))
                    sockets[{item.X + x, item.Y + y}] = 0;
        for (const TPictureItem& item : hv::SignalLampItems(signal->Matrix, {})) {
            if (!IsLens(item))
                continue;
            const auto socket = sockets.find(LensCentre(item));
            if (socket == sockets.end())
                problems.push_back(what + ": the lens at (" + std::to_string(item.X) + ", " + std::to_string(item.Y) +
                                   ") is in no socket");
            else
                ++socket->second;
        }
        for (const auto& [centre, lenses] : sockets)
            if (lenses != 1)
                problems.push_back(what + ": the socket at (" + std::to_string(centre.first) + ", " +
                                   std::to_string(centre.second) + ") holds " + std::to_string(lenses) + " lenses");
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

hv::TSignalLampState Alone(uint32_t lamp)
{
    hv::TSignalLampState state;
    state.Flags = lamp;
    state.BlinkLit = true;
    return state;
}

// Every lamp the signal lights while the station is worked shows on one of its lenses, and every
// lens is a lamp (a code that no lamp lights would stand dark for ever).
TEST(DemoSignalPictures, LensesAreTheLampsTheSignalLights)
{
    const TSeenStates& seen = TSeenStates::Get();
    EXPECT_TRUE(seen.Problems.empty()) << Join(seen.Problems);
    constexpr uint32_t blinking = slYellowBlinking | slGreenBlinking;
    TShift shift;
    std::vector<std::string> problems;
    for (const TSignal* signal : ListedSignals(shift.Panel())) {
        const std::string what = Describe(*signal);
        const auto states = seen.States.find(signal->Name);
        ASSERT_NE(states, seen.States.end()) << what;
        uint32_t lights = 0;
        for (const hv::TSignalLampState& state : states->second)
            lights |= state.Flags & slLampMask & ~blinking;
        std::map<TPoint, bool> lens;   // lens position: some lamp lights it
        for (const TPictureItem& item : hv::SignalLampItems(signal->Matrix, {}))
            if (IsLens(item))
                lens[{item.X, item.Y}] = false;
        for (uint32_t lamp = 1u << 16; lamp != 0; lamp <<= 1) {
            if (lamp & blinking)
                continue;
            bool shown = false;
            for (const TPictureItem& item : hv::SignalLampItems(signal->Matrix, Alone(lamp)))
                if (IsLens(item) && item.Sprite != hv::ssDarkLens) {
                    shown = true;
                    lens[{item.X, item.Y}] = true;
                }
            if ((lights & lamp) && !shown)
                problems.push_back(what + ": the lamp " + hv::FormatHex(lamp, 8) + " it lights is on no lens");
        }
        for (const auto& [at, isLamp] : lens)
            if (!isLamp)
                problems.push_back(what + ": the lens at (" + std::to_string(at.first) + ", " +
                                   std::to_string(at.second) + ") is no lamp");
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// A signal has a route indicator when its routes give it a letter, and the letter shows in the
// indicator's window while the signal is open on such a route.
TEST(DemoSignalPictures, RouteIndicatorsShowTheLettersOfTheRoutes)
{
    const TSeenStates& seen = TSeenStates::Get();
    EXPECT_GT(seen.LettersShown, 0) << "no open signal on a route with a letter was seen";
    TShift shift;
    std::vector<std::string> problems;
    for (const TSignal* signal : ListedSignals(shift.Panel())) {
        const std::string what = Describe(*signal);
        bool letters = false;
        for (int r = 0; r < signal->GetRouteCount(); ++r)
            letters = letters || !signal->GetRoute(r)->RoutePointer.empty();
        const hv::TSignalMatrix m = hv::ReadSignalMatrix(signal->Matrix);
        if (m.HasIndicator != letters) {
            problems.push_back(what + (letters ? ": routes with letters but no route indicator"
                                               : ": a route indicator that no route lights"));
            continue;
        }
        if (!letters)
            continue;
        // The indicator's window lies in the box the body draws for it.
        bool inBox = false;
        for (const TPictureItem& item : hv::SignalBodyItems(signal->Matrix, signal->Name))
            inBox = inBox || (IsIndicatorBox(item) && item.X <= 62 && item.Right >= 81 && item.Y <= m.IndicatorY &&
                              item.Bottom >= m.IndicatorY + 27);
        if (!inBox)
            problems.push_back(what + ": the indicator's window lies outside its box");
        for (const hv::TSignalLampState& state : seen.States.at(signal->Name)) {
            if (state.RouteLetter.empty())
                continue;
            bool shown = false;
            for (const TPictureItem& item : hv::SignalLampItems(signal->Matrix, state))
                shown = shown || (item.Kind == TPictureItemKind::Letter && item.Text == state.RouteLetter &&
                                  item.Y == m.IndicatorY && item.Font == hv::TLetterFont::Indicator);
            if (!shown)
                problems.push_back(what + ": the letter " + state.RouteLetter + " of its route is not shown");
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

}  // namespace
