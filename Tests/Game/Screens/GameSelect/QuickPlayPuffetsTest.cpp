/*
 * Drives the quick-play balloon button through sliding, snapping, popping and tapping, without a
 * play menu around it. Movement runs through a transition registry shared with the fixture, so a
 * test has to step both the registry and the button to see the balloons move. Positions are read
 * from the balloon group's vertical offset, where 0 is in place and larger values are further
 * down. Sounds are read from the effects manager's recorded cues, and taps go through the same
 * input object that the buttons were made with.
 */
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"

#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/Input.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Simulation/ScriptedInput.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Math/Transitions/Transitions.h"
#include "Support/ContentServices.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The shipped balloons on a 480 × 320 phone, stepped as a screen steps them: the registry first,
// then the button.
class QuickPlayPuffetsTest : public testing::Test
{
protected:
    static constexpr float Step = 1.0f / 60.0f;
    static constexpr float H = 320.0f;

    // The button receives pointers to the fixture's input and transitions, so it must be destroyed
    // before the fixture; the tests keep it in a local unique_ptr for that. The default seed makes
    // runs repeatable.
    std::unique_ptr<CQuickPlayPuffets> Make(int32_t seed = 7)
    {
        CTextureManager& textures = *services.app.m_pTextureManager;
        return std::make_unique<CQuickPlayPuffets>(
            &input, "QuickPlay", &transitions,
            textures.LoadCompound("Assets/JSON/UILayout/", "main_menu_puffets.json", false), nullptr, nullptr,
            textures.GetSpriteInfoPtr("main_menu", "main_menu_pop"), seed);
    }

    void Frame(CQuickPlayPuffets& puffets)
    {
        GameTime time;
        time.deltaSeconds = Step;
        transitions.Process(Step);
        puffets.Process(time);
    }

    // Frames for about that long.
    void Run(CQuickPlayPuffets& puffets, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Step)
            Frame(puffets);
    }

    // Offset of the whole balloon group, separate from the place given to the button with SetXY.
    float GroupY(const CQuickPlayPuffets& puffets) const { return puffets.GetBalloons()->GetY(); }

    ContentServices services;
    CInput input;
    CTransitions transitions;
};
} // namespace

TEST_F(QuickPlayPuffetsTest, ANewButtonIsOutAndSlidesInFromAQuarterOfTheScreen)
{
    auto puffets = Make();
    EXPECT_TRUE(puffets->IsOut());
    EXPECT_FALSE(puffets->IsIn());
    EXPECT_FALSE(puffets->HasPopped());
    EXPECT_FALSE(puffets->IsPopFinished());
    EXPECT_TRUE(puffets->IsDisabled());

    // The button already counts as out although its offset is still 0, so this slide must leave
    // the group where it is. In and out are therefore states of their own and cannot be read from
    // the position.
    puffets->SlideOut();
    Run(*puffets, 0.3f);
    EXPECT_EQ(GroupY(*puffets), 0.0f);
    EXPECT_TRUE(puffets->IsOut());

    puffets->SlideIn();
    // Only the button is processed here, not the registry, so the group shows the start of the
    // slide: 320 / 4 = 80.
    puffets->Process(GameTime());
    EXPECT_EQ(GroupY(*puffets), H / 4.0f);
    EXPECT_FALSE(puffets->IsDisabled());
    // Moving: neither way starts another slide.
    Frame(*puffets);
    const float moving = GroupY(*puffets);
    EXPECT_GT(moving, 0.0f);
    EXPECT_LT(moving, H / 4.0f);
    puffets->SlideOut();
    puffets->SlideIn();
    Frame(*puffets);
    // Had either call started a new slide, the group would have turned back or jumped to its
    // start; instead it keeps closing in on 0.
    EXPECT_LT(GroupY(*puffets), moving);
    Run(*puffets, 0.25f);
    EXPECT_EQ(GroupY(*puffets), 0.0f);
    EXPECT_TRUE(puffets->IsIn());
    EXPECT_FALSE(puffets->IsOut());
}

TEST_F(QuickPlayPuffetsTest, SnapOutGoesAScreenDownAndTheNextSlideInStartsFromAQuarter)
{
    auto puffets = Make();
    puffets->AnimateIn();
    // In place in the same frame, nothing left to move.
    EXPECT_EQ(GroupY(*puffets), 0.0f);
    EXPECT_TRUE(puffets->IsIn());
    Run(*puffets, 0.1f);
    EXPECT_EQ(GroupY(*puffets), 0.0f);

    puffets->SnapOut();
    EXPECT_EQ(GroupY(*puffets), H);
    EXPECT_TRUE(puffets->IsOut());
    EXPECT_FALSE(puffets->GetBalloons()->IsVisible());
    EXPECT_TRUE(puffets->IsDisabled());

    // The group stands at 320 after the snap, yet the slide begins at 80, so the start does not
    // depend on where the balloons were left.
    puffets->SlideIn();
    puffets->Process(GameTime());
    EXPECT_EQ(GroupY(*puffets), H / 4.0f);
    EXPECT_TRUE(puffets->GetBalloons()->IsVisible());
    Run(*puffets, 0.25f);
    EXPECT_EQ(GroupY(*puffets), 0.0f);
    EXPECT_TRUE(puffets->IsIn());

    // A slide out leaves from rest and ends half a screen down, out.
    puffets->SlideOut();
    Run(*puffets, 0.25f);
    EXPECT_EQ(GroupY(*puffets), H / 2.0f);
    EXPECT_TRUE(puffets->IsOut());
}

TEST_F(QuickPlayPuffetsTest, EveryPopBurstsEachBalloonOnceWithPops)
{
    auto puffets = Make();
    puffets->AnimateIn();
    // Taken before the first pop, to prove below that neither round leaves a pop image turned.
    std::array<float, CQuickPlayPuffets::BalloonCount> angles{};
    for (int32_t i = 0; i < CQuickPlayPuffets::BalloonCount; ++i)
        angles[i] = puffets->GetPopImage(i)->GetAngle();
    C_GameSFXManager& effects = *C_GameSFXManager::GetInstance();
    // The second round pops again without bringing the balloons back in first, so Pop itself has
    // to reset what the first round left finished and hidden.
    for (int pop = 0; pop < 2; ++pop)
    {
        SCOPED_TRACE(pop);
        effects.StartRecording();
        puffets->Pop();
        EXPECT_TRUE(puffets->HasPopped());
        std::vector<int32_t> cues;
        int frames = 0;
        bool sawPopImage = false;
        // The limit of 60 frames keeps the loop from hanging if the sequence does not finish.
        for (; frames < 60 && !puffets->IsPopFinished(); ++frames)
        {
            Frame(*puffets);
            for (int32_t i = 0; i < CQuickPlayPuffets::BalloonCount; ++i)
                sawPopImage |= puffets->GetPopImage(i)->IsVisible();
            // Cues are collected frame by frame, and recording is started again after each take,
            // so the finish can be matched to the very frame in which the third pop sounds.
            const std::vector<int32_t> heard = effects.TakeRecordedCues();
            cues.insert(cues.end(), heard.begin(), heard.end());
            effects.StartRecording();
            // One or two bursts do not end the sequence.
            EXPECT_EQ(puffets->IsPopFinished(), cues.size() == 3);
        }
        EXPECT_EQ(cues, std::vector<int32_t>(3, SoundCue::POPS));
        EXPECT_TRUE(puffets->IsPopFinished());
        EXPECT_TRUE(sawPopImage);
        // Within the longest wait, the swell, the burst and the frames the registry takes.
        EXPECT_LE(frames, 30);
        // Half a second more must stay silent: a finished sequence may not burst a balloon again.
        effects.StartRecording();
        Run(*puffets, 0.5f);
        EXPECT_TRUE(effects.TakeRecordedCues().empty());
        for (int32_t i = 0; i < CQuickPlayPuffets::BalloonCount; ++i)
        {
            // Balloon actors are numbered from 1 in the layout, while pop images are indexed from
            // 0.
            EXPECT_FALSE(puffets->GetBalloons()->GetActorByUID(static_cast<unsigned>(i + 1))->IsVisible());
            EXPECT_FALSE(puffets->GetPopImage(i)->IsVisible());
            EXPECT_EQ(puffets->GetPopImage(i)->GetAngle(), angles[i]);
        }
    }
}

namespace
{
// Keeps each button that reports a tap, in order, so a test can tell which of two buttons with the
// same name answered.
struct TapRecorder : IButtonDelegate
{
    void ButtonPressed(CBaseButton* button, SButtonCB&) override { taps.push_back(button); }
    std::vector<CBaseButton*> taps;
};
} // namespace

TEST_F(QuickPlayPuffetsTest, OnlyTheButtonInViewAnswersToItsName)
{
    auto shown = Make();
    auto hidden = Make();
    TapRecorder recorder;
    for (CQuickPlayPuffets* puffets : {shown.get(), hidden.get()})
    {
        puffets->SetXY(240.0f, 160.0f);
        puffets->AddDelegate({15, BUTTON_EVENT_TAPPED, &recorder});
        // Both buttons take input once before either is shown or snapped out, so the hidden one
        // has had the same chance to make its place known.
        puffets->ProcessInput();
    }
    shown->AnimateIn();
    hidden->SnapOut();
    shown->ProcessInput();
    // Nothing is added to this screen, so the name has to be found through the input object.
    CBaseScreen root("Root");
    std::string error;
    const std::optional<CVec2> at = FindScriptTouchTarget("QuickPlay", input, root, error);
    ASSERT_TRUE(at.has_value()) << error;
    // The balloons stand to the right of and below their place.
    EXPECT_GT(at->x, 240.0f);
    EXPECT_GT(at->y, 160.0f);
    // The touch begins and ends before either button processes input, so each sees the whole tap
    // at once. Both share the same place and input, which leaves being in view as the difference
    // between them.
    input.TouchBegan(0, 7, 0, at->x, at->y, 1.0f);
    input.TouchEnded(0, 7, 0, at->x, at->y);
    shown->ProcessInput();
    hidden->ProcessInput();
    EXPECT_EQ(recorder.taps, std::vector<CBaseButton*>{shown.get()});
}
