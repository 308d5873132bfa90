#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "PuffetWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
// Emitters drawing the "InGame" test frames, with a parent for the trail kind.
class BossEmittersTest : public PuffetWorld
{
protected:
    SSpriteInfo* Frame() { return textures.GetSpriteInfoPtr("InGame", "pop"); }

    static float NormalisedDegrees(float degrees)
    {
        const float wrapped = std::fmod(degrees, 360.0f);
        return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
    }

    CBasePositionableObject parent;
};
} // namespace

// The timer must pass the interval: 0.12 s at 0.05 emits twice and keeps 0.02 s; 0.05 s emits none.
TEST_F(BossEmittersTest, TrailsEmitPerWholeIntervalPassed)
{
    struct Case
    {
        float step;
        size_t particles;
        float timerLeft;
    };
    for (const Case& test : {Case{0.12f, 2, 0.02f}, Case{0.05f, 0, 0.05f}})
    {
        SCOPED_TRACE(test.step);
        CBossTrailEmitter trail(registry.get(), 0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f);
        trail.AddSprite(Frame());
        trail.SetParent(&parent);
        trail.Process(Step(test.step));
        EXPECT_EQ(trail.GetLiveParticles().size(), test.particles);
        EXPECT_NEAR(trail.GetEmitTimer(), test.timerLeft, 1e-6f);
        trail.SetParent(nullptr);
    }
}

// A trail needs a parent and a picture; the ring and burst kinds need no parent.
TEST_F(BossEmittersTest, OnlyTheTrailNeedsAParent)
{
    CBossTrailEmitter orphan(registry.get(), 0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f);
    orphan.AddSprite(Frame());
    orphan.Process(Step(0.2f));
    EXPECT_TRUE(orphan.GetLiveParticles().empty());

    CBossTrailEmitter blank(registry.get(), 0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f);
    blank.SetParent(&parent);
    blank.Process(Step(0.2f));
    EXPECT_TRUE(blank.GetLiveParticles().empty()) << "nothing to draw particles with";
    blank.SetParent(nullptr);

    CBossIntroEmitter burst(registry.get(), 3, 0.05f, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f);
    burst.AddSprite(Frame());
    burst.Process(Step(0.06f));
    EXPECT_EQ(burst.GetLiveParticles().size(), 3u);
}

// A ring of 4 is 90° apart, turned by a whole number of degrees; inward particles head to the centre.
TEST_F(BossEmittersTest, RingsAreEvenlySpaced)
{
    for (bool inward : {false, true})
    {
        SCOPED_TRACE(inward);
        CBossShieldEmitter ring(registry.get(), 4, inward, 0.05f, 30.0f, 0.5f, 150.0f, 1.0f);
        ring.AddSprite(Frame());
        ring.SetXY(200.0f, 100.0f);
        ring.Process(Step(0.06f));
        const std::vector<CBossTrailParticle*>& live = ring.GetLiveParticles();
        ASSERT_EQ(live.size(), 4u);
        const float first = live[0]->GetHeading();
        EXPECT_EQ(first, std::floor(first));
        for (size_t i = 0; i < live.size(); ++i)
        {
            EXPECT_FLOAT_EQ(live[i]->GetHeading(), first + 90.0f * static_cast<float>(i));
            // Born on the ring of 30, then flown 9 units (150 × 0.06 s) in the same step.
            const float outward = live[i]->GetHeading() - (inward ? 180.0f : 0.0f);
            const float radians = outward * 3.14159265f / 180.0f;
            const float radius = inward ? 21.0f : 39.0f;
            EXPECT_NEAR(live[i]->GetX(), 200.0f + radius * std::cos(radians), 1e-3f);
            EXPECT_NEAR(live[i]->GetY(), 100.0f + radius * std::sin(radians), 1e-3f);
        }
    }
}

// Half way through its life a particle is at half scale and half alpha; dead ones are reused.
TEST_F(BossEmittersTest, ParticlesFadeAndAreReused)
{
    CBossTrailEmitter trail(registry.get(), 0.05f, 0.0f, 0.0f, 1.0f, 50.0f, 2.0f);
    trail.AddSprite(Frame());
    trail.SetParent(&parent);
    trail.Process(Step(0.06f));
    ASSERT_EQ(trail.GetLiveParticles().size(), 1u);
    CBossTrailParticle* particle = trail.GetLiveParticles()[0];
    trail.SetEmitting(false);
    trail.Process(Step(0.44f)); // a particle runs in the step that makes it
    EXPECT_NEAR(particle->GetLifeLeft(), 0.5f, 1e-5f);
    EXPECT_NEAR(particle->GetScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(particle->GetSprite()->GetAlpha(0), 0.5f, 0.01f);
    trail.Process(Step(0.6f));
    trail.Process(Step(0.01f));
    EXPECT_TRUE(trail.GetLiveParticles().empty());
    EXPECT_EQ(trail.GetSpareCount(), 1u);
    trail.SetEmitting(true);
    trail.Process(Step(0.06f));
    ASSERT_EQ(trail.GetLiveParticles().size(), 1u);
    EXPECT_EQ(trail.GetLiveParticles()[0], particle) << "the spare particle comes back";
    EXPECT_NEAR(particle->GetLifeLeft(), 0.94f, 1e-5f);
    trail.SetParent(nullptr);
}

// Start equal to target: the fireball stays and explodes there; the trails stop once; the
// projectile lasts until its last smoke is gone.
TEST_F(BossEmittersTest, StunProjectileExplodesAfterOneSecondAndWaitsForItsSmoke)
{
    CBossStunProjectile same(registry.get(), 50.0f, 60.0f, 50.0f, 60.0f);
    for (const CVec2& point : {same.GetFlightPath().GetStart(), same.GetFlightPath().GetControl1(),
                               same.GetFlightPath().GetControl2(), same.GetFlightPath().GetEnd()})
    {
        EXPECT_EQ(point.x, 50.0f);
        EXPECT_EQ(point.y, 60.0f);
    }
    same.Process(Step(0.5f));
    EXPECT_EQ(same.GetX(), 50.0f);
    EXPECT_FALSE(same.HasExploded());
    same.Process(Step(0.6f));
    EXPECT_TRUE(same.HasExploded());
    EXPECT_FALSE(same.GetSmokeEmitter()->IsEmitting());
    EXPECT_FALSE(same.GetLavaEmitter()->IsEmitting());

    CBossStunProjectile flying(registry.get(), 0.0f, 0.0f, 100.0f, 0.0f);
    flying.GetSmokeEmitter()->AddSprite(textures.GetSpriteInfoPtr("InGame", "pop"));
    for (int i = 0; i < 4; ++i)
        flying.Process(Step(0.25f));
    CMotionCurve flight = flying.GetFlightPath();
    EXPECT_NEAR(flying.GetX(), flight.GetPoint(1.0f).x, 1e-3f);
    flying.Process(Step(0.05f));
    ASSERT_TRUE(flying.HasExploded());
    EXPECT_FALSE(flying.GetSmokeEmitter()->GetLiveParticles().empty());
    flying.Process(Step(1.0f));
    EXPECT_FALSE(flying.IsFinished()) << "smoke lives two seconds";
    for (int i = 0; i < 11; ++i)
        flying.Process(Step(0.1f));
    EXPECT_TRUE(flying.GetSmokeEmitter()->GetLiveParticles().empty());
    EXPECT_TRUE(flying.IsFinished());
}
