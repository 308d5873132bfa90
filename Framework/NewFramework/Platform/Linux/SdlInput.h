#pragma once

#include "Platform/TouchMapping.h"

#include <SDL_events.h>

#include <cstdint>
#include <vector>

// Hands one SDL input event to the engine's input: the left mouse button as a touch of type 1,
// fingers as touches, character keys, the wheel as scroll and controller buttons as the input
// codes 256 to 274. Other events are ignored. windowWidth and windowHeight, in window points,
// place the normalised finger positions.
void DeliverSdlInput(CInput& input, const SDL_Event& event, const STouchMapping& mapping, int windowWidth,
                     int windowHeight);

// A press and its release that reach one frame together (a touchpad tap, a quick click) would
// leave the screens a touch that began and ended at once, which no button takes as a tap. The
// release waits for the next frame: events are read in order, and one that must wait is held back
// with every event after it. Presses of the left mouse button and of fingers are followed.
class CFramePresses
{
public:
    // Whether the event must wait for the next frame; false records a press or a release.
    bool MustWait(const SDL_Event& event);
    // A new frame: the presses seen so far are no longer this frame's.
    void NewFrame() { m_pressedThisFrame.clear(); }

private:
    std::vector<uint64_t> m_pressedThisFrame;
};
