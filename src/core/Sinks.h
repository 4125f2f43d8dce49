#pragma once

#include <string>

// The model and the simulation reach sound, the chat and the seal register only through these;
// each defaults to a silent object, and the windows install the real ones.

class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    virtual void Play(int index) = 0;   // 0..11; 3 and 7 loop until stopped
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
