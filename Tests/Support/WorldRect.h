/*
 * Works out the screen box of a positionable object, so that a test can compare boxes with each
 * other and with the screen size, and print them when a check fails.
 */
#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Utilities/ScreenInfo.h"

#include <ostream>

// The box an object covers on the screen, from its world position, its own scaled size and its
// alignment: enough to tell whether controls overlap or leave the screen.
struct SWorldRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool Overlaps(const SWorldRect& other) const
    {
        // The comparisons are strict, so boxes that merely share an edge do not overlap: one
        // ending at x = 100 is clear of one starting at 100.
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool IsOnScreen() const
    {
        const CScreenInfo& screen = *CScreenInfo::GetInstance();
        return left >= 0.0f && top >= 0.0f && right <= static_cast<float>(screen.width) &&
               bottom <= static_cast<float>(screen.height);
    }
};

inline std::ostream& operator<<(std::ostream& out, const SWorldRect& rect)
{
    return out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ")";
}

inline SWorldRect WorldRectOf(CBasePositionableObject& object)
{
    const CVec3 at = object.GetWorldPosition();
    const float w = object.GetScaledW();
    const float h = object.GetScaledH();
    // Turns the aligned position into the left or top edge. With position 100 and size 40, near
    // alignment gives 100, centre 80 and the far side 60.
    auto start = [](float position, float size, SPRITE_ALIGNMENT alignment, SPRITE_ALIGNMENT near)
    {
        if (alignment == near)
            return position;
        return alignment == SPRITE_ALIGN_CENTRE ? position - size / 2.0f : position - size;
    };
    const float left = start(at.x, w, object.GetXAlignment(), SPRITE_ALIGN_LEFT);
    const float top = start(at.y, h, object.GetYAlignment(), SPRITE_ALIGN_TOP);
    return {left, top, left + w, top + h};
}
