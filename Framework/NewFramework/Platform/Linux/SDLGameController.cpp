/*
 * Feeds the engine's controller elements from one SDL game controller. Poll finds or keeps an
 * attached controller, copies its buttons and axes through two lookup tables into the base class's
 * values, and then updates the states. When the controller goes away the values are cleared and
 * later polls look for another. The constructor and destructor pair the start and stop of SDL's
 * controller subsystem, with m_enabled recording whether it started.
 */
#include "Platform/Linux/SDLGameController.h"

#include "Utilities/Logger.h"

#include <SDL.h>
#include <algorithm>
#include <string>

namespace
{
struct SButtonElement
{
    SDL_GameControllerButton button;
    uint32_t element;
};

// ReadElements walks this table, so a further on/off button needs just a row here. Start is left
// out because it is handled as a single press.
constexpr SButtonElement ButtonElements[] = {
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

struct SAxisElement
{
    SDL_GameControllerAxis axis;
    uint32_t element;
    float sign; // SDL's stick y grows downward; the engine's grows upward
};

constexpr SAxisElement AxisElements[] = {
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, GCE_LeftTrigger, 1.0f},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, GCE_RightTrigger, 1.0f},
    {SDL_CONTROLLER_AXIS_LEFTX, GCE_LeftStickX, 1.0f},
    {SDL_CONTROLLER_AXIS_LEFTY, GCE_LeftStickY, -1.0f},
    {SDL_CONTROLLER_AXIS_RIGHTX, GCE_RightStickX, 1.0f},
    {SDL_CONTROLLER_AXIS_RIGHTY, GCE_RightStickY, -1.0f},
};

float AxisValue(SDL_GameController* controller, const SAxisElement& entry)
{
    // The axis is a signed 16-bit value divided by 32767: 16384 gives about 0.5, while -32768
    // gives slightly less than -1, which the clamp brings back into range, also after the sign is
    // flipped.
    const float raw = SDL_GameControllerGetAxis(controller, entry.axis) / float(SDL_JOYSTICK_AXIS_MAX);
    return std::clamp(raw * entry.sign, -1.0f, 1.0f);
}
} // namespace

std::unique_ptr<C_GameController> CreatePlatformGameController()
{
    return std::make_unique<C_SDL_GameController>();
}

C_SDL_GameController::C_SDL_GameController()
{
    m_enabled = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!m_enabled)
        SKY_LOG("Game controllers unavailable: %s", std::string(SDL_GetError()));
}

C_SDL_GameController::~C_SDL_GameController()
{
    // After SDL_Quit the controller handle is already gone.
    if (!m_enabled || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    // The controller is closed while its subsystem is still running.
    CloseController();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void C_SDL_GameController::Poll()
{
    SDL_GameController* controller = m_enabled ? AcquireController() : nullptr;
    if (controller)
    {
        ReadElements(controller);
        UpdateStates();
        m_connected = true;
        return;
    }
    // The values are cleared once, at the first poll after the loss, so a button held at that
    // moment does not stay down.
    if (m_connected)
        ClearValues();
    UpdateStates();
    m_connected = false;
    // Forgetting the button means that Start held on a newly found controller counts as a fresh
    // press.
    m_startWasDown = false;
}

SDL_GameController* C_SDL_GameController::AcquireController()
{
    // Refreshes SDL's view of the devices, so that the attached test and the later reads use
    // current data.
    SDL_GameControllerUpdate();
    if (m_controller && SDL_GameControllerGetAttached(m_controller))
        return m_controller;
    // The old handle must be closed and nulled before the search, because the loop runs while
    // m_controller is null.
    CloseController();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count && !m_controller; ++index)
    {
        // SDL_NumJoysticks counts plain joysticks too, which have no button mapping and cannot be
        // opened as controllers.
        if (!SDL_IsGameController(index))
            continue;
        m_controller = SDL_GameControllerOpen(index);
        // The first controller that opens ends the search and becomes player 0; one that fails is
        // logged and the next index is tried.
        if (m_controller)
            SDL_GameControllerSetPlayerIndex(m_controller, 0);
        else
            SKY_LOG("Cannot open game controller %d: %s", index, std::string(SDL_GetError()));
    }
    return m_controller;
}

void C_SDL_GameController::ReadElements(SDL_GameController* controller)
{
    const bool startDown = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_START) != 0;
    // Pause is a pulse, not a level: Start held for three polls gives 1, 0, 0. It must be released
    // before it can count again, which is why its last state is kept. The buttons below stay at 1
    // as long as they are held.
    SetValue(GCE_Pause, startDown && !m_startWasDown ? 1.0f : 0.0f);
    m_startWasDown = startDown;
    for (const SButtonElement& entry : ButtonElements)
        SetValue(entry.element, SDL_GameControllerGetButton(controller, entry.button) ? 1.0f : 0.0f);
    for (const SAxisElement& entry : AxisElements)
        SetValue(entry.element, AxisValue(controller, entry));
}

void C_SDL_GameController::CloseController()
{
    if (m_controller)
        SDL_GameControllerClose(m_controller);
    // Nulling the handle keeps a second call from closing it again.
    m_controller = nullptr;
}
