#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Sinks.h"
#include "model/Logic.h"

class TGame;

// TAbonentFlags
constexpr uint32_t abBusy = 1;   // a task of this subscriber is running

// One button of the telephone selector: who answers it, what it acts on and which orders it takes.
class TAbonent : public TFlaggedObject {
public:
    void LoadFromXml(const TXmlNode& node) override;
    void SaveToXml(TXmlNode& node) const override;

    int GetTaskCount() const { return static_cast<int>(Tasks.size()); }
    // The task kind at position i; -1 (no kind) outside the list.
    int16_t GetTask(int i) const;
    // New entries are 0; a negative count empties the list.
    void SetTaskCount(int n);
    // A position outside the list is ignored.
    void SetTask(int i, int16_t kind);

    // Without a "Tasks" child the kinds are left as they are.
    void LoadTasks(const TXmlNode* tasks);
    void SaveTasks(TXmlNode& node) const;

    int16_t Object1ID = -1;
    int16_t Object2ID = -1;
    std::string ButtonCaption;
    int16_t Worker = 0;   // below 0 the button has no action
    std::vector<int16_t> Tasks;
};

// The selector's model: fifty subscribers and the chat as saved.
class TTelephone {
public:
    static constexpr int AbonentCount = 50;

    TTelephone() = default;
    TTelephone(const TTelephone&) = delete;
    TTelephone& operator=(const TTelephone&) = delete;

    // The "Telephone" element; anything but exactly fifty "Abonent" children is refused, since
    // the selector and the tasks take every slot as filled.
    void LoadFromXml(const TXmlNode& node);
    void SaveToXml(TXmlNode& node) const;
    void LoadAbonents(const TXmlNode& node);
    void SaveAbonents(TXmlNode& node) const;

    // -1, out of range or a slot not yet filled gives nullptr.
    TAbonent* GetAbonent(int i) const;
    // An index out of range is ignored.
    void SetAbonent(int i, std::unique_ptr<TAbonent> abonent);
    TAbonent* GetSelectedAbonent() const { return GetAbonent(SelectedAbonent); }

    std::string ChatText;
    int32_t SelectedAbonent = -1;   // not saved

private:
    std::array<std::unique_ptr<TAbonent>, AbonentCount> Abonents;
};

// The selector's chat without a window, for the scenario tool and tests: each line is headed by
// the game time and the speaker's signature and kept as the plain text that the game saves. It
// goes on from the chat it is given, as the selector goes on from the saved one.
class TChatRecorder final : public ITelephoneSink {
public:
    TChatRecorder(const TGame& game, std::string chat);

    void AddMessage(int worker, const std::string& text) override;
    // The buttons' state lives in the subscribers' busy flags; a recorder has no buttons.
    void EnableAbonentButton(int, bool) override {}
    bool GetChatText(std::string& text) const override;

    const std::string& ChatText() const { return Chat; }
    void Clear() { Chat.clear(); }

private:
    const TGame& GameObject;
    std::string Chat;
};

namespace hv {

// One chat line as the selector shows it: "hh:mm:ss Signature", a line break, the text.
std::string ChatLine(const std::string& timeText, const std::string& signature, const std::string& text);
// The signature of a worker of the game's staff; empty for an index outside it.
std::string WorkerSignature(const TGame& game, int worker);

}  // namespace hv
