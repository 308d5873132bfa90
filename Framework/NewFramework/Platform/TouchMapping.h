#pragma once

#include "BaseApplication/Input.h"

// How the view's points relate to the engine's logical units.
struct STouchMapping
{
    float usableLeft = 0.0f;       // where the laid-out area starts in the view, logical units
    float inputScale = 1.0f;       // view points per logical unit
    int32_t fullLogicalHeight = 0; // the screen's logical height
    int32_t logicalHeight = 0;     // the part the game lays out in; centred when shorter
};

enum class eTouchPhase
{
    Began,
    Moved,
    Ended,
    Cancelled,
};

class CScreenInfo;

// The mapping of the screen as it is now.
STouchMapping ScreenTouchMapping(const CScreenInfo& info);

// The logical position of a point given in view points.
STouchPoint MapViewPoint(double viewX, double viewY, const STouchMapping& mapping);
// The view point that maps to the logical position: what a pointer must report to land there.
STouchPoint ViewPointOf(const STouchPoint& logical, const STouchMapping& mapping);

// Hands one pointer event, in view points, to the input. The touch number is the slot the key
// holds or takes, so listeners see one number for a touch in every callback.
void DeliverTouch(CInput& input, eTouchPhase phase, TouchKey key, int32_t touchType, double viewX,
                  double viewY, float force, const STouchMapping& mapping);
