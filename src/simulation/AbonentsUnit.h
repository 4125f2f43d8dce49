#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Logic.h"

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
