/*
 * Drives a scrolling list with synthetic touches, wheel steps and keys, and checks where it comes
 * to rest and what its delegates hear. The tests change the shared input object first and then run
 * a frame, which advances the clock, the transitions and the scroller by the same step before it
 * closes the input frame. Scroll positions are counted in items and fall as the list moves on:
 * item n is centred at -n, so with 200-point items, 100 points to the left are -0.5. One delegate
 * records notifications for comparison, another deletes the scroller in the middle of one.
 */
#include "Graphics/Objects/DynamicScroller.h"
#include "BaseApplication/BasePointers.h"
#include "BaseApplication/Input.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/MathHelper.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Core.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Turns notifications into strings such as "tap 0" in the order they arrive, so a test can compare
// the whole history at once. Touches go to a counter instead, because a mere press would otherwise
// add entries to the exact lists the tests expect.
struct DelegateRecorder : CDynamicScrollerDelegate
{
    void CentredItemChanged(CDynamicScroller*, int32_t index) override { Add("centred", index); }
    void ItemTapped(CDynamicScroller*, int32_t index) override { Add("tap", index); }
    void ItemDoubleTapped(CDynamicScroller*, int32_t index) override { Add("double", index); }
    void ItemDraggedSideways(CDynamicScroller*, int32_t index) override { Add("sideways", index); }
    void ItemShortcutPressed(CDynamicScroller*, int32_t index) override { Add("shortcut", index); }
    void ItemTouched(CDynamicScroller*, int32_t index) override { ++touches; }
    void Add(const char* what, int32_t index)
    {
        calls.push_back(std::string(what) + " " + std::to_string(index));
    }

    std::vector<std::string> calls;
    int touches = 0;
};

using Calls = std::vector<std::string>;

// A horizontal list of five 200-point items centred at (500, 300) in a 1000 × 200 rectangle,
// driven frame by frame through the real input and transition registry.
class DynamicScrollerTest : public testing::Test
{
protected:
    static constexpr float CentreX = 500.0f;
    static constexpr float CentreY = 300.0f;

    void SetUp() override
    {
        // The scroller is handed only the address of systems, so the pointers in it are filled in
        // before the scroller is built.
        systems.m_pInput = &input;
        systems.m_pTransitions = &transitions;
        scroller = std::make_unique<CDynamicScroller>(&systems, CentreX, CentreY, 1000.0f, 200.0f);
        scroller->SetItemSpacing(CVec2(200.0f, 0.0f));
        scroller->SetItemLength(200.0f);
        scroller->AddDelegate(&recorder);
        SetItemCount(5);
        // With no overscroll, five items allow positions from 0 down to -4.
        scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);
        // Drops anything reported while the list was being filled, so a test starts with an empty
        // history.
        recorder.calls.clear();
    }
    void TearDown() override
    {
        scroller.reset();
    }

    void SetItemCount(int count)
    {
        // Index 0 stays valid until the list is empty, because the remaining items move down one
        // place after a removal.
        while (scroller->GetItemCount() > 0)
            scroller->RemoveItem(0);
        for (int i = 0; i < count; ++i)
            scroller->AddItem(new CBaseScrollerItem);
    }

    // One frame as a screen runs it: transitions, the input pass, processing, input ageing.
    void Frame(float dt = 1.0f / 60.0f)
    {
        clock.Advance(dt);
        GameTime time;
        time.deltaSeconds = dt;
        transitions.Process(dt);
        // A delegate may have deleted the scroller.
        if (scroller)
            scroller->ProcessTouches(time);
        if (scroller)
            scroller->Process(time);
        // Comes last and runs even if the scroller is gone, so the events of this frame are not
        // taken for new ones in the next.
        input.EndFrame();
    }
    // Runs whole frames until the time is used up, about 30 for 0.5 s at the default step. A
    // remainder shorter than dt still costs a full frame.
    void Frames(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            Frame(dt);
    }

    // Press, MoveTo and Release share the id 1 and so describe one finger. They reach the scroller
    // when the next Frame runs.
    void Press(float x, float y = CentreY) { input.TouchBegan(0, 1, 0, x, y, 1.0f); }
    void MoveTo(float x, float y = CentreY) { input.TouchMoved(0, 1, 0, x, y, 1.0f); }
    void Release(float x, float y = CentreY) { input.TouchEnded(0, 1, 0, x, y); }
    // Spends one frame on the press and one on the release, so the scroller sees both. At the
    // default step, two taps in a row end 2 / 60 s apart, well inside a double tap window of 0.2
    // s.
    void Tap(float x, float dt = 1.0f / 60.0f)
    {
        Press(x);
        Frame(dt);
        Release(x);
        Frame(dt);
    }
    // Presses at the centre and drags left by the given points, crossing the threshold at 12.
    void DragLeft(float points, float dt = 1.0f / 60.0f)
    {
        // The move to exactly 12 points starts the drag without scrolling, so the last move
        // scrolls by points - 12. The finger stays down, and a test that needs the drag to end has
        // to call Release.
        Press(CentreX);
        Frame(dt);
        MoveTo(CentreX - 12.0f);
        Frame(dt);
        MoveTo(CentreX - points);
        Frame(dt);
    }

    // Starts well above zero, so a time variable left at 0.0 cannot pass for a recorded time.
    CSyntheticClock clock{100.0};
    CInput input;
    CTransitions transitions;
    IBasePointers systems;
    DelegateRecorder recorder;
    // Members are destroyed in reverse order, so as the last one the scroller goes before the
    // recorder, the systems and the input it was given.
    std::unique_ptr<CDynamicScroller> scroller;
};
} // namespace

TEST_F(DynamicScrollerTest, DragCountsOnlyMovementAfterTheThresholdAndStaysWithinTheItems)
{
    DragLeft(300.0f);
    EXPECT_TRUE(scroller->IsDragging());
    // 300 points less the 12 of the threshold are 288, and 288 / 200 = 1.44 items. That rounds to
    // item 1, which then sits 0.44 of a cell left of the middle, at 200 × -0.44 = -88.
    EXPECT_NEAR(scroller->GetScrollPosition(), -1.44f, 1e-5f);
    EXPECT_NEAR(scroller->GetPixelOffset(), -288.0f, 1e-3f);
    EXPECT_EQ(scroller->GetCentredIndex(), 1);
    EXPECT_FLOAT_EQ(scroller->GetItem(1)->GetX(), 200.0f * (-1.44f + 1.0f));

    // 3000 points are worth almost 15 items, but the position stops at -4, the last of the five,
    // and on the way back at 0.
    MoveTo(CentreX - 3000.0f);
    Frame();
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition(), -4.0f);
    MoveTo(CentreX + 3000.0f);
    Frame();
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition(), 0.0f);
    Release(CentreX + 3000.0f);
    Frame();
    EXPECT_FALSE(scroller->IsDragging());
}

TEST_F(DynamicScrollerTest, SnappingSettlesOnTheNearestItemWithHalvesGoingUp)
{
    scroller->SetSnapToItems(true);
    const struct
    {
        // The scrolled distance is 12 less than this: 332 gives 320 / 200 = 1.6 items and 312
        // gives exactly 1.5. Halves go to the larger number, so -1.5 settles on -1 and not on -2.
        float dragPoints;
        float settled;
    } cases[] = {{300.0f, -1.0f}, {332.0f, -2.0f}, {312.0f, -1.0f}}; // P -1.44, -1.6, -1.5
    for (const auto& c : cases)
    {
        scroller->SetScrollPosition(0.0f);
        DragLeft(c.dragPoints);
        Release(CentreX - c.dragPoints);
        Frames(2.0f);
        // The comparison is exact on purpose: the list has to land on the item, not merely come
        // close to it.
        EXPECT_EQ(scroller->GetScrollPosition(), c.settled) << "after dragging " << c.dragPoints;
    }
    // A long frame cannot throw the list past its target.
    scroller->SetScrollPosition(-1.4f);
    Frame(0.5f);
    EXPECT_EQ(scroller->GetScrollPosition(), -1.0f);
}

TEST_F(DynamicScrollerTest, WithoutSnappingTheSpringOnlyPullsBackIntoTheLimits)
{
    // The last argument allows half an item of overscroll, which moves the stop for a drag from -4
    // to -4.5.
    scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.5f);
    DragLeft(300.0f);
    Release(CentreX - 300.0f);
    Frames(1.0f);
    // -1.44 lies inside the limits, so the list stays between two items after the release.
    EXPECT_NEAR(scroller->GetScrollPosition(), -1.44f, 1e-5f);

    Press(CentreX);
    Frame();
    MoveTo(CentreX - 12.0f);
    Frame();
    // The second drag goes on from -1.44 and is far longer than the list, so it runs into the
    // overscroll stop.
    MoveTo(CentreX - 5000.0f);
    Frame();
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition(), -4.5f); // the overscroll lets it pass the end
    Release(CentreX - 5000.0f);
    Frames(2.0f);
    EXPECT_EQ(scroller->GetScrollPosition(), -4.0f);
}

TEST_F(DynamicScrollerTest, OnlyAReleaseFasterThanTheThresholdFlings)
{
    // Twenty items leave plenty of room on both sides of position -10, so neither end cuts a fling
    // short.
    SetItemCount(20);
    scroller->SetFling(true, 200.0f, 1.5f);
    // Frames of 0.15 s: a step of s points is a velocity of s × 1.5 / 0.15 = 10 s per second.
    const struct
    {
        // The steps lie around the threshold: 20 points give a velocity of exactly 200, which is
        // not faster and so does not fling, while 30 points give 300 and do. The sign of the step
        // sets the direction of the fling.
        float step;
        float velocity;
        float reach; // items the fling travels before rounding
    } cases[] = {
        {20.0f, 200.0f, 0.0f}, {30.0f, 300.0f, 1.0f}, {200.0f, 2000.0f, 2.5f}, {-30.0f, -300.0f, -1.0f}};
    for (const auto& c : cases)
    {
        scroller->SetScrollPosition(-10.0f);
        const float dt = 0.15f;
        Press(CentreX);
        Frame(dt);
        // Gets the drag going; the velocity expected at the release depends on the next step
        // alone.
        MoveTo(CentreX + 50.0f);
        Frame(dt);
        MoveTo(CentreX + 50.0f + c.step);
        Frame(dt);
        // Read before the release, because a fling is measured from here and then rounded to a
        // whole item. Without a fling the list has to stay at this very position, since snapping
        // is off.
        const float released = scroller->GetScrollPosition();
        EXPECT_NEAR(scroller->GetVelocity(), c.velocity, 0.01f);
        Release(CentreX + 50.0f + c.step);
        Frame(dt);
        // Looks at the animation one frame after the release; two seconds later it must have
        // ended.
        EXPECT_EQ(scroller->IsScrollAnimationRunning(), c.reach != 0.0f) << "step " << c.step;
        Frames(2.0f);
        const float expected = c.reach != 0.0f ? MathHelper::Round(released + c.reach) : released;
        EXPECT_NEAR(scroller->GetScrollPosition(), expected, 1e-5f) << "step " << c.step;
        EXPECT_FALSE(scroller->IsScrollAnimationRunning());
    }
}

TEST_F(DynamicScrollerTest, FirstDragFrameWithoutTimeAndZeroItemLengthStayFinite)
{
    // With frames of zero length, points per second would be a division by zero. The expected
    // velocity is 0, not infinity or NaN.
    Press(CentreX);
    Frame(0.0f);
    MoveTo(CentreX - 12.0f);
    Frame(0.0f);
    MoveTo(CentreX - 100.0f);
    Frame(0.0f);
    EXPECT_TRUE(std::isfinite(scroller->GetVelocity()));
    EXPECT_EQ(scroller->GetVelocity(), 0.0f);
    Release(CentreX - 100.0f);
    Frame(0.0f);

    // The item length is another possible divisor, as it turns dragged points into items.
    scroller->SetItemLength(0.0f);
    scroller->SetScrollLimits(SCROLL_LIMIT_VISIBLE_AREA, 0.0f, 0.0f);
    DragLeft(300.0f);
    Release(CentreX - 300.0f);
    Frames(0.5f);
    EXPECT_TRUE(std::isfinite(scroller->GetScrollPosition()));
}

TEST_F(DynamicScrollerTest, DoubleTapReplacesTheSingleTapsOfOneItem)
{
    scroller->SetDoubleTap(true, 0.2f);
    Tap(CentreX);
    // Tap takes 2 / 60 s itself, so the two releases come about 0.1 s apart, half the window. The
    // long wait afterwards shows that no late "tap 0" follows.
    Frames(0.1f - 2.0f / 60.0f);
    Tap(CentreX);
    Frames(1.0f);
    EXPECT_EQ(recorder.calls, (Calls{"double 0"}));
}

TEST_F(DynamicScrollerTest, TapsOnTwoItemsAreEachReportedOneWindowLater)
{
    scroller->SetDoubleTap(true, 0.2f);
    Tap(CentreX);
    const double firstTap = clock.Now();
    Tap(CentreX + 200.0f); // item 1
    const double secondTap = clock.Now();
    // Both taps are over within 4 / 60 s. Neither is reported yet, because a second tap on the
    // same item could still turn it into a double tap.
    EXPECT_TRUE(recorder.calls.empty());

    double firstReport = 0.0, secondReport = 0.0;
    for (int i = 0; i < 60; ++i)
    {
        // Comparing the count before and after a frame dates the report. If both came in the same
        // frame, secondReport would stay 0.0 and the last check would fail.
        const size_t before = recorder.calls.size();
        Frame();
        if (recorder.calls.size() > before && before == 0)
            firstReport = clock.Now();
        if (recorder.calls.size() > 1 && before == 1)
            secondReport = clock.Now();
    }
    EXPECT_EQ(recorder.calls, (Calls{"tap 0", "tap 1"}));
    // The tolerance is two frames of 1 / 60 s, as reports can only come on a frame.
    EXPECT_NEAR(firstReport - firstTap, 0.2, 1.0 / 30.0);
    EXPECT_NEAR(secondReport - secondTap, 0.2, 1.0 / 30.0);
}

TEST_F(DynamicScrollerTest, ReleasesCloseToTheStartAreTaps)
{
    const struct
    {
        bool dragEnabled;
        // Points moved upwards, across the direction of the list. They count towards the drag
        // threshold of 12 all the same.
        float moved;
        Calls expected;
    } cases[] = {
        {false, 15.0f, {"tap 0"}}, // no drag can start, and 15 points is still a tap
        {true, 15.0f, {}},         // the same movement starts a drag instead
        {false, 25.0f, {}},        // too far for a tap
    };
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        scroller->SetDragEnabled(c.dragEnabled);
        scroller->SetScrollPosition(0.0f);
        Press(CentreX);
        Frame();
        MoveTo(CentreX, CentreY - c.moved);
        Frame();
        Release(CentreX, CentreY - c.moved);
        Frame();
        // Leaves time for a late report, so an empty list really means that no tap was made of the
        // release.
        Frames(0.5f);
        // A change of the centred item is not the subject here, so those entries go before the
        // exact comparison. Calling rfind with position 0 tests just the start of the string.
        recorder.calls.erase(std::remove_if(recorder.calls.begin(), recorder.calls.end(),
                                            [](const std::string& s) { return s.rfind("centred", 0) == 0; }),
                             recorder.calls.end());
        EXPECT_EQ(recorder.calls, c.expected) << c.dragEnabled << " " << c.moved;
    }
    EXPECT_GT(recorder.touches, 0);
}

namespace
{
// Deletes the scroller from inside the chosen notification; counts what it still hears after.
struct DeletingDelegate : CDynamicScrollerDelegate
{
    void CentredItemChanged(CDynamicScroller*, int32_t) override { Heard("centred"); }
    void ItemTapped(CDynamicScroller*, int32_t) override { Heard("tap"); }
    void ItemDoubleTapped(CDynamicScroller*, int32_t) override { Heard("double"); }
    void ItemDraggedSideways(CDynamicScroller*, int32_t) override { Heard("sideways"); }
    void ItemTouched(CDynamicScroller*, int32_t) override { Heard("touched"); }
    // Clears owner before the reset, so a notification sent during or after the destruction is
    // counted and cannot delete a second time. The local copy keeps the address for the reset.
    void Heard(const std::string& what)
    {
        if (!owner)
            ++heardAfterDeletion;
        else if (what == deleteOn)
        {
            std::unique_ptr<CDynamicScroller>* scroller = owner;
            owner = nullptr;
            scroller->reset();
        }
    }

    std::string deleteOn;
    std::unique_ptr<CDynamicScroller>* owner = nullptr;
    int heardAfterDeletion = 0;
};
} // namespace

TEST_F(DynamicScrollerTest, ADelegateMayDeleteTheScrollerInsideEachNotification)
{
    const struct
    {
        const char* deleteOn;
        // The gesture that should bring the notification. It may go on after the deletion, because
        // Frame checks for a null scroller.
        std::function<void()> play;
    } cases[] = {
        {"tap", [this] { Tap(CentreX); }},
        {"double",
         [this]
         {
             scroller->SetDoubleTap(true, 0.2f);
             Tap(CentreX);
             Tap(CentreX);
         }},
        {"tap", // reported a window later, from the frame's processing
         [this]
         {
             scroller->SetDoubleTap(true, 0.2f);
             Tap(CentreX);
             Frames(0.5f);
         }},
        {"touched",
         [this]
         {
             Press(CentreX);
             Frame();
         }},
        {"centred", [this] { DragLeft(300.0f); }},
        {"sideways",
         [this]
         {
             scroller->SetSidewaysCheck(true, 45.0f);
             Press(CentreX);
             Frame();
             MoveTo(CentreX, CentreY - 40.0f);
             Frame();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.deleteOn);
        // Builds a new scroller for the case, as the previous one is gone. Input, clock and
        // transitions are carried over, so the input is reset at the end of the loop: some
        // gestures leave the finger down.
        SetUp();
        DeletingDelegate deleting;
        deleting.deleteOn = c.deleteOn;
        deleting.owner = &scroller;
        scroller->AddDelegate(&deleting);
        c.play();
        EXPECT_EQ(scroller, nullptr) << "the notification never came";
        EXPECT_EQ(deleting.heardAfterDeletion, 0);
        input.Reset();
        // Runs while deleting is still in scope, so a scroller that was not deleted does not
        // outlive its delegate.
        TearDown();
    }
}

TEST_F(DynamicScrollerTest, SidewaysDragIsReportedInsteadOfScrolling)
{
    scroller->SetSidewaysCheck(true, 45.0f);
    Press(CentreX + 200.0f);
    Frame();
    // 5 points along the list and 40 across it are about 83 degrees off its axis, beyond the 45
    // allowed. The next move is only about 39 degrees off, measured from the press, but the touch
    // has already been reported as sideways and must not scroll.
    MoveTo(CentreX + 205.0f, CentreY - 40.0f);
    Frame();
    MoveTo(CentreX + 100.0f, CentreY - 80.0f);
    Frame();
    EXPECT_EQ(recorder.calls, (Calls{"sideways 1"}));
    EXPECT_FALSE(scroller->IsDragging());
    EXPECT_EQ(scroller->GetScrollPosition(), 0.0f);
}

TEST_F(DynamicScrollerTest, CentredItemChangesAreReportedOncePerChange)
{
    // The positions round to items 0, 1, 1 and 2. Staying on 0 and staying on 1 report nothing,
    // which leaves two reports, and 1 is the item before the last change.
    scroller->SetScrollPosition(-0.4f);
    scroller->SetScrollPosition(-0.6f);
    scroller->SetScrollPosition(-0.9f);
    scroller->SetScrollPosition(-2.2f);
    EXPECT_EQ(recorder.calls, (Calls{"centred 1", "centred 2"}));
    EXPECT_EQ(scroller->GetPreviousCentredIndex(), 1);
}

TEST_F(DynamicScrollerTest, WheelStepsByPointsOrPagesByItem)
{
    input.TouchMoved(0, 9, CInput::MouseTouchType, CentreX, CentreY, 1.0f); // a hovering mouse
    input.Scroll(-1.0f);
    Frame();
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition(), -0.5f); // 100 points of 200

    scroller->SetWheel(100.0f, true);
    scroller->SetScrollPosition(0.0f);
    input.TouchMoved(0, 9, CInput::MouseTouchType, CentreX, CentreY, 1.0f);
    input.Scroll(-1.0f);
    Frame();
    EXPECT_TRUE(scroller->IsScrollAnimationRunning());
    // The second step counts from the target of the running page and not from the place reached so
    // far: -1 - 1 = -2.
    input.TouchMoved(0, 9, CInput::MouseTouchType, CentreX, CentreY, 1.0f);
    input.Scroll(-1.0f); // while the first page runs: one page further
    Frame();
    Frames(1.0f);
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition(), -2.0f);
    EXPECT_EQ(scroller->GetCentredIndex(), 2);
}

TEST_F(DynamicScrollerTest, KeyboardShortcutPicksTheLastMatchingItem)
{
    scroller->GetItem(1)->shortcutKey = 'b';
    scroller->GetItem(1)->shortcutEnabled = true;
    scroller->GetItem(3)->shortcutKey = 'B';
    scroller->GetItem(3)->shortcutEnabled = true;
    // Matches 'b' and 'B' alike, and of items 1 and 3 the later one wins. The key stays down for
    // two frames but gives one report.
    input.KeyDown('b');
    Frame();
    Frame();
    EXPECT_EQ(recorder.calls, (Calls{"shortcut 3"}));
}

TEST_F(DynamicScrollerTest, ItemListEditsWrapIgnoreAndRenumber)
{
    auto* first = scroller->GetItem(0);
    // Reading wraps round the five items, so -1 means 4 and 7 means 2. Removing does not wrap: -1
    // and 5 are ignored.
    EXPECT_EQ(scroller->GetItem(-1), scroller->GetItem(4));
    EXPECT_EQ(scroller->GetItem(7), scroller->GetItem(2));
    scroller->RemoveItem(-1);
    scroller->RemoveItem(5);
    EXPECT_EQ(scroller->GetItemCount(), 5);

    // Detaching takes the item off the list and sets its index to -1, but the scroller remains its
    // parent and the object can be inserted again.
    scroller->DetachItem(first);
    EXPECT_EQ(scroller->GetItemCount(), 4);
    EXPECT_EQ(first->index, -1);
    EXPECT_EQ(first->GetParent(), scroller.get());
    scroller->InsertItem(first, 2);
    EXPECT_EQ(scroller->GetItem(2), first);
    for (int32_t i = 0; i < scroller->GetItemCount(); ++i)
        EXPECT_EQ(scroller->GetItem(i)->index, i);

    scroller->DestroyChildren();
    EXPECT_EQ(scroller->GetItemCount(), 0);
    // An empty list has nothing to wrap round, so the result is null.
    EXPECT_EQ(scroller->GetItem(0), nullptr);
    auto* lone = new CBaseScrollerItem;
    // Place 3 is past the end of an empty list, so the item lands at 0.
    scroller->InsertItem(lone, 3);
    EXPECT_EQ(scroller->GetItem(0), lone);
    EXPECT_EQ(lone->index, 0);
}

TEST_F(DynamicScrollerTest, PointsMapToVisibleItemsInsideTheRectangle)
{
    // Cells are 200 wide around their item: item 0 covers 400 to 600, item 1 covers 600 to 800 and
    // item 2 covers 800 to 1000, where the rectangle ends.
    EXPECT_EQ(scroller->GetItemAtPoint(CentreX, CentreY), 0);
    EXPECT_EQ(scroller->GetItemAtPoint(CentreX + 290.0f, CentreY), 1);
    EXPECT_EQ(scroller->GetItemAtPoint(CentreX + 499.0f, CentreY), 2);
    EXPECT_EQ(scroller->GetItemAtPoint(CentreX + 500.0f, CentreY), -1); // on the edge: outside
    EXPECT_EQ(scroller->GetItemAtPoint(CentreX - 300.0f, CentreY), -1); // left of item 0: none
    EXPECT_TRUE(scroller->IsItemVisible(2));
    EXPECT_FALSE(scroller->IsItemVisible(4)); // its cell starts at 700, past the half-width 500
    EXPECT_FALSE(scroller->GetItem(4)->inView);
}

// The range of items in view follows the layout: every item between its ends is in view, none
// outside; an empty list has an empty range.
TEST_F(DynamicScrollerTest, TheRangeInViewHoldsExactlyTheItemsInView)
{
    for (const float position : {0.0f, -1.0f, -2.5f, -4.0f})
    {
        scroller->SetScrollPosition(position);
        // A plain scan of the flags finds the expected ends without using the scroller's own
        // range. The loop further down then finds any gap between them.
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t i = 0; i < scroller->GetItemCount(); ++i)
            if (scroller->GetItem(i)->inView)
            {
                first = first < 0 ? i : first;
                last = i;
            }
        ASSERT_GE(first, 0) << position;
        EXPECT_EQ(scroller->GetFirstItemInView(), first) << position;
        EXPECT_EQ(scroller->GetLastItemInView(), last) << position;
        for (int32_t i = first; i <= last; ++i)
            EXPECT_TRUE(scroller->GetItem(i)->inView) << position << " item " << i;
    }
    SetItemCount(0);
    // With the first index above the last, a loop over the range runs zero times.
    EXPECT_GT(scroller->GetFirstItemInView(), scroller->GetLastItemInView());
}

namespace
{
// An item that counts its steps and may say it rests while out of view.
class CountingItem : public CBaseScrollerItem
{
public:
    void Process(const GameTime&) override { ++steps; }
    int steps = 0;
};
} // namespace

// The scroller steps every item in view and every item out of view that does not rest there, by
// its own stepping and when it is moved by hand.
TEST_F(DynamicScrollerTest, ItemsRestingOutOfViewAreNotStepped)
{
    SetItemCount(0);
    std::vector<CountingItem*> items;
    for (int i = 0; i < 6; ++i)
    {
        items.push_back(new CountingItem);
        scroller->AddItem(items.back());
    }
    ASSERT_TRUE(items[0]->inView);
    ASSERT_FALSE(items[4]->inView);
    ASSERT_FALSE(items[5]->inView);
    items[0]->restsOutOfView = true; // in view: stepped all the same
    items[4]->restsOutOfView = true;
    // The frame makes one step and setting the position with a time makes another, hence 2 for the
    // stepped items. Items 4 and 5 are both out of view, and the flag alone makes the difference
    // between 0 and 2.
    Frame();
    scroller->SetScrollPosition(0.0f, GameTime());
    EXPECT_EQ(items[0]->steps, 2);
    EXPECT_EQ(items[4]->steps, 0);
    EXPECT_EQ(items[5]->steps, 2);
}
