/*
 * Steps a five-letter title at a fixed frame length and compares the scale of its letters with the
 * times of its wave, pop-in and hide. Each test starts from the shown, resting title the fixture
 * makes, then mixes requests to see which are taken, dropped or restarted. The letters carry the
 * animation, so the title's own state is read from them as a group, and new text replaces them.
 */
#include "Game/Objects/UI/BuildingName.h"

#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float TitleFrame = 0.0125f; // 80 frames a second: the wave's times fall on frames

class BuildingNameTest : public testing::Test
{
protected:
    BuildingNameTest() { title.SetText("HELLO"); }

    void Run(float seconds)
    {
        // Half a frame is taken off the limit so that rounding in the sum cannot add a step: 0.05
        // s stops below 0.04375 and gives four frames.
        for (float t = 0.0f; t < seconds - TitleFrame / 2.0f; t += TitleFrame)
            ui.Step(title, TitleFrame);
    }
    float Scale(size_t letter) const { return title.GetLetters()[letter]->GetScale().x; }
    std::vector<float> Scales() const
    {
        std::vector<float> scales;
        for (size_t i = 0; i < title.GetLetterCount(); ++i)
            scales.push_back(Scale(i));
        return scales;
    }

    // Declared before the title, which is built from its font and transitions and must be
    // destroyed first.
    ShippedUi ui;
    CBuildingName title{ui.Font(), &ui.transitions, 0.0f};
};
} // namespace

TEST_F(BuildingNameTest, TheWaveSwellsEachLetterInTurnAndRepeatsEveryPeriod)
{
    ASSERT_EQ(title.GetLetterCount(), 5u);
    EXPECT_FLOAT_EQ(CBuildingName::WavePeriod(5), 1.125f);
    title.PlayWave();
    // A swell peaks 0.1125 s after it starts and is over at 0.225 s. At 1.2375 s letter 0 peaks
    // for the second time, while letter 4, 0.4 s behind, is still at rest.
    const struct
    {
        float at;
        size_t letter;
        float scale;
    } samples[] = {
        {0.1125f, 0, 1.3f},          {0.225f, 0, 1.0f},  {0.5125f, 4, 1.3f}, // the last swells 0.4 s later
        {0.1125f + 1.125f, 0, 1.3f}, {0.7f, 0, 1.0f},    {0.5125f + 1.125f, 4, 1.3f},
        {0.1125f + 2.25f, 0, 1.3f},  {1.2375f, 4, 1.0f},
    };
    for (int frame = 1; frame <= 200; ++frame)
    {
        ui.Step(title, TitleFrame);
        const float elapsed = static_cast<float>(frame) * TitleFrame;
        for (const auto& s : samples)
            if (std::abs(s.at - elapsed) < TitleFrame / 2.0f)
            {
                SCOPED_TRACE(testing::Message() << "letter " << s.letter << " at " << s.at);
                EXPECT_NEAR(Scale(s.letter), s.scale, 0.01f);
            }
        // Frame 30 is 0.375 s in. A restart here would move letter 4's first peak from 0.5125 s to
        // 0.8875 s and fail the later samples.
        if (frame == 30)
        {
            title.PlayWave(); // running: not restarted
            EXPECT_TRUE(title.IsWaving());
        }
    }

    title.StopWave();
    const std::vector<float> kept = Scales();
    Run(0.2f);
    EXPECT_EQ(Scales(), kept) << "the letters keep the scale they had";
    EXPECT_FALSE(title.IsWaving());
}

TEST_F(BuildingNameTest, ShowAndHideMoveEveryLetterThroughItsStates)
{
    title.HideImmediately();
    EXPECT_TRUE(title.IsFullyHidden());
    title.PlayWave();
    title.Hide(); // nothing visible: nothing changes, not even the wave
    EXPECT_TRUE(title.IsWaving());

    title.SetShowDelay(0.5f);
    title.Show();
    EXPECT_FALSE(title.IsWaving());
    // 39 frames, one short of the 0.5 s delay; the title already counts as visible although its
    // letters have no size.
    Run(0.4875f);
    EXPECT_EQ(Scales(), std::vector<float>(5, 0.0f)) << "waiting out the show delay at scale 0";
    EXPECT_TRUE(title.IsVisible());
    Run(0.5f);
    EXPECT_TRUE(title.IsFullyShown());
    EXPECT_EQ(Scales(), std::vector<float>(5, 1.0f));

    title.Hide();
    Run(0.075f);
    title.Show(); // during the hide: every letter starts again from 0
    // A step of no length applies the restart without moving time on.
    ui.Step(title, 0.0f);
    EXPECT_EQ(Scales(), std::vector<float>(5, 0.0f));
    EXPECT_FALSE(title.IsFullyShown());

    // Without the delay, 0.05 s is enough for the letters to be popping in when the hide arrives.
    title.SetShowDelay(0.0f);
    title.Show();
    Run(0.05f);
    title.Hide(); // still popping in: they finish and stay
    Run(1.0f);
    EXPECT_TRUE(title.IsFullyShown());

    title.Hide();
    Run(1.0f);
    EXPECT_TRUE(title.IsFullyHidden());
    EXPECT_FALSE(title.IsVisible());
    EXPECT_EQ(Scales(), std::vector<float>(5, 0.0f));
}

TEST_F(BuildingNameTest, NewTextOrANewLayoutKeepsTheLettersInOrder)
{
    // Hidden first, because fresh text starts shown: only a look carried over can leave the
    // rebuilt letters hidden.
    title.HideImmediately();
    title.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP); // lays the letters out again
    title.RefreshVertices();
    EXPECT_TRUE(title.IsFullyHidden()) << "the new letters keep the old ones' look";

    title.Show();
    title.PlayWave();
    title.SetText("AB");
    EXPECT_FALSE(title.IsWaving());
    EXPECT_TRUE(title.IsFullyShown()) << "new text starts shown and at rest";

    // With no letters, fully shown and fully hidden both hold, and there is nothing for a wave to
    // run on.
    title.SetText("");
    EXPECT_TRUE(title.IsFullyShown());
    EXPECT_TRUE(title.IsFullyHidden());
    ui.Step(title, TitleFrame);
    EXPECT_FALSE(title.IsVisible());
    title.PlayWave();
    EXPECT_FALSE(title.IsWaving());
}
