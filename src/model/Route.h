#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

class TSection;
class TSwitch;
class TRegion;
class TEC;

// One entry of a signal's route table. Its ID is its index in that table, which is what the
// sections it locks store as their RouteNumber.
class TRoute : public TECObject {
public:
    bool Validate(std::string& message) const override;
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    void FillInfo(TStringList& lines, bool withTime) const override;
    // Routes are not stepped: their signal and sections act for them.
    void Step() override {}

    bool IsComposite() const { return HasAnyFlag(rfComposite); }
    bool IsTrain() const { return HasAnyFlag(rfTrain); }
    bool IsShunting() const { return HasAnyFlag(rfShunting); }
    bool LeadsOntoLine() const { return TrackEC >= 0; }
    // The line post and the line's region the route departs onto; nullptr when the route stays in
    // the station or the file names no such post or region.
    TEC* GetTrackEC() const;
    TRegion* GetTrackRegion() const;

    // The tests of the route against the panel as it stands; nothing here changes anything.
    // A section or switch that the panel does not hold is never usable, in position or intact.
    bool IsFlankSwitch(int i) const;
    bool MatchesTypedButtons() const;
    bool IsSectionUsable(int i) const;
    bool SectionsUsable() const;
    bool SwitchesInPosition() const;
    bool CanLock() const;
    bool NoPendingSwitchRequest() const;
    bool IsStillLocked() const;
    bool CrossingsPermit() const;

    // What the route writes into switches, sections, the line and the buttons.
    void RequestSwitches() const;
    void LockSwitches() const;
    void LockSections(int16_t signalId) const;
    void ReleaseFlankSwitches() const;
    void MarkDescriptorButtons(bool light) const;
    void ActivateCrossing() const;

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

    std::string Descriptor;   // button names joined by single spaces, the route's own signal first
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

private:
    TSection* SectionAt(int i) const;
    TSwitch* SwitchOfState(int i) const;
};

namespace hv {
// Letter case of button names: ASCII and the Cyrillic letters; everything else is kept.
std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);
}  // namespace hv
