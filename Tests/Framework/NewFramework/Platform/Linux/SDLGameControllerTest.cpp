/*
 * Plugs SDL virtual joysticks in and out under a C_SDL_GameController and checks the element table
 * that Poll fills. A test changes raw buttons or axes on the virtual device, calls Poll, and only
 * then reads the value and state of an element. States come from comparing one poll with the next,
 * so the number of Poll calls between checks is part of what is tested.
 */
#include "Platform/Linux/SDLGameController.h"
#include "Support/VirtualJoystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
class SDLGameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller brings up SDL's controller support itself; the test only needs it
        // before the first device is attached. Only our virtual devices may be present.
        if (SDL_NumJoysticks() != 0)
            GTEST_SKIP() << "a real joystick is connected";
    }

    // As a member it is constructed before SetUp runs, so SDL's joystick support is already up
    // when SetUp counts the devices.
    C_SDL_GameController controller;
};
} // namespace

TEST_F(SDLGameControllerTest, FirstGamepadFillsTheElementTable)
{
    VirtualJoystick pad(true);
    ASSERT_TRUE(pad.IsAttached()) << SDL_GetError();

    struct SButtonCase
    {
        SDL_GameControllerButton button;
        uint32_t element;
    };
    const SButtonCase buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, GCE_ButtonA},
        {SDL_CONTROLLER_BUTTON_B, GCE_ButtonB},
        {SDL_CONTROLLER_BUTTON_X, GCE_ButtonX},
        {SDL_CONTROLLER_BUTTON_Y, GCE_ButtonY},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GCE_DPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GCE_DPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GCE_DPadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GCE_DPadRight},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GCE_LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GCE_RightShoulder},
    };
    // The second poll, after the release, brings the element back to zero before the next button
    // is tried.
    for (const SButtonCase& c : buttons)
    {
        pad.SetButton(c.button, true);
        controller.Poll();
        EXPECT_EQ(controller.GetValue(c.element), 1.0f) << "element " << c.element;
        EXPECT_EQ(controller.GetState(c.element), GCS_Pressed) << "element " << c.element;
        pad.SetButton(c.button, false);
        controller.Poll();
        EXPECT_EQ(controller.GetValue(c.element), 0.0f) << "element " << c.element;
    }

    struct SAxisCase
    {
        SDL_GameControllerAxis axis;
        Sint16 raw;
        uint32_t element;
        float expected;
    };
    // The raw range is lopsided, -32768 to 32767, yet both ends must give exactly 1 in size. SDL's
    // stick Y grows downward while the table's grows upward, so raw 32767 on the right stick's Y
    // becomes -1.
    const SAxisCase axes[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, GCE_LeftTrigger, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, GCE_RightTrigger, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, GCE_LeftStickX, -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, GCE_LeftStickY, 1.0f}, // pushed away: up
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, GCE_RightStickX, 1.0f},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, GCE_RightStickY, -1.0f},
    };
    // The axes are set together before a single poll, so one that wrote to another's element would
    // show.
    for (const SAxisCase& c : axes)
        pad.SetAxis(c.axis, c.raw);
    controller.Poll();
    for (const SAxisCase& c : axes)
    {
        EXPECT_EQ(controller.GetValue(c.element), c.expected) << "element " << c.element;
        EXPECT_EQ(controller.GetState(c.element), GCS_Pressed) << "element " << c.element;
    }
    // Indices without an input stay zero even with the sticks and triggers at their ends.
    for (uint32_t unused : {0u, 1u, 17u, 20u})
        EXPECT_EQ(controller.GetValue(unused), 0.0f);
    EXPECT_EQ(pad.PlayerIndex(), 0);
}

TEST_F(SDLGameControllerTest, StartPressCountsAsPauseForOnePoll)
{
    VirtualJoystick pad(true);
    ASSERT_TRUE(pad.IsAttached()) << SDL_GetError();
    pad.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    controller.Poll();
    EXPECT_EQ(controller.GetValue(GCE_Pause), 1.0f);
    EXPECT_EQ(controller.GetState(GCE_Pause), GCS_Pressed);
    // The button is still down here, yet the element is already released: holding Start does not
    // keep the pause pressed.
    controller.Poll();
    EXPECT_EQ(controller.GetValue(GCE_Pause), 0.0f);
    EXPECT_EQ(controller.GetState(GCE_Pause), GCS_Released);
}

TEST_F(SDLGameControllerTest, UnpluggedControllerReleasesWhatWasHeld)
{
    VirtualJoystick pad(true);
    ASSERT_TRUE(pad.IsAttached()) << SDL_GetError();
    // Attaching the device is not enough; the controller takes it up in Poll.
    EXPECT_FALSE(controller.IsConnected());
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    controller.Poll();
    // Nothing changed since the last poll, which turns pressed into held.
    controller.Poll();
    EXPECT_TRUE(controller.IsConnected());
    EXPECT_EQ(controller.GetState(GCE_ButtonA), GCS_Held);

    pad.Detach();
    // The lost device is reported as an ordinary release for one poll, then as up, so a held
    // button cannot stay stuck.
    controller.Poll();
    EXPECT_FALSE(controller.IsConnected());
    EXPECT_EQ(controller.GetValue(GCE_ButtonA), 0.0f);
    EXPECT_EQ(controller.GetState(GCE_ButtonA), GCS_Released);
    controller.Poll();
    EXPECT_EQ(controller.GetState(GCE_ButtonA), GCS_Up);

    VirtualJoystick second(true); // a pad plugged in later is picked up
    ASSERT_TRUE(second.IsAttached()) << SDL_GetError();
    second.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    controller.Poll();
    EXPECT_EQ(controller.GetState(GCE_ButtonB), GCS_Pressed);
}

TEST_F(SDLGameControllerTest, DeviceWithoutAGamepadMappingIsNotRead)
{
    VirtualJoystick stick(false);
    ASSERT_TRUE(stick.IsAttached()) << SDL_GetError();
    // The joystick does report a press, but SDL has no gamepad mapping for it, so no element may
    // leave the up state.
    stick.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    controller.Poll();
    for (uint32_t element = 0; element < C_GameController::ElementCount; ++element)
    {
        EXPECT_EQ(controller.GetValue(element), 0.0f);
        EXPECT_EQ(controller.GetState(element), GCS_Up);
    }
}
