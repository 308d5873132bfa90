/*
 * Steps recording cards frame by frame through folding, unfolding, lowering and raising, and reads
 * their scale and state after each stretch. Width carries the fold and height the bounce, while
 * lowering and distance from the deck's centre shrink both. Requests made during another movement
 * wait for it, so several tests measure elapsed time or count frames. The last two tests put cards
 * in a deck, whose position and paging affect them.
 */
#include "CardWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class CardTest : public CardWorld
{
protected:
    RecordingCard card{Panel(), &registry};
};
} // namespace

TEST_F(CardTest, ANewCardIsShownRaisedAtFullSizeAndAtRest)
{
    EXPECT_TRUE(card.IsVisible());
    EXPECT_TRUE(card.IsRaised());
    EXPECT_FALSE(card.IsLowered());
    EXPECT_EQ(card.GetScale(), CVec2(1.0f, 1.0f));
    EXPECT_FALSE(card.IsAnimating());
    EXPECT_FALSE(card.IsBusy());
    Step(card);
    EXPECT_EQ(card.GetScale(), CVec2(1.0f, 1.0f));
}

TEST_F(CardTest, AFoldNarrowsTheCardToNothingInATenthWhileItBouncesAndThenHidesIt)
{
    card.Hide(false, true);
    // The buttons go off in the call itself, before a frame is stepped, so a folding card takes no
    // presses.
    EXPECT_EQ(card.buttonsDisabled, std::vector<bool>{true});
    EXPECT_TRUE(card.IsAnimating());
    float tallest = 0.0f;
    // Frames are a sixtieth of a second, so five of them stop at about 0.083 s, just short of the
    // 0.1 s fold.
    for (int frame = 1; frame <= 5; ++frame)
    {
        Step(card);
        SCOPED_TRACE(frame);
        EXPECT_GT(card.GetScale().x, 0.0f) << "still folding";
        tallest = std::max(tallest, card.GetScale().y);
    }
    Step(card); // 0.1 s: folded flat at the top of the bounce
    EXPECT_NEAR(card.GetScale().x, 0.0f, 1e-5f);
    // The peak may fall on the sixth frame, which the loop has not measured, so the current height
    // is included.
    EXPECT_NEAR(std::max(tallest, card.GetScale().y), 1.2f, 0.01f);
    Step(card);
    Step(card); // the fold's end step
    EXPECT_FALSE(card.IsVisible());
    EXPECT_EQ(card.ended, std::vector<TRANS_ID>{card.HideTransition()});
    // The bounce outlasts the fold: the card is already hidden while its height is still returning
    // to 1.
    Run(card, 0.1f);
    EXPECT_NEAR(card.GetScale().y, 1.0f, 1e-5f) << "the bounce is over";
    EXPECT_FALSE(card.IsAnimating());
}

TEST_F(CardTest, ADelayedUnfoldWaitsAndPulsesOnlyWhenAsked)
{
    for (const bool pulse : {false, true})
    {
        SCOPED_TRACE(pulse);
        RecordingCard unfolding(Panel(), &registry);
        // Turns off the shrinking by distance, so the scales below come from the card's own
        // movements alone.
        unfolding.scaleWithDistance = false;
        unfolding.Hide(false, false);
        Run(unfolding, 0.2f);
        ASSERT_FALSE(unfolding.IsVisible());
        unfolding.Show(true, pulse);
        EXPECT_EQ(unfolding.buttonsDisabled.back(), false) << "enabled as soon as asked";
        EXPECT_EQ(unfolding.GetScale().x, 0.0f);
        float tallest = 0.0f;
        // The wait alone takes these 0.3 s; the 30 frames after it leave ample room for the 0.2 s
        // unfold.
        Run(unfolding, 0.3f);
        EXPECT_FALSE(unfolding.IsVisible()) << "still waiting";
        for (int frame = 0; frame < 30; ++frame)
        {
            Step(unfolding);
            tallest = std::max(tallest, unfolding.GetScale().y);
        }
        EXPECT_TRUE(unfolding.IsVisible());
        EXPECT_NEAR(unfolding.GetScale().x, 1.0f, 1e-5f);
        // Without the pulse the height must stay under 1.1 throughout, so the same comparison
        // serves both cases.
        EXPECT_EQ(tallest > 1.1f, pulse);
        EXPECT_FALSE(unfolding.IsAnimating());
    }
}

TEST_F(CardTest, ARaiseOfALoweredCardTakesItsTimeAndNeverNarrowsIt)
{
    card.scaleWithDistance = false;
    card.RequestRaise();
    EXPECT_FALSE(card.IsRaiseRequested()) << "a raised card stays as it is";
    card.RequestLower();
    Run(card, 0.3f);
    ASSERT_TRUE(card.IsLowered());
    EXPECT_NEAR(card.GetScale().x, 0.75f, 1e-5f);

    card.RequestRaise();
    float previous = card.GetScale().x;
    int frames = 0;
    // The frame limit ends the loop after a second if the raise never finishes, and the count
    // check below then fails.
    while (!card.IsRaised() && frames < 60)
    {
        Step(card);
        ++frames;
        EXPECT_GE(card.GetScale().x, previous) << "frame " << frames;
        previous = card.GetScale().x;
    }
    EXPECT_TRUE(card.IsRaised());
    EXPECT_NEAR(card.GetScale().x, 1.0f, 1e-5f);
    // Asked in the first frame, it grows for 0.15 s (nine frames) and ends in the frame after.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
}

TEST_F(CardTest, ARaiseAskedDuringAFlipStartsOnlyOnceTheCardIsAtRest)
{
    card.scaleWithDistance = false;
    card.RequestLower();
    Run(card, 0.3f);
    // Both are asked in the same moment: the unfold queues behind the fold, and the raise behind
    // both.
    card.Hide(false, false);
    card.Show(true, false);
    card.RequestRaise();
    const double asked = now.totalSeconds;
    // The request is cleared when the raise begins, so leaving the loop marks its start, with the
    // scale still at the lowered 0.75.
    for (int frame = 0; frame < 120 && card.IsRaiseRequested(); ++frame)
        Step(card);
    // The fold (0.1 s), the wait (0.3 s) and the unfold (0.2 s) come first.
    EXPECT_GE(now.totalSeconds - asked, 0.5);
    EXPECT_TRUE(card.IsVisible());
    EXPECT_NEAR(card.GetScale().x, 0.75f, 1e-5f) << "unfolded, not yet grown";
    Run(card, 0.3f);
    EXPECT_TRUE(card.IsRaised());
    EXPECT_NEAR(card.GetScale().x, 1.0f, 1e-5f);
}

TEST_F(CardTest, CardsShrinkWithTheirDistanceFromTheDecksCentre)
{
    CDeck deck(&registry, 240.0f, 160.0f, 480.0f, 240.0f);
    auto* near = new RecordingCard(Panel(), &registry);
    deck.AddItem(near);
    const float width = 480.0f; // the usable screen width
    const struct
    {
        float offset;
        bool lowered;
        // One screen width away costs 0.2, and it is subtracted, not multiplied: a lowered card
        // goes from 0.75 to 0.55, where a product would give 0.6. The raised rows come first
        // because the loop lowers the card once and does not raise it again.
        float scale;
    } cases[] = {{0.0f, false, 1.0f}, {width, false, 0.8f}, {0.0f, true, 0.75f}, {width, true, 0.55f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.lowered);
        if (c.lowered && !near->IsLowered())
        {
            near->RequestLower();
            Run(*near, 0.3f);
        }
        near->SetX(c.offset);
        near->Process(now);
        EXPECT_NEAR(near->GetScale().x, c.scale, 1e-5f);
        EXPECT_NEAR(near->GetScale().y, c.scale, 1e-5f);
    }
}

TEST_F(CardTest, ACardAtRestIsBusyWhileItsDeckPages)
{
    CDeck deck(&registry, 240.0f, 160.0f, 480.0f, 240.0f);
    for (int i = 0; i < 3; ++i)
        deck.AddItem(new RecordingCard(Panel(), &registry));
    CCard& first = *deck.GetCard(0);
    deck.SetTargetIndex(2);
    EXPECT_FALSE(first.IsAnimating());
    // Busy covers the deck's paging as well as the card's own movement, so it can be true while
    // IsAnimating is false.
    EXPECT_TRUE(first.IsBusy());
    Run(deck, 3.0f);
    EXPECT_FALSE(deck.IsPaging());
    EXPECT_FALSE(first.IsBusy());
}
