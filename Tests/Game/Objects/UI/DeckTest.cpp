/*
 * Drives a deck of cards through its arrows, touches, a game controller and its show and hide
 * animations, and checks where it pages to and what it shows. Input reaches the deck in two
 * stages: ProcessTouches reads the input state and takes the clock, then a step runs the
 * transitions and moves the cards. The tests therefore call ProcessTouches themselves before a
 * step or an arrow event. The target index changes as soon as a page move is asked for, while the
 * scroll position follows over later frames and ends at minus the index.
 */
#include "CardWorld.h"

#include "Graphics/Objects/SpriteButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A deck of bare cards across a 480 × 320 phone, with its arrows, its clock started at 1 s.
class DeckTest : public CardWorld
{
protected:
    // The deck is filled before it is scrolled to the first card and given its arrows. Adding more
    // cards than a test can page through keeps the end of the deck out of its results.
    void Fill(int32_t cards)
    {
        for (int32_t i = 0; i < cards; ++i)
            deck.AddItem(new RecordingCard(nullptr, &registry));
        deck.SetScrollPosition(0.0f);
        deck.CreateArrowButtons(nullptr);
        now.totalSeconds = 1.0;
    }
    // One frame in which the arrow sends the event, as a held or released press does.
    void ArrowFrame(CSpriteButton* arrow, uint32_t event, float seconds = Frame60)
    {
        // The touch pass comes before the event, so the deck has this frame's time when it decides
        // whether another arrow step is due.
        deck.ProcessTouches(now);
        SButtonCB callback;
        callback.event = event;
        deck.HandleButtonPressed(arrow, callback);
        Step(deck, seconds);
    }
    // Sends touch 0 down or moves it, then runs a whole frame. Lifting it is left to the test, and
    // so is the mouse type, as the default type is 0.
    void Touch(float x, float y, bool began, int32_t type = 0)
    {
        if (began)
            input.TouchBegan(0, 3, type, x, y, 1.0f);
        else
            input.TouchMoved(0, 3, type, x, y, 1.0f);
        deck.ProcessTouches(now);
        Step(deck);
    }

    CDeck deck{&registry, 240.0f, 160.0f, 480.0f, 240.0f};
};
} // namespace

// Two presses 0.1 s apart count as one step, since the second falls inside the 0.15 s limit; 0.2 s
// apart they count as two. Going back from card 0 stays at 0, and three presses from card 4 of six
// stop at the last index, 5.
TEST_F(DeckTest, ArrowStepsComeAtMostEveryFifteenHundredthsAndStayInsideTheDeck)
{
    const struct
    {
        float gap;
        int32_t presses;
        bool next;
        int32_t start;
        int32_t target;
    } cases[] = {{0.1f, 2, true, 0, 1}, {0.2f, 2, true, 0, 2}, {0.2f, 2, false, 0, 0}, {0.2f, 3, true, 4, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gap);
        SCOPED_TRACE(c.start);
        CDeck fresh(&registry, 240.0f, 160.0f, 480.0f, 240.0f);
        for (int32_t i = 0; i < 6; ++i)
            fresh.AddItem(new RecordingCard(nullptr, &registry));
        // The scroll position is the negated index: card 4 is centred at -4.
        fresh.SetScrollPosition(-static_cast<float>(c.start));
        fresh.CreateArrowButtons(nullptr);
        CSpriteButton* arrow = c.next ? fresh.GetNextButton() : fresh.GetPrevButton();
        now.totalSeconds = 1.0;
        fresh.ProcessTouches(now);
        EXPECT_EQ(fresh.GetCurrentIndex(), c.start);
        for (int32_t press = 0; press < c.presses; ++press)
        {
            fresh.ProcessTouches(now);
            SButtonCB released;
            released.event = BUTTON_EVENT_RELEASED_INSIDE;
            fresh.HandleButtonPressed(arrow, released);
            // Only the clock moves between presses. No step is run, so the cards stay put and the
            // target index alone shows which presses counted.
            now.totalSeconds += c.gap;
        }
        EXPECT_EQ(fresh.GetTargetIndex(), c.target);
    }
}

TEST_F(DeckTest, HoldingAnArrowInRepeatModeStepsOneTwoThenThreeCardsAndARelease)
{
    // Enough cards for the whole hold: one step per 0.15 s makes about 17 in 2.5 s, at most 51
    // cards of the 59 ahead. Reaching the end would cut the last steps short and spoil the order
    // checked below.
    Fill(60);
    deck.SetRepeatMode(true);
    std::vector<int32_t> steps;
    int32_t last = deck.GetTargetIndex();
    // Records by how much the target moved, and only in frames where it did. The last target is
    // kept between holds, so a move made in between would show up in the first step of the next
    // hold.
    auto hold = [&](float seconds)
    {
        for (float t = 0.0f; t < seconds; t += Frame60)
        {
            ArrowFrame(deck.GetNextButton(), BUTTON_EVENT_MOVED_INSIDE);
            if (deck.GetTargetIndex() != last)
                steps.push_back(deck.GetTargetIndex() - last);
            last = deck.GetTargetIndex();
        }
    };
    hold(2.5f);
    ASSERT_GE(steps.size(), 10u);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), 3);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "the step only grows while held";
    EXPECT_NE(std::find(steps.begin(), steps.end(), 2), steps.end());
    ArrowFrame(deck.GetNextButton(), BUTTON_EVENT_RELEASED_INSIDE);
    EXPECT_EQ(deck.GetPageStep(), 0);
    steps.clear();
    // Waits longer than the 0.15 s between steps before the new hold begins.
    Run(deck, 0.2f);
    hold(0.5f);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 1) << "a new hold starts at one card";
}

// The long frame of 0.25 s is the one likely to jump past the target. Card 3 starts at a relative
// index of 3 and comes down to 0, so a negative value in any frame means the move overshot.
TEST_F(DeckTest, APageMoveNeverPassesItsTargetAndEndsExactlyOnIt)
{
    for (const float frame : {Frame60, 0.25f})
    {
        SCOPED_TRACE(frame);
        CDeck paging(&registry, 240.0f, 160.0f, 480.0f, 240.0f);
        for (int32_t i = 0; i < 5; ++i)
            paging.AddItem(new RecordingCard(nullptr, &registry));
        paging.SetScrollPosition(0.0f);
        paging.SetTargetIndex(3);
        const CBaseScrollerItem& target = *paging.GetItem(3);
        for (int i = 0; i < 400; ++i)
        {
            Step(paging, frame);
            ASSERT_GE(target.relativeIndex, 0.0f) << "frame " << i;
        }
        EXPECT_FALSE(paging.IsPaging());
        EXPECT_EQ(paging.GetScrollPosition(), -3.0f);
        EXPECT_EQ(target.relativeIndex, 0.0f);
        EXPECT_EQ(paging.GetCentredIndex(), 3);
    }
}

// The finger goes 100 units left while the deck is paging to card 5. The drag has to cancel that
// move, and the next arrow press has to count from the card the drag ended on, not from the
// abandoned target.
TEST_F(DeckTest, ADragStopsAPageMoveAndTheArrowsPageOnFromWhereItLeavesTheDeck)
{
    Fill(6);
    deck.SetTargetIndex(5);
    Step(deck);
    ASSERT_TRUE(deck.IsPaging());
    Touch(300.0f, 160.0f, true);
    Touch(200.0f, 160.0f, false);
    EXPECT_TRUE(deck.IsDragging());
    EXPECT_FALSE(deck.IsPaging());
    input.TouchEnded(0, 3, 0, 200.0f, 160.0f);
    deck.ProcessTouches(now);
    Step(deck);
    Run(deck, 2.0f);
    // This pass brings the current index up to the card that is centred after the deck has
    // settled; the arrow then steps on from it.
    deck.ProcessTouches(now);
    const int32_t centred = deck.GetCentredIndex();
    EXPECT_EQ(deck.GetCurrentIndex(), centred);
    now.totalSeconds += 1.0;
    ArrowFrame(deck.GetNextButton(), BUTTON_EVENT_RELEASED_INSIDE);
    EXPECT_EQ(deck.GetTargetIndex(), centred + 1);
}

TEST_F(DeckTest, ArrowsShowOnlyWithAMouseAndTheEndArrowIsDimmedAndDisabled)
{
    Fill(3);
    Step(deck);
    for (CSpriteButton* arrow : {deck.GetPrevButton(), deck.GetNextButton()})
    {
        EXPECT_FALSE(arrow->IsVisible()) << "a touch screen has no arrows";
        EXPECT_TRUE(arrow->IsDisabled());
    }
    // One touch of the mouse type is enough to bring the arrows out in the next frame.
    input.TouchBegan(0, 9, CInput::MouseTouchType, 10.0f, 10.0f, 1.0f);
    Step(deck);
    EXPECT_TRUE(deck.GetPrevButton()->IsVisible());
    EXPECT_TRUE(deck.GetPrevButton()->IsDisabled()) << "the first card is centred";
    EXPECT_EQ(deck.GetPrevButton()->GetColour(0).a, CDeck::DimmedArrowAlpha);
    EXPECT_TRUE(deck.GetNextButton()->IsVisible());
    EXPECT_FALSE(deck.GetNextButton()->IsDisabled());
    EXPECT_EQ(deck.GetNextButton()->GetColour(0).a, 255);
}

// The limit itself still shows the deck: 0.5 is visible, 0.4 is not.
TEST_F(DeckTest, AScaleBelowOneHalfHidesTheDeck)
{
    Fill(2);
    deck.SetUniformScale(0.5f, false);
    EXPECT_TRUE(deck.IsVisible());
    deck.SetUniformScale(0.4f, false);
    EXPECT_FALSE(deck.IsVisible());
}

// Both ways of asking are refused, the direct call for card 2 and the arrow press, so the target
// is still 0.
TEST_F(DeckTest, PagingOffLeavesTheTargetWhereItIs)
{
    Fill(4);
    deck.pagingEnabled = false;
    deck.SetTargetIndex(2);
    ArrowFrame(deck.GetNextButton(), BUTTON_EVENT_RELEASED_INSIDE);
    EXPECT_EQ(deck.GetTargetIndex(), 0);
    EXPECT_FALSE(deck.IsPaging());
}

TEST_F(DeckTest, TheDeckSlidesAwayAndBackAndFallsIntoOneStackAndFansOutAgain)
{
    Fill(3);
    // Steps and draws for the given time. The half frame taken off the limit absorbs rounding in
    // the sum, so 0.1 s is six frames and not seven.
    auto frame = [&](float seconds)
    {
        for (float t = 0.0f; t < seconds - Frame60 / 2.0f; t += Frame60)
        {
            Step(deck);
            deck.Draw(true);
        }
    };
    deck.SlideOut();
    EXPECT_TRUE(deck.IsAnimating());
    frame(0.1f);
    EXPECT_GT(deck.GetY(), 160.0f);
    frame(0.15f);
    EXPECT_FALSE(deck.IsVisible());
    EXPECT_FALSE(deck.IsAnimating());

    // The deck comes back from y 480, which is its resting 160 plus the screen height of 320, and
    // must land on 160 exactly. The wait before it is not reported as animating, so a caller
    // cannot use IsAnimating to tell that a slide is pending.
    deck.SlideInAfterDelay();
    EXPECT_FALSE(deck.IsAnimating()) << "the wait does not count";
    frame(0.2f);
    Step(deck);
    deck.Draw(true);
    EXPECT_TRUE(deck.IsVisible());
    EXPECT_NEAR(deck.GetY(), 160.0f + 320.0f, 10.0f) << "a screen height away";
    frame(0.25f);
    EXPECT_EQ(deck.GetY(), 160.0f);
    EXPECT_FALSE(deck.IsAnimating());

    // Collapsing brings the spacing down to 0 and hides the deck; spreading brings it back to 200,
    // which puts card 1 at x 200.
    deck.Collapse();
    frame(0.3f);
    EXPECT_FALSE(deck.IsVisible());
    EXPECT_EQ(deck.GetItemSpacing().x, 0.0f);
    deck.ResetCards();
    deck.SpreadAfterDelay();
    frame(0.5f);
    EXPECT_TRUE(deck.IsVisible());
    EXPECT_EQ(deck.GetItemSpacing().x, 200.0f);
    EXPECT_EQ(deck.GetCard(1)->GetX(), 200.0f);
}

TEST_F(DeckTest, AGameControllerPagesWithItsShouldersAndChoosesWithSelect)
{
    struct Chooser : CDynamicScrollerDelegate
    {
        void ItemTapped(CDynamicScroller*, int32_t index) override { chosen.push_back(index); }
        std::vector<int32_t> chosen;
    } chooser;
    Fill(4);
    deck.AddDelegate(&chooser);
    input.ControllerButtonDown(CDeck::ControllerNext);
    deck.ProcessTouches(now);
    EXPECT_EQ(deck.GetTargetIndex(), 1);
    EXPECT_TRUE(chooser.chosen.empty()) << "no choice while the deck pages";
    // Released before the run, so the button is not still held when Select is tried. The 2 s let
    // the page move finish, because a choice is refused until then.
    input.ControllerButtonUp(CDeck::ControllerNext);
    Run(deck, 2.0f);
    input.ControllerButtonDown(CDeck::ControllerSelect);
    deck.ProcessTouches(now);
    EXPECT_EQ(chooser.chosen, std::vector<int32_t>{1});
}
