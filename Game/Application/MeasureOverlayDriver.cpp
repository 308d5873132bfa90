/*
 * Turns touches, or the mouse and a key, into calls on the measuring overlay. Process picks one of
 * the two ways in each frame; the finger's way counts touches in m_touchesInRow, the mouse's way
 * keeps its starting point in m_keyOrigin, and both end in Measure with two points.
 */
#include "Game/Application/MeasureOverlayDriver.h"

#include "BaseApplication/Input.h"
#include "Graphics/Objects/DebugLines.h"
#include "Scripting/DebugMeasureOverlay.h"
#include "Utilities/Logger.h"

void CMeasureOverlayDriver::Process(CDebugMeasureOverlay& overlay, const CInput& input)
{
    if (input.IsUsingMouse())
        FollowMouse(overlay, input);
    else
        FollowFinger(overlay, input);
}

void CMeasureOverlayDriver::FollowFinger(CDebugMeasureOverlay& overlay, const CInput& input)
{
    const CVec2 began = ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    if (input.TouchHasFlags(0, TOUCH_BEGAN))
    {
        if (began != overlay.GetXY())
        {
            overlay.SetXY(began);
            overlay.SetVisible(false);
            m_touchesInRow = 0;
        }
        // The old count is compared: three touches at one point find 0, 1 and 2, so the third
        // draws the grid, while a fourth finds 3 and draws none.
        if (m_touchesInRow++ == 2)
        {
            overlay.DrawGrid();
            overlay.SetVisible(true);
            // Two points make a line, so 40 points are logged as 20 lines.
            SKY_LOG("Measuring grid of %d lines", static_cast<int32_t>(overlay.GetGridLines().GetPoints().size() / 2));
        }
        return;
    }
    const CVec2 current = ToVec2(input.GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
    if (overlay.IsVisible() && input.TouchHasFlags(0, TOUCH_DOWN) && current != began)
        overlay.Measure(began, current);
}

void CMeasureOverlayDriver::FollowMouse(CDebugMeasureOverlay& overlay, const CInput& input)
{
    const int32_t sample = input.TouchHasFlags(0, TOUCH_HOVER) ? TOUCH_SAMPLE_HOVER : TOUCH_SAMPLE_CURRENT;
    const CVec2 pointer = ToVec2(input.GetTouchPosition(0, sample));
    // The origin stays put while the key is held, so the rectangle starts empty and grows with the
    // pointer.
    if (input.KeyHasFlags(MeasureKey, KEY_PRESSED))
        m_keyOrigin = pointer;
    if (input.KeyHasFlags(MeasureKey, KEY_PRESSED | KEY_HELD))
    {
        overlay.Measure(m_keyOrigin, pointer);
        overlay.SetVisible(true);
    }
}
