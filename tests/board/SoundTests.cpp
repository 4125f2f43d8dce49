/*
 * Runs the sound manager against an in-memory audio layer, then checks the embedded sound data and
 * Qt's own output. The fake output gives the manager channels that write to records kept in the
 * fixture, so a test calls the manager and then reads the play and stop counts from those records.
 * The records outlive the manager, which lets a test see what its destruction did. The data tests
 * skip the manager object and read the wave headers and samples at fixed offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "board/BoardResources.h"
#include "board/Sounds.h"

namespace {

// An audio layer that records what the manager asks of it.
struct TFakeAudio {
    struct TChannel {
        QString Name;
        bool Loop = false;
        bool Playing = false;
        int Plays = 0;
        int Stops = 0;
    };
    bool Available = true;
    // Channels keep pointers into this map. A std::map never moves its elements on insertion, so
    // those pointers stay valid while further sounds are added.
    std::map<QString, TChannel> Channels;
    std::vector<QString> Refused;   // resources for which no sound can be made
};

class TFakeChannel : public ISoundChannel {
public:
    explicit TFakeChannel(TFakeAudio::TChannel* c) : C(c) {}
    void Play() override
    {
        ++C->Plays;
        C->Playing = true;
    }
    void Stop() override
    {
        ++C->Stops;
        C->Playing = false;
    }
    bool IsPlaying() const override { return C->Playing; }
    // Not owned: the record stays in TFakeAudio after the channel is destroyed.
    TFakeAudio::TChannel* C;
};

class TFakeOutput : public ISoundOutput {
public:
    explicit TFakeOutput(TFakeAudio* a) : A(a) {}
    bool DeviceAvailable() override { return A->Available; }
    std::unique_ptr<ISoundChannel> CreateChannel(const QString& name, bool loop) override
    {
        // Refusal comes before the map is touched, because operator[] below would create a record.
        // A refused name therefore leaves no trace in Channels.
        if (std::find(A->Refused.begin(), A->Refused.end(), name) != A->Refused.end())
            return nullptr;
        TFakeAudio::TChannel& c = A->Channels[name];
        c.Name = name;
        c.Loop = loop;
        return std::make_unique<TFakeChannel>(&c);
    }
    TFakeAudio* A;
};

struct TManagerWithFake {
    // Audio and Messages are declared before Manager so that they are destroyed after it. The
    // manager still stops its channels while it goes away, and that writes into Audio.
    TFakeAudio Audio;
    std::vector<QString> Messages;
    std::unique_ptr<TSoundManager> Manager;
    explicit TManagerWithFake(bool available = true, std::vector<QString> refused = {})
    {
        Audio.Available = available;
        Audio.Refused = std::move(refused);
        // The fake is set up first because the manager loads its sounds during construction. The
        // callback holds this and the output holds &Audio, so a fixture must stay where it was
        // built.
        Manager = std::make_unique<TSoundManager>(std::make_unique<TFakeOutput>(&Audio),
                                                  [this](const QString& m) { Messages.push_back(m); });
    }
    // at() throws for a sound that was refused, where operator[] would quietly add an empty
    // record.
    TFakeAudio::TChannel& Sound(int i) { return Audio.Channels.at(TSoundManager::ResourceName(i)); }
};

TEST(SoundManager, LoadsTwelveSoundsOfWhichThreeAndSevenLoop)
{
    TManagerWithFake f;
    EXPECT_TRUE(f.Manager->DeviceReady());
    EXPECT_TRUE(f.Messages.empty());
    ASSERT_EQ(f.Audio.Channels.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.Sound(i).Loop, i == 3 || i == 7) << i;
}

TEST(SoundManager, APlayingSoundIsNeitherRestartedNorDoubled)
{
    TManagerWithFake f;
    f.Manager->Play(7);
    f.Manager->Play(7);
    f.Manager->Play(7);
    EXPECT_EQ(f.Sound(7).Plays, 1);
    f.Manager->Stop(7);
    EXPECT_FALSE(f.Sound(7).Playing);
    f.Manager->Play(7);
    EXPECT_EQ(f.Sound(7).Plays, 2);
    EXPECT_TRUE(f.Sound(7).Playing);
    // A one-shot sound that has finished by itself is heard again when asked.
    f.Manager->Play(8);
    // The fake never ends a sound by itself, so the test clears the flag to imitate a one-shot
    // sound running out.
    f.Sound(8).Playing = false;
    f.Manager->Play(8);
    EXPECT_EQ(f.Sound(8).Plays, 2);
}

TEST(SoundManager, StopAllAndDestructionSilenceEverySound)
{
    TManagerWithFake f;
    f.Manager->Play(3);
    f.Manager->Play(0);
    f.Manager->StopAll();
    // Stop reaches all twelve channels, including the ten that were never started.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.Sound(i).Stops, 1) << i;
    f.Manager->Play(3);
    f.Manager.reset();
    // Only destruction can have cleared the flag here, since Play(3) set it again after StopAll.
    EXPECT_FALSE(f.Audio.Channels.at("SOUND3").Playing);
}

TEST(SoundManager, WithoutADeviceItSaysSoOnceAndStaysSilent)
{
    TManagerWithFake f(false);
    EXPECT_FALSE(f.Manager->DeviceReady());
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0], QStringLiteral("Ошибка инициализация аудио"));
    EXPECT_EQ(f.Audio.Channels.size(), 12u);   // the sounds are still loaded
    for (int i = 0; i < 12; ++i) {
        f.Manager->Play(i);
        f.Manager->Stop(i);
        EXPECT_EQ(f.Sound(i).Plays, 0);
        EXPECT_EQ(f.Sound(i).Stops, 0);
    }
    EXPECT_EQ(f.Messages.size(), 1u);
}

TEST(SoundManager, MissingSoundsAndBadIndexesPlayNothing)
{
    TManagerWithFake f(true, {QStringLiteral("SOUND5")});
    f.Manager->Play(5);
    f.Manager->Stop(5);
    // Valid indexes are 0 to 11, so -1 and 12 are the nearest values outside the range on either
    // side.
    for (int bad : {-1, 12, 1000}) {
        f.Manager->Play(bad);
        f.Manager->Stop(bad);
    }
    // The gap left by SOUND5 must not shift or disable its neighbours.
    f.Manager->Play(4);
    EXPECT_EQ(f.Sound(4).Plays, 1);
    EXPECT_EQ(f.Audio.Channels.count("SOUND5"), 0u);
}

TEST(SoundManager, ModelReachesItThroughTheSink)
{
    TManagerWithFake f;
    ISoundSink& sink = *f.Manager;
    sink.Play(1);
    sink.Stop(1);
    EXPECT_EQ(f.Sound(1).Plays, 1);
    EXPECT_EQ(f.Sound(1).Stops, 1);
}

uint32_t Le32(const QByteArray& d, int at)
{
    uint32_t v = 0;
    // memcpy allows an offset that is not aligned for the type. The bytes keep the host's order,
    // so the result matches the file on a little-endian machine. The caller makes sure that four
    // bytes exist at the offset.
    std::memcpy(&v, d.constData() + at, 4);
    return v;
}
uint16_t Le16(const QByteArray& d, int at)
{
    uint16_t v = 0;
    std::memcpy(&v, d.constData() + at, 2);
    return v;
}

TEST(SoundManager, EmbeddedSoundsAreWavesOfTheRightFormat)
{
    struct Case {
        uint32_t rate;
        uint16_t bits;
        uint16_t channels;
        double seconds;
    };
    const Case table[12] = {
        {22050, 8, 1, 5.30},  {22050, 16, 1, 2.79}, {22050, 16, 1, 3.17}, {11025, 8, 1, 0.88},
        {48000, 16, 1, 1.23}, {22050, 16, 2, 0.92}, {22050, 8, 1, 0.50},  {22050, 16, 1, 0.25},
        {44100, 16, 1, 0.02}, {44100, 16, 1, 0.01}, {44100, 16, 2, 0.15}, {48000, 16, 1, 1.59},
    };
    for (int i = 0; i < 12; ++i) {
        const QByteArray d = hv::LoadResourceData(TSoundManager::ResourceName(i));
        // The header fields read below end at byte 44, so this guards those reads and also demands
        // at least one byte of sound.
        ASSERT_GT(d.size(), 44) << i;
        EXPECT_EQ(d.left(4), "RIFF");
        EXPECT_EQ(d.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le16(d, 20), 1) << "PCM " << i;
        EXPECT_EQ(Le16(d, 22), table[i].channels) << i;
        EXPECT_EQ(Le32(d, 24), table[i].rate) << i;
        EXPECT_EQ(Le16(d, 34), table[i].bits) << i;
        EXPECT_EQ(d.mid(36, 4), "data");
        // A frame holds one sample for each channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
        const uint32_t bytesPerFrame = table[i].channels * table[i].bits / 8;
        const double seconds = static_cast<double>(Le32(d, 40)) / bytesPerFrame / table[i].rate;
        // The table gives seconds to two decimals, so the tolerance is half of the last digit.
        EXPECT_NEAR(seconds, table[i].seconds, 0.005) << i;
    }
}

// The looping sounds join up: the step from the last sample back to the first is no bigger than
// the steps inside the sound, where a cut through the wave would jump by up to twice its height.
TEST(SoundManager, LoopingSoundsLoopWithoutAClick)
{
    for (int i : {3, 7}) {
        const QByteArray d = hv::LoadResourceData(TSoundManager::ResourceName(i));
        const int bits = Le16(d, 34);
        std::vector<int> s;
        // Sounds 3 and 7 are mono, so consecutive samples are also neighbours in time. The
        // condition drops an incomplete sample at the end. 8-bit wave samples are unsigned around
        // 128, so 128 becomes 0, while 16-bit ones are already signed.
        for (int at = 44; at + bits / 8 <= d.size(); at += bits / 8)
            s.push_back(bits == 8 ? static_cast<uint8_t>(d[at]) - 128 : static_cast<int16_t>(Le16(d, at)));
        ASSERT_GT(s.size(), 100u);
        int largestStep = 0;
        for (size_t k = 1; k < s.size(); ++k)
            largestStep = std::max(largestStep, std::abs(s[k] - s[k - 1]));
        // With a first sample of 4, a last of -3 and a largest inner step of 9, the join is 7 and
        // passes.
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << i;
    }
}

}  // namespace

namespace {

// Qt's own layer finds the embedded sounds; a name that is not embedded makes no sound at all.
TEST(SoundManager, QtOutputMakesSoundsOnlyForEmbeddedResources)
{
    TQtSoundOutput output;
    output.DeviceAvailable();   // either answer is right; it must not fail on a machine without audio
    EXPECT_NE(output.CreateChannel(QStringLiteral("SOUND8"), false), nullptr);
    EXPECT_EQ(output.CreateChannel(QStringLiteral("SOUND99"), false), nullptr);
    auto looping = output.CreateChannel(QStringLiteral("SOUND3"), true);
    ASSERT_NE(looping, nullptr);
    // A new channel is silent until it is played, and stopping it in that state must be accepted.
    EXPECT_FALSE(looping->IsPlaying());
    looping->Stop();
}

}  // namespace
