/*
 * Maps elapsed time to an eased value, with one plain function per curve and a table that picks
 * the function by transition type. The functions share one form, with start b, change c and
 * duration d, and keep nothing between calls. Several curves are mirrored or joined from simpler
 * ones. The formulas divide by d, so a caller must pass a duration above zero.
 */
#include "Math/Transitions/Easing.h"

#include "Utilities/Logger.h"

namespace
{
constexpr float BackOvershoot = 1.70158f;
constexpr float BackInOutOvershoot = 2.5949094f; // 1.70158 × 1.525

float Linear(float t, float b, float c, float d)
{
    return c * t / d + b;
}

float QuadIn(float t, float b, float c, float d)
{
    const float x = t / d;
    return c * x * x + b;
}

float QuadOut(float t, float b, float c, float d)
{
    const float x = t / d;
    return -c * x * (x - 2.0f) + b;
}

float QuadInOut(float t, float b, float c, float d)
{
    const float x = t / (d / 2.0f);
    if (x < 1.0f)
        return c / 2.0f * x * x + b;
    // The halves meet at b + c/2: at x = 1 the bracket is 0 × -2 - 1 = -1. At x = 2 it is 1 × -1 -
    // 1 = -2, which gives b + c.
    return -c / 2.0f * ((x - 1.0f) * (x - 3.0f) - 1.0f) + b;
}

// The first half runs `first` over half the change, the second half runs `second` over the rest.
template <TransitionFunction first, TransitionFunction second>
float Chained(float t, float b, float c, float d)
{
    if (t < d / 2.0f)
        return first(2.0f * t, b, c / 2.0f, d);
    // At t = 0.75d this asks second for its value at 0.5d, counted from b + c/2, so the curve is
    // continuous if first ends on its target.
    return second(2.0f * t - d, b + c / 2.0f, c / 2.0f, d);
}

float BackIn(float t, float b, float c, float d)
{
    const float x = t / d;
    // The bracket is negative while x is below about 0.63, so the value first dips behind b, by
    // about 10% of c near x = 0.42.
    return c * x * x * ((BackOvershoot + 1.0f) * x - BackOvershoot) + b;
}

float BackOut(float t, float b, float c, float d)
{
    const float x = t / d - 1.0f;
    return c * (x * x * ((BackOvershoot + 1.0f) * x + BackOvershoot) + 1.0f) + b;
}

float BackInOut(float t, float b, float c, float d)
{
    float x = t / (d / 2.0f);
    if (x < 1.0f)
        return c / 2.0f * (x * x * ((BackInOutOvershoot + 1.0f) * x - BackInOutOvershoot)) + b;
    x -= 2.0f;
    return c / 2.0f * (x * x * ((BackInOutOvershoot + 1.0f) * x + BackInOutOvershoot) + 2.0f) + b;
}

float BounceOut(float t, float b, float c, float d)
{
    const float x = t / d;
    // Four parabolas that meet at 1, as 7.5625 is 2.75 squared: at x = 1/2.75 the first gives 1,
    // and the second has u = -0.5/2.75 there, giving 0.25 + 0.75 = 1.
    float y;
    if (x < 1.0f / 2.75f)
        y = 7.5625f * x * x;
    else if (x < 2.0f / 2.75f)
    {
        const float u = x - 1.5f / 2.75f;
        y = 7.5625f * u * u + 0.75f;
    }
    else if (x < 2.5f / 2.75f)
    {
        const float u = x - 2.25f / 2.75f;
        y = 7.5625f * u * u + 0.9375f;
    }
    else
    {
        const float u = x - 2.625f / 2.75f;
        y = 7.5625f * u * u + 0.984375f;
    }
    return c * y + b;
}

float BounceIn(float t, float b, float c, float d)
{
    return c - BounceOut(d - t, 0.0f, c, d) + b;
}

float BounceInOut(float t, float b, float c, float d)
{
    if (t < d / 2.0f)
        return BounceIn(2.0f * t, 0.0f, c, d) * 0.5f + b;
    return BounceOut(2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

// A polynomial spring: p(0) = 0, p(1) = 1, overshooting in between.
float Spring(float x)
{
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x4 = x3 * x;
    return 5.5f * x - 10.0f * x2 + 7.0f * x3 - x4 - 0.5f * x4 * x;
}

float ElasticOut(float t, float b, float c, float d)
{
    return c * Spring(t / d) + b;
}

float ElasticIn(float t, float b, float c, float d)
{
    return c - c * Spring((d - t) / d) + b;
}

float ElasticInOut(float t, float b, float c, float d)
{
    if (t < d / 2.0f)
        return (c - c * Spring((d - 2.0f * t) / d)) * 0.5f + b;
    return c * Spring((2.0f * t - d) / d) * 0.5f + c * 0.5f + b;
}

float ElasticOutIn(float t, float b, float c, float d)
{
    if (t < d / 2.0f)
        return c / 2.0f * Spring(2.0f * t / d) + b;
    return c / 2.0f + b + (c / 2.0f - c / 2.0f * Spring((2.0f * d - 2.0f * t) / d));
}

float BackAndForth(float t, float b, float c, float d)
{
    const float x = t / d;
    // A quadratic Bézier curve through control values b, b + 2c and b; at x = 0.5 it gives 0.25b +
    // 0.5(b + 2c) + 0.25b = b + c.
    return (1.0f - x) * (1.0f - x) * b + 2.0f * x * (1.0f - x) * (b + 2.0f * c) + x * x * b;
}

// Indexed directly by TRANSITION_TYPE, so the order must follow the enum.
constexpr TransitionFunction Functions[TransitionTypeCount] = {
    Linear,
    QuadOut,
    QuadIn,
    QuadInOut,
    Chained<QuadOut, QuadIn>,
    BackIn,
    BackOut,
    BackInOut,
    Chained<BackOut, BackIn>,
    BounceIn,
    BounceOut,
    BounceInOut,
    Chained<BounceOut, BounceIn>,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    ElasticOutIn,
    BackAndForth,
};
} // namespace

TransitionFunction GetTransitionFunctionFromType(TRANSITION_TYPE type)
{
    if (type < 0 || type >= TransitionTypeCount)
    {
        SKY_LOG("ERROR: Unhandled case in GetTransitionFunctionFromType().");
        return Linear;
    }
    return Functions[type];
}
