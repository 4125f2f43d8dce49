#pragma once

#include "TaskListUnit.h"

// The orders carried out by the staff of the trainee's own station. Each one is a small step
// machine over one panel object: the barrier kinds take the section's index from Data line 0, the
// crossing kinds the crossing's index; the diesel, seal and clock orders take nothing. A task whose data
// names no object of the panel finishes at once without a word, so its subscriber is freed.

// tkBarrierSet: the wagon maintenance point asks for a track to be fenced off and waits for the barrier.
class TBarrierSetTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkBarrierClear: the track is given back.
class TBarrierClearTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkDieselStart.
class TDieselStartTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkDieselStop.
class TDieselStopTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkDieselRefillFuel.
class TDieselRefillFuelTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkSetSeals: the fitter walks the panel's register caps and seals those he can. Data holds his
// working list: line 0 the seals still to hang, then a column and a row per cap still to visit.
class TSetSealsTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkRepairClock: the secondary clock is repaired, then wound on to the game time a minute per second.
class TRepairClockTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkCrossingBarrierOn: the crossing keeper switches the obstruction signals on.
class TCrossingBarrierOnTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkCrossingBarrierOff.
class TCrossingBarrierOffTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkCrossingCloseGate: the keeper closes the crossing and reports once it is closed.
class TCrossingCloseGateTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkCrossingOpenGate: the keeper ends his closure and reports whether the crossing opened.
class TCrossingOpenGateTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};
