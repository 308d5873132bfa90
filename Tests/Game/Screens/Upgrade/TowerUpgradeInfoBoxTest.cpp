/*
 * Checks the text box that slides out beside an upgrade path: its timing, its reversal half way,
 * its text layout and its width on a phone. The box is driven by hand with fixed frames of a
 * hundredth of a second, and the tests measure how long it takes to reach each state. It goes from
 * hidden through sliding out, out and sliding back to hidden again, and Show and Hide start the
 * two slides.
 */
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"

#include "BaseApplication/GameTime.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr float Frame = 1.0f / 100.0f;

// A path box of the shipped layout on a 480 × 320 phone, mirrored as on a panel at the right edge.
class TowerUpgradeInfoBoxTest : public testing::Test
{
protected:
    TowerUpgradeInfoBoxTest()
    {
        // The copy comes first, so that the font manager and texts set after it are the ones that
        // stay.
        pointers.CopyPointers(ui.services.app);
        pointers.m_pFontManager = &ui.fonts;
        pointers.m_pLoc = &ui.loc;
        // The box gets the addresses of the two flags, which are declared before it and so outlive
        // it.
        box = std::make_unique<CTowerUpgradeInfoBox>(&pointers, &mirror, &narrow, -1.0f, 0.0f, 100.0f);
        box->SetTextOffset(8.0f, 8.0f);
        box->SetText("Split Pins");
    }
    // Steps whole frames; returns the seconds until the state first equals the wanted one.
    float StepUntil(int32_t state, float limit)
    {
        float elapsed = 0.0f;
        // If the state never comes, the loop ends at the limit and returns about that value, which
        // fails the caller's timing check.
        while (box->GetState() != state && elapsed < limit)
        {
            GameTime time;
            time.deltaSeconds = Frame;
            box->Process(time);
            elapsed += Frame;
        }
        return elapsed;
    }
    // Relies on -1 being no state of the box, so that only the time limit ends the loop.
    void Step(float seconds) { StepUntil(-1, seconds); }

    ShippedUi ui;
    IBasePointers pointers;
    bool mirror = true;
    bool narrow = false;
    std::unique_ptr<CTowerUpgradeInfoBox> box;
};

TEST_F(TowerUpgradeInfoBoxTest, AShownBoxSlidesOutStaysAndSlidesBack)
{
    box->Show(2.0f);
    EXPECT_EQ(box->GetState(), CTowerUpgradeInfoBox::SlidingOut);
    // A slide takes 0.25 s. Time is counted in whole frames, so one and a half frames of error are
    // allowed.
    EXPECT_NEAR(StepUntil(CTowerUpgradeInfoBox::Out, 5.0f), 0.25f, 1.5f * Frame);
    EXPECT_NEAR(box->GetSlideOffset(), box->GetWidth(), 0.01f);
    // The 2 s given to Show count from the box's arrival and do not include the slide.
    EXPECT_NEAR(StepUntil(CTowerUpgradeInfoBox::SlidingBack, 5.0f), 2.0f, 1.5f * Frame);
    EXPECT_NEAR(StepUntil(CTowerUpgradeInfoBox::Hidden, 5.0f), 0.25f, 1.5f * Frame);
    EXPECT_EQ(box->GetSlideOffset(), 0.0f);
}

TEST_F(TowerUpgradeInfoBoxTest, WithoutALimitTheBoxStaysUntilHidden)
{
    box->Show(CTowerUpgradeInfoBox::NoLimit);
    Step(10.0f);
    EXPECT_EQ(box->GetState(), CTowerUpgradeInfoBox::Out);
    box->Hide();
    EXPECT_NEAR(StepUntil(CTowerUpgradeInfoBox::Hidden, 5.0f), 0.25f, 1.5f * Frame);
}

TEST_F(TowerUpgradeInfoBoxTest, ATurnedSlideGoesBackFromWhereItIs)
{
    box->Show(CTowerUpgradeInfoBox::NoLimit);
    Step(0.125f);
    EXPECT_NEAR(box->GetSlideOffset(), 0.5f * box->GetWidth(), 0.05f * box->GetWidth());
    box->Hide();
    EXPECT_EQ(box->GetState(), CTowerUpgradeInfoBox::SlidingBack);
    // Half way out after 0.125 s, the box needs only the same 0.125 s to get back and not a full
    // slide.
    EXPECT_NEAR(StepUntil(CTowerUpgradeInfoBox::Hidden, 5.0f), 0.125f, 1.5f * Frame);
}

TEST_F(TowerUpgradeInfoBoxTest, TheSameTextAgainChangesNothing)
{
    const uint32_t layouts = box->GetLayoutCount();
    box->SetText("Split Pins");
    EXPECT_EQ(box->GetLayoutCount(), layouts);
    box->SetTextId("LOC_UPGRADE_A1_ZodaZuzeve");
    EXPECT_EQ(box->GetText(), "Split Pins");
    // Setting a text by its id lays the box out once even though the words are the same. Repeating
    // the id does not.
    EXPECT_EQ(box->GetLayoutCount(), layouts + 1);
    box->SetTextId("LOC_UPGRADE_A1_ZodaZuzeve");
    EXPECT_EQ(box->GetLayoutCount(), layouts + 1);
}

TEST_F(TowerUpgradeInfoBoxTest, APhoneBoxWidensItsTextAndGivesUpAfterFiveTries)
{
    // A word that fits keeps the first width: twice the room the text may take.
    box->SetText("Pins");
    const float firstWrap = box->GetWrapWidth();
    ASSERT_GT(firstWrap, 0.0f);
    std::string endless;
    for (int word = 0; word < 400; ++word)
        endless += "pin ";
    box->SetText(endless);
    // The first try uses the first width and each of the other four widens it once, so the factor
    // is applied four times.
    EXPECT_FLOAT_EQ(box->GetWrapWidth(), firstWrap * std::pow(CTowerUpgradeInfoBox::WidenFactor, 4.0f));
    // Mirrored: the text keeps the left margin.
    EXPECT_EQ(box->GetTextObject()->GetX(), 8.0f);
}
} // namespace
