#pragma once

// A sound output for the model tests: it records every request of the model, both as the
// indexes played and as the whole sequence of requests.

#include <string>
#include <vector>

#include "core/Sinks.h"

class TRecordingSound : public ISoundSink {
public:
    void Play(int index) override
    {
        Played.push_back(index);
        Events.push_back("play " + std::to_string(index));
    }
    void Stop(int index) override { Events.push_back("stop " + std::to_string(index)); }
    void StopAll() override { Events.push_back("stop all"); }

    std::vector<int> Played;            // the indexes played, in order
    std::vector<std::string> Events;    // every request: "play 3", "stop 3", "stop all"
};
