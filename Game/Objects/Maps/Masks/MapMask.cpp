/*
 * Stores the packed placement grid and answers whether a rectangle or circle lies "on" or "over"
 * given flag bits. The four public tests wrap their arguments in a shape struct and hand it to one
 * template, which turns the shape into a box of cells, lets the modifiers decide first in the
 * order they were added, and scans the grid only when none does. Positions stay in map coordinates
 * for modifiers but are made relative to the grid's offset for cells. The grid needs a valid size
 * before a test can succeed.
 */
#include "Game/Objects/Maps/Masks/MapMask.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cells a shape covers: columns col0..col1, rows row0..row1, and for a circle only those
// whose corner lies within the radius of the centre.
struct SCellBox
{
    // Both ends are inclusive and relative to the grid, so col0 == col1 is one column.
    int64_t col0, col1, row0, row1;
};

bool IsBelow(float value, uint32_t limit)
{
    // NaN fails both comparisons, so it counts as out of range too.
    return value >= 0.0f && value < static_cast<float>(limit);
}

struct SRectShape
{
    float minX, maxX, minY, maxY;

    bool FindBox(const CVec2& offset, uint32_t width, uint32_t height, SCellBox& box) const
    {
        // The position is truncated before the offset is taken off, and the order matters with a
        // fractional offset: 10.7 with offset 3.5 gives 10 - 3.5 = 6.5, column 6, where
        // subtracting first would give 7.
        const float col0 = std::trunc(std::trunc(minX) - offset.x),
                    col1 = std::trunc(std::trunc(maxX) - offset.x);
        const float row0 = std::trunc(std::trunc(minY) - offset.y),
                    row1 = std::trunc(std::trunc(maxY) - offset.y);
        // The ends are checked separately so that nothing out of range is ever converted.
        if (!IsBelow(col0, width) || !IsBelow(col1, width) || !IsBelow(row0, height) ||
            !IsBelow(row1, height))
            return false;
        box = {static_cast<int64_t>(col0), static_cast<int64_t>(col1), static_cast<int64_t>(row0),
               static_cast<int64_t>(row1)};
        return true;
    }
    bool Covers(int64_t, int64_t) const { return true; }
    bool IsInside(const CMapMaskModifier& modifier) const
    {
        return modifier.ContainsRect(minX, maxX, minY, maxY);
    }
    bool Touches(const CMapMaskModifier& modifier) const
    {
        return modifier.IntersectsRect(minX, maxX, minY, maxY);
    }
};

struct SCircleShape
{
    CVec2 centre;
    float radius;
    CVec2 local; // the centre relative to the grid

    bool FindBox(const CVec2& offset, uint32_t width, uint32_t height, SCellBox& box)
    {
        // Covers reads this, so FindBox has to run first; that is why it is not const here.
        local = centre - offset;
        const float col0 = std::trunc(std::trunc(local.x) - radius),
                    col1 = std::trunc(std::trunc(local.x) + radius);
        const float row0 = std::trunc(std::trunc(local.y) - radius),
                    row1 = std::trunc(std::trunc(local.y) + radius);
        if (!IsBelow(col0, width) || !IsBelow(col1, width) || !IsBelow(row0, height) ||
            !IsBelow(row1, height))
            return false;
        box = {static_cast<int64_t>(col0), static_cast<int64_t>(col1), static_cast<int64_t>(row0),
               static_cast<int64_t>(row1)};
        return true;
    }
    bool Covers(int64_t column, int64_t row) const
    {
        const float dx = static_cast<float>(column) - local.x, dy = static_cast<float>(row) - local.y;
        // Compares squares to avoid a root; the rim counts. With local (10, 10) and radius 2, cell
        // (12, 10) is in (4 <= 4) and (11, 12) is out (5 > 4).
        return dx * dx + dy * dy <= radius * radius;
    }
    bool IsInside(const CMapMaskModifier& modifier) const { return modifier.ContainsCircle(centre, radius); }
    bool Touches(const CMapMaskModifier& modifier) const { return modifier.IntersectsCircle(centre, radius); }
};

// wholly: the "on" test (every cell has the flag); otherwise the "over" test (some cell has it).
template <typename Shape>
bool TestShape(const CMapMask& mask, Shape shape, int flag, bool wholly, CMapMaskModifier** out)
{
    SCellBox box;
    // This exit leaves out unwritten, and its false also answers "over", so that result alone
    // doesn't prove the flag is absent under the shape.
    if (!mask.HasCells() || !shape.FindBox(mask.GetOffset(), mask.GetWidth(), mask.GetHeight(), box))
        return false;
    // The first modifier that decides ends the search, so where areas overlap the earlier added
    // one wins. A modifier without the flag that is only touched in an "over" test decides
    // nothing, and the search goes on.
    for (CMapMaskModifier* modifier : mask.GetModifiers())
    {
        const bool hasFlag = (modifier->GetFlags() & flag) != 0;
        // "On" needs the modifier's flag with the shape wholly inside; touching it without
        // that fails. "Over" needs the flag and a touch; being wholly inside without it fails.
        const bool decidesTrue = hasFlag && (wholly ? shape.IsInside(*modifier) : shape.Touches(*modifier));
        if (decidesTrue || (wholly ? shape.Touches(*modifier) : shape.IsInside(*modifier)))
        {
            if (out)
                *out = modifier;
            return decidesTrue;
        }
    }
    if (out)
        *out = nullptr;
    for (int64_t row = box.row0; row <= box.row1; ++row)
    {
        for (int64_t column = box.col0; column <= box.col1; ++column)
        {
            if (!shape.Covers(column, row))
                continue;
            const bool has =
                (mask.GetCellFlags(static_cast<uint32_t>(column), static_cast<uint32_t>(row)) & flag) != 0;
            // One cell settles it: "on" stops with false at the first cell lacking the flag,
            // "over" with true at the first having it.
            if (has != wholly)
                return has;
        }
    }
    // No cell objected, so "on" holds and "over" does not; the same applies when a small circle
    // covers no cell corner.
    return wholly;
}
} // namespace

uint64_t CMapMask::ByteSizeFor(uint64_t width, uint64_t height)
{
    const uint64_t count = width * height;
    // A 480 x 320 grid has 153600 cells and takes 76800 bytes; 5 cells take 2 + 1 = 3, and 6 take
    // 3 + 1 = 4, one more than the packing needs.
    return count / 2 + ((count & 3) != 0 ? 1 : 0);
}

void CMapMask::InitialiseMask(const uint32_t& newWidth, const uint32_t& newHeight)
{
    if (newWidth == 0 || newHeight == 0 || newWidth > MaxSide || newHeight > MaxSide)
    {
        SKY_LOG("Invalid dimension size (%d, %d)", newWidth, newHeight);
        return;
    }
    // The same size reuses the buffer and only zeroes it. Offset and modifiers survive either way.
    if (newWidth == width && newHeight == height && !cells.empty())
    {
        Clear();
        return;
    }
    width = newWidth;
    height = newHeight;
    cells.assign(ByteSizeFor(width, height), 0);
}

void CMapMask::Clear()
{
    std::fill(cells.begin(), cells.end(), 0);
}

void CMapMask::AddModifier(CMapMaskModifier* modifier)
{
    // Duplicates are kept, and each needs its own RemoveModifier call.
    if (modifier)
        modifiers.push_back(modifier);
}

void CMapMask::RemoveModifier(CMapMaskModifier* modifier)
{
    const auto found = std::find(modifiers.begin(), modifiers.end(), modifier);
    // An unknown pointer is ignored. Erasing keeps the order of the rest, on which the tests'
    // precedence depends.
    if (found != modifiers.end())
        modifiers.erase(found);
}

uint8_t CMapMask::GetCellFlags(uint32_t column, uint32_t row) const
{
    if (column >= width || row >= height || cells.empty())
        return 0;
    // Row by row: at width 480, column 3 of row 1 is index 483, the high half of byte 241.
    const uint64_t index = column + static_cast<uint64_t>(row) * width;
    const uint8_t pair = cells[index / 2];
    return index % 2 == 0 ? pair & 0x0F : pair >> 4;
}

bool CMapMask::IsRectOnFlag(float minX, float maxX, float minY, float maxY, const int& flag,
                            CMapMaskModifier** out) const
{
    return TestShape(*this, SRectShape{minX, maxX, minY, maxY}, flag, true, out);
}

bool CMapMask::IsCircleOnFlag(const CVec2& centre, const float& radius, const int& flag,
                              CMapMaskModifier** out) const
{
    // The empty third member is the grid-relative centre, filled in by FindBox on the template's
    // own copy.
    return TestShape(*this, SCircleShape{centre, radius, {}}, flag, true, out);
}

bool CMapMask::IsRectOverFlag(float minX, float maxX, float minY, float maxY, const int& flag,
                              CMapMaskModifier** out) const
{
    return TestShape(*this, SRectShape{minX, maxX, minY, maxY}, flag, false, out);
}

bool CMapMask::IsCircleOverFlag(const CVec2& centre, const float& radius, const int& flag,
                                CMapMaskModifier** out) const
{
    return TestShape(*this, SCircleShape{centre, radius, {}}, flag, false, out);
}
