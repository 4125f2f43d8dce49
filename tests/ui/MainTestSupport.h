#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "board/Sounds.h"

namespace test {

// The demo station as text XML: what the window tests open.
inline std::string DemoScenarioPath() { return std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml"; }

// An audio layer that is always there and plays nothing: it notes each sound started, by index.
class TRecordingSoundOutput : public ISoundOutput {
public:
    explicit TRecordingSoundOutput(std::shared_ptr<std::vector<int>> played) : Played(std::move(played)) {}
    bool DeviceAvailable() override { return true; }
    std::unique_ptr<ISoundChannel> CreateChannel(const QString& name, bool loop) override;

private:
    std::shared_ptr<std::vector<int>> Played;
};

// A silent output for a window under test, with the log of what it played.
inline std::unique_ptr<ISoundOutput> SilentSound(std::shared_ptr<std::vector<int>> played = nullptr)
{
    return std::make_unique<TRecordingSoundOutput>(played ? played : std::make_shared<std::vector<int>>());
}

}  // namespace test
