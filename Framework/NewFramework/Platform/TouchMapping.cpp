#include "Platform/TouchMapping.h"

#include "Utilities/Assert.h"

STouchPoint MapViewPoint(double viewX, double viewY, const STouchMapping& mapping)
{
    const float scale = SKY_ASSERT(mapping.inputScale > 0.0f, "Touch mapping without an input scale")
                            ? mapping.inputScale
                            : 1.0f;
    const double x = viewX - float(mapping.borderLeft * scale);
    const double y = viewY + -((mapping.fullLogicalHeight - mapping.logicalHeight) / 2);
    return {float(x / scale), float(y / scale)};
}

void DeliverTouch(CInput& input, eTouchPhase phase, TouchKey key, int32_t touchType, double viewX,
                  double viewY, float force, const STouchMapping& mapping)
{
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
