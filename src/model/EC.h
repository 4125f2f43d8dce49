#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ammeter.h"
#include "Logic.h"
#include "Region.h"
#include "core/DateTime.h"

// The kind of a post; a line post's ends are Station1 and Station2, odd running from 1 to 2.
enum TECType : uint8_t {
    etStation = 0,
    etAutoblock = 1,
    etAssentBlock = 2,
    etOpenLine = 3,
    etBellPost = 4,
};

// TECFlags. The four low bits describe the route being typed and share their values with the
// route and section direction bits.
constexpr uint32_t efOdd = 0x1;
constexpr uint32_t efEven = 0x2;
constexpr uint32_t efTrain = 0x4;
constexpr uint32_t efShunting = 0x8;
constexpr uint32_t efGroupCancel = 0x10;
constexpr uint32_t efCancel6 = 0x20;
constexpr uint32_t efCancel60 = 0x40;
constexpr uint32_t efCancel210 = 0x80;
constexpr uint32_t efSettingCancel = 0x100;
constexpr uint32_t efArtificialRelease = 0x200;
constexpr uint32_t efNoSwitchRequests = 0x400;
constexpr uint32_t efHasAutomations = 0x800;
constexpr uint32_t efAutomation1Active = 0x1000;
constexpr uint32_t efAutomation1On = 0x2000;
constexpr uint32_t efAutomation2Active = 0x4000;
constexpr uint32_t efAutomation2On = 0x8000;
constexpr uint32_t efPowerCut = 0x10000;
constexpr uint32_t efPowerOff = 0x20000;

// One route of an automation list: a signal and the index of a route within it.
struct TAutomationRoute {
    int16_t RouteSignal = -1;
    int16_t RouteNumber = -1;
};
using TAutomationRoutes = std::vector<TAutomationRoute>;

class TSignal;

// An interlocking post, or a line or neighbour post (ECType). It owns its regions and its
// ammeter; its ID is its index in the panel's ECs, which is what other objects store in EC.
class TEC : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    // The ammeter, the regions, then the artificial-release, cancel and switch power timers.
    void Step() override;

    // Route typing.
    void ResetRouteSetting();
    void PromoteWaitingSignals();
    void ToggleSettingCancel();

    // Route cancel. Kind is the pressed button's rfTrain or rfShunting.
    void ToggleGroupCancel();
    void StartRouteCancel(TSignal& signal, uint32_t kind);
    void ClearCancel();

    // Artificial release of the sections marked for it.
    void ArtificialReleaseButton();
    void FinishArtificialRelease(bool release);
    void ClearArtificialRelease();

    // Switch power of the post.
    void SwitchPowerButton();
    void SwitchPowerOff();

    // Automation lists: 1 is Automation1 (odd), 2 is Automation2 (even); any other number is
    // no list.
    void ToggleAutomation1();
    void ToggleAutomation2();
    bool SetAutomationRoutes(int list);
    void CancelAutomationRoutes(int list);

    // A slot may be empty; -1, out of range and an empty slot all give nullptr.
    TRegion* GetRegion(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < Regions.size() ? Regions[static_cast<size_t>(index)].get()
                                                                         : nullptr;
    }
    int16_t GetRegionCount() const { return static_cast<int16_t>(Regions.size()); }
    // Out of range is ignored (the region is freed).
    void SetRegion(int index, std::unique_ptr<TRegion> region);
    // New slots are empty; slots cut off are freed.
    void SetRegionCount(int count);
    // The regions belong to the post's panel.
    void SetPult(TPult* pult) override;
    // One name per slot, an empty slot giving an empty name, so that a choice from the list is a
    // region index.
    void GetRegionNames(TStringList& names) const;
    // " (name)" when the post has two or more regions, else empty.
    std::string GetRegionSuffix(int index) const;
    std::string GetNameWithRegion(int index) const;

private:
    TAutomationRoutes* AutomationList(int list);
    void ToggleAutomation(int list, uint32_t onFlag, uint32_t activeFlag);

    std::vector<std::unique_ptr<TRegion>> Regions;

public:
    TAmmeter Ammeter;
    TECType ECType = etStation;
    std::string RouteDescriptor;      // route buttons typed so far, separated by single blanks
    int16_t RouteSignal = -1;
    TDateTime IRTimer = 0;
    TDateTime CancellingTimer = 0;
    int16_t CancellingSignal = -1;
    int16_t CancellingRoute = -1;
    int16_t Station1 = -1;
    int16_t Station2 = -1;
    TDateTime SwitchesOffTimer = 0;
    TAutomationRoutes Automation1;    // odd direction
    TAutomationRoutes Automation2;    // even direction
};
