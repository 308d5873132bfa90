/*
 * Opens the daily chest popup just after a claim and without one, and checks its five boxes, its
 * texts, its tick and the way it closes. The fixture writes a reward list in which the amount
 * equals the day, so a box's money tells which day it shows. Tests set the chest record first and
 * then open the popup, which gets the last claimed reward and a flag for a new claim. The reward
 * text and day labels are checked only after frames have run, because the reveal fills them in.
 */
#include "Game/Screens/Generic/Menu/DailyRewardPopup.h"

#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/DailyRewardItem.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

namespace
{
// The chest list of 35 days, day d paying d zedezo money, over the play menu's fixture; the popup
// opened after frames that let its reveal end.
class DailyRewardPopupTest : public EndOfGameTest
{
protected:
    DailyRewardPopupTest()
    {
        std::string data;
        for (int32_t day = 1; day <= 35; ++day)
            data += (day > 1 ? "," : "") + std::string(R"({"Reward": {"ZedezoMoney": )") + std::to_string(day) + "}}";
        // The list has to be on disk, and the manager has to have its system pointers, before
        // LoadData runs. The text starts {"Data": [{"Reward": {"ZedezoMoney": 1}}, and goes on to
        // 35.
        p.t.folder.Write(TestFileIO::AssetFolder() + CDailyRewardsManager::RewardFile, R"({"Data": [)" + data + "]}");
        p.registry.m_pDailyRewardsManager = new CDailyRewardsManager();
        p.registry.m_pDailyRewardsManager->SetSystemPointers(&p.registry);
        p.registry.m_pDailyRewardsManager->LoadData();
    }
    CDailyRewardPopup* OpenRewards(bool justClaimed)
    {
        SDailyRewardPopupData data;
        // The last claimed reward follows from the profile's ChestRewardIndex, so a test sets that
        // index before calling this.
        data.reward = p.registry.m_pDailyRewardsManager->GetLastClaimedReward();
        data.justClaimed = justClaimed;
        return Open(new CDailyRewardPopup(&p.registry), &data);
    }
    // Frames until the reveal has set the texts.
    void RunUntilRevealed(const CDailyRewardPopup& popup)
    {
        // An empty reward text means that the reveal is still running. After 320 frames the loop
        // gives up without failing, and the text checks that follow then report it.
        for (int i = 0; i < 320 && popup.GetRewardText()->GetText().empty(); ++i)
            Frame();
    }
    static std::string ItemMoney(const CDailyRewardItem& item)
    {
        // Reads the first text directly under the first icon. The item must have at least one
        // icon, as front() on an empty list is undefined; an icon without a text gives an empty
        // string.
        for (const CBasePositionableObject& child : item.GetIcons().front()->GetChildren())
            if (const auto* text = dynamic_cast<const CTextObject*>(&child))
                return text->GetText();
        return {};
    }
    AnalyticsRecorder analytics;
};
} // namespace

TEST_F(DailyRewardPopupTest, AfterTheFirstClaimTheFirstBoxShowsItAndTheOthersTheNextFourDays)
{
    // The index counts the claims made, so it is one past the reward last claimed: with 1, the
    // first box shows the reward at index 0, which is day 1.
    p.Profile().Chest.ChestRewardIndex = 1;
    CDailyRewardPopup* popup = OpenRewards(true);
    EXPECT_TRUE(popup->GetFlags() & CBaseScreen::FLAG_HOLD_INPUT);
    const std::vector<std::string> money = {"$1", "$2", "$3", "$4", "$5"};
    for (size_t box = 0; box < CDailyRewardPopup::BoxCount; ++box)
    {
        EXPECT_EQ(ItemMoney(*popup->GetItem(box)), money[box]);
        // The boxes stand 90 apart around the middle: -180, -90, 0, 90 and 180.
        EXPECT_EQ(popup->GetItem(box)->GetXY(), CVec2(-180.0f + 90.0f * static_cast<float>(box), 0.0f));
    }
    // Opening after a claim queues one event, and its day counts from 1.
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    EXPECT_EQ(analytics.queuedEvents[0].name, "ChestReward");
    EXPECT_EQ(analytics.queuedEvents[0].parameters.at("Day"), "1");
    EXPECT_NE(popup->GetFlare(), nullptr);
    EXPECT_NE(popup->GetHighlight(), nullptr);

    RunUntilRevealed(*popup);
    EXPECT_FALSE(popup->GetTick()->IsVisible()) << "the tick waits for the pop";
    EXPECT_EQ(popup->GetRewardText()->GetText(), CGameRewardData::GetRewardText(p.registry.m_pDailyRewardsManager->GetRewardForIndex(0), &p.registry, true));
    EXPECT_EQ(popup->GetDayLabel(0)->GetText(), loc.GetText(55));
    // Boxes count from 0 and days from 1, so box 1 is labelled with day 2. The first box has a
    // text of its own, checked above.
    for (size_t box = 1; box < CDailyRewardPopup::BoxCount; ++box)
        EXPECT_EQ(popup->GetDayLabel(box)->GetText(),
                  StringHelper::Format(loc.GetText(53), static_cast<int32_t>(box) + 1));
    // The pop is over by the time the tick shows, so the largest size is gathered frame by frame.
    // The bound is 2.5 and not 3 because the peak may fall between two frames.
    float largest = 0.0f;
    for (int i = 0; i < 64 && !popup->GetTick()->IsVisible(); ++i)
    {
        Frame();
        largest = std::max(largest, popup->GetItem(0)->GetScale().x);
    }
    EXPECT_TRUE(popup->GetTick()->IsVisible());
    EXPECT_GT(largest, 2.5f) << "the claimed reward pops up to three times its size";
    EXPECT_EQ(popup->GetItem(0)->GetScale().x, 1.0f);
}

TEST_F(DailyRewardPopupTest, WithoutAClaimItShowsTheTimeToTheNextChestOnTheGameClock)
{
    // A negative number of seconds puts the clock past the next chest. The time shown then stays
    // at 0 and does not go negative.
    struct SCase
    {
        const char* name;
        int64_t secondsBeforeNext;
        int64_t shown;
    } cases[] = {{"23:00 before midnight", 3600, 3600}, {"past the next time", -5, 0}, {"at the next time", 0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int64_t midnight = 1'772'409'600; // 2 March 2026, 00:00 UTC
        p.Profile().Chest = {.NextTime = midnight, .DaysInRow = 3, .ChestRewardIndex = 3};
        // The offline timer is in milliseconds and the chest's next time in seconds. For the first
        // case, 1,772,409,600 - 3,600 gives 1,772,406,000 seconds, times 1,000.
        p.Profile().Timers.OfflineTimer = (midnight - c.secondsBeforeNext) * 1000;
        CDailyRewardPopup* popup = OpenRewards(false);
        EXPECT_TRUE(popup->GetTick()->IsVisible());
        EXPECT_EQ(popup->GetFlare(), nullptr);
        EXPECT_EQ(popup->GetHighlight(), nullptr);
        EXPECT_EQ(ItemMoney(*popup->GetItem(0)), "$3");
        RunUntilRevealed(*popup);
        EXPECT_EQ(popup->GetRewardText()->GetText(),
                  StringHelper::Format(loc.GetText(52), loc.FormatTimeSpan(c.shown)));
        EXPECT_EQ(popup->GetDayLabel(0)->GetText(), loc.GetText(56));
        EXPECT_TRUE(analytics.queuedEvents.empty());
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        popup->BackButtonPressed();
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        // The popup has to be gone before the next pass opens another under the same name.
        ASSERT_TRUE(RunUntilGone(*parent, CDailyRewardPopup::ScreenName));
    }
}

TEST_F(DailyRewardPopupTest, BackWaitsForAPopupOverItAndCloseHidesTheLabels)
{
    p.Profile().Chest.ChestRewardIndex = 2;
    CDailyRewardPopup* popup = OpenRewards(false);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    // The second popup is opened on top of the first, as its child. While it is there, the back
    // button must not start closing the one below.
    auto* over = Open(new AskedPopup(&p.registry, "Over"), nullptr, popup);
    popup->BackButtonPressed();
    EXPECT_NE(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    ASSERT_TRUE(RunUntil(*over, CPopupScreenBase::POPUP_STATIC));
    over->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*popup, "Over"));
    // The popup has to come to rest again before its own close button is pressed.
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, CDailyRewardPopup::CloseName);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    EXPECT_FALSE(popup->GetTick()->IsVisible());
}
