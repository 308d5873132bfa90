/*
 * Checks how SDL events become the game's input, and which releases are put off by a frame. The
 * fixture sends made-up events through DeliverSdlInput, with a fixed window size and touch
 * mapping, into a CInput whose touches, keys, scroll and controller buttons are then read. The
 * last test asks CFramePresses directly whether an event must wait, with NewFrame marking the
 * border between frames.
 */
#include "BaseApplication/Input.h"
#include "Platform/Linux/SdlInput.h"

#include <gtest/gtest.h>

namespace
{
struct SdlInputTest : ::testing::Test
{
    SdlInputTest()
    {
        mapping.inputScale = 2.0f; // a 1136x640 window shows 568x320 logical units
        mapping.fullLogicalHeight = mapping.logicalHeight = 320;
    }
    void Send(const SDL_Event& event) { DeliverSdlInput(input, event, mapping, 1136, 640); }

    CInput input;
    STouchMapping mapping;
};

// The defaults describe a left click of a real mouse. SDL_TOUCH_MOUSEID as the device marks a
// mouse event that SDL made from a finger touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}
} // namespace

TEST_F(SdlInputTest, LeftMouseButtonIsATouchInLogicalUnits)
{
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 100));
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_BEGAN));
    EXPECT_TRUE(input.IsUsingMouse());
    // The window position is divided by the input scale: 200 / 2 = 100 and 100 / 2 = 50.
    EXPECT_FLOAT_EQ(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).x, 100.0f);
    EXPECT_FLOAT_EQ(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).y, 50.0f);
    Send(MouseButton(SDL_MOUSEBUTTONUP, 220, 100));
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_ENDED));

    // The first click also used touch 0, so its flags have to be gone before the check that
    // nothing began there.
    input.EndFrame();
    input.EndFrame();
    // Right clicks and the mouse copies of finger touches are not touches.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_FALSE(input.TouchHasFlags(0, TOUCH_BEGAN));
}

TEST_F(SdlInputTest, FingersKeysWheelAndControllerButtons)
{
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 0; // SDL numbers fingers from 0
    // SDL gives finger positions as fractions of the window: 0.5 * 1136 / 2 = 284 and 0.25 * 640 /
    // 2 = 80.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Send(finger);
    EXPECT_TRUE(input.TouchHasFlags(0, TOUCH_BEGAN));
    EXPECT_FLOAT_EQ(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).x, 284.0f);
    EXPECT_FLOAT_EQ(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).y, 80.0f);
    // Only the id differs, which is enough to make it a second touch beside the first.
    finger.tfinger.fingerId = 1;
    Send(finger);
    EXPECT_TRUE(input.TouchHasFlags(1, TOUCH_BEGAN));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    Send(key);
    // SDL's key code is the lower-case letter, while CInput is asked for the upper-case one.
    EXPECT_TRUE(input.KeyHasFlags('A', KEY_PRESSED));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The fractional wheel movement must arrive unrounded and with its sign.
    wheel.wheel.preciseY = -1.5f;
    Send(wheel);
    EXPECT_FLOAT_EQ(input.GetScrollDelta(), -1.5f);

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Send(button);
    EXPECT_TRUE(input.ControllerButtonHasFlags(264, KEY_PRESSED)); // the back button
}

// A release in the frame of its press waits for the next frame, with what follows it; other
// buttons, mouse copies of fingers and a release of an older press never wait.
TEST(FramePressesTest, AReleaseInTheFrameOfItsPressWaitsForTheNextFrame)
{
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    SDL_Event fingerUp = finger;
    fingerUp.type = SDL_FINGERUP;

    CFramePresses presses;
    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5)));
    EXPECT_TRUE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONUP, 5, 5))) << "a quick click";
    // The new frame forgets the press, so the same release passes when it is offered again.
    presses.NewFrame();
    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONUP, 5, 5))) << "its release, a frame later";

    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(presses.MustWait(MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));

    EXPECT_FALSE(presses.MustWait(finger));
    // Finger 3 went down in this frame but finger 4 did not: releases are matched to presses by
    // finger id.
    SDL_Event otherFinger = fingerUp;
    otherFinger.tfinger.fingerId = 4;
    EXPECT_FALSE(presses.MustWait(otherFinger)) << "another finger's release";
    EXPECT_TRUE(presses.MustWait(fingerUp)) << "a tap";
    presses.NewFrame();
    EXPECT_FALSE(presses.MustWait(fingerUp));
}
