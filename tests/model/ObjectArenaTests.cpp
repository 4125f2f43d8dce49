#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model/ObjectArena.h"
#include "model/Section.h"
#include "model/Signal.h"

namespace {

bool Aligned(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0; }

TEST(ObjectArena, BlocksOfEverySizeAreAlignedAndHoldTheirWholeSize)
{
    // Small, at and across the grain, the largest kept in the areas, and beyond it.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 120, 232, 1023, 1024, 1025, 5000};
    struct TBlock {
        unsigned char* Data;
        std::size_t Size;
        unsigned char Mark;
    };
    std::vector<TBlock> blocks;
    unsigned char mark = 1;
    for (int round = 0; round < 50; ++round)
        for (const std::size_t size : sizes) {
            auto* data = static_cast<unsigned char*>(hv::AllocateObject(size));
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(Aligned(data)) << size;
            std::memset(data, mark, size);
            blocks.push_back({data, size, mark});
            mark = static_cast<unsigned char>(mark % 250 + 1);
        }
    // No block overlaps another: each still holds only its own mark.
    for (const TBlock& block : blocks)
        for (std::size_t i = 0; i < block.Size; ++i)
            ASSERT_EQ(block.Data[i], block.Mark) << block.Size;
    for (const TBlock& block : blocks)
        hv::FreeObject(block.Data, block.Size);
    hv::FreeObject(nullptr, 16);
}

TEST(ObjectArena, AFreedBlockServesTheNextObjectOfItsSize)
{
    if (!hv::ObjectAreasInUse())
        GTEST_SKIP() << "the ordinary heap serves the objects in this build";
    void* first = hv::AllocateObject(200);
    hv::FreeObject(first, 200);
    // 193..208 share one block size.
    void* again = hv::AllocateObject(193);
    EXPECT_EQ(again, first);
    void* other = hv::AllocateObject(120);
    EXPECT_NE(other, first);
    hv::FreeObject(other, 120);
    hv::FreeObject(again, 193);
}

TEST(ObjectArena, AnObjectDeletedThroughItsBaseFreesItsWholeBlock)
{
    if (!hv::ObjectAreasInUse())
        GTEST_SKIP() << "the ordinary heap serves the objects in this build";
    // The next section takes the block of the one deleted as a plain interlocking object, so the
    // size freed was the section's, not the base's.
    TECObject* section = new TSection;
    section->Name = "1СП";
    delete section;
    auto next = std::make_unique<TSection>();
    EXPECT_EQ(static_cast<void*>(next.get()), static_cast<void*>(section));
    EXPECT_TRUE(next->Name.empty());
    // A signal is of another size and takes another block.
    auto signal = std::make_unique<TSignal>();
    EXPECT_NE(static_cast<void*>(signal.get()), static_cast<void*>(next.get()));
}

TEST(ObjectArena, ThreadsNeverShareABlock)
{
    constexpr int Threads = 4, Blocks = 2000;
    std::vector<std::vector<void*>> kept(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&kept, t] {
            for (int i = 0; i < Blocks; ++i) {
                // Every other block goes back at once, so that freeing and reuse race as well.
                void* block = hv::AllocateObject(48);
                if (i % 2)
                    hv::FreeObject(block, 48);
                else
                    kept[static_cast<size_t>(t)].push_back(block);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    std::set<void*> distinct;
    for (const auto& list : kept)
        for (void* block : list)
            EXPECT_TRUE(distinct.insert(block).second);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(Threads * Blocks / 2));
    for (const auto& list : kept)
        for (void* block : list)
            hv::FreeObject(block, 48);
}

}  // namespace
