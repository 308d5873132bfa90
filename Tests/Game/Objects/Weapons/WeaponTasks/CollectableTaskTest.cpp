/*
 * Checks pickups dropped by weapons: what they pay, which text they show, when they expire, and
 * how a collector task claims them and pulls them in. Launch builds a task from JSON, gives it its
 * weapon and tower, adds it to the task manager and fires it. Rewards are seen as events recorded
 * by an observer, while the shown amount is read from the text effect that collecting fires, so
 * the two can be checked apart. Random amounts are predicted by a second tower with the same seed.
 * Tests that need time to pass call Step.
 */
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectCollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/TextEffectTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/LogCapture.h"

#include <optional>
#include <vector>

namespace
{
// The reward events sent, by kind.
struct SRewardNews : CObserver<CGiveMoneyEvent>,
                     CObserver<CGiveLivesEvent>,
                     CObserver<CGiveZedezoMoneyEvent>,
                     CObserver<CGiveAgentEvent>
{
    // Each base has its own Subscribe, so the calls are qualified to register this object for all
    // four event kinds.
    explicit SRewardNews(CEventManager& events)
    {
        CObserver<CGiveMoneyEvent>::Subscribe(&events);
        CObserver<CGiveLivesEvent>::Subscribe(&events);
        CObserver<CGiveZedezoMoneyEvent>::Subscribe(&events);
        CObserver<CGiveAgentEvent>::Subscribe(&events);
    }
    void HandleEvent(CGiveMoneyEvent* event) override { Money.push_back(event->Amount); }
    void HandleEvent(CGiveLivesEvent* event) override { Lives.push_back(event->Amount); }
    void HandleEvent(CGiveZedezoMoneyEvent* event) override { Premium.push_back(event->Amount); }
    void HandleEvent(CGiveAgentEvent*) override { ++Agents; }
    size_t Count() const
    {
        return Money.size() + Lives.size() + Premium.size() + static_cast<size_t>(Agents);
    }

    std::vector<uint32_t> Money;
    std::vector<int32_t> Lives;
    std::vector<uint32_t> Premium;
    int Agents = 0;
};

// Pickups stay where they drop (a pickup's movement places it) and show a text when collected.
constexpr const char* CollectionText =
    R"(, "Movement": {"Type": "Forward", "Speed": 0},)"
    R"("Tasks": [{"Type": "TextEffect", "Text": "defined", "Font": "none"}])";

// A tower at (100, 100) seeded 7 whose weapons drop collectables read from the test's keys; the
// collection texts are text effects without a font.
class CollectableWorld : public WeaponWorld
{
protected:
    CollectableWorld()
    {
        tower.SetSystemPointers(registry.get());
        tasks.SetSystemPointers(registry.get());
        // ExpectedDraw seeds its twin with the same 7; change one and the predicted amounts no
        // longer match.
        tower.SeedRandom(7);
    }
    // A test's profile is a local of its body and is already gone here, so the registry must not
    // keep pointing at it.
    ~CollectableWorld() override { registry->m_pPlayerProfile = nullptr; }

    // The first task of a weapon whose task list is the one given, fired at the point.
    template <typename Task>
    Task& Launch(const std::string& task, CVec2 at = {130.0f, 100.0f}, const std::string& weaponKeys = "")
    {
        CWeapon& weapon = AddWeapon(weaponKeys, "[" + task + "]");
        lastWeapon = &weapon;
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        EXPECT_EQ(made.size(), 1u);
        // Ownership passes to the task manager, so the returned reference holds only until the
        // manager deletes the task.
        CWeaponTask* launched = made.front().release();
        launched->SetWeapon(&weapon);
        // Weapon and tower are set before FireAt, since some tasks already use them while firing:
        // a bank pickup pays into its weapon at once.
        launched->SetTower(&tower);
        tasks.Add(launched);
        launched->FireAt(nullptr, at, {1.0f, 0.0f});
        return dynamic_cast<Task&>(*launched);
    }

    CCollectableTask& Drop(const std::string& keys, CVec2 at = {130.0f, 100.0f},
                           const std::string& weaponKeys = "")
    {
        // The keys are pasted straight after the type, so a non-empty string must begin with a
        // comma.
        return Launch<CCollectableTask>(R"({"Type": "Collectable")" + keys + CollectionText + "}", at,
                                        weaponKeys);
    }

    // The text of the collection text effect fired so far; none when none was.
    std::optional<std::string> ShownText() const
    {
        // Both lists are searched because the tests ask right after Collect, when no Step has run
        // and the new text may still be pending. The first text found wins, so a test that
        // collects twice clears the tasks in between.
        for (const std::vector<CWeaponTask*>* list : {&tasks.GetObjects(), &tasks.GetPending()})
            for (CWeaponTask* task : *list)
                if (auto* text = dynamic_cast<CTextEffectTask*>(task))
                    return text->GetText();
        return std::nullopt;
    }

    // The draw of a copy of the tower's generator after skip draws, as a collectable computes it.
    static uint32_t ExpectedDraw(float low, float high, int skip)
    {
        CBaseTower twin(0);
        twin.SeedRandom(7);
        for (int i = 0; i < skip; ++i)
            twin.NextRandom();
        // The cast drops the fraction: with low 10 and high 90, a draw scaled to 0.256 gives 10 +
        // 80 × 0.256 = 30.48, hence 30.
        return static_cast<uint32_t>(low +
                                     (high - low) * (static_cast<float>(twin.NextRandom()) * 4.656613e-10f));
    }

    LogCapture quietFonts;
    SRewardNews news{events};
    CWeapon* lastWeapon = nullptr;
};

// A zero amount sends no event and leaves the defined text in place. The lives row expects the
// generator's second draw, so one draw is skipped.
TEST_F(CollectableWorld, AmountsComeFromTheTowersGeneratorAndShowInTheCollectionText)
{
    const struct
    {
        const char* Keys;
        std::vector<uint32_t> Money;
        std::vector<int32_t> Lives;
        std::string Text;
    } cases[] = {
        {R"(, "MoneyRange": [100, 100])", {100}, {}, "$100"},
        {R"(, "MoneyRange": [0, 0])", {}, {}, "defined"},
        {R"(, "MoneyRange": [10, 90])",
         {ExpectedDraw(10, 90, 0)},
         {},
         "$" + std::to_string(ExpectedDraw(10, 90, 0))},
        {R"(, "LivesRange": [5, 25])",
         {},
         {static_cast<int32_t>(ExpectedDraw(5, 25, 1))},
         std::to_string(ExpectedDraw(5, 25, 1))},
        {R"(, "AgentAward": true)", {}, {}, "+1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Keys);
        tasks.Clear();
        // Every row starts the generator afresh; otherwise its amount would depend on the draws of
        // the rows before it.
        tower.SeedRandom(7);
        news.Money.clear();
        news.Lives.clear();
        CCollectableTask& pickup = Drop(c.Keys);
        ASSERT_TRUE(pickup.CanCollect());
        pickup.Collect();
        EXPECT_FALSE(pickup.CanCollect());
        EXPECT_EQ(news.Money, c.Money);
        EXPECT_EQ(news.Lives, c.Lives);
        EXPECT_EQ(ShownText(), c.Text);
    }
}

TEST_F(CollectableWorld, ExpiryPaysOnlyWithGivesCashWhenExpiredAndNeverTheManualBonus)
{
    for (const bool gives : {true, false})
    {
        SCOPED_TRACE(gives);
        tasks.Clear();
        news.Money.clear();
        CCollectableTask& pickup = Drop(
            std::string(
                R"(, "MoneyRange": [40, 40], "Duration": 10, "BonusMultiplierForManualCollection": 0.5,)") +
            R"("GivesCashWhenExpired": )" + (gives ? "true" : "false"));
        // Nine steps of one second leave the pickup one second short of its duration of 10.
        for (int second = 0; second < 9; ++second)
            Step(1.0f);
        EXPECT_TRUE(pickup.CanCollect());
        Step(1.0f);
        // The pickup ends during this pass and is deleted by a later one, so the reference can
        // still be read.
        EXPECT_TRUE(pickup.IsTerminated());
        // Expiry pays the plain 40; with the manual bonus of 0.5 it would be 60.
        EXPECT_EQ(news.Money, gives ? std::vector<uint32_t>{40} : std::vector<uint32_t>{});
        EXPECT_EQ(ShownText().has_value(), gives);
    }
}

TEST_F(CollectableWorld, ATapBeforeTheEndEarnsTheManualBonus)
{
    CCollectableTask& pickup =
        Drop(R"(, "MoneyRange": [40, 40], "Duration": 10, "BonusMultiplierForManualCollection": 0.5)");
    for (int second = 0; second < 4; ++second)
        Step(1.0f);
    // Four of the ten seconds have passed, so this counts as a manual collection: 40 × (1 + 0.5) =
    // 60.
    pickup.Collect();
    EXPECT_EQ(news.Money, std::vector<uint32_t>{60});
}

TEST_F(CollectableWorld, DoubleCashDoublesOnlyTheShownAmountAndPremiumShowsTheSpecial)
{
    CPlayerProfileV1 profile;
    profile.AddPremiumUpgrade("zlt5doublecashmode", true);
    registry->m_pPlayerProfile = &profile;
    Drop(R"(, "MoneyRange": [40, 40])").Collect();
    EXPECT_EQ(news.Money, std::vector<uint32_t>{40});
    EXPECT_EQ(ShownText(), "$80");

    // Without this the earlier "$80" text would be found again below.
    tasks.Clear();
    SSpecial special;
    special.modifier = 2.0f;
    CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
    Drop(R"(, "ZedezoMoneyRange": [15, 15])").Collect();
    // The specials manager is a single shared instance, so the special is removed before it can
    // affect other tests.
    CSpecialsManager::GetInstance()->RemoveSpecial(CSpecialsManager::ZedezoMoneyModify);
    EXPECT_EQ(news.Premium, std::vector<uint32_t>{15}) << "the profile applies the special, not the pickup";
    EXPECT_EQ(ShownText(), "$30");
}

// The second deposit would bring the bank to 70 + 70 = 140, and the weapon's "MaxMoney" holds it
// at 100.
TEST_F(CollectableWorld, ABankPickupFillsTheBankUpToItsMaximumAndIsNeverShown)
{
    CCollectableTask& first = Drop(R"(, "MoneyRange": [70, 70], "Bank": true)", {}, R"("MaxMoney": 100)");
    EXPECT_TRUE(first.IsTerminated()) << "ended at once, so the manager deletes it before any draw";
    EXPECT_EQ(lastWeapon->BankMoney, 70u);
    // This copy lives on the stack and never goes to the task manager, so the test sets its weapon
    // and tower and fires it by hand.
    CCollectableTask second(first);
    second.SetWeapon(lastWeapon);
    second.SetTower(&tower);
    second.FireAt(nullptr, {}, {1.0f, 0.0f});
    EXPECT_EQ(lastWeapon->BankMoney, 100u);
    EXPECT_TRUE(news.Money.empty());
    EXPECT_FALSE(ShownText().has_value());
}

TEST_F(CollectableWorld, APremiumAwardWithAnEmptyPoolEndsAtOnce)
{
    CCollectableTask& pickup = Drop(R"(, "ZedezoMoneyAward": true)");
    // No Step has run since the drop, so the ended pickup has not been deleted and can still be
    // inspected.
    EXPECT_TRUE(pickup.IsTerminated());
    EXPECT_EQ(pickup.PremiumAmount, 0u);
}

TEST_F(CollectableWorld, APartnersPickupShowsItsTextButGrantsNothing)
{
    // The slot is set before the drop, so the pickup belongs to the other player from the moment
    // it is fired.
    tower.m_PlayerSlot = 1;
    CCollectableTask& pickup = Drop(R"(, "MoneyRange": [40, 40], "AgentAward": true)");
    EXPECT_FALSE(pickup.BelongsToLocalPlayer());
    pickup.Collect();
    // The count covers all four reward kinds, so neither the money nor the agent may have been
    // sent.
    EXPECT_EQ(news.Count(), 0u);
    EXPECT_EQ(ShownText(), "$40");
    EXPECT_TRUE(pickup.IsTerminated());
}

// A collector of the tower at (100, 100): "Range" 80, "Speed" 100.
class CollectorWorld : public CollectableWorld
{
protected:
    CCollectCollectableTask& Collector(const std::string& keys = "")
    {
        return Launch<CCollectCollectableTask>(
            R"({"Type": "CollectCollectables", "Range": 80, "Speed": 100)" + keys + "}");
    }
};

TEST_F(CollectorWorld, AClickOnlyPickupIsNeverClaimed)
{
    // The pickup lies only 5 units from the tower, so distance is not what keeps the collector
    // from claiming it.
    CCollectableTask& pickup = Drop(R"(, "MoneyRange": [20, 20], "ClickOnly": true)", {105.0f, 100.0f});
    CCollectCollectableTask& collector = Collector();
    EXPECT_TRUE(collector.IsTerminated());
    EXPECT_TRUE(pickup.CanCollect());
}

TEST_F(CollectorWorld, AClaimedPickupWaitsOutTheDelayThenIsPulledInAndCollected)
{
    // The pickup is dropped before the collector is launched, because the claim is already
    // expected right after firing.
    CCollectableTask& pickup = Drop(R"(, "MoneyRange": [20, 20], "Duration": 1)", {150.0f, 100.0f});
    CCollectCollectableTask& collector = Collector(R"(, "CollectionDelay": 0.5)");
    ASSERT_EQ(collector.FindClaimed(), &pickup);
    EXPECT_FALSE(pickup.CanCollect()) << "claimed: no tap may take it, and its lifetime stops";
    Step(0.25f);
    EXPECT_EQ(pickup.GetXY(), CVec2(150.0f, 100.0f)) << "still within the delay";
    // This step completes the 0.5 s delay and also pulls for its full length: 100 × 0.25 = 25
    // units, from 150 to 125.
    Step(0.25f);
    EXPECT_EQ(pickup.GetXY(), CVec2(125.0f, 100.0f)) << "pulled at its speed once the delay is over";
    EXPECT_TRUE(news.Money.empty());
    // The pull of 24 units reaches 101, which is 1 from the tower and so close enough to be set
    // onto it and collected.
    Step(0.24f);
    EXPECT_EQ(pickup.GetXY(), CVec2(100.0f, 100.0f)) << "set onto the tower within 2 units";
    EXPECT_EQ(news.Money, std::vector<uint32_t>{20});
    EXPECT_TRUE(collector.IsTerminated());
}

TEST_F(CollectorWorld, APickupThatEndsWhileClaimedEndsItsCollector)
{
    CCollectableTask& pickup = Drop(R"(, "MoneyRange": [20, 20])", {150.0f, 100.0f});
    // The long delay keeps the collector waiting, so only the loss of its pickup can end it here.
    CCollectCollectableTask& collector = Collector(R"(, "CollectionDelay": 5)");
    pickup.Terminate(); // as its own movement may end it
    Step(0.1f);         // the pass that deletes the pickup, which lies before its collector
    // From here on only the collector may be used, as the pickup's reference no longer refers to a
    // live task.
    EXPECT_TRUE(collector.IsTerminated());
    EXPECT_EQ(collector.FindClaimed(), nullptr);
    EXPECT_TRUE(news.Money.empty());
}
} // namespace
