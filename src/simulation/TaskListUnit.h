#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "model/Logic.h"

class TAbonent;
class TGame;

// A task's identity: the task kind in the high word, the subscriber's index in the low word.
using TTaskIdent = uint32_t;

// The task kinds: the high word of a task's identity and its place in the catalogue.
enum TTaskKind : uint16_t {
    tkBarrierSet = 0,
    tkBarrierClear = 1,
    tkReverseAutoblock = 2,
    tkReverseAutoblockQuery = 3,
    tkDieselStart = 4,
    tkDieselStop = 5,
    tkDieselRefillFuel = 6,
    tkSetSeals = 7,
    tkRepairClock = 8,
    tkAssentGiving = 9,
    tkAssentCancellation = 10,
    tkAssentUsing = 11,
    tkArrivalGiving = 12,
    tkCrossingBarrierOn = 13,
    tkCrossingBarrierOff = 14,
    tkCrossingCloseGate = 15,
    tkCrossingOpenGate = 16,
};

constexpr int TaskKindCount = tkCrossingOpenGate + 1;

constexpr TTaskIdent MakeTaskIdent(uint16_t kind, uint16_t abonent)
{
    return (static_cast<uint32_t>(kind) << 16) | abonent;
}
constexpr uint16_t TaskKindOf(TTaskIdent ident) { return static_cast<uint16_t>(ident >> 16); }
constexpr uint16_t TaskAbonentOf(TTaskIdent ident) { return static_cast<uint16_t>(ident & 0xFFFF); }

// An order being carried out over game time in numbered steps, for one game. ID holds the task
// kind.
class TTask : public TFlaggedObject {
public:
    // Marks the constructor used by the reader: the subscriber's busy state comes back with the
    // subscriber's own saved flags, so nothing is started.
    struct TFromFile {};

    // A new order: the subscriber becomes busy and its button is disabled at once.
    TTask(TGame& game, TTaskIdent ident);
    TTask(TGame& game, TFromFile);

    TGame& GetGame() const { return Game; }

    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    // Performs the current step; true when the task has finished.
    virtual bool Execute() = 0;

    // The subscriber of AbonentIndex in the game's telephone; nullptr when there is none.
    TAbonent* GetAbonent() const;
    void Start();
    void Finish();
    // Due MinSec..MaxSec-1 whole seconds after the game's current time (exactly MinSec when equal).
    void Postpone(int32_t minSec, int32_t maxSec);
    void SetStep(int32_t step, int32_t minSec, int32_t maxSec, int32_t attempts);
    void DecAttempt() { --AttemptCounter; }
    // A chat line spoken by the worker who answers this subscriber's telephone.
    void Say(const std::string& text) const;
    // Line `line` of Data as an object index; -1 (no object) when the line is missing or is no
    // whole number, so that a list accessor given it answers nullptr.
    int32_t GetDataIndex(size_t line) const;
    // Runs the step once its moment has passed; true when the task finished (and was finished).
    bool Process();

    TDateTime ActualDateTime = 0;
    int32_t Step = 0;
    int32_t AbonentIndex = 0;
    int32_t AttemptCounter = 0;   // -1 when a step sets no attempts
    TStringList Data;             // the order's parameters, in decimal text

private:
    TGame& Game;
};

// Makes the object of one task kind: for a new order (started) or for the reader (not started).
using TTaskClass = std::unique_ptr<TTask> (*)(TGame& game, TTaskIdent ident, bool start);

template <class T>
std::unique_ptr<TTask> MakeTaskObject(TGame& game, TTaskIdent ident, bool start)
{
    return start ? std::unique_ptr<TTask>(std::make_unique<T>(game, ident))
                 : std::unique_ptr<TTask>(std::make_unique<T>(game, TTask::TFromFile{}));
}

// The order dialog the selector opens for a kind; each has its own choice of the order's object.
enum class TDialogClass {
    SimpleDialog,       // no choice: tkDieselStart..tkRepairClock
    Barrier,            // a track of the subscriber's service point: tkBarrierSet, tkBarrierClear
    ReverseAutoblock,   // a track of the stage and the auxiliary mode: the line kinds
    CrossingDialog,     // the subscriber's crossing: tkCrossingBarrierOn..tkCrossingOpenGate
};

// One task kind: its class, its order dialog and texts, and the span of its first delay in
// seconds (MinDelay..MaxDelay-1, the bound itself never drawn). The texts stand as the program
// has always said them, slips included; "\r" in a hint breaks it into two lines.
struct TDialogIdentifier {
    TTaskClass TaskClass;
    TDialogClass DialogClass;
    const char* ActionText;      // entry of the selector's order list
    const char* HintText;
    const char* CommandText;     // the dialog's text; for the simple kinds also what OK says
    const char* CommandFormat;   // what OK says, filled with the order's object names; empty for the simple kinds
    const char* DialogCaption;
    int16_t MinDelay;
    int16_t MaxDelay;
};

extern const std::array<TDialogIdentifier, TaskKindCount> TaskCatalog;

// The catalogue entry of a kind; nullptr outside the catalogue.
const TDialogIdentifier* FindTaskKind(int64_t kind);

// The pending tasks of one game, in order of issue.
class TTaskList {
public:
    explicit TTaskList(TGame& game) : Game(game) {}
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    // A new order, due after the first delay of its kind; nullptr (nothing made) for a kind
    // outside the catalogue.
    TTask* AddTask(TTaskIdent ident);
    // Takes over a task made elsewhere and returns it; a null one is ignored.
    TTask* AppendTask(std::unique_ptr<TTask> task);
    // -1 or out of range gives nullptr.
    TTask* GetTask(int i) const;
    int GetTaskCount() const { return static_cast<int>(Tasks.size()); }

    // Every due task runs its step; a finished one leaves the list in the same tick and the tasks
    // behind it still run.
    void Tick();

    // A task kind outside the catalogue or a subscriber outside 0..49 is refused, since nothing
    // could carry such a task out; the list changes only when every task was read.
    void LoadFromXml(const TXmlNode& node);
    void SaveToXml(TXmlNode& node) const;

private:
    TGame& Game;
    std::vector<std::unique_ptr<TTask>> Tasks;
};

// What the duty officer says into the chat on OK of the order dialog, for an order of that kind
// whose Data names its objects: the command format filled with their names (the command text for
// the simple kinds), the names read from the game's panel. An object that Data does not name reads as an
// empty name; a kind outside the catalogue says nothing.
std::string OrderWords(const TGame& game, int64_t kind, const TStringList& data);

// The order as the OK of its dialog gives it: the duty officer's words into the game's chat, then
// the new task, then its Data. Nullptr (nothing said) for a kind outside the catalogue. The caller
// refuses an order while the simulation is paused, as the dialogs do.
TTask* GiveOrder(TGame& game, TTaskIdent ident, const TStringList& data);

namespace hv {

// A printf-like "%s" format filled in turn with the values; a "%s" left without a value stays as
// it is, a value left without a "%s" is dropped.
std::string FillFormat(std::string_view format, const std::vector<std::string>& values);

// A string list as one text: every line followed by CR LF.
std::string StringListText(const TStringList& lines);
// Split at CR, LF or CR LF; a break at the very end opens no further line.
TStringList SplitStringListText(const std::string& text);

}  // namespace hv
