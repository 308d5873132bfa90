#pragma once

class CColouredQuad;
class CGameScreen;
class CTextObject;

// The game screen's red overlay of the co-op partner's half of the map, as a screen that moves a
// tower shows it: it fades in to half opacity within half a second while the tower is over that
// half, out as fast when it leaves, and hides at once when the screen goes. Nothing outside co-op
// games.
class CPartnerHalfOverlay
{
public:
    static constexpr float FadeSeconds = 0.5f;
    static constexpr float FullAlpha = 0.5f;

    // The overlay of a co-op game screen; none otherwise.
    void Attach(const CGameScreen& game);
    // A frame with the tower at x; true when x lies over the partner's half.
    bool Step(float x, float seconds);
    void Hide();
    float GetFade() const { return m_fFade; }

private:
    CColouredQuad* m_pQuad = nullptr; // the game screen's
    CTextObject* m_pLabel = nullptr;  // the game screen's
    float m_fFade = 0.0f;
};
