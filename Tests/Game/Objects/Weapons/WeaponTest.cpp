/*
 * Runs weapons built from JSON keys through their whole life: the ready, firing delay and cooldown
 * cycle, the limits that hold shots back, ammunition, bank and payouts, and the aim handed to the
 * fired task. A test adds a weapon to the fixture's tower, then drives it by frames through
 * Process, by a direct Fire, or by round and tower events sent through the event manager. Results
 * are read back from the weapon's counters, its state and its live tasks, or from small observers
 * and a recording task defined here. Tower, puffet and event manager are shared by the cases of a
 * loop, so each case sets the values it depends on.
 */
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <vector>

namespace
{
// Keeps the amount and tower type of every money event in order, so a test can tell one payout
// from two as well as check its sum.
struct MoneyNews : CObserver<CGiveMoneyEvent>
{
    explicit MoneyNews(CEventManager* manager) { Subscribe(manager); }
    void HandleEvent(CGiveMoneyEvent* event) override
    {
        amounts.push_back({event->Amount, event->TowerType});
    }
    std::vector<std::pair<uint32_t, uint64_t>> amounts;
};
} // namespace

using WeaponTest = WeaponWorld;

// Process returns true on the frame that lets the shot off and false on the frames that merely
// wait or change state.
TEST_F(WeaponTest, CycleFiresAfterTheDelayAndAgainAfterTheCooldown)
{
    CWeapon& weapon = AddWeapon("");
    EXPECT_FALSE(weapon.Process(Frame(0.1f))); // no target: stays ready
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);

    weapon.CurrentTarget = &puffet;
    EXPECT_FALSE(weapon.Process(Frame(0.1f)));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_FIRING_DELAY);
    // The aim is the full offset from tower to puffet, not a unit vector: (160, 100) - (100, 100)
    // = (60, 0).
    EXPECT_EQ(weapon.Aim, CVec2(60.0f, 0.0f));
    // The first quarter second leaves the delay running, the second one ends it and fires.
    EXPECT_FALSE(weapon.Process(Frame(0.25f)));
    EXPECT_TRUE(weapon.Process(Frame(0.25f)));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
    EXPECT_EQ(weapon.ShotsFired, 1u);
    EXPECT_EQ(weapon.GetLiveTasks().size(), 1u);

    EXPECT_FALSE(weapon.Process(Frame(0.5f)));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
    weapon.Process(Frame(0.5f));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_FIRING_DELAY); // straight on at a target

    // The target goes away during the second firing delay. Half a second and then a full second
    // cover the delay and cooldown lengths seen above, so the weapon has had time to come to rest.
    weapon.CurrentTarget = nullptr;
    weapon.Process(Frame(0.5f));
    weapon.Process(Frame(1.0f));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY); // no target at the cooldown's end
}

// "TaskLimit" caps the tasks alive at once, "MaxShots" the shots ever fired. A limit of 0 is a
// real limit that blocks every shot, while leaving the key out means no limit. A Fire that is held
// back does not count in ShotsFired: with "TaskLimit" 2, three calls leave it at 2.
TEST_F(WeaponTest, TaskLimitAndMaxShotsHoldBackShots)
{
    struct SCase
    {
        const char* keys;
        int fires;
        size_t liveTasks;
        uint32_t shots;
    };
    const SCase cases[] = {
        {R"("TaskLimit": 0)", 3, 0, 0},
        {R"("TaskLimit": 2)", 3, 2, 2},
        {R"("MaxShots": 3)", 4, 3, 3},
        {"", 4, 4, 4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CWeapon& weapon = AddWeapon(c.keys);
        for (int i = 0; i < c.fires; ++i)
            weapon.Fire();
        EXPECT_EQ(weapon.GetLiveTasks().size(), c.liveTasks);
        EXPECT_EQ(weapon.ShotsFired, c.shots);
    }

    // Once one of two live tasks ends, the limited weapon fires again.
    CWeapon& limited = AddWeapon(R"("TaskLimit": 2)");
    limited.Fire();
    limited.Fire();
    limited.GetLiveTasks()[0]->Terminate();
    // The ended task has left the live list after this step, which frees one place under the
    // limit. ShotsFired is not lowered with it and goes on from 2 to 3.
    Step(0.0f);
    ASSERT_EQ(limited.GetLiveTasks().size(), 1u);
    limited.Fire();
    EXPECT_EQ(limited.GetLiveTasks().size(), 2u);
    EXPECT_EQ(limited.ShotsFired, 3u);
}

// A total of -1 means unlimited, so such a weapon fires and keeps its slot even with the disabling
// key set. With a real total, 0 rounds left refuse the start, and the slot is switched off only if
// the key asks for it.
TEST_F(WeaponTest, AmmunitionGatesFiringAndMayDisableTheSlot)
{
    struct SCase
    {
        const char* keys;
        bool fires;
        bool slotEnabled;
    };
    const SCase cases[] = {
        {R"("TotalAmmo": -1, "DisableSlotWhenOutOfAmmo": true)", true, true},
        {R"("TotalAmmo": 5, "RemainingAmmo": 0)", false, true},
        {R"("TotalAmmo": 5, "RemainingAmmo": 0, "DisableSlotWhenOutOfAmmo": true)", false, false},
        {R"("TotalAmmo": 5, "RemainingAmmo": 2, "DisableSlotWhenOutOfAmmo": true)", true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CWeapon& weapon = AddWeapon(c.keys);
        weapon.CurrentTarget = &puffet;
        EXPECT_EQ(weapon.TryFireAt(nullptr), c.fires);
        // Read after the attempt to fire, so a refused start and its effect on the slot are
        // checked together.
        EXPECT_EQ(tower.FindWeaponSlot(&weapon)->IsEnabled(), c.slotEnabled);
    }

    // A shot uses one round; the last one leaves the weapon unable to start.
    CWeapon& weapon = AddWeapon(R"("TotalAmmo": 5, "RemainingAmmo": 1)");
    weapon.Fire();
    EXPECT_EQ(weapon.RemainingAmmo, 0);
    weapon.CurrentTarget = &puffet;
    EXPECT_FALSE(weapon.TryFireAt(nullptr));
}

// The cooldown becomes round duration divided by total ammunition: 20 s / 4 = 5 s, and a duration
// of 0 gives 0. Totals of 0 and -1 cannot be divided by, so there the weapon's 1 s stays. The
// round start also sets the remaining rounds to the total and puts the weapon on cooldown, so it
// does not fire at once.
TEST_F(WeaponTest, RoundStartSpreadsTheAmmunitionOverTheRound)
{
    struct SCase
    {
        int32_t totalAmmo;
        float duration;
        float cooldown;
    };
    // Without a count of shots the weapon keeps its own cooldown.
    const SCase cases[] = {{4, 20.0f, 5.0f}, {4, 0.0f, 0.0f}, {0, 20.0f, 1.0f}, {-1, 20.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.totalAmmo);
        CWeapon& weapon =
            AddWeapon(R"("AllowFiringOnlyOnRoundStart": true, "TotalAmmo": )" + std::to_string(c.totalAmmo));
        events.SendEvent(new CRoundStartedEvent(1, c.duration));
        EXPECT_FLOAT_EQ(weapon.Settings.CooldownTime, c.cooldown);
        EXPECT_EQ(weapon.RemainingAmmo, c.totalAmmo);
        EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
    }

    // A tower placed during a round whose last wave ends 12 s in starts the same way.
    CRoundFactory roundFactory;
    // The factory is a local of this test, so the registry's pointer to it is taken back once the
    // round has been started.
    registry->m_pRoundFactory = &roundFactory;
    roundFactory.AssignServices(registry.get(), nullptr, nullptr);
    // The wave has no puffets, yet it still gives the round its length: start 4 + duration 8 = 12
    // s.
    roundFactory.GetInfo(ParseJsonObject(R"({"Rounds": [{"Hint": "", "Waves": [{"Puffet": "Red",)"
                                         R"( "IsCamo": false, "IsRegen": false, "Count": 0, "StartTime": 4,)"
                                         R"( "Duration": 8}]}]})"),
                         "Late.rounds");
    rounds.SetSystemPointers(registry.get());
    rounds.AddRoundFile("Late.rounds");
    rounds.StartRound(0);
    registry->m_pRoundFactory = nullptr;
    ASSERT_FLOAT_EQ(rounds.GetRoundDuration(), 12.0f);
    CWeapon& late = AddWeapon(R"("AllowFiringOnlyOnRoundStart": true, "TotalAmmo": 3)");
    // No round start event reaches this weapon; the spawn of its tower has to do the work, giving
    // 12 s / 3 rounds = 4 s.
    events.SendEvent(new CTowerSpawnedEvent(&tower));
    EXPECT_FLOAT_EQ(late.Settings.CooldownTime, 4.0f);
}

// The cap holds for deposits and interest alike: 400 + 1000 stops at 1050, and 1000 * 1.1 = 1100
// stops there too, while 100 grows freely to 110.
TEST_F(WeaponTest, BankEarnsCappedInterestAndPaysOut)
{
    MoneyNews news(&events);
    tower.m_TowerType = TowerType::BananaFarm;
    CWeapon& bank = AddWeapon(R"("MaxMoney": 1050, "InterestMultiplier": 1.1)");
    bank.AddMoney(400);
    bank.AddMoney(1000);
    EXPECT_EQ(bank.BankMoney, 1050u);
    bank.BankMoney = 1000;
    events.SendEvent(new CRoundEndedEvent(1));
    EXPECT_EQ(bank.BankMoney, 1050u);
    bank.BankMoney = 100;
    events.SendEvent(new CRoundEndedEvent(2));
    EXPECT_EQ(bank.BankMoney, 110u);

    bank.GiveMoney();
    // The first call emptied the bank, so this one must send no event, not even one with amount 0.
    bank.GiveMoney();
    ASSERT_EQ(news.amounts.size(), 1u);
    EXPECT_EQ(news.amounts[0], (std::pair<uint32_t, uint64_t>{110, TowerType::BananaFarm}));
    EXPECT_EQ(bank.BankMoney, 0u);
}

// An even share of 100 over 3 is 33, and the jitter may add up to 4 to the first. The last payout
// takes whatever is left, so the sum is exactly 100 whatever the seed.
TEST_F(WeaponTest, PayoutsShareThePoolWithAJitterFromTheTowerGenerator)
{
    for (uint32_t seed : {1u, 2u, 77u, 123456u})
    {
        SCOPED_TRACE(seed);
        tower.SeedRandom(seed);
        CWeapon& weapon = AddWeapon("");
        weapon.PayoutPool = 100;
        weapon.PayoutCount = 3;
        const uint32_t first = weapon.TakePayout();
        EXPECT_GE(first, 33u);
        EXPECT_LE(first, 37u);
        const uint32_t second = weapon.TakePayout();
        const uint32_t last = weapon.TakePayout();
        EXPECT_EQ(first + second + last, 100u);
        EXPECT_EQ(weapon.PayoutCount, 0);
        EXPECT_EQ(weapon.TakePayout(), 0u); // an empty pool pays nothing
    }
}

// With a period of 3 the shots 1, 4 and 7 carry the modifier. It goes on the task of that shot,
// not on the tower, whose own stack stays empty.
TEST_F(WeaponTest, PeriodicModifierAppliesOnEveryThirdShotFromTheFirst)
{
    CWeapon& weapon = AddWeapon("");
    CTowerStatModifier every3;
    every3.Stat(eTowerStat::Damage).Addend = 1.0f;
    weapon.SetPeriodicModifier(3, every3);
    std::vector<bool> modified;
    for (int shot = 0; shot < 7; ++shot)
    {
        weapon.Fire();
        // The newest live task is at the back, so this looks at the shot just fired.
        modified.push_back(!weapon.GetLiveTasks().back()->m_ModifierStack.IsEmpty());
    }
    EXPECT_EQ(modified, (std::vector<bool>{true, false, false, true, false, false, true}));
    EXPECT_TRUE(tower.GetModifierStack().IsEmpty());
}

TEST_F(WeaponTest, ManualWeaponWaitsReadyWithATarget)
{
    CWeapon& weapon = AddWeapon(R"("ManuallyFired": true)");
    weapon.CurrentTarget = &puffet;
    // With a target and a running round nothing else is left to hold the weapon back but its
    // manual key.
    rounds.SetRoundRunning(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(weapon.Process(Frame(1.0f)));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);
}

// With 2 rounds between shots the first round end passes without a shot and the second fires.
TEST_F(WeaponTest, RoundEndWeaponFiresEveryNthRound)
{
    CWeapon& weapon = AddWeapon(R"("FiresOnRoundEnd": true, "NumberOfRoundsBetweenShots": 2,
                                    "RequiresTargetToFire": false)");
    weapon.CurrentTarget = &puffet;
    weapon.Process(Frame(1.0f));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY); // never started by the frame
    events.SendEvent(new CRoundEndedEvent(1));
    EXPECT_EQ(weapon.ShotsFired, 0u);
    // A round end drops the target even when no shot is due. The shot at the next one therefore
    // has no target, which is why the definition sets "RequiresTargetToFire" to false.
    EXPECT_EQ(weapon.CurrentTarget, nullptr);
    events.SendEvent(new CRoundEndedEvent(2));
    EXPECT_EQ(weapon.ShotsFired, 1u);
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
}

// The clone takes over the counters as they stand, 3 - 1 = 2 rounds and 1 shot, along with the
// tower, the subtask rule and the same definition object. It starts disabled and without live
// tasks, which stay with the original.
TEST_F(WeaponTest, CloneCopiesStateButNotLiveTasksOrEnabling)
{
    CWeapon& weapon = AddWeapon(R"("StartsOnCooldown": true, "TotalAmmo": 5, "RemainingAmmo": 3)");
    weapon.Fire();
    weapon.DisableSubtask(2);
    std::unique_ptr<CWeapon> clone = weapon.Clone();
    EXPECT_EQ(clone->GetState(), CWeapon::STATE_COOLDOWN);
    EXPECT_TRUE(clone->GetLiveTasks().empty());
    EXPECT_FALSE(clone->Enabled);
    EXPECT_EQ(clone->RemainingAmmo, 2);
    EXPECT_EQ(clone->ShotsFired, 1u);
    EXPECT_EQ(clone->GetTower(), &tower);
    EXPECT_EQ(clone->GetDefinition(), weapon.GetDefinition());
    EXPECT_EQ(clone->GetSubtaskFilter().GetRules(CTargetingFilter::FLAG_RULES).size(), 1u);

    // A live task outlives its weapon without pointing at it.
    CWeaponTask* task = weapon.GetLiveTasks()[0];
    tower.FindWeaponSlot(&weapon)->ReleaseWeapon();
    EXPECT_EQ(task->GetWeapon(), nullptr);
}

namespace
{
// The arguments of one FireAt call, with the task's camo ability as it was at that moment.
struct SRecordedWeaponShot
{
    CPuffet* Target = nullptr;
    CVec2 Origin;
    CVec2 Direction;
    bool Camo = false;
};

// A kind that only records how it was fired.
class CShotRecordingTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;
    std::unique_ptr<CWeaponTask> Clone() const override
    {
        return std::make_unique<CShotRecordingTask>(*this);
    }
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override
    {
        Shots().push_back({target, position, direction, CanTargetCamo()});
        // Ending at once keeps a recorded shot from staying on as a running task.
        Terminate();
    }
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}
    // Static because the tests never hold the task that fires; the list outlives each task, so it
    // has to be cleared before a shot is counted.
    static std::vector<SRecordedWeaponShot>& Shots()
    {
        static std::vector<SRecordedWeaponShot> shots;
        return shots;
    }
};
} // namespace

// While the recorder lives, "Projectile" definitions build recording tasks. With a target the
// direction runs from tower to puffet, (60, 0), even when the shot starts at the puffet. In manual
// mode the player's point wins over the target: origin (100, 50), direction (100, 50) - (100, 100)
// = (0, -50). Without a target it is a fixed (0, -1), not the tower's facing, which
// "ForwardFiring" turns into (0, 1).
TEST_F(WeaponTest, FireAimsFromTheRightOriginInTheRightDirection)
{
    CScopedWeaponTaskKind<CShotRecordingTask> recorder(TaskType::Projectile);
    struct SCase
    {
        const char* keys;
        uint32_t targetMode;
        // Set on the tower's properties, whereas "ForceTargetWeaponOrigin" asks for the same
        // origin from the weapon's own keys.
        bool fromTarget;
        bool withTarget;
        CVec2 origin;
        CVec2 direction;
        bool camo;
    };
    // The tower stands at (100, 100) facing 180 degrees; the puffet at (160, 100); the player's
    // point at (100, 50).
    const SCase cases[] = {
        {"", TargetMode::First, false, true, {100, 100}, {60, 0}, false},
        {R"("ForceTargetWeaponOrigin": true)", TargetMode::First, false, true, {160, 100}, {60, 0}, false},
        {"", TargetMode::First, true, true, {160, 100}, {60, 0}, false},
        {R"("ForwardFiring": true)", TargetMode::First, false, true, {100, 100}, {0, 1}, false},
        {"", TargetMode::ManualActive, true, true, {100, 50}, {0, -50}, false},
        {"", TargetMode::First, false, false, {100, 100}, {0, -1}, false},
        {R"("CanSelfTargetCamo": true)", TargetMode::First, false, true, {100, 100}, {60, 0}, true},
    };
    tower.m_TargetPosition = {100.0f, 50.0f};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.keys) + " mode " + std::to_string(c.targetMode));
        tower.SetAngle(180.0f);
        tower.SetTargetMode(c.targetMode);
        tower.m_Properties.TargetIsWeaponOrigin = c.fromTarget;
        CWeapon& weapon = AddWeapon(c.keys, R"([{"Type": "Projectile"}])");
        weapon.CurrentTarget = c.withTarget ? &puffet : nullptr;
        CShotRecordingTask::Shots().clear();
        weapon.Fire();
        ASSERT_EQ(CShotRecordingTask::Shots().size(), 1u);
        const SRecordedWeaponShot& shot = CShotRecordingTask::Shots()[0];
        EXPECT_EQ(shot.Target, weapon.CurrentTarget);
        EXPECT_NEAR(shot.Origin.x, c.origin.x, 1e-4f);
        EXPECT_NEAR(shot.Origin.y, c.origin.y, 1e-4f);
        EXPECT_NEAR(shot.Direction.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(shot.Direction.y, c.direction.y, 1e-4f);
        EXPECT_EQ(shot.Camo, c.camo);
    }
    Step(0.0f);
}

// The second call for the manual weapon is silent because the first marked it as announced, and a
// weapon without the manual key is not announced at all.
TEST_F(WeaponTest, ManualWeaponsAreAnnouncedOnceUnlessTheirTowerCameFromATask)
{
    struct AddedNews : CObserver<CTowerAddedManualWeaponEvent>
    {
        explicit AddedNews(CEventManager* manager) { Subscribe(manager); }
        void HandleEvent(CTowerAddedManualWeaponEvent* event) override { weapons.push_back(event->Weapon); }
        std::vector<CWeapon*> weapons;
    } news(&events);
    CWeapon& manual = AddWeapon(R"("ManuallyFired": true)");
    CWeapon& plain = AddWeapon("");
    manual.RegisterManualWeapon();
    manual.RegisterManualWeapon();
    plain.RegisterManualWeapon();
    EXPECT_EQ(news.weapons, (std::vector<CWeapon*>{&manual}));

    // With the mark still set the next call would be silent anyway, and the check would say
    // nothing about m_CreatedByTask.
    manual.SetTower(&tower, false); // a new tower assignment clears the mark
    tower.m_CreatedByTask = true;
    manual.RegisterManualWeapon();
    EXPECT_EQ(news.weapons.size(), 1u);
}
