#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GameTestSupport.h"
#include "xml/XmlText.h"

namespace gametest {

// The bundled demo station, running, its chat recorded, its clock moved by hand.
class DemoGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject = LoadGameText(hv::ReadWholeFile(std::string(HOLVASTRIN_SOURCE_DIR) + "/scenarios/demo.xml"));
        GameObject->SetTelephoneSink(&Sink);
        GameObject->SeedRandom(5);
        Clock = std::make_unique<TManualClock>(*GameObject);
        GameObject->SetRunning(true);
    }
    void TearDown() override { GameObject->SetTelephoneSink(nullptr); }

    // Game time as the program's own tick moves it, a tenth of a second at a time.
    void Play(double seconds)
    {
        for (long i = std::lround(seconds * 10); i > 0; --i) {
            Clock->Advance(0.1);
            G().Tick();
        }
    }

    TGame& G() { return *GameObject; }
    const TAbonent& Abonent(int index) { return *G().Telephone().GetAbonent(index); }

    TRecordingTelephone Sink;
    std::unique_ptr<TGame> GameObject;
    std::unique_ptr<TManualClock> Clock;
};

}  // namespace gametest
