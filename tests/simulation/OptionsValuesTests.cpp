/*
 * Checks two unrelated parts of the options. The colour clamp is fed packed colours and compared
 * with packed results, channel by channel. The option tables are compared entry against entry, so
 * that a duplicate or an option left out of the apply order is reported by the name of its box.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "simulation/OptionsValues.h"

namespace {

TEST(Options, PultColorIsHeldWithinTwentyAndTwoHundredTwentyFivePerChannel)
{
    // Red is the low byte: rgb(10, 100, 240) is 0x00F0640A, and the clamp turns it into
    // 0x00E16414.
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
    struct TCase {
        uint32_t Chosen, Stored;
    };
    const TCase cases[] = {
        {rgb(10, 100, 240), rgb(20, 100, 225)},
        {rgb(0, 0, 0), rgb(20, 20, 20)},
        {rgb(255, 255, 255), rgb(225, 225, 225)},
        {rgb(20, 225, 19), rgb(20, 225, 20)},
        {rgb(226, 21, 224), rgb(225, 21, 224)},
        {0xFF000000u | rgb(100, 110, 120), rgb(100, 110, 120)},   // nothing above blue survives
    };
    for (const TCase& c : cases)
        EXPECT_EQ(hv::ClampPultColor(c.Chosen), c.Stored) << std::hex << c.Chosen;
}

TEST(Options, EveryGameOptionHasOneBoxAndIsAppliedOnce)
{
    const auto& boxes = hv::CommonTabBoxes;
    const auto& order = hv::GameOptionApplyOrder;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Counted rather than searched for: 0 is a box whose option is never applied, 2 an option
        // applied twice.
        int inOrder = 0;
        for (const auto option : order)
            inOrder += option == boxes[i].Option ? 1 : 0;
        EXPECT_EQ(inOrder, 1) << boxes[i].Name;
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].Option == boxes[j].Option) << boxes[i].Name << " and " << boxes[j].Name;
    }
    const auto& panel = hv::ECTabBoxes;
    for (size_t i = 0; i < panel.size(); ++i)
        for (size_t j = i + 1; j < panel.size(); ++j)
            EXPECT_FALSE(panel[i].Option == panel[j].Option) << panel[i].Name << " and " << panel[j].Name;
}

}  // namespace
