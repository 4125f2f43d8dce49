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

TEST(ObjectArena, AnyBlockOfMoreThanThreeGrainsStartsOnACacheLineAndTheNextOneAfterIt)
{
    if (!hv::ObjectAreasInUse())
        GTEST_SKIP() << "the ordinary heap serves the objects in this build";
    // Small blocks between the large ones leave the cut point off the line; each large block
    // starts on a line of its own all the same, also one that reuses a freed block.
    const std::size_t sizes[] = {16, 49, 24, 64, 8, 65, 120, 40, 160, 232, 1024};
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (int round = 0; round < 3; ++round)
        for (const std::size_t size : sizes)
            blocks.emplace_back(hv::AllocateObject(size), size);
    for (const auto& [block, size] : blocks) {
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        if (size > 48)
            EXPECT_EQ(address % 64, 0u) << size;
        else
            EXPECT_EQ(address % 16, 0u) << size;
    }
    // Two line blocks in a row share no line: the first fills its lines.
    auto* first = static_cast<char*>(hv::AllocateObject(65));
    auto* second = static_cast<char*>(hv::AllocateObject(65));
    EXPECT_GE(second > first ? second - first : first - second, 128);
    hv::FreeObject(blocks[1].first, blocks[1].second);
    void* again = hv::AllocateObject(blocks[1].second);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again) % 64, 0u);
    blocks[1].first = again;
    for (const auto& [block, size] : blocks)
        hv::FreeObject(block, size);
    hv::FreeObject(first, 65);
    hv::FreeObject(second, 65);
}

TEST(ObjectArena, AListOfTheAreasGivesBackEachBufferWithTheSizeItWasCutTo)
{
    if (!hv::ObjectAreasInUse())
        GTEST_SKIP() << "the ordinary heap serves the objects in this build";
    // A buffer freed with another size than its own would go to another size's free list, and the
    // next block of its own size would not be it.
    std::vector<int64_t, hv::TObjectAllocator<int64_t>> list;
    list.reserve(12);   // 96 bytes
    const void* buffer = list.data();
    for (int64_t i = 0; i < 12; ++i)
        list.push_back(i * i);
    list.push_back(144);   // grows out of the first buffer, which goes back
    for (int64_t i = 0; i <= 12; ++i)
        ASSERT_EQ(list[static_cast<size_t>(i)], i * i);
    void* next = hv::AllocateObject(96);
    EXPECT_EQ(next, buffer);
    hv::FreeObject(next, 96);
    list.clear();
    list.shrink_to_fit();
    EXPECT_EQ(list.capacity(), 0u);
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
