#pragma once

// Small stations for the tests of track sections and switches: a panel and its track layout read
// from inline text, a game clock that a test sets to exact moments, a recording sound output and
// a save-and-reload of both the panel and the layout through their text, as a save and a reopen do.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/Random.h"
#include "RecordingSound.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/TrackLayoutUnit.h"
#include "xml/XmlText.h"

namespace trackstation {

// The lists of a station as the text of their elements' contents. Every section gets one
// sub-section in the layout unless SubSections is given.
struct TStationXml {
    std::string Options;   // attributes of the "Pult" element
    std::string Sections;
    std::string Signals;
    std::string Switches;
    std::string ECs = DefaultPost();
    std::string Crossings;
    std::string TrackNodes;
    std::string SubSections;

    // One station post with one region directed odd.
    static std::string DefaultPost()
    {
        return R"(<EC ID="0" Name="ЭЦ"><Regions><Region ID="0" EC="0" Name="Горловина" Flags="$00010000"/></Regions>)"
               R"(<Ammeter/></EC>)";
    }
};

// A switch node of the layout: its distance from the axis and where its points lie.
inline std::string SwitchNode(int id, double x, int sw, uint32_t pointsFlags = nfPointsPlus)
{
    return "<TrackNode ID=\"" + std::to_string(id) + "\" X=\"" + hv::FormatFloat(x) + "\" Y=\"1\" Switch=\"" +
           std::to_string(sw) + "\" Flags=\"" + std::to_string(pointsFlags) + "\"/>";
}

// A route's section list as the route element writes it.
inline std::string RouteSections(const std::vector<int>& sections)
{
    std::string xml = "<Sections>";
    for (int s : sections)
        xml += "<Section ID=\"" + std::to_string(s) + "\"/>";
    return xml + "</Sections>";
}

class TrackStation : public ::testing::Test {
public:
    static constexpr TDateTime Start = 40909.0 + 8.0 / 24;   // 1 January 2012, 08:00

protected:
    void SetUp() override
    {
        game.SetSoundManager(&sound);
        game.SetRandomSource(&random);
        game.CurrentDateTime = Start;
    }

public:
    void Load(const TStationXml& xml)
    {
        std::string pultXml = R"(<Pult Width="1" Height="1" OccupiedColor="2" InRouteColor="3" FreeColor="1" )"
                              R"(Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" )"
                              R"(Interval210Sec="210" )" +
                              xml.Options + "><Cells/><Sections>" + xml.Sections + "</Sections><Signals>" +
                              xml.Signals + "</Signals><Switches>" + xml.Switches + "</Switches><ECs>" + xml.ECs +
                              "</ECs><Crossings>" + xml.Crossings +
                              "</Crossings><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>";
        LoadPult(pultXml);
        std::string subSections = xml.SubSections;
        if (subSections.empty())
            for (int i = 0; i < pult->GetSectionCount(); ++i)
                subSections += "<SubSection ID=\"" + std::to_string(i) + "\" Section=\"" + std::to_string(i) + "\"/>";
        LoadLayout("<TrackLayout><SubSections>" + subSections + "</SubSections><TrackNodes>" + xml.TrackNodes +
                   "</TrackNodes></TrackLayout>");
    }

    // The panel and the layout are written, turned into text and read into fresh objects: a
    // timer, flag or points position that is not saved is lost here.
    void Reload()
    {
        auto pultDoc = TNativeXml::CreateForSaving("Pult");
        pult->SaveToXml(*pultDoc->Root());
        auto layoutDoc = TNativeXml::CreateForSaving("TrackLayout");
        layout->SaveToXml(*layoutDoc->Root());
        LoadPult(hv::ToXmlText(*pultDoc));
        LoadLayout(hv::ToXmlText(*layoutDoc));
    }

    void SetTime(double seconds) { game.CurrentDateTime = Start + hv::SecondsToDays(seconds); }
    void StepAt(double seconds)
    {
        SetTime(seconds);
        pult->Step();
    }
    // Seconds from the start of the test to a stored moment.
    static double SecondsAfterStart(TDateTime moment) { return (moment - Start) * hv::SecondsPerDay; }

    template <class T>
    static T& Need(T* object, std::string_view what)
    {
        if (!object)
            throw std::logic_error("the station has no " + std::string(what));
        return *object;
    }
    TSection& Section(std::string_view name) const { return Need(pult->FindSection(name), name); }
    TSignal& Signal(std::string_view name) const { return Need(pult->FindSignal(name), name); }
    TSwitch& Switch(std::string_view name) const { return Need(pult->FindSwitch(name), name); }
    TEC& Post(int i = 0) const { return Need(pult->GetEC(i), "post"); }
    TRegion& Region(int post = 0, int i = 0) const { return Need(Post(post).GetRegion(i), "region"); }
    TCrossing& Crossing(int i = 0) const { return Need(pult->GetCrossing(i), "crossing"); }
    TtrackNode& Node(int i) const { return Need(layout->GetTrackNode(i), "track node"); }

    TGameContext game;
    TRecordingSound sound;
    hv::TRandomSource random{11};
    std::unique_ptr<TTrackLayout> layout;
    std::unique_ptr<TPult> pult;

private:
    void LoadPult(const std::string& text)
    {
        auto fresh = std::make_unique<TPult>(game);
        fresh->LoadFromXml(*hv::ParseXmlText(text)->Root());
        pult = std::move(fresh);
    }
    void LoadLayout(const std::string& text)
    {
        auto fresh = std::make_unique<TTrackLayout>(game);
        fresh->LoadFromXml(*hv::ParseXmlText(text)->Root());
        layout = std::move(fresh);
    }
};

}  // namespace trackstation
