#include "Game/Screens/TrackSelect/StatsPanel.h"

#include "Game/Screens/TrackSelect/TrackUnlockRules.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/ContentUiServices.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// The track selection screen's side of the panel: counts it hands out and jumps it was asked for.
struct TestOwner : IStatsPanelOwner
{
    // The index is not checked, so it must lie between 0 and Packs - 1.
    const SDifficultyCounters& GetDifficultyCounters(int32_t difficulty) const override
    {
        return counters[difficulty];
    }
    void JumpToDifficulty(int32_t difficulty) override { jumps.push_back(difficulty); }

    // Value-initialised to zero; only pack 0 is filled in, which is why pack 4 reads "0/0".
    std::array<SDifficultyCounters, CStatsPanel::Packs> counters{};
    std::vector<int32_t> jumps;
};

// The panel over the shipped sheets, fonts and English texts on a 480 × 320 phone.
struct StatsPanelTest : testing::Test, ContentUiServices
{
    StatsPanelTest()
    {
        owner.counters[0] = {.tracks = 2, .beaten = 2, .impoppable = 1, .gold = 2, .silver = 1, .bronze = 2};
        panel.Build(fonts.GetFont("oetztype_24"), fonts.GetFont("oetztype_24_black_stroke"),
                    {CRGBA(110, 200, 80, 255), CRGBA(250, 200, 60, 255)});
        panel.SetCategoryPercentages({60, 0, 0, 0, 0});
        panel.Refresh(false);
    }
    // Calls the panel's handler directly, past the button's own disabled state, so the panel
    // itself has to ignore a press that does not count.
    void Press(CBaseButton* button)
    {
        SButtonCB callback;
        panel.ButtonPressed(button, callback);
    }

    // Declared before the panel, which is given its address.
    TestOwner owner;
    CStatsPanel panel{&services.app, &owner};
};
} // namespace

TEST_F(StatsPanelTest, ShowsEachPacksCompletionAndMedalCounts)
{
    EXPECT_EQ(panel.GetPackLabel(0)->GetText(), "Beginner (60%)");
    EXPECT_EQ(panel.GetImpoppableText(0)->GetText(), "1/2");
    EXPECT_EQ(panel.GetImpoppableText(4)->GetText(), "0/0"); // a pack without maps
    EXPECT_FALSE(panel.IsCountsPageShown());
    Press(panel.GetPageButtons()[1]);
    EXPECT_TRUE(panel.IsCountsPageShown());
    EXPECT_FALSE(panel.GetPackLabel(0)->IsVisible());
    Press(panel.GetPageButtons()[0]);
    EXPECT_FALSE(panel.IsCountsPageShown());
    EXPECT_TRUE(panel.GetPackLabel(0)->IsVisible());
}

TEST_F(StatsPanelTest, TheTabSlidesTheDrawerAndASecondPressReversesFromWhereItIs)
{
    EXPECT_FLOAT_EQ(panel.GetRootX(), CStatsPanel::ClosedX);
    Press(panel.GetTab());
    EXPECT_TRUE(panel.IsOpen());
    // The slide covers 4 units a second, so 0.1 s reaches 0.4.
    panel.Process(0.1f);
    EXPECT_NEAR(panel.GetSlide(), 0.4f, 1e-5f);
    Press(panel.GetTab());
    EXPECT_FALSE(panel.IsOpen());
    // Going back, 0.05 s takes off 0.2 and leaves 0.2.
    panel.Process(0.05f);
    EXPECT_NEAR(panel.GetSlide(), 0.2f, 1e-5f); // back from 0.4, not from the open end
    // Far longer than the way left, so this checks that the slide stops at 0.
    panel.Process(1.0f);
    EXPECT_FLOAT_EQ(panel.GetSlide(), 0.0f);
    EXPECT_FLOAT_EQ(panel.GetRootX(), CStatsPanel::ClosedX);

    Press(panel.GetTab());
    panel.Process(0.25f);
    EXPECT_FLOAT_EQ(panel.GetSlide(), 1.0f); // a full slide takes a quarter of a second
    EXPECT_FLOAT_EQ(panel.GetRootX(), 0.0f);
}

TEST_F(StatsPanelTest, PackJumpsWorkOnlyWhileThePanelIsOpen)
{
    for (int32_t pack = 0; pack < CStatsPanel::Packs; ++pack)
        EXPECT_TRUE(panel.GetPackJumpButton(pack)->IsDisabled());
    // Pressed although disabled: no jump may reach the owner.
    Press(panel.GetPackJumpButton(2));
    EXPECT_TRUE(owner.jumps.empty());

    Press(panel.GetTab());
    EXPECT_FALSE(panel.GetPackJumpButton(2)->IsDisabled());
    Press(panel.GetPackJumpButton(2));
    EXPECT_EQ(owner.jumps, std::vector<int32_t>{2});

    panel.Close();
    // Close takes effect at once, with no Process step between, and the jump list stays as it was.
    EXPECT_TRUE(panel.GetPackJumpButton(2)->IsDisabled());
    Press(panel.GetPackJumpButton(2));
    EXPECT_EQ(owner.jumps, std::vector<int32_t>{2});
}
