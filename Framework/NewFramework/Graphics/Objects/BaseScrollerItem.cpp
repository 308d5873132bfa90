/*
 * Tests a touch point against the item's scaled box and, when the touch enters or leaves it,
 * shrinks the item or restores its size.
 */
#include "Graphics/Objects/BaseScrollerItem.h"

#include <algorithm>

namespace
{
bool WithinHalfOpen(float value, float centre, float extent)
{
    const float a = centre - extent;
    const float b = centre + extent;
    return std::min(a, b) < value && value <= std::max(a, b);
}
} // namespace

void CBaseScrollerItem::UpdateTouch(const CVec2& point)
{
    const CMatrix& matrix = GetMatrix();
    float extentX = GetHalfW() * GetScale().x;
    float extentY = GetHalfH() * GetScale().y;
    if (pressedLookApplied)
    {
        // While pressed, the scale already contains pressScale, so it is divided out: a half width
        // of 100 pressed at 0.95 reads 95, and 95 / 0.95 is 100 again.
        extentX /= pressScale;
        extentY /= pressScale;
    }
    touchOver =
        WithinHalfOpen(point.x, matrix.m[12], extentX) && WithinHalfOpen(point.y, matrix.m[13], extentY);
    if (!scaleOnTouch || touchOver == pressedLookApplied)
        return;
    const float factor = touchOver ? pressScale : 1.0f / pressScale;
    SetScale(GetScale().x * factor, GetScale().y * factor);
    pressedLookApplied = touchOver;
}
