#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QString>

#include "core/Sinks.h"

// One loaded sound of the audio layer.
class ISoundChannel {
public:
    virtual ~ISoundChannel() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

// The audio layer: whether an output device is there, and sounds made from the embedded WAVs.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    virtual bool DeviceAvailable() = 0;
    // The sound of resource `name` ("SOUND3"), repeating until stopped when `loop` is set; nullptr
    // when it cannot be made.
    virtual std::unique_ptr<ISoundChannel> CreateChannel(const QString& name, bool loop) = 0;
};

// Qt Multimedia: one sound effect per sound, played from the embedded resource.
class TQtSoundOutput : public ISoundOutput {
public:
    bool DeviceAvailable() override;
    std::unique_ptr<ISoundChannel> CreateChannel(const QString& name, bool loop) override;
};

// The twelve panel sounds by index; 3 (the long-switching alarm) and 7 (the panel's bell) loop
// until stopped. A sound that is still playing is neither restarted nor doubled. Without an
// output device the manager says so once and every request is silently ignored.
class TSoundManager : public ISoundSink {
public:
    static constexpr int SoundCount = Sound::Count;
    using TShowMessage = std::function<void(const QString& text)>;

    // Without arguments: Qt's audio output and a message box for the one failure message.
    explicit TSoundManager(std::unique_ptr<ISoundOutput> output = nullptr, TShowMessage showMessage = nullptr);
    ~TSoundManager() override;
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    static bool Loops(int index) { return Sound::Loops(index); }
    static QString ResourceName(int index) { return QStringLiteral("SOUND") + QString::number(index); }

    bool DeviceReady() const { return FDeviceReady; }
    // Indexes outside 0..11 are ignored.
    void Play(int index) override;
    void Stop(int index) override;
    void StopAll() override;

private:
    std::unique_ptr<ISoundOutput> Output;
    std::array<std::unique_ptr<ISoundChannel>, SoundCount> Channels;
    bool FDeviceReady = false;
};
