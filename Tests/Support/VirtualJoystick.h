#pragma once

#include <SDL.h>

// A device attached through SDL's virtual joysticks: a gamepad (SDL maps its buttons and axes
// by their SDL_GameController numbers) or, when gamepad is false, a flight stick SDL has no
// gamepad mapping for. SDL's controller support must be up (C_SDL_GameController brings it up).
class VirtualJoystick
{
public:
    explicit VirtualJoystick(bool gamepad)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = gamepad ? "test pad" : "test stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        m_joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
    }
    ~VirtualJoystick() { Detach(); }

    bool IsAttached() const { return m_joystick != nullptr; }
    void SetButton(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(m_joystick, axis, value);
    }
    int PlayerIndex() const { return SDL_JoystickGetPlayerIndex(m_joystick); }

    void Detach()
    {
        if (!m_joystick)
            return;
        SDL_JoystickDetachVirtual(DeviceIndex());
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
    }

private:
    int DeviceIndex() const
    {
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id)
                return index;
        return -1;
    }

    SDL_Joystick* m_joystick = nullptr;
};
