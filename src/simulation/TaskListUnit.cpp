#include "TaskListUnit.h"

#include "AbonentsUnit.h"
#include "GameUnit.h"
#include "core/Errors.h"

namespace {

// Until the step machines of the kinds are built, a task of any kind keeps its saved state and
// waits: its step neither finishes nor postpones, so its subscriber stays busy.
class TTaskWithoutSteps final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override { return false; }
};

}  // namespace

const std::array<TDialogIdentifier, TaskKindCount> TaskCatalog = {{
    {MakeTaskObject<TTaskWithoutSteps>, 2, 6},     // 0 barrier set
    {MakeTaskObject<TTaskWithoutSteps>, 2, 6},     // 1 barrier clear
    {MakeTaskObject<TTaskWithoutSteps>, 2, 6},     // 2 reverse autoblock
    {MakeTaskObject<TTaskWithoutSteps>, 4, 6},     // 3 reverse autoblock query
    {MakeTaskObject<TTaskWithoutSteps>, 60, 80},   // 4 diesel start
    {MakeTaskObject<TTaskWithoutSteps>, 55, 70},   // 5 diesel stop
    {MakeTaskObject<TTaskWithoutSteps>, 80, 110},  // 6 diesel refill
    {MakeTaskObject<TTaskWithoutSteps>, 65, 90},   // 7 seals
    {MakeTaskObject<TTaskWithoutSteps>, 85, 120},  // 8 clock repair
    {MakeTaskObject<TTaskWithoutSteps>, 3, 7},     // 9 assent giving
    {MakeTaskObject<TTaskWithoutSteps>, 2, 6},     // 10 assent cancellation
    {MakeTaskObject<TTaskWithoutSteps>, 6, 13},    // 11 assent using
    {MakeTaskObject<TTaskWithoutSteps>, 4, 6},     // 12 arrival giving
    {MakeTaskObject<TTaskWithoutSteps>, 6, 8},     // 13 crossing barrier on
    {MakeTaskObject<TTaskWithoutSteps>, 6, 8},     // 14 crossing barrier off
    {MakeTaskObject<TTaskWithoutSteps>, 6, 8},     // 15 crossing close gate
    {MakeTaskObject<TTaskWithoutSteps>, 6, 8},     // 16 crossing open gate
}};

const TDialogIdentifier* FindTaskKind(int64_t kind)
{
    return kind >= 0 && kind < TaskKindCount ? &TaskCatalog[static_cast<size_t>(kind)] : nullptr;
}

namespace hv {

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
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

}  // namespace hv

// --- task ---

TTask::TTask(TTaskIdent ident)
{
    ID = static_cast<int16_t>(TaskKindOf(ident));
    AbonentIndex = TaskAbonentOf(ident);
    Start();
}

TTask::TTask(TFromFile) {}

TAbonent* TTask::GetAbonent() const
{
    const TGame* game = OpenGame();
    return game ? game->Telephone().GetAbonent(AbonentIndex) : nullptr;
}

void TTask::Start()
{
    TAbonent* abonent = GetAbonent();
    if (!abonent)
        return;
    abonent->IncludeFlags(abBusy);
    OpenGame()->TelephoneSink().EnableAbonentButton(AbonentIndex, false);
}

void TTask::Finish()
{
    TAbonent* abonent = GetAbonent();
    if (!abonent || !abonent->HasAnyFlag(abBusy))
        return;
    abonent->ExcludeFlags(abBusy);
    OpenGame()->TelephoneSink().EnableAbonentButton(AbonentIndex, true);
}

void TTask::Postpone(int32_t minSec, int32_t maxSec) { ActualDateTime = Game().RandomIncSecond(minSec, maxSec); }

void TTask::SetStep(int32_t step, int32_t minSec, int32_t maxSec, int32_t attempts)
{
    Step = step;
    Postpone(minSec, maxSec);
    AttemptCounter = attempts;
}

void TTask::Say(const std::string& text) const
{
    const TAbonent* abonent = GetAbonent();
    if (abonent)
        OpenGame()->TelephoneSink().AddMessage(abonent->Worker, text);
}

bool TTask::Process()
{
    // Due on the first tick whose game time is strictly later than the stored moment.
    if (ActualDateTime >= Game().CurrentDateTime)
        return false;
    const bool finished = Execute();
    if (finished)
        Finish();
    return finished;
}

void TTask::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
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
    std::unique_ptr<TTask> task = kind->TaskClass(ident, true);
    task->Postpone(kind->MinDelay, kind->MaxDelay);
    return AppendTask(std::move(task));
}

TTask* TTaskList::AppendTask(std::unique_ptr<TTask> task)
{
    if (!task)
        return nullptr;
    Tasks.push_back(std::move(task));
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
        if (Tasks[i]->Process())
            Tasks.erase(Tasks.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void TTaskList::LoadFromXml(const TXmlNode& node)
{
    std::vector<std::unique_ptr<TTask>> read;
    for (const TXmlNode* child : node.ChildElements()) {
        const int64_t kind = child->ReadAttributeInteger("ID", 0);
        const TDialogIdentifier* entry = FindTaskKind(kind);
        if (!entry)
            throw ELoadError("Элемент «" + child->Path() + "»: вид задания " + std::to_string(kind) +
                             " вне пределов 0.." + std::to_string(TaskKindCount - 1));
        std::unique_ptr<TTask> task = entry->TaskClass(0, false);
        task->LoadFromXml(*child);
        if (task->AbonentIndex < 0 || task->AbonentIndex >= TTelephone::AbonentCount)
            throw ELoadError("Элемент «" + child->Path() + "»: абонент " + std::to_string(task->AbonentIndex) +
                             " вне пределов 0.." + std::to_string(TTelephone::AbonentCount - 1));
        // A task without a readable ID runs as kind 0; it keeps that kind, so its saved file reads
        // back the same.
        task->ID = static_cast<int16_t>(kind);
        read.push_back(std::move(task));
    }
    Tasks = std::move(read);
}

void TTaskList::SaveToXml(TXmlNode& node) const
{
    for (const auto& task : Tasks)
        task->SaveToXml(*node.NodeNew("Task"));
}
