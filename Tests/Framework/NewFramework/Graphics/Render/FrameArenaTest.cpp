/*
 * Fills a frame arena with requests, rewinds or releases it, and checks that allocations don't
 * overlap and that block count and capacity stay as expected. AllocateFrame stamps each allocation
 * with a byte and ExpectIntact reads the stamps back, so it must run before the next Rewind or
 * Release. Comparing the addresses of two frames shows that a rewound arena hands out the same
 * places in the same order.
 */
#include "Graphics/Render/FrameArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct SRequest
{
    size_t size;
    size_t alignment;
};

// One frame's requests, with a recognisable byte written over each allocation.
std::vector<std::byte*> AllocateFrame(CFrameArena& arena, const std::vector<SRequest>& requests)
{
    std::vector<std::byte*> places;
    for (size_t i = 0; i < requests.size(); ++i)
    {
        auto* place = static_cast<std::byte*>(arena.Allocate(requests[i].size, requests[i].alignment));
        // The stamp wraps at 256, so request 255 gets byte 0; ExpectIntact's cast wraps the same
        // way, and neighbours still differ.
        std::memset(place, static_cast<int>(i + 1), requests[i].size);
        places.push_back(place);
    }
    return places;
}

// Every allocation still holds its own byte: none overlaps another.
void ExpectIntact(const std::vector<std::byte*>& places, const std::vector<SRequest>& requests)
{
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t b = 0; b < requests[i].size; ++b)
            ASSERT_EQ(places[i][b], static_cast<std::byte>(i + 1)) << "allocation " << i << " byte " << b;
}
} // namespace

TEST(FrameArena, RewoundFramesReuseTheSamePlacesWithoutGrowing)
{
    // Odd sizes between aligned ones, and more than one block's worth in all.
    std::vector<SRequest> frame;
    // Sizes run from 1 to 97 and alignments through 1, 2, 4, 8 and 16, about 72,000 bytes before
    // padding.
    for (int i = 0; i < 1500; ++i)
        frame.push_back({static_cast<size_t>(1 + i % 97), size_t{1} << (i % 5)});
    CFrameArena arena;
    const std::vector<std::byte*> first = AllocateFrame(arena, frame);
    ExpectIntact(first, frame);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first[i]) % frame[i].alignment, 0u) << i;
    const size_t blocks = arena.GetBlockCount();
    const size_t capacity = arena.GetCapacity();
    EXPECT_GT(blocks, 1u);

    for (int again = 0; again < 3; ++again)
    {
        arena.Rewind();
        EXPECT_EQ(AllocateFrame(arena, frame), first);
        EXPECT_EQ(arena.GetBlockCount(), blocks);
        EXPECT_EQ(arena.GetCapacity(), capacity);
    }
}

TEST(FrameArena, ALargeRequestGetsABlockOfItsOwnThatIsKept)
{
    const std::vector<SRequest> frame = {
        {16, 8}, {CFrameArena::BlockSize * 3 + 5, 16}, {40, 4}, {CFrameArena::BlockSize, 1}, {8, 8}};
    CFrameArena arena;
    const std::vector<std::byte*> first = AllocateFrame(arena, frame);
    ExpectIntact(first, frame);
    const size_t capacity = arena.GetCapacity();
    // The two large requests take 4 blocks' worth and 5 bytes, and the small ones need at least
    // one ordinary block more.
    EXPECT_GE(capacity, CFrameArena::BlockSize * 5 + 5);

    arena.Rewind();
    const std::vector<std::byte*> second = AllocateFrame(arena, frame);
    ExpectIntact(second, frame);
    EXPECT_EQ(second, first);
    EXPECT_EQ(arena.GetCapacity(), capacity);
}

TEST(FrameArena, ReleaseGivesTheBlocksBackAndTheArenaStaysUsable)
{
    CFrameArena arena;
    AllocateFrame(arena, {{100, 8}, {CFrameArena::BlockSize * 2, 16}});
    arena.Release();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_EQ(arena.GetCapacity(), 0u);

    const std::vector<SRequest> after = {{24, 8}, {CFrameArena::BlockSize, 4}};
    ExpectIntact(AllocateFrame(arena, after), after);
    // A request of a whole block can't share with the 24 bytes before it, hence two.
    EXPECT_EQ(arena.GetBlockCount(), 2u);
}
