#include "Game/Screens/Popups/PopupScreenBase.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The popup of the three objects placed at (0, 100), (-50, 0) and (50, 0), in that order.
struct ThreeStaggeredObjects
{
    CBasePositionableObject* low = new CBasePositionableObject();
    CBasePositionableObject* left = new CBasePositionableObject();
    CBasePositionableObject* right = new CBasePositionableObject();

    void Build(TestPopup& popup)
    {
        low->SetXY(0.0f, 100.0f);
        left->SetXY(-50.0f, 0.0f);
        right->SetXY(50.0f, 0.0f);
        for (CBasePositionableObject* object : {low, left, right})
            popup.AddObject(object, nullptr, true, 1);
    }
};

// A popup with a title and its close button, as most popups are.
void BuildTitleAndClose(TestPopup& popup)
{
    popup.CreateTitle("Notice");
    popup.CreateCloseButton("");
}

uint8_t PopupDimAlpha(const CPopupScreenBase& popup)
{
    return popup.GetDimQuad(0)->GetColour(CColouredQuad::AllCorners).a;
}
} // namespace

// Objects open from the top left, each waiting 0.35 / 3 s longer than the one before, and close
// in the mirrored order; the parent hears once that the popup closed.
TEST_F(PopupTest, ObjectsGrowInFromTheTopLeftAndShrinkAwayInTheMirroredOrder)
{
    ThreeStaggeredObjects objects;
    TestPopup* popup = Open(new TestPopup([&](TestPopup& p) { objects.Build(p); }), nullptr);
    const std::vector<CBasePositionableObject*> sorted = popup->GetAnimationGroups()[1].objects;
    ASSERT_EQ(sorted, (std::vector{objects.left, objects.right, objects.low}));
    EXPECT_EQ(objects.low->GetScale().x, 0.0f);

    // The seconds after which each object first moved, as its transition counts them: the
    // opening's transitions wait paused through the popup's first frame, the closing's run at once.
    auto firstMoves = [&](int pausedFrames, auto moved)
    {
        std::vector<float> at(3, -1.0f);
        for (int frame = 1; frame < 200; ++frame)
        {
            Frame();
            for (size_t j = 0; j < 3; ++j)
                if (at[j] < 0.0f && moved(*sorted[j]))
                    at[j] = static_cast<float>(frame - pausedFrames) * Step;
        }
        return at;
    };
    const std::vector<float> grew =
        firstMoves(1, [](const CBasePositionableObject& o) { return o.GetScale().x > 0.0f; });
    const float waits[] = {0.0f, 0.35f / 3.0f, 0.7f / 3.0f};
    for (size_t j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        EXPECT_GT(grew[j], waits[j] - 1e-5f);
        EXPECT_LE(grew[j], waits[j] + Step + 1e-5f);
        EXPECT_FLOAT_EQ(sorted[j]->GetScale().x, 1.0f);
    }
    ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);

    popup->ClosePopup();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    const std::vector<float> shrank =
        firstMoves(0, [](const CBasePositionableObject& o) { return o.GetScale().x < 1.0f; });
    // Mirrored: the low object, shown last, goes first.
    for (size_t j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        EXPECT_GT(shrank[j], waits[2 - j] - 1e-5f);
        EXPECT_LE(shrank[j], waits[2 - j] + Step + 1e-5f);
        EXPECT_FALSE(sorted[j]->IsVisible());
    }
    EXPECT_TRUE(IsDead(*popup));
    EXPECT_EQ(parent->closed, (std::vector<std::pair<std::string, bool>>{{"TestPopup", false}}));
}

// The first popup dims to 220 and holds its title back 0.5 s; one opened over it adds no
// dimming, shows its title at once and gets the back arrow. Closing the upper one brings the
// count back to 1; closing during the opening only logs.
TEST_F(PopupTest, APopupOverAnotherNeitherDimsNorWaitsAndGetsTheBackArrow)
{
    TestPopup* first = Open(new TestPopup(BuildTitleAndClose), nullptr);
    ASSERT_TRUE(RunUntil(*first, CPopupScreenBase::POPUP_STATIC));
    TestPopup* second = Open(new TestPopup(BuildTitleAndClose), nullptr, first);
    EXPECT_EQ(CPopupScreenBase::GetOpenPopupCount(), 2);

    second->ClosePopup();
    EXPECT_TRUE(log.Contains(
        "CPopupScreenBase::ClosePopup() : Trying to close popup thats not static : TestPopup!!!!"));
    EXPECT_EQ(second->GetPopupState(), CPopupScreenBase::POPUP_OPENING);
    ASSERT_TRUE(RunUntil(*second, CPopupScreenBase::POPUP_STATIC));

    CTextureManager& textures = *services.app.m_pTextureManager;
    const struct
    {
        const char* name;
        TestPopup* popup;
        float dim;
        float titleDelay;
        const char* closeFrame;
    } cases[] = {
        {"first", first, 220.0f, 0.5f, "newshared_close"},
        {"second", second, 0.0f, 0.0f, "newshared_back"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.popup->GetDimAlpha(), c.dim);
        EXPECT_EQ(PopupDimAlpha(*c.popup), static_cast<uint8_t>(c.dim));
        EXPECT_EQ(c.popup->GetTitle()->GetShowDelay(), c.titleDelay);
        EXPECT_EQ(c.popup->GetCloseButton()->GetSpriteInfo(),
                  textures.GetSpriteInfoPtr("newshared", c.closeFrame));
        EXPECT_EQ(c.popup->GetCloseButton()->GetName(), "Close");
    }

    second->ClosePopup();
    EXPECT_EQ(CPopupScreenBase::GetOpenPopupCount(), 1);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(IsDead(*second));
    EXPECT_FALSE(IsDead(*first));
    EXPECT_EQ(first->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_TRUE(CPopupScreenBase::IsAnyPopupOpen());

    // A new full screen forgets the popups: the next one dims as the first did.
    CPopupScreenBase::ResetOpenPopupCount();
    TestPopup* third = Open(new TestPopup(BuildTitleAndClose), nullptr, first);
    EXPECT_EQ(third->GetDimAlpha(), 220.0f);
}

// The parent hears true when the popup was hidden and false when it was closed, once; a popup
// told not to notify says nothing.
TEST_F(PopupTest, TheParentHearsWhetherThePopupWasHiddenOrClosed)
{
    const struct
    {
        const char* name;
        bool hide;
        bool notify;
        std::vector<std::pair<std::string, bool>> heard;
    } cases[] = {
        {"closed", false, true, {{"TestPopup", false}}},
        {"hidden", true, true, {{"TestPopup", true}}},
        {"quiet", false, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        parent->closed.clear();
        TestPopup* popup = Open(new TestPopup(BuildTitleAndClose), nullptr);
        popup->m_bNotifyParent = c.notify;
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        c.hide ? popup->HidePopup() : popup->ClosePopup();
        EXPECT_EQ(CPopupScreenBase::GetOpenPopupCount(), 0);
        // The dimming stays 0.35 s, then fades for 0.25 s.
        for (int i = 0; i < 22; ++i)
            Frame();
        EXPECT_EQ(PopupDimAlpha(*popup), 220);
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_CLOSED));
        EXPECT_GE(popup->GetStateTime(), 0.0f);
        EXPECT_TRUE(IsDead(*popup));
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(parent->closed, c.heard);
    }
}

// A finger already down when a popup opens: an ordinary popup drops it when it settles, one
// that lets the game keep its touches (the hint plank) leaves it down through settling and going.
TEST_F(PopupTest, OnlyAPopupThatKeepsTheInputLeavesAHeldTouchDown)
{
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "keeps" : "drops");
        input.TouchBegan(0, 7, 0, 100.0f, 100.0f, 1.0f);
        TestPopup* popup = Open(new TestPopup(
                                    [keep](TestPopup& p)
                                    {
                                        BuildTitleAndClose(p);
                                        p.m_bKeepInput = keep;
                                    }),
                                nullptr);
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        EXPECT_EQ(input.TouchHasFlags(0, TOUCH_DOWN), keep);

        if (!keep)
            input.TouchBegan(0, 7, 0, 100.0f, 100.0f, 1.0f);
        Frame();
        popup->ClosePopup();
        for (int i = 0; i < 64 && !IsDead(*popup); ++i)
            Frame();
        ASSERT_TRUE(IsDead(*popup));
        // As the tree removes it once its sheets may go.
        parent->RemoveChildScreen(popup);
        popup->DestroyScreenTree();
        EXPECT_EQ(input.TouchHasFlags(0, TOUCH_DOWN), keep);
        input.Reset();
    }
}

// Hiding the buttons shrinks every animated object away and calls back once with 1; showing them
// grows them in again. The dimming never drops meanwhile.
TEST_F(PopupTest, HidingTheButtonsKeepsTheDimmingAndCallsBackOnce)
{
    CMainButton* button = nullptr;
    TestPopup* popup =
        Open(new TestPopup(
                 [&](TestPopup& p)
                 {
                     BuildTitleAndClose(p);
                     button = p.AddAnimatedButton("Go", "newshared_button_wide", "", "Go", 0.0f, 0.0f);
                 }),
             nullptr);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    std::vector<int32_t> calls;
    popup->HideAllButtons([&](int32_t value) { calls.push_back(value); });
    EXPECT_TRUE(popup->AreButtonsHidden());
    for (int i = 0; i < 120 && calls.empty(); ++i)
    {
        Frame();
        ASSERT_EQ(PopupDimAlpha(*popup), 220) << i;
    }
    EXPECT_EQ(calls, std::vector<int32_t>{1});
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_FALSE(button->IsVisible());

    popup->ShowAllButtons();
    EXPECT_FALSE(popup->AreButtonsHidden());
    for (int i = 0; i < 120 && popup->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
    {
        Frame();
        ASSERT_EQ(PopupDimAlpha(*popup), 220) << i;
    }
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_FLOAT_EQ(button->GetScale().x, 1.0f);
    EXPECT_EQ(calls.size(), 1u);

    popup->ShowAllButtons();
    popup->ShowAllButtons();
    EXPECT_TRUE(
        log.Contains("CPopupScreenBase::ShowAllButtons() : Pop up TestPopup already trying to show!!!!"));
}

// A close-on-touch popup closes on a touch anywhere once it stands still, but not while it opens.
TEST_F(PopupTest, ACloseOnTouchPopupClosesOnATapOnceStatic)
{
    struct TouchPopup : TestPopup
    {
        TouchPopup() : TestPopup(BuildTitleAndClose) { m_bCloseOnTouch = true; }
    };
    TouchPopup* popup = Open(new TouchPopup(), nullptr);
    Tap(CVec2(400.0f, 300.0f));
    Frame();
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    Tap(CVec2(400.0f, 300.0f));
    Frame();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

// An empty popup stands still in its first frame while its dimming still fades in: every frame
// of the fade darkens it further, up to 220. A corner sprite made while it stands shows in the
// next frame, and both fade out on closing.
TEST_F(PopupTest, AStandingPopupFollowsItsFadeAndColoursANewCornerSprite)
{
    TestPopup* popup = Open(new TestPopup(nullptr), nullptr);
    Frame();
    ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    uint8_t previous = PopupDimAlpha(*popup);
    int darker = 0;
    for (int i = 0; i < 32; ++i)
    {
        Frame();
        ASSERT_GE(PopupDimAlpha(*popup), previous) << i;
        darker += PopupDimAlpha(*popup) > previous ? 1 : 0;
        previous = PopupDimAlpha(*popup);
    }
    EXPECT_GE(darker, 10);
    EXPECT_EQ(previous, 220);

    CSprite* corner = popup->SetBackgroundCornerSprite("newshared", "newshared_vines", 0, 1, 1, 0);
    ASSERT_NE(corner, nullptr);
    EXPECT_FLOAT_EQ(corner->GetAlpha(0), 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(corner->GetAlpha(0), 1.0f);
    EXPECT_EQ(PopupDimAlpha(*popup), 220);

    // Closing after standing still fades both out.
    popup->ClosePopup();
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_CLOSED));
    EXPECT_EQ(PopupDimAlpha(*popup), 0);
    EXPECT_FLOAT_EQ(corner->GetAlpha(0), 0.0f);
}
