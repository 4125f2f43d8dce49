#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Logic.h"
#include "Switch.h"

// Bits of a route's Flags, all from the scenario. The low four are copied into every section the
// route locks.
constexpr uint32_t rfOdd = 0x1;
constexpr uint32_t rfEven = 0x2;
constexpr uint32_t rfTrain = 0x4;
constexpr uint32_t rfShunting = 0x8;
constexpr uint32_t rfComposite = 0x10;
constexpr uint32_t rfClosesCrossings = 0x20;

constexpr uint32_t rfDirectionAndKindMask = rfOdd | rfEven | rfTrain | rfShunting;

// Aspect class of a route, 0 to 10 (which lamps its signal may show).
using TRouteType = uint8_t;

// One simple route of a composite route: a signal and a route of that signal's table.
struct TSimpleRouteRef {
    int16_t Signal = -1;
    int16_t Route = -1;
};

// One entry of a signal's route table. Its ID is its index in that table, which is what the
// sections it locks store as their RouteNumber.
class TRoute : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    // Routes are not stepped: their signal and sections act for them.
    void Step() override {}

    bool IsComposite() const { return HasAnyFlag(rfComposite); }

    int GetSectionCount() const { return static_cast<int>(Sections.size()); }
    // Out of range gives -1 (no section).
    int16_t GetSection(int i) const { return i >= 0 && i < GetSectionCount() ? Sections[static_cast<size_t>(i)] : int16_t(-1); }
    // -1 for a route without sections.
    int16_t GetLastSection() const { return Sections.empty() ? int16_t(-1) : Sections.back(); }
    int GetStateCount() const { return static_cast<int>(ControlledStates.size()); }
    // nullptr out of range.
    const TSwitchState* GetState(int i) const;
    int GetSimpleRouteCount() const { return static_cast<int>(SimpleRoutes.size()); }

    // A negative count empties the list; an index outside the list changes nothing.
    void SetSectionCount(int count);
    void SetSection(int i, int16_t section);
    void SetStateCount(int count);
    void SetState(int i, const TSwitchState& state);
    void SetSimpleRouteCount(int count);

    std::string Descriptor;
    // Only a composite route has simple routes; only a simple one has its own states and sections.
    std::vector<TSimpleRouteRef> SimpleRoutes;
    std::vector<TSwitchState> ControlledStates;
    std::vector<int16_t> Sections;
    int16_t NextSignal = -1;
    TRouteType RouteType = 0;
    int16_t TrackEC = -1;
    int16_t TrackRegion = -1;
    std::string RoutePointer;
    int16_t CrossingActivator = -1;
};
