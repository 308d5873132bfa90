/*
 * Steps particle emitters through fixed time steps and checks how many particles they make, how
 * those move, fade and die, and how dead ones are used again. Each test builds its own emitter,
 * sets ranges and timing, then calls Process as a frame loop would. Tests of a single particle
 * switch timed emission off and call EmitParticle by hand. Dead particles stay in the emitter's
 * list, so its size is not the number alive.
 */
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Support/RenderRecording.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace PARTICLES;

namespace
{
class ParticleEmitterTest : public RenderRecording
{
protected:
    // Counts the particles in use; the size of the list won't do, since dead ones stay in it until
    // an emission takes them again.
    size_t Live(const CParticleEmitter& emitter)
    {
        size_t live = 0;
        for (const auto& particle : emitter.GetParticles())
            live += particle->IsDead() ? 0 : 1;
        return live;
    }

    SSpriteInfo frame = MakeSpriteInfo(32, 32, 0, 0, 8, 8, 1.0f, 1.0f, 0, 0, 0, 0);
};

// A ring of radius 10 around the emitter.
struct Ring : ISpawnArea
{
    // One turn of the circle for t from 0 to 1: 0.25 gives 90 degrees. The offset is never zero,
    // so each sample has an outward direction.
    CVec2 Sample(float t) const override { return CVec2::FromAngle(t * 360.0f, 10.0f); }
};
} // namespace

TEST_F(ParticleEmitterTest, CatchUpEmitsOncePerIntervalThatALongFramePassed)
{
    // The first emission falls at time zero. With catch up, 0.35 s holds emissions at 0, 0.1, 0.2
    // and 0.3, and the next is due 0.05 s later; without it one particle comes out and the
    // countdown starts again at the full 0.1 s.
    const struct
    {
        bool catchUp;
        size_t emitted;
        float countdown;
    } cases[] = {{false, 1, 0.1f}, {true, 4, 0.05f}};
    for (const auto& c : cases)
    {
        CParticleEmitter emitter(CVec2(), &frame, nullptr);
        emitter.ranges.lifetime = {10.0f, 0.0f};
        emitter.SetEmitInterval(0.1f, false);
        emitter.SetCatchUp(c.catchUp);
        emitter.Process(0.35);
        EXPECT_EQ(emitter.GetParticles().size(), c.emitted) << "catch up " << c.catchUp;
        EXPECT_NEAR(emitter.GetCountdown(), c.countdown, 1e-6f) << "catch up " << c.catchUp;
    }
}

TEST_F(ParticleEmitterTest, EmitDurationStopsEmittingAfterItsFrames)
{
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.ranges.lifetime = {10.0f, 0.0f};
    emitter.SetEmitInterval(0.25f, false);
    emitter.SetEmitDuration(1.0f);
    // Two seconds of updates against a duration of one: emissions at 0, 0.25, 0.5 and 0.75 s give
    // 4, and the last four updates add nothing.
    for (int i = 0; i < 8; ++i)
        emitter.Process(0.25);
    EXPECT_EQ(emitter.GetParticles().size(), 4u);
    EXPECT_FALSE(emitter.IsEmitting());
}

TEST_F(ParticleEmitterTest, LifetimeEndsAtTheFirstUpdateFromItsAgeAndNegativeNeverExpires)
{
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.SetEmitting(false);
    emitter.ranges.lifetime = {2.0f, 0.0f};
    emitter.ranges.speed = {10.0f, 0.0f};
    emitter.SetFixedDirection(true);
    emitter.EmitParticle(nullptr);
    CParticle& particle = *emitter.GetParticles()[0];
    for (int i = 0; i < 20; ++i)
        emitter.Process(0.1);
    // 0.0001 s at Init plus 2 s: the age has reached 2, but this update only found out.
    const float x = particle.GetX();
    // The lifetime is tested before the step is taken, so the update that kills the particle
    // doesn't move it, though its speed is 10.
    emitter.Process(0.1);
    EXPECT_TRUE(particle.IsDead());
    EXPECT_EQ(particle.GetX(), x);

    CParticleEmitter forever(CVec2(), &frame, nullptr);
    forever.SetEmitting(false);
    forever.ranges.lifetime = {-1.0f, 0.0f};
    CFadeWithGrav fade(CVec2(0.0f, 0.0f));
    forever.AddModifier(&fade);
    forever.EmitParticle(nullptr);
    // A thousand seconds in all. Age divided by a lifetime of -1 would make no sense as a fade, so
    // the modifier has to leave alpha at 1.
    for (int i = 0; i < 10000; ++i)
        forever.Process(0.1);
    EXPECT_TRUE(forever.HasLiveParticles());
    EXPECT_EQ(forever.GetParticles()[0]->GetAlpha(AllCorners), 1.0f);
}

TEST_F(ParticleEmitterTest, DirectionIsOutwardFromTheSpawnOffsetOrFixed)
{
    Ring ring;
    // Without a spawn area the offset is zero, which has no direction, so the first particle stays
    // put in spite of its speed of 50. A fixed direction takes its heading from the ranges and
    // needs no offset.
    const struct
    {
        bool fixed;
        const ISpawnArea* area;
        bool moves;
    } cases[] = {{false, nullptr, false}, {false, &ring, true}, {true, nullptr, true}};
    for (const auto& c : cases)
    {
        CParticleEmitter emitter(CVec2(100, 100), &frame, nullptr);
        emitter.SetEmitting(false);
        emitter.ranges.lifetime = {5.0f, 0.0f};
        emitter.ranges.speed = {50.0f, 0.0f};
        emitter.SetFixedDirection(c.fixed);
        emitter.SetSpawnArea(c.area);
        emitter.EmitParticle(nullptr);
        const CParticle& particle = *emitter.GetParticles()[0];
        const CVec2 born = particle.GetXY();
        emitter.Process(1.0);
        EXPECT_EQ(particle.GetXY() != born, c.moves)
            << "fixed " << c.fixed << " area " << (c.area != nullptr);
        if (c.area)
        {
            // Away from the emitter along the spawn offset.
            const CVec2 out = born - CVec2(100, 100);
            EXPECT_GT(particle.GetVelocity().Dot(out), 0.0f);
            EXPECT_NEAR(out.Length(), 10.0f, 0.01f); // and Init's tiny first step
        }
    }
}

TEST_F(ParticleEmitterTest, DampingActsPerSecondOnTheWeightedAxes)
{
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.SetEmitting(false);
    emitter.ranges.lifetime = {10.0f, 0.0f};
    emitter.ranges.speed = {100.0f, 0.0f};
    // At 45 degrees the speed of 100 splits into about 70.7 on each axis, so damped x and
    // untouched y can be compared.
    emitter.ranges.direction = {MathHelper::Pi / 4.0f, 0.0f};
    emitter.SetFixedDirection(true);
    emitter.ranges.damping = {0.5f, 0.0f};
    emitter.ranges.dampingWeights = {{1.0f, 0.0f}, {0.0f, 0.0f}};
    emitter.EmitParticle(nullptr);
    const CParticle& particle = *emitter.GetParticles()[0];
    const CVec2 start = particle.GetVelocity();
    // Ten steps make one second, in which a damping of 0.5 halves x from about 70.7 to 35.4.
    // Halving at each update instead would leave about a thousandth.
    for (int i = 0; i < 10; ++i)
        emitter.Process(0.1);
    EXPECT_NEAR(particle.GetVelocity().x, start.x * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(particle.GetVelocity().y, start.y);
}

TEST_F(ParticleEmitterTest, SnowBelowTheScreenDiesAndIsReusedByTheNextEmission)
{
    const int32_t height = CScreenInfo::GetInstance()->height;
    CParticleEmitter emitter(CVec2(0, static_cast<float>(height) + 5.0f), &frame, nullptr);
    CSnowModifier::SSettings settings;
    // Moves the flake 10 per update whatever the step's length: from 5 below the bottom to 15 at
    // Init and 25 after the next update.
    settings.drift = CVec2(0.0f, 10.0f);
    CSnowModifier snow(settings, 7);
    emitter.AddModifier(&snow);
    emitter.ranges.lifetime = {-1.0f, 0.0f};
    emitter.SetEmitInterval(1.0f, false);
    emitter.Process(0.1); // emits; Init's step drifts it to 15 below the bottom
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    CParticle* first = emitter.GetParticles()[0].get();
    emitter.Process(0.1); // 25 below the bottom: past the 20-point margin
    EXPECT_TRUE(first->IsDead());
    // The next emission is due about a second after the first. The loop must stop at the first
    // live particle, because a new flake also starts near the bottom and dies one update later.
    for (int i = 0; i < 12 && !emitter.HasLiveParticles(); ++i)
        emitter.Process(0.1);
    EXPECT_TRUE(emitter.HasLiveParticles());
    EXPECT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_EQ(emitter.GetParticles()[0].get(), first);
}

TEST_F(ParticleEmitterTest, RandomisedFirstIntervalAndSeedsMakeRunsReproducible)
{
    auto run = [&](int32_t seed)
    {
        CParticleEmitter emitter(CVec2(50, 50), &frame, nullptr);
        // The seed comes before the interval, because the random first countdown is drawn from it.
        emitter.SetSeed(seed);
        emitter.SetEmitInterval(2.0f, true);
        const float first = emitter.GetCountdown();
        EXPECT_GE(first, 0.0f);
        EXPECT_LT(first, 2.0f);
        emitter.SetEmitInterval(0.05f, false);
        emitter.ranges.lifetime = {1.0f, 0.5f};
        emitter.ranges.speed = {80.0f, 40.0f};
        emitter.ranges.positionJitter = CVec2(5.0f, 5.0f);
        emitter.ranges.angle = {0.0f, 180.0f};
        std::vector<float> trace{first};
        for (int i = 0; i < 120; ++i)
        {
            emitter.Process(1.0 / 60.0);
            for (const auto& particle : emitter.GetParticles())
                trace.push_back(particle->GetX() + particle->GetY() * 0.5f + particle->GetAngle());
        }
        return trace;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

TEST_F(ParticleEmitterTest, SteadyEmitterStopsGrowingOnceDeadParticlesComeBack)
{
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.SetEmitInterval(0.1f, false);
    emitter.SetParticlesPerEmission(3);
    emitter.ranges.lifetime = {0.5f, 0.0f};
    for (int i = 0; i < 20; ++i)
        emitter.Process(0.1);
    const size_t settled = emitter.GetParticles().size();
    for (int i = 0; i < 50; ++i)
        emitter.Process(0.1);
    EXPECT_EQ(emitter.GetParticles().size(), settled);
    // 3 particles each 0.1 s, living 0.5 s, keep about 15 alive; 21 leaves room for two more
    // emissions that are dead or about to die.
    EXPECT_LE(settled, 21u);
    EXPECT_GE(Live(emitter), 15u);
}

TEST_F(ParticleEmitterTest, ParentedParticlesGoBackOnTopWhenReused)
{
    CBasePositionableObject layer;
    CBasePositionableObject other;
    layer.AddChild(&other);
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.SetParent(&layer);
    emitter.SetEmitting(false);
    emitter.ranges.lifetime = {0.1f, 0.0f};
    emitter.EmitParticle(nullptr);
    CParticle* particle = emitter.GetParticles()[0].get();
    // The first update takes the age past 0.1; the second finds that out and kills the particle.
    emitter.Process(0.2);
    emitter.Process(0.2);
    ASSERT_TRUE(particle->IsDead());
    // Added again, other moves to the end of the children, so the particle can be last only if its
    // reuse attaches it anew.
    layer.RemoveChild(&other);
    layer.AddChild(&other);
    emitter.EmitParticle(particle);
    EXPECT_EQ(&layer.GetChildren().back(), particle);
    emitter.KillAllParticles();
    EXPECT_EQ(&layer.GetChildren().back(), &other);
}

TEST_F(ParticleEmitterTest, FadeFollowsAgeAndGravityPulls)
{
    CParticleEmitter emitter(CVec2(), &frame, nullptr);
    emitter.SetEmitting(false);
    CFadeWithGrav fade(CVec2(0.0f, 100.0f));
    emitter.AddModifier(&fade);
    EXPECT_TRUE(emitter.HasModifier(&fade));
    emitter.ranges.lifetime = {2.0f, 0.0f};
    emitter.EmitParticle(nullptr);
    for (int i = 0; i < 10; ++i)
        emitter.Process(0.1);
    const CParticle& particle = *emitter.GetParticles()[0];
    // The last fade saw the age at the start of the last update: 0.9 of 2 seconds.
    EXPECT_NEAR(particle.GetAlpha(AllCorners), 0.55f, 0.01f);
    EXPECT_NEAR(particle.GetVelocity().y, 100.0f, 0.1f);
    emitter.Draw();
    EXPECT_EQ(Batches().size(), 1u);
}
