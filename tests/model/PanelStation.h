#pragma once

// A small station for the tests of the panel's input, the cell commands and the cell
// indications: every kind of object a cell can be linked to, cells put on the grid by the test,
// recording sound and seal register outputs, and a save-and-reload through the text document.
//
//   post 0 "ЭЦ" (station), region 0 "Горловина"
//   post 1 "Перегон" (automatic block line, ends: post 0 and post 2), region 0 "Путь" with both staffs
//   post 2 "Соседняя" (bell post)
//   sections: 0 "НП" (the line track, post 1), 1 "1СП" (switch 1, post 0), 2 "IП" (post 0)
//   signals: 0 "Н" (odd entry from НП into 1СП), 1 "М2" (even shunting, IП into 1СП)
//   switch 0 "1" (section 1СП), controlled at plus; crossing 0 "ПК" over IП, closing after 10 s

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Random.h"
#include "RecordingSound.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace panelstation {

class TRecordingSealRegister : public ISealRegisterListener {
public:
    void SealsChanged() override { ++Changes; }
    int Changes = 0;
};

// The station; a test puts its objects into other states in code.
inline std::string StationXml(const std::string& pultAttributes = {})
{
    return R"(<Pult Width="16" Height="4" OccupiedColor="2" InRouteColor="1" FreeColor="0" Interval5Sec="5" )"
           R"(Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" Interval210Sec="210" )" +
           pultAttributes + R"(><Cells/>
  <Sections>
    <Section ID="0" Name="НП" EC="1" Region="0"/>
    <Section ID="1" Name="1СП" EC="0" Region="0" Switch1="0"/>
    <Section ID="2" Name="IП" EC="0" Region="0"/>
  </Sections>
  <Signals>
    <Signal ID="0" Name="Н" EC="0" Flags="$00040001" SignalType="0" SectionFrom="0" SectionTo="1" Matrix="01256"/>
    <Signal ID="1" Name="М2" EC="0" Flags="$00040002" SignalType="9" SectionFrom="2" SectionTo="1" Matrix="26"/>
  </Signals>
  <Switches>
    <Switch ID="0" Name="1" EC="0" Section="1" TrackNode="-1" Flags="$00000041" ControlledState="0"/>
  </Switches>
  <ECs>
    <EC ID="0" Name="ЭЦ" ECType="0"><Regions><Region ID="0" EC="0" Name="Горловина"/></Regions><Ammeter/></EC>
    <EC ID="1" Name="Перегон" ECType="1" Station1="0" Station2="2"><Regions>
      <Region ID="0" EC="1" Name="Путь"><Staff1 Series="III"/><Staff2 Series="IV"/></Region>
    </Regions><Ammeter/></EC>
    <EC ID="2" Name="Соседняя" ECType="4"><Regions/><Ammeter/></EC>
  </ECs>
  <Crossings>
    <Crossing ID="0" Name="ПК" ActivationInterval="10"><Sections><Section ID="2"/></Sections></Crossing>
  </Crossings>
  <Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>)";
}

// A cell as a test places it; every layer it does not name stays empty.
struct TCellPlan {
    int16_t Col = 0;
    int16_t Row = 0;
    TCellAlgorithm Algorithm = 0;
    int16_t Section1 = -1, Section2 = -1, Signal1 = -1, Signal2 = -1;
    int16_t Switch = -1, EC = -1, Region = -1, Crossing = -1;
    uint32_t Flags = 0;
    TSubBlockLayer Layer0{}, Layer1{}, Layer2{}, Layer3{};
};

class PanelStation : public ::testing::Test {
public:   // the case tables reach the station through a reference
    // 1 January 2012, 08:00; a constant, so that no other file's start-up order matters.
    static constexpr TDateTime Start = 40909.0 + 8.0 / 24;
    static constexpr double TickSeconds = 0.1;

    void SetUp() override
    {
        game.SetSoundManager(&sound);
        game.SetSealRegisterListener(&seals);
        game.SetRandomSource(&random);
        game.CurrentDateTime = Start;
        Load(StationXml());
    }

    void Load(const std::string& xml)
    {
        auto fresh = std::make_unique<TPult>(game);
        fresh->LoadFromXml(*hv::ParseXmlText(xml)->Root());
        pult = std::move(fresh);
    }

    // Writes the panel and reads it into a fresh one: what a flag or timer does not save is lost.
    void Reload() { Load(Saved()); }

    TPultCell& Put(const TCellPlan& plan)
    {
        auto cell = std::make_unique<TPultCell>();
        cell->X = plan.Col;
        cell->Y = plan.Row;
        cell->Algorithm = plan.Algorithm;
        cell->Section1 = plan.Section1;
        cell->Section2 = plan.Section2;
        cell->Signal1 = plan.Signal1;
        cell->Signal2 = plan.Signal2;
        cell->Switch = plan.Switch;
        cell->EC = plan.EC;
        cell->Region = plan.Region;
        cell->Crossing = plan.Crossing;
        cell->Flags = plan.Flags;
        cell->SubBlockLayers[0] = plan.Layer0;
        cell->SubBlockLayers[1] = plan.Layer1;
        cell->SubBlockLayers[2] = plan.Layer2;
        cell->SubBlockLayers[3] = plan.Layer3;
        TPultCell& placed = *cell;
        pult->SetCell(plan.Col, plan.Row, std::move(cell));
        return placed;
    }
    TPultCell& Cell(int col, int row) const { return Need(pult->GetCell(col, row), "cell"); }

    // The panel as the program would save it: a command that changed nothing leaves it equal.
    std::string Saved() const
    {
        auto doc = TNativeXml::CreateForSaving("Pult");
        pult->SaveToXml(*doc->Root());
        std::string text = hv::ToXmlText(*doc);
        // Two empty texts would compare equal and prove nothing.
        if (text.find("<Cells") == std::string::npos)
            throw std::logic_error("the panel was not written");
        return text;
    }

    // A complete press of the left button at pixel column x, as the panel view reports it.
    void Click(int col, int row, int x = 8)
    {
        pult->CellMouseDown(col, row, x);
        pult->CellMouseUp(col, row);
    }

    void Tick()
    {
        game.CurrentDateTime += hv::SecondsToDays(TickSeconds);
        pult->Step();
    }
    // Steps until the blink phase is as asked (at most one period of 15 steps).
    void BlinkPhase(bool on)
    {
        for (int i = 0; i < 15 && pult->HasAnyFlag(pfBlinkPhase) != on; ++i)
            pult->AdvanceBlinkPhase();
        ASSERT_EQ(pult->HasAnyFlag(pfBlinkPhase), on);
    }

    template <class T>
    static T& Need(T* object, const char* what)
    {
        if (!object)
            throw std::logic_error(std::string("the station has no ") + what);
        return *object;
    }
    TSection& Section(int i) const { return Need(pult->GetSection(i), "section"); }
    TSignal& Signal(int i) const { return Need(pult->GetSignal(i), "signal"); }
    TSwitch& Switch(int i) const { return Need(pult->GetSwitch(i), "switch"); }
    TEC& Post(int i) const { return Need(pult->GetEC(i), "post"); }
    TRegion& StationRegion() const { return Need(Post(0).GetRegion(0), "station region"); }
    TRegion& LineRegion() const { return Need(Post(1).GetRegion(0), "line region"); }
    TCrossing& Crossing() const { return Need(pult->GetCrossing(0), "crossing"); }

    TGameContext game;
    TRecordingSound sound;
    TRecordingSealRegister seals;
    hv::TRandomSource random{11};
    std::unique_ptr<TPult> pult;
};

}  // namespace panelstation
