#include "SessionUnit.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "SimulationFile.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "model/Spares.h"

namespace {

const char* const EndOfSimulationText =
    "Вы достигли окончания времени симуляции для данной вводной. Благодарим за использование программы "
    "Holvastrin.";

// The build a scenario was made for, as the file states it; throws ELoadError when it states none
// or no whole number.
int64_t ReadBuild(const TXmlNode& root)
{
    const std::string text = root.ReadAttributeString("Build");
    if (text.empty())
        throw ELoadError("в вводной не указан номер сборки (атрибут «Build»)");
    int64_t build = 0;
    if (!hv::ParseInteger(text, build) || build < std::numeric_limits<int32_t>::min() ||
        build > std::numeric_limits<int32_t>::max())
        throw ELoadError("номер сборки вводной «" + text + "» не является целым числом");
    return build;
}

std::string BuildMismatchText(int build, const std::string& fileBuild)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4d", build);
    return std::string("Сборка ") + buf + " пытается загрузить вводную к сборке " + fileBuild;
}

}  // namespace

TSession::TSession(ISessionHost& host) : Host(host) {}

TSession::~TSession() { Close(); }

void TSession::SetSoundManager(ISoundSink* sound) { SoundManager = sound; }

void TSession::SetClockSource(TClockSource clock) { Clock = std::move(clock); }

bool TSession::Open(const std::string& path)
{
    Path = path;
    Close();

    std::unique_ptr<TGame> game;
    std::unique_ptr<TGame> fresh;
    TMessageKind kind = TMessageKind::Error;
    std::string refusal;
    try {
        const auto document = hv::ReadScenarioFile(path);
        const TXmlNode* root = document->Root();
        try {
            if (!root || root->Name() != "Game") {
                // A document of another kind is told as such by the game's reader, not as a
                // missing build.
                TGame::FromDocument(*document);
            } else if (ReadBuild(*root) != hv::GetBuildNumber()) {
                kind = TMessageKind::Warning;
                refusal = BuildMismatchText(hv::GetBuildNumber(), root->ReadAttributeString("Build"));
            } else {
                // The sound and the clock come first: reading a panel may already ring its alarm.
                fresh = std::make_unique<TGame>();
                fresh->SetSoundManager(SoundManager);
                fresh->SetClockSource(Clock);
                fresh->LoadFromXml(*root);
                game = std::move(fresh);
            }
        } catch (const ELoadError& e) {
            throw ELoadError(path + ": " + e.what());
        }
    } catch (const ELoadError& e) {
        refusal = e.what();
    } catch (const std::exception& e) {
        // Whatever else stopped the read (memory, a limit of the library): the file is refused.
        refusal = path + ": " + e.what();
    }
    if (!game) {
        // A game that failed half way may have rung an alarm it read; no other game is open.
        if (fresh) {
            fresh->Sound().StopAll();
            fresh.reset();
        }
        Host.ShowMessage(kind, refusal);
        return false;
    }

    GameObject = std::move(game);
    Running = false;
    HourSignalDone = false;
    EndMessageShown = false;
    Host.SimulationOpened(*GameObject);
    if (GameObject)
        Host.TimeShown(TimeText());
    return IsOpen();
}

void TSession::Close()
{
    if (!GameObject)
        return;
    SetRunningState(false);
    GameObject->Sound().StopAll();
    Host.SimulationClosing(*GameObject);
    GameObject.reset();
    Host.SimulationClosed();
}

bool TSession::Save()
{
    if (!GameObject)
        return false;
    try {
        hv::WriteScenarioFile(*GameObject->ToDocument(), Path);
        return true;
    } catch (const std::exception& e) {
        Host.ShowMessage(TMessageKind::Error, std::string("Симуляция не сохранена: ") + e.what());
        return false;
    }
}

bool TSession::Exit()
{
    if (GameObject && GameObject->AutoSaveOnExit && !Save())
        return false;
    Close();
    return true;
}

void TSession::SetRunningState(bool running)
{
    Running = running;
    if (GameObject)
        GameObject->SetRunning(running);
    Host.RunningChanged(running);
}

bool TSession::TimeClick()
{
    if (!GameObject || GameObject->IsOver())
        return false;
    SetRunningState(!Running);
    return true;
}

void TSession::Start()
{
    if (!Running)
        TimeClick();
}

void TSession::Pause()
{
    if (Running)
        SetRunningState(false);
}

void TSession::HourSignal()
{
    const hv::TDecodedDateTime now = hv::DecodeDateTime(GameObject->CurrentDateTime);
    if (GameObject->HourBeeps && !HourSignalDone && now.Minute == 59 && now.Second == 55) {
        HourSignalDone = true;
        GameObject->Sound().Play(HourSignalSound);
    }
    if (HourSignalDone && now.Second == 0)
        HourSignalDone = false;
}

void TSession::MainTick(bool applicationActive)
{
    TGame* const game = GameObject.get();
    if (!game || !Running)
        return;
    if (game->ActiveOnly && !applicationActive)
        return;
    // A host may close the simulation from inside a call; the tick then ends there.
    const auto stillOpen = [&] { return GameObject.get() == game; };

    game->Tick();
    Host.TimeShown(TimeText());
    if (!stillOpen())
        return;
    HourSignal();
    if (game->Pult().HasAnyFlag(pfBlinkChanged)) {
        Host.BlinkChanged();
        if (!stillOpen())
            return;
    }
    Host.CellsRefreshed();
    if (!stillOpen())
        return;
    if (game->Pult().CheckAutoPause()) {
        if (applicationActive)
            Host.Beep();
        if (!stillOpen())
            return;
        TimeClick();
    }
    if (game->IsOver()) {
        // The clock stops before the message, which may let further ticks run while it shows.
        SetRunningState(false);
        if (stillOpen() && !EndMessageShown) {
            EndMessageShown = true;
            Host.ShowMessage(TMessageKind::Warning, EndOfSimulationText);
        }
    }
}

std::string TSession::TimeText() const { return GameObject ? hv::FormatClockText(GameObject->CurrentDateTime) : ""; }

uint32_t TSession::ClockColor(bool applicationActive) const
{
    if (!applicationActive)
        return ClockInactiveColor;
    return Running ? ClockRunningColor : ClockPausedColor;
}

namespace {

// A held press ends before anything else the pointer does: over the held cell that is its
// release, elsewhere the pointer left the held cell, which releases it as well.
void EndHeldPress(TPult& pult)
{
    if (pult.PressedCell != NoCell)
        pult.CellMouseUp(pult.PressedCell.X, pult.PressedCell.Y);
}

bool IsPressedCell(const TPult& pult, int col, int row)
{
    return pult.PressedCell != NoCell && pult.PressedCell.X == col && pult.PressedCell.Y == row;
}

}  // namespace

void TSession::PressCell(int col, int row, int x)
{
    if (!GameObject)
        return;
    TPult& pult = GameObject->Pult();
    EndHeldPress(pult);
    if (Running && pult.GetCell(col, row))
        pult.CellMouseDown(col, row, x);
}

void TSession::ReleaseCell(int col, int row)
{
    if (!GameObject)
        return;
    TPult& pult = GameObject->Pult();
    if (IsPressedCell(pult, col, row))
        pult.CellMouseUp(col, row);
}

void TSession::RightPressCell(int col, int row)
{
    if (!GameObject)
        return;
    TPult& pult = GameObject->Pult();
    if (pult.PressedCell != NoCell) {
        // With the left button still down this is no plain right press, and it is ignored; only
        // the pointer's move to another cell releases the held one.
        if (!IsPressedCell(pult, col, row))
            EndHeldPress(pult);
        return;
    }
    if (Running && pult.GetCell(col, row))
        pult.CellRightClick(col, row);
}

void TSession::LeaveCell(int col, int row) { ReleaseCell(col, row); }

TTask* TSession::GiveOrder(TTaskIdent ident, const TStringList& data)
{
    if (!MayGiveOrder()) {
        Host.Beep();
        return nullptr;
    }
    return ::GiveOrder(*GameObject, ident, data);
}

namespace hv {

std::string FormatClockText(TDateTime moment)
{
    static const char* const DayNames[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    static const char* const MonthNames[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                               "июл", "авг", "сен", "окт", "ноя", "дек"};
    const TDecodedDateTime t = DecodeDateTime(moment);
    // Day 0 (30 December 1899) was a Saturday; the day is the decoded one, rounding included.
    const double day = std::floor(EncodeDateTime(t.Year, t.Month, t.Day));
    const int weekday = static_cast<int>(std::fmod(std::fmod(day + 6, 7) + 7, 7));
    const int month = t.Month >= 1 && t.Month <= 12 ? t.Month - 1 : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %.2d %s %.2d:%.2d:%.2d", DayNames[weekday], t.Day, MonthNames[month], t.Hour,
                  t.Minute, t.Second);
    return buf;
}

}  // namespace hv
