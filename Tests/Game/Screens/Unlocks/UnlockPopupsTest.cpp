/*
 * Checks the popups that announce a tower unlock and a bundle of tower level-ups. The fixture
 * defines a tower with two upgrade paths and an agent, and records sound cues so that a test can
 * ask whether one was played. The tests follow what each popup writes to the profile, how it
 * closes, how the level-up pages turn and animate, and when a closing popup releases its hold on
 * the game. Popups go through the end-of-game fixture, and frames must be run for them to open,
 * page, close and disappear.
 */
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Objects/UI/SparkleLayer.h"
#include "Game/Screens/Unlocks/TowerLevelUpScreen.h"
#include "Game/Screens/Unlocks/TowerLevelUpScrollerItem.h"
#include "Game/Screens/Unlocks/TowerUnlockScreen.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <vector>

namespace
{
class UnlockPopupsTest : public EndOfGameTest
{
protected:
    UnlockPopupsTest()
    {
        p.towers.AssignServices(&p.registry, services.app.m_pTextureManager, p.registry.m_pFileIO);
        // The tower opens at rank 3, the rank given to the profile below. Its paths have four and
        // two upgrades.
        p.DefineTower({.name = "BombTower",
                       .rankToUnlock = 3,
                       .upgrades = R"([["A1", "A2", "A3", "A4"], ["B1", "B2"]])",
                       .extra = R"(, "UpgradeIcons": [["bombtower_a1", "bombtower_a2"], ["bombtower_b1"]])"});
        p.DefineTower({.name = "MeerkatSpyPro", .agent = true});
        p.Profile().Rank = 3;
        // Recording starts before any popup is built, because the cues are played as popups open.
        C_GameSFXManager::GetInstance()->StartRecording();
    }
    // The sound manager is shared by the whole process, so the recording is taken here and not
    // left for the next test.
    ~UnlockPopupsTest() override { C_GameSFXManager::GetInstance()->TakeRecordedCues(); }

    // The popup receives the address of the caller's data, so that data has to live at least until
    // this returns.
    template <typename Popup> Popup* OpenPopup(const IScreenData& data)
    {
        auto* popup = new Popup(&p.registry);
        Open(popup, &data);
        return popup;
    }
    static bool Played(int32_t cue)
    {
        // Taking the cues is followed by a new start, so a later call asks about a fresh
        // recording. Ask about each cue once: a second question for the same cue would not find it
        // again.
        const std::vector<int32_t> cues = C_GameSFXManager::GetInstance()->TakeRecordedCues();
        C_GameSFXManager::GetInstance()->StartRecording();
        return std::find(cues.begin(), cues.end(), cue) != cues.end();
    }
    CTowerLevelUpScreen* OpenLevelUps(const std::vector<STowerLevelUpData>& levelUps)
    {
        STowerLevelUpBundleData bundle;
        bundle.LevelUps = levelUps;
        auto* popup = OpenPopup<CTowerLevelUpScreen>(bundle);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // Presses the arrow and waits for the page to arrive.
    void Page(CTowerLevelUpScreen& popup, CSpriteButton* arrow)
    {
        // A failed ASSERT leaves only this helper, so the null arrow is never pressed but the
        // calling test goes on.
        ASSERT_NE(arrow, nullptr);
        SButtonCB callback;
        popup.ButtonPressed(arrow, callback);
        // The wait is bounded at 64 frames. One more frame follows it before the callers look at
        // the index and the arrows.
        for (int i = 0; i < 64 && popup.IsPaging(); ++i)
            Frame();
        Frame();
    }
    // The arguments are the arrows' expected alphas. 255 also means the arrow can be pressed, and
    // any other value means it is disabled.
    static void ExpectArrows(const CTowerLevelUpScreen& popup, uint8_t prev, uint8_t next)
    {
        EXPECT_EQ(popup.GetPrevButton()->GetColour(CColouredQuad::AllCorners).a, prev);
        EXPECT_EQ(popup.GetNextButton()->GetColour(CColouredQuad::AllCorners).a, next);
        EXPECT_EQ(popup.GetPrevButton()->IsDisabled(), prev != 255);
        EXPECT_EQ(popup.GetNextButton()->IsDisabled(), next != 255);
    }
};
} // namespace

TEST_F(UnlockPopupsTest, AnUnlockIsRecordedAndSavedBeforeItsPopupOpens)
{
    struct Case
    {
        const char* name;
        // Counted from 0: level 3 is the fourth upgrade, while level 0 here stands for the tower
        // itself.
        int32_t level;
        bool tower;
        bool level4;
    };
    const Case cases[] = {{"the tower", 0, true, false}, {"its fourth upgrades", 3, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both lists are cleared so that the second case starts without the tower. It then shows
        // that unlocking the fourth upgrades does not unlock the tower as well.
        p.Profile().UnlockedTowers.clear();
        p.Profile().UnlockedLevel4Upgrades.clear();
        p.clock.monotonicSeconds += 10.0; // past the profile's spacing between writes
        STowerUnlockScreenData data;
        data.TowerType = TowerType::BombTower;
        data.Level = c.level;
        auto* popup = OpenPopup<CTowerUnlockScreen>(data);
        // The popup is still opening while the profile and its file are checked, so neither the
        // record nor the save waits for the player.
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_OPENING);
        EXPECT_EQ(p.Profile().IsTowerUnlocked(TowerType::BombTower), c.tower);
        EXPECT_EQ(p.Profile().IsLevel4UpgradeUnlocked(TowerType::BombTower), c.level4);
        CPlayerProfileV1 saved;
        saved.m_fileName = p.Profile().m_fileName;
        saved.SetClock(&p.clock);
        ASSERT_TRUE(saved.Load(p.registry.m_pFileIO, true));
        EXPECT_EQ(saved.IsTowerUnlocked(TowerType::BombTower), c.tower);
        EXPECT_EQ(saved.IsLevel4UpgradeUnlocked(TowerType::BombTower), c.level4);

        EXPECT_TRUE(Played(SoundCue::TOWER_UNLOCK));
        EXPECT_EQ(popup->GetRankText()->GetText(), "Rank 3");
        // The popup for the fourth upgrades leaves the name empty and shows a fixed text where the
        // tower's description would be.
        EXPECT_EQ(popup->GetNameText()->GetText(),
                  c.level4 ? "" : p.towers.GetTowerName(TowerType::BombTower));
        EXPECT_EQ(popup->GetDescriptionText()->GetText(),
                  c.level4 ? loc.GetText(345) : p.towers.GetTowerDescription(TowerType::BombTower));
        ASSERT_NE(popup->GetSparkles(), nullptr);
        EXPECT_TRUE(popup->GetSparkles()->IsOn());

        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        Tap(CVec2(400.0f, 300.0f)); // anywhere
        Frame();
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        ASSERT_TRUE(RunUntilGone(*parent, CTowerUnlockScreen::ScreenName));
    }
}

TEST_F(UnlockPopupsTest, LevelUpBundlesPageWithArrowsThatDimAtTheEnds)
{
    // Each level-up is a tower, a path and a level, the last two counted from 0. This is the first
    // upgrade of the second path.
    CTowerLevelUpScreen* one = OpenLevelUps({{TowerType::BombTower, 1, 0}});
    EXPECT_TRUE(Played(SoundCue::TOWER_LEVEL_UP));
    // A bundle of one page builds no arrows at all, so code using them must allow for null.
    EXPECT_EQ(one->GetPrevButton(), nullptr);
    EXPECT_EQ(one->GetNextButton(), nullptr);
    EXPECT_TRUE(p.Profile().IsTowerLevelUpUnlocked(TowerType::BombTower, 1, 0));
    Tap(CVec2(400.0f, 300.0f)); // only its buttons close it
    Frame();
    EXPECT_EQ(one->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    one->BackButtonPressed();
    EXPECT_EQ(one->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    ASSERT_TRUE(RunUntilGone(*parent, CTowerLevelUpScreen::ScreenName));

    CTowerLevelUpScreen* three = OpenLevelUps(
        {{TowerType::BombTower, 0, 0}, {TowerType::BombTower, 0, 1}, {TowerType::MeerkatSpyPro, 0, 0}});
    // All the level-ups are recorded before any page is turned, so the player need not look at
    // each one.
    for (int32_t level : {0, 1})
        EXPECT_TRUE(p.Profile().IsTowerLevelUpUnlocked(TowerType::BombTower, 0, level));
    EXPECT_TRUE(p.Profile().IsTowerLevelUpUnlocked(TowerType::MeerkatSpyPro, 0, 0));
    ASSERT_EQ(three->GetPageScroller()->GetItemCount(), 3);
    // On the first of three pages the previous arrow is dimmed to 125. On the middle page both are
    // at 255, and on the last the next arrow is dimmed.
    ExpectArrows(*three, 125, 255);
    Page(*three, three->GetNextButton());
    EXPECT_EQ(three->GetPageScroller()->GetCentredIndex(), 1);
    ExpectArrows(*three, 255, 255);
    Page(*three, three->GetNextButton());
    EXPECT_EQ(three->GetPageScroller()->GetCentredIndex(), 2);
    ExpectArrows(*three, 255, 125);
}

TEST_F(UnlockPopupsTest, UpgradePagesPulseTheirIconAndProPagesSparkleOn)
{
    // The first page is the second upgrade of a path, which has an icon. The second is the
    // agent's, which makes it a pro page without an icon.
    CTowerLevelUpScreen* popup =
        OpenLevelUps({{TowerType::BombTower, 0, 1}, {TowerType::MeerkatSpyPro, 0, 0}});
    ASSERT_EQ(popup->GetPages().size(), 2u);
    const CTowerLevelUpScrollerItem& upgrade = *popup->GetPages()[0];
    const CTowerLevelUpScrollerItem& pro = *popup->GetPages()[1];
    EXPECT_FALSE(upgrade.IsPro());
    ASSERT_NE(upgrade.GetUpgradeIcon(), nullptr);
    EXPECT_EQ(upgrade.GetUpgradeIcon()->GetXY(), CVec2(55.0f, -45.0f));
    EXPECT_TRUE(pro.IsPro());
    EXPECT_EQ(pro.GetUpgradeIcon(), nullptr);
    ASSERT_NE(pro.GetSparkles(), nullptr);
    EXPECT_TRUE(pro.GetSparkles()->IsOn());
    ASSERT_NE(upgrade.GetSparkles(), nullptr);
    // The upgrade page has sparkles that are not switched on: they come in bursts with the icon's
    // pulse, which the loop below watches through the live particles.
    EXPECT_FALSE(upgrade.GetSparkles()->IsOn());

    // The icon swells to 1.4 and back, rests, and sparkles again as the pulse comes round.
    float largest = 0.0f;
    bool faded = false;
    bool burstAgain = false;
    for (int frame = 0; frame < 4 * 64; ++frame)
    {
        Frame();
        largest = std::max(largest, upgrade.GetUpgradeIcon()->GetScale().x);
        const bool live = upgrade.GetSparkles()->GetEmitter().HasLiveParticles();
        // The order of these two lines matters. A burst counts only if an earlier frame had no
        // live particles, so live, none, live sets burstAgain on the third frame, while the first
        // burst alone never does.
        burstAgain = burstAgain || (faded && live);
        faded = faded || !live;
    }
    // The peak is read once a frame and may fall between two frames, hence the tolerance.
    EXPECT_NEAR(largest, 1.4f, 0.02f);
    EXPECT_TRUE(burstAgain);
    EXPECT_FALSE(upgrade.GetSparkles()->IsOn());
}

// The queue opens the game's next popup, which holds the game again, as soon as one has closed and
// before it is deleted: the closed popup lets the game go on as it closes, and not once more when
// it goes.
TEST_F(UnlockPopupsTest, APopupLetsTheGameGoOnAsItClosesNotWhenItIsDeleted)
{
    UseGameScreen(false);
    // This hold stands for the one that comes with the popup. The popup itself has to release it
    // on closing.
    game.Pause(false);
    STowerUnlockScreenData data;
    data.TowerType = TowerType::BombTower;
    auto* popup = OpenPopup<CTowerUnlockScreen>(data);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    EXPECT_TRUE(game.IsHalted());
    Tap(CVec2(240.0f, 160.0f));
    for (int i = 0; i < 320 && popup->GetPopupState() != CPopupScreenBase::POPUP_CLOSED; ++i)
        PopupTest::Frame(); // the closed popup is not deleted
    ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSED);
    EXPECT_FALSE(game.IsHalted());
    game.Pause(false); // the next popup
    ASSERT_TRUE(RunUntilGone(*parent, CTowerUnlockScreen::ScreenName));
    // If deleting the popup released the game again, it would cancel the hold just taken for the
    // next popup and this would be false.
    EXPECT_TRUE(game.IsHalted());
}
