#pragma once

#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

class CBasePositionableObject;

// The slide of a HUD panel between its shown and its hidden place: an x and a y transition,
// "elastic_out" in and "elastic_in" out. The panel is visible while it slides and while shown.
// Main thread only.
class CPanelSlide
{
public:
    static constexpr float Seconds = 0.3f;

    CPanelSlide(CTransitions* transitions, CVec2 shown, CVec2 hidden);
    ~CPanelSlide();
    CPanelSlide(const CPanelSlide&) = delete;
    CPanelSlide& operator=(const CPanelSlide&) = delete;

    // Nothing when already in that state, nor, unless forced, while a slide runs.
    void SetShown(const CBasePositionableObject& panel, bool shown, bool force);
    // Places the panel while it slides (the frame a slide ends too); hides it once it rests hidden.
    void Step(CBasePositionableObject& panel) const;
    bool IsShown() const { return m_bShown; }

private:
    bool IsSliding(TRANS_ID id) const;

    CTransitions* m_pTransitions;
    TRANS_ID m_X = InvalidTransition;
    TRANS_ID m_Y = InvalidTransition;
    CVec2 m_Shown;
    CVec2 m_Hidden;
    bool m_bShown = false;
};
