#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Logic.h"
#include "core/DateTime.h"

// State of a switch's control circuit. Plus and minus are also the position a route or a trap
// needs; the two moving states double as the throw direction.
enum TControlledState : uint8_t {
    csPlus = 0,
    csMinus = 1,
    csNoControl = 2,
    csMovingPlus = 3,
    csMovingMinus = 4,
};

// Bits of a switch's Flags.
constexpr uint32_t swCommandPlus = 0x1;
constexpr uint32_t swCommandMinus = 0x2;
constexpr uint32_t swRouteLocked = 0x4;
constexpr uint32_t swFollowUp = 0x8;
constexpr uint32_t swRedCap = 0x10;
constexpr uint32_t swAuxThrow = 0x20;
constexpr uint32_t swKeyPlus = 0x40;
constexpr uint32_t swKeyMinus = 0x80;
constexpr uint32_t swAutoReturnPlus = 0x100;
constexpr uint32_t swAutoReturnMinus = 0x200;
constexpr uint32_t swRequestPlus = 0x1000;
constexpr uint32_t swRequestMinus = 0x2000;
constexpr uint32_t swNeedPlus = 0x4000;
constexpr uint32_t swNeedMinus = 0x8000;
constexpr uint32_t swOddFlankLock = 0x10000;
constexpr uint32_t swEvenFlankLock = 0x20000;
constexpr uint32_t swTrapProtection = 0x40000;
constexpr uint32_t swProtective = 0x80000;
constexpr uint32_t swBolted = 0x100000;
constexpr uint32_t swClamped = 0x200000;
constexpr uint32_t swCrankFlap = 0x400000;
constexpr uint32_t swMotorOn = 0x800000;

// A switch is locked while any of these is set.
constexpr uint32_t swLockMask = swRouteLocked | swOddFlankLock | swEvenFlankLock | swProtective;

// Where the points physically lie, as the track node's flags tell.
enum TPointsPosition : uint8_t {
    ppPlus = 0,
    ppMinus = 1,
    ppMiddle = 2,
};

// The position of an individual key on the panel.
enum TSwitchKey : uint8_t {
    skPlus = 0,
    skMinus = 1,
    skMiddle = 2,
};

// A switch and the position it must lie in: a route's controlled state, a trap switch, the
// releasing positions of an oversized joint. Its element carries no ID or Flags.
class TSwitchState {
public:
    void LoadFromXml(const TXmlNode& node);
    void SaveToXml(TXmlNode& node) const;

    // The switch of the panel lies controlled in NeededState, and so does its crossover partner.
    bool IsReached(const TPult* pult) const;
    // Asks the switch for NeededState; a switch outside the panel is not asked.
    void Request(const TPult* pult) const;

    int16_t SwitchID = -1;
    TControlledState NeededState = csPlus;
};

// An insulated joint inside the fouling point: while OversizedSection is occupied the switch's
// route cannot use the position unless Switch1 or Switch2 lies as it says.
class TOversizedJoint : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // The joint sits in the panel of its switch, which every caller passes.
    bool IsReleased(const TPult* pult) const;
    // Closes the signal open over the joint's switch section while the joint fouls.
    void CheckRoute(const TPult* pult, int sectionIndex) const;
    void FillInfo(const TPult* pult, TStringList& lines) const;

    int16_t OversizedSection = -1;
    std::unique_ptr<TSwitchState> Switch1;   // none when absent
    std::unique_ptr<TSwitchState> Switch2;
};

class TEC;
class TSection;
class TtrackNode;

// One set of points with its machine, key and control circuit; two of them may form a crossover
// pair (Paired). Of a pair only the master executes throw requests; the other member follows
// once the master has arrived.
class TSwitch : public TECObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    void FillInfo(TStringList& lines, bool withTime) const override;
    void Step() override;

    bool IsPaired() const { return Paired >= 0; }
    // The crossover partner; nullptr for a single switch or a link outside the panel or to itself.
    TSwitch* GetPartner() const;
    // A single switch is its own master; of a pair, the member nearer the station axis.
    bool IsMaster() const;
    TSwitch* GetMaster();
    // The name, or both names of a crossover pair joined by a slash.
    std::string GetFullName() const;
    bool KeyPlus() const { return HasAnyFlag(swKeyPlus); }
    bool KeyMinus() const { return HasAnyFlag(swKeyMinus); }
    bool HasRedCap() const { return HasAnyFlag(swRedCap); }
    bool IsLocked() const { return HasAnyFlag(swLockMask); }
    // Controlled in the position and commanded there; a pair only when both members lie so.
    bool ControlledPlus() const;
    bool ControlledMinus() const;
    bool HasTrapSwitch() const { return TrapSwitch != nullptr; }
    bool HasPlusOversizedJoint() const { return PlusOversizedJoint != nullptr; }
    bool HasMinusOversizedJoint() const { return MinusOversizedJoint != nullptr; }
    bool PlusJointReleased() const { return !PlusOversizedJoint || PlusOversizedJoint->IsReleased(GetPult()); }
    bool MinusJointReleased() const { return !MinusOversizedJoint || MinusOversizedJoint->IsReleased(GetPult()); }
    TPointsPosition PointsPosition() const;

    // The panel's commands.
    void SetKey(TSwitchKey key, bool withPartner);
    void AuxThrowButton();
    void ToggleRedCap();
    // Requests again what the key holds.
    void ApplyKey();
    void RequestNeededPosition(TControlledState needed);
    void ArmAutoReturn();
    void CancelAutoReturn() { TimeToAutoReturn = 0; }
    // The switch's section was released.
    void Unlock();
    void StopMotor();

    int16_t TrackNode = -1;
    int16_t Paired = -1;
    int16_t Section = -1;
    TControlledState ControlledState = csPlus;
    TDateTime TimeToSwitching = 0;   // 0 while no motion is timed
    TDateTime TimeToAutoReturn = 0;  // 0 while no return is armed
    std::unique_ptr<TSwitchState> TrapSwitch;
    std::unique_ptr<TOversizedJoint> PlusOversizedJoint;
    std::unique_ptr<TOversizedJoint> MinusOversizedJoint;
    std::string PlusText;
    std::string MinusText;

private:
    TtrackNode* GetTrackNode() const;
    TSection* GetSection() const;
    TEC* GetPost() const;

    bool CanThrow(TControlledState direction, bool commit);
    bool AuxThrowAllowed(TControlledState direction) const;
    void ThrowToPlus() { ThrowTo(csMovingPlus); }
    void ThrowToMinus() { ThrowTo(csMovingMinus); }
    void ThrowTo(TControlledState direction);
    void MoveAsFollower(TControlledState direction);
    void StartThrow(TControlledState direction);
    void RestartThrow(TControlledState direction);
    bool FinishIfInPosition(TControlledState direction);
    void ArrivedPlus() { Arrived(csPlus); }
    void ArrivedMinus() { Arrived(csMinus); }
    void Arrived(TControlledState position);
    void ScheduleArrival();
    void SetState(TControlledState newState);
    void MotionStarted();
    void NotifySection() const;
    void RequestPlus();
    void RequestMinus();
    void RequestTrapPositions(bool withPartner);
};
