/*
 * Opens a small model popup on a test UI, drives it frame by frame and checks the paging, the
 * arrows and the closing that it gets from its base class. The fixture lends the popup its
 * services, starts it and runs it until it stands still. The tests then press buttons and compare
 * scroll position, alpha and state. Each page reports its destruction through file-level
 * variables, so the tests can also check that Uninit empties the scroller page by page.
 */
#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float PopupFrame = 1.0f / 60.0f;
// The scroller's item count as each page goes: removed one by one from the front it falls 3, 2, 1.
CDynamicScroller* testedPageScroller = nullptr;
// Open clears this, so a test reads only the entries of its own popup.
std::vector<int32_t> itemsWhenPageDestroyed;

// The model subclass: arrows when there is more than one page, then a screen-wide scroller of
// pages in the main layer.
class PagesPopup : public CBaseUnlockPopup
{
public:
    explicit PagesPopup(int32_t pages) : CBaseUnlockPopup("PagesPopup", nullptr), m_Pages(pages) {}

    void Init(const IScreenData* data) override
    {
        CBaseUnlockPopup::Init(data);
        // With a single page no arrows are made, and the arrow getters then return null.
        if (m_Pages > 1)
            CreatePageArrows();
        CreateTitle("Unlocked");
        CDynamicScroller* scroller = CreatePageScroller();
        testedPageScroller = scroller;
        for (int32_t i = 0; i < m_Pages; ++i)
        {
            auto* page = new CSprite(
                m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_button_wide"), false, 0.0f, 0.0f);
            // The callback reads the scroller through the file-level pointer, so the scroller must
            // still be alive whenever a page is destroyed.
            page->SetDestroyCallback(
                [](CBasePositionableObject*)
                { itemsWhenPageDestroyed.push_back(testedPageScroller->GetItemCount()); });
            scroller->AddItem(new CObjectScrollerItem(page));
        }
        scroller->SetScrollPosition(0.0f);
    }
    // Skips touch handling and calls the popup's button handler directly.
    void Press(CSpriteButton* button)
    {
        SButtonCB callback;
        ButtonPressed(button, callback);
    }

private:
    int32_t m_Pages;
};

class BaseUnlockPopupTest : public testing::Test
{
protected:
    // Runs after the test's local popup is gone, so the static count does not carry over into the
    // next test.
    ~BaseUnlockPopupTest() override { CPopupScreenBase::ResetOpenPopupCount(); }

    void Open(PagesPopup& popup)
    {
        CPopupScreenBase::ResetOpenPopupCount();
        itemsWhenPageDestroyed.clear();
        // Init already builds sprites through these pointers, so all of them are set before it is
        // called.
        popup.CopyPointers(ui.services.app);
        popup.m_pTransitions = &ui.transitions;
        popup.m_pFontManager = &ui.fonts;
        popup.m_pLoc = &ui.loc;
        popup.m_pInput = &input;
        popup.Init(nullptr);
        popup.Start();
        // The limit of 240 frames, four seconds, makes a popup that never settles fail the
        // assertion below instead of looping forever.
        for (int frame = 0; frame < 240 && popup.GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++frame)
            Run(popup, PopupFrame);
        ASSERT_EQ(popup.GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    }
    void Run(PagesPopup& popup, float seconds)
    {
        // The half-frame margin keeps float rounding from adding a frame: 0.15 seconds gives nine
        // frames, and PopupFrame gives exactly one.
        for (float t = 0.0f; t < seconds - PopupFrame / 2.0f; t += PopupFrame)
        {
            ui.transitions.Process(PopupFrame);
            GameTime time;
            time.deltaSeconds = PopupFrame;
            popup.Process(time);
            popup.ProcessInput(time);
        }
    }
    static void Tap(CSpriteButton& button)
    {
        const CVec3 at = button.GetWorldPosition();
        button.TouchBegan(0, {at.x, at.y});
        // The button processes the press before the release arrives, so the two are seen as
        // separate steps.
        button.ProcessInput();
        button.TouchEnded(0, {at.x, at.y});
    }

    // The popup borrows pointers to these members; being a local of the test body, it is destroyed
    // before them.
    ShippedUi ui;
    CInput input;
};
} // namespace

TEST_F(BaseUnlockPopupTest, OnePageHasNoArrowsAndTheBackButtonCloses)
{
    PagesPopup popup(1);
    Open(popup);
    EXPECT_EQ(popup.GetPrevButton(), nullptr);
    EXPECT_EQ(popup.GetNextButton(), nullptr);
    ASSERT_NE(popup.GetCloseButton(), nullptr);
    EXPECT_EQ(popup.GetCloseButton()->GetName(), "Close");
    EXPECT_EQ(popup.GetContentLayer()->GetXY(), CVec2(0.0f, -80.0f));
    EXPECT_TRUE(popup.GetFlags() & CBaseScreen::FLAG_HOLD_INPUT);

    int hidden = 0;
    popup.HideAllButtons([&hidden](int32_t) { ++hidden; });
    Run(popup, 1.0f);
    ASSERT_EQ(hidden, 1);
    popup.BackButtonPressed(); // the buttons are hidden: nothing
    EXPECT_NE(popup.GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    popup.ShowAllButtons();
    Run(popup, 1.0f);
    popup.BackButtonPressed();
    EXPECT_EQ(popup.GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    popup.Uninit();
    // The page goes while its item still counts, so the record is 1 and not 0.
    EXPECT_EQ(itemsWhenPageDestroyed, std::vector<int32_t>{1});
}

TEST_F(BaseUnlockPopupTest, ArrowsStepOnePageAtATimeAndDimAtTheEnds)
{
    PagesPopup popup(3);
    Open(popup);
    CDynamicScroller& pages = *popup.GetPageScroller();
    CSpriteButton& prev = *popup.GetPrevButton();
    CSpriteButton& next = *popup.GetNextButton();
    EXPECT_EQ(prev.GetXY(), CVec2(-200.0f, 0.0f));
    EXPECT_EQ(next.GetXY(), CVec2(200.0f, 0.0f));
    EXPECT_EQ(next.GetScale().x, -1.0f);
    EXPECT_EQ(prev.GetHitAreaScale(), CVec2(1.5f, 1.5f));

    // The row without an arrow checks the opening state; the repeated Next and Prev rows tap an
    // arrow that is already at its end.
    const struct
    {
        const char* arrow;
        int32_t page;
        bool prevAtEnd, nextAtEnd;
    } steps[] = {
        {nullptr, 0, true, false}, {"Next", 1, false, false}, {"Next", 2, false, true},
        {"Next", 2, false, true},  {"Prev", 1, false, false}, {"Prev", 0, true, false},
        {"Prev", 0, true, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(testing::Message() << (s.arrow ? s.arrow : "start") << " to page " << s.page);
        if (s.arrow)
        {
            CSpriteButton& arrow = std::string(s.arrow) == "Next" ? next : prev;
            Tap(arrow);
            // One frame leaves the step unfinished, so the next tap falls in the middle of it. If
            // that tap counted, the first Next row would end on page 2 instead of 1.
            Run(popup, PopupFrame);
            Tap(arrow); // a second press while the step runs is ignored
            Run(popup, 1.0f);
        }
        EXPECT_FALSE(popup.IsPaging());
        EXPECT_EQ(pages.GetCentredIndex(), s.page);
        // The position is minus the page index, so page 2 rests at -2.
        EXPECT_NEAR(pages.GetScrollPosition(), -static_cast<float>(s.page), 0.01f);
        EXPECT_NEAR(prev.GetAlpha(AllCorners), s.prevAtEnd ? 125.0f / 255.0f : 1.0f, 0.01f);
        EXPECT_NEAR(next.GetAlpha(AllCorners), s.nextAtEnd ? 125.0f / 255.0f : 1.0f, 0.01f);
        EXPECT_EQ(prev.IsDisabled(), s.prevAtEnd);
        EXPECT_EQ(next.IsDisabled(), s.nextAtEnd);
    }

    // The table ends on page 0, so this press aims at page 1.
    popup.Press(&next);
    EXPECT_TRUE(popup.IsPaging());
    EXPECT_EQ(popup.GetTargetPage(), 1);
    Run(popup, 0.15f);
    EXPECT_GT(pages.GetScrollPosition(), -1.0f);
    EXPECT_LT(pages.GetScrollPosition(), 0.0f) << "on its way, not there at once";
    Run(popup, 1.0f);

    popup.Uninit();
    EXPECT_EQ(itemsWhenPageDestroyed, (std::vector<int32_t>{3, 2, 1}))
        << "every page removed before the layers go";
}
