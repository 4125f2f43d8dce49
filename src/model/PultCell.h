#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "Logic.h"

class TPult;
class TSignal;
class TSwitch;
class TRegion;

// The cell's kind: 0 a track cell, 1..50 a button, negative values lamps and indicators.
using TCellAlgorithm = int16_t;

// The cell algorithms. The buttons:
constexpr TCellAlgorithm caTrack = 0;                     // a track cell; the administrator toggles occupancy
constexpr TCellAlgorithm caShuntingButton = 1;            // shunting route button (its cap: sgShuntingCapped)
constexpr TCellAlgorithm caTrainButton = 2;               // train route button (its cap: sgTrainCapped)
constexpr TCellAlgorithm caTrainButtonUncapped = 3;       // train route button without a route cap
constexpr TCellAlgorithm caSwitchKey = 4;                 // individual switch key, two positions
constexpr TCellAlgorithm caSwitchKeyWithLamps = 5;        // the same key with its position lamps
constexpr TCellAlgorithm caSwitchKeyMiddle = 6;           // the key's middle position; its lamp shows loss of control
constexpr TCellAlgorithm caAuxThrow = 7;                  // auxiliary throw of the switch
constexpr TCellAlgorithm caSwitchIndication = 8;          // switch indication, held
constexpr TCellAlgorithm caHandOver = 9;                  // hand over to local control
constexpr TCellAlgorithm caTakeBack = 10;                 // take back from local control
constexpr TCellAlgorithm caSectionRelease = 11;           // artificial release of a section
constexpr TCellAlgorithm caArtificialRelease = 12;        // artificial release of the post (counter)
constexpr TCellAlgorithm caBarrierOn = 13;                // track protection on
constexpr TCellAlgorithm caBarrierOff = 14;               // track protection off
constexpr TCellAlgorithm caGroupCancel = 15;              // group route cancel
constexpr TCellAlgorithm caSettingReset = 16;             // reset of route setting
constexpr TCellAlgorithm caNoCommand = 17;                // a button that does nothing
constexpr TCellAlgorithm caSwitchRequestsOff = 18;        // switch requests off
constexpr TCellAlgorithm caInvitation = 19;               // invitation signal (counter), held
constexpr TCellAlgorithm caBellOff = 20;                  // long-switching bell off
constexpr TCellAlgorithm caTrainSignal = 21;              // signal cell: train button and the train lamp
constexpr TCellAlgorithm caShuntingSignal = 22;           // signal cell: shunting button and the white lamp
constexpr TCellAlgorithm caShuntingSignalWhite8 = 23;     // signal cell: shunting button, the second white lamp
constexpr TCellAlgorithm caTrainSignalWithRed = 24;       // signal cell: train button, train and red lamps
constexpr TCellAlgorithm caSwitchPower = 25;              // switch power
constexpr TCellAlgorithm caBell = 26;                     // bell
constexpr TCellAlgorithm caDieselStart = 27;              // diesel start
constexpr TCellAlgorithm caDieselStop = 28;               // diesel stop
constexpr TCellAlgorithm caStaffButton1 = 29;             // key staff button, end 1
constexpr TCellAlgorithm caStaffButton2 = 30;             // key staff button, end 2
constexpr TCellAlgorithm caAutomation1 = 31;              // automation 1
constexpr TCellAlgorithm caAutomation2 = 32;              // automation 2
constexpr TCellAlgorithm caLineReverse = 33;              // change of line direction
constexpr TCellAlgorithm caAuxButton1 = 34;               // auxiliary button 1 (assent), held
constexpr TCellAlgorithm caAuxButton2 = 35;               // auxiliary button 2 (auxiliary mode), held
constexpr TCellAlgorithm caAuxLineReverse = 36;           // auxiliary change of line direction
constexpr TCellAlgorithm caFixArrivalOdd = 37;            // arrival fixing, odd (counter)
constexpr TCellAlgorithm caFixArrivalEven = 38;           // arrival fixing, even (counter)
constexpr TCellAlgorithm caGiveAssentOdd = 39;            // give assent, odd
constexpr TCellAlgorithm caGiveAssentEven = 40;           // give assent, even
constexpr TCellAlgorithm caCancelAssentOdd = 41;          // cancel assent, odd
constexpr TCellAlgorithm caCancelAssentEven = 42;         // cancel assent, even
constexpr TCellAlgorithm caGiveArrivalOdd = 43;           // give arrival, odd
constexpr TCellAlgorithm caGiveArrivalEven = 44;          // give arrival, even
constexpr TCellAlgorithm caStaffReleaseOdd = 45;          // staff release, odd
constexpr TCellAlgorithm caStaffReleaseEven = 46;         // staff release, even
constexpr TCellAlgorithm caSettingCancel = 47;            // setting cancel
constexpr TCellAlgorithm caCrossingClosing = 48;          // crossing closing, held
constexpr TCellAlgorithm caCrossingManualClosure = 49;    // manual closure of the crossing
constexpr TCellAlgorithm caCrossingManualRelease = 50;    // release of the manual closure
// The lamps and indicators:
constexpr TCellAlgorithm caSwitchAutoReturnLamp = -1;     // the switch's auto-return lamp
constexpr TCellAlgorithm caHandOverLamp = -2;             // region handed over (blinks while taken back)
constexpr TCellAlgorithm caOddTrainTypingLamp = -3;       // an odd train route is being typed
constexpr TCellAlgorithm caOddShuntingTypingLamp = -4;    // an odd shunting route is being typed
constexpr TCellAlgorithm caEvenShuntingTypingLamp = -5;   // an even shunting route is being typed
constexpr TCellAlgorithm caEvenTrainTypingLamp = -6;      // an even train route is being typed
constexpr TCellAlgorithm caGroupCancelLamp = -7;          // group cancel
constexpr TCellAlgorithm caCancel210Lamp = -8;            // cancel timer of 210 s
constexpr TCellAlgorithm caCancel6Lamp = -9;              // cancel timer of 6 s
constexpr TCellAlgorithm caCancel60Lamp = -10;            // cancel timer of 60 s
constexpr TCellAlgorithm caSwitchRequestsOffLamp = -11;   // switch requests off
constexpr TCellAlgorithm caInvitationLamp = -12;          // the signal's invitation lamp
constexpr TCellAlgorithm caArtificialReleaseLamp = -13;   // artificial release of the post
constexpr TCellAlgorithm caBarrierLamp = -14;             // track protection of the section
constexpr TCellAlgorithm caPanelLamp1 = -15;              // the panel's lamp 1
constexpr TCellAlgorithm caPanelLamp2 = -16;              // the panel's lamp 2
constexpr TCellAlgorithm caPanelLamp3 = -17;              // the panel's lamp 3
constexpr TCellAlgorithm caPanelLamp4 = -18;              // the panel's lamp 4
constexpr TCellAlgorithm caDieselRunningLamp = -19;       // the diesel runs
constexpr TCellAlgorithm caFuelLowLamp = -20;             // the diesel's fuel is low
constexpr TCellAlgorithm caLineSignalLamp = -21;          // the line lamp of a signal
constexpr TCellAlgorithm caOccupancyLamp = -22;           // section occupancy
constexpr TCellAlgorithm caOddDirectionLamp = -23;        // line direction odd
constexpr TCellAlgorithm caOddDirectionAssentLamp = -24;  // line direction odd, blinking with an even assent
constexpr TCellAlgorithm caEvenDirectionLamp = -25;       // line direction even
constexpr TCellAlgorithm caEvenDirectionAssentLamp = -26; // line direction even, blinking with an odd assent
constexpr TCellAlgorithm caProceedLamp = -27;             // the signal shows a proceed aspect
constexpr TCellAlgorithm caGreenLamp = -28;               // the signal shows green or blinking yellow
constexpr TCellAlgorithm caAutomation1Lamp = -29;         // automation 1
constexpr TCellAlgorithm caAutomation2Lamp = -30;         // automation 2
constexpr TCellAlgorithm caEvenLineLamp = -31;            // the section's line lamp, even
constexpr TCellAlgorithm caOddLineLamp = -32;             // the section's line lamp, odd
constexpr TCellAlgorithm caLongSwitchingLamp = -33;       // a switch out of control too long
constexpr TCellAlgorithm caSwitchPowerLamp = -34;         // switch power of the post
constexpr TCellAlgorithm caOddArrivalFixedLamp = -35;     // arrival fixed, odd
constexpr TCellAlgorithm caEvenArrivalFixedLamp = -36;    // arrival fixed, even
constexpr TCellAlgorithm caOddAssentLamp = -37;           // assent, odd
constexpr TCellAlgorithm caEvenAssentLamp = -38;          // assent, even
constexpr TCellAlgorithm caOddStaffLockLamp = -39;        // staff lock with assent, odd
constexpr TCellAlgorithm caEvenStaffLockLamp = -40;       // staff lock with assent, even
constexpr TCellAlgorithm caOddTrainOnStageLamp = -41;     // train on the stage, odd
constexpr TCellAlgorithm caEvenTrainOnStageLamp = -42;    // train on the stage, even
constexpr TCellAlgorithm caOddDepartureLamp = -43;        // departure, odd
constexpr TCellAlgorithm caEvenDepartureLamp = -44;       // departure, even
constexpr TCellAlgorithm caCrossingClosedLamp = -45;      // the crossing is closed (blinks while it closes)
constexpr TCellAlgorithm caCrossingWarningLamp = -46;     // the crossing's warning lamp
constexpr TCellAlgorithm caCrossingBarrierLamp = -47;     // the crossing's obstruction signals

// A signal cell is a route button only while the game lets signals be clicked.
constexpr bool IsSignalCell(TCellAlgorithm a) { return a >= caTrainSignal && a <= caTrainSignalWithRed; }
// A switch key stays where it is turned.
constexpr bool IsSwitchKey(TCellAlgorithm a) { return a >= caSwitchKey && a <= caSwitchKeyMiddle; }
// The cells whose press clicks (the key-staff buttons do not).
constexpr bool ClicksWhenPressed(TCellAlgorithm a)
{
    return (a >= caShuntingButton && a <= caDieselStop) || (a >= caAutomation1 && a <= caCrossingManualRelease);
}
// The cells whose button picture shows the press (and a latched state).
constexpr bool ShowsPress(TCellAlgorithm a)
{
    return (a >= caShuntingButton && a <= caTrainButtonUncapped) || (a >= caAuxThrow && a <= caBellOff) ||
           (a >= caSwitchPower && a <= caDieselStop) || (a >= caAutomation1 && a <= caCrossingManualRelease);
}

// One picture layer: the block in the panel's image bank (-1 for an empty layer) and the base
// frame within it, to which the indication adds a state offset.
struct TSubBlockLayer {
    int16_t SubBlock = -1;
    int16_t Phase = -1;
};

// TPultCellFlags: how the linked sections are drawn. The low half qualifies layer 0 (Section1),
// the same bits shifted by 16 qualify layer 1 (Section2).
constexpr uint32_t pcSwitch1Plus = 1;
constexpr uint32_t pcSwitch1Minus = 2;
constexpr uint32_t pcSwitch2Plus = 4;
constexpr uint32_t pcSwitch2Minus = 8;
constexpr uint32_t pcSwitch3Plus = 16;
constexpr uint32_t pcSwitch3Minus = 32;
constexpr uint32_t pcLockedOnly = 0x40;
constexpr uint32_t pcHighlight = 0x80;
constexpr uint32_t pcCrossover1 = 0x100;
constexpr uint32_t pcCrossover2 = 0x200;

// The cap's state, held as the layer-3 phase of a button under a cap.
enum TSealPhase : int16_t {
    spOpen = 0,
    spCapClosed = 2,
    spSealed = 3,
};

// One square of the panel grid: its picture layers, the objects it is linked to, what it does when
// pressed, its hint and, under a cap, the moment the seal last changed.
class TPultCell : public TPointedObject {
public:
    static constexpr int LayerCount = 5;
    static constexpr int16_t FirstCapBlock = 70;
    static constexpr int16_t LastRegisterCapBlock = 72;
    static constexpr int16_t LastCapBlock = 78;

    // Cells come from the objects' own areas too (see ObjectArena.h): the view asks every cell on
    // every tick, and those read as the document lists them lie side by side there.
    static void* operator new(std::size_t size) { return hv::AllocateObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept { hv::FreeObject(block, size); }

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // The layer's picture block; -1 (empty) for a layer outside 0..4. Asked for every layer of
    // every cell on every tick, so the plain case is answered here.
    int16_t GetLayerBlock(int layer) const
    {
        if (layer < 0 || layer >= LayerCount)
            return -1;
        if (layer == 3 && Algorithm == caSwitchKey)
            return KeyBlock();
        return SubBlockLayers[static_cast<size_t>(layer)].SubBlock;
    }
    // Does nothing for a layer outside 0..4.
    void SetLayerPhase(int layer, int16_t value);
    const TSubBlockLayer* GetLayer(int layer) const;

    // A button under a cap, and among those the caps the seal register lists.
    bool IsCap() const;
    bool IsRegisterCap() const;

    // The cell's command, chosen by Algorithm; X is the pixel column of the press, 0..15.
    void Click(int x);
    // The frame a layer shows: its Phase plus the offset of the state it indicates; -1 draws
    // nothing. Reads the model only. An empty layer shows its Phase as it stands: -1 unless the
    // document gave one.
    int16_t GetLayerFrame(int layer) const
    {
        if (layer < 0 || layer >= LayerCount)
            return -1;
        const TSubBlockLayer& l = SubBlockLayers[static_cast<size_t>(layer)];
        if (l.SubBlock < 0)
            return l.Phase;
        const TLayerRule rule = RuleFor(Algorithm, layer);
        const TPult* pult = GetPult();
        if (!rule || !pult)
            return l.Phase;
        return static_cast<int16_t>(l.Phase + rule(*this, *pult));
    }

    std::string GetHint() const;
    std::string GetSealText() const;
    void SetSeal();

    std::array<TSubBlockLayer, LayerCount> SubBlockLayers{};
    int32_t CellHintIndex = -1;
    int16_t Section1 = -1;
    int16_t Section2 = -1;
    int16_t Signal1 = -1;
    int16_t Signal2 = -1;
    int16_t Switch = -1;
    int16_t EC = -1;
    int16_t Region = -1;
    int16_t Crossing = -1;
    TCellAlgorithm Algorithm = 0;
    TDateTime SealDateTime = 0;

private:
    // The offset a layer's indication adds to its Phase, read from the model when asked.
    using TLayerRule = int16_t (*)(const TPultCell& cell, const TPult& pult);
    // Which rule a layer follows depends on the algorithm alone, so it is chosen from a table
    // made when the program is built; a layer without a rule shows its Phase as it stands.
    static constexpr TCellAlgorithm FirstRuled = caCrossingBarrierLamp;
    static constexpr TCellAlgorithm LastRuled = caCrossingManualRelease;
    static constexpr int RuledLayers = 4;
    using TRuleTable = std::array<std::array<TLayerRule, RuledLayers>, LastRuled - FirstRuled + 1>;
    static const TRuleTable Rules;
    static TLayerRule RuleFor(TCellAlgorithm algorithm, int layer)
    {
        const unsigned row = static_cast<unsigned>(algorithm - FirstRuled);
        if (row >= Rules.size() || layer >= RuledLayers)
            return nullptr;
        return Rules[row][static_cast<size_t>(layer)];
    }

    int16_t KeyBlock() const;
};
