#pragma once

// A small station for the reference windows and the rows they show:
//
//   post 0 "ЭЦ" (station), region 0 "Горловина"; post 1 "Перегон" (a line post)
//   sections: 0 "1СП" (switch 1), 1 "IП", 2 "НП" (post 1), 3 "Стык" (not listed), 4 "IIП"
//   signals: 0 "Ч" mast with a route indicator "М2У-01", two routes both named "Ч - I";
//            1 "Н" mast "М3-027" over crossing 0, no routes; 2 "М1" dwarf "К23-х01х10", one route;
//            3 "Ч" again, "М1-2"; 4 "ЧП" of the line post with a Matrix and a route;
//            5 "М3" without a Matrix, one route
//   switch 0 "1" on track node 0; crossing 0 "ПК"
//
// Cells are put on the 8 x 4 grid by the test.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/PultUnit.h"
#include "model/TrackLayoutUnit.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

namespace refstation {

inline std::string StationXml()
{
    return R"(<Pult Width="8" Height="4" Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" Interval210Sec="210"><Cells/>
  <Sections>
    <Section ID="0" Name="1СП" EC="0" Region="0" Switch1="0"/>
    <Section ID="1" Name="IП" EC="0" Region="0"/>
    <Section ID="2" Name="НП" EC="1" Region="0"/>
    <Section ID="3" Name="Стык" EC="0" Region="0" Flags="$00001000"/>
    <Section ID="4" Name="IIП" EC="0" Region="0"/>
  </Sections>
  <Signals>
    <Signal ID="0" Name="Ч" EC="0" Flags="$00040002" SignalType="0" SectionFrom="2" SectionTo="0" Matrix="М2У-01">
      <Routes>
        <Route ID="0" Name="Ч - I" EC="0" Flags="$00000006" Descriptor="Ч Н1" RouteType="0" RoutePointer="Б">
          <ControlledStates><SwitchState SwitchID="0" NeededState="0"/></ControlledStates>
          <Sections><Sections ID="0"/><Sections ID="1"/></Sections>
        </Route>
        <Route ID="1" Name="Ч - I" EC="0" Flags="$00000006" Descriptor="Ч Н2" RouteType="0">
          <ControlledStates><SwitchState SwitchID="0" NeededState="1"/></ControlledStates>
          <Sections><Sections ID="0"/><Sections ID="4"/></Sections>
        </Route>
      </Routes>
    </Signal>
    <Signal ID="1" Name="Н" EC="0" Flags="$00040001" SignalType="0" Crossing="0" Matrix="М3-027"/>
    <Signal ID="2" Name="М1" EC="0" Flags="$00800001" SignalType="9" Matrix="К23-х01х10">
      <Routes>
        <Route ID="0" Name="М1 - IП" EC="0" Flags="$00000009" Descriptor="м1 м3" RouteType="9">
          <Sections><Sections ID="1"/></Sections>
        </Route>
      </Routes>
    </Signal>
    <Signal ID="3" Name="Ч" EC="0" Flags="$00000002" SignalType="2" Matrix="М1-2"/>
    <Signal ID="4" Name="ЧП" EC="1" Flags="$00040002" SignalType="3" Matrix="М1-2">
      <Routes><Route ID="0" Name="ЧП - НП" EC="1" Flags="$00000006" Descriptor="ЧП" RouteType="0"/></Routes>
    </Signal>
    <Signal ID="5" Name="М3" EC="0" Flags="$00000001" SignalType="9">
      <Routes><Route ID="0" Name="М3 - IIП" EC="0" Flags="$00000009" Descriptor="м3 м5" RouteType="9"/></Routes>
    </Signal>
  </Signals>
  <Switches>
    <Switch ID="0" Name="1" EC="0" Section="0" TrackNode="0" Flags="$00000001" ControlledState="0"/>
  </Switches>
  <ECs>
    <EC ID="0" Name="ЭЦ" ECType="0"><Regions><Region ID="0" EC="0" Name="Горловина"/></Regions><Ammeter/></EC>
    <EC ID="1" Name="Перегон" ECType="1" Station1="0" Station2="0"><Regions><Region ID="0" EC="1" Name="Путь"/></Regions><Ammeter/></EC>
  </ECs>
  <Crossings><Crossing ID="0" Name="ПК" ActivationInterval="10"><Sections><Section ID="1"/></Sections></Crossing></Crossings>
  <Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>)";
}

// The game of one test: the station above on its panel, one track node for the switch, the
// clock at 1 January 2012 08:00.
class TReferenceGame {
public:
    static constexpr TDateTime Start = 40909.0 + 8.0 / 24;

    explicit TReferenceGame(const std::string& pultXml = StationXml()) : Owned(std::make_unique<TGame>())
    {
        Owned->CurrentDateTime = Start;
        Owned->Pult().LoadFromXml(*hv::ParseXmlText(pultXml)->Root());
        Owned->TrackLayout().SetTrackNodeCount(1);
    }

    TGame& Game() const { return *Owned; }
    TPult& Panel() const { return Owned->Pult(); }
    TSignal& Signal(int index) const { return Need(Panel().GetSignal(index), "signal"); }
    TSwitch& Switch(int index) const { return Need(Panel().GetSwitch(index), "switch"); }
    TCrossing& Crossing(int index) const { return Need(Panel().GetCrossing(index), "crossing"); }
    TtrackNode& Node(int index) const { return Need(Owned->TrackLayout().GetTrackNode(index), "track node"); }

    // A button under a cap of the register (block 70..72), its hint naming the linked signal.
    TPultCell& PutSealCell(int col, int row, int16_t block, TSealPhase phase, int16_t signal = -1, int32_t hint = -1)
    {
        auto cell = std::make_unique<TPultCell>();
        cell->X = static_cast<int16_t>(col);
        cell->Y = static_cast<int16_t>(row);
        cell->Algorithm = 3;
        cell->Signal1 = signal;
        cell->CellHintIndex = hint;
        cell->SubBlockLayers[3] = {block, phase};
        TPultCell& placed = *cell;
        Panel().SetCell(col, row, std::move(cell));
        return placed;
    }

private:
    template <class T>
    static T& Need(T* object, const char* what)
    {
        if (!object)
            throw std::logic_error(std::string("the station has no ") + what);
        return *object;
    }

    std::unique_ptr<TGame> Owned;
};

}  // namespace refstation
