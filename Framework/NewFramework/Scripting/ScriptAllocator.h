#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The memory of the Lua state: counts the bytes the state holds and refuses to grow past the
// limit. Scripts make and drop small objects by the hundred a frame (vectors, handles, closures):
// blocks up to LargestPooled bytes given back wait in a free list of their size for the next
// block of that size instead of going back to the heap. Lua gives each block's size back with
// it, so blocks carry no header. Main thread only.
//
// While a call budget is open, the owner hears of each growth refused at the limit, with the
// number of blocks the state then holds: Lua answers such a refusal with a full collection before
// it tries once more, so a script catching the memory error in a loop makes the state collect
// everything it holds on every try.
class CScriptAllocator
{
public:
    static constexpr size_t LargestPooled = 256;

    explicit CScriptAllocator(uint64_t limit) : m_limit(limit) {}
    ~CScriptAllocator();
    CScriptAllocator(const CScriptAllocator&) = delete;
    CScriptAllocator& operator=(const CScriptAllocator&) = delete;

    // A lua_Alloc: the user pointer is the allocator.
    static void* Reallocate(void* user, void* block, size_t oldSize, size_t newSize);

    uint64_t GetAllocatedBytes() const { return m_bytes; }
    // The blocks Lua holds.
    uint64_t GetHeldBlocks() const { return m_blocks; }

    // What the owner of a call budget hears, with the context given.
    struct SCallBudgetHandlers
    {
        void (*onSpent)(void* context) = nullptr; // once, at the first growth the budget cannot pay
        void (*onRefusedAtLimit)(void* context, uint64_t heldBlocks) = nullptr;
        void* context = nullptr;
    };
    void SetCallBudgetHandlers(const SCallBudgetHandlers& handlers) { m_handlers = handlers; }
    // From now on each growth pays its new size from the bytes given; the first growth they cannot
    // pay is refused, then every growth until the budget closes.
    void OpenCallBudget(uint64_t bytes)
    {
        m_budgetOpen = true;
        m_budgetSpent = false;
        m_budgetLeft = bytes;
    }
    void CloseCallBudget() { m_budgetOpen = false; }
    // Whether the budget open now (or the last one) ran out.
    bool IsCallBudgetSpent() const { return m_budgetSpent; }

private:
    static constexpr size_t Granule = 16; // the heap's alignment, which Lua's objects need
    static constexpr size_t SizeClasses = LargestPooled / Granule;
    struct SFreeBlock
    {
        SFreeBlock* next;
    };

    static size_t SizeClassOf(size_t size) { return (size - 1) / Granule; }
    void Free(void* block, size_t size);
    // A new block of at most LargestPooled bytes.
    void* MakeSmall(size_t size);
    // Every other request: a held block resized, or a new block of more than LargestPooled bytes.
    void* ResizeOrMakeLarge(void* block, size_t oldSize, size_t newSize);
    // False when the growth is refused: at the limit, or when the open budget cannot pay for it.
    bool MayGrow(size_t held, size_t newSize);
    void* Resize(void* block, size_t held, size_t newSize);
    void* Take(size_t size);
    void Give(void* block, size_t size);
    // False when the open budget cannot pay for the bytes.
    bool PayFromCallBudget(size_t bytes)
    {
        if (!m_budgetOpen)
            return true;
        if (!m_budgetSpent && bytes <= m_budgetLeft) [[likely]]
        {
            m_budgetLeft -= bytes;
            return true;
        }
        SpendCallBudget();
        return false;
    }
    // A growth the budget cannot pay: every growth is refused from now on, and the owner hears of
    // the first.
    void SpendCallBudget();
    void RefuseAtLimit() const;

    uint64_t m_bytes = 0;
    uint64_t m_blocks = 0;
    uint64_t m_limit;
    std::array<SFreeBlock*, SizeClasses> m_free{};
    bool m_budgetOpen = false;
    bool m_budgetSpent = false;
    uint64_t m_budgetLeft = 0;
    SCallBudgetHandlers m_handlers;
};
