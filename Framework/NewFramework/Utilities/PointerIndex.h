#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A map from object addresses to 32-bit numbers (a position, a slot) kept in one flat table:
// finding, adding and removing a key hash it once and probe a few neighbouring cells, and none of
// them allocates once the table has grown to the largest count it held (a linked hash map would
// allocate a node for every key added). Null is not a key.
class CPointerIndex
{
public:
    // The number stored for the key, or null; good until the next Set or Erase.
    uint32_t* Find(const void* key)
    {
        if (m_count == 0)
            return nullptr;
        for (size_t cell = Home(key);; cell = Next(cell))
        {
            if (m_cells[cell].key == key)
                return &m_cells[cell].value;
            if (!m_cells[cell].key)
                return nullptr;
        }
    }
    const uint32_t* Find(const void* key) const { return const_cast<CPointerIndex*>(this)->Find(key); }

    // Stores the number for the key, replacing the one it had.
    void Set(const void* key, uint32_t value)
    {
        if ((m_count + 1) * 4 > m_cells.size() * 3)
            Grow();
        size_t cell = Home(key);
        while (m_cells[cell].key && m_cells[cell].key != key)
            cell = Next(cell);
        if (!m_cells[cell].key)
            ++m_count;
        m_cells[cell] = {key, value};
    }

    // Whether the key was there; the number it had goes to erased when asked for.
    bool Erase(const void* key, uint32_t* erased = nullptr)
    {
        if (m_count == 0)
            return false;
        size_t hole = Home(key);
        while (m_cells[hole].key != key)
        {
            if (!m_cells[hole].key)
                return false;
            hole = Next(hole);
        }
        if (erased)
            *erased = m_cells[hole].value;
        // Later keys of the same run move back into the hole, so that every key stays reachable
        // from its home cell without markers for removed keys.
        for (size_t cell = Next(hole); m_cells[cell].key; cell = Next(cell))
        {
            const size_t home = Home(m_cells[cell].key);
            // The key may fill the hole unless its home lies in the cyclic range (hole, cell].
            const bool homeAfterHole = hole <= cell ? (hole < home && home <= cell) : (hole < home || home <= cell);
            if (!homeAfterHole)
            {
                m_cells[hole] = m_cells[cell];
                hole = cell;
            }
        }
        m_cells[hole] = {};
        --m_count;
        return true;
    }

    // Forgets every key, keeping the table's memory.
    void Clear()
    {
        if (m_count == 0)
            return;
        for (SCell& cell : m_cells)
            cell = {};
        m_count = 0;
    }

    size_t Size() const { return m_count; }

private:
    struct SCell
    {
        const void* key = nullptr;
        uint32_t value = 0;
    };

    size_t Home(const void* key) const
    {
        // Fibonacci hashing: the product's high bits mix every bit of the address.
        const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> m_shift);
    }
    size_t Next(size_t cell) const { return (cell + 1) & (m_cells.size() - 1); }

    void Grow()
    {
        std::vector<SCell> old(m_cells.empty() ? 16 : m_cells.size() * 2);
        old.swap(m_cells);
        m_shift = 64;
        for (size_t size = m_cells.size(); size > 1; size >>= 1)
            --m_shift;
        m_count = 0;
        for (const SCell& cell : old)
            if (cell.key)
                Set(cell.key, cell.value);
    }

    std::vector<SCell> m_cells; // a power of two of them, at most three quarters used
    size_t m_count = 0;
    unsigned m_shift = 64; // 64 less the log2 of the table's size
};
