/*
 * Keeps the orders given to telephone subscribers and runs them over game time. The catalogue
 * turns a task kind into a concrete task class, its dialog texts and its first delay; an order
 * puts its words into the chat, makes its task through that entry and joins the list. On each tick
 * a task whose moment has passed runs its current step, which either sets the next step and moment
 * or ends the task. The subscriber is marked busy from the making of a new task until its end,
 * through a flag and a button that change together. Saving and loading carry the same state as
 * XML, and a loaded task resumes at its stored step.
 */
#include "TaskListUnit.h"

#include <limits>

#include "AbonentsUnit.h"
#include "GameUnit.h"
#include "LineTasks.h"
#include "StationTasks.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "model/Crossing.h"
#include "model/EC.h"
#include "model/PultUnit.h"
#include "model/Section.h"
#include "model/ServicePointsUnit.h"

// A row's position is its kind: FindTaskKind indexes by number and saved tasks store that number,
// so rows must keep the order of TTaskKind, and a moved row would change what existing saves mean.
// The number of "%s" gaps in CommandFormat must match what OrderWords supplies for the row's
// dialog class: one for Barrier and CrossingDialog, four for ReverseAutoblock. Simple kinds leave
// it empty because their CommandText is spoken instead.
const std::array<TDialogIdentifier, TaskKindCount> TaskCatalog = {{
    // tkBarrierSet
    {MakeTaskObject<TBarrierSetTask>, TDialogClass::Barrier,
     "Установите централизованное ограждение на путь",
     "Установите централизованное ограждение на путь\rдля технического обслуживания подвижного состава.",
     "Оператор ПТОВ, установите централизованное ограждение указанного пути.",
     "Оператор ПТОВ, оградите путь %s.",
     "Ограждение пути",
     2, 6},
    // tkBarrierClear
    {MakeTaskObject<TBarrierClearTask>, TDialogClass::Barrier,
     "Снимите централизованное ограждение с пути",
     "Снимите централизованое ограждение с пути по окончании\rтехнического обслуживания подвижного состава.",
     "Оператор ПТОВ, снимите централизованное ограждение с указанного пути.",
     "Оператор ПТОВ, снимите ограждение с пути %s.",
     "Снятие ограждения",
     2, 6},
    // tkReverseAutoblock
    {MakeTaskObject<TReverseAutoblockTask>, TDialogClass::ReverseAutoblock,
     "Смените направление автоблокировки",
     "Установите направление автоблокировки для движения\rпоездов от Вас ко мне.",
     "ДСП станции %s, смените направление автоблокировки на выбранном пути перегона %s.",
     "ДСП станции %s, разверните автоблокировку на перегоне %s%s%s.",
     "Разворот АБ",
     2, 6},
    // tkReverseAutoblockQuery
    {MakeTaskObject<TReverseAutoblockQueryTask>, TDialogClass::ReverseAutoblock,
     "Дайте согласие на разворот автоблокировки",
     "Дайте согласие на разворот автоблокировки\rдля движения поездов от меня к Вам",
     "ДСП станции %s, дайте согласие на смену направления автоблокировки на выбранном пути перегона %s.",
     "ДСП станции %s, дайте согласие на разворот автоблокировки на перегоне %s%s%s.",
     "Запрос разворота АБ",
     4, 6},
    // tkDieselStart
    {MakeTaskObject<TDieselStartTask>, TDialogClass::SimpleDialog,
     "Запустите двигатель ДГА",
     "Запустите двигатель ДГА (резервной электростанции).",
     "Электромеханик СЦБ, запустите двигатель ДГА (резервной электростанции).",
     "",
     "Запуск ДГА",
     60, 80},
    // tkDieselStop
    {MakeTaskObject<TDieselStopTask>, TDialogClass::SimpleDialog,
     "Остановите двигатель ДГА",
     "Остановите двигатель ДГА (резервной электростанции).",
     "Электромеханик СЦБ, остановите двигатель ДГА (резервной электростанции).",
     "",
     "Остановка ДГА",
     55, 70},
    // tkDieselRefillFuel
    {MakeTaskObject<TDieselRefillFuelTask>, TDialogClass::SimpleDialog,
     "Пополните топливо в баке ДГА",
     "Пополните топливо в баке ДГА (резервной электростанции).",
     "Электромеханик СЦБ, пополните запас топлива в баке ДГА (резервной электростанции).",
     "",
     "Пополнение топлива",
     80, 110},
    // tkSetSeals
    {MakeTaskObject<TSetSealsTask>, TDialogClass::SimpleDialog,
     "Опломбируйте кнопки на пульте",
     "Навесьте недостающие пломбы на кнопки пульта.",
     "Электромеханик СЦБ, опломбируйте кнопки на пульте-табло.",
     "",
     "Опломбирование пульта",
     65, 90},
    // tkRepairClock
    {MakeTaskObject<TRepairClockTask>, TDialogClass::SimpleDialog,
     "Исправьте вторичные часы на пульте",
     "Отремонтируйте вторичные часы на пульте.",
     "Электромеханик связи, вторичные часы на пульте неисправны.",
     "",
     "Неисправность часов",
     85, 120},
    // tkAssentGiving
    {MakeTaskObject<TAssentGivingTask>, TDialogClass::ReverseAutoblock,
     "Дайте согласие на отправление поезда",
     "Дайте согласие на отправление поезда от меня к Вам.",
     "ДСП станции %s, дайте согласие на отправление поезда к Вам по выбранному пути перегона %s.",
     "ДСП станции %s, дайте согласие на отправление поезда к Вам по перегону %s%s%s.",
     "Запрос согласия",
     3, 7},
    // tkAssentCancellation
    {MakeTaskObject<TAssentCancellationTask>, TDialogClass::ReverseAutoblock,
     "Отмените согласие на отправление поезда",
     "Отмените согласине на отправление поезда от меня к Вам.",
     "ДСП станции %s, отмените согласие на отправление поезда к Вам по выбранному пути перегона %s.",
     "ДСП станции %s, отмените согласие на отправление поезда к Вам по перегону %s%s%s.",
     "Отмена согласия",
     2, 6},
    // tkAssentUsing
    {MakeTaskObject<TAssentUsingTask>, TDialogClass::ReverseAutoblock,
     "Используйте согласие на отправление поезда",
     "Используйте согласине на отправление поезда от Вас ко мне\rдля проверки действия полуавтоматической блокировки.",
     "ДСП станции %s, используйте согласие на отправление поезда к Вам по выбранному пути перегона %s.",
     "ДСП станции %s, используйте согласие на отправление поезда к Вам по перегону %s%s%s для проверки действия полуавтоматической блокировки.",
     "Использование согласия",
     6, 13},
    // tkArrivalGiving
    {MakeTaskObject<TArrivalGivingTask>, TDialogClass::ReverseAutoblock,
     "Дайте прибытие поезда",
     "Дайте аппаратное подтверждение прибытия поезда.",
     "ДСП станции %s, дайте прибытие поезда по выбранному пути перегона %s.",
     "ДСП станции %s, дайте прибытие поезда по перегону %s%s%s для размыкания полуавтоматической блокировки.",
     "Дача прибытия",
     4, 6},
    // tkCrossingBarrierOn
    {MakeTaskObject<TCrossingBarrierOnTask>, TDialogClass::CrossingDialog,
     "Включите заградительные сигналы",
     "Включите заградительную сигнализацию на переезде.",
     "Дежурный по переезду %s, включите заградительную сигнализацию.",
     "Дежурный по переезду %s, включите заградительную сигнализацию на переезде.",
     "Включение заграждения",
     6, 8},
    // tkCrossingBarrierOff
    {MakeTaskObject<TCrossingBarrierOffTask>, TDialogClass::CrossingDialog,
     "Выключите заградительные сигналы",
     "Выключите заградительную сигнализацию на переезде.",
     "Дежурный по переезду %s, выключите заградительную сигнализацию.",
     "Дежурный по переезду %s, выключите заградительную сигнализацию на переезде.",
     "Выключение заграждения",
     6, 8},
    // tkCrossingCloseGate
    {MakeTaskObject<TCrossingCloseGateTask>, TDialogClass::CrossingDialog,
     "Закройте переезд",
     "Прекратите движение автотрванспорта и закройте переезд.",
     "Дежурный по переезду %s, закройте переезд для движения автотранспорта.",
     "Дежурный по переезду %s, прекратите пропуск автотранспорта через переезд и закройте автоматические шлагбаумы.",
     "Закрытие переезда",
     6, 8},
    // tkCrossingOpenGate
    {MakeTaskObject<TCrossingOpenGateTask>, TDialogClass::CrossingDialog,
     "Откройте переезд",
     "Откройте переезд для пропуска автотранспорта.",
     "Дежурный по переезду %s, откройте переезд для пропуска автотранспорта.",
     "Дежурный по переезду %s, откройте автоматические шлагбаумы и пропустите автотранспорт через переезд.",
     "Открытие переезда",
     6, 8},
}};

// Takes the kind as int64_t so that a number read from a saved file is checked at full width
// before it is narrowed to an index. With 17 kinds, 16 gives the last entry, while 17 and -1 give
// nullptr.
const TDialogIdentifier* FindTaskKind(int64_t kind)
{
    return kind >= 0 && kind < TaskKindCount ? &TaskCatalog[static_cast<size_t>(kind)] : nullptr;
}

namespace {

// A line of Data as an index; -1 when it is missing or no whole number within int32.
int32_t DataIndex(const TStringList& data, size_t line)
{
    if (line >= data.size())
        return -1;
    int64_t value = 0;
    // The range is tested before the cast, so a value too wide for int32 becomes -1 and cannot
    // wrap round to some other object's index: "2147483648" gives -1, not -2147483648. Negative
    // numbers within range pass through unchanged.
    if (!hv::ParseInteger(data[line], value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(value);
}

// This and the two helpers below turn a missing object into an empty name, so an order with bad
// data still produces a sentence instead of failing.
std::string SectionName(const TPult& pult, int32_t index)
{
    const TSection* section = pult.GetSection(index);
    return section ? section->Name : std::string();
}

std::string PostName(const TPult& pult, int32_t index)
{
    const TEC* post = pult.GetEC(index);
    return post ? post->Name : std::string();
}

std::string CrossingName(const TPult& pult, int32_t index)
{
    const TCrossing* crossing = pult.GetCrossing(index);
    return crossing ? crossing->Name : std::string();
}

}  // namespace

std::string OrderWords(const TGame& game, int64_t kind, const TStringList& data)
{
    const TDialogIdentifier* entry = FindTaskKind(kind);
    if (!entry)
        return {};
    const TPult& pult = game.Pult();
    switch (entry->DialogClass) {
    // Simple orders name no object, so their Data is not looked at and the text goes out as it
    // stands.
    case TDialogClass::SimpleDialog:
        return entry->CommandText;
    case TDialogClass::Barrier:
        return hv::FillFormat(entry->CommandFormat, {SectionName(pult, DataIndex(data, 0))});
    case TDialogClass::ReverseAutoblock: {
        // Line orders read four lines of Data: the neighbouring post, the line, the track within
        // that line, and 1 for the auxiliary mode. Post and line both come from the same GetEC
        // list. When the line is not found, its name and its track suffix are both left empty.
        const TEC* line = pult.GetEC(DataIndex(data, 1));
        return hv::FillFormat(entry->CommandFormat,
                              {PostName(pult, DataIndex(data, 0)), line ? line->Name : std::string(),
                               line ? line->GetRegionSuffix(DataIndex(data, 2)) : std::string(),
                               DataIndex(data, 3) == 1 ? " с помощью вспомогательного режима" : ""});
    }
    case TDialogClass::CrossingDialog:
        return hv::FillFormat(entry->CommandFormat, {CrossingName(pult, DataIndex(data, 0))});
    }
    return {};
}

TTask* GiveOrder(TGame& game, TTaskIdent ident, const TStringList& data)
{
    // Checked before anything is said, so an unknown kind leaves no words in the chat. It also
    // guarantees that AddTask below returns a task, which is used without a null test.
    if (!FindTaskKind(TaskKindOf(ident)))
        return nullptr;
    // Spoken as worker 0, the duty officer, and built from the caller's data since the task does
    // not exist yet.
    game.TelephoneSink().AddMessage(0, OrderWords(game, TaskKindOf(ident), data));
    TTask* task = game.Tasks().AddTask(ident);
    // Data may be set after the task has joined the list because no step runs until the next Tick;
    // the constructor and the first delay do not use it.
    task->Data = data;
    return task;
}

namespace hv {

std::string FillFormat(std::string_view format, const std::vector<std::string>& values)
{
    std::string text;
    auto value = values.begin();
    size_t at = 0;
    while (at < format.size()) {
        const size_t gap = format.find("%s", at);
        // Either no gap is left or the values have run out; in both cases the rest of the format
        // is copied as it is, which ends the loop.
        if (gap == std::string_view::npos || value == values.end()) {
            text += format.substr(at);
            break;
        }
        text += format.substr(at, gap - at);
        // The value goes straight to the output and the search goes on in the format, so a "%s"
        // inside a name is not filled in turn. For example "%s-%s" with "A%s" and "B" gives
        // "A%s-B".
        text += *value++;
        at = gap + 2;
    }
    return text;
}

// Ending every line, the last included, lets empty lines survive a save: {"a", ""} becomes "a", CR
// LF, CR LF and splits back into the same two lines. A line that itself holds CR or LF would come
// back as several.
std::string StringListText(const TStringList& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

TStringList SplitStringListText(const std::string& text)
{
    TStringList lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one break. In "a\r\nb" the CR is at 1, end moves to 2 and the next line
        // starts at 3; without this the LF would add an empty line between them.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

}  // namespace hv

// --- task ---

TTask::TTask(TGame& game, TTaskIdent ident) : Game(game)
{
    // The identity is split here: 0x00070003 gives kind 7 (tkSetSeals) and subscriber 3. Step
    // keeps its default 0, where the station tasks begin. ActualDateTime is still 0, so the delay
    // has to be set afterwards, as AddTask does.
    ID = static_cast<int16_t>(TaskKindOf(ident));
    AbonentIndex = TaskAbonentOf(ident);
    Start();
}

TTask::TTask(TGame& game, TFromFile) : Game(game) {}

// Looked up by index at each call, so the task holds no pointer to the subscriber.
TAbonent* TTask::GetAbonent() const { return Game.Telephone().GetAbonent(AbonentIndex); }

void TTask::Start()
{
    TAbonent* abonent = GetAbonent();
    if (!abonent)
        return;
    abonent->IncludeFlags(abBusy);
    Game.TelephoneSink().EnableAbonentButton(AbonentIndex, false);
}

void TTask::Finish()
{
    TAbonent* abonent = GetAbonent();
    // A subscriber that is not marked busy is left alone, so its button is not enabled from here
    // and a second call does nothing.
    if (!abonent || !abonent->HasAnyFlag(abBusy))
        return;
    abonent->ExcludeFlags(abBusy);
    Game.TelephoneSink().EnableAbonentButton(AbonentIndex, true);
}

void TTask::Postpone(int32_t minSec, int32_t maxSec) { ActualDateTime = Game.RandomIncSecond(minSec, maxSec); }

// Sets all three together so that no moment or attempt count is carried over from the step before.
// The new step runs only if Execute then returns false, since true ends the task. SetStep(1, 3, 7,
// -1) makes step 1 due 3 to 6 seconds from now.
void TTask::SetStep(int32_t step, int32_t minSec, int32_t maxSec, int32_t attempts)
{
    Step = step;
    Postpone(minSec, maxSec);
    AttemptCounter = attempts;
}

// The subscriber's worker is the speaker; with no such subscriber the line is dropped and the step
// carries on.
void TTask::Say(const std::string& text) const
{
    const TAbonent* abonent = GetAbonent();
    if (abonent)
        Game.TelephoneSink().AddMessage(abonent->Worker, text);
}

int32_t TTask::GetDataIndex(size_t line) const { return DataIndex(Data, line); }

bool TTask::Process()
{
    // Due on the first tick whose game time is strictly later than the stored moment.
    if (ActualDateTime >= Game.CurrentDateTime)
        return false;
    // A step that returns false without moving ActualDateTime stays due and runs again on the next
    // tick; the barrier wait polls in this way.
    const bool finished = Execute();
    if (finished)
        Finish();
    return finished;
}

void TTask::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    // The only field here that must be present; the others fall back to step 0, subscriber 0, no
    // attempts and empty Data.
    ActualDateTime = node.ReadAttributeRequiredFloat("ActualDateTime");
    Step = hv::ReadInt32(node, "Step", 0);
    AbonentIndex = hv::ReadInt32(node, "AbonentIndex", 0);
    AttemptCounter = hv::ReadInt32(node, "AttemptCounter", -1);
    Data = hv::SplitStringListText(node.ReadAttributeString("Data"));
}

void TTask::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeFloat("ActualDateTime", ActualDateTime);
    node.WriteAttributeInteger("Step", Step);
    node.WriteAttributeInteger("AbonentIndex", AbonentIndex);
    node.WriteAttributeInteger("AttemptCounter", AttemptCounter);
    node.WriteAttributeString("Data", hv::StringListText(Data));
}

// --- task list ---

TTask* TTaskList::AddTask(TTaskIdent ident)
{
    const TDialogIdentifier* kind = FindTaskKind(TaskKindOf(ident));
    if (!kind)
        return nullptr;
    std::unique_ptr<TTask> task = kind->TaskClass(Game, ident, true);
    // Replaces the zero moment left by the constructor; otherwise the first step would run on the
    // next tick. A tkDieselStart order, with 60 and 80, is first due after 60 to 79 seconds.
    task->Postpone(kind->MinDelay, kind->MaxDelay);
    return AppendTask(std::move(task));
}

TTask* TTaskList::AppendTask(std::unique_ptr<TTask> task)
{
    if (!task)
        return nullptr;
    Tasks.push_back(std::move(task));
    // The list keeps ownership. The pointer stays good while the list grows, since only the owning
    // pointers move, but it dangles once Tick removes the task or a load replaces the list.
    return Tasks.back().get();
}

TTask* TTaskList::GetTask(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < Tasks.size() ? Tasks[static_cast<size_t>(i)].get() : nullptr;
}

void TTaskList::Tick()
{
    size_t i = 0;
    while (i < Tasks.size()) {
        // Erasing shifts the later tasks down, so i stays put: if B of A, B, C finishes at 1, C is
        // now at 1 and runs next. Working by index, with the size read again each round, also
        // keeps the loop valid if a step adds a task.
        if (Tasks[i]->Process())
            Tasks.erase(Tasks.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void TTaskList::LoadFromXml(const TXmlNode& node)
{
    // Tasks are gathered apart from the live list, so an exception on a bad element discards only
    // what was read.
    std::vector<std::unique_ptr<TTask>> read;
    for (const TXmlNode* child : node.ChildElements()) {
        const int64_t kind = child->ReadAttributeInteger("ID", 0);
        const TDialogIdentifier* entry = FindTaskKind(kind);
        if (!entry)
            throw ELoadError("Элемент «" + child->Path() + "»: вид задания " + std::to_string(kind) +
                             " вне пределов 0.." + std::to_string(TaskKindCount - 1));
        // Made unstarted with a dummy identity; the subscriber comes from LoadFromXml on the next
        // line and the kind is set further down.
        std::unique_ptr<TTask> task = entry->TaskClass(Game, 0, false);
        task->LoadFromXml(*child);
        if (task->AbonentIndex < 0 || task->AbonentIndex >= TTelephone::AbonentCount)
            throw ELoadError("Элемент «" + child->Path() + "»: абонент " + std::to_string(task->AbonentIndex) +
                             " вне пределов 0.." + std::to_string(TTelephone::AbonentCount - 1));
        // A task without a readable ID runs as tkBarrierSet; it keeps that kind, so its saved file reads
        // back the same.
        task->ID = static_cast<int16_t>(kind);
        read.push_back(std::move(task));
    }
    // The former tasks are destroyed without Finish, so replacing them changes no subscriber's
    // busy flag or button.
    Tasks = std::move(read);
}

void TTaskList::SaveToXml(TXmlNode& node) const
{
    // Written in list order, which loading keeps, so tasks due on the same tick run in the same
    // order after a reload.
    for (const auto& task : Tasks)
        task->SaveToXml(*node.NodeNew("Task"));
}
