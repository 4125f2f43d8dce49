#pragma once

#include <array>
#include <cstdint>

#include "Logic.h"
#include "core/DateTime.h"

// Bits of a section's Flags. The low four share their values with the route's direction and kind
// bits, which route locking copies in.
constexpr uint32_t sfOdd = 0x1;
constexpr uint32_t sfEven = 0x2;
constexpr uint32_t sfTrainRoute = 0x4;
constexpr uint32_t sfShuntingRoute = 0x8;
constexpr uint32_t sfArtificialRelease = 0x10;
constexpr uint32_t sfFullyLocked = 0x20;
constexpr uint32_t sfBarrierOn = 0x40;
constexpr uint32_t sfBarrierRequested = 0x80;
constexpr uint32_t sfOddBell = 0x100;
constexpr uint32_t sfEvenBell = 0x200;
constexpr uint32_t sfAutomatic = 0x400;
constexpr uint32_t sfFirstAfterSignal = 0x800;
constexpr uint32_t sfNotListed = 0x1000;
constexpr uint32_t sfPassedIntoNextRoute = 0x2000;
constexpr uint32_t sfOddBlock = 0x4000;
constexpr uint32_t sfEvenBlock = 0x8000;
constexpr uint32_t sfArrivingTrain = 0x10000;
constexpr uint32_t sfOccupiedByHand = 0x20000;
constexpr uint32_t sfOddCrossingApproach = 0x40000;
constexpr uint32_t sfEvenCrossingApproach = 0x80000;

// A section is locked while any of these is set.
constexpr uint32_t sfLockMask = sfOdd | sfEven | sfTrainRoute | sfShuntingRoute;
// What a release clears: the lock bits and every mark a route leaves on the section.
constexpr uint32_t sfReleaseMask = sfLockMask | sfArtificialRelease | sfFullyLocked | sfFirstAfterSignal | sfArrivingTrain;

class TEC;
class TPult;
class TRegion;
class TRoute;
class TSignal;

// One track circuit: free or occupied, locked and released by routes. Every link is an index
// into a panel, post or timetable list, -1 for none.
class TSection : public TECObject {
public:
    bool Validate(std::string& message) const override;
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    void FillInfo(TStringList& lines, bool withTime) const override;
    // Fires the release timer.
    void Step() override;

    bool IsOccupied() const { return AxleCount > 0 || HasAnyFlag(sfOccupiedByHand); }
    bool IsLocked() const { return HasAnyFlag(sfLockMask); }
    bool HasSwitches() const { return Switches[0] >= 0; }
    // Switches are numbered 1 to 3; any other number gives -1.
    int16_t GetSwitch(int i) const { return i >= 1 && i <= 3 ? Switches[static_cast<size_t>(i - 1)] : int16_t(-1); }
    bool IsFirstInRoute() const { return PreviousInRoute == -1; }
    bool IsLastInRoute() const { return NextInRoute == -1; }
    // The section's post; a section of no post borrows the post of its previous section in the
    // route. nullptr when neither has one.
    TEC* GetOwnerEC() const;
    int SubSectionCount() const;
    // Whether the crossing on the section lets the signal of its route show a proceed aspect.
    bool CrossingPermits() const;
    // The frame a track cell of the section shows, for the cell's flags of that layer.
    int16_t GetTrackFrame(uint16_t cellFlags) const;
    // 1 occupied, 2 free, -1 dark; the direction is rgOdd or rgEven.
    int16_t GetLineLampFrame(uint32_t directionMask) const;

    // Occupancy by hand, and what a change of occupancy sets going.
    void ToggleOccupied();
    void OnOccupied();
    void OnFreed();
    void Release();
    void StartReleaseTimer();
    void ArtificialRelease();
    // The barrier order: false when it was already requested.
    bool RequestBarrier();
    void SwitchBarrierOn();
    // Returns whether a barrier had been requested.
    bool ClearBarrier();
    void CheckOversizedJoints() const;
    void CancelSwitchAutoReturn() const;
    void CrossingApproachOccupied() const;
    void CrossingApproachFreed() const;

    // Switch 1 is element 0; present ones fill from the first.
    std::array<int16_t, 3> Switches{-1, -1, -1};
    int16_t Region = -1;
    int16_t Crossing = -1;
    int16_t CrossingApproach = -1;
    int16_t CrossingApproachSection = -1;
    int16_t PreviousInRoute = -1;
    int16_t NextInRoute = -1;
    int16_t RouteSignal = -1;
    int16_t RouteNumber = -1;
    uint16_t AxleCount = 0;
    TDateTime TimeToUnlocking = 0;   // 0 while no release is timed
    int16_t TimeTableStation = -1;
    int16_t TimeTableYard = -1;
    int16_t TimeTableTrackLine = -1;

private:
    TEC* GetPost() const;
    // The section's region in its own post; nullptr without a post or region.
    TRegion* GetRegion() const;
    TSignal* GetRouteSignal() const;
    TRoute* GetRoute() const;
    TSection* GetPrevious() const;
    TSection* GetNext() const;
    bool CrossingApproachApplies() const;

    void LockApproached() const;
    void CheckPassedSignals();
    void MarkArrivingTrain();
    void FixArrival();
    void ReleaseLineMark() const;
    int16_t CheckPair(uint16_t cellFlags, int16_t frame) const;
    int16_t BranchedTrackFrame(const TPult& pult, uint16_t cellFlags) const;
    int16_t PointsFrame(const TPult& pult, uint16_t cellFlags, bool route) const;
};
