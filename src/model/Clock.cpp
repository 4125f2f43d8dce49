/*
 * Steps a panel clock towards the minute of the game time, wrapping at the hour and at midnight.
 */
#include "Clock.h"

#include "GameContext.h"
#include "core/DateTime.h"

void TClock::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Hour = hv::ReadUInt8(node, "Hour", 0);
    Minute = hv::ReadUInt8(node, "Minute", 0);
}

void TClock::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Hour", Hour);
    node.WriteAttributeInteger("Minute", Minute);
}

// A clock showing 10:31 at game time 10:30 must go round: 59 steps bring it to 11:30, where it
// stops.
void TClock::Step()
{
    if (HasAnyFlag(ckBroken))
        return;
    // Only the minutes are compared: a clock on the right minute of a wrong hour stays put.
    if (hv::DecodeDateTime(GetGame().CurrentDateTime).Minute != Minute)
        AdvanceMinute();
}

void TClock::AdvanceMinute()
{
    // Testing for 59 or more also brings a larger loaded minute back to 0.
    if (Minute >= 59) {
        Minute = 0;
        Hour = Hour >= 23 ? 0 : static_cast<uint8_t>(Hour + 1);
    } else {
        ++Minute;
    }
    if (GetGame().ShowClock)
        GetGame().Sound().Play(Sound::ClockMinute);
}

bool TClock::ShowsGameTime() const
{
    const auto now = hv::DecodeDateTime(GetGame().CurrentDateTime);
    return now.Hour == Hour && now.Minute == Minute;
}
