#include "StationTasks.h"

#include <algorithm>
#include <limits>
#include <string>

#include "GameUnit.h"
#include "model/PultUnit.h"

namespace {

// The panel object the order names, read afresh at every step; nullptr when there is none.
TSection* OrderedSection(const TTask& task)
{
    return task.GetGame().Pult().GetSection(task.GetDataIndex(0));
}

TCrossing* OrderedCrossing(const TTask& task)
{
    return task.GetGame().Pult().GetCrossing(task.GetDataIndex(0));
}

// The post of the duty officer at the panel, who is worker 0.
std::string OfficerPost(const TGame& game)
{
    const TWorker* officer = game.GetWorker(0);
    return officer ? officer->Post : std::string();
}

constexpr int32_t NoAttempts = -1;

}  // namespace

// --- track barrier ---

bool TBarrierSetTask::Execute()
{
    TSection* section = OrderedSection(*this);
    if (!section)
        return true;
    switch (Step) {
    case 0:
        if (!section->RequestBarrier()) {
            Say("Путь " + section->Name + " уже ограждён!");
            return true;
        }
        SetStep(1, 3, 7, NoAttempts);
        return false;
    case 1:
        // Checked on every tick: the operator waits for the officer to switch the barrier on, or
        // for the request to be withdrawn. A barrier that is on is reported as such even when its
        // request flag is gone, so he never says both.
        if (section->HasAnyFlag(sfBarrierOn)) {
            Say("Путь " + section->Name + " ограждён.");
            return true;
        }
        if (!section->HasAnyFlag(sfBarrierRequested)) {
            Say("Путь " + section->Name + " не ограждён!");
            return true;
        }
        return false;
    default:
        return true;
    }
}

bool TBarrierClearTask::Execute()
{
    TSection* section = OrderedSection(*this);
    if (!section)
        return true;
    switch (Step) {
    case 0:
        if (section->ClearBarrier()) {
            SetStep(1, 1, 3, NoAttempts);
            return false;
        }
        Say("Путь " + section->Name + " не был ограждён!");
        return true;
    case 1:
        Say("Ограждение с пути " + section->Name + " снято.");
        return true;
    default:
        return true;
    }
}

// --- diesel generator ---

bool TDieselStartTask::Execute()
{
    TPult* pult = &GetGame().Pult();
    if (!pult)
        return true;
    TDiesel& diesel = pult->GetDiesel();
    switch (Step) {
    case 0:
        if (diesel.Started) {
            Say("Двигатель ДГА (резервной электростанции) уже запущен.");
            return true;
        }
        // A start already under way is left to complete; the report comes by Started alone.
        diesel.Start();
        SetStep(1, 9, 9, NoAttempts);
        return false;
    case 1:
        Say(diesel.Started ? "Двигатель ДГА (резервной электростанции) запущен."
                           : "Двигатель ДГА (резервной электростанции) не запущен.");
        return true;
    default:
        return true;
    }
}

bool TDieselStopTask::Execute()
{
    TPult* pult = &GetGame().Pult();
    if (!pult)
        return true;
    TDiesel& diesel = pult->GetDiesel();
    switch (Step) {
    case 0:
        if (diesel.Started) {
            diesel.Stop();
            SetStep(1, 2, 4, NoAttempts);
            return false;
        }
        Say("Двигатель ДГА (резервной электростанции) не был запущен.");
        return true;
    case 1:
        Say("Двигатель ДГА (резервной электростанции) остановлен.");
        return true;
    default:
        return true;
    }
}

bool TDieselRefillFuelTask::Execute()
{
    TPult* pult = &GetGame().Pult();
    if (!pult)
        return true;
    TDiesel& diesel = pult->GetDiesel();
    switch (Step) {
    case 0:
        if (diesel.IsFuelLow()) {
            diesel.Refuel();
            SetStep(1, 2, 4, NoAttempts);
            return false;
        }
        Say("Топливный бак ДГА (резервной электростанции) полон.");
        return true;
    case 1:
        Say("Запас топливна в баке ДГА (резервной электростанции) пополнен до максимума.");
        return true;
    default:
        return true;
    }
}

// --- seals ---

bool TSetSealsTask::Execute()
{
    TPult* pult = &GetGame().Pult();
    if (!pult)
        return true;
    switch (Step) {
    case 0: {
        // The working list is built here alone, whatever an order may have put into Data.
        Data.clear();
        Data.emplace_back();
        for (int row = 0; row < pult->GetHeight(); ++row)
            for (int col = 0; col < pult->GetWidth(); ++col) {
                const TPultCell* cell = pult->GetCell(col, row);
                if (cell && cell->IsRegisterCap() && cell->GetLayerFrame(3) < spSealed) {
                    Data.push_back(std::to_string(cell->X));
                    Data.push_back(std::to_string(cell->Y));
                }
            }
        const size_t missing = (Data.size() - 1) / 2;
        if (missing == 0) {
            Say("Все пломбы на пульте находятся на своих местах.");
            return true;
        }
        Data[0] = std::to_string(missing);
        Say("Всего отсутствует пломб: " + Data[0] + ". Приступаю к их навешиванию");
        SetStep(1, 15, 20, NoAttempts);
        return false;
    }
    case 1: {
        if (Data.empty())
            Data.emplace_back("0");
        const int col = GetDataIndex(1);
        const int row = GetDataIndex(2);
        Data.erase(Data.begin() + 1, Data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(3, Data.size())));
        // The cap is looked at as it is now: a button held down, or sealed by someone meanwhile,
        // is passed over and stays counted. Only a register cap takes a seal, whatever a saved
        // list may name.
        TPultCell* cell = pult->GetCell(col, row);
        const int16_t frame = cell && cell->IsRegisterCap() ? cell->GetLayerFrame(3) : -1;
        const bool hung = frame == spOpen || frame == spCapClosed;
        if (hung) {
            cell->SetSeal();
            Data[0] = std::to_string(std::max(GetDataIndex(0), 1) - 1);
        }
        if (Data.size() <= 1)
            SetStep(2, 5, 8, NoAttempts);
        else if (hung)
            SetStep(1, 15, 20, NoAttempts);
        else
            SetStep(1, 4, 6, NoAttempts);
        return false;
    }
    case 2: {
        const int left = GetDataIndex(0);
        Say(left > 0 ? "Опломбирование кнопок на пульте закончено. По причине использования в настоящий момент не "
                       "опломбировано кнопок: " + std::to_string(left) + "."
                     : "Опломбирование кнопок на пульте закончено.");
        return true;
    }
    default:
        return true;
    }
}

// --- secondary clock ---

bool TRepairClockTask::Execute()
{
    TPult* pult = &GetGame().Pult();
    if (!pult)
        return true;
    TClock& clock = pult->GetClock();
    switch (Step) {
    case 0:
        // A clock right at the first look is left as it is, even one marked broken.
        if (clock.ShowsGameTime()) {
            Say("Вторичные часы показывают точное время.");
            return true;
        }
        Say("Приступаю к ремонту вторичных часов.");
        clock.IncludeFlags(ckRepairing);
        SetStep(1, 350, 580, NoAttempts);
        return false;
    case 1:
        Say("Вторичные часы отремонтированы. Выставляю точное время.");
        clock.ExcludeFlags(ckRepairing);
        SetStep(2, 10, 15, NoAttempts);
        return false;
    case 2:
        // The clock stays broken while it is wound, so that its own step does not move it too.
        clock.AdvanceMinute();
        if (clock.ShowsGameTime()) {
            clock.ExcludeFlags(ckBroken);
            SetStep(3, 2, 5, NoAttempts);
        } else {
            SetStep(2, 1, 1, NoAttempts);
        }
        return false;
    case 3:
        Say("Вторичные часы исправны и показывают точное время.");
        return true;
    default:
        return true;
    }
}

// --- level crossing ---

bool TCrossingBarrierOnTask::Execute()
{
    TCrossing* crossing = OrderedCrossing(*this);
    if (!crossing)
        return true;
    switch (Step) {
    case 0:
        if (crossing->HasAnyFlag(crBarrierOn)) {
            Say("Заградительная сигнализация на переезде " + crossing->Name + " уже включена.");
            return true;
        }
        crossing->BarrierOn();
        SetStep(1, 2, 4, NoAttempts);
        return false;
    case 1:
        Say("Заградительная сигнализация на переезде " + crossing->Name + " включена.");
        return true;
    default:
        return true;
    }
}

bool TCrossingBarrierOffTask::Execute()
{
    TCrossing* crossing = OrderedCrossing(*this);
    if (!crossing)
        return true;
    switch (Step) {
    case 0:
        if (crossing->HasAnyFlag(crBarrierOn)) {
            crossing->BarrierOff();
            SetStep(1, 2, 4, NoAttempts);
            return false;
        }
        Say("Заградительная сигнализация на переезде " + crossing->Name + " не была включена.");
        return true;
    case 1:
        Say("Заградительная сигнализация на переезде " + crossing->Name + " выключена.");
        return true;
    default:
        return true;
    }
}

bool TCrossingCloseGateTask::Execute()
{
    TCrossing* crossing = OrderedCrossing(*this);
    if (!crossing)
        return true;
    switch (Step) {
    case 0:
        crossing->Close(crClosedByKeeper);
        SetStep(1, 4, 4, 14);
        return false;
    case 1:
        // The keeper's closure always closes the crossing once its closing delay has run, so the
        // keeper waits for that however long it is; the attempts only count his looks, and a count
        // already at its least (a saved file may hold any) is not lowered past it.
        if (AttemptCounter > std::numeric_limits<int32_t>::min())
            DecAttempt();
        if (crossing->HasAnyFlag(crClosed)) {
            Say("Переезд " + crossing->Name + " для движения автотранспорта закрыт.");
            return true;
        }
        return false;
    default:
        return true;
    }
}

bool TCrossingOpenGateTask::Execute()
{
    TCrossing* crossing = OrderedCrossing(*this);
    if (!crossing)
        return true;
    switch (Step) {
    case 0:
        crossing->ClearKeeperClosure(false);
        SetStep(1, 5, 7, NoAttempts);
        return false;
    case 1:
        if (crossing->HasAnyFlag(crClosed)) {
            // Held for another reason than the officer's latch or an approach: nothing to say.
            if (crossing->HasAnyFlag(crClosedByOfficer))
                Say(OfficerPost(GetGame()) + ", переезд " + crossing->Name + " остаётся замкнутым Вами.");
            else if (crossing->ApproachCount() > 0)
                Say("Переезд " + crossing->Name + " остаётся замкнутым участком приближения.");
        } else {
            Say("Переезд " + crossing->Name + " для движения автотранспорта открыт.");
        }
        return true;
    default:
        return true;
    }
}
