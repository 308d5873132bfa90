#include "Scripting/ScriptAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
void* Resize(CScriptAllocator& allocator, void* block, size_t oldSize, size_t newSize)
{
    return CScriptAllocator::Reallocate(&allocator, block, oldSize, newSize);
}
} // namespace

// A block keeps its bytes through every kind of resize, pooled sizes and heap sizes alike, and the
// count follows the sizes Lua asks for.
TEST(ScriptAllocator, ResizedBlocksKeepTheirBytesAndTheCountFollows)
{
    struct SStep
    {
        size_t from, to;
    };
    const std::vector<SStep> steps = {{8, 12},  {12, 40},   {40, 256}, {256, 257},
                                      {257, 4000}, {4000, 100}, {100, 3}};
    CScriptAllocator allocator(1 << 20);
    auto* block = static_cast<char*>(Resize(allocator, nullptr, 5 /* a table */, steps.front().from));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'a', steps.front().from);
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.from) + " -> " + std::to_string(step.to));
        block = static_cast<char*>(Resize(allocator, block, step.from, step.to));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator.GetAllocatedBytes(), step.to);
        EXPECT_EQ(std::string(block, std::min(step.from, step.to)), std::string(std::min(step.from, step.to), 'a'));
        std::memset(block, 'a', step.to);
    }
    EXPECT_EQ(Resize(allocator, block, steps.back().to, 0), nullptr);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

TEST(ScriptAllocator, AGivenBackBlockServesTheNextOfItsSizeAndTheLimitHolds)
{
    CScriptAllocator allocator(1000);
    void* first = Resize(allocator, nullptr, 0, 48);
    Resize(allocator, first, 48, 0);
    EXPECT_EQ(Resize(allocator, nullptr, 0, 40), first); // the same size class
    EXPECT_EQ(Resize(allocator, nullptr, 0, 2000), nullptr);
    void* more = Resize(allocator, nullptr, 0, 900);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Resize(allocator, more, 900, 1000), nullptr); // 40 + 1000 is past the limit
    EXPECT_EQ(allocator.GetAllocatedBytes(), 940u);
    Resize(allocator, more, 900, 0);
    Resize(allocator, first, 40, 0);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

// An open call budget pays for each growth's new size, never gets freed bytes back, refuses the
// first growth it cannot pay and every growth after it, and tells its owner once; shrinking and
// freeing still work, and a closed budget bounds nothing.
TEST(ScriptAllocator, ACallBudgetRefusesGrowthOnceSpentUntilItCloses)
{
    CScriptAllocator allocator(1 << 20);
    int spentCalls = 0;
    allocator.SetCallBudgetHandlers(
        {.onSpent = [](void* calls) { ++*static_cast<int*>(calls); }, .context = &spentCalls});
    allocator.OpenCallBudget(1000);
    void* block = Resize(allocator, nullptr, 0, 600);
    ASSERT_NE(block, nullptr);
    Resize(allocator, block, 600, 0); // freed bytes do not come back to the budget
    void* second = Resize(allocator, nullptr, 0, 300);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Resize(allocator, nullptr, 0, 200), nullptr);
    EXPECT_TRUE(allocator.IsCallBudgetSpent());
    EXPECT_EQ(Resize(allocator, nullptr, 0, 16), nullptr); // spent: even a small growth is refused
    void* shrunk = Resize(allocator, second, 300, 100);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(spentCalls, 1);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 100u);

    allocator.CloseCallBudget();
    void* unbounded = Resize(allocator, nullptr, 0, 5000);
    ASSERT_NE(unbounded, nullptr);
    allocator.OpenCallBudget(1000);
    EXPECT_FALSE(allocator.IsCallBudgetSpent());
    void* refilled = Resize(allocator, nullptr, 0, 900);
    EXPECT_NE(refilled, nullptr);
    allocator.CloseCallBudget();
    for (auto [held, size] : {std::pair{shrunk, size_t{100}}, {unbounded, size_t{5000}}, {refilled, size_t{900}}})
        Resize(allocator, held, size, 0);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
    EXPECT_EQ(spentCalls, 1);
}

// While a call budget is open, each growth refused at the limit is heard with the blocks then held
// (what Lua's collection before its retry goes through); refusals by the budget itself and
// refusals with the budget closed are not.
TEST(ScriptAllocator, RefusalsAtTheLimitAreHeardWithTheBlocksHeld)
{
    CScriptAllocator allocator(1000);
    std::vector<uint64_t> heard;
    allocator.SetCallBudgetHandlers({.onRefusedAtLimit = [](void* out, uint64_t blocks) {
                                         static_cast<std::vector<uint64_t>*>(out)->push_back(blocks);
                                     },
                                     .context = &heard});
    void* small = Resize(allocator, nullptr, 0, 40);
    void* large = Resize(allocator, nullptr, 0, 800);
    EXPECT_EQ(allocator.GetHeldBlocks(), 2u);
    EXPECT_EQ(Resize(allocator, nullptr, 0, 500), nullptr); // closed: refused, not heard

    allocator.OpenCallBudget(100);
    EXPECT_EQ(Resize(allocator, nullptr, 0, 500), nullptr);
    EXPECT_EQ(Resize(allocator, large, 800, 990), nullptr);
    EXPECT_EQ(Resize(allocator, nullptr, 0, 120), nullptr); // within the limit, past the budget
    EXPECT_EQ(heard, (std::vector<uint64_t>{2, 2}));
    allocator.CloseCallBudget();

    Resize(allocator, large, 800, 0);
    Resize(allocator, small, 40, 0);
    EXPECT_EQ(allocator.GetHeldBlocks(), 0u);
    EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

// Every way of growing (a new block or a held one, pooled or from the heap) is bounded by the
// limit and by the call budget alike, and a refused growth changes nothing the state holds.
TEST(ScriptAllocator, EveryWayOfGrowingIsBoundedByTheLimitAndTheBudget)
{
    struct SGrowth
    {
        const char* name;
        size_t held; // 0: a new block
        size_t newSize;
    };
    const SGrowth growths[] = {
        {"a new pooled block", 0, 64},
        {"a new heap block", 0, 600},
        {"a pooled block growing", 32, 200},
        {"a heap block growing", 300, 700},
    };
    for (const SGrowth& growth : growths)
    {
        SCOPED_TRACE(growth.name);
        struct SHeard
        {
            int spent = 0;
            int refusedAtLimit = 0;
        } heard;
        CScriptAllocator allocator(growth.held + growth.newSize);
        allocator.SetCallBudgetHandlers({.onSpent = [](void* out) { ++static_cast<SHeard*>(out)->spent; },
                                         .onRefusedAtLimit = [](void* out, uint64_t) {
                                             ++static_cast<SHeard*>(out)->refusedAtLimit;
                                         },
                                         .context = &heard});
        // Beside more bytes than the block holds, the growth no longer fits the limit.
        const size_t ballastSize = growth.held + 1;
        void* ballast = Resize(allocator, nullptr, 0, ballastSize);
        void* block = growth.held ? Resize(allocator, nullptr, 0, growth.held) : nullptr;
        allocator.OpenCallBudget(1 << 20);
        EXPECT_EQ(Resize(allocator, block, growth.held, growth.newSize), nullptr);
        EXPECT_EQ(heard.refusedAtLimit, 1);
        allocator.CloseCallBudget();
        Resize(allocator, ballast, ballastSize, 0);

        allocator.OpenCallBudget(growth.newSize - 1);
        EXPECT_EQ(Resize(allocator, block, growth.held, growth.newSize), nullptr);
        EXPECT_EQ(heard.spent, 1);
        EXPECT_EQ(allocator.GetAllocatedBytes(), growth.held);
        EXPECT_EQ(allocator.GetHeldBlocks(), growth.held ? 1u : 0u);

        allocator.OpenCallBudget(growth.newSize);
        block = Resize(allocator, block, growth.held, growth.newSize);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator.GetAllocatedBytes(), growth.newSize);
        EXPECT_EQ(allocator.GetHeldBlocks(), 1u);
        allocator.CloseCallBudget();
        Resize(allocator, block, growth.newSize, 0);
        EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
        EXPECT_EQ(allocator.GetHeldBlocks(), 0u);
        EXPECT_EQ(heard.spent, 1);
    }
}
