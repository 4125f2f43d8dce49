#pragma once

#include "Logic.h"
#include "core/DateTime.h"

// The standby diesel generator. No flag bits are defined for it.
class TDiesel : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;
    // Completes a pending start, then stops the diesel when its fuel has run out.
    void Step();
    void Start();
    void Stop();
    void CompleteStart();
    void Refuel();
    bool IsFuelLow() const;

    double FuelCapacity = 0;       // days of running on a full tank
    double FuelLimit = 0;          // days of running left below which the fuel is low
    // Stopped: the days of running left. Running: the game moment the fuel runs out.
    double FuelLifeTime = 0;
    TDateTime StartingTime = 0;    // moment a requested start completes, 0 when none is pending
    bool Started = false;
};
