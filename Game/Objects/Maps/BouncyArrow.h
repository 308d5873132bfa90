#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"

class CSprite;
struct SSpriteInfo;

// An arrow that slides out and back along its local x axis once a second, showing where the
// puffets enter: the HUD places one at each entry marker and turns it to the marker's angle.
// With a lifetime it hides at the first end of a slide once that much time has passed.
class CBouncyArrow : public CBasePositionableObject
{
public:
    static constexpr float NearX = 10.0f;
    static constexpr float FarX = 20.0f;
    static constexpr float HalfSlideSeconds = 0.5f;

    CBouncyArrow(SSpriteInfo* frame, CTransitions* transitions);
    ~CBouncyArrow() override;
    CBouncyArrow(const CBouncyArrow&) = delete;
    CBouncyArrow& operator=(const CBouncyArrow&) = delete;

    void Process(const GameTime& time) override;

    // Seconds until the arrow hides; a negative lifetime never ends.
    void SetLifetime(float seconds) { m_Lifetime = seconds; }
    CSprite* GetSprite() const { return m_pSprite; }

private:
    CSprite* m_pSprite;
    TRANS_ID m_TransitionId = InvalidTransition;
    CTransitions* m_pTransitions;
    float m_Elapsed = 0.0f;
    float m_Lifetime = -1.0f;
};
