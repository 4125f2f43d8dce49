/*
 * Keeps an ammeter needle that follows the running motors. MotorOn and MotorOff count motors and
 * pick the direction, and Step alone moves Current.
 */
#include "Ammeter.h"

void TAmmeter::LoadFromXml(const TXmlNode& node)
{
    TPointedObject::LoadFromXml(node);
    Current = hv::ReadUInt8(node, "Current", 0);
    State = static_cast<TAmmeterState>(hv::ReadUInt8(node, "State", 0));
    SwitchesCount = hv::ReadInt16(node, "SwitchesCount", 0);
}

void TAmmeter::SaveToXml(TXmlNode& node) const
{
    TPointedObject::SaveToXml(node);
    node.WriteAttributeInteger("Current", Current);
    node.WriteAttributeInteger("State", State);
    node.WriteAttributeInteger("SwitchesCount", SwitchesCount);
}

void TAmmeter::MotorOn()
{
    ++SwitchesCount;
    if (State != asSteady)
        State = asRising;
}

void TAmmeter::MotorOff()
{
    --SwitchesCount;
    if (SwitchesCount == 0)
        State = asFalling;
}

void TAmmeter::Step()
{
    // From 0 the needle reaches 4 on the fourth step, and the fifth only turns asRising into
    // asSteady.
    if (State == asRising) {
        // A needle read beyond its scale holds rather than counting round.
        if (Current >= 4)
            State = asSteady;
        else
            ++Current;
    }
    if (State == asFalling) {
        if (Current > 0)
            --Current;
        // Checked after the decrement, so the step that reaches 0 also ends the fall.
        if (Current == 0)
            State = asIdle;
    }
}
