#include "Utilities/BlockPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct SPooled
{
    explicit SPooled(int value) : Value(value) {}
    static void* operator new(size_t size) { return CBlockPool::Allocate(size); }
    static void operator delete(void* object) noexcept { CBlockPool::Release(object); }

    int Value;
    char Payload[100] = {};
};
} // namespace

TEST(BlockPool, AGivenBackBlockServesTheNextObjectOfItsSize)
{
    CBlockPool pool;
    const CBlockPool::CUse use(&pool);
    auto* first = new SPooled(1);
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    void* const block = first;
    delete first;
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    EXPECT_EQ(pool.FreeBlocks(), 1u);

    auto* second = new SPooled(2);
    EXPECT_EQ(static_cast<void*>(second), block);
    EXPECT_EQ(second->Value, 2);
    EXPECT_EQ(pool.FreeBlocks(), 0u);
    // Another size takes a block of its own.
    std::vector<int, TBlockPoolAllocator<int>> numbers(500, 7);
    EXPECT_EQ(pool.BlocksInUse(), 2u);
    delete second;
}

TEST(BlockPool, WithoutAPoolBlocksComeFromTheHeapAndGoBackThere)
{
    CBlockPool pool;
    std::unique_ptr<SPooled> outside;
    {
        const CBlockPool::CUse use(&pool);
        {
            const CBlockPool::CUse heap(nullptr);
            outside = std::make_unique<SPooled>(3);
        }
        // The inner scope gave the pool back.
        const auto inside = std::make_unique<SPooled>(4);
        EXPECT_EQ(pool.BlocksInUse(), 1u);
    }
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    outside.reset();
    EXPECT_EQ(pool.FreeBlocks(), 1u);
    // Too large for a size class: the heap's, even inside the pool's scope.
    const CBlockPool::CUse use(&pool);
    std::vector<char, TBlockPoolAllocator<char>> large(CBlockPool::LargestBlock + 1);
    EXPECT_EQ(pool.BlocksInUse(), 0u);
}

// An object may outlive its pool (a game's object kept by someone after the game): it is deleted
// safely later, and the last such block takes the pool's lists with it.
TEST(BlockPool, ObjectsMayOutliveTheirPool)
{
    std::unique_ptr<SPooled> survivor;
    auto pool = std::make_unique<CBlockPool>();
    {
        const CBlockPool::CUse use(pool.get());
        survivor = std::make_unique<SPooled>(5);
        delete new SPooled(6);
    }
    EXPECT_EQ(pool->FreeBlocks(), 1u);
    pool.reset();
    EXPECT_EQ(survivor->Value, 5);
    survivor.reset();
}
