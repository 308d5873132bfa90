#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/WeaponTasks/PuffetTaskWorld.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/TowerBoostTask.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Support/LogCapture.h"
#include "Support/SimulatedGame.h"

namespace
{
// A stand-in game screen over a game on the test pack's TestMap: the screen is not opened, but
// holds a game record and the pack's GameDummy, whose "TowerBoost" weapon (60 s cooldown)
// halves every tower's cooldown for 10 s.
class GameScreenTaskTest : public testing::Test
{
protected:
    GameScreenTaskTest()
    {
        screen = std::make_unique<CGameScreen>(&Registry());
        screen->KeepSentRecords(); // the tests read what the game sends
        screen->m_pGameProfile = std::make_unique<CGameProfile>(&Registry(), 0);
        screen->m_pDummyTower = Registry().m_pTowerFactory->InstantiateByName(CGameScreen::DummyTowerName, 0);
        Registry().m_pGameScreen = screen.get();
        Registry().m_pRoundManager->SetRoundRunning(true);
    }
    // The boost's tasks hold the dummy tower, which goes with the screen: they go first.
    ~GameScreenTaskTest() override
    {
        Registry().m_pWeaponTaskManager->Clear();
        Registry().m_pGameScreen = nullptr;
    }

    CGameSystemPointers& Registry() { return sim.Game().Registry(); }
    CWeapon& BoostWeapon() { return *screen->GetDummyTower()->GetWeaponSlot(0)->GetWeapon(); }
    CBaseTower& MapTower() { return *Registry().m_pTowerManager->GetLiveTowers().front(); }

    // A task of the kind, as the weapon factory would make it for the map's tower.
    template <typename Task> Task& Launch()
    {
        auto* task = new Task(Registry().m_pWeaponFactory[0]);
        task->SetSystemPointers(&Registry());
        task->SetTower(&MapTower());
        Registry().m_pWeaponTaskManager->Add(task);
        return *task;
    }

    void Boost() { Launch<CTowerBoostTask>().FireAt(nullptr, {}, {}); }

    CSimulatedGame sim = CSimulatedGame::OnTestMap("1R@0/0");
    std::unique_ptr<CGameScreen> screen;
};
} // namespace

// With a cooldown of 90, a ready boost weapon fires and is ready again 30 s later; one cooling
// down keeps the nearer of its own end and that, so a timer at 70 stays at 70.
TEST_F(GameScreenTaskTest, TheBoostFiresTheDummysWeaponAndCutsItsCooldown)
{
    ASSERT_TRUE(sim.Ready());
    const struct
    {
        const char* name;
        bool coolingDown;
        float timer, timerAfter;
    } cases[] = {{"ready", false, 0.0f, 60.0f},
                 {"at 70 of 90", true, 70.0f, 70.0f},
                 {"at 10 of 90", true, 10.0f, 60.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWeapon& weapon = BoostWeapon();
        weapon.Settings.CooldownTime = 90.0f;
        weapon.SetReady();
        if (c.coolingDown)
        {
            weapon.StartCooldown();
            weapon.SetTimer(c.timer);
        }
        screen->GetGameProfile()->m_TowerBoostUsed = false;
        Boost();
        EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
        EXPECT_FLOAT_EQ(weapon.GetTimer(), c.timerAfter);
        EXPECT_TRUE(screen->GetGameProfile()->m_TowerBoostUsed);
        GameTime half;
        half.deltaSeconds = 0.5f;
        for (float waited = 0.5f; waited < 90.0f - c.timerAfter; waited += 0.5f)
            weapon.Process(half);
        EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
        weapon.Process(half);
        EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);
    }
    EXPECT_FLOAT_EQ(MapTower().GetModifierStack().ModifyCooldown(1.0f), 0.5f) << "the weapon's own tasks ran";
}

// Without a game screen the boost does nothing; a dummy without a boost weapon fires nothing
// but the game still records the boost as used.
TEST_F(GameScreenTaskTest, TheBoostNeedsAGameScreenAndItsWeapon)
{
    ASSERT_TRUE(sim.Ready());
    Registry().m_pGameScreen = nullptr;
    Boost();
    EXPECT_EQ(BoostWeapon().GetState(), CWeapon::STATE_READY);
    EXPECT_FALSE(screen->GetGameProfile()->m_TowerBoostUsed);
    Registry().m_pGameScreen = screen.get();
    screen->m_pDummyTower = std::make_unique<CBaseTower>(0);
    Boost();
    EXPECT_TRUE(screen->GetGameProfile()->m_TowerBoostUsed);
    EXPECT_FLOAT_EQ(MapTower().GetModifierStack().ModifyCooldown(1.0f), 1.0f);
}

// An overclock whose tower was chosen already opens no screen; one waiting for its choice asks
// for the target screen. Once chosen it fires its children at the chosen point and tells the
// partner the tower and the offset.
TEST_F(GameScreenTaskTest, AnOverclockFiresAtTheChosenTower)
{
    ASSERT_TRUE(sim.Ready());
    CScopedWeaponTaskKind<CShotRecorderTask> recorder{TaskType::Sacrifice};
    CShotRecorderTask::Shots().clear();
    CBaseTower& tower = MapTower();
    CWeapon& weapon = AddTestWeapon(*Registry().m_pWeaponFactory[0], tower, "overclock", "",
                                    R"([{"Type": "OverclockTask", "Tasks": [{"Type": "Sacrifice"}]}])");
    SetNetworkEventsEnabled(true);
    for (const bool chosenFirst : {true, false})
    {
        SCOPED_TRACE(chosenFirst);
        LogCapture log;
        std::vector<std::unique_ptr<CWeaponTask>> made =
            Registry().m_pWeaponFactory[0]->CreateWeaponTasks(weapon);
        ASSERT_EQ(made.size(), 1u);
        auto& overclock = static_cast<COverclockTowerTask&>(*made.front());
        overclock.SetWeapon(&weapon);
        overclock.SetTower(&tower);
        const CVec2 chosen = tower.GetXY() + CVec2(30.0f, -20.0f);
        if (chosenFirst)
        {
            EXPECT_TRUE(overclock.Choose(chosen));
        }
        overclock.FireAt(nullptr, {}, {});
        EXPECT_EQ(screen->FindChildScreen(COverclockTowerTask::TargetScreenName) != nullptr, !chosenFirst);
        EXPECT_EQ(overclock.Choose(chosen), !chosenFirst);
        overclock.Process(GameTime());
        EXPECT_TRUE(overclock.IsTerminated());
    }
    ASSERT_EQ(CShotRecorderTask::Shots().size(), 2u);
    EXPECT_EQ(CShotRecorderTask::Shots()[0].Position, tower.GetXY() + CVec2(30.0f, -20.0f));
    EXPECT_EQ(CShotRecorderTask::Shots()[0].Direction, CVec2(0.0f, 0.0f));
    ASSERT_EQ(screen->m_SentNetworkMessageLog.size(), 2u);
    const std::optional<SOpponentOverclock> sent =
        ReadCoopRecord<SOpponentOverclock>(screen->m_SentNetworkMessageLog[0]);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->TowerId, tower.GetTowerId());
    EXPECT_EQ(sent->X, 30.0f);
    EXPECT_EQ(sent->Y, -20.0f);
    CShotRecorderTask::Shots().clear();
}

// Without a game screen to open the tower target screen on the overclock cannot be aimed: it ends
// on its next frame with a log line, and the ability that fired it is ready again.
TEST_F(GameScreenTaskTest, AnOverclockWithoutItsTargetScreenGivesItsCooldownBack)
{
    ASSERT_TRUE(sim.Ready());
    Registry().m_pGameScreen = nullptr;
    CBaseTower& tower = MapTower();
    CWeapon& weapon =
        AddTestWeapon(*Registry().m_pWeaponFactory[0], tower, "overclock", R"("ManuallyFired": true)",
                      R"([{"Type": "OverclockTask", "Tasks": [{"Type": "Sacrifice"}]}])");
    LogCapture log;
    weapon.Fire();
    weapon.StartCooldown();
    std::vector<CWeaponTask*> fired;
    weapon.GetTasksOfType(TaskType::OverclockTask, fired);
    ASSERT_EQ(fired.size(), 1u);
    GameTime step;
    step.deltaSeconds = 1.0f / 60.0f;
    Registry().m_pWeaponTaskManager->Process(step);
    EXPECT_TRUE(fired.front()->IsTerminated());
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);
    EXPECT_TRUE(log.Contains("cooldown"));
}
