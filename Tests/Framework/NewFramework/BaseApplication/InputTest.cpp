/*
 * Feeds touches, mouse, keys, controller buttons and scrolling into CInput and checks the state it
 * keeps and the calls its listeners get. State changes in two steps: an event sets flags at once,
 * and EndFrame then ages them, turning a new press into a held one and a finished one into
 * nothing. For this reason the tests alternate events with EndFrame. A recorder is registered
 * before each test and writes every call as text, so order and content can be compared together.
 */
#include "BaseApplication/Input.h"
#include "Platform/Core.h"
#include "Support/InputRecorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override { input.AddListener(&listener); }

    void ExpectPosition(int32_t slot, int32_t sample, float x, float y)
    {
        const STouchPoint p = input.GetTouchPosition(slot, sample);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
    }

    // Touch times come from this clock, which moves only when a test sets it, so they can be
    // compared exactly.
    CSyntheticClock clock{10.0};
    CInput input;
    InputRecorder listener;
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(InputTest, FingerGoesFromBeganToDownToEndedToFree)
{
    input.TouchBegan(0, 77, 0, 5, 6, 1.0f);
    input.TouchMoved(0, 77, 0, 50, 60, 1.0f); // same frame: ignored
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_BEGAN));
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_DOWN));
    ExpectPosition(0, TOUCH_SAMPLE_CURRENT, 5, 6);

    input.EndFrame();
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_BEGAN));
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_DOWN));

    clock.Set(11.5);
    input.TouchMoved(0, 77, 0, 7, 8, 1.0f);
    ExpectPosition(0, TOUCH_SAMPLE_BEGAN, 5, 6);
    ExpectPosition(0, TOUCH_SAMPLE_CURRENT, 7, 8);
    EXPECT_EQ(input.GetTouchTime(0, TOUCH_SAMPLE_BEGAN), 10.0);
    EXPECT_EQ(input.GetTouchTime(0, TOUCH_SAMPLE_CURRENT), 11.5);
    input.EndFrame();

    input.TouchEnded(0, 77, 0, 9, 10);
    EXPECT_EQ(input.TouchHasFlags(0, 0xFF), input.TouchHasFlags(0, TOUCH_ENDED));
    ExpectPosition(0, TOUCH_SAMPLE_ENDED, 9, 10);
    input.EndFrame();
    // The ended state lasts until the next EndFrame, which clears the flags and also sets the
    // stored positions back to zero.
    EXPECT_FALSE(input.TouchHasFlags(0, 0xFF));
    ExpectPosition(0, TOUCH_SAMPLE_ENDED, 0, 0);
    // A key that holds no slot is answered with a free one, or with -1 when all are taken.
    EXPECT_EQ(input.FindTouchSlot(12345), 0); // the slot is free again

    // The move made in the first frame is still reported, but with the unchanged position 5,6
    // instead of 50,60.
    EXPECT_EQ(listener.calls, (Calls{"began 0 5,6", "moved 0 5,6", "moved 0 7,8", "ended 0 9,10"}));
}

TEST_F(InputTest, SeventhTouchIsIgnoredUntilASlotFrees)
{
    // Key n takes slot n - 1 and starts at x = n, so each slot can be told by its position. Key 7
    // finds no slot and isn't reported to the listener either, which leaves six calls.
    for (int32_t key = 1; key <= 7; ++key)
        input.TouchBegan(key - 1, key, 0, float(key), 0, 1.0f);
    EXPECT_EQ(input.FindTouchSlot(7), -1);
    EXPECT_EQ(listener.calls.size(), 6u);
    for (int32_t slot = 0; slot < CInput::TouchSlotCount; ++slot)
        ExpectPosition(slot, TOUCH_SAMPLE_BEGAN, float(slot + 1), 0);

    // Ending key 3 doesn't free slot 2 by itself; the EndFrame after it does. Only then can key 7
    // begin there.
    input.TouchEnded(2, 3, 0, 0, 0);
    input.EndFrame();
    input.TouchBegan(2, 7, 0, 70, 0, 1.0f);
    ExpectPosition(2, TOUCH_SAMPLE_BEGAN, 70, 0);
}

TEST_F(InputTest, MouseHoversAndKeepsItsSlot)
{
    constexpr TouchKey mouse = 1;
    // A mouse move without a press takes a slot and hovers, with its position kept in a sample of
    // its own.
    input.TouchMoved(0, mouse, CInput::MouseTouchType, 3, 4, 1.0f);
    EXPECT_TRUE(input.IsUsingMouse());
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_HOVER));
    ExpectPosition(0, TOUCH_SAMPLE_HOVER, 3, 4);

    input.TouchBegan(0, mouse, CInput::MouseTouchType, 3, 4, 1.0f);
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_HOVER));
    input.EndFrame();
    input.TouchEnded(0, mouse, CInput::MouseTouchType, 20, 30);
    input.EndFrame();

    // Where a finger's slot would now be free, the mouse goes back to hovering at the release
    // point 20,30. Its slot stays taken, so an unknown key is offered slot 1.
    EXPECT_EQ(input.TouchHasFlags(0, 0xFF), input.TouchHasFlags(0, TOUCH_HOVER));
    ExpectPosition(0, TOUCH_SAMPLE_HOVER, 20, 30);
    EXPECT_EQ(input.FindTouchSlot(99), 1);

    // Reset keeps the mouse in slot 0, still hovering, whereas it drops finger touches.
    input.Reset();
    EXPECT_TRUE(input.IsUsingMouse());
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_HOVER));
    EXPECT_EQ(input.FindTouchSlot(mouse), 0);
}

TEST_F(InputTest, CancelledTouchEndsAtItsCurrentPositionAndUnknownKeysAreIgnored)
{
    // Key 5 has not begun, so this changes no slot and makes no listener call: the list at the end
    // of the test holds only the later two.
    input.TouchCancelled(0, 5, 0);
    EXPECT_FALSE(input.TouchHasFlags(0, 0xFF));

    // The first argument, 4, is what listeners are told. The touch itself is stored in slot 0, the
    // first free one.
    input.TouchBegan(4, 5, 0, 1, 2, 1.0f);
    // A cancel carries no position, so the ended sample takes the last current one, 1,2.
    input.TouchCancelled(4, 5, 0);
    EXPECT_EQ(input.TouchHasFlags(0, 0xFF), input.TouchHasFlags(0, TOUCH_ENDED));
    ExpectPosition(0, TOUCH_SAMPLE_ENDED, 1, 2);
    EXPECT_EQ(listener.calls, (Calls{"began 4 1,2", "cancelled 4"}));
}

TEST_F(InputTest, KeyAgesFromPressedToHeldToReleasedToNothing)
{
    struct SStep
    {
        const char* action;
        uint32_t flags;
    };
    // The flags go 0x09, 0x08, 0x08, 0x04, 0. The second "down" comes while the key is already
    // held and doesn't bring back the bit that the frame dropped.
    const SStep steps[] = {{"down", 0x09}, {"frame", 0x08}, {"down", 0x08}, {"up", 0x04}, {"frame", 0}};
    for (const SStep& step : steps)
    {
        const std::string action = step.action;
        if (action == "down")
            input.KeyDown('q');
        else if (action == "up")
            input.KeyUp('q');
        else
            input.EndFrame();
        // The key is reported as 'q' and asked for as 'Q': stored state ignores case.
        for (uint32_t bit : {KEY_PRESSED, KEY_RELEASED, KEY_HELD})
            EXPECT_EQ(input.KeyHasFlags('Q', bit), (step.flags & bit) != 0) << action << " bit " << bit;
    }
    // Listeners hear every report, in the case it was reported.
    EXPECT_EQ(listener.calls, (Calls{"down 113", "down 113", "up 113"}));
}

TEST_F(InputTest, KeyPressedAndReleasedInOneFrameShowsOnlyTheRelease)
{
    input.KeyDown('A');
    // The release replaces the press at once, so code that looks only once per frame sees no press
    // for such a short tap.
    input.KeyUp('a');
    EXPECT_TRUE(input.KeyHasFlags('a', KEY_RELEASED));
    EXPECT_FALSE(input.KeyHasFlags('a', KEY_PRESSED | KEY_HELD));
    input.EndFrame();
    EXPECT_FALSE(input.AnyKeyHasFlags(0xFF));
}

TEST_F(InputTest, CodesOutsideTheirRangeAreIgnored)
{
    input.KeyDown(256);
    input.KeyDown(-1);
    input.ControllerButtonDown(255);
    input.ControllerButtonDown(275);
    EXPECT_FALSE(input.AnyKeyHasFlags(0xFF));
    EXPECT_TRUE(listener.calls.empty());

    // Controller buttons share the key table, so button 264 can also be read as a key. KeyDown
    // still refuses 256, and ControllerButtonDown refuses 255 and 275.
    input.ControllerButtonDown(264);
    EXPECT_TRUE(input.ControllerButtonHasFlags(264, KEY_PRESSED));
    EXPECT_TRUE(input.KeyHasFlags(264, KEY_PRESSED));
    // Queries outside the range answer with no flags, a zero position or a zero time. Slot 6 is
    // the first one past the end, as slots run from 0 to 5.
    EXPECT_FALSE(input.KeyHasFlags(300, 0xFF));
    EXPECT_FALSE(input.ControllerButtonHasFlags(65, 0xFF));
    ExpectPosition(6, 0, 0, 0);
    EXPECT_EQ(input.GetTouchTime(6, 0), 0.0);
    EXPECT_FALSE(input.TouchHasFlags(6, 0xFF));
}

TEST_F(InputTest, ForceHoldNeedsADownTouchPressedLongAndHardEnough)
{
    input.TouchBegan(0, 1, 0, 0, 0, 0.9f);
    input.EndFrame();
    // The touch began at 10.0, so it has now lasted 0.6 seconds with pressure 0.9. That passes 0.5
    // for both limits, but fails a pressure of 0.95 and a duration of 1.0.
    clock.Set(10.6);
    input.TouchMoved(0, 1, 0, 0, 0, 0.9f);
    EXPECT_TRUE(input.IsForceHold(0, 0.5f, 0.5));
    EXPECT_FALSE(input.IsForceHold(0, 0.95f, 0.5));
    EXPECT_FALSE(input.IsForceHold(0, 0.5f, 1.0));
    input.TouchEnded(0, 1, 0, 0, 0);
    // Zero limits would let any pressure and duration through, so the refusal comes from the touch
    // no longer being down.
    EXPECT_FALSE(input.IsForceHold(0, 0.0f, 0.0));
}

TEST_F(InputTest, ScrollSumsOverTheFrame)
{
    input.Scroll(2);
    input.Scroll(3);
    EXPECT_EQ(input.GetScrollDelta(), 5.0f);
    input.EndFrame();
    EXPECT_EQ(input.GetScrollDelta(), 0.0f);
    EXPECT_EQ(listener.calls, (Calls{"scroll 2", "scroll 3"}));
}

TEST_F(InputTest, ResetForgetsTouchesAndKeysAndTellsListeners)
{
    input.TouchBegan(0, 1, 0, 4, 4, 1.0f);
    input.KeyDown('x');
    input.Scroll(1);
    input.Reset();
    EXPECT_FALSE(input.TouchHasFlags(0, 0xFF));
    EXPECT_FALSE(input.AnyKeyHasFlags(0xFF));
    EXPECT_EQ(input.GetScrollDelta(), 0.0f);
    // The touch and key are dropped without an ended or up call; listeners learn of it only
    // through this one.
    EXPECT_EQ(listener.calls.back(), "reset");
    input.EndFrame();
    EXPECT_EQ(listener.calls.back(), "reset"); // nothing left to move
}

TEST_F(InputTest, ListenersAreCalledNewestFirstAndMayLeaveDuringACall)
{
    // Removes itself and a second listener from inside a callback, to change the list while it is
    // being walked. The call is recorded first, so it shows up even though the listener then
    // leaves.
    struct SelfRemoving : InputRecorder
    {
        explicit SelfRemoving(CInput& in) : owner(in) {}
        void KeyDown(int32_t code) override
        {
            InputRecorder::KeyDown(code);
            owner.RemoveListener(this);
            owner.RemoveListener(victim);
        }
        CInput& owner;
        IInput* victim = nullptr;
    };
    InputRecorder older;
    SelfRemoving newer(input);
    newer.victim = &older;
    input.AddListener(&older); // order now: older, listener
    input.AddListener(&newer); // order now: newer, older, listener

    // The first press reaches newer, which takes itself and older off the list. older was next in
    // turn and must be skipped, while listener is still called. The second press finds only
    // listener.
    input.KeyDown('k');
    input.KeyDown('k');
    EXPECT_EQ(newer.calls, (Calls{"down 107"}));
    EXPECT_TRUE(older.calls.empty());
    EXPECT_EQ(listener.calls, (Calls{"down 107", "down 107"}));

    input.RemoveListener(&listener);
    input.KeyDown('k');
    EXPECT_EQ(listener.calls.size(), 2u);
}
