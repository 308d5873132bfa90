#pragma once

#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <vector>

// Flags of a mask cell (four bits).
enum eMapMaskFlags : int32_t
{
    MAP_MASK_BLOCKED = 1, // no tower footprint may touch it
    MAP_MASK_TRACK = 2,   // towers placed on the track need to touch it
    MAP_MASK_WATER = 4,   // water towers stand wholly on it, land towers not at all (also the crucible)
};

// The grid that decides where towers may stand: one cell per map unit, four flag bits per
// cell, two cells per byte (the even cell of a pair in the low bits). Modifiers override the
// grid inside their areas. The tests take shapes in map positions; a shape that reaches past
// the grid, or a mask without cells, fails every test.
class CMapMask
{
public:
    static constexpr uint32_t MaxSide = 4096;

    CMapMask() = default;
    CMapMask(const CMapMask&) = delete;
    CMapMask& operator=(const CMapMask&) = delete;

    // A zeroed grid; a side of 0 or above MaxSide is logged and changes nothing.
    void InitialiseMask(const uint32_t& width, const uint32_t& height);
    void Clear();
    // Not owned: their creators remove them before deleting them.
    void AddModifier(CMapMaskModifier* modifier);
    void RemoveModifier(CMapMaskModifier* modifier);

    // "On": every cell under the shape has a bit of flag. "Over": some cell has one. A modifier
    // that contains the shape judges it by its own flags, one that it straddles fails "on"; out,
    // when not null, receives the modifier that decided, or null when the grid did.
    bool IsRectOnFlag(float minX, float maxX, float minY, float maxY, const int& flag,
                      CMapMaskModifier** out) const;
    bool IsCircleOnFlag(const CVec2& centre, const float& radius, const int& flag,
                        CMapMaskModifier** out) const;
    bool IsRectOverFlag(float minX, float maxX, float minY, float maxY, const int& flag,
                        CMapMaskModifier** out) const;
    bool IsCircleOverFlag(const CVec2& centre, const float& radius, const int& flag,
                          CMapMaskModifier** out) const;

    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    uint32_t GetByteSize() const { return static_cast<uint32_t>(cells.size()); }
    bool HasCells() const { return !cells.empty(); }
    // Map position of the grid's (0, 0) corner.
    const CVec2& GetOffset() const { return offset; }
    void SetOffset(const CVec2& value) { offset = value; }
    const std::vector<CMapMaskModifier*>& GetModifiers() const { return modifiers; }
    // 0 outside the grid.
    uint8_t GetCellFlags(uint32_t column, uint32_t row) const;

    // (width x height) / 2 bytes, one more when the cell count is not a multiple of 4.
    static uint64_t ByteSizeFor(uint64_t width, uint64_t height);

private:
    friend class CMapMaskHelper;

    std::vector<uint8_t> cells;
    uint32_t width = 0;
    uint32_t height = 0;
    CVec2 offset;
    std::vector<CMapMaskModifier*> modifiers;
};
