#include "Game/Objects/Maps/BouncyArrow.h"

#include "BaseApplication/GameTime.h"
#include "Graphics/Objects/Sprite.h"
#include "Math/Transitions/Transitions.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// The arrow and the transition registry, stepped as the application steps them: transitions
// first, then the scene.
struct ArrowWorld
{
    explicit ArrowWorld(float lifetime = -1.0f) { arrow.SetLifetime(lifetime); }

    void Step(float seconds)
    {
        transitions.Process(seconds);
        GameTime time;
        time.deltaSeconds = seconds;
        arrow.Process(time);
    }

    CTransitions transitions;
    CBouncyArrow arrow{nullptr, &transitions};
};
} // namespace

TEST(BouncyArrowTest, SlidesOutToTwentyAndBackToTenThenAgain)
{
    ArrowWorld world;
    EXPECT_EQ(world.arrow.GetSprite()->GetParent(), &world.arrow);
    // Quadratic easing: a quarter second into a half is three quarters of the way.
    const struct
    {
        int frames;
        float x;
    } cases[] = {{5, 17.5f}, {10, 20.0f}, {15, 17.5f}, {20, 10.0f}};
    int done = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frames);
        for (; done < c.frames; ++done)
            world.Step(0.05f);
        EXPECT_NEAR(world.arrow.GetSprite()->GetX(), c.x, 1e-3f);
    }
    // The slide starts over once the registry has seen it end, and never leaves 10..20.
    float farthest = 0.0f;
    for (int frame = 0; frame < 600; ++frame)
    {
        world.Step(0.05f);
        const float x = world.arrow.GetSprite()->GetX();
        ASSERT_GE(x, 10.0f - 1e-3f);
        ASSERT_LE(x, 20.0f + 1e-3f);
        farthest = std::max(farthest, x);
    }
    EXPECT_NEAR(farthest, 20.0f, 1e-3f);
    EXPECT_TRUE(world.arrow.IsVisible());
}

TEST(BouncyArrowTest, ALifetimeHidesTheArrowAtTheFirstSlideEndPastIt)
{
    ArrowWorld world(2.5f);
    float now = 0.0f;
    while (world.arrow.IsVisible() && now < 10.0f)
    {
        world.Step(0.05f);
        now += 0.05f;
    }
    // 2.5 s have passed during the third slide, which ends after 3 s.
    EXPECT_GE(now, 3.0f);
    EXPECT_LT(now, 3.3f);
}

TEST(BouncyArrowTest, LeavesTheRegistryWhenDeleted)
{
    CTransitions transitions;
    TRANS_ID used;
    {
        CBouncyArrow arrow(nullptr, &transitions);
        used = transitions.CreateTransition(0, true);
        transitions.DeleteTransition(used);
    }
    // Both slots are free again: the next two ids are the ones the arrow and the probe held.
    const TRANS_ID first = transitions.CreateTransition(0, true);
    EXPECT_LT(first, used);
}
