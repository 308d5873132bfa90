#pragma once

#include "Platform/TouchMapping.h"

#include <SDL_events.h>

// Hands one SDL input event to the engine's input: the left mouse button as a touch of type 1,
// fingers as touches, character keys, the wheel as scroll and controller buttons as the input
// codes 256 to 274. Other events are ignored. windowWidth and windowHeight, in window points,
// place the normalised finger positions.
void DeliverSdlInput(CInput& input, const SDL_Event& event, const STouchMapping& mapping, int windowWidth,
                     int windowHeight);
