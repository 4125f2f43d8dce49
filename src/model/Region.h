#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Logic.h"
#include "Staff.h"
#include "core/DateTime.h"

// TRegionFlags. Bits 8..$8000 mean nothing for a region.
constexpr uint32_t rgHandedOver = 0x1;
constexpr uint32_t rgHandOverButton = 0x2;
constexpr uint32_t rgIndication = 0x4;
constexpr uint32_t rgOdd = 0x10000;
constexpr uint32_t rgEven = 0x20000;
constexpr uint32_t rgOddRouteLocked = 0x40000;
constexpr uint32_t rgEvenRouteLocked = 0x80000;
constexpr uint32_t rgStaffLock1 = 0x100000;
constexpr uint32_t rgStaffLock2 = 0x200000;
constexpr uint32_t rgDeparture1 = 0x400000;
constexpr uint32_t rgDeparture2 = 0x800000;
constexpr uint32_t rgReverseToOdd = 0x1000000;
constexpr uint32_t rgReverseToEven = 0x2000000;
constexpr uint32_t rgConsentRequired = 0x4000000;
constexpr uint32_t rgAssent = 0x8000000;
constexpr uint32_t rgTrainOnStage = 0x10000000;
constexpr uint32_t rgArrivalFixed = 0x20000000;
constexpr uint32_t rgStaffReleased = 0x40000000;
constexpr uint32_t rgAuxMode = 0x80000000;

class TEC;
class TRoute;

// A control region of a post; for a line post, one track of the line with its block state and
// the key staffs of its two ends. Its ID is its index in the post's list, its EC the post's ID.
class TRegion : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    // Completes a take-back, then a reversal, when its moment has passed.
    void Step() override;

    // Operations that act on behalf of a post take its index (ECId). Direction is rgOdd or
    // rgEven; any other value is refused.
    void ToggleIndication();
    void HandOver();
    void TakeBack();
    void FinishUnlocking();

    void GiveAssent(uint32_t direction);
    void CancelAssent(uint32_t direction);
    void UseAssent(int ecId);
    void FixArrivalButton(uint32_t direction);
    void GiveArrival(uint32_t direction, int ecId);

    void AuxButton1Down(int ecId);
    void AuxButton1Up(int ecId);
    void AuxButton2Down(int ecId);
    void AuxButton2Up(int ecId);

    void StaffRelease(uint32_t direction);
    void StaffButton1();
    void StaffButton2();

    // Asked while a signal's locked route leads onto this track; asking changes nothing (the
    // signal spends an assent itself when it really opens).
    bool CanDepartOnto(const TRoute& route) const;

    bool IsReverseBlocked(int ecId, bool normal) const;
    void StartReverse(int ecId, bool normal);
    void FinishReverse();

    bool IsHandedOver() const { return HasAnyFlag(rgHandedOver); }
    bool IndicationHeld() const { return HasAnyFlag(rgIndication); }
    uint32_t BusyFlagOf(uint32_t direction) const;
    bool IsLineBusy() const;
    bool IsDirectionTowards(int ecId) const;
    bool IsDirectionFrom(int ecId) const;

    // The staffs belong to the region's panel.
    void SetPult(TPult* pult) override;

    // The owning post (the post EC names in the region's panel), nullptr when there is none.
    TEC* GetOwnerEC() const;

    int16_t RouteSignal1 = -1;
    int16_t RouteNumber1 = -1;
    int16_t RouteSignal2 = -1;
    int16_t RouteNumber2 = -1;
    TDateTime TimeToUnlocking = 0;
    TDateTime TimeToReverse = 0;
    std::unique_ptr<TStaff> Staff1;   // at the Station1 end, or none
    std::unique_ptr<TStaff> Staff2;   // at the Station2 end, or none

private:
    // The line's ends, from the owning post; -1 when there is no owner.
    int16_t Station1() const;
    int16_t Station2() const;
    void StaffButton(int end);
    void MarkDeparturesAgain(int16_t station);
};
