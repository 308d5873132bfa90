/*
 * Converts between view points and the engine's logical units, and hands pointer events to the
 * input in logical units. ScreenTouchMapping takes the figures from the screen, MapViewPoint and
 * ViewPointOf apply them in opposite directions, and DeliverTouch maps a point before it passes
 * the event on.
 */
#include "Platform/TouchMapping.h"

#include "Utilities/Assert.h"
#include "Utilities/ScreenInfo.h"

namespace
{
float MappingInputScale(const STouchMapping& mapping)
{
    // The scale is a divisor in MapViewPoint, so a zero or negative one is replaced by 1.
    return SKY_ASSERT(mapping.inputScale > 0.0f, "Touch mapping without an input scale") ? mapping.inputScale
                                                                                         : 1.0f;
}

double MappingTopOffset(const STouchMapping& mapping)
{
    // Integer halving: heights of 769 and 640 differ by 129 and give -64.
    return -((mapping.fullLogicalHeight - mapping.logicalHeight) / 2);
}
} // namespace

STouchMapping ScreenTouchMapping(const CScreenInfo& info)
{
    STouchMapping mapping;
    // The same origin the projection draws from: the usable width sits centred between the
    // side borders, so a touch lands on what is drawn under it even when they differ.
    mapping.usableLeft = static_cast<float>(info.fullWidth - info.width) * 0.5f;
    mapping.inputScale = info.inputScale;
    mapping.fullLogicalHeight = info.fullHeight;
    mapping.logicalHeight = info.height;
    return mapping;
}

STouchPoint MapViewPoint(double viewX, double viewY, const STouchMapping& mapping)
{
    const float scale = MappingInputScale(mapping);
    // With usableLeft 20 and scale 2, a viewX of 240 becomes (240 - 40) / 2 = 100; ViewPointOf
    // turns 100 back into 240.
    const double x = viewX - float(mapping.usableLeft * scale);
    const double y = viewY + MappingTopOffset(mapping);
    return {float(x / scale), float(y / scale)};
}

STouchPoint ViewPointOf(const STouchPoint& logical, const STouchMapping& mapping)
{
    const float scale = MappingInputScale(mapping);
    const double x = double(logical.x) * scale + float(mapping.usableLeft * scale);
    const double y = double(logical.y) * scale - MappingTopOffset(mapping);
    return {float(x), float(y)};
}

void DeliverTouch(CInput& input, eTouchPhase phase, TouchKey key, int32_t touchType, double viewX,
                  double viewY, float force, const STouchMapping& mapping)
{
    // Looked up once before the phase is examined, so all four phases report the slot found for
    // the key.
    const int32_t touchNumber = input.FindTouchSlot(key);
    const STouchPoint point = MapViewPoint(viewX, viewY, mapping);
    switch (phase)
    {
    case eTouchPhase::Began:
        input.TouchBegan(touchNumber, key, touchType, point.x, point.y, force);
        break;
    case eTouchPhase::Moved:
        input.TouchMoved(touchNumber, key, touchType, point.x, point.y, force);
        break;
    case eTouchPhase::Ended:
        input.TouchEnded(touchNumber, key, touchType, point.x, point.y);
        break;
    case eTouchPhase::Cancelled:
        input.TouchCancelled(touchNumber, key, touchType);
        break;
    }
}
