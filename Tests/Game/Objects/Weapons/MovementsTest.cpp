/*
 * Runs the movements that carry weapon tasks, from their JSON definitions to their effect on
 * position, direction and lifetime. A definition is read into a template task, which is cloned,
 * given its registry, tower or weapon as the movement needs, and fired; timed frames then drive
 * it. A small task class passes firing and processing on to its movement and counts the end and
 * restart calls it gets back. The templates, the play area and the latest definition node are
 * shared through the fixture, so an upgrade acts on the template read last.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/PuffetObservingMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ForwardMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/GoToTargetMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MotionCurveMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MoveToTouchMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ReturnToSenderMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/RotateAroundTowerMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/TargetMovement.h"
#include "WeaponWorld.h"

#include <cmath>

namespace
{
// A task that only travels: its movement starts with FireAt and runs with Process, and it
// counts what the movement tells it.
class CTravellingTask : public CWeaponTask
{
public:
    explicit CTravellingTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CTravellingTask(const CTravellingTask&) = default;

    // Copies the direction and both counters too. The tests clone templates that were never fired,
    // so a clone starts counting from zero.
    std::unique_ptr<CWeaponTask> Clone() const override { return std::make_unique<CTravellingTask>(*this); }
    // Starting the movement is all that firing does here, so any change of position or direction
    // afterwards comes from the movement. A task whose movement failed to read does nothing.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override
    {
        if (GetMovement())
            GetMovement()->Start(this, target, position, direction);
    }
    void Process(const GameTime& time) override
    {
        if (GetMovement())
            GetMovement()->Process(time);
    }
    void SetDirection(CVec2 direction) override { Direction = direction; }
    CVec2 GetDirection() const override { return Direction; }
    // Only counts. Termination is left to the movement, so a test can tell a movement that reports
    // its end from one that also terminates its task.
    void OnMovementEnd() override { ++Ends; }
    void OnMovementRestart() override { ++Restarts; }
    // Takes nothing from the definition, which leaves the movement as the only part of it that can
    // affect a test.
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    CVec2 Direction;
    int Ends = 0;
    int Restarts = 0;
};

// Compares each axis by itself, so the tolerance bounds the error in x and in y and not the
// distance between the points.
void ExpectNearPoint(const CVec2& actual, const CVec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class MovementsTest : public WeaponWorld
{
protected:
    // The registry points at the fixture's own area, so a test can assign new bounds to it without
    // registering it again. It has to do so before firing, because a start position may be pulled
    // inside the bounds.
    MovementsTest() { registry->m_pPlayAreas[0] = &area; }
    // The pointers refer to the fixture's area or to areas local to a test, so the registry must
    // not keep them after the test.
    ~MovementsTest() override { registry->m_pPlayAreas = {}; }

    // The template task of a weapon whose one task carries the movement object.
    CTravellingTask& ReadTemplate(const std::string& movement)
    {
        // Wraps the movement in a minimal weapon, so it goes through the same factory reading as a
        // whole definition. The growing number gives each weapon its own name, since one test may
        // read many.
        SWeaponInfo* info = factory.GetInfo(
            ParseJsonObject(
                R"({"Type": "ZedezoBank", "TargetRange": 100, "CooldownTime": 1, "FireDelayTime": 0.5,)"
                R"("Tasks": [{"Type": "Projectile", "Movement": )" +
                movement + "}]}"),
            "moving" + std::to_string(++definitions));
        EXPECT_NE(info, nullptr);
        // Remembered for Upgrade, which changes this node's task in place. Reading another
        // template moves the node on to that one.
        node = info->Tasks->Children.at(0).get();
        // The cast relies on the kind member, which makes the factory build projectile tasks as
        // CTravellingTask.
        return static_cast<CTravellingTask&>(*node->Task);
    }

    // Needs an earlier ReadTemplate, because the node is null until then. It changes the template
    // itself; clones made before keep the movement they were copied with.
    void Upgrade(const std::string& movement, eTaskReadMode mode = eTaskReadMode::Adjust)
    {
        factory.ReadTask(ParseJsonObject(R"({"Movement": )" + movement + "}"), *node, true, mode);
    }

    // A live clone of the template fired from the position in the direction.
    std::unique_ptr<CTravellingTask> Launch(const std::string& movement, CVec2 position, CVec2 direction)
    {
        std::unique_ptr<CWeaponTask> clone = ReadTemplate(movement).Clone();
        auto task = std::unique_ptr<CTravellingTask>(static_cast<CTravellingTask*>(clone.release()));
        // Set before firing, because a movement may need the registry as soon as it starts, for
        // example to keep the start position on screen.
        task->SetSystemPointers(registry.get());
        task->FireAt(nullptr, position, direction);
        return task;
    }

    // T must be the type of the movement the task holds now. After an upgrade that replaces the
    // movement, a reference taken earlier is no longer valid.
    template <typename T> static T& MovementOf(CWeaponTask& task)
    {
        auto* movement = dynamic_cast<T*>(task.GetMovement());
        EXPECT_NE(movement, nullptr);
        return *movement;
    }

    // Stands in for the projectile kind for as long as the fixture lives, so that definitions of
    // type Projectile produce the counting task.
    CScopedWeaponTaskKind<CTravellingTask> kind{TaskType::Projectile};
    SPlayArea area{0.0f, 480.0f, 0.0f, 320.0f};
    SWeaponTaskNode* node = nullptr;
};

// Follows its target through pops and upgrades, as the homing kinds do.
class CFollowingTestMovement : public CPuffetObservingMovement
{
public:
    CFollowingTestMovement() : CPuffetObservingMovement(MovementType::Target) {}

    std::unique_ptr<CWeaponTaskMovement> Clone() const override
    {
        return std::make_unique<CFollowingTestMovement>(*this);
    }
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override
    {
        CWeaponTaskMovement::Start(task, target, position, direction);
        // The target is set before subscribing, so it is already known when the first event is
        // compared with it.
        m_pTarget = target;
        SubscribeToPuffets();
    }
    void LoseTarget() override
    {
        // Reached when the target escapes. Popping and upgrading go to the handlers below instead,
        // so the counter shows whether the two paths are kept apart.
        m_pTarget = nullptr;
        ++Lost;
    }
    // Goes on with the first child, and the child's own events count from then on. A pop without a
    // child would leave no target.
    void OnTargetPopped(const CPuffetPoppedEvent& event) override { m_pTarget = event.FirstChild; }
    void OnTargetUpgraded(const CPuffetUpgradedEvent& event) override { m_pTarget = event.NewPuffet; }

    int Lost = 0;
};

constexpr const char* HomingMovement =
    R"({"Type": "Target", "TargetRange": 160, "SeekAngle": 45,)"
    R"("TurnSpeed": 160, "Speed": 16, "CutOffDistance": 80, "TargetMode": "Strong"})";
// Four control points on a straight line, 300 units long, so the expected end after turning or
// scaling can be worked out by hand.
constexpr const char* StraightCurves = R"([[[0, 0], [100, 0], [200, 0], [300, 0]]])";
} // namespace

TEST_F(MovementsTest, DistanceKeysAreScaledAndTheOthersAreNot)
{
    const struct
    {
        const char* movement;
        // The lambdas in the table capture nothing, so they convert to this plain function pointer
        // and one array can read fields of different movement classes.
        float (*read)(CWeaponTask&);
        // Scaled distances are multiplied by 0.625: 100 becomes 62.5 and 80 becomes 50. The
        // on-screen buffer, the orbit's offset, its turning speed and the seek angle are kept as
        // written, while the homing turn speed is scaled like a distance, from 160 to 100.
        float expected;
    } rows[] = {
        {R"({"Type": "Forward", "Speed": 100})",
         [](CWeaponTask& t) { return MovementOf<CForwardMovement>(t).m_Speed; }, 62.5f},
        {R"({"Type": "Forward", "Speed": 1, "CutOffDistance": 80})",
         [](CWeaponTask& t) { return MovementOf<CForwardMovement>(t).m_CutOffDistance; }, 50.0f},
        {R"({"Type": "Forward", "Speed": 1, "KeepOnScreenBuffer": 12})",
         [](CWeaponTask& t) { return MovementOf<CForwardMovement>(t).m_KeepOnScreenBuffer; }, 12.0f},
        {R"({"Type": "RotateAroundTower", "Offset": 40, "InitialAngle": 0, "Speed": 90})",
         [](CWeaponTask& t) { return MovementOf<CRotateAroundTowerMovement>(t).m_Offset; }, 40.0f},
        {R"({"Type": "RotateAroundTower", "Offset": 40, "InitialAngle": 0, "Speed": 90})",
         [](CWeaponTask& t) { return MovementOf<CRotateAroundTowerMovement>(t).m_Speed; }, 90.0f},
        {R"({"Type": "MoveToTouch", "Speed": 8})",
         [](CWeaponTask& t) { return MovementOf<CMoveToTouchMovement>(t).m_Speed; }, 5.0f},
        {R"({"Type": "MotionCurve", "Speed": 16, "TerminateAtEndOfCurve": true, "Curves": [[[0, 0], [1, 0], [2, 0], [3, 0]]]})",
         [](CWeaponTask& t) { return MovementOf<CMotionCurveMovement>(t).m_Speed; }, 10.0f},
        {R"({"Type": "GoToTarget", "Speed": 160, "NextTargetRange": 80, "DestroyWhenNoTarget": true})",
         [](CWeaponTask& t) { return MovementOf<CGoToTargetMovement>(t).m_NextTargetRange; }, 50.0f},
        {HomingMovement, [](CWeaponTask& t) { return MovementOf<CTargetMovement>(t).m_TurnSpeed; }, 100.0f},
        {HomingMovement, [](CWeaponTask& t) { return MovementOf<CTargetMovement>(t).m_CutOffDistance; },
         50.0f},
        {HomingMovement, [](CWeaponTask& t) { return MovementOf<CTargetMovement>(t).m_SeekAngle; }, 45.0f},
        {HomingMovement,
         [](CWeaponTask& t) { return static_cast<float>(MovementOf<CTargetMovement>(t).m_TargetMode); },
         8.0f},
        {R"({"Type": "ReturnToSender", "Speed": 16, "ReturnSpeed": 32})",
         [](CWeaponTask& t) { return MovementOf<CReturnToSenderMovement>(t).m_ReturnSpeed; }, 20.0f},
        {R"({"Type": "ReturnToSender", "Speed": 16, "ReturnSpeed": 32})",
         [](CWeaponTask& t) { return MovementOf<CReturnToSenderMovement>(t).m_CatchDistance; }, 10.0f},
        {R"({"Type": "ReturnToSender", "Speed": 16, "ReturnSpeed": 32, "TargetSize": 3})",
         [](CWeaponTask& t) { return MovementOf<CReturnToSenderMovement>(t).m_CatchDistance; }, 1.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.movement);
        // A new template is read for each row, so no value can carry over from the row before.
        EXPECT_FLOAT_EQ(row.read(ReadTemplate(row.movement)), row.expected);
    }
}

TEST_F(MovementsTest, UpgradesReplaceKeepOrAdjustTheMovement)
{
    // The speed is stored as 8 × 0.625 = 5. The adjustment below adds 1.6 × 0.625 = 1 to it, which
    // gives 6.
    CTravellingTask& task = ReadTemplate(R"({"Type": "Forward", "Speed": 8, "Direction": [1, 0]})");
    // An adjustment adds its scaled value; a direction adjustment adds to the direction.
    Upgrade(R"({"Type": "Forward", "Speed": 1.6, "Direction": [0, 2]})");
    EXPECT_FLOAT_EQ(MovementOf<CForwardMovement>(task).m_Speed, 6.0f);
    // The sum is kept as it is and not brought to length 1.
    EXPECT_EQ(MovementOf<CForwardMovement>(task).m_Direction, CVec2(1.0f, 2.0f));
    const struct
    {
        const char* movement;
        uint32_t typeAfter;
    } rows[] = {
        {R"({"Speed": 100})", MovementType::Forward}, // no type: unchanged
        {R"({"Type": ["Forward", "MotionCurve"], "Speed": 100})", MovementType::Forward}, // two: unchanged
        {R"({"Type": "Nowhere", "Speed": 100})", MovementType::Forward},                  // none: unchanged
        {R"({"Type": "Forward", "Speed": "fast"})", MovementType::Forward},               // failed read
        {R"({"Type": "MotionCurve", "Speed": 8, "Curves": [[[0, 0], [1, 0], [2, 0]]]})",
         MovementType::Forward},
        {R"({"Type": "MoveToTouch", "Speed": 8})", MovementType::MoveToTouch}, // another type replaces
    };
    // The rows act on the same task one after another, so a speed changed by one of them would
    // also show in the next. The row that replaces the movement has to come last, as the ones
    // before it expect the Forward movement to be there still.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.movement);
        Upgrade(row.movement);
        ASSERT_NE(task.GetMovement(), nullptr);
        EXPECT_EQ(task.GetMovement()->GetMovementType(), row.typeAfter);
        if (row.typeAfter == MovementType::Forward)
        {
            // A rejected upgrade leaves the values alone as well as the type. The row with the
            // unreadable speed shows that a failed read does not leave a half-changed movement.
            EXPECT_FLOAT_EQ(MovementOf<CForwardMovement>(task).m_Speed, 6.0f);
        }
    }
    // The replacement holds only the upgrade's values over its defaults.
    EXPECT_FLOAT_EQ(MovementOf<CMoveToTouchMovement>(task).m_Speed, 5.0f);
}

TEST_F(MovementsTest, AFreshDefinitionNeedsTheTypeAndTheRequiredKeys)
{
    // Here there is no earlier movement to fall back on, so a missing or double type, a missing
    // required key or a malformed curve point leaves the task with no movement at all.
    const char* broken[] = {
        R"({"Speed": 100})",
        R"({"Type": ["Forward", "Target"], "Speed": 100})",
        R"({"Type": "Forward"})",
        R"({"Type": "MotionCurve", "Speed": 8, "TerminateAtEndOfCurve": true})",
        R"({"Type": "MotionCurve", "Speed": 8, "TerminateAtEndOfCurve": true, "Curves": [[[0, 0], [1], [2, 0], [3, 0]]]})",
        R"({"Type": "RotateAroundTower", "Offset": 40, "Speed": 90})",
        R"("Forward")",
    };
    for (const char* movement : broken)
    {
        SCOPED_TRACE(movement);
        EXPECT_EQ(ReadTemplate(movement).GetMovement(), nullptr);
    }
    // The second curve lists five points where four are enough. It is still accepted, and the
    // extra point does not start a third curve.
    CTravellingTask& two =
        ReadTemplate(R"({"Type": "MotionCurve", "Speed": 8, "TerminateAtEndOfCurve": true, "Curves": [)"
                     R"([[0, 0], [1, 0], [2, 0], [3, 0]], [[0, 0], [0, 1], [0, 2], [0, 3], [9, 9]]]})");
    EXPECT_EQ(MovementOf<CMotionCurveMovement>(two).m_Curves.size(), 2u);
}

TEST_F(MovementsTest, ForwardDecaysPerStepAndEndsAtItsCutOff)
{
    // After scaling, the speed is 100 units a second and the cut-off 250 units. The launch
    // direction has length 3 and must be brought to length 1, or the task would travel three times
    // as fast.
    auto task = Launch(R"({"Type": "Forward", "Speed": 160, "SpeedDecay": 0.9, "CutOffDistance": 400,)"
                       R"("TerminateOnCutOffEnd": false})",
                       {10.0f, 10.0f}, {0.0f, 3.0f});
    EXPECT_EQ(task->Direction, CVec2(0.0f, 1.0f));
    // 100 units a second, then 90, then 81: per step, whatever the step's length.
    const float steps[] = {0.5f, 0.1f, 1.0f};
    // From y = 10: 100 × 0.5 = 50 gives 60, 90 × 0.1 = 9 gives 69, and 81 × 1 = 81 gives 150. The
    // decay is applied once after each step.
    const float expectedY[] = {60.0f, 69.0f, 150.0f};
    for (int i = 0; i < 3; ++i)
    {
        task->Process(Frame(steps[i]));
        EXPECT_NEAR(task->GetY(), expectedY[i], 1e-3f);
    }
    EXPECT_EQ(task->Ends, 0);
    task->Process(Frame(2.0f)); // 140 + 145.8 passes the cut-off of 250
    EXPECT_EQ(task->Ends, 1);
    EXPECT_FALSE(task->IsTerminated());
    // The task was told not to terminate at the cut-off, so it goes on being processed, and each
    // step beyond the cut-off reports the end again.
    task->Process(Frame(0.1f));
    EXPECT_EQ(task->Ends, 2);
}

TEST_F(MovementsTest, ForwardBouncesInsideTheBufferAndCountsTheCutOffAlongItsPath)
{
    // Must come before Launch. The buffer of 10 is not scaled, so the task may move between 10 and
    // 90 on each axis.
    area = {0.0f, 100.0f, 0.0f, 100.0f};
    auto task = Launch(R"({"Type": "Forward", "Speed": 80, "KeepOnScreen": true, "KeepOnScreenBuffer": 10,)"
                       R"("CutOffDistance": 160})",
                       {120.0f, 50.0f}, {1.0f, 0.0f});
    // The start is pulled inside the inset area.
    EXPECT_EQ(task->GetXY(), CVec2(90.0f, 50.0f));
    task->Process(Frame(0.25f)); // 12.5 right: clamped to 90, turned round
    EXPECT_EQ(task->GetXY(), CVec2(90.0f, 50.0f));
    for (int i = 0; i < 6; ++i)
        task->Process(Frame(0.25f));
    // The speed is 50, so a frame covers 12.5 units. The first was spent on the bounce at 90, and
    // the next six go 75 to the left, to 15. The path so far is 87.5 of the 100 allowed.
    EXPECT_NEAR(task->GetX(), 15.0f, 1e-3f);
    EXPECT_FALSE(task->IsTerminated());
    task->Process(Frame(0.25f)); // 100 travelled, 80 from the start: the cut-off counts the path
    // The last 12.5 units would lead to 2.5, so the position is held at the inset edge of 10, in
    // the same step that reaches the cut-off.
    EXPECT_NEAR(task->GetX(), 10.0f, 1e-3f);
    EXPECT_EQ(task->Ends, 1);
    EXPECT_TRUE(task->IsTerminated());
}

TEST_F(MovementsTest, ForwardKeepsToItsOwnersHalfInSplitCoop)
{
    SPlayArea left{0.0f, 240.0f, 0.0f, 320.0f};
    SPlayArea right{240.0f, 480.0f, 0.0f, 320.0f};
    // One area for each player slot, replacing the single one that the fixture registered.
    registry->m_pPlayAreas = {&left, &right};
    for (const int32_t player : {0, 1})
    {
        SCOPED_TRACE(player);
        CBaseTower owner{0};
        owner.m_PlayerSlot = player;
        std::unique_ptr<CWeaponTask> clone =
            ReadTemplate(R"({"Type": "Forward", "Speed": 160, "KeepOnScreen": true})").Clone();
        clone->SetSystemPointers(registry.get());
        // The tower's player slot decides which half applies. It is set before firing, because the
        // start position is already held inside that half.
        clone->SetTower(&owner);
        clone->FireAt(nullptr, {230.0f, 100.0f}, {1.0f, 0.0f});
        clone->Process(Frame(0.25f));
        // The right half pulls the start in to 240 first.
        EXPECT_NEAR(clone->GetX(), player == 0 ? 240.0f : 265.0f, 1e-3f);
        clone->SetTower(nullptr);
    }
}

TEST_F(MovementsTest, CurvesFollowTheLaunchDirectionAndOffset)
{
    const struct
    {
        const char* name;
        // Spliced into the JSON ahead of the curves, so an entry that is not empty has to end with
        // a comma.
        const char* extra;
        CVec2 direction;
        CVec2 endNear;
    } rows[] = {
        {"direction length 2 doubles", "", {2.0f, 0.0f}, {598.0f, 0.0f}},
        {"turned with the direction", "", {0.0f, 1.0f}, {0.0f, 299.0f}},
        {"half a turn of offset", R"("AngleOffset": 3.14159,)", {1.0f, 0.0f}, {-299.0f, 0.0f}},
        {"unscaled", R"("ScaleCurvesByDirection": false,)", {0.0f, 2.0f}, {0.0f, 299.0f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto task =
            Launch(std::string(R"({"Type": "MotionCurve", "Speed": 1600, "TerminateAtEndOfCurve": true,)") +
                       row.extra + R"("Curves": )" + StraightCurves + "}",
                   {50.0f, 60.0f}, row.direction);
        EXPECT_EQ(task->GetXY(), CVec2(50.0f, 60.0f));
        auto& movement = MovementOf<CMotionCurveMovement>(*task);
        // The curves of the fired movement are already turned and scaled but still start from the
        // origin. The launch position is added when the task is placed.
        ExpectNearPoint(movement.m_Curves[0].GetPoint(1.0f), row.endNear, 0.05f);
        task->Process(Frame(0.05f)); // 50 along the curve's own length measure
        // The speed is 1600 × 0.625 = 1000, so a frame of 0.05 covers 50 units. Dividing by the
        // curve's own length turns that into the fraction GetPoint expects.
        const float length = movement.m_Curves[0].GetLength();
        ExpectNearPoint(task->GetXY(), CVec2(50.0f, 60.0f) + movement.m_Curves[0].GetPoint(50.0f / length));
        // The task faces along the curve with length 1, even where the launch direction was
        // longer.
        ExpectNearPoint(task->Direction, row.endNear.GetUnitOrZero());
    }
}

TEST_F(MovementsTest, ACurveChainRunsAgainForEachExtraLoop)
{
    const std::string movement =
        std::string(R"({"Type": "MotionCurve", "Speed": 160, "TerminateAtEndOfCurve": true,)") +
        R"("Curves": [[[0, 0], [10, 0], [20, 0], [30, 0]], [[5, 5], [5, 5], [5, 5], [5, 5]]]})";
    for (const float extraLoops : {0.0f, 1.0f})
    {
        SCOPED_TRACE(extraLoops);
        std::unique_ptr<CWeaponTask> clone = ReadTemplate(movement).Clone();
        auto& task = static_cast<CTravellingTask&>(*clone);
        CTowerStatModifier loops;
        // Only the addend changes and the multiplier keeps its neutral default, so the modifier
        // adds exactly the extra loops.
        loops.Stat(eTowerStat::MotionCurveLoops).Addend = extraLoops;
        // Added before firing, so that the movement finds the loops in the task's stack from the
        // start.
        task.m_ModifierStack.AddModifier(loops, 0);
        task.FireAt(nullptr, {0.0f, 0.0f}, {1.0f, 0.0f});
        int frames = 0;
        // The limit of 100 frames turns a chain that never ends into a failed check instead of a
        // test that hangs.
        while (!task.IsTerminated() && frames < 100)
        {
            task.Process(Frame(0.1f));
            ++frames;
        }
        // 10 units a frame over a 29.9-unit curve: 2 frames on it and 1 to move on; the second
        // curve stays on one point, has no length and only takes the frame that ends the chain.
        EXPECT_EQ(task.Restarts, static_cast<int>(extraLoops));
        // Starting the chain again is reported as a restart and not as an end, so the end count
        // stays at 1 however many loops are added.
        EXPECT_EQ(task.Ends, 1);
        EXPECT_EQ(frames, 4 * (1 + static_cast<int>(extraLoops)));
        // Dividing the distance travelled by the length of the second curve, which is zero, would
        // give NaN or infinity and carry it into the position.
        EXPECT_TRUE(std::isfinite(task.GetX()) && std::isfinite(task.GetY()));
    }
}

TEST_F(MovementsTest, AnOrbitEndsAfterOneTurnOrWithItsWeapon)
{
    tower.SetXY(200.0f, 150.0f);
    CWeaponTaskOwner weapon(nullptr);
    std::unique_ptr<CWeaponTask> clone =
        ReadTemplate(R"({"Type": "RotateAroundTower", "Offset": 40, "InitialAngle": 90, "Speed": 90,)"
                     R"("TerminateOnCompletedRevolution": true})")
            .Clone();
    auto& task = static_cast<CTravellingTask&>(*clone);
    task.SetTower(&tower);
    task.SetWeapon(&weapon);
    task.FireAt(nullptr, {0.0f, 0.0f}, {1.0f, 0.0f});
    // The orbit is centred on the tower and ignores the firing position: 90 degrees at 40 units
    // puts the task straight above 150 in y, at 190.
    ExpectNearPoint(task.GetXY(), {200.0f, 190.0f});
    for (int i = 0; i < 15; ++i)
        task.Process(Frame(0.25f));
    EXPECT_FALSE(task.IsTerminated());
    // Each frame turns 90 × 0.25 = 22.5 degrees, so 15 frames make 337.5, and with the initial 90
    // the angle is 427.5. The sixteenth frame completes 360 and terminates the task.
    ExpectNearPoint(task.GetXY(), {200.0f + 40.0f * std::cos(MathHelper::DegToRad(427.5f)),
                                   150.0f + 40.0f * std::sin(MathHelper::DegToRad(427.5f))});
    task.Process(Frame(0.25f));
    EXPECT_TRUE(task.IsTerminated());

    // Cloned from the template, which was never fired, so the orbit starts afresh and cannot end
    // by completing its turn in the single frame below.
    std::unique_ptr<CWeaponTask> orphan = node->Task->Clone();
    orphan->SetTower(&tower);
    orphan->SetWeapon(&weapon);
    orphan->FireAt(nullptr, {0.0f, 0.0f}, {1.0f, 0.0f});
    orphan->SetWeapon(nullptr); // the weapon was destroyed
    // The loss of the weapon is noticed at the next frame, which both reports the end and
    // terminates the task.
    orphan->Process(Frame(0.25f));
    EXPECT_TRUE(orphan->IsTerminated());
    EXPECT_EQ(static_cast<CTravellingTask&>(*orphan).Ends, 1);
    task.SetTower(nullptr);
    orphan->SetTower(nullptr);
}

TEST_F(MovementsTest, ATouchFollowerReachesTheTouchAndStaysCounted)
{
    // The point the follower makes for, 30 units to the right of where the task is placed below.
    tower.m_TargetPosition = {130.0f, 100.0f};
    {
        std::unique_ptr<CWeaponTask> clone = ReadTemplate(R"({"Type": "MoveToTouch", "Speed": 32})").Clone();
        clone->SetSystemPointers(registry.get());
        clone->SetTower(&tower);
        // This movement does not place its task at the start.
        clone->SetXY(100.0f, 100.0f);
        clone->FireAt(nullptr, {0.0f, 0.0f}, {0.0f, 1.0f});
        // Starting the movement adds it to the registry's count. The inner scope destroys the
        // task, so that the count can be checked for returning to 0 afterwards.
        EXPECT_EQ(registry->m_TouchFollowingTasks, 1);
        std::unique_ptr<CWeaponTaskMovement> copy = clone->GetMovement()->Clone();
        copy.reset(); // a copy never counted itself, so it uncounts nothing
        EXPECT_EQ(registry->m_TouchFollowingTasks, 1);
        clone->Process(Frame(1.0f));
        // The speed is 32 × 0.625 = 20 units a second, so one second leads from 100 to 120. The
        // next would lead to 140 and is cut short at 130.
        EXPECT_EQ(clone->GetXY(), CVec2(120.0f, 100.0f));
        clone->Process(Frame(1.0f)); // would overshoot: lands on the touch
        EXPECT_EQ(clone->GetXY(), CVec2(130.0f, 100.0f));
        clone->Process(Frame(1.0f));
        EXPECT_EQ(clone->GetXY(), CVec2(130.0f, 100.0f));
        // Reaching the touch is not an end: the follower stays where it is and would move again if
        // the touch did.
        EXPECT_EQ(static_cast<CTravellingTask&>(*clone).Ends, 0);
        clone->SetTower(nullptr);
    }
    EXPECT_EQ(registry->m_TouchFollowingTasks, 0);
}

TEST_F(MovementsTest, AFollowingMovementHearsOnlyOfItsOwnTarget)
{
    CPuffet other{nullptr, 0.0f, 0.0f};
    CPuffet child{nullptr, 0.0f, 0.0f};
    CPuffet regrown{nullptr, 0.0f, 0.0f};
    CTravellingTask task(&factory);
    task.SetSystemPointers(registry.get());
    auto owned = std::make_unique<CFollowingTestMovement>();
    // Taken before the movement is handed to the task, to read its state later. It is valid only
    // until SetMovement(nullptr) destroys the movement.
    CFollowingTestMovement& movement = *owned;
    task.SetMovement(std::move(owned));
    task.FireAt(&puffet, {0.0f, 0.0f}, {1.0f, 0.0f});
    // Cloned after the start, so the copy holds the same target pointer but has no subscription of
    // its own.
    std::unique_ptr<CWeaponTaskMovement> unstarted = movement.Clone();

    // Events about another puffet must change nothing, although that pop carries a child that
    // could be taken up.
    events.SendEvent(new CPuffetPoppedEvent(&other, &child, false));
    events.SendEvent(new CPuffetEscapedEvent(&other));
    EXPECT_EQ(*movement.GetTarget(), &puffet);
    events.SendEvent(new CPuffetPoppedEvent(&puffet, &child, false));
    EXPECT_EQ(*movement.GetTarget(), &child);
    // Names the child and not the first target, so it shows that the movement now compares events
    // with the puffet it switched to.
    events.SendEvent(new CPuffetUpgradedEvent(&child, &regrown));
    EXPECT_EQ(*movement.GetTarget(), &regrown);
    events.SendEvent(new CPuffetEscapedEvent(&regrown));
    EXPECT_EQ(*movement.GetTarget(), nullptr);
    EXPECT_EQ(movement.Lost, 1);
    // A copy is not subscribed until it starts.
    EXPECT_EQ(*static_cast<CFollowingTestMovement&>(*unstarted).GetTarget(), &puffet);

    // A movement that has gone hears nothing more.
    task.SetMovement(nullptr);
    // If the subscription outlived the movement, this event would call a handler on a destroyed
    // object.
    events.SendEvent(new CPuffetPoppedEvent(&puffet, &child, false));
}
