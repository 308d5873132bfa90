/*
 * Checks that the allocator aligns its blocks, leaves its offset alone when a request does not
 * fit, and starts over after Reset.
 */
#include "Math/LinearAllocator.h"

#include <gtest/gtest.h>

TEST(LinearAllocator, AlignsBumpsAndRefusesWhatDoesNotFit)
{
    alignas(16) uint8_t buffer[64];
    CLinearAllocator allocator(buffer, sizeof(buffer));

    EXPECT_EQ(allocator.Allocate(4, 1), buffer);
    EXPECT_EQ(allocator.Allocate(10, 16), buffer + 16);
    EXPECT_EQ(allocator.GetOffset(), 26u);

    EXPECT_EQ(allocator.Allocate(40, 4), nullptr);
    EXPECT_EQ(allocator.GetOffset(), 26u);
    // Offset 26 aligns to 28, and 28 + 36 fills the 64 bytes exactly.
    EXPECT_EQ(allocator.Allocate(36, 4), buffer + 28);
    EXPECT_EQ(allocator.GetOffset(), 64u);
    // A size this large would wrap around if simply added to the offset.
    EXPECT_EQ(allocator.Allocate(static_cast<size_t>(-1), 1), nullptr);

    allocator.Reset();
    EXPECT_EQ(allocator.Allocate(8, 8), buffer);
}
