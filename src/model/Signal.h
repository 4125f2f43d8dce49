#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Logic.h"
#include "Route.h"

// Kind of signal. The main and shunting kinds have route tables; warning signals and repeaters
// follow the main signal they repeat; a section button only types routes.
enum TSignalType : uint8_t {
    stEntry = 0,
    stRoute = 1,
    stExit = 2,
    stBlock = 3,
    stWarning = 4,
    stRepeater = 5,
    stObstruction = 6,
    stProtection = 7,
    stHump = 8,
    stShunting = 9,
    stSectionButton = 10,
};

// Bits of the low word of a signal's Flags.
constexpr uint32_t sgOdd = 0x1;
constexpr uint32_t sgEven = 0x2;   // neither direction bit: a variant button
constexpr uint32_t sgTrainCapped = 0x4;
constexpr uint32_t sgShuntingCapped = 0x8;
constexpr uint32_t sgMarked = 0x10;
constexpr uint32_t sgFullyLocked = 0x20;
constexpr uint32_t sgAutomatic = 0x40;
constexpr uint32_t sgOpenPending = 0x80;
constexpr uint32_t sgPressed = 0x100;
constexpr uint32_t sgNoHint = 0x200;
constexpr uint32_t sgBlinkLong = 0x400;
constexpr uint32_t sgBlinkShort = 0x800;
constexpr uint32_t sgBlinkEven = 0x2000;

// The lamps: the high word of a signal's Flags, one bit per lamp.
constexpr uint32_t slYellow = 0x10000;
constexpr uint32_t slGreen = 0x20000;
constexpr uint32_t slRed = 0x40000;
constexpr uint32_t slYellow3 = 0x80000;
constexpr uint32_t slGreen4 = 0x100000;
constexpr uint32_t slLowerYellow = 0x200000;
constexpr uint32_t slWhite = 0x400000;
constexpr uint32_t slBlue = 0x800000;
constexpr uint32_t slWhite8 = 0x1000000;
constexpr uint32_t slInvitation = 0x2000000;
constexpr uint32_t slStripeA = 0x4000000;
constexpr uint32_t slStripeB = 0x8000000;
constexpr uint32_t slYellowBlinking = 0x10000000;
constexpr uint32_t slGreenBlinking = 0x20000000;

// The proceed lamps: a signal showing any of them is open.
constexpr uint32_t slPermissive = slYellow | slGreen | slYellow3 | slGreen4 | slLowerYellow | slWhite | slWhite8;
constexpr uint32_t slLampMask = 0xFFFF0000;

class TSection;
class TRegion;
class TEC;

// A light signal with its route buttons and its route table.
class TSignal : public TECObject {
public:
    bool Validate(std::string& message) const override;
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    std::string GetTypeName(bool pairForm) const override;
    void FillInfo(TStringList& lines, bool withTime) const override;
    // Locks a route in setting once it can, opens a pending signal, runs the line lamp's blinking.
    void Step() override;

    // Route setting. Kind is rfTrain (the train button) or rfShunting (the shunting button).
    void PressButton(uint32_t kind);
    void AddButton(uint32_t kind);
    void TryCompleteRoute();
    void PrepareRoute(int i);
    void PrepareCompositeRoute(int i);
    void LockRoute();
    void LockFully();
    void StartRouteRelease(int i);
    void ReverseApproachLine(bool normal);

    std::string GetButtonName(uint32_t kind) const;
    // The first simple route of the table that still stands locked by this very signal, -1 for none.
    int16_t FindLockedRoute() const;
    bool IsTrainOnApproachLine() const;
    // The region of the approach section in that section's own post; nullptr for none.
    TRegion* GetApproachRegion() const;
    // SectionTo's Region index; -1 without SectionTo.
    int16_t GetSectionToRegion() const;

    // Opening, aspects and closing.
    void Open();
    void UpdateAspect();
    void Close();
    bool IsOpen() const { return HasAnyFlag(slPermissive); }
    bool IsOpenOnRoute(int i) const { return i >= 0 && RouteLocked == i && IsOpen(); }
    bool IsWhiteForShunting() const;
    void MarkLineDeparture();
    void InvitationButtonDown();
    void InvitationButtonUp();

    // Frames of the cells linked to the signal: 3 or -1 (nothing), and 2 (lit) or -1 (dark).
    int16_t GetTrackFrame() const;
    int16_t GetLineLampFrame() const;
    int16_t BlinkUpper() const;
    int16_t BlinkLower() const;
    void StepBlink();

    bool ValidateRoutes(std::string& message) const;

    int GetRouteCount() const { return static_cast<int>(Routes.size()); }
    // nullptr out of range.
    TRoute* GetRoute(int i) const;
    // The locked route; nullptr while none is locked (or the file names a route the table lacks).
    TRoute* GetLockedRoute() const { return GetRoute(RouteLocked); }
    // New slots get fresh routes; a negative count empties the table.
    void SetRouteCount(int count);
    // A null route or an index outside the table changes nothing.
    void SetRoute(int i, std::unique_ptr<TRoute> route);
    void LoadRoutes(const TXmlNode& list);
    // The routes of the table belong to the signal's panel.
    void SetPult(TPult* pult) override;
    void SaveRoutes(TXmlNode& list) const;

    int16_t TrackNode = -1;
    int16_t Crossing = -1;
    int16_t SectionFrom = -1;
    int16_t SectionTo = -1;
    int16_t Repeater = -1;
    TSignalType SignalType = stEntry;
    int16_t PreviousSignal = -1;
    int16_t RouteToSetting = -1;
    int16_t RouteLocked = -1;
    int16_t DCCounter = 0;

private:
    // Next to the fields the step reads, ahead of the lamp codes it never needs: a signal waiting
    // for its route then costs the step one line of its own besides its head.
    std::vector<std::unique_ptr<TRoute>, hv::TObjectAllocator<std::unique_ptr<TRoute>>> Routes;

public:
    std::string Matrix;   // one character per lamp code

private:
    // Main and shunting signals: the kinds with a route table.
    bool HasRouteTable() const { return SignalType <= stBlock || SignalType == stShunting; }
    uint32_t RouteAspect(const TRoute& route) const;
    // The route, or one of a composite route's parts, ends on a section under a barrier.
    bool EndsOnBarrier(const TRoute& route) const;
    // The signal whose route ends here follows our new lamps, while it is open or waiting to open.
    void UpdatePreviousAspect() const;
    void TryAutoReverse(const TRoute& route) const;
};
