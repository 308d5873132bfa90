/*
 * Drives the phone main menu's village through scripted touches and counted frames, then checks
 * where it scrolls, which building is centred and what opens. Tests share the VillageTest fixture:
 * OpenVillage makes the screen, Press, Move and Release queue a finger, and Tick, Frame or
 * RunSeconds let the menu act on it. The scroll position is also saved statically and outlives a
 * screen, so tests that need the Play building centred at the start of each pass reset it before
 * opening. Tests that open several villages kill each one and run frames before the next.
 */
#include "Tests/Game/Screens/MainMenu/VillageFixture.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/Chest.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/SpecialtyBuilding.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Game/Screens/MainMenu/NewsBuilding.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <cmath>

namespace
{
// The index of the building nearest x = 240, the middle of the screen. FindNearestBuilding's index
// is wrapped by the number of buildings, so that a village scrolled over its seam still gives an
// index into GetBuildings.
int32_t CentredBuilding(const CMainMenuScreen_Phone& village)
{
    return WrapBuildingIndex(village.FindNearestBuilding(240.0f).index,
                             static_cast<int32_t>(village.GetBuildings().size()));
}
} // namespace

TEST_F(VillageTest, TheShippedVillageStandsOnThePathAndWrapsAfterItsLastBuilding)
{
    Village* village = OpenVillage();
    ASSERT_TRUE(village->HasVillage());
    const auto& buildings = village->GetBuildings();
    ASSERT_EQ(buildings.size(), 10u);
    EXPECT_EQ(buildings[0]->GetName(), "GameSelectionScreen");
    EXPECT_EQ(buildings[1]->GetName(), "UpgradeShop");
    EXPECT_EQ(buildings[2]->GetName(), "SpecialtiesScreen");
    EXPECT_NE(dynamic_cast<CSpecialtyBuilding*>(buildings[2].get()), nullptr) << "the specialty plot";
    EXPECT_EQ(buildings[3]->GetName(), "ZedezoLabScreen");
    EXPECT_EQ(buildings[4]->GetName(), "SpecialAgentScreen");
    EXPECT_EQ(buildings[5]->GetName(), "TowerInfoScreen");
    EXPECT_EQ(buildings[6]->GetName(), "Chest");
    EXPECT_NE(dynamic_cast<CChest*>(buildings[6].get()), nullptr) << "the chest kind";
    EXPECT_EQ(buildings[7]->GetName(), "MoreGames");
    EXPECT_NE(dynamic_cast<CNewsBuilding*>(buildings[7].get()), nullptr) << "the news kind";
    EXPECT_EQ(buildings[8]->GetName(), "HallOfFameScreen");
    EXPECT_EQ(buildings[9]->GetName(), "SettingsScreen");
    // Anchors every 233 points, one lap whole path tiles of 466: ten buildings take five tiles.
    EXPECT_FLOAT_EQ(buildings[1]->GetX() - buildings[0]->GetX(), 233.0f);
    // Ten buildings at 233 points make 2330, which is also five tiles of 466, so the path meets
    // itself without a seam where the lap closes.
    EXPECT_FLOAT_EQ(village->GetVillageWidth(), 2330.0f);
    EXPECT_EQ(village->GetTitles()[0]->GetText(), "Play");
    EXPECT_EQ(village->GetRankText()->GetText(), "Rank 1");
    EXPECT_EQ(CentredBuilding(*village), 0);
    // A script opens the centred building by its name, through the middle of the screen.
    CVec2 touch;
    ASSERT_TRUE(village->FindTouchTarget("GameSelectionScreen", touch));
    EXPECT_EQ(touch, Middle);
    // Only the centred building can be opened by name; the shop exists but stands one place to the
    // side.
    EXPECT_FALSE(village->FindTouchTarget("UpgradeShop", touch));

    const float width = village->GetVillageWidth();
    // Scrolling keeps the position above minus one width and at most 0. From 0, a step of -3.3
    // widths lands on -0.3 widths, three whole laps away; 1.5 widths more gives 1.2, which wraps
    // to -0.8.
    for (float step : {-3.3f * width, 1.5f * width, -width, 10.25f * width})
    {
        SCOPED_TRACE(step);
        const float before = village->GetScrollX();
        village->ScrollBy(step);
        EXPECT_GT(village->GetScrollX(), -width);
        EXPECT_LE(village->GetScrollX(), 0.0f);
        // What wrapping added or took away must be a whole number of laps, or the buildings would
        // visibly jump.
        const float laps = (before + step - village->GetScrollX()) / width;
        EXPECT_NEAR(laps, std::round(laps), 1e-3f);
        // Each scroll also updates the saved position, from which a later village takes its place.
        EXPECT_EQ(CMainMenuScreen_Phone::GetSavedScrollX(), village->GetScrollX());
    }
}

TEST_F(VillageTest, ATouchThatTravelsTenPointsIsADragAndOpensNothing)
{
    // The limit is the straight-line distance and includes ten itself: (9, 0) is still a tap, (10,
    // 0) is a drag, and (-6, 8) is one too because the root of 36 + 64 is 10, though neither axis
    // reaches it.
    const struct
    {
        CVec2 travel;
        bool opens;
    } cases[] = {{{0.0f, 0.0f}, true}, {{9.0f, 0.0f}, true}, {{10.0f, 0.0f}, false}, {{-6.0f, 8.0f}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.travel.x << ", " << c.travel.y);
        // The saved position survives the previous pass, so it is reset to put the Play building
        // under the middle again.
        CMainMenuScreen_Phone::SetSavedScrollX(0.0f);
        Village* village = OpenVillage();
        Press(Middle);
        // The tick between press and release makes the touch last over a frame, so travel is
        // measured from a press the menu has already seen.
        Tick();
        Release(Middle + c.travel);
        Tick();
        EXPECT_EQ(village->FindChildScreen("GameSelectionScreen") != nullptr, c.opens);
        // Opening the play menu stops the menu until the menu closes again.
        EXPECT_EQ(village->IsProcessingEnabled(), !c.opens);
        parent->KillScreen(village);
        Frame();
    }
}

TEST_F(VillageTest, AReleaseAtFiveHundredPointsASecondFlicksOneBuildingOn)
{
    // The finger moves d points in 7 frames and lifts in the 8th: d / (8 / 64 s).
    const struct
    {
        float travel;
        // The building centred in the end. 62.5 points in 0.125 s is exactly 500 a second and
        // flicks: rightwards to the previous building, 9 by wrapping, leftwards to 1. 62.4875
        // points is 499.9 a second, so the village glides back to 0, still nearest as the travel
        // is under half of 233.
        int32_t centred;
    } cases[] = {{62.5f, 9}, {-62.5f, 1}, {62.4875f, 0}, {-62.4875f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.travel);
        CMainMenuScreen_Phone::SetSavedScrollX(0.0f);
        Village* village = OpenVillage();
        Press(Middle);
        Tick();
        // Six even moves after the press's own tick make seven frames; the release below takes the
        // eighth. Adding or dropping a tick here changes the speed and with it the expected
        // buildings.
        for (int frame = 1; frame <= 6; ++frame)
        {
            Move({Centre + c.travel * static_cast<float>(frame) / 6.0f, 160.0f});
            Tick();
        }
        // A drag to the right from 0 would leave the allowed range, so it shows up one lap lower:
        // 62.5 - 2330 = -2267.5.
        EXPECT_FLOAT_EQ(village->GetScrollX(),
                        c.travel - (c.travel > 0.0f ? village->GetVillageWidth() : 0.0f))
            << "the village follows the finger";
        Release({Centre + c.travel, 160.0f});
        Tick();
        // The slow releases snap as well: without a flick, the village still glides to the nearest
        // building.
        EXPECT_TRUE(village->IsSnapping());
        RunSeconds(2.0f);
        EXPECT_FALSE(village->IsSnapping());
        EXPECT_EQ(CentredBuilding(*village), c.centred);
        // The distance is signed, hence the absolute value; a settled village may be off centre by
        // one point at most.
        EXPECT_LE(std::fabs(village->FindNearestBuilding(Centre).distance), 1.0f);
        EXPECT_EQ(village->FindChildScreen("GameSelectionScreen"), nullptr);
        parent->KillScreen(village);
        Frame();
    }
}

TEST_F(VillageTest, TheMiddleOpensNothingWhileTheVillageGlides)
{
    Village* village = OpenVillage();
    const std::optional<CVec2> next = village->GetNextArrow()->GetScreenCentre();
    ASSERT_TRUE(next);
    const auto tapArrow = [&]
    {
        TapOverAFrame(*next);
        // A failed ASSERT in a lambda leaves only the lambda, so the test itself would carry on to
        // its next line.
        ASSERT_TRUE(village->IsSnapping());
    };
    tapArrow();
    EXPECT_EQ(village->GetSnapTarget(), 1);
    // A tap within one frame, and a tap held over a frame (which catches the glide).
    Press(Middle);
    // Press and release both arrive before the tick, so the menu sees the whole tap in one frame
    // while still gliding.
    Release(Middle);
    Tick();
    tapArrow();
    Press(Middle);
    Tick();
    // A finger held over a frame stops the glide, yet its release must not count as a tap on the
    // building beneath.
    EXPECT_FALSE(village->IsSnapping());
    Release(Middle);
    Tick();
    EXPECT_TRUE(village->GetChildren().empty());

    RunSeconds(2.0f);
    ASSERT_FALSE(village->IsSnapping());
    // The test does not fix where the caught glide settles. It takes the name of the building
    // found centred and expects the title, and then the screen that opens, to match it.
    const std::string centred = village->GetBuildings()[CentredBuilding(*village)]->GetName();
    EXPECT_EQ(village->GetTitles()[village->GetCurrentIndex()]->GetText(),
              loc.GetText(centred == "UpgradeShop" ? "LOC_BUILDING_UPGRADE_SHOP" : "LOC_BUILDING_PLAY"));
    TapOverAFrame(Middle);
    EXPECT_NE(village->FindChildScreen(centred), nullptr);
}

TEST_F(VillageTest, OneBuildingMakesNoVillageAndTouchesMoveNothing)
{
    // The layout and the log capture must both be in place before the village opens, since opening
    // is what reads the file and logs the message.
    WriteAsset(VillageBuildingFile, Buildings(1));
    LogCapture log;
    Village* village = OpenVillage();
    EXPECT_FALSE(village->HasVillage());
    EXPECT_TRUE(village->GetBuildings().empty());
    EXPECT_TRUE(log.Contains("left empty"));
    Press(Middle);
    Tick();
    // A drag of 300 points is far beyond the ten-point limit and fast enough for a flick, so an
    // empty village has every reason to move if it wrongly handles touches.
    Move({Centre + 300.0f, 160.0f});
    Tick();
    Release({Centre + 300.0f, 160.0f});
    Tick();
    Press(Middle);
    Tick();
    Release(Middle);
    RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(village->GetScrollX(), 0.0f);
    EXPECT_FALSE(village->IsSnapping());
    EXPECT_TRUE(village->GetChildren().empty());
}

TEST_F(VillageTest, TheQuickPlayBalloonsComeInAwayFromThePlayBuildingAndOpenThePlayMenu)
{
    Village* village = OpenVillage();
    ASSERT_NE(village->GetQuickPlayButton(), nullptr);
    // The balloons stay out while the Play building is centred and come in once the village has
    // glided away from it.
    EXPECT_TRUE(village->GetQuickPlayButton()->IsOut());
    GlideToTheNextBuilding(*village);
    CQuickPlayPuffets* balloons = village->GetQuickPlayButton();
    EXPECT_TRUE(balloons->IsIn());

    // A popup over the menu sets the arrows and the balloons aside until it goes.
    TapOverAFrame(Middle);
    auto* shop = dynamic_cast<CPopupScreenBase*>(village->FindChildScreen("UpgradeShop"));
    ASSERT_NE(shop, nullptr);
    // The test starts the popup and reports its opening and closing to the village by hand, in the
    // order opened, static, closing, closed.
    shop->Start();
    village->PopupOpened();
    // The arrow disappears at once, whereas the balloons need time to leave, which the half second
    // below gives them.
    EXPECT_FALSE(village->GetNextArrow()->IsVisible());
    RunSeconds(0.5f);
    EXPECT_TRUE(balloons->IsOut());
    ASSERT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
    village->PopupClosing();
    shop->ClosePopup();
    // The arrow returns on PopupClosing, before the popup itself has gone.
    EXPECT_TRUE(village->GetNextArrow()->IsVisible());
    ASSERT_TRUE(RunUntilGone(*village, "UpgradeShop"));
    RunSeconds(0.5f);
    ASSERT_TRUE(balloons->IsIn());

    const std::optional<CVec2> centre = balloons->GetScreenCentre();
    ASSERT_TRUE(centre);
    TapOverAFrame(*centre);
    // Read right after the tap, because the button is replaced during the next second and this
    // pointer must not be used after that.
    EXPECT_TRUE(balloons->HasPopped());
    RunSeconds(1.0f);
    EXPECT_NE(village->FindChildScreen("GameSelectionScreen"), nullptr);
    // The popped button is gone; the one in its place has not popped.
    ASSERT_NE(village->GetQuickPlayButton(), nullptr);
    EXPECT_FALSE(village->GetQuickPlayButton()->HasPopped()) << "a fresh button waits for the next time";
}

// An offer shows on its banner even when the glow's layout does not load: the banner goes without.
TEST_F(VillageTest, AnOfferShowsWithoutTheGlowWhoseLayoutDidNotLoad)
{
    Village* village = OpenVillage();
    // The glow goes before the offer is shown, so ShowSpecial has to succeed without it.
    village->DropOfferGlow();
    SSpecial offer;
    offer.type = 112;
    offer.endTime = 4'000'000'000'000ull;
    EXPECT_TRUE(village->ShowSpecial(&offer));
    ASSERT_NE(village->GetOfferButton(), nullptr);
    EXPECT_FALSE(village->GetOfferButton()->IsDisabled());
}

TEST_F(VillageTest, TheVillageRunsAgainAfterThePlayMenuCloses)
{
    Village* village = OpenVillage();
    TapOverAFrame(Middle);
    auto* menu = dynamic_cast<CPopupScreenBase*>(village->FindChildScreen("GameSelectionScreen"));
    ASSERT_NE(menu, nullptr);
    menu->Start();
    EXPECT_FALSE(village->IsProcessingEnabled());
    // The menu is closed only after its opening has finished; processing comes back once it is
    // gone from the village.
    ASSERT_TRUE(RunUntil(*menu, CPopupScreenBase::POPUP_STATIC));
    menu->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*village, "GameSelectionScreen"));
    EXPECT_TRUE(village->IsProcessingEnabled());

    // The village glides again: the arrow carries it to the next building.
    GlideToTheNextBuilding(*village);
    EXPECT_FALSE(village->IsSnapping());
    EXPECT_EQ(CentredBuilding(*village), 1);
}

TEST_F(VillageTest, TheVillageReopensWhereItWasLeft)
{
    Village* village = OpenVillage();
    // One building spacing to the left brings building 1 to the middle.
    village->ScrollBy(-233.0f);
    EXPECT_EQ(CentredBuilding(*village), 1);
    parent->KillScreen(village);
    Frame();
    village = OpenVillage();
    EXPECT_FLOAT_EQ(village->GetScrollX(), -233.0f);
    EXPECT_EQ(village->GetCurrentIndex(), 1);
    // The reopened village shows its title and balloons in place straight away; the test runs no
    // time for them to arrive.
    EXPECT_TRUE(village->GetTitles()[1]->IsFullyShown());
    EXPECT_TRUE(village->GetQuickPlayButton()->IsIn());
}

TEST_F(VillageTest, TheOpeningFadesPlaysLiftsAndPopsTheTopBarInTurn)
{
    Village* village = OpenVillage(true);
    EXPECT_EQ(village->GetIntroState(), CMainMenuScreen::IntroFade);
    EXPECT_FALSE(village->GetRankBar()->IsVisible());
    // The fade takes no tap; the village stands a screen lower meanwhile.
    TapOverAFrame(Middle);
    EXPECT_EQ(village->GetIntroState(), CMainMenuScreen::IntroFade);
    EXPECT_FLOAT_EQ(village->GetVillageDip(), 320.0f);
    RunSeconds(0.75f - 3.0f * Step);
    EXPECT_EQ(village->GetIntroState(), CMainMenuScreen::IntroPlaying);
    // A tap during the intro skips to the lift.
    Press(Middle);
    Release(Middle);
    Tick();
    ASSERT_EQ(village->GetIntroState(), CMainMenuScreen::IntroLift);

    // The seconds from the lift's start at which each item first shows.
    const auto scaleOf = [&](int32_t item)
    {
        // An item's horizontal scale is 0 until it springs in, so the first positive value marks
        // when it appears. Items are 0 tokens, 1 rank bar, 2 zedezo money.
        return item == 0   ? village->GetTokensButton()->GetScale().x
               : item == 1 ? village->GetRankBar()->GetScale().x
                           : village->GetZedezoMoneyButton()->GetScale().x;
    };
    // -1 means not seen yet; it also makes the checks below fail if an item never shows or the
    // menu never runs.
    float shown[3] = {-1.0f, -1.0f, -1.0f};
    float running = -1.0f;
    // The limit of 200 frames, a little over 3 s at 64 a second, ends the loop if the intro
    // stalls; the menu is expected to run after about 1.8 s.
    for (int frame = 1; frame <= 200 && running < 0.0f; ++frame)
    {
        // Drags do nothing before the menu runs.
        Press(Middle);
        Move({Centre + 50.0f, 160.0f});
        Tick();
        for (int32_t item = 0; item < 3; ++item)
            if (shown[item] < 0.0f && scaleOf(item) > 0.0f)
                shown[item] = static_cast<float>(frame) * Step;
        if (village->GetIntroState() == CMainMenuScreen::IntroRunning)
            running = static_cast<float>(frame) * Step;
        else
            EXPECT_FLOAT_EQ(village->GetScrollX(), 0.0f);
    }
    Release({Centre + 50.0f, 160.0f});
    // Lift and rise take 1.2 s; then the tokens at once, the rank bar 0.2 s and the zedezo money
    // 0.4 s later, and the menu runs once the last has sprung in.
    EXPECT_NEAR(shown[0], 1.2f, 2.5f * Step);
    EXPECT_NEAR(shown[1] - shown[0], 0.2f, 1.5f * Step);
    EXPECT_NEAR(shown[2] - shown[0], 0.4f, 1.5f * Step);
    // The last item starts 0.4 s after the tokens and takes about 0.2 s to spring in, giving 0.6
    // s.
    EXPECT_NEAR(running - shown[0], 0.6f, 1.5f * Step);
    EXPECT_FLOAT_EQ(village->GetVillageDip(), 0.0f);
    EXPECT_FALSE(village->GetIntro()->IsVisible());
    RunSeconds(1.0f);
    EXPECT_TRUE(village->GetTitles()[0]->IsFullyShown());
}

// A screen standing over the village takes the touches: a drag under it neither moves the village
// nor opens a building, and once it has gone the village follows the finger again.
TEST_F(VillageTest, TheVillageStandsStillUnderAScreenOpenedOverIt)
{
    CMainMenuScreen_Phone::SetSavedScrollX(0.0f);
    Village* village = OpenVillage();
    auto* over = new CBaseScreen("Over");
    village->AddChildScreen(over, nullptr, 0, -1.0f);
    over->Start();
    ASSERT_EQ(over->GetState(), CBaseScreen::STATE_RUNNING);
    // Leaves the finger down so that the scroll can be checked in mid-drag; the caller must
    // release it.
    const auto dragBy = [this](float travel)
    {
        Press(Middle);
        Tick();
        Move({Centre + travel, 160.0f});
        Tick();
    };
    // 40 points is well past the drag limit, so a standstill can only come from the screen on top.
    dragBy(40.0f);
    EXPECT_FLOAT_EQ(village->GetScrollX(), 0.0f);
    Release({Centre + 40.0f, 160.0f});
    Tick();
    EXPECT_FALSE(village->IsSnapping());
    EXPECT_EQ(village->FindChildScreen("GameSelectionScreen"), nullptr);

    village->KillScreen(over);
    Frame();
    dragBy(40.0f);
    EXPECT_FLOAT_EQ(village->GetScrollX(), 40.0f - village->GetVillageWidth()) << "the village follows the finger";
    Release({Centre + 40.0f, 160.0f});
    Tick();
}

// The welcome's sheet stays at hand in the village until the player has seen the welcome.
TEST_F(VillageTest, TheVillageKeepsTheWelcomeSheetOnlyUntilTheWelcomeIsSeen)
{
    for (const bool seen : {false, true})
    {
        SCOPED_TRACE(seen ? "seen" : "not yet seen");
        // The flag has to be set before opening, when the village decides which sheets to keep.
        p.Profile().SetViewedScreenHelp(CMainMenuScreen::WelcomeHelpName, seen);
        Village* village = OpenVillage();
        ASSERT_TRUE(village->GetAssetBag());
        EXPECT_EQ(village->GetAssetBag()->GetState(CAssetBag::Texture, "welcome_sheet") != -1, !seen);
        // The menu's own sheet is there in both passes, which shows that a missing welcome sheet
        // is not just an empty bag.
        EXPECT_NE(village->GetAssetBag()->GetState(CAssetBag::Texture, CMainMenuScreen::GetMenuSheet()), -1);
        parent->KillScreen(village);
        RunSeconds(0.5f);
    }
}

// Each frame the village unloads the textures of its unload table that have finished loading and
// takes them off the table; one still on its way stays there until it has loaded.
TEST_F(VillageTest, EachFrameReleasesTheUnloadTablesTexturesOnceTheyHaveLoaded)
{
    Village* village = OpenVillage();
    CTextureManager& textures = *services.app.m_pTextureManager;
    CTexture* waiting = textures.GetTexture("update_required");
    CTexture* ready = textures.GetTexture("achievements_background");
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(ready, nullptr);
    // The states are set by hand, so no real loading is needed: LOADED still counts as on its way,
    // and only READY may be unloaded.
    waiting->m_loadState = TEXTURE_STATE_LOADED;
    ready->m_loadState = TEXTURE_STATE_READY;
    village->m_TexturesToUnload = {{"update_required", waiting}, {"achievements_background", ready}};
    const auto frameReleases = [&] {
        CRenderQueue::GetInstance()->Reset();
        Tick();
        std::vector<std::string> released;
        // Other commands may carry other payloads, so the name is read only after the type check
        // has passed. Names are copied out before the queue is reset, and unloads of unrelated
        // textures are ignored.
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            if (const auto* name = static_cast<const std::string*>(command.payload);
                command.type == TC_UNLOAD_TEXTURE && (*name == "update_required" || *name == "achievements_background"))
                released.push_back(*name);
        CRenderQueue::GetInstance()->Reset();
        return released;
    };

    EXPECT_EQ(frameReleases(), std::vector<std::string>{"achievements_background"});
    ASSERT_EQ(village->m_TexturesToUnload.size(), 1u);
    EXPECT_TRUE(village->m_TexturesToUnload.contains("update_required"));

    // The texture released in the frame before must not be released again, and the waiting one
    // stays put.
    EXPECT_EQ(frameReleases(), std::vector<std::string>{}) << "still loading";
    waiting->m_loadState = TEXTURE_STATE_READY;
    EXPECT_EQ(frameReleases(), std::vector<std::string>{"update_required"});
    EXPECT_TRUE(village->m_TexturesToUnload.empty());
}

// The sky's layers are culled beneath the top of the hill base's ground only while that ground,
// drawn over them, spans the whole view: else nothing of them may go, or the sky would show holes.
TEST_F(VillageTest, TheSkyIsCulledOnlyBeneathAGroundThatSpansTheView)
{
    Village* village = OpenVillage();
    CCompoundSprite& hillBase = *village->GetHillBase();
    CSprite* ground = nullptr;
    // The ground is taken to be the hill base's widest actor.
    for (uint32_t i = 0; i < hillBase.GetActorCount(); ++i)
        if (!ground || hillBase.GetActor(i)->GetScaledW() > ground->GetScaledW())
            ground = hillBase.GetActor(i);
    ASSERT_NE(ground, nullptr);
    const CollisionDetection::SRectBounds view = CRenderManager::ViewBounds();
    const float groundTop = hillBase.GetY() + ground->GetMinY();
    // The top must lie strictly inside the view, or the culled and unculled cases below would
    // expect the same value.
    ASSERT_GT(groundTop, view.minY);
    ASSERT_LT(groundTop, view.maxY) << "the shipped ground starts on the screen";

    const float x = hillBase.GetX();
    const struct
    {
        const char* name;
        // The shifted cases leave a gap of one point: the ground's left edge lands at view.minX +
        // 1, or its right edge at view.maxX - 1.
        float hillBaseX;
        bool visible;
        // The height from which the sky may be culled; view.maxY, the bottom of the view, means
        // that nothing is.
        float top;
    } cases[] = {
        {"as it stands", x, true, groundTop},
        {"short of the left edge", view.minX - ground->GetMinX() + 1.0f, true, view.maxY},
        {"short of the right edge", view.maxX - ground->GetMaxX() - 1.0f, true, view.maxY},
        {"hidden", x, false, view.maxY},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case sets both position and visibility, so nothing carries over from the case
        // before.
        hillBase.SetX(test.hillBaseX);
        ground->SetVisible(test.visible);
        EXPECT_FLOAT_EQ(village->GroundTop(view), test.top);
    }
    hillBase.SetX(x);
    ground->SetVisible(true);
}
