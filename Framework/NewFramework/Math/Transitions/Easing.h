#pragma once

#include <cstdint>

// Easing curves in the classic start/change/duration form. Note that 1 is the decelerating
// quadratic and 2 the accelerating one, unlike the in/out order of the other families.
enum TRANSITION_TYPE : int32_t
{
    TRANSITION_LINEAR = 0,
    TRANSITION_QUAD_OUT = 1,
    TRANSITION_QUAD_IN = 2,
    TRANSITION_QUAD_IN_OUT = 3,
    TRANSITION_QUAD_OUT_IN = 4,
    TRANSITION_BACK_IN = 5,
    TRANSITION_BACK_OUT = 6,
    TRANSITION_BACK_IN_OUT = 7,
    TRANSITION_BACK_OUT_IN = 8,
    TRANSITION_BOUNCE_IN = 9,
    TRANSITION_BOUNCE_OUT = 10,
    TRANSITION_BOUNCE_IN_OUT = 11,
    TRANSITION_BOUNCE_OUT_IN = 12,
    TRANSITION_ELASTIC_IN = 13,
    TRANSITION_ELASTIC_OUT = 14,
    TRANSITION_ELASTIC_IN_OUT = 15,
    TRANSITION_ELASTIC_OUT_IN = 16,
    TRANSITION_BACK_AND_FORTH = 17, // from start to start + change at the middle and back
};

inline constexpr int32_t TransitionTypeCount = 18;

inline constexpr const char* TransitionTypeNames[TransitionTypeCount] = {
    "linear",        "quad_out",    "quad_in",     "quad_in_out",    "quad_out_in",    "back_in",
    "back_out",      "back_in_out", "back_out_in", "bounce_in",      "bounce_out",     "bounce_in_out",
    "bounce_out_in", "elastic_in",  "elastic_out", "elastic_in_out", "elastic_out_in", "back_and_forth",
};

// (elapsed t, start b, change c, duration d) -> value at t.
using TransitionFunction = float (*)(float t, float b, float c, float d);

// An unknown type logs and eases linearly.
TransitionFunction GetTransitionFunctionFromType(TRANSITION_TYPE type);
