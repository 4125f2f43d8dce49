#pragma once

// Small stations for the behaviour tests of the interlocking: a "Pult" element made of the lists a
// test names, read into a fresh panel, stepped in the 0.1 s ticks of the game clock, and saved and
// read back into another fresh panel between the steps of a scenario.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "core/Random.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace station {

// The lists of a panel, as the text of their elements' contents.
struct TPultLists {
    std::string Options;   // attributes of the "Pult" element
    std::string Sections;
    std::string Signals;
    std::string Switches;
    std::string ECs = DefaultPost();
    std::string Crossings;

    // One station post with one region: enough for most tests.
    static std::string DefaultPost()
    {
        return R"(<EC ID="0" Name="ЭЦ" ECType="0"><Regions><Region ID="0" Name="Станция"/></Regions><Ammeter/></EC>)";
    }
};

inline std::string PultXml(const TPultLists& lists)
{
    return "<Pult Width=\"1\" Height=\"1\" Interval5Sec=\"5\" Interval6Sec=\"6\" Interval15Sec=\"15\" "
           "Interval60Sec=\"60\" Interval210Sec=\"210\" " +
           lists.Options + "><Cells/><Sections>" + lists.Sections + "</Sections><Signals>" + lists.Signals +
           "</Signals><Switches>" + lists.Switches + "</Switches><ECs>" + lists.ECs + "</ECs><Crossings>" +
           lists.Crossings + "</Crossings><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>";
}

// Lays a switch controlled at (or moving towards) the state, its command agreeing.
inline void Lay(TSwitch& sw, TControlledState state)
{
    sw.ControlledState = state;
    sw.ExcludeFlags(swCommandPlus | swCommandMinus);
    sw.IncludeFlags(state == csPlus || state == csMovingPlus ? swCommandPlus : swCommandMinus);
}

// A small station of one post, odd trains entering from the left:
//
//   НП --[Н>-- 1СП (switch 1) --+-- 3СП (switch 3) -- IП --[Н1>
//                               \-- IIП --[Н2>      <М2]-- IIП
//   ТП --[<М6  (a siding whose route needs switch 3 at minus only as flank protection)
//
// Switch 1 lies at minus, switch 3 at plus. Н has the train routes "Н Н1" (type 0, by the next
// signal), "Н Н2" (type 2) and the shunting route "н н1" (type 9); the shunting signal М2 has
// "м2 м4" from IIП over 1СП into НП, ending at the section button М4 on НП; М6 has "м6 м8" into
// ТП, ending at the section button М8 on ТП. Signals are listed so: 0 Н, 1 Н1, 2 Н2, 3 М2, 4 М4,
// 5 М6, 6 М8; sections 0 НП, 1 1СП, 2 3СП, 3 IП, 4 IIП, 5 ТП; switches 0 "1", 1 "3".
inline TPultLists SmallStation()
{
    TPultLists lists;
    lists.Sections = R"(
      <Section ID="0" Name="НП" EC="0" Region="0"/>
      <Section ID="1" Name="1СП" EC="0" Region="0" Switch1="0"/>
      <Section ID="2" Name="3СП" EC="0" Region="0" Switch1="1"/>
      <Section ID="3" Name="IП" EC="0" Region="0"/>
      <Section ID="4" Name="IIП" EC="0" Region="0"/>
      <Section ID="5" Name="ТП" EC="0" Region="0"/>)";
    lists.Switches = R"(
      <Switch ID="0" Name="1" EC="0" Section="1" TrackNode="-1" Flags="$00000002" ControlledState="1"/>
      <Switch ID="1" Name="3" EC="0" Section="2" TrackNode="-1" Flags="$00000001" ControlledState="0"/>)";
    lists.Signals = R"(
      <Signal ID="0" Name="Н" EC="0" Flags="$00040001" SignalType="0" SectionFrom="0" SectionTo="1" Matrix="01256">
        <Routes>
          <Route ID="0" Name="Н - I" EC="0" Flags="$00000005" Descriptor="Н Н1" NextSignal="1" RouteType="0">
            <ControlledStates><SwitchState SwitchID="0" NeededState="0"/><SwitchState SwitchID="1" NeededState="0"/></ControlledStates>
            <Sections><Sections ID="1"/><Sections ID="2"/><Sections ID="3"/></Sections>
          </Route>
          <Route ID="1" Name="Н - II" EC="0" Flags="$00000005" Descriptor="Н Н2" NextSignal="2" RouteType="2">
            <ControlledStates><SwitchState SwitchID="0" NeededState="1"/></ControlledStates>
            <Sections><Sections ID="1"/><Sections ID="4"/></Sections>
          </Route>
          <Route ID="2" Name="Н - I маневровый" EC="0" Flags="$00000009" Descriptor="н н1" NextSignal="1" RouteType="9">
            <ControlledStates><SwitchState SwitchID="0" NeededState="0"/><SwitchState SwitchID="1" NeededState="0"/></ControlledStates>
            <Sections><Sections ID="1"/><Sections ID="2"/><Sections ID="3"/></Sections>
          </Route>
        </Routes>
      </Signal>
      <Signal ID="1" Name="Н1" EC="0" Flags="$00040001" SignalType="2" SectionFrom="3" Matrix="0126"/>
      <Signal ID="2" Name="Н2" EC="0" Flags="$00040001" SignalType="2" SectionFrom="4" Matrix="0126"/>
      <Signal ID="3" Name="М2" EC="0" Flags="$00040002" SignalType="9" SectionFrom="4" SectionTo="1" Matrix="26">
        <Routes>
          <Route ID="0" Name="М2 - НП" EC="0" Flags="$0000000A" Descriptor="м2 м4" RouteType="8">
            <ControlledStates><SwitchState SwitchID="0" NeededState="1"/></ControlledStates>
            <Sections><Sections ID="1"/><Sections ID="0"/></Sections>
          </Route>
        </Routes>
      </Signal>
      <Signal ID="4" Name="М4" EC="0" Flags="$00000002" SignalType="10" SectionFrom="0" SectionTo="0"/>
      <Signal ID="5" Name="М6" EC="0" Flags="$00040002" SignalType="9" SectionTo="5" Matrix="26">
        <Routes>
          <Route ID="0" Name="М6 - ТП" EC="0" Flags="$0000000A" Descriptor="м6 м8" RouteType="9">
            <ControlledStates><SwitchState SwitchID="1" NeededState="1"/></ControlledStates>
            <Sections><Sections ID="5"/></Sections>
          </Route>
        </Routes>
      </Signal>
      <Signal ID="6" Name="М8" EC="0" Flags="$00000002" SignalType="10" SectionFrom="5" SectionTo="5"/>)";
    return lists;
}

// The game and the panel of one test. Game time starts at 08:00 and moves only by Tick.
class TStation {
public:
    static constexpr TDateTime Start = 40909.0 + 8.0 / 24;   // 1 January 2012, 08:00
    static constexpr double TickSeconds = 0.1;

    TStation()
    {
        Game.CurrentDateTime = Start;
        Game.SetRandomSource(&Random);
    }

    void Load(const std::string& pultXml)
    {
        auto fresh = std::make_unique<TPult>(Game);
        fresh->LoadFromXml(*hv::ParseXmlText(pultXml)->Root());
        Current = std::move(fresh);
    }
    void Load(const TPultLists& lists) { Load(PultXml(lists)); }

    std::string Saved() const
    {
        auto doc = hv::ParseXmlText("<Pult/>");
        Current->SaveToXml(*doc->Root());
        return hv::ToXmlText(*doc);
    }

    // Writes the panel and reads it into a fresh one, which replaces it: what a timer or flag
    // does not save is lost here.
    void Reload() { Load(Saved()); }

    void Tick()
    {
        Game.CurrentDateTime += hv::SecondsToDays(TickSeconds);
        Current->Step();
    }
    void Wait(double seconds)
    {
        const long ticks = std::lround(seconds / TickSeconds);
        for (long i = 0; i < ticks; ++i)
            Tick();
    }
    // Ticks until the condition holds, at most `seconds` long; false when it never did.
    template <class Condition>
    bool WaitFor(Condition condition, double seconds)
    {
        const long ticks = std::lround(seconds / TickSeconds);
        for (long i = 0; i < ticks; ++i) {
            if (condition())
                return true;
            Tick();
        }
        return condition();
    }

    TPult& Panel() const { return *Current; }
    // Objects by name; a name the station lacks fails the test.
    TSection& Section(std::string_view name) const { return Found(Current->FindSection(name), name); }
    TSignal& Signal(std::string_view name) const { return Found(Current->FindSignal(name), name); }
    TSwitch& Switch(std::string_view name) const { return Found(Current->FindSwitch(name), name); }
    TEC& Post(int index = 0) const { return Found(Current->GetEC(index), "post"); }

    // A train or a cut of wagons enters or leaves a section, as the administrator toggles it.
    void Occupy(std::string_view name)
    {
        TSection& section = Section(name);
        EXPECT_FALSE(section.IsOccupied()) << name;
        section.ToggleOccupied();
    }
    void Free(std::string_view name)
    {
        TSection& section = Section(name);
        EXPECT_TRUE(section.IsOccupied()) << name;
        section.ToggleOccupied();
    }

    TGameContext Game;
    hv::TRandomSource Random{7};
    std::unique_ptr<TPult> Current;

private:
    template <class T>
    static T& Found(T* object, std::string_view name)
    {
        if (!object)
            throw std::runtime_error("the station has no " + std::string(name));
        return *object;
    }
};

}  // namespace station
