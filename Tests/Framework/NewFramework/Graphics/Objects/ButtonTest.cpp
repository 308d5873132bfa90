/*
 * Drives a button with touches and checks which events reach its delegates, how the button looks
 * and which touches it still holds. The touch calls only record what a finger did; events go out
 * when a step runs, through ProcessButtons on a delegate for the buttons it holds or ProcessInput
 * on one button. The recording delegate stores what it hears and may then run a handler, which
 * lets the tests reset, remove or delete buttons in the middle of a step. The last tests cover the
 * links between buttons and delegates, which either side may break by being destroyed first.
 */
#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include "BaseApplication/Input.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// A button whose look is a plain node: a w × h box centred on its position.
class CBoxButton : public CBaseButton, public CBasePositionableObject
{
public:
    CBoxButton(CInput* input, float x, float y, float w, float h) : CBaseButton(input, "box", true)
    {
        SetXY(x, y);
        SetWH(w, h);
    }
    void UpdateHitArea() override
    {
        // The extents are relative to the button's position, so a 40 × 40 button gets a box from
        // -20 to 20 in both axes wherever it stands.
        UpdateHitAreaFrom(*this, -GetHalfW(), GetHalfW(), -GetHalfH(), GetHalfH());
    }
    void UpdateHoverLook() override { UpdateHoverScale(*this); }
    void ApplyPressedLook() override { ApplyPressedScale(*this); }
    void RemovePressedLook() override { RemovePressedScale(*this); }
    void OnTapped() override { ++taps; }

    int taps = 0;
};

class CRecordingDelegate : public IButtonDelegate
{
public:
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override
    {
        // Event and mask are stored before the handler runs, because the handler may delete the
        // button; the notification is then counted all the same.
        events.push_back(callback.event);
        touchMasks.push_back(callback.touchMask);
        if (onPress)
            onPress(button, callback);
    }
    // Taking the events also empties the list, so a check sees only what arrived since the
    // previous take.
    std::vector<uint32_t> TakeEvents() { return std::exchange(events, {}); }

    std::vector<uint32_t> events;
    std::vector<uint32_t> touchMasks;
    std::function<void(CBaseButton*, SButtonCB&)> onPress;
};

using Events = std::vector<uint32_t>;

class ButtonTest : public ::testing::Test
{
protected:
    // The constructor body runs after all members are built, so it can use the button and the
    // delegate although they are declared further down.
    ButtonTest() { button.AddDelegate({0xF, BUTTON_EVENT_ALL, &delegate}); }

    // The button covers 80..120 in both axes.
    CInput input;
    // The button keeps a pointer to the input, so the input is declared first and outlives it. The
    // delegate, declared last, is destroyed before the button it is registered with.
    CBoxButton button{&input, 100, 100, 40, 40};
    CRecordingDelegate delegate;
};
} // namespace

TEST_F(ButtonTest, TapSendsDownThenReleaseAndTap)
{
    button.TouchBegan(0, {100, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_DOWN_INSIDE});
    EXPECT_TRUE(button.IsPressedLookApplied());
    EXPECT_FLOAT_EQ(button.GetScale().x, 0.9f);

    // The finger lifts 5 units from where it went down, still within 80..120, so the release
    // counts as a tap.
    button.TouchEnded(0, {105, 95});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), (Events{BUTTON_EVENT_RELEASED_INSIDE, BUTTON_EVENT_TAPPED}));
    EXPECT_EQ(button.taps, 1);
    EXPECT_FALSE(button.IsPressedLookApplied());
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.0f);
    EXPECT_TRUE(button.GetTouches().empty());
    // The ended touch was dropped in the step before, so one more step has nothing to send.
    delegate.ProcessButtons();
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(ButtonTest, TapThroughTheInputSystem)
{
    // The button is not called directly here: its touches come through the input object it was
    // built with. Each frame is ended only after the buttons had their step.
    input.TouchBegan(0, 7, 0, 100, 100, 1.0f);
    delegate.ProcessButtons();
    input.EndFrame();
    input.TouchEnded(0, 7, 0, 101, 101);
    delegate.ProcessButtons();
    input.EndFrame();
    EXPECT_EQ(delegate.TakeEvents(),
              (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_RELEASED_INSIDE, BUTTON_EVENT_TAPPED}));
}

TEST_F(ButtonTest, SlidingOutRepeatsUntilTheNextUpdateAndCancelsTheTap)
{
    button.TouchBegan(0, {100, 100});
    delegate.ProcessButtons();
    button.TouchMoved(0, {150, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(),
              (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_MOVED_OUT, BUTTON_EVENT_MOVED_OUTSIDE}));
    EXPECT_FALSE(button.IsPressedLookApplied());
    // No new touch position came in, so the touch still counts as just having left and MOVED_OUT
    // is sent a second time.
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), (Events{BUTTON_EVENT_MOVED_OUT, BUTTON_EVENT_MOVED_OUTSIDE}));
    // Now the previous position (150) and the new one (160) are both outside, which leaves only
    // MOVED_OUTSIDE.
    button.TouchMoved(0, {160, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_MOVED_OUTSIDE});
    // Released outside: no release, no tap.
    button.TouchEnded(0, {160, 100});
    delegate.ProcessButtons();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(button.taps, 0);
    EXPECT_TRUE(button.GetTouches().empty());
}

TEST_F(ButtonTest, SlidingInPressesAndTheTouchAreaKeepsItsScreenSize)
{
    button.TouchBegan(0, {150, 100});
    delegate.ProcessButtons();
    EXPECT_TRUE(delegate.TakeEvents().empty());
    // A finger that went down outside and slides in sends MOVED_INSIDE, not DOWN_INSIDE, but it
    // presses the button all the same.
    button.TouchMoved(0, {100, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_MOVED_INSIDE});
    ASSERT_TRUE(button.IsPressedLookApplied());
    // The hit area is scaled by the inverse of the pressed scale: 40 × 0.9 × (1 / 0.9) = 40, so it
    // still covers 80..120. Without this, a finger near the edge would leave the button merely
    // because it shrank.
    EXPECT_FLOAT_EQ(button.GetHitAreaScale().x, 1.0f / 0.9f);

    // The picture shrank to 82..118, the touch area did not.
    button.TouchMoved(0, {119.5f, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_MOVED_INSIDE});
    button.TouchMoved(0, {120.5f, 100});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), (Events{BUTTON_EVENT_MOVED_OUT, BUTTON_EVENT_MOVED_OUTSIDE}));
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.0f);
}

TEST_F(ButtonTest, EdgesAreOutside)
{
    // Touch 0 lies exactly on the right edge and touch 1 exactly on the top edge; both count as
    // outside. Touch 2 is 0.01 within two edges and is the only one heard, with mask 1 << 2 = 4.
    button.TouchBegan(0, {120, 100});
    button.TouchBegan(1, {100, 80});
    button.TouchBegan(2, {80.01f, 119.99f});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_DOWN_INSIDE});
    EXPECT_EQ(delegate.touchMasks, std::vector<uint32_t>{4});
}

TEST_F(ButtonTest, TouchMasksChooseWhichDelegatesHear)
{
    CRecordingDelegate first, other;
    CBoxButton masked(&input, 100, 100, 40, 40);
    masked.AddDelegate({0x1, BUTTON_EVENT_ALL, &first});
    masked.AddDelegate({0x2, BUTTON_EVENT_DOWN_INSIDE, &other});
    // A null delegate is registered with a mask that matches touch 0, so the steps below must get
    // past it without a call.
    masked.AddDelegate({0x1, BUTTON_EVENT_ALL, nullptr});
    masked.TouchBegan(1, {100, 100});
    masked.ProcessInput();
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(other.TakeEvents(), Events{BUTTON_EVENT_DOWN_INSIDE});
    // Touch 5 has no bit of its own in the four-bit masks and reports 15, which matches both
    // delegates. Touch 0 went down later but is told first, hence the masks 1 and then 15.
    masked.TouchBegan(5, {100, 100});
    masked.TouchBegan(0, {100, 100});
    masked.ProcessInput();
    EXPECT_EQ(first.TakeEvents(), (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_DOWN_INSIDE}));
    EXPECT_EQ(first.touchMasks, (std::vector<uint32_t>{1, 15}));
    // Touch 1 has not been updated, so it tells its news again.
    EXPECT_EQ(other.TakeEvents(), (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_DOWN_INSIDE}));
}

TEST_F(ButtonTest, ResetFromANotificationWaitsForTheEndOfTheStep)
{
    // The handler asks for a reset while the button is still going through its touches. Both
    // touches are told first; only then are the touches and the pressed look cleared.
    delegate.onPress = [](CBaseButton* pressed, SButtonCB&) { pressed->ResetTouches(); };
    button.TouchBegan(0, {100, 100});
    button.TouchBegan(1, {101, 101});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_DOWN_INSIDE}));
    EXPECT_TRUE(button.GetTouches().empty());
    EXPECT_FALSE(button.IsPressedLookApplied());

    // A touch removed by the input while notifications run ends the step.
    delegate.onPress = [](CBaseButton* pressed, SButtonCB&)
    {
        // The first notification removes both touches, so the second one is not sent, unlike with
        // the reset above.
        pressed->TouchRemoved(0);
        pressed->TouchRemoved(1);
    };
    button.TouchBegan(0, {100, 100});
    button.TouchBegan(1, {101, 101});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.TakeEvents(), Events{BUTTON_EVENT_DOWN_INSIDE});
}

TEST_F(ButtonTest, DisabledButtonsStayQuietAndKeepTheirHitArea)
{
    button.TouchBegan(0, {100, 100});
    delegate.ProcessButtons();
    delegate.TakeEvents();
    button.SetDisabled(true);
    EXPECT_TRUE(button.GetTouches().empty());
    EXPECT_FALSE(button.IsPressedLookApplied());
    // A disabled button still records the touch, as the size check below shows, but sends nothing
    // however many steps run.
    button.TouchBegan(0, {100, 100});
    for (int frame = 0; frame < 50; ++frame)
        delegate.ProcessButtons();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(button.GetTouches().size(), 1u);
    const auto& box = static_cast<const AABoundingBox2D&>(button.GetHitArea());
    EXPECT_EQ(box.minX, -20.0f);
    EXPECT_EQ(box.maxY, 20.0f);

    // Enabling drops the touches gathered while disabled, so a finger that is already down does
    // not press the button.
    button.SetDisabled(false);
    EXPECT_TRUE(button.GetTouches().empty());
}

TEST_F(ButtonTest, HoverGrowsTheButtonUntilThePointerLeaves)
{
    // The mouse is pressed and released at (0, 0), clear of the button, so the later move to (100,
    // 100) is a pointer with nothing held down.
    input.TouchBegan(0, 1, CInput::MouseTouchType, 0, 0, 1.0f);
    input.EndFrame();
    input.TouchEnded(0, 1, CInput::MouseTouchType, 0, 0);
    input.EndFrame();
    input.TouchMoved(0, 1, CInput::MouseTouchType, 100, 100, 1.0f);
    button.ProcessInput();
    EXPECT_TRUE(button.IsHovered());
    EXPECT_TRUE(button.IsPointerOver());
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.05f);
    // A second step over the button must not grow it again: the scale stays 1.05 and does not
    // become 1.05 × 1.05.
    button.ProcessInput();
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.05f);
    input.TouchMoved(0, 1, CInput::MouseTouchType, 300, 300, 1.0f);
    button.ProcessInput();
    EXPECT_FALSE(button.IsHovered());
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.0f);
    EXPECT_FLOAT_EQ(button.GetHitAreaScale().x, 1.0f);
}

TEST_F(ButtonTest, CustomHitAreaReplacesTheBox)
{
    button.SetCustomHitArea(std::make_unique<BoundingCircle2D>(0.0f, 0.0f, 10.0f));
    // This touch is 18 units from the centre, inside the 40 × 40 box but outside the circle of
    // radius 10. The next one is about 7.1 away and inside, so only mask 2 is heard.
    button.TouchBegan(0, {118, 100});
    button.TouchBegan(1, {105, 105});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.touchMasks, std::vector<uint32_t>{2});
}

TEST_F(ButtonTest, BaseVisibilityCallsReportTheyAreEmpty)
{
    LogCapture log;
    AnalyticsRecorder analytics;
    button.SetInvisibleAndDisabled();
    button.SetVisibleAndEnabled();
    EXPECT_TRUE(log.Contains("Calling empty base method: CBaseButton::SetInvisibleAndDisabled()."));
    EXPECT_TRUE(log.Contains("Calling empty base method: CBaseButton::SetVisibleAndEnabled()."));
    EXPECT_FALSE(button.IsDisabled());
}

TEST(ButtonDelegate, QueuesChangesMadeWhileProcessing)
{
    CInput input;
    CBoxButton a(&input, 0, 0, 10, 10), b(&input, 50, 0, 10, 10), c(&input, 90, 0, 10, 10);
    // Goes first: it holds c without c knowing.
    CRecordingDelegate delegate;
    a.AddDelegate({0xF, BUTTON_EVENT_ALL, &delegate});
    // The handler edits the button list while ProcessButtons is walking it. Applied in order, a is
    // removed and added back, b is added and removed again, and c is added twice but listed once,
    // which leaves a and c.
    delegate.onPress = [&](CBaseButton*, SButtonCB&)
    {
        delegate.RemoveButton(&a);
        delegate.AddButton(&a);
        delegate.AddButton(&b);
        delegate.RemoveButton(&b);
        delegate.AddButton(&c);
        delegate.AddButton(&c);
    };
    a.TouchBegan(0, {0, 0});
    delegate.ProcessButtons();
    EXPECT_EQ(delegate.GetButtons(), (std::vector<CBaseButton*>{&a, &c}));
}

TEST(ButtonDelegate, ButtonsAndDelegatesForgetEachOther)
{
    CInput input;
    auto button = std::make_unique<CBoxButton>(&input, 0, 0, 10, 10);
    IButtonDelegate* slot = nullptr;
    {
        CRecordingDelegate delegate;
        slot = &delegate;
        // The delegate is given the address of this pointer and sets it to null when it is
        // destroyed.
        delegate.AddReference(&slot);
        button->AddDelegate({0xF, BUTTON_EVENT_ALL, &delegate});
        // A second entry for the same delegate does not list the button twice on the delegate's
        // side.
        button->AddDelegate({0x1, BUTTON_EVENT_TAPPED, &delegate});
        ASSERT_EQ(delegate.GetButtons().size(), 1u);
    }
    EXPECT_EQ(slot, nullptr);
    // The delegate is gone: the button no longer calls it.
    button->TouchBegan(0, {0, 0});
    // Both entries must be gone from the button by now, or this step would call a destroyed
    // object.
    button->ProcessInput();

    CRecordingDelegate keeper;
    button->AddDelegate({0xF, BUTTON_EVENT_ALL, &keeper});
    // The other direction: a dying button takes itself out of the lists of its delegates.
    button.reset();
    EXPECT_TRUE(keeper.GetButtons().empty());
}

TEST(ButtonDelegate, ANotificationMayDeleteItsButton)
{
    CInput input;
    CRecordingDelegate delegate;
    // Held by a raw pointer because the handler below deletes it in the middle of a step.
    auto* doomed = new CBoxButton(&input, 0, 0, 10, 10);
    CBoxButton other(&input, 0, 0, 10, 10);
    other.AddDelegate({0xF, BUTTON_EVENT_ALL, &delegate});
    doomed->AddDelegate({0xF, BUTTON_EVENT_ALL, &delegate});
    delegate.onPress = [&](CBaseButton* pressed, SButtonCB&)
    {
        if (pressed == doomed)
            delete doomed;
    };
    doomed->TouchBegan(0, {0, 0});
    doomed->TouchBegan(1, {1, 1});
    other.TouchBegan(0, {0, 0});
    delegate.ProcessButtons();
    // One event comes from the other button and one from the first touch of the doomed button. Its
    // second touch is not told, as the button is gone by then.
    EXPECT_EQ(delegate.TakeEvents(), (Events{BUTTON_EVENT_DOWN_INSIDE, BUTTON_EVENT_DOWN_INSIDE}));
    EXPECT_EQ(delegate.GetButtons(), std::vector<CBaseButton*>{&other});
}
