/*
 * Plays numbered sounds through channels that an output object makes. The manager asks its output
 * once, in the constructor, whether a device is there, and that answer decides every later Play
 * and Stop. All channels are created up front, and an empty slot marks a sound that could not be
 * made.
 */
#include "Sounds.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMessageBox>
#include <QSoundEffect>
#include <QUrl>

#include "BoardResources.h"

namespace {

class TQtSoundChannel : public ISoundChannel {
public:
    TQtSoundChannel(const QString& name, bool loop)
    {
        Effect.setSource(QUrl(QStringLiteral("qrc") + hv::ResourcePath(name)));
        Effect.setLoopCount(loop ? QSoundEffect::Infinite : 1);
    }
    void Play() override
    {
        // After a failed load the effect is in the Error state, and the request is dropped.
        if (Effect.status() != QSoundEffect::Error)
            Effect.play();
    }
    void Stop() override { Effect.stop(); }
    bool IsPlaying() const override { return Effect.isPlaying(); }

private:
    QSoundEffect Effect;
};

}  // namespace

bool TQtSoundOutput::DeviceAvailable()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<ISoundChannel> TQtSoundOutput::CreateChannel(const QString& name, bool loop)
{
    // The resource is read here only to learn whether it has data; the effect loads it again from
    // its URL. The null result leaves an empty slot, which Play and Stop skip.
    if (hv::LoadResourceData(name).isEmpty())
        return nullptr;
    return std::make_unique<TQtSoundChannel>(name, loop);
}

TSoundManager::TSoundManager(std::unique_ptr<ISoundOutput> output, TShowMessage showMessage)
    : Output(output ? std::move(output) : std::make_unique<TQtSoundOutput>())
{
    if (!showMessage)
        showMessage = [](const QString& text) { QMessageBox::critical(nullptr, QString(), text); };
    FDeviceReady = Output->DeviceAvailable();
    if (!FDeviceReady)
        showMessage(QStringLiteral("Ошибка инициализация аудио"));
    // The sounds are made whether or not a device opened; without one they are never played.
    for (int i = 0; i < SoundCount; ++i)
        Channels[static_cast<size_t>(i)] = Output->CreateChannel(ResourceName(i), Loops(i));
}

TSoundManager::~TSoundManager()
{
    // Stopping comes first because StopAll reaches the channels through their slots, which the
    // loop below empties.
    StopAll();
    for (auto& channel : Channels)
        channel.reset();
}

void TSoundManager::Play(int index)
{
    // The range is checked before the cast to size_t, where -1 would turn into a huge index.
    if (!FDeviceReady || index < 0 || index >= SoundCount)
        return;
    ISoundChannel* channel = Channels[static_cast<size_t>(index)].get();
    // A sound still playing goes on undisturbed: the looping ones are asked for at every refresh.
    if (channel && !channel->IsPlaying())
        channel->Play();
}

void TSoundManager::Stop(int index)
{
    if (!FDeviceReady || index < 0 || index >= SoundCount)
        return;
    if (ISoundChannel* channel = Channels[static_cast<size_t>(index)].get())
        channel->Stop();
}

void TSoundManager::StopAll()
{
    for (int i = 0; i < SoundCount; ++i)
        Stop(i);
}
