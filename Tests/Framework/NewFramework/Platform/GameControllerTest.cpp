/*
 * Checks how a game controller turns raw values into the states up, pressed, held and released,
 * and when it sends a press event. SetValue only stores a value; the states move on in
 * UpdateStates, once per poll, so the tests always pair the two.
 */
#include "Platform/GameController.h"
#include "Events/Observer.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct PressCounter : CObserver<GameControllerInputPressed>
{
    void HandleEvent(GameControllerInputPressed*) override { ++count; }
    // Counts events, not buttons; several presses in one poll can share one event.
    int count = 0;
};

// Feeds one value per poll to one element and returns the states it went through.
std::vector<uint32_t> StatesFor(uint32_t element, std::vector<float> values)
{
    C_GameController controller;
    std::vector<uint32_t> states;
    for (float value : values)
    {
        controller.SetValue(element, value);
        controller.UpdateStates();
        states.push_back(controller.GetState(element));
    }
    return states;
}

using States = std::vector<uint32_t>;
} // namespace

TEST(GameControllerTest, ButtonsPressPastOneTenthAndAxesPastOneHalf)
{
    // The value must be above 0.1 to press and below 0.1 to release.
    EXPECT_EQ(StatesFor(GCE_ButtonA, {0.05f, 0.2f, 0.2f, 0.09f, 0.0f}),
              (States{GCS_Up, GCS_Pressed, GCS_Held, GCS_Released, GCS_Up}));
    // Exactly 0.1 does not press, but it keeps a pressed button held.
    EXPECT_EQ(StatesFor(GCE_RightShoulder, {0.1f, 0.2f, 0.1f, 0.0f}),
              (States{GCS_Up, GCS_Pressed, GCS_Held, GCS_Released}));
    // An axis counts by its distance from zero, so -0.6 presses and 0.4 releases.
    EXPECT_EQ(StatesFor(GCE_LeftStickX, {0.4f, -0.6f, 0.4f, 0.4f}),
              (States{GCS_Up, GCS_Pressed, GCS_Released, GCS_Up}));
    EXPECT_EQ(StatesFor(GCE_LeftTrigger, {0.5f, 0.51f, 0.0f}), (States{GCS_Up, GCS_Pressed, GCS_Released}));
}

TEST(GameControllerTest, OnePressEventPerPollAndNoneWithoutAManager)
{
    CEventManager manager;
    PressCounter counter;
    counter.Subscribe(&manager);
    C_GameController controller;
    controller.SetValue(GCE_ButtonA, 1.0f);
    controller.UpdateStates(); // no manager yet: states move, nothing is sent
    EXPECT_EQ(controller.GetState(GCE_ButtonA), GCS_Pressed);

    controller.SetEventManager(&manager);
    controller.SetValue(GCE_ButtonB, 1.0f);
    controller.SetValue(GCE_ButtonX, 1.0f);
    controller.UpdateStates();
    // A is already held in this poll; B and X are both new, yet one event is sent.
    EXPECT_EQ(counter.count, 1);
    controller.UpdateStates(); // held, not pressed again
    EXPECT_EQ(counter.count, 1);
}

TEST(GameControllerTest, ClearValuesReleaseWhatWasHeld)
{
    C_GameController controller;
    controller.SetValue(GCE_ButtonY, 1.0f);
    controller.UpdateStates();
    controller.UpdateStates();
    controller.ClearValues();
    EXPECT_EQ(controller.GetValue(GCE_ButtonY), 0.0f);
    // Clearing zeroes the value only. The state follows at the next poll, so the release is still
    // seen.
    EXPECT_EQ(controller.GetState(GCE_ButtonY), GCS_Held);
    controller.UpdateStates();
    EXPECT_EQ(controller.GetState(GCE_ButtonY), GCS_Released);
}

TEST(GameControllerTest, ElementOutsideTheTableIsReportedAndIgnored)
{
    LogCapture log;
    C_GameController controller;
    // ElementCount is the first index past the table.
    controller.SetValue(C_GameController::ElementCount, 1.0f);
    EXPECT_EQ(controller.GetValue(C_GameController::ElementCount), 0.0f);
    EXPECT_EQ(controller.GetState(C_GameController::ElementCount), GCS_Up);
    EXPECT_TRUE(log.Contains("Game controller element index out of range"));
}
