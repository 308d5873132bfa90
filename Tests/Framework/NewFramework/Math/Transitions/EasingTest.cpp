/*
 * Evaluates the easing curves through the function that GetTransitionFunctionFromType returns for
 * each type. One test checks both ends of every curve, another checks hand-worked points between
 * them, and the last covers type values that have no curve.
 */
#include "Math/Transitions/Easing.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// With a start other than 0 and a duration other than 1, a curve that drops the start or fails to
// divide by the duration misses the expected values.
constexpr float B = 10.0f; // start
constexpr float C = 4.0f;  // change
constexpr float D = 2.0f;  // duration

float Ease(TRANSITION_TYPE type, float t)
{
    return GetTransitionFunctionFromType(type)(t, B, C, D);
}
} // namespace

TEST(Easing, EveryCurveRunsFromStartToEnd)
{
    for (int32_t i = 0; i < TransitionTypeCount; ++i)
    {
        const auto type = static_cast<TRANSITION_TYPE>(i);
        // The back-and-forth curve is back at its start when the time is up; its peak of B + C
        // comes at half time.
        const float end = type == TRANSITION_BACK_AND_FORTH ? B : B + C;
        EXPECT_NEAR(Ease(type, 0.0f), B, 1e-5f) << TransitionTypeNames[i];
        EXPECT_NEAR(Ease(type, D), end, 1e-5f) << TransitionTypeNames[i];
    }
}

TEST(Easing, KnownPoints)
{
    struct Point
    {
        TRANSITION_TYPE type;
        float t;
        float expected;
    };
    // Combined curves run each half at half scale. For example, quad_out_in at D / 4 is half-way
    // through its quad_out half: 0.75 of half the change, so 0.375 * 4 + 10 = 11.5.
    const Point points[] = {
        {TRANSITION_LINEAR, D / 4, B + 0.25f * C},
        {TRANSITION_QUAD_OUT, D / 2, B + 0.75f * C},
        {TRANSITION_QUAD_IN, D / 2, B + 0.25f * C},
        {TRANSITION_QUAD_IN_OUT, D / 4, B + 0.125f * C},
        {TRANSITION_QUAD_OUT_IN, D / 4, B + 0.375f * C},
        {TRANSITION_QUAD_OUT_IN, D / 2, B + 0.5f * C},
        {TRANSITION_BACK_IN, D / 2, B - 0.0876975f * C},
        {TRANSITION_BACK_OUT, D / 2, B + 1.0876975f * C},
        {TRANSITION_BACK_IN_OUT, D / 2, B + 0.5f * C},
        {TRANSITION_BACK_OUT_IN, D / 2, B + 0.5f * C},
        {TRANSITION_BOUNCE_OUT, D / 2, B + 0.765625f * C},
        {TRANSITION_BOUNCE_IN, D / 2, B + 0.234375f * C},
        {TRANSITION_BOUNCE_IN_OUT, D / 2, B + 0.5f * C},
        {TRANSITION_BOUNCE_OUT_IN, D / 4, B + 0.3828125f * C},
        {TRANSITION_ELASTIC_OUT, D / 2, B + 1.046875f * C},
        {TRANSITION_ELASTIC_IN, D / 2, B - 0.046875f * C},
        {TRANSITION_ELASTIC_IN_OUT, D / 2, B + 0.5f * C},
        {TRANSITION_ELASTIC_OUT_IN, D / 4, B + 0.5234375f * C},
        {TRANSITION_ELASTIC_OUT_IN, D * 0.75f, B + 0.4765625f * C},
        {TRANSITION_BACK_AND_FORTH, D / 2, B + C},
    };
    for (const Point& p : points)
        EXPECT_NEAR(Ease(p.type, p.t), p.expected, 1e-5f) << TransitionTypeNames[p.type] << " at " << p.t;
}

TEST(Easing, UnknownTypeLogsAndEasesLinearly)
{
    LogCapture log;
    // Neither 18 nor -1 has a curve, and both get the linear function, so a caller can always call
    // the result.
    const TransitionFunction unknown = GetTransitionFunctionFromType(static_cast<TRANSITION_TYPE>(18));
    EXPECT_TRUE(log.Contains("ERROR: Unhandled case in GetTransitionFunctionFromType()."));
    EXPECT_EQ(unknown, GetTransitionFunctionFromType(TRANSITION_LINEAR));
    EXPECT_EQ(GetTransitionFunctionFromType(static_cast<TRANSITION_TYPE>(-1)), unknown);
    EXPECT_STREQ(TransitionTypeNames[TRANSITION_QUAD_OUT], "quad_out");
    EXPECT_STREQ(TransitionTypeNames[TRANSITION_BACK_AND_FORTH], "back_and_forth");
}
