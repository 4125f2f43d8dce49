/*
 * Gives the model objects their common base: reading and writing of the shared attributes, the way
 * to the game, and the texts for information windows and hints. Each class level calls the level
 * below it before handling its own attributes, so loading and saving cover the whole chain. Texts
 * that need the clock, the options or another object go through the owning panel, and an object
 * without a panel uses the detached game instead.
 */
#include "Logic.h"

#include "GameContext.h"
#include "PultUnit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "EC.h"

TGameContext& TFlaggedObject::GetGame() const
{
    return OwnerPult ? OwnerPult->GetGame() : TGameContext::Detached();
}

bool TFlaggedObject::Validate(std::string& message) const
{
    // Only negative identifiers fail. The message is cleared on success, so a caller's string does
    // not keep an earlier error.
    if (ID >= 0) {
        message.clear();
        return true;
    }
    message = "ID=-1";
    return false;
}

void TFlaggedObject::LoadFromXml(const TXmlNode& node)
{
    Flags = hv::ReadUInt32(node, "Flags", 0);
    ID = hv::ReadInt16(node, "ID", -1);
}

void TFlaggedObject::SaveToXml(TXmlNode& node) const
{
    node.WriteAttributeHex("Flags", Flags, 8);
    node.WriteAttributeInteger("ID", ID);
}

void TPointedObject::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    X = hv::ReadInt16(node, "X", 0);
    Y = hv::ReadInt16(node, "Y", 0);
}

void TPointedObject::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("X", X);
    node.WriteAttributeInteger("Y", Y);
}

void TPointedObject::ClampPosition(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY)
{
    if (X < minX)
        X = minX;
    else if (X > maxX)
        X = maxX;
    if (Y < minY)
        Y = minY;
    else if (Y > maxY)
        Y = maxY;
}

void TPointedObject::MoveBy(int16_t dx, int16_t dy)
{
    // The sum is formed as int and narrowed back to 16 bits, so a move past 32767 wraps instead of
    // stopping; ClampPosition is the method that limits.
    X = static_cast<int16_t>(X + dx);
    Y = static_cast<int16_t>(Y + dy);
}

void TPointedObject::SetPosition(uint32_t packedPoint)
{
    // 0x00030005 gives X 5 and Y 3. Each half is read as signed, so 0xFFFF becomes -1.
    X = static_cast<int16_t>(packedPoint & 0xFFFF);
    Y = static_cast<int16_t>(packedPoint >> 16);
}

void TECObject::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    Name = node.ReadAttributeString("Name");
    EC = hv::ReadInt16(node, "EC", -1);
    Counter = hv::ReadInt32(node, "Counter", -1);
    CounterX = hv::ReadInt16(node, "CounterX", -1);
    CounterY = hv::ReadInt16(node, "CounterY", -1);
}

void TECObject::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeString("Name", Name);
    node.WriteAttributeInteger("EC", EC);
    node.WriteAttributeInteger("Counter", Counter);
    node.WriteAttributeInteger("CounterX", CounterX);
    node.WriteAttributeInteger("CounterY", CounterY);
}

std::string TECObject::GetTypeName(bool) const { return {}; }

void TECObject::FillInfo(TStringList& lines, bool withTime) const
{
    lines.clear();
    if (withTime)
        lines.push_back("Актуальность на " + hv::FormatHHMMSS(GetGame().CurrentDateTime));
    lines.push_back(GetTypeName(false) + " " + Name);
    // The post's line is added only when EC is not negative, the object has a panel and the panel
    // finds that post.
    if (EC >= 0)
        if (const TEC* post = GetPult() ? GetPult()->GetEC(EC) : nullptr)
            lines.push_back(post->GetTypeName(false) + ": " + post->Name);
}

std::string TECObject::GetHintTitle() const
{
    if (!GetGame().ShowDebugInfo)
        return GetTypeName(true);
    // The first character of the formatted flags is dropped, and the carriage return puts the type
    // name on its own line.
    return "[" + hv::FormatHex(Flags, 8).substr(1) + "]\r" + GetTypeName(true);
}

void TECObject::AddLineIfFlag(TStringList& lines, uint32_t mask, const std::string& text) const
{
    if (HasAnyFlag(mask))
        lines.push_back(text);
}
