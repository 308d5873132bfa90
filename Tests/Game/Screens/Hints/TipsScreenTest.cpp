#include "Game/Screens/Hints/TipsScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <string>

namespace
{
constexpr uint32_t Bit(int32_t tip)
{
    return 1u << tip;
}

// The HUD and the tower column as the tips popup looks them up: by name, for where their tower
// controls stand.
class StandInHud : public CGameHudScreen_Base
{
public:
    // The base gets the HUD's own ScreenName, since the popup finds the screen by that name.
    explicit StandInHud(CVec2 towers) : CGameHudScreen_Base(ScreenName, nullptr), m_Towers(towers) {}
    void Init(const IScreenData*) override {}
    CVec2 GetTowerButtonPosition() const override { return m_Towers; }
    CVec2 GetAbilitiesButtonPosition() const override { return {}; }
    void RestoreLayout() override {}
    bool ProcessBuyButtonInput() override { return false; }
    void UpdateReadouts() override {}
    bool OpenPausePopup() override { return false; }
    void SetStartRoundWaiting(bool) override {}

private:
    CVec2 m_Towers;
};
class StandInColumn : public CTowerSelectionScreen_Base
{
public:
    explicit StandInColumn(CVec2 first)
        : CTowerSelectionScreen_Base("TowerSelectionScreen", nullptr), m_First(first)
    {
    }
    void Init(const IScreenData*) override {}
    void Uninit() override {}
    CVec2 GetFirstTowerButtonPosition() const override { return m_First; }
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}

private:
    CVec2 m_First;
};

class TipsScreenTest : public EndOfGameTest
{
protected:
    TipsScreenTest()
    {
        services.app.m_pEventManager = &p.events;
        parent->CopyPointers(services.app);
        hints.Init(&p.registry);
        // Every tip has the shipped texts; tip 3 a picture and the present its parcel.
        std::string tips;
        for (int32_t tip = 0; tip < CTipsScreen::TipCount; ++tip)
        {
            const std::string image = tip == 3 ? "tip_camo" : tip == 16 ? "present_parcel.json" : "";
            const std::string id = "LOC_TIP_" + std::to_string(tip);
            // A comma goes before each entry but the first. Tip 3 becomes ["tip_camo",
            // "LOC_TIP_3", "LOC_TIP_3_TITLE"], and the numbering keeps the position in the array
            // equal to the tip's number.
            tips += std::string(tip ? "," : "") + R"([")" + image + R"(", ")" + id + R"(", ")" + id +
                    R"(_TITLE"])";
        }
        p.t.folder.Write(TestFileIO::AssetFolder() + CHintsData::FileName,
                         R"({"Hints": [], "Tips": [)" + tips + R"(], "GameOver": []})");
        hints.Load();
        // The tower inside the present must start locked, or the test could not see it being
        // unlocked; its name is also what the analytics event is compared with.
        p.DefineTower(
            {.name = "VuduzuVod", .rankToUnlock = 16, .unlocksInGame = false, .hideWhenLocked = true});
    }
    ~TipsScreenTest() override { services.app.m_pEventManager = nullptr; }

    // Opens the popup for the given bits. The hints data must be set before Open, which starts the
    // popup. Passing false for untilStatic returns while the card is still opening, for tests that
    // tap too early.
    CTipsScreen* OpenTip(uint32_t flags, bool untilStatic = true)
    {
        STipsInfo info;
        info.Tip = flags;
        auto* tip = new CTipsScreen(&p.registry);
        tip->m_pHintsData = &hints;
        Open(tip, &info);
        if (untilStatic)
        {
            EXPECT_TRUE(RunUntil(*tip, CPopupScreenBase::POPUP_STATIC));
        }
        return tip;
    }
    // A tap, then a frame for the popup to hear it.
    void TapAndFrame()
    {
        Tap(CVec2(240.0f, 160.0f));
        Frame();
    }
    void Close(CTipsScreen* tip)
    {
        parent->KillScreen(tip);
        Frame();
    }

    CHintsData hints;
};
} // namespace

TEST_F(TipsScreenTest, TheTipIsTheLowestUnseenOneAskedFor)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t seen;
        int32_t tip;
    };
    // The lowest bit that is asked for and not seen wins: bits 3 and 11 with 3 seen leave 11. Tips
    // 11, 16 and 18 pass even when seen. Bit 20 is the first past the last tip and gives -1, the
    // same as no bits.
    const Case cases[] = {
        {"two unseen: the lower", Bit(3) | Bit(11), 0, 3},
        {"the lower seen: the higher", Bit(3) | Bit(11), Bit(3), 11},
        {"freeplay shows however often seen", Bit(11), Bit(11), 11},
        {"so does the present", Bit(16), Bit(16), 16},
        {"and the odyssey tip", Bit(18), Bit(18), 18},
        {"a seen tip shows nothing", Bit(5), Bit(5), -1},
        {"no flags", 0, 0, -1},
        {"beyond the twenty tips", 1u << 20, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTipsScreen::PickTip(c.flags, c.seen), c.tip);
    }

    // From here the seen bits come from the profile instead of an argument.
    p.Profile().TipsSeen = Bit(5);
    EXPECT_FALSE(CTipsScreen::ShouldShowTip(&p.registry, Bit(5)));
    EXPECT_TRUE(CTipsScreen::ShouldShowTip(&p.registry, Bit(5) | Bit(6)));
    EXPECT_FALSE(CTipsScreen::ShouldShowTip(&p.registry, 0));
    // With the mastery flag set, even tip 6, which is unseen, is held back.
    record.m_Mastery = true;
    EXPECT_FALSE(CTipsScreen::ShouldShowTip(&p.registry, Bit(6)));
}

TEST_F(TipsScreenTest, ATapOnceTheCardStandsRecordsTheTipExceptTheUnusedOne)
{
    struct Case
    {
        uint32_t flags;
        int32_t tip;
        uint32_t seenAfter;
    };
    // Tip 3 is recorded alone although 11 was asked for too, so 11 can still come later. Tip 17
    // closes like the others but leaves no bit behind. Tip 11 is recorded even though its bit does
    // not stop it from showing again.
    const Case cases[] = {{Bit(3) | Bit(11), 3, Bit(3)}, {Bit(17), 17, 0}, {Bit(11), 11, Bit(11)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tip);
        p.Profile().TipsSeen = 0;
        // Not waiting for the static state lets the first tap land while the card is still moving.
        CTipsScreen* tip = OpenTip(c.flags, false);
        ASSERT_EQ(tip->GetTip(), c.tip);
        EXPECT_EQ(tip->GetTipText()->GetText(), loc.GetText("LOC_TIP_" + std::to_string(c.tip)));
        EXPECT_EQ(tip->GetTitle()->GetText(), loc.GetText("LOC_TIP_" + std::to_string(c.tip) + "_TITLE"));
        TapAndFrame(); // still opening: nothing
        EXPECT_NE(tip->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        ASSERT_TRUE(RunUntil(*tip, CPopupScreenBase::POPUP_STATIC));
        CVec2 target;
        EXPECT_TRUE(tip->FindTouchTarget(CTipsScreen::TouchTargetName, target));
        TapAndFrame();
        EXPECT_EQ(tip->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        EXPECT_EQ(p.Profile().TipsSeen, c.seenAfter);
        // The touch target is offered while the card stands and is gone once it closes.
        EXPECT_FALSE(tip->FindTouchTarget(CTipsScreen::TouchTargetName, target));
        Close(tip);
    }
}

TEST_F(TipsScreenTest, PicturesAreSpritesOrLayouts)
{
    // The fixture's three kinds of picture: a sprite name gives a scaled sprite, a .json name a
    // compound sprite, and an empty name no image object at all.
    CTipsScreen* camo = OpenTip(Bit(3));
    EXPECT_NE(dynamic_cast<CSprite*>(camo->GetImage()), nullptr);
    EXPECT_EQ(camo->GetImage()->GetScale().x, 0.85f);
    Close(camo);
    CTipsScreen* present = OpenTip(Bit(16));
    EXPECT_NE(dynamic_cast<CCompoundSprite*>(present->GetImage()), nullptr);
    Close(present);
    CTipsScreen* none = OpenTip(Bit(13));
    EXPECT_EQ(none->GetImage(), nullptr);
}

TEST_F(TipsScreenTest, TheTowerTipPointsAtTheColumnTheHudOrTheCorner)
{
    struct Case
    {
        const char* name;
        CBaseScreen* panel;
        CVec2 arrow;
        CVec2 direction;
    };
    // 480 x 320, a phone too narrow for the column, no game: the play area is the screen.
    const Case cases[] = {
        {"the column's first tower", new StandInColumn(CVec2(500.0f, 90.0f)), CVec2(465.0f, 90.0f),
         CVec2(1.0f, 0.0f)},
        {"the HUD's towers button", new StandInHud(CVec2(30.0f, 290.0f)), CVec2(30.0f, 255.0f),
         CVec2(0.0f, 1.0f)},
        {"neither: the corner of the play area", nullptr, CVec2(30.0f, 250.0f), CVec2(0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.panel)
            manager->AddChildScreen(c.panel, nullptr, CBaseScreen::ADD_NO_AUTO_START, 0.0f);
        CTipsScreen* tip = OpenTip(Bit(CTipsScreen::TowerButtonTip));
        ASSERT_NE(tip->GetArrow(), nullptr);
        EXPECT_EQ(tip->GetArrowBase(), c.arrow);
        EXPECT_EQ(tip->GetArrowDirection(), c.direction);
        EXPECT_NE(tip->GetSpotlight(), nullptr);
        // The arrow bobs up to 20 points along its direction and back.
        float furthest = 0.0f;
        for (int frame = 0; frame < 96; ++frame)
        {
            Frame();
            const CVec2 at = tip->GetArrow()->GetXY();
            // The dot product with the direction measures how far the arrow has moved along its
            // own line; for the column, x = 485 gives 20. The 96 frames must be enough to take in
            // one full outward swing.
            furthest =
                std::max(furthest, (at.x - c.arrow.x) * c.direction.x + (at.y - c.arrow.y) * c.direction.y);
        }
        EXPECT_NEAR(furthest, 20.0f, 0.5f);
        Close(tip);
        if (c.panel)
            manager->KillScreen(c.panel);
        // The panel has to be gone before the next case, for the popup looks screens up by name
        // and the last case relies on finding neither.
        manager->DeleteStoppedScreens();
    }
}

TEST_F(TipsScreenTest, ThePresentUnlocksItsTowerAtTheFlashAndIgnoresTapsUntilItHasOpened)
{
    AnalyticsRecorder analytics;
    // Listening starts before the popup opens, so that an unlock sent too early would be counted
    // as well.
    ReceivedEvents<CTowerUnlockedEvent> unlocks(p.events);
    // The present is marked as seen beforehand, and still has to show.
    p.Profile().TipsSeen = Bit(16);
    CTipsScreen* tip = OpenTip(Bit(16));
    ASSERT_EQ(tip->GetTip(), CTipsScreen::PresentTip);
    EXPECT_EQ(tip->GetTowerType(), CTipsScreen::PresentTower);
    EXPECT_FALSE(p.Profile().IsTowerUnlocked(CTipsScreen::PresentTower));

    TapAndFrame();
    EXPECT_TRUE(tip->IsBusy());
    // One counter serves both loops: up to about 320 frames to the flash and 640 in all, so a
    // present that sticks fails the test instead of hanging it.
    int frames = 0;
    // The comparison relies on the stages being declared in the order they play.
    while (tip->GetPresentStage() < CTipsScreen::ePresentStage::Flash && frames++ < 320)
    {
        EXPECT_FALSE(p.Profile().IsTowerUnlocked(CTipsScreen::PresentTower));
        TapAndFrame(); // ignored while it opens
    }
    ASSERT_EQ(tip->GetPresentStage(), CTipsScreen::ePresentStage::Flash);
    EXPECT_TRUE(p.Profile().IsTowerUnlocked(CTipsScreen::PresentTower));
    // Exactly one event, although a tap was sent in every frame of the opening.
    ASSERT_EQ(unlocks.events.size(), 1u);
    EXPECT_EQ(unlocks.events[0].TowerType, CTipsScreen::PresentTower);
    EXPECT_EQ(unlocks.events[0].Level, 0);
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    EXPECT_EQ(analytics.queuedEvents[0].name, "OpenParcel");
    EXPECT_EQ(analytics.queuedEvents[0].parameters,
              (std::map<std::string, std::string>{{"Tower", "VuduzuVod"}}));
    // At the flash the card turns from the tip to the tower: the tip's text goes and the title
    // becomes the tower's name.
    EXPECT_FALSE(tip->GetTipText()->IsVisible());
    EXPECT_EQ(tip->GetTitle()->GetText(), p.towers.GetTowerName(CTipsScreen::PresentTower));

    while (tip->IsBusy() && frames++ < 640)
    {
        EXPECT_EQ(tip->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        TapAndFrame();
    }
    EXPECT_EQ(tip->GetPresentStage(), CTipsScreen::ePresentStage::Opened);
    EXPECT_TRUE(tip->GetDescription()->IsVisible());
    EXPECT_EQ(p.Profile().TipsSeen, Bit(16));
    // The first tap after the opening closes the card, and must not unlock the tower a second
    // time.
    TapAndFrame();
    EXPECT_EQ(tip->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    EXPECT_EQ(unlocks.events.size(), 1u);
}
