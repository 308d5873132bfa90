#pragma once

#include "Platform/GameController.h"

struct _SDL_GameController;

// Reads the first connected gamepad through SDL's game-controller API. A device SDL has no
// gamepad mapping for is not read. START's press edge stands for the pause button.
class C_SDL_GameController : public C_GameController
{
public:
    C_SDL_GameController();
    ~C_SDL_GameController() override;
    C_SDL_GameController(const C_SDL_GameController&) = delete;
    C_SDL_GameController& operator=(const C_SDL_GameController&) = delete;

    void Poll() override;

private:
    _SDL_GameController* AcquireController();
    void ReadElements(_SDL_GameController* controller);
    void CloseController();

    bool m_enabled = false;
    bool m_startWasDown = false;
    _SDL_GameController* m_controller = nullptr;
};
