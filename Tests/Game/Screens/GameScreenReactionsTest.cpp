/*
 * Hands events straight to a game screen and checks what they change in the game record, the
 * player's profile, the towers and the messages it logs. The reaction tests build one event, pass
 * it to HandleEvent and read the shared state afterwards. What the screen raises in answer is
 * caught by ReceivedEvents on the registry's event manager, so the recorder has to exist before
 * the step that raises it. The popup tests give the screen a table of recording popups, queue
 * popup events, call ProcessPopUps and read the global list of what opened.
 */
#include "Game/Screens/GameFlowFixture.h"
#include "Game/Screens/GameScreen.h"

#include "Game/Events/CoopMessages.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Screens/InGamePopupData.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The boss type whose pop cash depends on the boss level in TheRaruzerizevPaysByItsBossLevel; the
// other type tried there pays the plain amount.
constexpr uint32_t RaruzerizevFlag = 0x80000;

// The game screen's reactions, delivered by hand to a screen that is not subscribed.
class GameReactionsTest : public GameFlowTest
{
protected:
    // Ten lives are the starting point that the expected counts build on. The money rule is
    // changed before UseRules is called; a test that changes a rule later calls UseRules again.
    GameReactionsTest()
    {
        rules.CanEarnMoney = true;
        UseRules();
        Game().m_Health = 10;
        // Only the towers a test adds.
        Registry().m_pTowerManager->Clear();
    }
    // Runs before the base fixture's destructor, so the added towers go while the registry still
    // stands.
    ~GameReactionsTest() override { Registry().m_pTowerManager->Clear(); }

    // The caller owns the puffet, and no manager is given it. The tests check the pointer before
    // using it.
    std::unique_ptr<CPuffet> MakePuffet(const char* name = "Red.puffet")
    {
        return Registry().m_pPuffetFactory->InstantiateByName(name, 0);
    }
    // Type, money spent and levels are set before Add, so the manager receives a finished tower.
    // Levels rise one step at a time, path 0 first and then path 1.
    CBaseTower* AddTower(uint64_t type, int32_t levelA, int32_t levelB, uint32_t spent = 0)
    {
        auto* tower = new CBaseTower(0);
        tower->m_TowerType = type;
        tower->m_MoneySpent = spent;
        for (int32_t level = 0; level < levelA; ++level)
            tower->RaiseUpgradeLevel(0);
        for (int32_t level = 0; level < levelB; ++level)
            tower->RaiseUpgradeLevel(1);
        Registry().m_pTowerManager->Add(tower);
        return tower;
    }
    // The round manager and the event are given the same round, so the screen sees one number from
    // either source.
    void EndRound(int32_t round)
    {
        Rounds().SetRoundNumber(round);
        CRoundEndedEvent ended(round);
        screen->HandleEvent(&ended);
    }
    // Only reports the pop: the puffet itself stays alive, which lets a test pop the same one
    // several times.
    void Pop(CPuffet& puffet)
    {
        CPuffetPoppedEvent popped(&puffet, nullptr, false);
        screen->HandleEvent(&popped);
    }
    void Escape(CPuffet& puffet)
    {
        CPuffetEscapedEvent escaped(&puffet);
        screen->HandleEvent(&escaped);
    }
};

TEST_F(GameReactionsTest, TheRoundEndPaysItsBonusAndTheHealthyBananasLives)
{
    ASSERT_TRUE(sim.Ready());
    // The third and fourth cases differ in difficulty alone, which shows that it is the difficulty
    // that withholds the lives.
    const struct
    {
        const char* name;
        std::vector<std::string> products;
        int32_t difficulty;
        double cash;
        int32_t lives;
    } cases[] = {
        {"the round-1 bonus", {}, EasyDifficulty, 100.0, 0},
        {"doubled with double cash", {"zlt5doublecashmode"}, EasyDifficulty, 200.0, 0},
        {"two farms give their levels plus one each", {"zlt5healthybananas"}, HardDifficulty, 100.0, 5},
        {"no banana lives at Zarodazeze", {"zlt5healthybananas"}, ZarodazezeDifficulty, 100.0, 0},
    };
    // These two farms stand through the four cases. With the bananas they give (2 + 1 + 1) + (0 +
    // 0 + 1) = 5 lives, so 10 becomes 15; without the product the same farms give none.
    AddTower(TowerType::BananaFarm, 2, 1);
    AddTower(TowerType::BananaFarm, 0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one screen and one profile, so whatever a round end changes is set back
        // first. A log left over from the case before would spoil the message count.
        Player().PremiumProducts = c.products;
        Game().m_Difficulty = c.difficulty;
        Game().m_Cash = 0.0;
        Game().m_Health = 10;
        screen->m_SentNetworkMessageLog.clear();
        EndRound(1);
        EXPECT_EQ(Game().m_Cash, c.cash);
        EXPECT_EQ(Game().m_Health, 10 + c.lives);
        // The partner hears of lives gained, and of nothing else: both devices end the round,
        // and two unchanged totals sent at once would cross, each taking the other's stale count.
        const auto told = std::count_if(screen->m_SentNetworkMessageLog.begin(),
                                        screen->m_SentNetworkMessageLog.end(), [](const CNetworkMessage& sent)
                                        { return ReadCoopRecord<SOpponentSyncRetrieved>(sent).has_value(); });
        EXPECT_EQ(told, c.lives > 0 ? 1 : 0);
    }
}

// Works on the static choice of path alone: no tower is made and no round ends. The test raises
// the chosen level itself and asks again with the new pair.
TEST_F(GameReactionsTest, AutoUpgradeRaisesOnePathARoundUntilTheTreeStops)
{
    // From 1,3 the second path goes to 4, then the first to 2, and 2,4 is then final. A pair that
    // repeats the one before it means that nothing more may be raised.
    const struct
    {
        int32_t a;
        int32_t b;
        std::vector<std::pair<int32_t, int32_t>> after; // after each of the following round ends
    } cases[] = {
        {4, 1, {{4, 2}, {4, 2}}},
        {2, 2, {{3, 2}}},
        {1, 3, {{1, 4}, {2, 4}, {2, 4}}},
        {4, 2, {{4, 2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        std::pair<int32_t, int32_t> levels{c.a, c.b};
        for (const auto& expected : c.after)
        {
            // A negative path means no upgrade. The next line then picks the second level but adds
            // 0 to it, so the pair stays as it was.
            const int32_t path = CGameScreen::AutoUpgradePath(levels.first, levels.second);
            (path == 0 ? levels.first : levels.second) += path >= 0 ? 1 : 0;
            EXPECT_EQ(levels, expected);
        }
    }
}

// With the rule at 5, round 4 takes nothing and rounds 5, 10 and 15 each ask for a tower. They
// find the 300 one, then the 100 one, then only the Wizard Lord, and that loses the game.
TEST_F(GameReactionsTest, ConsumeRoundsTakeTheDearestTowerAndALoneWizardLordLoses)
{
    ASSERT_TRUE(sim.Ready());
    rules.ConsumeMostExpensiveTowerRounds = 5;
    UseRules();
    ReceivedEvents<CLostGameEvent> lost(*Registry().m_pEventManager);
    CBaseTower* cheap = AddTower(TowerType::BombTower, 0, 0, 100);
    CBaseTower* dear = AddTower(TowerType::BombTower, 0, 0, 300);
    // The highest price on the field, 900, yet round 5 must take the tower of 300: the Wizard Lord
    // is passed over and does not count as a tower to consume.
    AddTower(TowerType::WizardLord, 0, 0, 900);
    EndRound(4);
    EXPECT_FALSE(dear->IsDying());
    EndRound(5);
    EXPECT_TRUE(dear->IsDying());
    EXPECT_FALSE(cheap->IsDying());
    // Gives the manager a step to deal with the dying tower before the next consume round. From
    // here on the test no longer reads dear.
    Registry().m_pTowerManager->Process(GameTime{});
    EndRound(10);
    EXPECT_TRUE(cheap->IsDying());
    Registry().m_pTowerManager->Process(GameTime{});
    EXPECT_TRUE(lost.events.empty());
    EndRound(15);
    // Stops the test here if there is no event, because the next line reads the first one.
    ASSERT_EQ(lost.events.size(), 1u);
    EXPECT_EQ(lost.events[0].Reason, CLostGameEvent::NoTowerToConsume);
    EXPECT_TRUE(screen->IsHalted());
}

TEST_F(GameReactionsTest, APopPaysCashRankExperienceAndStatistics)
{
    ASSERT_TRUE(sim.Ready());
    std::unique_ptr<CPuffet> red = MakePuffet();
    ASSERT_NE(red, nullptr);
    // The rounds sit on both sides of the step: a pop still gives 1.0 in round 69 and gives 0.3
    // from round 70.
    const struct
    {
        int32_t round;
        double experience;
    } cases[] = {{1, 1.0}, {69, 1.0}, {70, 0.3}, {90, 0.3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("round " + std::to_string(c.round));
        // The experience follows the round in the game record, so that is set here and not the
        // round manager's number.
        Game().m_CurrentRound = c.round;
        Game().m_Cash = 0.0;
        // Experience and pops add up in the profile from case to case, so the checks compare with
        // the values from just before the pop. Cash is simply set to zero.
        const double experience = Player().RankProgress.value;
        const uint64_t popped = Player().TotalPuffetsPopped;
        Pop(*red);
        EXPECT_NEAR(Player().RankProgress.value - experience, c.experience, 1e-6);
        EXPECT_EQ(Player().TotalPuffetsPopped, popped + 1);
        EXPECT_EQ(Game().m_Cash, red->CashValue * rules.CashPerPopModifier);
    }
}

TEST_F(GameReactionsTest, TheRaruzerizevPaysByItsBossLevel)
{
    ASSERT_TRUE(sim.Ready());
    std::unique_ptr<CPuffet> red = MakePuffet();
    ASSERT_NE(red, nullptr);
    screen->m_bBossGame = true;
    // A red is worth 1.0 here. The boss adds half at level 5, 0.4 at level 12 and nothing by level
    // 30. The last case repeats level 12 with another boss type, to show that the extra belongs to
    // the flag.
    const struct
    {
        uint32_t boss;
        int32_t level;
        float cash;
    } cases[] = {{RaruzerizevFlag, 5, 1.5f},
                 {RaruzerizevFlag, 12, 1.4f},
                 {RaruzerizevFlag, 30, 1.0f},
                 {0x10000, 12, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.boss) + " at level " + std::to_string(c.level));
        screen->m_uBossType = c.boss;
        // The boss's type is kept on the screen but its level in the boss manager, so both have to
        // be set before the cash is asked for.
        Registry().m_pBossManager->SetAttack({0.0f, c.level});
        EXPECT_NEAR(screen->GetPopCashValue(*red, 3), c.cash, 1e-6f);
    }
}

TEST_F(GameReactionsTest, EscapesCostLivesOnlyWhereTheyShould)
{
    ASSERT_TRUE(sim.Ready());
    // Lives start at 10 in each case. The boss takes them all at once, 10 to 0, and is the only
    // escape here that raises a lost game.
    const struct
    {
        const char* name;
        float health;
        bool coopSideOne;
        bool boss;
        int32_t lives;
        bool lost;
    } cases[] = {
        {"a red costs one life", 1.0f, false, false, 9, false},
        {"a puffet without health costs nothing", 0.0f, false, false, 10, false},
        {"co-op side 1 never counts lives", 1.0f, true, false, 10, false},
        {"a boss ends the game with lives left", 1.0f, false, true, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a loss is counted only in the case that raised it.
        ReceivedEvents<CLostGameEvent> lost(*Registry().m_pEventManager);
        std::unique_ptr<CPuffet> puffet = MakePuffet();
        ASSERT_NE(puffet, nullptr);
        puffet->Health = c.health;
        Game().m_Health = 10;
        screen->m_bCoopGame = c.coopSideOne;
        screen->m_Packet.localPlayerIndex = c.coopSideOne ? 1 : 0;
        // A plain pointer to a puffet that this pass of the loop owns. The handler must clear it,
        // as checked below, or it would outlive the puffet.
        screen->m_pBossPuffet = c.boss ? puffet.get() : nullptr;
        Escape(*puffet);
        EXPECT_EQ(Game().m_Health, c.lives);
        EXPECT_EQ(lost.events.size(), c.lost ? 1u : 0u);
        EXPECT_EQ(screen->m_pBossPuffet, nullptr);
    }
}

TEST_F(GameReactionsTest, TheGoldenPuffetDropsOncePerDamageStepAndKeepsTheRest)
{
    ASSERT_TRUE(sim.Ready());
    std::unique_ptr<CPuffet> golden = MakePuffet();
    ASSERT_NE(golden, nullptr);
    // The dummy tower's drop weapon counts its shots.
    screen->m_pDummyTower = std::make_unique<CBaseTower>(0);
    screen->m_pDummyTower->SetSystemPointers(&Registry());
    CWeaponFactory& weapons = *Registry().m_pWeaponFactory[0];
    // Built from JSON written here, so the test does not depend on a weapon file. No fire delay
    // and no tasks leave just the shot to count.
    std::unique_ptr<CWeapon> made = weapons.Instantiate(
        weapons.GetInfo(ParseJsonObject(R"({"Type": "PuffetHuntDrop", "TargetRange": 0, "CooldownTime": 1,)"
                                        R"( "FireDelayTime": 0, "Tasks": []})"),
                        "drop"),
        0);
    ASSERT_NE(made, nullptr);
    // Taken before the unique_ptr is moved into the slot. The move hands over ownership only, so
    // the weapon stays at the same address and the reference stays good.
    CWeapon& drop = *made;
    drop.SetTower(screen->m_pDummyTower.get(), true);
    screen->m_pDummyTower->AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(made), 0));
    screen->m_bGoldenHuntActive = true;
    screen->m_pGoldenPuffet = golden.get();
    screen->m_fGoldenPuffetDamageStep = 10.0f;
    // 25 points against a step of 10 make two drops and leave 5 towards the next one.
    CPuffetDamagedEvent damaged(golden.get(), true, 25.0f);
    screen->HandleEvent(&damaged);
    EXPECT_EQ(drop.ShotsFired, 2u);
    EXPECT_EQ(drop.CurrentTarget, golden.get());
    EXPECT_EQ(screen->m_fGoldenPuffetDamage, 5.0f);
    // A step of 0 never drops (as written it would loop for ever).
    screen->m_fGoldenPuffetDamageStep = 0.0f;
    // The same 25 points are added to the 5 kept, giving 30, while the shot count stays at 2.
    screen->HandleEvent(&damaged);
    EXPECT_EQ(drop.ShotsFired, 2u);
    EXPECT_EQ(screen->m_fGoldenPuffetDamage, 30.0f);
    // The drop weapon still points at the golden puffet, which this function owns, so the tower
    // and its weapon go first.
    screen->m_pDummyTower.reset();
}

// A gift of -3 takes 10 lives to 7, and one of -20 stops at 0 instead of going below. Reaching 0
// raises the lost game once.
TEST_F(GameReactionsTest, LivesGivenMayBeTakenAndALostGameTakesNothingMore)
{
    ASSERT_TRUE(sim.Ready());
    ReceivedEvents<CLostGameEvent> lost(*Registry().m_pEventManager);
    CGiveLivesEvent takeThree(-3);
    screen->HandleEvent(&takeThree);
    EXPECT_EQ(Game().m_Health, 7);
    CGiveLivesEvent takeAll(-20);
    screen->HandleEvent(&takeAll);
    EXPECT_EQ(Game().m_Health, 0);
    ASSERT_EQ(lost.events.size(), 1u);
    // The screen is not subscribed, so the loss it has just raised must be handed back to it
    // before the game counts as over.
    screen->HandleEvent(&lost.events[0]);
    EXPECT_TRUE(screen->m_bGameOver);
    EXPECT_TRUE(Game().m_Finished);

    std::unique_ptr<CPuffet> red = MakePuffet();
    ASSERT_NE(red, nullptr);
    Game().m_Cash = 50.0;
    // The profile's totals need not start at zero, so they are noted here and compared after the
    // events that must have no effect.
    const uint64_t popped = Player().TotalPuffetsPopped;
    const uint32_t zedezo = Player().ZedezoMoney;
    Pop(*red);
    CGiveMoneyEvent money(40, 0, false);
    screen->HandleEvent(&money);
    CGiveZedezoMoneyEvent gems(10);
    screen->HandleEvent(&gems);
    CGiveLivesEvent lives(5);
    screen->HandleEvent(&lives);
    EndRound(3);
    EXPECT_EQ(Game().m_Cash, 50.0);
    EXPECT_EQ(Game().m_Health, 0);
    EXPECT_EQ(Player().TotalPuffetsPopped, popped);
    EXPECT_EQ(Player().ZedezoMoney, zedezo);
}

// Popups the factory makes in these tests; each records the packet it was opened with.
struct SOpenedPopup
{
    std::string Name;
    size_t LevelUps = 0;
};
// Global because the table's factories are plain functions with no way to receive a list from the
// test. The fixture empties it before and after each test.
std::vector<SOpenedPopup> g_OpenedPopups;

class RecordingPopup : public CPuffetsBaseScreen
{
public:
    using CPuffetsBaseScreen::CPuffetsBaseScreen;
    // A cast of a null packet, or of one of another type, gives null. A popup opened without a
    // bundle, such as the pause screen below, therefore records 0 level-ups.
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        const auto* bundle = dynamic_cast<const STowerLevelUpBundleData*>(data);
        g_OpenedPopups.push_back({GetName(), bundle ? bundle->LevelUps.size() : 0});
    }
};

// Has the even hints only.
class EvenHintsPopup : public RecordingPopup, public IHintsPopup
{
public:
    // The name is fixed to the one used in the table, so the recorded name matches the entry that
    // made the popup.
    explicit EvenHintsPopup(CGameSystemPointers* pointers) : RecordingPopup("HintsPopup", pointers) {}
    bool AcceptsHint(int32_t hintId, int32_t) const override { return hintId % 2 == 0; }
};

// A screen entry holds a plain function, so the name has to be part of the function's type. A
// string literal cannot be a template argument, hence the named arrays below.
template <const char* Name> CPuffetsBaseScreen* MakeRecordingPopup(CGameSystemPointers* pointers)
{
    return new RecordingPopup(Name, pointers);
}
constexpr char TowerUnlockName[] = "TowerUnlockScreen";
constexpr char LevelUpName[] = "TowerLevelUpScreen";
constexpr char TipsName[] = "TipsPopup";
constexpr char GameOverName[] = "GameOverScreen";
constexpr char PauseName[] = "PauseScreen";
// There is no entry for an achievement popup, and the test of unmakeable popups relies on that.
// The pause screen is missing too, because its test adds it directly.
constexpr SScreenEntry RecordingPopups[] = {
    {TowerUnlockName, &MakeRecordingPopup<TowerUnlockName>},
    {LevelUpName, &MakeRecordingPopup<LevelUpName>},
    {TipsName, &MakeRecordingPopup<TipsName>},
    {GameOverName, &MakeRecordingPopup<GameOverName>},
    {"HintsPopup", &MakeScreen<EvenHintsPopup>},
};

class PopupQueueTest : public GameFlowTest
{
protected:
    PopupQueueTest()
    {
        g_OpenedPopups.clear();
        screen->m_ScreenTable = RecordingPopups;
        // The start-of-game hint has had its turn.
        screen->m_bFirstPopupShown = true;
    }
    ~PopupQueueTest() override { g_OpenedPopups.clear(); }

    // Names in the order of opening, including popups closed since: CloseAll does not shorten the
    // list.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> names;
        for (const SOpenedPopup& popup : g_OpenedPopups)
            names.push_back(popup.Name);
        return names;
    }
    // The popups showing close.
    void CloseAll()
    {
        for (CBaseScreen* child : screen->GetChildren())
            screen->KillScreen(child);
        screen->RestoreMusicVolume();
    }
};

// The unlock is queued second but opens first. The tip waits through another ProcessPopUps while
// the unlock shows, and opens only once that has been closed.
TEST_F(PopupQueueTest, AnUnlockQueuedAfterATipShowsFirstAndHoldsTheGame)
{
    ASSERT_TRUE(sim.Ready());
    Player().Rank = 0; // TestTower's rank to unlock
    screen->QueuePopup(std::make_unique<CTipPopupEvent>(2048));
    screen->QueuePopup(std::make_unique<CTowerUnlockedEvent>(TowerType::BombTower, 0, 0));
    screen->ProcessPopUps();
    EXPECT_EQ(Opened(), std::vector<std::string>{TowerUnlockName});
    EXPECT_TRUE(screen->IsHalted());
    screen->ProcessPopUps();
    EXPECT_EQ(Opened().size(), 1u) << "one popup at a time";
    CloseAll();
    screen->ProcessPopUps();
    EXPECT_EQ(Opened(), (std::vector<std::string>{TowerUnlockName, TipsName}));
    EXPECT_TRUE(screen->m_PopupQueue.empty());
}

// Four events are queued, and one call opens a single popup holding the three level-ups. The tip,
// though queued first, is the one entry left.
TEST_F(PopupQueueTest, LevelUpsQueuedTogetherShowAsOneBundle)
{
    ASSERT_TRUE(sim.Ready());
    screen->QueuePopup(std::make_unique<CTipPopupEvent>(2048));
    for (int32_t level = 0; level < 3; ++level)
        screen->QueuePopup(std::make_unique<CTowerLeveledUpEvent>(TowerType::BombTower, 0, level));
    screen->ProcessPopUps();
    ASSERT_EQ(g_OpenedPopups.size(), 1u);
    EXPECT_EQ(g_OpenedPopups[0].Name, LevelUpName);
    EXPECT_EQ(g_OpenedPopups[0].LevelUps, 3u);
    EXPECT_EQ(screen->m_PopupQueue.size(), 1u);
}

TEST_F(PopupQueueTest, NothingOpensWhileThePauseScreenShows)
{
    ASSERT_TRUE(sim.Ready());
    // Added past the queue, yet it records itself like the others, so its name is the one expected
    // below. The tip must stay queued and not be lost.
    screen->AddChildScreen(MakeRecordingPopup<PauseName>(&Registry()), nullptr, 0, 0.0f);
    screen->QueuePopup(std::make_unique<CTipPopupEvent>(2048));
    screen->ProcessPopUps();
    EXPECT_EQ(Opened(), std::vector<std::string>{PauseName});
    EXPECT_EQ(screen->m_PopupQueue.size(), 1u);
}

TEST_F(PopupQueueTest, LossesHintsAndUnmakeablePopups)
{
    ASSERT_TRUE(sim.Ready());
    const struct
    {
        const char* name;
        // A unique_ptr cannot be copied out of the constant table, so each case holds a function
        // that makes its event when needed.
        std::function<std::unique_ptr<CPopupEvent>()> popup;
        std::vector<std::string> opened;
    } cases[] = {
        {"a loss opens the game-over screen",
         [] { return std::make_unique<CLostGameEvent>(0); },
         {GameOverName}},
        {"a co-op quit goes straight to the main menu",
         [] { return std::make_unique<CLostGameEvent>(3); },
         {}},
        {"a hint the hints popup has", [] { return std::make_unique<CHintEvent>(4); }, {"HintsPopup"}},
        {"a hint it refuses opens nothing", [] { return std::make_unique<CHintEvent>(3); }, {}},
        {"a popup the factory cannot make is dropped",
         [] { return std::make_unique<CAchievementUnlockedEvent>("ZLT5_TokenAffection", 100.0f); },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_OpenedPopups.clear();
        screen->QueuePopup(c.popup());
        screen->ProcessPopUps();
        EXPECT_EQ(Opened(), c.opened);
        // An event that opens nothing must leave the queue as well, or it would stay in front of
        // later popups.
        EXPECT_TRUE(screen->m_PopupQueue.empty());
        // Holds for the game-over screen too, unlike the tower unlock, which halts the game while
        // it shows.
        EXPECT_FALSE(screen->IsHalted());
        CloseAll();
    }
}

TEST_F(PopupQueueTest, ASilentLevelFourUnlockIsRecordedAndNotRaisedAgain)
{
    ASSERT_TRUE(sim.Ready());
    CTowerFactory& towers = *Registry().m_pTowerFactory;
    STowerInfo* info = towers.GetTowerInfo(TowerType::BombTower);
    ASSERT_NE(info, nullptr);
    // Adds gateways only where the first path has fewer than four. The event's level counts from
    // 0, so its 3 is the fourth upgrade, the one IsLevel4UpgradeUnlocked asks about.
    info->UpgradeGateways[0].resize(4, STowerUpgradeGateway{5, 0.0f});
    Player().Rank = 3; // neither the tower's nor the gateway's rank: no popup
    Player().UnlockTower(TowerType::BombTower);
    screen->QueuePopup(std::make_unique<CTowerUnlockedEvent>(TowerType::BombTower, 0, 3));
    screen->ProcessPopUps();
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(Player().IsLevel4UpgradeUnlocked(TowerType::BombTower));

    ReceivedEvents<CTowerUnlockedEvent> raised(*Registry().m_pEventManager);
    // Rank 5 is the gateway's own rank, at which the unlock would be due. It must stay quiet
    // because the popup queue has already recorded it, even though no popup was shown.
    towers.CheckTowerUnlocks(5);
    // Other towers may well unlock at this rank; only this tower's fourth upgrade is ruled out.
    for (const CTowerUnlockedEvent& unlock : raised.events)
        EXPECT_FALSE(unlock.TowerType == TowerType::BombTower && unlock.Level == 3);
}
} // namespace
