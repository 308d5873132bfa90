/*
 * Drives the daily challenge wheel frame by frame and checks its states, its spin prices and what
 * it writes to the profile. The fixture fills the track list, opens the wheel in the screen tree
 * and hands out the Easy record, which the wheel and the tests share. One test spins, is turned
 * down for want of money and then pays. The other stores a locked draw before the wheel opens,
 * because the wheel picks it up on opening.
 */
#include "Game/Screens/Generic/Menu/DailyChallengeScreen.h"

#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Objects/Sprite.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

namespace
{
// The wheel over the play menu's fixture on the shipped sheets, with one Easy map in the track
// list, so that every spin draws it again.
class DailyChallengeScreenTest : public EndOfGameTest
{
protected:
    DailyChallengeScreenTest()
    {
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        STrack lane;
        lane.Difficulty = 0;
        lane.ID = "zedezo_lane";
        p.registry.m_pTrackList->Tracks.emplace_back(lane.ID, lane);
        p.registry.m_pTrackList->Size = {150.0f, 100.0f};
        p.registry.m_pTrackList->DifficultyColours = {CRGBA(110, 200, 80, 255)};
        p.UseShippedModeFiles();
    }
    ~DailyChallengeScreenTest() override
    {
        // The screens go first, while the texture manager they were opened with is still in the
        // registry. A new parent then replaces the destroyed tree, and the borrowed manager is
        // taken out of the registry last.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pTextureManager = nullptr;
    }
    CDailyChallengeScreen* OpenWheel()
    {
        SDailyChallengeScreenData data;
        auto* wheel = new CDailyChallengeScreen(&p.registry);
        parent->AddChildScreen(wheel, &data, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        // Start is called here by hand, while the local data passed to the wheel is still in
        // scope.
        wheel->Start();
        return wheel;
    }
    void RunUntilState(const CDailyChallengeScreen& wheel, int32_t state)
    {
        // The cap of 640 frames turns a state that never comes into a failure instead of an
        // endless loop. A failed ASSERT leaves just this helper, so the calling test runs on.
        for (int i = 0; i < 640 && wheel.GetState() != state; ++i)
            Frame();
        ASSERT_EQ(wheel.GetState(), state);
    }
    SDailyChallengeRecord::SDifficulty& Easy() { return p.Profile().DailyChallenge.Difficulties[0]; }
};
} // namespace

TEST_F(DailyChallengeScreenTest, AnUnpaidRespinOpensTheShopNoticeAndAPaidOneKeepsTheSameMapsThumbnail)
{
    // The first spin of the day is free: the 10 is still there after it. It is also less than the
    // respin price of 20, so the second press cannot be paid.
    p.Profile().ZedezoMoney = 10;
    CDailyChallengeScreen* wheel = OpenWheel();
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Idle);
    Press(*wheel, wheel->GetSpinButton());
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Spinning);
    EXPECT_EQ(Easy().SpinsToday, 1);
    EXPECT_NE(Easy().ChallengeSeed, 0);
    EXPECT_EQ(wheel->GetMapName(), "zedezo_lane");
    CSprite* thumbnail = wheel->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    RunUntilState(*wheel, CDailyChallengeScreen::Ready);
    Frame(); // the price badge comes with the first frame of the ready wheel
    EXPECT_EQ(wheel->GetRespinPrice(), 20u);
    ASSERT_NE(wheel->GetPriceText(), nullptr);
    EXPECT_EQ(wheel->GetPriceText()->GetText(), "$20");

    // The seed is kept to show that a refused respin draws nothing new.
    const int32_t seed = Easy().ChallengeSeed;
    Press(*wheel, wheel->GetSpinButton());
    EXPECT_NE(wheel->FindChildScreen(CConfirmationScreen::ScreenName), nullptr) << "the shop's notice";
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Ready);
    EXPECT_EQ(p.Profile().ZedezoMoney, 10u);
    EXPECT_EQ(Easy().ChallengeSeed, seed);
    EXPECT_EQ(Easy().SpinsToday, 1);

    // Now the price can be paid, and it is taken at the press: 100 - 20 leaves 80, before the
    // wheel leaves Respinning.
    p.Profile().ZedezoMoney = 100;
    Press(*wheel, wheel->GetSpinButton());
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Respinning);
    EXPECT_EQ(p.Profile().ZedezoMoney, 80u);
    RunUntilState(*wheel, CDailyChallengeScreen::Spinning);
    EXPECT_EQ(Easy().SpinsToday, 2);
    EXPECT_EQ(wheel->GetThumbnail(), thumbnail) << "the same map keeps its thumbnail";
}

TEST_F(DailyChallengeScreenTest, AStoredDrawComesBackAndALockedOneCannotSpin)
{
    Easy().ChallengeSeed = 1'772'442'000;
    Easy().SpinsToday = 1;
    Easy().ChallengeLocked = true;
    CDailyChallengeScreen* wheel = OpenWheel();
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Revealing);
    EXPECT_EQ(wheel->GetMapName(), "zedezo_lane");
    EXPECT_TRUE(wheel->GetLockedText()->IsVisible());
    EXPECT_TRUE(wheel->GetSpinButton()->IsDisabled());
    EXPECT_FALSE(wheel->GetPlayButton()->IsDisabled());
    // The towers are copied before the press, so that the locked wheel can be shown to keep the
    // same draw afterwards.
    const auto towers = wheel->GetTowers();
    for (const CSprite* icon : wheel->GetTowerIcons())
        EXPECT_NE(icon, nullptr);
    RunUntilState(*wheel, CDailyChallengeScreen::Ready);
    Press(*wheel, wheel->GetSpinButton());
    EXPECT_EQ(wheel->GetState(), CDailyChallengeScreen::Ready);
    EXPECT_EQ(wheel->GetTowers(), towers);
    EXPECT_EQ(Easy().SpinsToday, 1);
}
