#pragma once

#include "Math/Vec2.h"

#include <cstdint>

class CDebugMeasureOverlay;
class CInput;

// How the game moves the measuring overlay, once a frame after the screens took their input.
// A finger: the third touch in a row that begins at one point draws the grid, and a drag shows
// the rectangle from where it began. A mouse: holding R shows the rectangle from where the key
// went down to the pointer; the grid is never drawn.
class CMeasureOverlayDriver
{
public:
    static constexpr int32_t MeasureKey = 'r';

    void Process(CDebugMeasureOverlay& overlay, const CInput& input);
    int32_t GetTouchesInRow() const { return m_touchesInRow; }

private:
    void FollowFinger(CDebugMeasureOverlay& overlay, const CInput& input);
    void FollowMouse(CDebugMeasureOverlay& overlay, const CInput& input);

    int32_t m_touchesInRow = 0;
    CVec2 m_keyOrigin;
};
