#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/BeeStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/BeeMovements.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "PuffetTaskWorld.h"

#include <cmath>
#include <string>

namespace
{
// Bees fired from the tower at (200, 200) over the puffet line (y 160); their stings are
// recorded shots.
class BeeSwarmTest : public PuffetTaskWorld
{
protected:
    static std::string Bee(const std::string& movement)
    {
        return R"({"Type": "Projectile", "Radius": 5, "NumPersists": 1, "CollisionType": "Once",)"
               R"( "TerminateOnZeroPersists": false, "Movement": )" +
               movement + R"(, "Tasks": [)" + RecordedChild + "]}";
    }

    CProjectile& FireBee(CWeapon& weapon, CPuffet* target, bool seesCamo = false)
    {
        return static_cast<CProjectile&>(Fire(weapon, target, tower.GetXY(), {0.0f, -1.0f}, seesCamo));
    }

    template <typename T> static T& MovementOf(CWeaponTask& task)
    {
        auto* movement = dynamic_cast<T*>(task.GetMovement());
        EXPECT_NE(movement, nullptr);
        return *movement;
    }

    // Steps the game as its frame does: puffets, then tasks, then the release of dead targets.
    void Frame(float seconds)
    {
        manager.Process(Step(seconds));
        tasks.Process(Step(seconds));
        tasks.ReleaseDeadTargets();
    }

    static constexpr const char* LoyalBee = R"({"Type": "BeeMovement", "Speed": 160, "ReturnSpeed": 320})";
    static constexpr const char* SwarmBee =
        R"({"Type": "BeeSwarmMovement", "Speed": 160, "TargetRange": 400})";
};
} // namespace

// Fired at a Blue, the loyal bee stings it, follows it into its Red, and when the Red pops with
// nothing inside flies home at its return speed and gives its weapon a shot back.
TEST_F(BeeSwarmTest, ALoyalBeeFollowsIntoTheFirstChildThenReturnsAndFreesAShot)
{
    CPuffet* blue = Spawn("Blue", 300.0f); // (200, 160)
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(Bee(LoyalBee));
    weapon.ShotsFired = 1;
    CProjectile& bee = FireBee(weapon, blue);
    auto& movement = MovementOf<CBeeMovement>(bee);
    EXPECT_EQ(movement.GetHome(), CVec2(200.0f, 200.0f));
    for (int i = 0; i < 60 && Shots().empty(); ++i)
        Frame(1.0f / 60.0f);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].Target, blue);
    EXPECT_EQ(movement.GetState(), CBeeMovement::STATE_HOLDING);
    Frame(0.1f);
    EXPECT_EQ(bee.GetXY(), blue->GetXY());

    blue->ApplyDamage(0, true, blue->Health);
    Frame(0.01f);
    CPuffet* red = movement.GetTargetPuffet();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetType(), PuffetType::Red);
    ASSERT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Shots()[1].Target, red);
    EXPECT_TRUE(red->HasStatusEffect(StatusEffect::BeeTarget));
    EXPECT_EQ(movement.GetState(), CBeeMovement::STATE_HOLDING);

    red->ApplyDamage(0, true, red->Health);
    Frame(0.01f);
    EXPECT_EQ(movement.GetTargetPuffet(), nullptr);
    EXPECT_EQ(movement.GetState(), CBeeMovement::STATE_RETURNING);
    EXPECT_EQ(bee.GetTarget(), nullptr);
    // About 40 units home at 320 × 0.625 = 200 a second.
    Frame(0.1f);
    EXPECT_FALSE(bee.IsTerminated());
    EXPECT_EQ(weapon.ShotsFired, 1u);
    int frames = 1;
    for (; frames < 10 && !bee.IsTerminated(); ++frames)
        Frame(0.1f);
    EXPECT_TRUE(bee.IsTerminated());
    EXPECT_LE(frames, 4);
    EXPECT_EQ(weapon.ShotsFired, 0u);
}

TEST_F(BeeSwarmTest, ALoyalBeeTurnsHomeWhenItsTargetEscapes)
{
    CPuffet* red = Spawn("Red", 1000.0f);
    manager.RebuildSpatialLists();
    CProjectile& bee = FireBee(Arm(Bee(LoyalBee)), red);
    Frame(0.05f);
    EXPECT_EQ(news.escaped, 1);
    auto& movement = MovementOf<CBeeMovement>(bee);
    EXPECT_EQ(movement.GetState(), CBeeMovement::STATE_RETURNING);
    EXPECT_EQ(movement.GetTargetPuffet(), nullptr);
}

// The nearest free puffet is claimed: never a Lead, a camo puffet only by a bee that sees camo,
// never one another bee has claimed; the claim marks it and the chase runs at the read speed.
TEST_F(BeeSwarmTest, ASwarmBeeClaimsTheNearestFreePuffet)
{
    Define("Lead", 1, "");
    struct
    {
        const char* name;
        bool seesCamo;
        int expected; // index into the line below
    } cases[] = {
        {"blind to camo", false, 3},
        {"seeing camo", true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tasks.Clear();
        manager.Clear();
        // Lead nearest, then a camo Red, a claimed Red, and a free Red farthest.
        CPuffet* line[] = {Spawn("Lead", 300.0f), Spawn("Red", 310.0f), Spawn("Red", 320.0f),
                           Spawn("Red", 330.0f)};
        line[1]->AddStatusEffect(new CCamoStatusEffect(), false);
        line[2]->AddStatusEffect(new CBeeTarget(), false);
        manager.RebuildSpatialLists();
        CProjectile& bee = FireBee(Arm(Bee(SwarmBee)), nullptr, c.seesCamo);
        auto& movement = MovementOf<CBeeSwarmMovement>(bee);
        EXPECT_FLOAT_EQ(movement.m_Speed, 100.0f);
        EXPECT_FLOAT_EQ(movement.m_TargetRange, 250.0f);
        tasks.Process(Step(0.0f));
        ASSERT_EQ(movement.GetTargetPuffet(), line[c.expected]);
        EXPECT_TRUE(line[c.expected]->HasStatusEffect(StatusEffect::BeeTarget));
        EXPECT_EQ(movement.GetState(), CBeeSwarmMovement::STATE_CHASING);
        EXPECT_EQ(bee.GetTarget(), line[c.expected]);

        const CVec2 before = bee.GetXY();
        tasks.Process(Step(0.1f));
        EXPECT_NEAR((bee.GetXY() - before).Length(), 10.0f, 1e-3f);
    }
}

// A bee made from a definition lives 8 s, stinging or not; its claimed puffet's pop with nothing
// inside ends it at once.
TEST_F(BeeSwarmTest, ASwarmBeeLivesEightSecondsAndEndsWithItsStungPuffet)
{
    CPuffet* red = Spawn("Red", 300.0f);
    red->Health = 1000.0f;
    manager.RebuildSpatialLists();
    CProjectile& old = FireBee(Arm(Bee(SwarmBee)), nullptr);
    auto& movement = MovementOf<CBeeSwarmMovement>(old);
    EXPECT_FLOAT_EQ(movement.GetLifetime(), CBeeSwarmMovement::DefaultLifetime);
    for (int i = 0; i < 15; ++i)
        Frame(0.5f);
    EXPECT_EQ(movement.GetState(), CBeeSwarmMovement::STATE_STINGING);
    EXPECT_EQ(old.GetXY(), red->GetXY());
    EXPECT_FALSE(old.IsTerminated());
    Frame(0.5f);
    EXPECT_TRUE(old.IsTerminated());

    red->RemoveStatusEffects(StatusEffect::BeeTarget);
    CProjectile& young = FireBee(Arm(Bee(SwarmBee)), nullptr);
    auto& youngMovement = MovementOf<CBeeSwarmMovement>(young);
    for (int i = 0; i < 10 && youngMovement.GetState() != CBeeSwarmMovement::STATE_STINGING; ++i)
        Frame(0.5f);
    ASSERT_EQ(youngMovement.GetState(), CBeeSwarmMovement::STATE_STINGING);
    red->ApplyDamage(0, true, red->Health);
    manager.Process(Step(0.01f)); // the pop; the task manager would delete the ended bee next
    EXPECT_TRUE(young.IsTerminated());
}

// A bee in flight passes on a life of 7 to 10 s drawn from its tower; the template's copy
// draws nothing.
TEST_F(BeeSwarmTest, ACloneOfAFlyingSwarmBeeDrawsItsLifetimeFromTheTower)
{
    CProjectile& bee = FireBee(Arm(Bee(SwarmBee)), nullptr);
    const std::unique_ptr<CWeaponTaskMovement> copy = bee.GetMovement()->Clone();
    const float lifetime = static_cast<CBeeSwarmMovement&>(*copy).GetLifetime();
    EXPECT_GE(lifetime, 7.0f);
    EXPECT_LE(lifetime, 10.0f);
    EXPECT_EQ(lifetime, std::floor(lifetime));
}

// One point a tick, each credited to the tower as a pop; the sting goes with the puffet's layer.
TEST_F(BeeSwarmTest, AStingTicksUntilItsTimeIsUp)
{
    CPuffet* big = Spawn("Red", 300.0f);
    big->Health = 200.0f;
    auto* sting = new CBeeSting(3.0f, 0.5f);
    sting->SetTower(&tower);
    big->AddStatusEffect(sting, false);
    for (int i = 0; i < 240; ++i)
        manager.Process(Step(1.0f / 60.0f));
    EXPECT_FALSE(big->HasStatusEffect(StatusEffect::BeeSting));
    EXPECT_NEAR(big->Health, 194.0f, 1.0f);
    EXPECT_NEAR(static_cast<float>(tower.GetPopCount()), 6.0f, 1.0f);
    EXPECT_FLOAT_EQ(200.0f - big->Health, static_cast<float>(tower.GetPopCount()));

    CPuffet* blue = Spawn("Blue", 400.0f);
    blue->AddStatusEffect(new CBeeSting(3.0f, 0.0f), false);
    manager.Process(Step(0.1f));
    EXPECT_TRUE(blue->Popped);
    manager.Process(Step(0.1f));
    EXPECT_EQ(news.popped.back(), PuffetType::Blue);
    for (CPuffet* puffet : manager.GetObjects())
        EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::BeeSting));
}
