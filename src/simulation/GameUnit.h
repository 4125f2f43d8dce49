#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AbonentsUnit.h"
#include "TaskListUnit.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "core/Sinks.h"
#include "model/GameContext.h"
#include "model/PultUnit.h"
#include "model/ServicePointsUnit.h"
#include "model/TimeTableUnit.h"
#include "model/TrackLayoutUnit.h"

// One member of the scenario's staff; worker 0 is the trainee on duty at the panel.
class TWorker {
public:
    void LoadFromXml(const TXmlNode& node);
    void SaveToXml(TXmlNode& node) const;

    std::string GetFullName() const;    // "Surname FirstName LastName"
    std::string GetShortName() const;   // "Surname F.L."
    std::string GetStaffLine() const;   // short name, a tab, the post
    std::string GetSignature() const;   // the post and the short name: the heading of chat lines

    std::string Surname;
    std::string FirstName;
    std::string LastName;   // patronymic
    std::string Post;
    uint32_t TextColor = 0;
    double ErrorPossibility = 0;   // carried in the file; nothing reads it
};

// The wall clock the game clock follows, in days; a monotonic clock by default.
using TClockSource = std::function<TDateTime()>;

// The open simulation: the scenario's identity, the clock and options (in the context), the staff,
// the service points, the notebook, and the panel, track layout, tasks, telephone and timetable it
// owns. Everything it owns reaches it (and its panel) directly; the newest game is also reachable
// through OpenGame() while it exists, for the windows.
class TGame : public TGameContext {
public:
    // A clock tick never moves game time on by more than this (after a stall or a pause).
    static constexpr TDateTime MaxTickStep = 0.2 / hv::SecondsPerDay;

    TGame();
    ~TGame() override;

    // A new game read from a document whose root is "Game". A load never half-succeeds: on any
    // error the new game is gone and ELoadError tells what and where.
    static std::unique_ptr<TGame> FromDocument(const TNativeXml& document);
    // A new document with the "Game" root, as the program's own save writes it.
    std::unique_ptr<TNativeXml> ToDocument();

    // Meant for a freshly made game: an error leaves it half read, to be thrown away.
    void LoadFromXml(const TXmlNode& node);
    // Takes the chat as the selector shows it into the telephone first, so the saved chat is the
    // one on screen; otherwise the game is left unchanged.
    void SaveToXml(TXmlNode& node);

    // Game time follows the clock source by the time since the previous tick, capped at
    // MaxTickStep; then the panel steps and the tasks run.
    void Tick();
    void SetRunning(bool running);
    bool IsOver() const { return CurrentDateTime > StopDateTime; }
    bool HasStarted() const { return CurrentDateTime != StartDateTime; }

    // The eight-digit number that opens the administrator mode; it depends only on Build, Name and
    // Version. Negative for the one digest sum that has no absolute value, so no entry matches.
    int32_t GetAdminNumber() const;

    // Accessors check their index: -1 or out of range gives nullptr. A count grows the array with
    // fresh items; a null item or an index outside is ignored.
    int GetServicePointCount() const { return static_cast<int>(ServicePoints.size()); }
    TServicePoint* GetServicePoint(int index) const;
    void SetServicePointCount(int count);
    void SetServicePoint(int index, std::unique_ptr<TServicePoint> item);
    int GetWorkerCount() const { return static_cast<int>(Workers.size()); }
    TWorker* GetWorker(int index) const;
    void SetWorkerCount(int count);
    void SetWorker(int index, std::unique_ptr<TWorker> item);
    // The first worker whose full name is exactly Text (byte for byte); -1 when none.
    int32_t FindWorker(const std::string& text) const;

    TPult& Pult() const { return *PultObject; }
    TTrackLayout& TrackLayout() const { return *TrackLayoutObject; }
    TTaskList& Tasks() const { return *TaskListObject; }
    TTelephone& Telephone() const { return *TelephoneObject; }
    TTimeTable& TimeTable() const { return *TimeTableObject; }

    // The selector's chat; a silent one until the windows (or a test) install theirs.
    ITelephoneSink& TelephoneSink() const { return *TelephoneSinkObject; }
    void SetTelephoneSink(ITelephoneSink* sink);
    // Null restores the monotonic clock.
    void SetClockSource(TClockSource source);
    // The game's own random source is seeded from the system when the game is made.
    void SeedRandom(uint64_t seed) { GameRandom.Seed(seed); }

    std::string Build;   // kept as text, written back unchanged
    std::string Name;
    std::string Version;
    TDateTime LastRealTime = 0;   // clock-source moment of the previous tick; 0 while stopped
    std::string NotebookText;

private:
    void LoadServicePoints(const TXmlNode& node);
    // The service points' tracks are sections of this game's panel.
    void AdoptServicePoints();
    void LoadWorkers(const TXmlNode& node);

    std::unique_ptr<TPult> PultObject;
    std::unique_ptr<TTrackLayout> TrackLayoutObject;
    std::unique_ptr<TTaskList> TaskListObject;
    std::unique_ptr<TTelephone> TelephoneObject;
    std::unique_ptr<TTimeTable> TimeTableObject;
    std::vector<std::unique_ptr<TServicePoint>> ServicePoints;
    std::vector<std::unique_ptr<TWorker>> Workers;

    TClockSource Clock;
    ITelephoneSink* TelephoneSinkObject;
    hv::TRandomSource GameRandom;
};

// The open game; nullptr while none exists (or while the open context is not a game).
TGame* OpenGame();
