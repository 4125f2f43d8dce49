#pragma once

#include <string>

// The model and the simulation reach sound, the chat and the seal register only through these;
// each defaults to a silent object, and the windows install the real ones.

// The sounds, by their index in the sound manager.
namespace Sound {
constexpr int HourSignal = 0;         // the hour signal
constexpr int OddApproachBell = 1;    // a train enters a section with the odd bell
constexpr int EvenApproachBell = 2;   // the same for the even bell
constexpr int SwitchingAlarm = 3;     // a switch out of control too long; loops
constexpr int BarrierRequest = 4;     // a barrier is asked for on a track
constexpr int ChatLine = 5;           // a line is added to the telephone chat
constexpr int Screenshot = 6;         // a screenshot was taken
constexpr int Bell = 7;               // the panel's bell; loops
constexpr int PressClick = 8;         // a panel button is pressed
constexpr int ReleaseClick = 9;       // and released
constexpr int ClockMinute = 10;       // the secondary clock moves on a minute
constexpr int LineBell = 11;          // a bell post uses an assent or gives arrival
constexpr int Count = 12;

// A looping sound plays until it is stopped.
constexpr bool Loops(int index) { return index == SwitchingAlarm || index == Bell; }
}  // namespace Sound

class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    virtual void Play(int index) = 0;   // a Sound index; the looping ones play until stopped
    virtual void Stop(int index) = 0;
    virtual void StopAll() = 0;
};

class TSilentSound final : public ISoundSink {
public:
    void Play(int) override {}
    void Stop(int) override {}
    void StopAll() override {}
};

// The telephone selector's chat, as the task engine sees it.
class ITelephoneSink {
public:
    virtual ~ITelephoneSink() = default;
    virtual void AddMessage(int worker, const std::string& text) = 0;
    virtual void EnableAbonentButton(int abonent, bool enabled) = 0;
    // The chat as it stands, saved with the game; false when this sink keeps no chat of its own.
    virtual bool GetChatText(std::string& text) const = 0;
};

class TSilentTelephone final : public ITelephoneSink {
public:
    void AddMessage(int, const std::string&) override {}
    void EnableAbonentButton(int, bool) override {}
    bool GetChatText(std::string&) const override { return false; }
};

// Told when a seal is hung or a register cap changes, so an open seal register can refresh.
class ISealRegisterListener {
public:
    virtual ~ISealRegisterListener() = default;
    virtual void SealsChanged() = 0;
};

class TSilentSealRegister final : public ISealRegisterListener {
public:
    void SealsChanged() override {}
};
