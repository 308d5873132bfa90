/*
 * Turns analogue values into press states, one step per UpdateStates call. SetValue and
 * ClearValues leave the states alone, so a poll's writes must come before UpdateStates to count in
 * it. An index out of range asserts, then reads as zero or up, and a write to it is dropped.
 */
#include "Platform/GameController.h"

#include "Events/EventManager.h"
#include "Utilities/Assert.h"

#include <cmath>

namespace
{
constexpr uint32_t LastButtonElement = 12;
constexpr float ButtonThreshold = 0.1f;
constexpr float AxisThreshold = 0.5f;
} // namespace

bool C_GameController::IsValidIndex(uint32_t index)
{
    return SKY_ASSERT(index < ElementCount, "Game controller element index out of range");
}

float C_GameController::GetValue(uint32_t index) const
{
    return IsValidIndex(index) ? m_elements[index].value : 0.0f;
}

uint32_t C_GameController::GetState(uint32_t index) const
{
    return IsValidIndex(index) ? m_elements[index].state : GCS_Up;
}

void C_GameController::SetValue(uint32_t index, float value)
{
    if (IsValidIndex(index))
        m_elements[index].value = value;
}

void C_GameController::ClearValues()
{
    for (SElement& element : m_elements)
        element.value = 0.0f;
}

void C_GameController::UpdateStates()
{
    bool anyPressed = false;
    for (uint32_t index = 0; index < ElementCount; ++index)
    {
        SElement& element = m_elements[index];
        const float threshold = index <= LastButtonElement ? ButtonThreshold : AxisThreshold;
        const float magnitude = std::fabs(element.value);
        switch (element.state)
        {
        case GCS_Up:
            // Strict here and on release: a stick at exactly 0.5 neither starts a press nor ends
            // one.
            if (magnitude > threshold)
            {
                element.state = GCS_Pressed;
                anyPressed = true;
            }
            break;
        case GCS_Pressed:
            // Pressed lasts one update: button values 0.8, 0, 0 give pressed, released, up.
            element.state = magnitude < threshold ? GCS_Released : GCS_Held;
            break;
        case GCS_Held:
            if (magnitude < threshold)
                element.state = GCS_Released;
            break;
        default:
            element.state = GCS_Up;
            break;
        }
    }
    // Sent after the loop, once for the whole update however many elements went down.
    if (anyPressed && m_eventManager)
        m_eventManager->SendEvent(new GameControllerInputPressed());
}
