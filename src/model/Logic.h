#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ObjectArena.h"
#include "xml/NativeXml.h"

using TStringList = std::vector<std::string>;

class TPult;
class TGameContext;

// Root of every model object: an identifier (its index in its list) and a word of state bits.
class TFlaggedObject {
public:
    TFlaggedObject() = default;
    virtual ~TFlaggedObject() = default;
    TFlaggedObject(const TFlaggedObject&) = delete;
    TFlaggedObject& operator=(const TFlaggedObject&) = delete;

    virtual bool Validate(std::string& message) const;
    virtual void LoadFromXml(const TXmlNode& node);
    virtual void SaveToXml(TXmlNode& node) const;

    void IncludeFlags(uint32_t mask) { Flags |= mask; }
    void ExcludeFlags(uint32_t mask) { Flags &= ~mask; }
    // Returns whether any bit of the mask is set after the change.
    bool ToggleFlags(uint32_t mask)
    {
        Flags ^= mask;
        return HasAnyFlag(mask);
    }
    bool HasAnyFlag(uint32_t mask) const { return (Flags & mask) != 0; }
    bool HasAllFlags(uint32_t mask) const { return (Flags & mask) == mask; }
    void SetFlag(uint32_t mask, bool on) { on ? IncludeFlags(mask) : ExcludeFlags(mask); }

    // The panel the object belongs to, and through it the game: every neighbour is looked up
    // there. Whoever owns the object sets it when it makes or reads it, and an object passes it on
    // to the objects it owns; an object made alone belongs to no panel and acts as on an empty one,
    // in a silent game with every default.
    TPult* GetPult() const { return OwnerPult; }
    TGameContext& GetGame() const;
    virtual void SetPult(TPult* pult) { OwnerPult = pult; }

    int16_t ID = -1;
    uint32_t Flags = 0;

private:
    TPult* OwnerPult = nullptr;
};

// A model object with a place on the panel (cells, or pixels for the clock and banners).
class TPointedObject : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    void ClampPosition(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY);
    void MoveBy(int16_t dx, int16_t dy);
    // X in the low half, Y in the high half.
    void SetPosition(uint32_t packedPoint);

    int16_t X = 0;
    int16_t Y = 0;
};

// Root of every interlocking object.
class TECObject : public TFlaggedObject {
public:
    // Made in the objects' own areas (see ObjectArena.h); the size freed is the whole object's,
    // whatever pointer deletes it.
    static void* operator new(std::size_t size) { return hv::AllocateObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept { hv::FreeObject(block, size); }

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    virtual std::string GetTypeName(bool pairForm) const;
    virtual void FillInfo(TStringList& lines, bool withTime) const;
    virtual void Step() = 0;

    std::string GetHintTitle() const;
    void AddLineIfFlag(TStringList& lines, uint32_t mask, const std::string& text) const;
    void CounterButtonDown() { CounterLit = true; }
    void CounterButtonUp()
    {
        CounterLit = false;
        Counter = static_cast<int32_t>(static_cast<uint32_t>(Counter) + 1u);
    }

    int16_t EC = -1;
    std::string Name;
    int32_t Counter = -1;
    int16_t CounterX = -1;
    int16_t CounterY = -1;
    bool CounterLit = false;   // not saved
};

// Attribute helpers shared by every reader: a 16-bit or 8-bit field keeps the low bits of the
// number read.
namespace hv {
inline int16_t ReadInt16(const TXmlNode& node, std::string_view name, int16_t def)
{
    return static_cast<int16_t>(node.ReadAttributeInteger(name, def));
}
inline uint16_t ReadUInt16(const TXmlNode& node, std::string_view name, uint16_t def = 0)
{
    return static_cast<uint16_t>(node.ReadAttributeInteger(name, def));
}
inline int32_t ReadInt32(const TXmlNode& node, std::string_view name, int32_t def)
{
    return static_cast<int32_t>(node.ReadAttributeInteger(name, def));
}
inline uint32_t ReadUInt32(const TXmlNode& node, std::string_view name, uint32_t def = 0)
{
    return static_cast<uint32_t>(node.ReadAttributeInteger(name, def));
}
inline uint8_t ReadUInt8(const TXmlNode& node, std::string_view name, uint8_t def = 0)
{
    return static_cast<uint8_t>(node.ReadAttributeInteger(name, def));
}
}  // namespace hv
