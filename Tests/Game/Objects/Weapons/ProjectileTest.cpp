/*
 * Drives projectiles through a small game world and checks when they hit, how many hits they have
 * left, when they end and how their JSON keys are read. A test places puffets with AddPuffet,
 * launches a projectile built by the weapon factory and steps it with Frames. In place of real
 * damage, the projectile's child task writes the target's id into one shared log, which HitsOn
 * counts. Tests that run several cases in a loop either call ClearAll at the start of a case or
 * terminate the case's projectile at its end, so that cases don't mix.
 */
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Damage/ApplyDamageTask.h"
#include "Game/Profile/GameProfile.h"
#include "Support/LogCapture.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace
{
// The puffets the recording hits were fired at, in order.
std::vector<uint32_t>& HitLog()
{
    // One log for the whole process, built on first use. It outlives a single test, so the fixture
    // empties it in its constructor and in ClearAll; without that, counts would carry over from
    // one test to the next.
    static std::vector<uint32_t> log;
    return log;
}

// Stands in for the damage kind: remembers the puffet it is fired at and deals nothing.
class CHitRecorder : public CWeaponTask
{
public:
    explicit CHitRecorder(CWeaponFactory* factory) : CWeaponTask(factory) {}
    std::unique_ptr<CWeaponTask> Clone() const override { return std::make_unique<CHitRecorder>(*this); }
    void FireAt(CPuffet* target, CVec2 /*position*/, CVec2 /*direction*/) override
    {
        // A shot without a target leaves no entry, but the task still ends itself below.
        if (target)
            HitLog().push_back(target->GetId());
        Terminate();
    }
    uint32_t GetDamageTypes() const override { return DamageTypes; }
    void ReadKeys(const SWeaponTaskReadContext& context)
    {
        // The reader fills a 64-bit value, while a task reports its types in 32 bits. Starting
        // from 0 means that a child without a "DamageType" key reports no type at all.
        uint64_t types = 0;
        context.Reader->ReadFlagsIfPresent(types, "DamageType", context.Factory, 1);
        DamageTypes = static_cast<uint32_t>(types);
    }

    uint32_t DamageTypes = 0;
};

// Moves its task by a fixed step every frame and reports the end of its run after a number of
// steps.
class CStepMovement : public CWeaponTaskMovement
{
public:
    CStepMovement(CVec2 step, int stepsToEnd)
        : CWeaponTaskMovement(MovementType::Forward), Step(step), StepsToEnd(stepsToEnd)
    {
    }
    std::unique_ptr<CWeaponTaskMovement> Clone() const override
    {
        return std::make_unique<CStepMovement>(*this);
    }
    void Process(const GameTime& /*time*/) override
    {
        // Without a task the step isn't counted either, so the end of the run can't be reached
        // before there is something to move.
        if (!m_pTask)
            return;
        m_pTask->SetXY(m_pTask->GetXY() + Step);
        // The comparison is for equality, not "at least", so the end is reported in one step and
        // not again as the count runs on. With stepsToEnd 3, the third call moves the task and
        // then reports.
        if (++Steps == StepsToEnd)
            m_pTask->OnMovementEnd();
    }

    CVec2 Step;
    int StepsToEnd;
    int Steps = 0;
};

constexpr const char* PiercingHit = R"([{"Type": "Damage", "DamageType": "Piercing"}])";

// The weapon world with a puffet manager whose grid holds puffets placed by the test (cells of
// 20 on the default 480 × 320 screen), a game profile, and hits recorded instead of dealt.
class ProjectileTest : public WeaponWorld
{
protected:
    ProjectileTest()
    {
        SGraphNode line;
        line.points = {CVec2(0.0f, 300.0f), CVec2(400.0f, 300.0f)};
        graph.AddNode(line);
        path.SetNodes({0});
        // The registry comes from the base class, but the two objects it is given here are members
        // of this one. The manager is entered first and then receives the same registry in
        // SetSystemPointers.
        registry->m_pPuffetManager = &puffets;
        registry->m_pGameProfile = &profile;
        puffets.SetSystemPointers(registry.get());
        puffets.CreatePopEffects();
        puffets.SetSpawnPath(&path);
        // Spread is drawn from the tower's random numbers; a fixed seed gives the same turn in
        // each run, which the spread test needs for its "not 0" check.
        tower.SeedRandom(7);
        HitLog().clear();
    }
    // Members of this class are destroyed before the base class, so the registry must drop its
    // pointers to them here. ClearAll has to come first as well: infos is declared after puffets
    // and therefore destroyed before it, and a puffet still in the manager would be left with a
    // pointer to a destroyed info.
    ~ProjectileTest() override
    {
        ClearAll();
        registry->m_pPuffetManager = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    CPuffet* AddPuffet(uint32_t type, CVec2 at, float radius = 5.0f)
    {
        // The puffet keeps the address of this entry. A deque doesn't move its elements when it
        // grows at the end; a vector could, and would leave earlier puffets with dangling
        // pointers.
        SPuffetInfo& info = infos.emplace_back();
        info.Type = type;
        info.Radius = radius;
        auto* added = new CPuffet(nullptr, 0.0f, 0.0f);
        added->Info = &info;
        puffets.Add(added);
        added->SetXY(at);
        // The grid is rebuilt after the puffet has its position, so that a projectile looking
        // there in the next frame finds it. A test that moves a puffet by hand would have to
        // rebuild again.
        puffets.RebuildSpatialLists();
        return added;
    }

    // A projectile of the keys (JSON members) with the children given, made like a weapon makes
    // its tasks and fired from a point in a direction. The test keeps it, so that it can be read
    // after it terminates; Frames steps it before the task manager's pass.
    CProjectile& Launch(const std::string& keys, CVec2 from, CVec2 direction = {1.0f, 0.0f},
                        std::unique_ptr<CWeaponTaskMovement> movement = nullptr, CPuffet* target = nullptr,
                        const std::string& children = PiercingHit)
    {
        std::unique_ptr<CProjectile> made = Make(keys, children);
        EXPECT_NE(made, nullptr);
        // The vector owns the projectile through a pointer, so the returned reference stays good
        // when later launches make the vector grow. It ends with ClearAll.
        CProjectile& projectile = *flying.emplace_back(std::move(made));
        // Tower and movement must be in place before FireAt, because the launch itself uses the
        // tower to turn the direction by the spread.
        projectile.SetTower(&tower);
        if (movement)
            projectile.SetMovement(std::move(movement));
        projectile.FireAt(target, from, direction);
        return projectile;
    }

    // Wraps the keys into a weapon definition with a single projectile task and lets the factory
    // read it. The keys are pasted between two other members, so they must neither start nor end
    // with a comma. Returns null when the factory makes no task or the first one isn't a
    // projectile, which is how the test of missing keys sees a refusal.
    std::unique_ptr<CProjectile> Make(const std::string& keys, const std::string& children = PiercingHit)
    {
        CWeapon& weapon =
            AddWeapon("", R"([{"Type": "Projectile", )" + keys + R"(, "Tasks": )" + children + "}]");
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        if (made.empty() || !dynamic_cast<CProjectile*>(made[0].get()))
            return nullptr;
        // The dynamic_cast above has already proved the type, so the static_cast is enough.
        // Ownership passes from the vector to the new pointer without a gap.
        std::unique_ptr<CProjectile> projectile(static_cast<CProjectile*>(made[0].release()));
        projectile->SetWeapon(&weapon);
        return projectile;
    }

    void Frames(int count, float seconds = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            // Terminated projectiles stay in the list, so that a test can still read them, but are
            // no longer stepped. The order is that of the launches, which matters when one
            // projectile's hit changes what another may do in the same frame.
            for (const std::unique_ptr<CProjectile>& projectile : flying)
                if (!projectile->IsTerminated())
                    projectile->Process(Frame(seconds));
            Step(seconds);
        }
    }

    // Projectiles and tasks go before the puffets they may have been fired at. The infos are kept,
    // as they cost little and nothing reads them once their puffets are gone.
    void ClearAll()
    {
        flying.clear();
        tasks.Clear();
        puffets.Clear();
        HitLog().clear();
    }

    // Reads the id from the puffet itself, so the puffet must still exist; call it before
    // ClearAll.
    size_t HitsOn(const CPuffet* target) const
    {
        return static_cast<size_t>(std::count(HitLog().begin(), HitLog().end(), target->GetId()));
    }

    CScopedWeaponTaskKind<CHitRecorder> damageKind{TaskType::Damage};
    CSparseGraph graph;
    // Takes the graph's address, so graph must stay declared above it: built earlier and destroyed
    // later.
    CPath path{&graph};
    CPuffetManager puffets;
    CGameProfile profile{nullptr, 0};
    std::deque<SPuffetInfo> infos;
    std::vector<std::unique_ptr<CProjectile>> flying;
};

constexpr const char* OnceKeys = R"("CollisionType": "Once", "TerminateOnZeroPersists": true)";

// Builds the opening keys for Launch and Make: Persisting(2) gives "NumPersists": 2,
// "CollisionType": "Once", "TerminateOnZeroPersists": true. Further keys are appended with a
// leading comma.
std::string Persisting(int persists, const char* keys = OnceKeys)
{
    return R"("NumPersists": )" + std::to_string(persists) + ", " + keys;
}
} // namespace

TEST_F(ProjectileTest, PersistCountLimitsTheHitsAlongTheFlight)
{
    struct SCase
    {
        int persists;
        size_t hits;
        bool terminated;
        int persistsLeft;
    };
    // A count of 0 from the start means no hits, yet no termination either, although the keys ask
    // for an end at zero. With 2, the second hit brings the count to 0 and ends the flight. With
    // -1 all five puffets are hit and the count stays at -1.
    const SCase cases[] = {{0, 0, false, 0}, {2, 2, true, 0}, {-1, 5, false, -1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.persists);
        ClearAll();
        for (int i = 0; i < 5; ++i)
            AddPuffet(PuffetType::Red, {100.0f + 30.0f * float(i), 100.0f});
        // Twenty steps of 10 lead from x = 85 to 285, past the last puffet at 220. The end of the
        // movement, at step 100, isn't reached and so can't affect the result.
        CProjectile& projectile = Launch(Persisting(c.persists), {85.0f, 100.0f}, {1.0f, 0.0f},
                                         std::make_unique<CStepMovement>(CVec2(10.0f, 0.0f), 100));
        Frames(20);
        EXPECT_EQ(HitLog().size(), c.hits);
        EXPECT_EQ(projectile.IsTerminated(), c.terminated);
        EXPECT_EQ(projectile.m_Settings.PersistCount, c.persistsLeft);
    }
}

// A puffet remembers the last 20 projectile ids that hit it. The first projectile's id and 19
// others just fit, so it stays spared and keeps 99; the twentieth other pushes its id out, and it
// hits again, leaving 98.
TEST_F(ProjectileTest, OnceHitsAPuffetOnceUntilTwentyOtherProjectilesHaveHitIt)
{
    for (const int others : {19, 20})
    {
        SCOPED_TRACE(others);
        ClearAll();
        AddPuffet(PuffetType::Red, {100.0f, 100.0f});
        CProjectile& first = Launch(Persisting(100), {100.0f, 100.0f});
        Frames(5);
        EXPECT_EQ(first.m_Settings.PersistCount, 99);
        for (int i = 0; i < others; ++i)
            Launch(Persisting(100), {100.0f, 100.0f});
        // Two frames are needed: in the first, the first projectile is stepped before the others
        // and is still remembered. Their hits then push out its id, and it can hit again in the
        // second.
        Frames(2);
        EXPECT_EQ(first.m_Settings.PersistCount, others == 20 ? 98 : 99);
    }
}

TEST_F(ProjectileTest, OnceSparesTheChildrenOfAVaziItHitAndContinualHitsEveryFrame)
{
    CPuffet* vazi = AddPuffet(PuffetType::VAZI, {100.0f, 100.0f}, 10.0f);
    Launch(Persisting(-1), {100.0f, 100.0f});
    Frames(3);
    EXPECT_EQ(HitsOn(vazi), 1u);

    // Set by hand, since the recorded hits deal no damage and would never pop it.
    vazi->Popped = true;
    CPuffet* child = AddPuffet(PuffetType::Pink, {100.0f, 100.0f});
    child->AncestorIds.Push(vazi->GetId());
    // Stands almost on the same spot as the child but has no ancestor, so its hit shows that the
    // child is spared for its descent and not for its place.
    CPuffet* stranger = AddPuffet(PuffetType::Pink, {102.0f, 100.0f});
    Frames(3);
    EXPECT_EQ(HitsOn(child), 0u);
    EXPECT_EQ(HitsOn(stranger), 1u);

    // Launched far from the puffets around (100, 100), so that its four hits in four frames all
    // fall on the red one.
    Launch(Persisting(-1, R"("CollisionType": "Continual", "TerminateOnZeroPersists": true)"),
           {200.0f, 200.0f});
    CPuffet* red = AddPuffet(PuffetType::Red, {203.0f, 200.0f});
    Frames(4);
    EXPECT_EQ(HitsOn(red), 4u);
}

TEST_F(ProjectileTest, AnIgnoredHitStopsTheProjectileOnLeadLikeAndFrozenPuffets)
{
    struct SCase
    {
        const char* name;
        uint32_t type;
        uint32_t status;
        const char* damage;
        int persistsLeft;
        std::vector<int32_t> cues;
        uint32_t sparks;
    };
    // An ordinary hit takes one from the count of 5 and leaves 4; a stopping hit sets it to 0 and
    // ends the projectile. Lead and golden puffets stop it with a cue and a spark, frozen ones
    // with a cue alone. Immunity by itself doesn't stop it, and neither does a lead puffet without
    // immunity to the damage, as "Fire" shows.
    const SCase cases[] = {
        {"lead", PuffetType::Lead, 0, "Piercing", 0, {SoundCue::METAL_HIT}, 1},
        {"golden", PuffetType::Golden, 0, "Piercing", 0, {SoundCue::METAL_HIT}, 1},
        {"juggernaut on lead", PuffetType::Lead, 0, "Juggernaut", 4, {}, 0},
        {"frozen", PuffetType::Red, StatusEffect::Ice, "Piercing", 0, {SoundCue::FROZEN_HIT}, 0},
        {"immune, neither", PuffetType::Red, 0, "Piercing", 4, {}, 0},
        {"not immune", PuffetType::Lead, 0, "Fire", 4, {}, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearAll();
        // ClearAll has emptied the manager, so the effects are made afresh before this case's
        // sparks are counted.
        puffets.CreatePopEffects();
        CPuffet* hit = AddPuffet(c.type, {100.0f, 100.0f});
        hit->DamageImmunity = DamageType::Piercing | DamageType::Juggernaut;
        hit->ActiveEffects = c.status;
        C_GameSFXManager::GetInstance()->StartRecording();
        CProjectile& projectile =
            Launch(Persisting(5), {100.0f, 100.0f}, {1.0f, 0.0f}, nullptr, nullptr,
                   std::string(R"([{"Type": "Damage", "DamageType": ")") + c.damage + "\"}]");
        Frames(1);
        // Compares the whole list, so a cue too many fails as well as a missing one.
        EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(), c.cues);
        EXPECT_EQ(projectile.m_Settings.PersistCount, c.persistsLeft);
        EXPECT_EQ(projectile.IsTerminated(), c.persistsLeft == 0);
        EXPECT_EQ(puffets.GetPopEffects()->CountActiveLeadSparks(), c.sparks);
    }
}

// The same stop with the game's own damage kind: the projectile learns the damage type from it.
class ProjectileWithDamageTest : public ProjectileTest
{
protected:
    // Built after the base fixture's members, so the real damage kind takes the place of the
    // recorder registered there. HitLog therefore says nothing in these tests.
    CScopedWeaponTaskKind<CApplyDamageTask> realDamage{TaskType::Damage};
};

TEST_F(ProjectileWithDamageTest, LeadStopsAPiercingProjectileAndAJuggernautPassesOn)
{
    const struct
    {
        const char* damage;
        int persistsLeft;
        std::vector<int32_t> cues;
    } cases[] = {{"Piercing", 0, {SoundCue::METAL_HIT}}, {"Juggernaut", 4, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        ClearAll();
        puffets.CreatePopEffects();
        CPuffet* lead = AddPuffet(PuffetType::Lead, {100.0f, 100.0f});
        lead->DamageImmunity = DamageType::Piercing | DamageType::Juggernaut;
        C_GameSFXManager::GetInstance()->StartRecording();
        CProjectile& projectile =
            Launch(Persisting(5), {100.0f, 100.0f}, {1.0f, 0.0f}, nullptr, nullptr,
                   std::string(R"([{"Type": "Damage", "Amount": 1, "DamageType": ")") + c.damage + "\"}]");
        Frames(1);
        EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(), c.cues);
        EXPECT_EQ(projectile.m_Settings.PersistCount, c.persistsLeft);
        EXPECT_FALSE(lead->Popped);
    }
}

TEST_F(ProjectileTest, AStoppingBossRaisesASparkAtTheProjectile)
{
    struct SSpark
    {
        CPuffet* Puffet;
        CVec2 Position;
        float Angle;
    };
    struct SparkNews : CObserver<CPuffetSparkEvent>
    {
        void HandleEvent(CPuffetSparkEvent* event) override
        {
            // Copies the values out instead of keeping the event's pointer, so the checks don't
            // depend on how long the event lives.
            sparks.push_back({event->Puffet, event->Position, event->Angle});
        }
        std::vector<SSpark> sparks;
    } news;
    news.Subscribe(&events);
    CPuffet* boss = AddPuffet(PuffetType::Raruzerizev, {100.0f, 100.0f}, 30.0f);
    boss->DamageImmunity = DamageType::Piercing;
    // Starts 10 away from the centre of a boss of radius 30, so it overlaps at once. The offset
    // lets the position check tell the projectile's place from the boss's.
    CProjectile& projectile = Launch(Persisting(3), {100.0f, 110.0f}, {0.0f, 1.0f});
    Frames(1);
    ASSERT_EQ(news.sparks.size(), 1u);
    EXPECT_EQ(news.sparks[0].Puffet, boss);
    EXPECT_EQ(news.sparks[0].Position, CVec2(100.0f, 110.0f));
    // That is -90 for a flight straight along +y.
    EXPECT_FLOAT_EQ(news.sparks[0].Angle, 180.0f - 270.0f);
    EXPECT_TRUE(projectile.IsTerminated());
}

TEST_F(ProjectileTest, OnlyCollidePastCutOffPassesThroughUntilTheMovementEnds)
{
    CPuffet* red = AddPuffet(PuffetType::Red, {100.0f, 100.0f});
    // The movement has a step of zero, so the projectile lies on the puffet from the start and the
    // cut-off alone holds back the hit. The third step reports the end of the movement, and the
    // hit follows in the fourth frame.
    Launch(
        Persisting(
            1, R"("CollisionType": "Once", "TerminateOnZeroPersists": true, "OnlyCollidePastCutOff": true)"),
        {100.0f, 100.0f}, {1.0f, 0.0f}, std::make_unique<CStepMovement>(CVec2(), 3));
    Frames(3);
    EXPECT_EQ(HitsOn(red), 0u);
    Frames(1);
    EXPECT_EQ(HitsOn(red), 1u);
}

TEST_F(ProjectileTest, AFasterProjectileThanAPuffetPerStepStillHitsIt)
{
    for (const float speed : {30.0f, 90.0f})
    {
        SCOPED_TRACE(speed);
        ClearAll();
        CPuffet* red = AddPuffet(PuffetType::Red, {200.0f, 100.0f});
        // The radii 5 and 2 add up to a reach of 7, so the puffet at 200 is touched from 193 to
        // 207. At speed 30 the projectile goes from 180 to 210, at 90 from 150 to 240; neither
        // stops inside that span, so the hit has to come from checking the path between two
        // positions.
        Launch(Persisting(1) + R"(, "Radius": 2)", {150.0f, 100.0f}, {1.0f, 0.0f},
               std::make_unique<CStepMovement>(CVec2(speed, 0.0f), 100));
        Frames(4);
        EXPECT_EQ(HitsOn(red), 1u);
    }
}

TEST_F(ProjectileTest, LifetimeEndsInTheFirstFrameThatExceedsIt)
{
    CProjectile& projectile =
        Launch(Persisting(1) + R"(, "HasLimitedDuration": true, "LimitedDuration": 1.0)", {100.0f, 100.0f});
    // Four frames of 0.25 s add up to exactly 1.0, which doesn't yet exceed the limit; the fifth
    // makes 1.25. These values have no rounding error in a float, so the boundary is met
    // precisely.
    Frames(4, 0.25f);
    EXPECT_FALSE(projectile.IsTerminated());
    Frames(1, 0.25f);
    EXPECT_TRUE(projectile.IsTerminated());
}

TEST_F(ProjectileTest, RoundEndsGrowRemoveOrKeepProjectiles)
{
    struct SCase
    {
        const char* keys;
        int32_t mode;
        int rounds;
        int persistsLeft;
        bool terminated;
    };
    // With RemoveOnRoundEnd the game mode decides: Standard ends the projectile, Vuraravori keeps
    // it. Growth adds 2 per round, from 1 to 3 and then to 5.
    const SCase cases[] = {
        {R"(, "RemoveOnRoundEnd": true)", CGameProfile::Standard, 1, 1, true},
        {R"(, "RemoveOnRoundEnd": true)", CGameProfile::Vuraravori, 1, 1, false},
        {R"(, "GrowsOnRoundEnd": true, "AmountToGrow": 2, "MaxGrowth": 5)", CGameProfile::Standard, 1, 3,
         false},
        {R"(, "GrowsOnRoundEnd": true, "AmountToGrow": 2, "MaxGrowth": 5)", CGameProfile::Standard, 2, 5,
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        profile.m_Mode = c.mode;
        CProjectile& projectile = Launch(Persisting(1) + c.keys, {100.0f, 100.0f});
        // No frame is run, so the changes must come from the event itself and not from the
        // projectile's next step.
        for (int round = 0; round < c.rounds; ++round)
            events.SendEvent(new CRoundEndedEvent(round));
        EXPECT_EQ(projectile.m_Settings.PersistCount, c.persistsLeft);
        EXPECT_EQ(projectile.IsTerminated(), c.terminated);
        // This loop doesn't call ClearAll, so a projectile kept by its case is ended here before
        // the next round events are sent.
        projectile.Terminate();
    }
    // An unlimited projectile neither grows nor wraps round to a small count.
    CProjectile& unlimited =
        Launch(Persisting(-1, R"("CollisionType": "Once", "TerminateOnZeroPersists": false)") +
                   R"(, "GrowsOnRoundEnd": true, "AmountToGrow": 2, "MaxGrowth": 5)",
               {100.0f, 100.0f});
    events.SendEvent(new CRoundEndedEvent(1));
    EXPECT_EQ(unlimited.m_Settings.PersistCount, -1);
    EXPECT_FALSE(unlimited.IsTerminated());
}

TEST_F(ProjectileTest, TerminateTasksFireOnce)
{
    CPuffet* red = AddPuffet(PuffetType::Red, {300.0f, 300.0f});
    // The target is far from the projectile and no frame is run, so a recorded hit can come from
    // the terminate task alone. The indices refer to the children in order: 0 runs on termination,
    // 1 on collision.
    CProjectile& projectile =
        Launch(Persisting(2) + R"(, "TasksToProcessOnTerminate": [0], "TasksToProcessOnCollision": [1])",
               {100.0f, 100.0f}, {1.0f, 0.0f}, nullptr, red, R"([{"Type": "Damage"}, {"Type": "Damage"}])");
    EXPECT_EQ(projectile.GetPreparedSubTaskCount(), 1u);
    projectile.Terminate();
    projectile.Terminate();
    EXPECT_EQ(HitsOn(red), 1u);

    // Ended with 2 hits still left, so its terminate task is held back and the count on the puffet
    // stays at 1.
    CProjectile& waiting = Launch(
        Persisting(2) + R"(, "TasksToProcessOnTerminate": [0], "OnlyFireTerminateTasksOnZeroPersists": true)",
        {100.0f, 100.0f}, {1.0f, 0.0f}, nullptr, red);
    waiting.Terminate();
    EXPECT_EQ(HitsOn(red), 1u);
}

TEST_F(ProjectileTest, SpreadTurnsTheLaunchWithinTheAngleAndWithoutATowerLogsAndFliesStraight)
{
    // A SpreadAngle of 40 is the full width, hence at most 20 degrees to either side of the launch
    // along +x. The length check shows that the direction is turned and not scaled.
    CProjectile& spread = Launch(Persisting(1) + R"(, "SpreadAngle": 40)", {100.0f, 100.0f});
    const float degrees = CVec2::GetAngle(spread.GetDirection().x, spread.GetDirection().y);
    EXPECT_LE(std::abs(degrees), 20.0f);
    EXPECT_NE(degrees, 0.0f);
    EXPECT_NEAR(spread.GetDirection().Length(), 1.0f, 1e-6f);

    LogCapture log;
    // Uses Make, since Launch would set a tower. The direction of length 2 comes back unchanged,
    // so it isn't normalised either.
    std::unique_ptr<CProjectile> towerless = Make(Persisting(1) + R"(, "SpreadAngle": 40)");
    ASSERT_NE(towerless, nullptr);
    towerless->FireAt(nullptr, {100.0f, 100.0f}, {0.0f, 2.0f});
    EXPECT_EQ(towerless->GetDirection(), CVec2(0.0f, 2.0f));
    EXPECT_TRUE(log.Contains("BaseTower is NULL, weapon type"));
}

TEST_F(ProjectileTest, KeysAreReadAsWrittenAndMissingRequiredKeysMakeNoTask)
{
    std::unique_ptr<CProjectile> read =
        Make(Persisting(3) + R"(, "IgnoreStatusEffect": ["Camo", "Glue"], "SpinRate": 90,)"
                             R"( "Radius": 8, "GraphicsAtPierceLevels": [[0.0, 1], [0.5, 3]])");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Settings.PersistCount, 3);
    EXPECT_TRUE(read->CollidesOnce());
    EXPECT_EQ(read->m_Settings.IgnoredStatusEffects, uint32_t(StatusEffect::Camo | StatusEffect::Glue));
    EXPECT_EQ(read->m_Settings.Radius, 8.0f);
    EXPECT_EQ(read->m_Settings.SpinRate, 90.0f);
    // An entry of the key is a time and the count from which it applies. Counts 1 and 2 take the
    // entry for 1, while 3 and above take the entry for 3; a count of 0, below the first entry,
    // still gets the first time.
    const std::pair<int32_t, float> pierceTimes[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.5f}, {9, 0.5f}};
    for (const auto& [persists, time] : pierceTimes)
        EXPECT_EQ(read->GetGraphicTimeForPierce(persists), time) << persists;

    std::unique_ptr<CProjectile> plain = Make(Persisting(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_Settings.Radius, 5.0f);

    LogCapture log;
    // The first set lacks NumPersists and the second CollisionType. The third names
    // HasLimitedDuration without LimitedDuration, which is refused even though the value is false;
    // leaving out both is fine, as the plain projectile above shows.
    for (const char* keys : {R"("CollisionType": "Once", "TerminateOnZeroPersists": true)",
                             R"("NumPersists": 1, "TerminateOnZeroPersists": true)",
                             R"("NumPersists": 1, "CollisionType": "Once", "TerminateOnZeroPersists": true,)"
                             R"( "HasLimitedDuration": false)"})
    {
        SCOPED_TRACE(keys);
        EXPECT_EQ(Make(keys), nullptr);
    }
}

TEST_F(ProjectileTest, HitMemoryCoversTheRingAndTheAncestorsOfHitVazis)
{
    CPuffet* red = AddPuffet(PuffetType::Red, {100.0f, 100.0f});
    std::unique_ptr<CProjectile> owned = Make(Persisting(1));
    ASSERT_NE(owned, nullptr);
    CProjectile& projectile = *owned;
    EXPECT_FALSE(red->HasBeenHitBy(&projectile));
    // The memory has two sides: a puffet keeps the ids of projectiles that hit it, and a
    // projectile keeps ids of puffets it has hit, which are compared with a puffet's ancestors.
    // The test fills both by hand, without a launch, so that no real collision adds to them.
    red->HitByIds.Push(static_cast<uint32_t>(projectile.GetProjectileID()));
    EXPECT_TRUE(red->HasBeenHitBy(&projectile));

    CPuffet* child = AddPuffet(PuffetType::Red, {100.0f, 100.0f});
    child->AncestorIds.Push(4242);
    EXPECT_FALSE(child->HasBeenHitBy(&projectile));
    // 4242 belongs to no puffet here; the match needs just the same id on both sides, so an
    // ancestor need not exist any more.
    projectile.AddHitPuffet(4242);
    EXPECT_TRUE(child->HasBeenHitBy(&projectile));
}
