/*
 * Puts effects that carry a weapon on puffets and checks when that weapon fires, at what, and what
 * the effect hands on to children or neighbours. Most tests take the weapon from the tower's slot,
 * attach an effect to a spawned puffet, change the puffet, and let a manager step carry the change
 * out. Results are read from the weapon's shot count, puffet health or the tower's reference
 * count. The weapon is shared by all rows of a table, so rows that count shots reset the count
 * first, and each row ends by clearing the manager.
 */
#include "Game/Objects/Puffets/StatusEffects/WeaponStatusEffects.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"
#include "StatusEffectWorld.h"

#include <string>
#include <vector>

namespace
{
// How the effect's puffet leaves: popped by a hit, escaped at the path's end, regrown into a
// Green, or its effect taken away by a task.
enum class eLeaving
{
    Pop,
    Escape,
    Regrow,
    Strip,
};

class WeaponStatusEffectsTest : public StatusEffectWorld
{
protected:
    // The puffet types must be defined before a test spawns them; tests that need a Red surviving
    // several hits define it again with more health before their first Spawn.
    WeaponStatusEffectsTest() { DefineLine(); }

    // Adds the effect unforced and leaves the raw pointer with the puffet; nothing here deletes
    // it. A FireOnApply shot happens inside this call, before any manager step.
    CWeaponStatusEffect* Apply(CPuffet* puffet, CWeapon& weapon, uint32_t fireMode, int32_t layers,
                               int32_t applyDelay = 0)
    {
        auto* effect =
            new CWeaponStatusEffect(StatusEffect::IceShards, fireMode, &weapon, layers, applyDelay);
        puffet->AddStatusEffect(effect, false);
        return effect;
    }

    // Pops every puffet in play once, the popped ones' children arriving.
    void PopEveryone()
    {
        for (CPuffet* puffet : manager.GetObjects())
            puffet->ApplyDamage(0, false, 1.0f);
        // A step of zero seconds brings in the children without moving puffets or running down
        // effect times.
        manager.Process(Step(0.0f));
    }

    // Sets up one way of leaving, then runs a step of zero seconds so that the manager acts on it
    // with no time passing. The caller can therefore read the shot count straight afterwards.
    void Leave(CPuffet* puffet, eLeaving how)
    {
        switch (how)
        {
        case eLeaving::Pop:
            puffet->ApplyDamage(0, false, 1.0f);
            break;
        case eLeaving::Escape:
            // Distance equal to the path's length is the path's end, so the next step counts the
            // puffet as escaped.
            puffet->PlaceOnPath(&path, path.GetLength());
            break;
        case eLeaving::Regrow:
            puffet->UpgradeToType = PuffetType::Green;
            break;
        case eLeaving::Strip:
            puffet->RemoveStatusEffects(StatusEffect::IceShards);
            break;
        }
        manager.Process(Step(0.0f));
    }
};
} // namespace

TEST_F(WeaponStatusEffectsTest, LeavingFiresByTheFireMode)
{
    struct SCase
    {
        const char* name;
        uint32_t fireMode;
        int32_t layers;
        eLeaving how;
        uint32_t shots;
    };
    // With one layer the effect is used up by the Blue's own pop, so that is already its last pop
    // although a Red follows. With -1 layers it passes on to the Red, and the Blue's pop fires
    // nothing. A pop also counts as a removal, which is why the combined modes give two shots.
    const SCase cases[] = {
        {"on pop, popped", FireMode::FireOnPop, 1, eLeaving::Pop, 1},
        {"on pop, escaped", FireMode::FireOnPop, 1, eLeaving::Escape, 0},
        {"on pop, regrown", FireMode::FireOnPop, 1, eLeaving::Regrow, 0},
        {"on pop, stripped", FireMode::FireOnPop, 1, eLeaving::Strip, 0},
        {"on remove, escaped", FireMode::FireOnRemove, 1, eLeaving::Escape, 1},
        {"on remove, regrown", FireMode::FireOnRemove, 1, eLeaving::Regrow, 1},
        {"on remove, stripped", FireMode::FireOnRemove, 1, eLeaving::Strip, 1},
        {"last pop, layers used up", FireMode::FireOnLastPop, 1, eLeaving::Pop, 1},
        {"last pop, a Blue of the line", FireMode::FireOnLastPop, -1, eLeaving::Pop, 0},
        {"last pop, escaped", FireMode::FireOnLastPop, -1, eLeaving::Escape, 0},
        {"last pop, regrown", FireMode::FireOnLastPop, -1, eLeaving::Regrow, 0},
        {"pop and remove both fire", FireMode::FireOnPop | FireMode::FireOnRemove, 1, eLeaving::Pop, 2},
        {"on command never", FireMode::FireOnCommand, 1, eLeaving::Pop, 0},
    };
    CWeapon& weapon = SlotWeapon();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon.ShotsFired = 0;
        CPuffet* blue = Spawn("Blue", 300.0f);
        Apply(blue, weapon, c.fireMode, c.layers);
        Leave(blue, c.how);
        EXPECT_EQ(weapon.ShotsFired, c.shots);
        EXPECT_EQ(weapon.CurrentTarget, nullptr) << "the shared weapon keeps no puffet";
        manager.Clear();
    }
}

// With unlimited layers the effect travels Green, Blue, Red. The first two pops hand it to a child
// and only the third leaves none to carry it, so the running count reads 0, 0, 1.
TEST_F(WeaponStatusEffectsTest, GlueOnTrackFiresWhenTheRedPops)
{
    CWeapon& weapon = SlotWeapon();
    Apply(Spawn("Green", 300.0f), weapon, FireMode::FireOnLastPop, -1);
    std::vector<uint32_t> shots;
    for (int generation = 0; generation < 3; ++generation)
    {
        PopEveryone();
        shots.push_back(weapon.ShotsFired);
    }
    EXPECT_EQ(shots, (std::vector<uint32_t>{0, 0, 1}));
}

// The hit lands before the effect is added, so the effect arrives on a Blue that is already
// popping and must not fire for that pop. Its child still inherits the effect, having one of the
// two layers left, and fires when it pops in turn.
TEST_F(WeaponStatusEffectsTest, OnPopAppliedByThePoppingHitFiresOnlyForTheChildren)
{
    CWeapon& weapon = SlotWeapon();
    CPuffet* blue = Spawn("Blue", 300.0f);
    blue->ApplyDamage(0, false, 1.0f);
    Apply(blue, weapon, FireMode::FireOnPop, 2);
    manager.Process(Step(0.0f));
    EXPECT_EQ(weapon.ShotsFired, 0u);
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    EXPECT_TRUE(manager.GetObjects().front()->HasStatusEffect(StatusEffect::IceShards));
    PopEveryone();
    EXPECT_EQ(weapon.ShotsFired, 1u);
}

TEST_F(WeaponStatusEffectsTest, ApplyDelayPassesGenerationsBeforeFiringOnApply)
{
    struct SCase
    {
        int32_t delay;
        std::vector<uint32_t> shots; // after applying to the Pink, then after each generation
    };
    // The delay counts generations. With 2, the Pink and its child stay silent and the grandchild
    // is the first to fire, giving 0, 0, 1, 2, 3. With 0 every generation fires, the Pink
    // included, and a negative delay never fires at all.
    const SCase cases[] = {
        {0, {1, 2, 3, 4, 5}},
        {2, {0, 0, 1, 2, 3}},
        {-1, {0, 0, 0, 0, 0}},
    };
    CWeapon& weapon = SlotWeapon();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("delay " + std::to_string(c.delay));
        weapon.ShotsFired = 0;
        Apply(Spawn("Pink", 300.0f), weapon, FireMode::FireOnApply, -1, c.delay);
        std::vector<uint32_t> shots{weapon.ShotsFired};
        for (int generation = 0; generation < 4; ++generation)
        {
            PopEveryone();
            shots.push_back(weapon.ShotsFired);
        }
        EXPECT_EQ(shots, c.shots);
        manager.Clear();
    }
}

// With one layer the effect is still there right after being applied and goes in the first step;
// with two it outlives that step, since a further layer is left to pass on.
TEST_F(WeaponStatusEffectsTest, RemoveOnLastApplyGoesAtTheFirstStepOnItsLastLayer)
{
    CWeapon& weapon = SlotWeapon();
    for (const int32_t layers : {1, 2})
    {
        SCOPED_TRACE("layers " + std::to_string(layers));
        CPuffet* red = Spawn("Red", 300.0f);
        Apply(red, weapon, FireMode::FireOnApply | FireMode::RemoveOnLastApply, layers);
        EXPECT_TRUE(red->HasStatusEffect(StatusEffect::IceShards));
        manager.Process(Step(0.1f));
        EXPECT_EQ(red->HasStatusEffect(StatusEffect::IceShards), layers != 1);
        manager.Clear();
    }
}

// The bystander stands 50 units behind on the same path and keeps its 10 health, so the shot is
// not simply hitting whatever is near. Three steps at 1 damage each bring the carrier from 10 to
// 7.
TEST_F(WeaponStatusEffectsTest, TheWeaponFiresFromThePuffetAtThePuffet)
{
    CWeapon& weapon = SlotWeapon(R"([{"Type": "Damage", "Amount": 1, "DamageType": []}])");
    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    CPuffet* red = Spawn("Red", 300.0f);
    CPuffet* bystander = Spawn("Red", 250.0f);
    Apply(red, weapon, FireMode::FireNormal, -1);
    Run(0.1f, 3);
    EXPECT_EQ(red->Health, 7.0f) << "one shot per step";
    EXPECT_EQ(bystander->Health, 10.0f);
    EXPECT_TRUE(weapon.Settings.ForceTargetWeaponOrigin);
}

// Each effect holds one reference to the tower, and so does a shot's task until it is processed.
// That is why the tasks are stepped before the count is read after a pop.
TEST_F(WeaponStatusEffectsTest, EffectsHoldTheTowerAndFollowASwappedSlotWeapon)
{
    CWeapon& weapon = SlotWeapon();
    CPuffet* blue = Spawn("Blue", 300.0f);
    Apply(blue, weapon, FireMode::FireOnRemove, -1);
    EXPECT_EQ(tower.GetReferenceCount(), 1);
    PopEveryone();
    tasks.Process(Step(0.0f)); // the shot's finished task lets go of the tower
    EXPECT_EQ(tower.GetReferenceCount(), 1) << "the Red's copy holds its own";

    std::unique_ptr<CWeapon> upgraded = weapon.Clone();
    // The reference is taken before the pointer is moved into the slot, because the moved pointer
    // can no longer be used to reach the weapon.
    CWeapon& swappedIn = *upgraded;
    swappedIn.SetTower(&tower, false);
    swappedIn.ShotsFired = 0;
    tower.GetWeaponSlot(0)->SetWeapon(std::move(upgraded));
    // The Red's effect was copied from one made with the old weapon, yet its removal shot is
    // counted on the weapon now in the slot.
    PopEveryone();
    EXPECT_EQ(swappedIn.ShotsFired, 1u);
    tasks.Process(Step(0.0f));
    EXPECT_EQ(tower.GetReferenceCount(), 0);
}

// Even FireOnRemove stays silent when the manager is cleared, while the effect still gives back
// its reference to the tower.
TEST_F(WeaponStatusEffectsTest, ClearingTheGameFiresNothing)
{
    CWeapon& weapon = SlotWeapon();
    Apply(Spawn("Red", 300.0f), weapon, FireMode::FireOnRemove, -1);
    manager.Clear();
    EXPECT_EQ(weapon.ShotsFired, 0u);
    EXPECT_EQ(tower.GetReferenceCount(), 0);
}

TEST_F(WeaponStatusEffectsTest, ViralFrostSpreadsOnlyToTheFirstOpenPuffetBehind)
{
    constexpr uint32_t ice = StatusEffect::Ice;
    constexpr uint32_t viral = StatusEffect::ViralFrost;
    struct SCandidate
    {
        float offset; // along the path from the infected puffet
        uint32_t immunity;
    };
    struct SCase
    {
        const char* name;
        std::vector<SCandidate> candidates;
        int infected; // index of the candidate hit, -1 for none
        bool spreadEnds;
    };
    // Negative offsets lie behind the infected puffet. A neighbour immune to just one of the two
    // effects is not hit and the frost goes on waiting, but one immune to both ends the spread
    // when it is the nearest behind. Nearness counts, not spawn order: with offsets -5 and -2 the
    // second candidate is hit.
    const SCase cases[] = {
        {"behind", {{-3.0f, 0}}, 0, true},
        {"ahead", {{3.0f, 0}}, -1, false},
        {"immune to ice", {{-3.0f, ice}}, -1, false},
        {"immune to viral frost", {{-3.0f, viral}}, -1, false},
        {"doubly immune first stops it", {{-2.0f, ice | viral}, {-5.0f, 0}}, -1, true},
        {"open one first", {{-5.0f, ice | viral}, {-2.0f, 0}}, 1, true},
        {"doubly immune ahead is passed over", {{2.0f, ice | viral}, {-3.0f, 0}}, 1, true},
    };
    CWeapon& weapon = SlotWeapon(R"([{"Type": "Damage", "Amount": 1, "DamageType": []}])");
    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* infected = Spawn("Red", 315.0f);
        std::vector<CPuffet*> candidates;
        for (const SCandidate& candidate : c.candidates)
        {
            candidates.push_back(Spawn("Red", 315.0f + candidate.offset));
            candidates.back()->StatusImmunity = candidate.immunity;
        }
        // Movement is suspended so that the offsets stay as the row gives them; otherwise the
        // puffets would walk on during the steps.
        for (CPuffet* puffet : manager.GetObjects())
            puffet->PathMoveSuspended = true;
        manager.Process(Step(0.0f));
        infected->AddStatusEffect(new CViralFrostStatusEffect(&weapon, 2, 4.0f), false);
        manager.Process(Step(0.1f));
        // The weapon's single point of damage marks the target: the chosen candidate drops to 9
        // and the others stay at 10.
        for (size_t i = 0; i < candidates.size(); ++i)
            EXPECT_EQ(candidates[i]->Health, static_cast<int>(i) == c.infected ? 9.0f : 10.0f) << i;
        EXPECT_EQ(infected->Health, 10.0f);
        manager.Process(Step(0.1f));
        EXPECT_EQ(infected->HasStatusEffect(StatusEffect::ViralFrost), !c.spreadEnds);
        manager.Clear();
    }
}

// The time left on the spreading frost overrides the 9 seconds in the weapon's ice task. With 4
// seconds left, the 0.5 second step leaves 3.5 on both the ice and the frost already on the
// target; with -1 it leaves -1.5. That waiting frost also drops from depth 5 to 2, one less than
// the spreader's 3.
TEST_F(WeaponStatusEffectsTest, ViralFrostFreezesItsTargetForItsOwnTimeLeft)
{
    struct SCase
    {
        float timeLeft;
        bool alreadyFrozen;
    };
    // A spread that has outlived its time still happens and hands on the negative time; a
    // freeze already there is refreshed, as a second one would be discarded.
    const SCase cases[] = {{4.0f, false}, {4.0f, true}, {-1.0f, true}};
    CWeapon& weapon =
        SlotWeapon(R"([{"Type": "StatusEffect", "Status": "Ice", "Duration": 9, "NumPersists": 1}])");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("time left " + std::to_string(c.timeLeft) + (c.alreadyFrozen ? ", frozen" : ""));
        CPuffet* target = Spawn("Red", 310.0f);
        CPuffet* infected = Spawn("Red", 315.0f);
        manager.Process(Step(0.0f));
        if (c.alreadyFrozen)
            target->AddStatusEffect(new CIceStatusEffect(&textures, 1, 10.0f), false);
        auto* waiting = new CViralFrostStatusEffect(nullptr, 5, 10.0f);
        target->AddStatusEffect(waiting, false);
        auto* spreading = new CViralFrostStatusEffect(&weapon, 3, 4.0f);
        infected->AddStatusEffect(spreading, false);
        // Set after the effect is added, so the last row has a frost in place whose time is
        // already over when the step begins.
        spreading->TimeRemaining = c.timeLeft;
        manager.Process(Step(0.5f));
        const CStatusEffect* ice = target->GetStatusEffect(StatusEffect::Ice);
        ASSERT_NE(ice, nullptr);
        EXPECT_FLOAT_EQ(ice->TimeRemaining, c.timeLeft - 0.5f);
        EXPECT_FLOAT_EQ(waiting->TimeRemaining, c.timeLeft - 0.5f);
        EXPECT_EQ(waiting->GetViralDepth(), 2);
        manager.Clear();
    }
}

// A clone takes its time from the full 4 seconds, not from the -1 left on its source, and holds
// its own tower reference, hence two. A frost of depth 0 goes in its first step without hitting
// the puffet behind it.
TEST_F(WeaponStatusEffectsTest, ViralFrostCopiesStartAfreshAndDepthZeroNeverSpreads)
{
    CWeapon& weapon = SlotWeapon(R"([{"Type": "Damage", "Amount": 1, "DamageType": []}])");
    CViralFrostStatusEffect source(&weapon, 3, 4.0f);
    source.TimeRemaining = -1.0f;
    std::unique_ptr<CStatusEffect> copy(source.Clone());
    EXPECT_EQ(static_cast<CViralFrostStatusEffect&>(*copy).GetViralDepth(), 3);
    EXPECT_EQ(copy->TimeRemaining, 4.0f);
    EXPECT_EQ(copy->Layers, -1);
    EXPECT_EQ(tower.GetReferenceCount(), 2);

    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    CPuffet* behind = Spawn("Red", 310.0f);
    CPuffet* infected = Spawn("Red", 315.0f);
    manager.Process(Step(0.0f));
    infected->AddStatusEffect(new CViralFrostStatusEffect(&weapon, 0, 4.0f), false);
    manager.Process(Step(0.1f));
    EXPECT_FALSE(infected->HasStatusEffect(StatusEffect::ViralFrost));
    EXPECT_EQ(behind->Health, 10.0f);
}
