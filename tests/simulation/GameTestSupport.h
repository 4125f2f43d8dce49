#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "core/Sinks.h"
#include "simulation/GameUnit.h"
#include "xml/XmlText.h"

namespace gametest {

constexpr TDateTime Day = 40909.0;   // 1 January 2012
constexpr TDateTime Morning = Day + 0.375;   // 09:00, exact in binary and in the file form

inline double SecondsBetween(TDateTime from, TDateTime to) { return (to - from) * hv::SecondsPerDay; }

// The game as our own writer puts it: dates set, every list empty, fifty blank subscribers.
inline std::string BaseGameXml()
{
    TGame game;
    game.Build = "0164";
    game.StartDateTime = Morning;
    game.CurrentDateTime = Morning;
    game.CheckDateTime = Morning + 1.0 / 24;
    game.StopDateTime = Morning + 2.0 / 24;
    return hv::ToXmlText(*game.ToDocument());
}

inline std::unique_ptr<TGame> LoadGameText(const std::string& text)
{
    const auto document = hv::ParseXmlText(text);
    return TGame::FromDocument(*document);
}

inline std::string SaveGameText(TGame& game) { return hv::ToXmlText(*game.ToDocument()); }

// Text edits of a written document; each fails the test when its target is not there.
inline std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the document";
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Drops the first attribute of that name, with its value.
inline std::string RemoveAttribute(std::string text, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << "no attribute " << name;
    if (at == std::string::npos)
        return text;
    const size_t end = text.find('"', at + key.size());
    text.erase(at, end + 1 - at);
    return text;
}

// Drops the first element of that name with everything inside it.
inline std::string RemoveElement(std::string text, const std::string& name)
{
    const size_t at = text.find("<" + name + " ") != std::string::npos ? text.find("<" + name + " ")
                                                                       : text.find("<" + name + ">");
    EXPECT_NE(at, std::string::npos) << "no element " << name;
    if (at == std::string::npos)
        return text;
    const size_t tagEnd = text.find('>', at);
    size_t end = tagEnd + 1;
    if (text[tagEnd - 1] != '/') {
        const std::string close = "</" + name + ">";
        end = text.find(close, tagEnd) + close.size();
    }
    // The line's indentation and break go with it.
    size_t begin = at;
    while (begin > 0 && text[begin - 1] == ' ')
        --begin;
    if (end < text.size() && text[end] == '\n')
        ++end;
    text.erase(begin, end - begin);
    return text;
}

// Records what the task engine tells the selector; GetChatText answers only when a chat is set.
class TRecordingTelephone : public ITelephoneSink {
public:
    void AddMessage(int worker, const std::string& text) override { Messages.emplace_back(worker, text); }
    void EnableAbonentButton(int abonent, bool enabled) override { Buttons.emplace_back(abonent, enabled); }
    bool GetChatText(std::string& text) const override
    {
        if (!HasChat)
            return false;
        text = Chat;
        return true;
    }

    std::vector<std::pair<int, std::string>> Messages;
    std::vector<std::pair<int, bool>> Buttons;
    bool HasChat = false;
    std::string Chat;
};

// A wall clock the test moves by hand, in seconds.
class TManualClock {
public:
    explicit TManualClock(TGame& game)
    {
        game.SetClockSource([this] { return Now; });
    }
    void Advance(double seconds) { Now += hv::SecondsToDays(seconds); }

    TDateTime Now = 2.0;   // any moment away from 0
};

}  // namespace gametest
