#include "Game/Objects/Puffets/StatusEffects/PullingStatusEffects.h"
#include "Events/EventManager.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/CrippleStatusEffects.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "TowerEffectWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
using PullingStatusEffectsTest = TowerEffectWorld;

constexpr float Frame = 0.1f;
// The path point at distance 300, straight above the tower at (200, 200).
const CVec2 PathPoint{200.0f, 160.0f};

float DistanceBetween(const CVec2& a, const CVec2& b)
{
    return (a - b).Length();
}
} // namespace

// Facing angle 0, the tower's back points at 90 degrees: the curve leaves 30 units that way, bends
// through a point 60.2 to 100.1 units out within 40 degrees of it, and ends on the path point.
TEST_F(PullingStatusEffectsTest, ACurveLeavesTheTowersBackAndBendsWithinItsSpread)
{
    for (const uint32_t seed : {1u, 7u, 4242u, 2147483000u})
    {
        SCOPED_TRACE(seed);
        manager.Clear();
        tower.SeedRandom(seed);
        CPuffet* puffet = Spawn("Red", 300.0f);
        const CMoveOnCurveStatusEffect* flight = Apply(puffet, new CMoveOnCurveStatusEffect(2.0f));
        ASSERT_NE(flight, nullptr);
        const CMotionCurve& curve = flight->GetCurve();
        EXPECT_NEAR(curve.GetStart().x, 200.0f, 1e-3f);
        EXPECT_NEAR(curve.GetStart().y, 230.0f, 1e-3f);
        const CVec2 bend = curve.GetControl1() - CVec2(200.0f, 200.0f);
        EXPECT_GE(bend.Length(), 60.2f);
        EXPECT_LE(bend.Length(), 100.13f);
        EXPECT_LE(std::abs(CVec2::GetAngle(bend.x, bend.y) - 90.0f), 40.0f);
        EXPECT_EQ(curve.GetControl2(), PathPoint);
        EXPECT_EQ(curve.GetEnd(), PathPoint);
        EXPECT_LT(DistanceBetween(puffet->Position(), curve.GetStart()), 1e-3f);
        EXPECT_TRUE(puffet->Held);
        EXPECT_EQ(puffet->DrawLayer, 4u);
    }
}

// The flight takes 0.8 s whatever the duration; the puffet rests on its path point until 2 s have
// passed, then walks on from the same distance on its own layer. The pulling marker goes at once.
TEST_F(PullingStatusEffectsTest, ACurveFlightTakesEightTenthsOfASecondAndThenRests)
{
    CPuffet* puffet = Spawn("Red", 300.0f);
    puffet->AddStatusEffect(new CPuffetChipperSuckStatusEffect(1), true);
    Apply(puffet, new CMoveOnCurveStatusEffect(2.0f));
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::PuffetChipperSuck));
    Run(Frame, 4);
    EXPECT_GT(DistanceBetween(puffet->Position(), PathPoint), 5.0f);
    Run(Frame, 4);
    EXPECT_LT(DistanceBetween(puffet->Position(), PathPoint), 0.05f);
    Run(Frame, 11);
    EXPECT_LT(DistanceBetween(puffet->Position(), PathPoint), 0.05f);
    EXPECT_TRUE(puffet->Held);
    Run(Frame, 2);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::MoveOnCurve));
    EXPECT_FALSE(puffet->Held);
    EXPECT_EQ(puffet->DrawLayer, 1u);
    EXPECT_GE(puffet->GetDistance(), 300.0f);
    EXPECT_LT(puffet->GetDistance(), 300.0f + puffet->GetSpeed() * 2.0f * Frame);
}

TEST_F(PullingStatusEffectsTest, ACurveWithoutATowerLeavesThePuffetOnItsPathPoint)
{
    CPuffet* puffet = Spawn("Red", 300.0f);
    puffet->SetXY(50.0f, 50.0f);
    Apply(puffet, new CMoveOnCurveStatusEffect(1.0f), false);
    EXPECT_LT(DistanceBetween(puffet->Position(), PathPoint), 1e-3f);
    EXPECT_TRUE(puffet->Held);
}

// Twice the placement radius (20) from the tower on the puffet's side, reached at 50 units a
// second without passing it in a long frame; once there the puffet shakes by the same amount on
// both axes and never walks its path.
TEST_F(PullingStatusEffectsTest, AVacuumPullsThePuffetToItsRingPointAndShakesItThere)
{
    CPuffet* puffet = Spawn("Red", 400.0f); // (300, 160)
    const CVacStatusEffect* vacuum = Apply(puffet, new CVacStatusEffect(1, 10.0f));
    ASSERT_NE(vacuum, nullptr);
    const CVec2 ring = CVec2(200.0f, 200.0f) + CVec2(100.0f, -40.0f).GetUnitOrZero() * 40.0f;
    EXPECT_LT(DistanceBetween(CVec2(200.0f, 200.0f) + vacuum->GetPullOffset(), ring), 1e-3f);
    EXPECT_EQ(puffet->DrawLayer, 4u);
    const float before = DistanceBetween(puffet->Position(), ring);
    Run(Frame, 1);
    EXPECT_NEAR(DistanceBetween(puffet->Position(), ring), before - 5.0f, 1e-3f);
    for (int frame = 0; frame < 20 && !vacuum->HasArrived(); ++frame)
        Run(Frame, 1);
    ASSERT_TRUE(vacuum->HasArrived());
    const CVec2 resting = puffet->Position();
    EXPECT_LE(DistanceBetween(resting, ring), std::sqrt(5.0f));
    Run(Frame, 1);
    const CVec2 shake = puffet->Position() - resting;
    EXPECT_FLOAT_EQ(shake.x, shake.y);
    EXPECT_LE(std::abs(shake.x), 5.0f);
    EXPECT_FLOAT_EQ(puffet->GetDistance(), 400.0f);
}

// Once there the puffet shakes about its ring point and never wanders off: a minute of frames
// later it is still within one frame's shake of the point on each axis.
TEST_F(PullingStatusEffectsTest, AnArrivedPuffetShakesAboutItsRingPointForAsLongAsItIsHeld)
{
    CPuffet* puffet = Spawn("Red", 400.0f);
    const CVacStatusEffect* vacuum = Apply(puffet, new CVacStatusEffect(1, 100.0f));
    ASSERT_NE(vacuum, nullptr);
    const CVec2 ring = CVec2(200.0f, 200.0f) + vacuum->GetPullOffset();
    constexpr float FrameSeconds = 1.0f / 60.0f;
    const float shake = 50.0f * FrameSeconds;
    float furthest = 0.0f;
    bool arrivedBefore = false;
    for (int frame = 0; frame < 60 * 60; ++frame)
    {
        Run(FrameSeconds, 1);
        if (arrivedBefore)
            furthest =
                std::max({furthest, std::abs(puffet->GetX() - ring.x), std::abs(puffet->GetY() - ring.y)});
        arrivedBefore = vacuum->HasArrived();
    }
    ASSERT_TRUE(vacuum->HasArrived());
    EXPECT_LE(furthest, shake + 1e-3f);
}

TEST_F(PullingStatusEffectsTest, AVacuumOfADyingTowerEndsAtOnceAndNeverPulls)
{
    CPuffet* puffet = Spawn("Red", 400.0f);
    tower.SetDying();
    const CVacStatusEffect* vacuum = Apply(puffet, new CVacStatusEffect(1, 10.0f));
    ASSERT_NE(vacuum, nullptr);
    EXPECT_TRUE(vacuum->Expired);
    Run(Frame, 1);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::VacStatus | StatusEffect::MoveToPath));
    EXPECT_FLOAT_EQ(puffet->Position().y, 160.0f);
    EXPECT_EQ(puffet->DrawLayer, 1u);
}

// The ability in the tower's last slot fired some time ago: every puffet of that use is let go
// when the ability's 10 s are over, and one caught after them goes back at its first step.
TEST_F(PullingStatusEffectsTest, AVacuumEndsWithTheTowersAbility)
{
    CWeapon& ability = Arm(RecordedChild);
    ability.Settings.CooldownTime = 30.0f;
    const struct
    {
        float sinceFired;
        float timeLeft;
    } rows[] = {{3.0f, 7.0f}, {12.0f, 0.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.sinceFired);
        manager.Clear();
        ability.StartCooldown();
        ability.Process(Step(row.sinceFired));
        CPuffet* puffet = Spawn("Red", 400.0f);
        const CVacStatusEffect* vacuum = Apply(puffet, new CVacStatusEffect(1, 10.0f));
        ASSERT_NE(vacuum, nullptr);
        EXPECT_FLOAT_EQ(vacuum->TimeRemaining, row.timeLeft);
        Run(Frame, 1);
        EXPECT_EQ(puffet->HasStatusEffect(StatusEffect::VacStatus), row.timeLeft > 0.0f);
        EXPECT_EQ(puffet->HasStatusEffect(StatusEffect::MoveToPath), row.timeLeft == 0.0f);
    }
}

// Selling the tower lets the puffet go at once with factors 1.0: it slides back to the path point
// of the distance it had and walks on from there on its own layer.
TEST_F(PullingStatusEffectsTest, ASoldTowerReleasesItsPuffetWhereItWasTaken)
{
    CPuffet* puffet = Spawn("Red", 400.0f);
    Apply(puffet, new CVacStatusEffect(1, 10.0f));
    Run(Frame, 10);
    ASSERT_GT(DistanceBetween(puffet->Position(), CVec2(300.0f, 160.0f)), 10.0f);
    events.SendEvent(new CTowerRemovedEvent(&tower));
    const auto* slide =
        static_cast<const CMoveToPathStatusEffect*>(puffet->GetStatusEffect(StatusEffect::MoveToPath));
    ASSERT_NE(slide, nullptr);
    EXPECT_FLOAT_EQ(puffet->GetDistance(), 400.0f);
    EXPECT_EQ(slide->GetTarget(), CVec2(300.0f, 160.0f));
    Run(Frame, 1);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::VacStatus));
    Run(Frame, static_cast<int>(60.0f / puffet->GetSpeed() / Frame) + 1);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::MoveToPath));
    EXPECT_EQ(puffet->DrawLayer, 1u);
    EXPECT_GE(puffet->GetDistance(), 400.0f);
}

// A pulled puffet that pops is let go with factors 1.0: its child, without the vacuum's one layer,
// slides from the place of the pop back to the path point it was taken from.
TEST_F(PullingStatusEffectsTest, APoppedPuffetsChildSlidesBackFromTheVacuum)
{
    CPuffet* blue = Spawn("Blue", 400.0f);
    Apply(blue, new CVacStatusEffect(1, 10.0f));
    Run(Frame, 10);
    blue->ApplyDamage(0, true, blue->Health);
    Run(Frame, 1);
    CPuffet* red = FindLive(PuffetType::Red);
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::VacStatus));
    const auto* slide =
        static_cast<const CMoveToPathStatusEffect*>(red->GetStatusEffect(StatusEffect::MoveToPath));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(red->Position(), blue->Position());
    EXPECT_EQ(slide->GetTarget(), CVec2(300.0f, 160.0f));
}
