/*
 * Carries the telephone selector's subscribers and their task kinds between XML and memory, and
 * composes the chat text. TTelephone reads each slot through TAbonent::LoadFromXml, which passes
 * the optional task list to LoadTasks; saving runs the same path in reverse, so names written on
 * one side must match those read on the other. TChatRecorder takes the time from the game and
 * leaves the signature and the line's layout to the hv helpers.
 */
#include "AbonentsUnit.h"

#include "GameUnit.h"
#include "core/Errors.h"

int16_t TAbonent::GetTask(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < Tasks.size() ? Tasks[static_cast<size_t>(i)] : int16_t{-1};
}

// Kinds that still fit keep their place: {3, 5} resized to 4 gives {3, 5, 0, 0}, and resized to 1
// gives {3}.
void TAbonent::SetTaskCount(int n) { Tasks.resize(n > 0 ? static_cast<size_t>(n) : 0, 0); }

void TAbonent::SetTask(int i, int16_t kind)
{
    if (i >= 0 && static_cast<size_t>(i) < Tasks.size())
        Tasks[static_cast<size_t>(i)] = kind;
}

void TAbonent::LoadFromXml(const TXmlNode& node)
{
    TFlaggedObject::LoadFromXml(node);
    Object1ID = hv::ReadInt16(node, "Object1ID", -1);
    Object2ID = hv::ReadInt16(node, "Object2ID", -1);
    ButtonCaption = node.ReadAttributeString("ButtonCaption");
    Worker = hv::ReadInt16(node, "Worker", 0);
    LoadTasks(node.FindNode("Tasks"));
}

void TAbonent::SaveToXml(TXmlNode& node) const
{
    TFlaggedObject::SaveToXml(node);
    node.WriteAttributeInteger("Object1ID", Object1ID);
    node.WriteAttributeInteger("Object2ID", Object2ID);
    node.WriteAttributeString("ButtonCaption", ButtonCaption);
    node.WriteAttributeInteger("Worker", Worker);
    // An empty list writes no "Tasks" child. It reads back as empty only into a fresh subscriber,
    // which is what LoadAbonents uses.
    if (!Tasks.empty())
        SaveTasks(*node.NodeNew("Tasks"));
}

void TAbonent::LoadTasks(const TXmlNode* tasks)
{
    if (!tasks)
        return;
    const std::vector<TXmlNode*> children = tasks->ChildElements();
    // The old kinds are dropped, so an empty "Tasks" element clears the list while a missing one
    // keeps it. A child without "ID" still takes a position, with kind 0.
    Tasks.assign(children.size(), 0);
    for (size_t i = 0; i < children.size(); ++i)
        Tasks[i] = hv::ReadInt16(*children[i], "ID", 0);
}

void TAbonent::SaveTasks(TXmlNode& node) const
{
    for (const int16_t kind : Tasks)
        node.NodeNew("Task")->WriteAttributeInteger("ID", kind);
}

TAbonent* TTelephone::GetAbonent(int i) const
{
    return i >= 0 && i < AbonentCount ? Abonents[static_cast<size_t>(i)].get() : nullptr;
}

void TTelephone::SetAbonent(int i, std::unique_ptr<TAbonent> abonent)
{
    // The previous subscriber is destroyed. A null one is accepted and empties the slot, after
    // which GetAbonent gives nullptr for it.
    if (i >= 0 && i < AbonentCount)
        Abonents[static_cast<size_t>(i)] = std::move(abonent);
}

void TTelephone::LoadFromXml(const TXmlNode& node)
{
    ChatText = node.ReadAttributeString("ChatText");
    LoadAbonents(node.RequiredNode("Abonents"));
}

void TTelephone::SaveToXml(TXmlNode& node) const
{
    node.WriteAttributeString("ChatText", ChatText);
    SaveAbonents(*node.NodeNew("Abonents"));
}

void TTelephone::LoadAbonents(const TXmlNode& node)
{
    const std::vector<TXmlNode*> children = node.ChildElements();
    if (children.size() != AbonentCount)
        throw ELoadError("Элемент «" + node.Path() + "»: абонентов " + std::to_string(children.size()) +
                         " вместо " + std::to_string(AbonentCount));
    // Read aside, so that a refused element leaves the slots as they were.
    std::array<std::unique_ptr<TAbonent>, AbonentCount> read;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->Name() != "Abonent")
            throw ELoadError("Элемент «" + children[i]->Path() + "»: ожидался элемент «Abonent»");
        read[i] = std::make_unique<TAbonent>();
        read[i]->LoadFromXml(*children[i]);
    }
    // All the old subscribers are destroyed here, so pointers taken earlier from GetAbonent must
    // not outlive a load.
    Abonents = std::move(read);
}

void TTelephone::SaveAbonents(TXmlNode& node) const
{
    // A slot that no file has filled is written as a fresh subscriber, so the list always reads back.
    const TAbonent blank;
    for (const auto& abonent : Abonents)
        (abonent ? *abonent : blank).SaveToXml(*node.NodeNew("Abonent"));
}

// --- chat without a window ---

TChatRecorder::TChatRecorder(const TGame& game, std::string chat) : GameObject(game), Chat(std::move(chat)) {}

void TChatRecorder::AddMessage(int worker, const std::string& text)
{
    // Every chat line is a line of its own, also after a saved chat that ends without a break.
    if (!Chat.empty() && Chat.back() != '\n' && Chat.back() != '\r')
        Chat += "\r\n";
    Chat += hv::ChatLine(GameObject.GetTimeText(), hv::WorkerSignature(GameObject, worker), text);
    Chat += "\r\n";
}

bool TChatRecorder::GetChatText(std::string& text) const
{
    // An empty chat also counts as a success, so the result cannot tell whether anything was said.
    text = Chat;
    return true;
}

namespace hv {

std::string ChatLine(const std::string& timeText, const std::string& signature, const std::string& text)
{
    // The space stays even when the signature is empty: "08:15:00", "" and "Hi" give "08:15:00
    // \r\nHi". The closing break is left to the caller.
    return timeText + " " + signature + "\r\n" + text;
}

std::string WorkerSignature(const TGame& game, int worker)
{
    const TWorker* speaker = game.GetWorker(worker);
    return speaker ? speaker->GetSignature() : std::string();
}

}  // namespace hv
