#include "Utilities/PointerIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace
{
// Addresses that crowd into few home cells, as neighbouring objects of one size do.
const void* IndexKey(uint32_t n)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(0x10000 + 64 * n));
}
} // namespace

TEST(PointerIndex, FindsWhatWasSetUntilItIsErased)
{
    CPointerIndex index;
    EXPECT_EQ(index.Find(IndexKey(1)), nullptr);
    EXPECT_FALSE(index.Erase(IndexKey(1)));
    index.Set(IndexKey(1), 10);
    index.Set(IndexKey(2), 20);
    index.Set(IndexKey(1), 11); // replaces
    ASSERT_NE(index.Find(IndexKey(1)), nullptr);
    EXPECT_EQ(*index.Find(IndexKey(1)), 11u);
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_TRUE(index.Erase(IndexKey(1)));
    EXPECT_FALSE(index.Erase(IndexKey(1)));
    EXPECT_EQ(index.Find(IndexKey(1)), nullptr);
    EXPECT_EQ(*index.Find(IndexKey(2)), 20u);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(IndexKey(2)), nullptr);
}

// Removals in the middle of long probe runs, across growth and wrapping at the table's end, keep
// every other key reachable: the index agrees with an ordered map after each step.
TEST(PointerIndex, AgreesWithAMapThroughRandomSetsAndErasures)
{
    CPointerIndex index;
    std::map<const void*, uint32_t> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step)
    {
        const void* key = IndexKey(random() % 700);
        if (random() % 3 == 0)
        {
            // The number an erased key had comes back with it.
            uint32_t erased = UINT32_MAX;
            const auto found = expected.find(key);
            EXPECT_EQ(index.Erase(key, &erased), found != expected.end());
            if (found != expected.end())
            {
                EXPECT_EQ(erased, found->second);
                expected.erase(found);
            }
        }
        else
        {
            index.Set(key, static_cast<uint32_t>(step));
            expected[key] = static_cast<uint32_t>(step);
        }
        if (step % 500 == 0)
        {
            ASSERT_EQ(index.Size(), expected.size());
            for (uint32_t n = 0; n < 700; ++n)
            {
                const auto found = expected.find(IndexKey(n));
                const uint32_t* value = index.Find(IndexKey(n));
                ASSERT_EQ(value != nullptr, found != expected.end()) << n;
                if (value)
                {
                    EXPECT_EQ(*value, found->second);
                }
            }
        }
    }
}
