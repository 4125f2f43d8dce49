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

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // The layer's picture block; -1 (empty) for a layer outside 0..4.
    int16_t GetLayerBlock(int layer) const;
    // Does nothing for a layer outside 0..4.
    void SetLayerPhase(int layer, int16_t value);
    const TSubBlockLayer* GetLayer(int layer) const;

    // A button under a cap, and among those the caps the seal register lists.
    bool IsCap() const;
    bool IsRegisterCap() const;

    // The cell's command, chosen by Algorithm; X is the pixel column of the press, 0..15.
    void Click(int x);
    // The frame a layer shows: its Phase plus the offset of the state it indicates; -1 draws
    // nothing. Reads the model only.
    int16_t GetLayerFrame(int layer) const;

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
    // The region of the cell's post, nullptr when either link names nothing.
    TRegion* GetLinkedRegion(const TPult& pult) const;
    int16_t TrackOffset(const TPult& pult, int layer) const;
    int16_t LampOffset(const TPult& pult) const;
    int16_t ButtonOffset(const TPult& pult) const;
    bool IsLatchedOn(const TPult& pult) const;
};
