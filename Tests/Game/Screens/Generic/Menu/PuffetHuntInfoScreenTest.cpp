#include "Game/Screens/Generic/Menu/PuffetHuntInfoScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/InGamePopupData.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <string>

using namespace json_spirit;

namespace
{
constexpr int64_t HuntTestDayMs = 86'400'000;

class PuffetHuntInfoTest : public EndOfGameTest
{
protected:
    // A hunt event around the profile's clock, of the rounds given.
    void RunHunt(int32_t lowest, int32_t highest)
    {
        const int64_t now = p.clock.serverTimeMs;
        events.LoadSpecialEventList(mArray{mObject{
            {"type", "zlt5_puffethunt"},
            {"id", "golden_weekend"},
            {"start", now - HuntTestDayMs},
            {"end", now + HuntTestDayMs},
            {"rewards", mArray()},
            {"metadata", mObject{{"roundRangeMin", lowest}, {"roundRangeMax", highest}, {"rewardTiers", mObject()}}}}});
    }
    CPuffetHuntInfoScreen* OpenHunt()
    {
        SPuffetHuntInfoScreenData data;
        auto* popup = Open(new CPuffetHuntInfoScreen(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    CZLT5SpecialEvents events;
};
} // namespace

// The box starts on: closing marks the help as seen, so the next hunt game opens no popup; switched
// off, the profile stays as it was. The back button never closes it.
TEST_F(PuffetHuntInfoTest, TheCheckBoxDecidesWhetherThePopupOpensAgain)
{
    RunHunt(30, 40);
    for (const bool keepOn : {true, false})
    {
        SCOPED_TRACE(keepOn);
        p.Profile().SetViewedScreenHelp(CPuffetHuntInfoScreen::HelpId, false);
        CPuffetHuntInfoScreen* popup = OpenHunt();
        ASSERT_NE(popup->GetShowAgainToggle(), nullptr);
        EXPECT_TRUE(popup->GetShowAgainToggle()->IsToggled());
        popup->BackButtonPressed();
        Frame();
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        if (!keepOn)
            Press(*popup, popup->GetShowAgainToggle());
        EXPECT_EQ(popup->GetShowAgainToggle()->IsToggled(), keepOn);
        EXPECT_FALSE(p.Profile().HasViewedScreenHelp(CPuffetHuntInfoScreen::HelpId));
        Press(*popup, popup->GetCloseButton());
        EXPECT_EQ(p.Profile().HasViewedScreenHelp(CPuffetHuntInfoScreen::HelpId), keepOn);
        ASSERT_TRUE(RunUntilGone(*parent, CPuffetHuntInfoScreen::ScreenName));
    }
}

// The first bullet names the hunt's rounds; a hunt that has ended leaves the event's parts out.
TEST_F(PuffetHuntInfoTest, TheHuntsRoundsFillTheFirstBullet)
{
    RunHunt(30, 40);
    CPuffetHuntInfoScreen* popup = OpenHunt();
    ASSERT_EQ(popup->GetBulletTexts().size(), 4u);
    EXPECT_EQ(popup->GetBulletTexts()[0], StringHelper::FormatDataPattern(loc.GetText(2974), 30, 40));
    EXPECT_NE(popup->GetBulletTexts()[0].find("30"), std::string::npos);
    EXPECT_NE(popup->GetBulletTexts()[0].find("40"), std::string::npos);
    Press(*popup, popup->GetCloseButton());
    ASSERT_TRUE(RunUntilGone(*parent, CPuffetHuntInfoScreen::ScreenName));

    events.LoadSpecialEventList(mArray());
    CPuffetHuntInfoScreen* without = OpenHunt();
    EXPECT_TRUE(without->GetBulletTexts().empty());
    EXPECT_NE(without->GetShowAgainToggle(), nullptr);
}
