#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Banner.h"
#include "Clock.h"
#include "Constants.h"
#include "Crossing.h"
#include "Diesel.h"
#include "EC.h"
#include "Logic.h"
#include "PultCell.h"
#include "Section.h"
#include "Signal.h"
#include "Switch.h"

// TPultFlags, the bits of the panel's Flags.
constexpr uint32_t pfLamp1 = 1;
constexpr uint32_t pfLamp2 = 2;
constexpr uint32_t pfLamp3 = 4;
constexpr uint32_t pfLamp4 = 8;
constexpr uint32_t pfBell = 16;               // bell button on: the bell loops
constexpr uint32_t pfBellOff = 64;            // long-switching bell-off button latched
constexpr uint32_t pfLongSwitching = 128;     // a switch has been out of control too long
constexpr uint32_t pfBlinkPhase = 512;        // every blinking lamp is lit while set
constexpr uint32_t pfBlinkChanged = 1024;     // the phase changed since the devices window refreshed

// An insulated-joint symbol: it belongs to cell (X, Y) and lies (Dx, Dy) pixels from its corner.
struct TPultJoint {
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Dx = 0;
    int16_t Dy = 0;
    bool Oversized = false;   // inside the fouling point
};

// A text in the pixel font, placed like a joint.
struct TPultLabel {
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Dx = 0;
    int16_t Dy = 0;
    std::string LabelText;
};

// The control panel: the grid of cells and the owner of every interlocking object.
class TPult : public TFlaggedObject {
public:
    // A scenario's grid may not be larger than this in either direction.
    static constexpr int MaxGridSize = 1024;

    // A panel belongs to one game for its whole life; it becomes that game's panel (and the newest
    // panel of the process) until it is destroyed.
    explicit TPult(TGameContext& game);
    ~TPult() override;
    TGameContext& GetGame() const { return Game; }

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // One tick: the blink phase, every object's step, then the long-switching alarm.
    void Step();
    void AdvanceBlinkPhase();

    void UpdateBell();
    void UpdateSwitchingAlarm();

    // The panel view's input. A left press (X: the pixel column 0..15 inside the cell) that
    // passes the caps, seals and the signal-cell option becomes the cell's command; a right
    // press works caps and seals; the end of a press ends the held buttons. A position without a
    // cell takes no press.
    void CellMouseDown(int col, int row, int x);
    void CellRightClick(int col, int row);
    void CellMouseUp(int col, int row);
    // True when the simulation should pause for lack of panel actions; the next pause then waits
    // for another full interval.
    bool CheckAutoPause();

    // The grid: shrinking frees the cells that fall away, growing adds empty places.
    uint16_t GetWidth() const { return Width; }
    uint16_t GetHeight() const { return Height; }
    void SetWidth(uint16_t newWidth);
    void SetHeight(uint16_t newHeight);
    // Outside the grid there is no cell, and a cell put there is dropped.
    TPultCell* GetCell(int col, int row) const
    {
        if (col < 0 || row < 0 || col >= Width || row >= Height)
            return nullptr;
        return Cells[CellIndex(col, row)].get();
    }
    void SetCell(int col, int row, std::unique_ptr<TPultCell> cell);

    // Accessors check their index: -1 or out of range gives nullptr, which every caller treats as
    // "none"; a setter out of range does nothing.
    TSection* GetSection(int index) const { return At(Sections, index); }
    TSignal* GetSignal(int index) const { return At(Signals, index); }
    TSwitch* GetSwitch(int index) const { return At(Switches, index); }
    TEC* GetEC(int index) const { return At(ECs, index); }
    TCrossing* GetCrossing(int index) const { return At(Crossings, index); }
    TBanner* GetBanner(int index) const { return At(Banners, index); }
    const TPultJoint* GetJoint(int index) const { return At(Joints, index); }
    const TPultLabel* GetLabel(int index) const { return At(Labels, index); }
    int16_t GetSectionCount() const { return Count(Sections); }
    int16_t GetSignalCount() const { return Count(Signals); }
    int16_t GetSwitchCount() const { return Count(Switches); }
    int16_t GetECCount() const { return Count(ECs); }
    int16_t GetCrossingCount() const { return Count(Crossings); }
    int16_t GetBannerCount() const { return Count(Banners); }
    int16_t GetJointCount() const { return Count(Joints); }
    int16_t GetLabelCount() const { return Count(Labels); }

    // The object becomes this panel's.
    void SetSection(int index, std::unique_ptr<TSection> object) { PutOwned(Sections, index, std::move(object)); }
    void SetSignal(int index, std::unique_ptr<TSignal> object) { PutOwned(Signals, index, std::move(object)); }
    void SetSwitch(int index, std::unique_ptr<TSwitch> object) { PutOwned(Switches, index, std::move(object)); }
    void SetEC(int index, std::unique_ptr<TEC> object) { PutOwned(ECs, index, std::move(object)); }
    void SetCrossing(int index, std::unique_ptr<TCrossing> object) { PutOwned(Crossings, index, std::move(object)); }
    void SetBanner(int index, std::unique_ptr<TBanner> object) { PutOwned(Banners, index, std::move(object)); }
    void SetJoint(int index, const TPultJoint& joint) { Put(Joints, index, joint); }
    void SetLabel(int index, const TPultLabel& label) { Put(Labels, index, label); }
    // New places are empty; places that fall away are freed.
    void SetSectionCount(int count) { Resize(Sections, count); }
    void SetSignalCount(int count) { Resize(Signals, count); }
    void SetSwitchCount(int count) { Resize(Switches, count); }
    void SetECCount(int count) { Resize(ECs, count); }
    void SetCrossingCount(int count) { Resize(Crossings, count); }
    void SetBannerCount(int count) { Resize(Banners, count); }
    void SetJointCount(int count) { Resize(Joints, count); }
    void SetLabelCount(int count) { Resize(Labels, count); }

    // The first object with exactly this name (letter case counts), nullptr when none.
    TSection* FindSection(std::string_view name) const { return FindByName(Sections, name); }
    TSignal* FindSignal(std::string_view name) const { return FindByName(Signals, name); }
    TSwitch* FindSwitch(std::string_view name) const { return FindByName(Switches, name); }

    // Reverse links, so that an event costs what it touches rather than a search of the panel: built
    // from the lists when first asked after they changed (a load, a setter, a count), in list order.
    // The signals whose approach section (SectionFrom) is the section with this identifier.
    const std::vector<TSignal*>& SignalsFrom(int16_t section) const;
    // The oversized joints on the section with this identifier, with their switches: for each
    // switch in list order its plus joint, then its minus joint.
    struct TJointLink {
        TSwitch* Switch;
        TOversizedJoint* Joint;
    };
    const std::vector<TJointLink>& JointsOn(int16_t section) const;
    // For a change the lists do not show: an object read again in place, or a signal's approach
    // or a switch's joint changed after loading.
    void InvalidateLinks() { Links.Valid = false; }

    // The first banner in list order under the pixel (X, Y); it is marked as grabbed.
    TBanner* BannerAt(int x, int y);

    TDiesel& GetDiesel() const { return *Diesel; }
    TClock& GetClock() const { return *Clock; }

    int32_t FrameCounter = 0;
    int16_t OccupiedColor = 0;   // frame offsets of the track pictures, not screen colours
    int16_t InRouteColor = 0;
    int16_t FreeColor = 0;
    int16_t SwitchingCount = 0;
    TDateTime SwitchingTime = 0;     // when SwitchingCount last rose from 0; 0 while none is out
    TDateTime LastActionTime = 0;    // not saved
    TSmallPoint PressedCell = NoCell;
    bool ReleaseClickPending = false;   // not saved

    // Seconds.
    uint16_t Interval5Sec = 0;
    uint16_t Interval6Sec = 0;
    uint16_t Interval15Sec = 0;
    uint16_t Interval60Sec = 0;
    uint16_t Interval210Sec = 0;

    bool Pause6sec = false;
    bool SectionHighLighting = false;
    bool LongTrainRoutes = false;
    bool LongShuntingRoutes = false;
    bool RoutePreSetting = false;
    bool FlashingRouteSetting = false;
    bool Approach2Off = false;
    bool AutoReturnInterval15 = false;
    bool UnusedTrainRouteUnlock = false;
    bool AutoBlockAutoReverse = false;
    bool NonZRFlashing = false;
    bool ShowSwitches = false;
    bool AutomationReOpen = false;
    bool CrossingApproachFromTrack = false;

private:
    template <class T>
    static T* At(const std::vector<std::unique_ptr<T>>& list, int index)
    {
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
    }
    template <class T>
    static const T* At(const std::vector<T>& list, int index)
    {
        return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
    }
    template <class List>
    static int16_t Count(const List& list)
    {
        return static_cast<int16_t>(list.size());
    }
    template <class T, class V>
    static void Put(std::vector<T>& list, int index, V&& value)
    {
        if (index >= 0 && static_cast<size_t>(index) < list.size())
            list[static_cast<size_t>(index)] = std::forward<V>(value);
    }
    template <class T>
    void PutOwned(std::vector<std::unique_ptr<T>>& list, int index, std::unique_ptr<T> object)
    {
        if (object && index >= 0 && static_cast<size_t>(index) < list.size())
            object->SetPult(this);
        Put(list, index, std::move(object));
        InvalidateLinks();
    }
    template <class T>
    void Resize(std::vector<T>& list, int count)
    {
        list.resize(count > 0 ? static_cast<size_t>(count) : 0);
        InvalidateLinks();
    }
    void BuildLinks() const;
    template <class T>
    static T* FindByName(const std::vector<std::unique_ptr<T>>& list, std::string_view name)
    {
        for (const auto& object : list)
            if (object && object->Name == name)
                return object.get();
        return nullptr;
    }

    TGameContext& Game;
    size_t CellIndex(int col, int row) const { return static_cast<size_t>(col) * Height + static_cast<size_t>(row); }
    void Regrid(uint16_t newWidth, uint16_t newHeight);

    // Column by column, every column Height places from its top row down.
    std::vector<std::unique_ptr<TPultCell>> Cells;
    uint16_t Width = 0;
    uint16_t Height = 0;
    std::vector<std::unique_ptr<TSection>> Sections;
    std::vector<std::unique_ptr<TSignal>> Signals;
    std::vector<std::unique_ptr<TSwitch>> Switches;
    std::vector<std::unique_ptr<TEC>> ECs;
    std::vector<std::unique_ptr<TCrossing>> Crossings;
    std::unique_ptr<TDiesel> Diesel;
    std::unique_ptr<TClock> Clock;
    std::vector<TPultJoint> Joints;
    std::vector<TPultLabel> Labels;
    std::vector<std::unique_ptr<TBanner>> Banners;

    struct TLinks {
        bool Valid = false;
        std::unordered_map<int16_t, std::vector<TSignal*>> SignalsFrom;
        std::unordered_map<int16_t, std::vector<TJointLink>> Joints;
    };
    mutable TLinks Links;
};

// The newest live panel, for the windows; nullptr while none exists. The model itself reaches its
// own panel through each object.
TPult* Pult();
