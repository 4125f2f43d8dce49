/*
 * Sound channels that make no noise: starting one appends its index to a list shared with the
 * output, so a test can read which sounds started and in what order.
 */
#include "MainTestSupport.h"

namespace test {

namespace {

class TRecordingChannel : public ISoundChannel {
public:
    TRecordingChannel(std::shared_ptr<std::vector<int>> played, int index) : Played(std::move(played)), Index(index) {}
    void Play() override { Played->push_back(Index); }
    void Stop() override {}
    bool IsPlaying() const override { return false; }

private:
    std::shared_ptr<std::vector<int>> Played;
    int Index;
};

}  // namespace

std::unique_ptr<ISoundChannel> TRecordingSoundOutput::CreateChannel(const QString& name, bool)
{
    // The index is whatever follows the first five characters of the name; toInt gives 0 when that
    // is not a number.
    return std::make_unique<TRecordingChannel>(Played, name.mid(5).toInt());
}

}  // namespace test
