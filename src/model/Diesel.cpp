/*
 * Runs a standby generator from a start request through a short delay to running and, when the
 * fuel ends, to a stop. Step drives both timed changes. Started decides how FuelLifeTime is read,
 * so the two must change together.
 */
#include "Diesel.h"

#include "GameContext.h"

void TDiesel::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    FuelCapacity = node.ReadAttributeFloat("FuelCapacity", 0);
    FuelLimit = node.ReadAttributeFloat("FuelLimit", 0);
    FuelLifeTime = node.ReadAttributeFloat("FuelLifeTime", 0);
    StartingTime = node.ReadAttributeFloat("StartingTime", 0);
    Started = node.ReadAttributeBool("Started", false);
}

void TDiesel::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeFloat("FuelCapacity", FuelCapacity);
    node.WriteAttributeFloat("FuelLimit", FuelLimit);
    node.WriteAttributeFloat("FuelLifeTime", FuelLifeTime);
    node.WriteAttributeFloat("StartingTime", StartingTime);
    node.WriteAttributeBool("Started", Started);
}

// FuelLifeTime is the fuel left while stopped and the end moment while running; every change of
// state converts it through the game time, so the fuel left survives stops and starts.

void TDiesel::Start()
{
    // A repeated request neither restarts the delay nor disturbs a running diesel.
    if (!Started && StartingTime == 0)
        StartingTime = GetGame().RandomIncSecond(5, 8);
}

void TDiesel::CompleteStart()
{
    if (Started || FuelLifeTime <= 0)
        return;
    Started = true;
    // With 0.5 day of fuel at game time 100.25 the end moment becomes 100.75; a stop at 100.5
    // turns it back into 0.25.
    FuelLifeTime += GetGame().CurrentDateTime;
}

void TDiesel::Stop()
{
    if (StartingTime != 0)
        StartingTime = 0;
    if (Started) {
        Started = false;
        FuelLifeTime -= GetGame().CurrentDateTime;
    }
}

void TDiesel::Refuel() { FuelLifeTime = FuelCapacity + (Started ? GetGame().CurrentDateTime : 0.0); }

bool TDiesel::IsFuelLow() const
{
    const double left = Started ? FuelLifeTime - GetGame().CurrentDateTime : FuelLifeTime;
    return left < FuelLimit;
}

void TDiesel::Step()
{
    const TDateTime now = GetGame().CurrentDateTime;
    if (StartingTime > 0 && StartingTime < now) {
        CompleteStart();
        StartingTime = 0;
    }
    // Stopping after the end moment leaves FuelLifeTime below zero, so CompleteStart refuses until
    // Refuel.
    if (Started && FuelLifeTime < now)
        Stop();
}
