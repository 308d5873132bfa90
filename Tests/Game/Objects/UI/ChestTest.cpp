#include "Game/Objects/UI/Chest.h"

#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/Transitions/Transitions.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{
// The process's time zone for one test, put back after it.
class ChestZone
{
public:
    explicit ChestZone(const char* zone)
    {
        if (const char* saved = std::getenv("TZ"))
            m_Saved = saved;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ChestZone()
    {
        if (m_Saved)
            setenv("TZ", m_Saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_Saved;
};

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    return timegm(&calendar);
}

// The chest of a profile whose game clock and server clock the test sets, over a daily list
// whose entry k pays k + 1 zedezo money.
class ChestTest : public testing::Test
{
protected:
    ChestTest()
    {
        p.registry.m_pTransitions = &transitions;
        p.registry.m_pDailyRewardsManager = &rewards;
        rewards.SetSystemPointers(&p.registry);
        std::string data;
        for (int32_t k = 0; k < 40; ++k)
            data +=
                (k ? "," : "") + std::string(R"({"Reward": {"ZedezoMoney": )") + std::to_string(k + 1) + "}}";
        p.t.folder.Write(TestFileIO::AssetFolder() + CDailyRewardsManager::RewardFile,
                         R"({"Data": [)" + data + "]}");
        rewards.LoadData();
        SetClocks(5000, UtcSeconds(2026, 3, 2, 9, 0, 0));
        chest.emplace(nullptr, &p.registry, "Assets/JSON/UILayout/", 1.0f);
    }
    ~ChestTest() override
    {
        chest.reset();
        p.registry.m_pTransitions = nullptr;
        p.registry.m_pDailyRewardsManager = nullptr;
    }
    void SetClocks(int64_t gameSeconds, int64_t serverSeconds)
    {
        p.Profile().Timers.OfflineTimer = gameSeconds * 1000;
        p.clock.serverTimeMs = serverSeconds * 1000;
    }
    void Frames(float seconds)
    {
        for (float t = 0.0f; t < seconds - 0.01f; t += 0.05f)
        {
            transitions.Process(0.05f);
            GameTime time;
            time.deltaSeconds = 0.05f;
            chest->Process(time);
        }
    }

    ProfileRegistry p;
    CTransitions transitions;
    CDailyRewardsManager rewards;
    std::optional<CChest> chest;
};
} // namespace

// The next opening is the next local midnight on the server's calendar, counted on the game
// clock from now: a second before midnight waits a second, a second after it nearly a day, and
// the day the clocks go forward is an hour short. The game clock's offset from the server's,
// before the first sync or after it, moves the result by exactly that offset.
TEST(ChestOpening, TheNextOpeningIsTheNextLocalMidnight)
{
    struct Case
    {
        const char* zone;
        int64_t server;
        int64_t wait;
    };
    for (const Case& c : {// A claim at 23:00 local waits an hour, so the popup it opens shows one hour.
                          Case{"UTC", UtcSeconds(2026, 3, 2, 23, 0, 0), 3600},
                          Case{"Europe/London", UtcSeconds(2026, 7, 1, 22, 0, 0), 3600},
                          Case{"UTC", UtcSeconds(2026, 3, 2, 23, 59, 59), 1},
                          Case{"UTC", UtcSeconds(2026, 3, 3, 0, 0, 1), 86'399},
                          Case{"UTC", UtcSeconds(2026, 3, 3, 0, 0, 0), 86'400},
                          // Greenwich time until the last Sunday of March, summer time after it.
                          Case{"Europe/London", UtcSeconds(2026, 3, 28, 23, 59, 59), 1},
                          Case{"Europe/London", UtcSeconds(2026, 3, 29, 0, 0, 1), 82'799},
                          Case{"Europe/London", UtcSeconds(2026, 7, 1, 22, 59, 59), 1},
                          Case{"Europe/London", UtcSeconds(2026, 7, 1, 23, 0, 1), 86'399}})
    {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.server));
        ChestZone zone(c.zone);
        for (int64_t game : {int64_t{0}, int64_t{120}, int64_t{987'654}})
            EXPECT_EQ(CChest::NextOpeningTime(game, c.server), game + c.wait);
    }
}

// A new profile finds the chest open, and so does a next opening equal to now; a second later
// it waits, disabled.
TEST_F(ChestTest, TheChestWaitsOnlyWhileItsNextOpeningIsLater)
{
    struct Case
    {
        int64_t nextTime;
        bool waits;
    };
    for (const Case& c : {Case{0, false}, Case{4999, false}, Case{5000, false}, Case{5001, true}})
    {
        SCOPED_TRACE(c.nextTime);
        p.Profile().Chest.NextTime = c.nextTime;
        chest->UpdateState();
        EXPECT_EQ(chest->IsWaiting(), c.waits);
        EXPECT_EQ(chest->IsDisabled(), c.waits);
    }
}

// Each collection grants the next reward of the list, moves the reward index on and counts one
// more day, which never starts over; the chest then waits until the next local midnight.
TEST_F(ChestTest, CollectingGrantsTheNextRewardAndWaitsForMidnight)
{
    ChestZone zone("UTC");
    p.Profile().ZedezoMoney = 0;
    p.Profile().Chest.DaysInRow = 6;
    p.Profile().Chest.ChestRewardIndex = 39;
    SetClocks(5000, UtcSeconds(2026, 3, 2, 23, 59, 59));
    const CGameRewardData first = chest->Collect();
    EXPECT_EQ(first.ZedezoMoney, 40) << "entry 39";
    EXPECT_EQ(p.Profile().ZedezoMoney, 40u);
    EXPECT_EQ(p.Profile().Chest.ChestRewardIndex, 40u);
    EXPECT_EQ(p.Profile().Chest.DaysInRow, 7u);
    EXPECT_EQ(p.Profile().Chest.NextTime, 5001);
    chest->UpdateState();
    EXPECT_TRUE(chest->IsWaiting());

    SetClocks(5001, UtcSeconds(2026, 3, 3, 0, 0, 0));
    chest->UpdateState();
    EXPECT_FALSE(chest->IsWaiting()) << "open at midnight";
    const CGameRewardData second = chest->Collect();
    EXPECT_EQ(second.ZedezoMoney, 32) << "after the list, entry 31 comes again";
    EXPECT_EQ(p.Profile().Chest.DaysInRow, 8u);
    EXPECT_EQ(p.Profile().Chest.NextTime, 5001 + 86'400);
}

// After a collection the comeback text waits 3 s, grows to 0.75 in 0.2 s, stays 2 s and
// shrinks away in 0.2 s.
TEST_F(ChestTest, TheComebackTextPopsUpThreeSecondsAfterACollection)
{
    chest->Collect();
    ASSERT_NE(chest->GetComebackText(), nullptr);
    EXPECT_TRUE(chest->GetComebackText()->IsVisible());
    struct Step
    {
        float seconds;
        float scale;
    };
    for (const Step& s : {Step{2.9f, 0.0f}, Step{0.35f, 0.75f}, Step{1.8f, 0.75f}, Step{0.4f, 0.0f}})
    {
        Frames(s.seconds);
        EXPECT_NEAR(chest->GetComebackText()->GetScale().x, s.scale, 0.01f);
    }
}
