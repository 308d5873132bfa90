/*
 * Opens the difficulty popup at chosen times and in chosen time zones, and checks the prizes,
 * weekly counts, days left and what its buttons do. The fixture replaces the process-wide time
 * source and may change the TZ variable, and its destructor puts both back. Each test sets the
 * zone, the time and the profile's records before opening the popup, because the texts are checked
 * straight after opening.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeSelectDifficulty.h"

#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/ProfileClock.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Utilities/UTCClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
// The difficulty popup over the play menu's fixture, on the system's calendar in a pinned zone and
// a device clock the test sets.
class DifficultyPopupTest : public EndOfGameTest
{
protected:
    DifficultyPopupTest()
    {
        // The zone is saved before a test can change it. The optional keeps an unset TZ apart from
        // an empty one, so the destructor knows whether to set the variable or remove it.
        if (const char* zone = std::getenv("TZ"))
            m_SavedZone = zone;
        // The lambda reads nowSeconds at each call, so a test moves the clock by assigning the
        // field. It returns milliseconds. As it captures this fixture, the old source has to be
        // back before the fixture is gone.
        m_ReplacedSource = SetUTCTimeSource([this] { return nowSeconds * 1000; });
        p.Profile().SetClock(&m_Clock);
    }
    ~DifficultyPopupTest() override
    {
        // The specials manager is a singleton and outlives the test. Removing the special here
        // also covers a test that stops early at a failed ASSERT.
        CSpecialsManager::GetInstance()->RemoveSpecial(CSpecialsManager::ZedezoMoneyModify);
        p.Profile().SetClock(&p.clock);
        SetUTCTimeSource(m_ReplacedSource);
        if (m_SavedZone)
            setenv("TZ", m_SavedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void PinZone(const char* zone)
    {
        // Setting TZ alone is not enough for every time function of the C library; tzset makes it
        // read the variable again.
        setenv("TZ", zone, 1);
        tzset();
    }
    CDailyChallengeSelectDifficulty* OpenChoice()
    {
        return Open(new CDailyChallengeSelectDifficulty(&p.registry), nullptr);
    }
    SDailyChallengeRecord::SDifficulty& Record(size_t difficulty)
    {
        return p.Profile().DailyChallenge.Difficulties[difficulty];
    }

    int64_t nowSeconds = 1'772'442'000; // Monday 2 March 2026, 09:00 UTC

private:
    CSystemProfileClock m_Clock;
    UTCTimeSource m_ReplacedSource;
    std::optional<std::string> m_SavedZone;
};
} // namespace

TEST_F(DifficultyPopupTest, PrizesFollowTheDaysWinsAndTheMoneySpecial)
{
    PinZone("UTC");
    // A modifier of 2 doubles the prize: the second difficulty shows $500 here and $250 in the
    // next test, which has no special.
    SSpecial special;
    special.modifier = 2.0f;
    CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
    // Today's reset lies ahead, so the day's records stand.
    p.Profile().DailyChallenge.LastTime = nowSeconds + 3600;
    Record(0).Completed = true;
    Record(0).ThisWeek = 2;
    Record(3).ThisWeek = 1;
    CDailyChallengeSelectDifficulty* popup = OpenChoice();
    const struct
    {
        const char* prize;
        const char* week;
        bool tick;
    } expected[] = {{"$80", "2/7", true}, {"$500", "0/7", false}, {"$1,000", "0/7", false}, {"$1,500", "1/7", false}};
    for (size_t difficulty = 0; difficulty < CDailyChallengeSelectDifficulty::DifficultyCount; ++difficulty)
    {
        SCOPED_TRACE(difficulty);
        CMainButton* button = popup->GetDifficultyButton(difficulty);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetName(), CDailyChallengeSelectDifficulty::ButtonNames[difficulty]);
        EXPECT_EQ(popup->GetPrizeText(difficulty)->GetText(), expected[difficulty].prize);
        EXPECT_EQ(popup->GetWeekCountText(difficulty)->GetText(), expected[difficulty].week);
        // The tick's overlay is there for won and unwon difficulties alike; only its visibility
        // tells them apart.
        ASSERT_NE(button->GetOverlay(CDailyChallengeSelectDifficulty::CompletedSlot), nullptr);
        EXPECT_EQ(button->GetOverlay(CDailyChallengeSelectDifficulty::CompletedSlot)->IsVisible(),
                  expected[difficulty].tick);
    }
    // The total adds up the four weekly counts: 2 + 0 + 0 + 1 = 3.
    EXPECT_EQ(popup->GetWeekTotalText()->GetText(), StringHelper::Format(loc.GetText(353), 3));
    ASSERT_NE(popup->GetCloseButton(), nullptr);
    EXPECT_EQ(popup->GetCloseButton()->GetName(), "DailyChallengeSelectDiffiulty_Close");
}

TEST_F(DifficultyPopupTest, ANewDayClearsTheTicksAndFullPrizesShow)
{
    PinZone("UTC");
    // The reset time passed a minute ago, so opening the popup clears the day's records: the tick
    // goes and the seed of 77 returns to 0.
    p.Profile().DailyChallenge.LastTime = nowSeconds - 60;
    Record(1).Completed = true;
    Record(1).ChallengeSeed = 77;
    CDailyChallengeSelectDifficulty* popup = OpenChoice();
    EXPECT_EQ(popup->GetPrizeText(1)->GetText(), "$250");
    EXPECT_FALSE(popup->GetDifficultyButton(1)->GetOverlay(CDailyChallengeSelectDifficulty::CompletedSlot)->IsVisible());
    EXPECT_EQ(Record(1).ChallengeSeed, 0);
}

TEST_F(DifficultyPopupTest, TheCalendarCountsTheDaysLeftInTheLocalWeek)
{
    // The count runs to the next local Sunday: 6 on Monday, 1 on Saturday and 7 on Sunday itself.
    // The London cases sit around a Sunday of 23 hours, where counting in blocks of 24 hours could
    // be a day out. At 23:45 on Saturday a quarter of an hour is left, and that still counts as 1.
    struct SCase
    {
        const char* zone;
        int64_t now;
        const char* daysLeft;
    } cases[] = {
        {"UTC", 1'772'442'000, "6"},           // Monday
        {"UTC", 1'774'699'200, "1"},           // Saturday 28 March 2026, 12:00
        {"Europe/London", 1'774'741'500, "1"}, // Saturday 23:45 GMT, the night the clocks go forward
        {"Europe/London", 1'774'746'000, "7"}, // Sunday 02:00 BST, after the change
        {"Europe/London", 1'774'744'200, "7"}, // Sunday 00:30 GMT, before the change
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.now));
        PinZone(c.zone);
        // Zone and time are both set before the popup is made, so each case gets its own popup.
        nowSeconds = c.now;
        CDailyChallengeSelectDifficulty* popup = OpenChoice();
        EXPECT_EQ(popup->GetDaysLeftText()->GetText(), c.daysLeft);
    }
}

TEST_F(DifficultyPopupTest, ADifficultyHidesTheButtonsAndOpensTheChallengeBehindTheLoadingScreen)
{
    PinZone("UTC");
    CDailyChallengeSelectDifficulty* popup = OpenChoice();
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    Press(*popup, popup->GetDifficultyButton(2));
    EXPECT_TRUE(popup->AreButtonsHidden());
    EXPECT_TRUE(HasLoadingScreen());

    // The first popup has already made its choice and hidden its buttons, so the back button is
    // tried on a second one.
    CDailyChallengeSelectDifficulty* second = OpenChoice();
    ASSERT_TRUE(RunUntil(*second, CPopupScreenBase::POPUP_STATIC));
    second->BackButtonPressed();
    EXPECT_EQ(second->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}
