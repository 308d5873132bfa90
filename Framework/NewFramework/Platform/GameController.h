#pragma once

#include "Events/Event.h"

#include <array>
#include <cstdint>
#include <memory>

class CEventManager;

// Sent, with no data, when any controller element went down in a poll.
class GameControllerInputPressed : public IEvent
{
};

// Controller elements as the platform controllers fill them; 0, 1, 17 and 20 stay unused.
enum eGameControllerElement : uint32_t
{
    GCE_Pause = 2,
    GCE_ButtonA = 3,
    GCE_ButtonB = 4,
    GCE_ButtonX = 5,
    GCE_ButtonY = 6,
    GCE_DPadUp = 7,
    GCE_DPadDown = 8,
    GCE_DPadLeft = 9,
    GCE_DPadRight = 10,
    GCE_LeftShoulder = 11,
    GCE_RightShoulder = 12,
    GCE_LeftTrigger = 13,
    GCE_RightTrigger = 14,
    GCE_LeftStickX = 15,
    GCE_LeftStickY = 16,
    GCE_RightStickX = 18,
    GCE_RightStickY = 19,
};

enum eGameControllerState : uint32_t
{
    GCS_Up = 0,
    GCS_Pressed = 1,
    GCS_Held = 2,
    GCS_Released = 3,
};

// A hardware game controller as 21 elements, each an analogue value and a press state. The
// platform subclass writes the values in Poll and then advances the states with UpdateStates.
class C_GameController
{
public:
    static constexpr uint32_t ElementCount = 21;

    virtual ~C_GameController() = default;

    virtual void Poll() {}
    virtual float GetValue(uint32_t index) const;
    virtual uint32_t GetState(uint32_t index) const;

    void SetValue(uint32_t index, float value);
    // Values only: the next UpdateStates releases whatever was down.
    void ClearValues();
    // Buttons (elements 0 to 12) press past 0.1, triggers and sticks past 0.5, either sign.
    void UpdateStates();

    void SetEventManager(CEventManager* eventManager) { m_eventManager = eventManager; }
    // Whether a controller was read on the last poll.
    bool IsConnected() const { return m_connected; }

protected:
    bool m_connected = false;

private:
    struct SElement
    {
        float value = 0.0f;
        uint32_t state = GCS_Up;
    };

    static bool IsValidIndex(uint32_t index);

    CEventManager* m_eventManager = nullptr;
    std::array<SElement, ElementCount> m_elements{};
};

// The controller of the platform the engine runs on.
std::unique_ptr<C_GameController> CreatePlatformGameController();
