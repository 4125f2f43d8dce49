#pragma once

// A small station read from an inline "Pult" element, for the tests of posts and line regions:
// a game clock that tests move by seconds, a recording sound output and a save-and-reload that
// goes through the text document, as a save and a reopen do.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "RecordingSound.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "xml/XmlText.h"

namespace posttest {

// A panel element with the given lists; the intervals are the usual 5, 6, 15, 60 and 210 s.
inline std::string PanelXml(const std::string& sections, const std::string& signals, const std::string& switches,
                            const std::string& ecs, const std::string& attributes = {},
                            const std::string& crossings = {})
{
    return R"(<Pult Width="1" Height="1" Interval5Sec="5" Interval6Sec="6" Interval15Sec="15" Interval60Sec="60" )"
           R"(Interval210Sec="210" )" +
           attributes + "><Cells/><Sections>" + sections + "</Sections><Signals>" + signals + "</Signals><Switches>" +
           switches + "</Switches><ECs>" + ecs + "</ECs><Crossings>" + crossings +
           "</Crossings><Joints/><Labels/><Banners/><Diesel/><Clock/></Pult>";
}

// A route's section list as the route element writes it.
inline std::string RouteSections(const std::vector<int>& sections)
{
    std::string xml = "<Sections>";
    for (int s : sections)
        xml += "<Sections ID=\"" + std::to_string(s) + "\"/>";
    return xml + "</Sections>";
}

class PostStation : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.SetSoundManager(&sound);
        game.CurrentDateTime = Start;
    }

    void Load(const std::string& xml)
    {
        auto doc = hv::ParseXmlText(xml);
        auto fresh = std::make_unique<TPult>(game);
        fresh->LoadFromXml(*doc->Root());
        pult = std::move(fresh);
    }

    // The panel is written, turned into text and read into a fresh panel.
    void Reload()
    {
        auto doc = TNativeXml::CreateForSaving("Pult");
        pult->SaveToXml(*doc->Root());
        Load(hv::ToXmlText(*doc));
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
    static T& Need(T* object, const char* what)
    {
        if (!object)
            throw std::logic_error(std::string("fixture has no ") + what);
        return *object;
    }
    TEC& Post(int i) const { return Need(pult->GetEC(i), "post"); }
    TSignal& Signal(int i) const { return Need(pult->GetSignal(i), "signal"); }
    TSection& Section(int i) const { return Need(pult->GetSection(i), "section"); }
    TSwitch& Switch(int i) const { return Need(pult->GetSwitch(i), "switch"); }
    TRegion& Region(int post, int i) const { return Need(Post(post).GetRegion(i), "region"); }

    static inline const TDateTime Start = hv::EncodeDateTime(2012, 1, 1, 8, 0);

    TGameContext game;
    TRecordingSound sound;
    std::unique_ptr<TPult> pult;
};

}  // namespace posttest
