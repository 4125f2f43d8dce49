#pragma once

#include <memory>
#include <vector>

#include "Banner.h"
#include "Clock.h"
#include "Crossing.h"
#include "Diesel.h"
#include "EC.h"
#include "Logic.h"
#include "PultCell.h"
#include "Section.h"
#include "Signal.h"
#include "Switch.h"

// The control panel: the grid of cells and the owner of every interlocking object.
class TPult : public TFlaggedObject {
public:
    TPult();
    ~TPult() override;

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    void Step();

    // Accessors check their index: -1 or out of range gives nullptr, which every caller treats as
    // "none".
    TSection* GetSection(int index) const { return At(Sections, index); }
    TSignal* GetSignal(int index) const { return At(Signals, index); }
    TSwitch* GetSwitch(int index) const { return At(Switches, index); }
    TEC* GetEC(int index) const { return At(ECs, index); }
    TCrossing* GetCrossing(int index) const { return At(Crossings, index); }
    TBanner* GetBanner(int index) const { return At(Banners, index); }
    int16_t GetSectionCount() const { return Count(Sections); }
    int16_t GetSignalCount() const { return Count(Signals); }
    int16_t GetSwitchCount() const { return Count(Switches); }
    int16_t GetECCount() const { return Count(ECs); }
    int16_t GetCrossingCount() const { return Count(Crossings); }
    int16_t GetBannerCount() const { return Count(Banners); }

    TDiesel& GetDiesel() const { return *Diesel; }
    TClock& GetClock() const { return *Clock; }

private:
    template <class T>
    static T* At(const std::vector<std::unique_ptr<T>>& list, int index)
    {
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
    }
    template <class T>
    static int16_t Count(const std::vector<std::unique_ptr<T>>& list)
    {
        return static_cast<int16_t>(list.size());
    }

    std::vector<std::unique_ptr<TSection>> Sections;
    std::vector<std::unique_ptr<TSignal>> Signals;
    std::vector<std::unique_ptr<TSwitch>> Switches;
    std::vector<std::unique_ptr<TEC>> ECs;
    std::vector<std::unique_ptr<TCrossing>> Crossings;
    std::vector<std::unique_ptr<TBanner>> Banners;
    std::unique_ptr<TDiesel> Diesel;
    std::unique_ptr<TClock> Clock;
};

// The panel of the open game; nullptr while none exists.
TPult* Pult();
